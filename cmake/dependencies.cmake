# The libraries the project builds with, all from Debian packages, found natively or, for the
# Windows cross build, from the same packages' sources and headers:
#   GoogleTest  libgtest-dev / libgmock-dev natively; built from /usr/src/googletest (Debian
#               googletest) with the cross compiler
#   CLI11       libcli11-dev (header-only): its CMake package natively; its headers alone for
#               the cross build, through a link in the build tree, so that no other Linux
#               header reaches the Windows compiler
#   JSON        nlohmann-json3-dev (header-only), the same way as CLI11
# Each is offered as one target: orvane_gtest_libs (gtest, gmock, gtest_main; only with
# ORVANE_TESTS), orvane_cli11 and orvane_json.
if(CMAKE_CROSSCOMPILING)
    if(ORVANE_TESTS)
        set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        add_library(orvane_gtest_libs INTERFACE)
        target_link_libraries(orvane_gtest_libs INTERFACE gtest gmock gtest_main)
    endif()

    set(ORVANE_CLI11_INCLUDE ${CMAKE_BINARY_DIR}/cli11-include)
    file(MAKE_DIRECTORY ${ORVANE_CLI11_INCLUDE})
    file(CREATE_LINK /usr/include/CLI ${ORVANE_CLI11_INCLUDE}/CLI SYMBOLIC)
    add_library(orvane_cli11 INTERFACE)
    target_include_directories(orvane_cli11 SYSTEM INTERFACE ${ORVANE_CLI11_INCLUDE})

    set(ORVANE_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
    file(MAKE_DIRECTORY ${ORVANE_JSON_INCLUDE})
    file(CREATE_LINK /usr/include/nlohmann ${ORVANE_JSON_INCLUDE}/nlohmann SYMBOLIC)
    add_library(orvane_json INTERFACE)
    target_include_directories(orvane_json SYSTEM INTERFACE ${ORVANE_JSON_INCLUDE})
else()
    if(ORVANE_TESTS)
        find_package(GTest REQUIRED)
        add_library(orvane_gtest_libs INTERFACE)
        target_link_libraries(orvane_gtest_libs INTERFACE GTest::gtest GTest::gmock
                                                          GTest::gtest_main)
    endif()

    find_package(CLI11 CONFIG REQUIRED)
    add_library(orvane_cli11 INTERFACE)
    target_link_libraries(orvane_cli11 INTERFACE CLI11::CLI11)

    find_package(nlohmann_json 3 CONFIG REQUIRED)
    add_library(orvane_json INTERFACE)
    target_link_libraries(orvane_json INTERFACE nlohmann_json::nlohmann_json)
endif()
