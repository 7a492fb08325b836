# Cross-building the Windows programs on Debian with MinGW-w64 (the posix thread model, for
# std::thread), for 64-bit Windows by default or 32-bit with ORVANE_WINDOWS_ARCH=i686 (the
# win32 preset). Each .exe links its runtime statically and stands alone; tests and test
# discovery run through Wine, with the loader for the build's width (scripts/lib/wine_run.sh).
set(ORVANE_WINDOWS_ARCH x86_64 CACHE STRING "x86_64 or i686")
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ORVANE_WINDOWS_ARCH})
set(triple ${ORVANE_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine_run.sh
    ${CMAKE_BINARY_DIR})
