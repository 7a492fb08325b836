# orvane_warnings: an interface target every project target links to get the strict flags.
add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual)
if(ORVANE_WERROR)
    target_compile_options(orvane_warnings INTERFACE -Werror)
endif()
