# hw_package(<target> [SOURCES ...] [TESTS ...] [DEPS ...] [LINUX_ONLY])
#
# Makes one static library per package folder, its GoogleTest binary and the
# CTest registration. Without SOURCES every *.cpp of the folder that is not a
# test is taken; files ending in _win32.cpp build only for Windows, files
# ending in _sdl.cpp or _linux.cpp only for Linux. Without TESTS every
# *_test.cpp is taken, with the same rule for _win32_test.cpp, _sdl_test.cpp
# and _linux_test.cpp. SUBDIRS names subfolders whose sources (and tests) the
# package takes too. DEPS names other targets (packages or libraries).
# A LINUX_ONLY package is left out of the Windows build.
#
# Build cost: a test binary's own sources are compiled with HW_TEST_OPT
# (their libraries keep the build type's optimisation); TESTS_OPTIMIZED keeps
# the build type's level for a package whose tests do heavy work themselves.
# UNITY_TESTS compiles the test sources HW_UNITY_BATCH at a time in one unit,
# so the headers and templates they share are compiled once per batch; a
# test file that cannot share a unit with others is named in UNITY_SKIP.
# A package's library sources are compiled the same way unless HW_UNITY_LIBS
# is off or the package says NO_UNITY; UNITY_SKIP names library files too,
# and cmake/unity_skip.cmake lists the files of the whole tree that declare
# file-local names another file of their package also declares.
# No test measures speed (the benchmarks in bench/ keep the build type's
# flags): at -Og the test sources compile in about a fifth less time than at
# -O1. -O0 saves nothing without the sanitizers: in the plain build its larger
# objects took about a tenth more CPU to compile and link than -Og's (and
# MinGW's g++ there emits its own copy of type_info::operator==, which its
# static libstdc++ defines too); the sanitized build sets it, where its
# instrumentation makes -Og dearer.
set(HW_TEST_OPT "-Og" CACHE STRING "Optimisation flag of the test binaries' own sources (empty: the build type's)")
# Sixteen sources to a unit cost about a tenth less CPU than eight from cold
# in the packages that have more than eight, and still leave the largest
# package several units to compile side by side. 0 compiles every source on
# its own (no unity builds at all).
set(HW_UNITY_BATCH 16 CACHE STRING "Sources per unit of a package's library and UNITY_TESTS test binary (0: no unity builds)")
include(${CMAKE_CURRENT_LIST_DIR}/unity_skip.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/test_selection.cmake)

# Records a GoogleTest binary for the hw_unit_tests target, which builds them all.
function(hw_unit_test_binary target)
  set_property(GLOBAL APPEND PROPERTY HW_UNIT_TEST_BINARIES ${target})
endfunction()

option(HW_CTEST_PER_CASE "Register each GoogleTest case as a CTest test of its own (a process per case) instead of one test per binary or shard" OFF)

# Registers a GoogleTest binary with CTest: the whole binary as one test,
# or as the shards cmake/test_selection.cmake gives it, each with the
# binary's share of the cost so the longest start first. A process per case
# spent about a third of a binary's CPU on starting processes and making
# contexts; HW_CTEST_PER_CASE registers the cases one by one again (for
# ctest -R on a single case). ENVIRONMENT: more variables for the test.
# Mesa's software renderer starts a thread per core in every test process;
# ctest runs one process per core already, and two threads per process
# spend less CPU on the same pictures.
function(hw_add_gtest target)
  cmake_parse_arguments(G "" "" "ENVIRONMENT" ${ARGN})
  set(fixtures "")
  if(${target} IN_LIST HW_TESTS_WITH_NODE_PEERS)
    set(fixtures hw_npm_clients)
  endif()
  if(HW_CTEST_PER_CASE)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "${G_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:2"
                                    FIXTURES_REQUIRED "${fixtures}")
    return()
  endif()
  hw_test_shards(${target} shards cost)
  math(EXPR last "${shards} - 1")
  math(EXPR shareCost "${cost} / ${shards}")
  foreach(i RANGE ${last})
    set(name ${target})
    set(env ${G_ENVIRONMENT} LP_NUM_THREADS=2)
    if(shards GREATER 1)
      set(name ${target}_${i})
      list(APPEND env GTEST_SHARD_INDEX=${i} GTEST_TOTAL_SHARDS=${shards})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    # A hang still fails; a loaded two-core machine runs the longest shard
    # several times slower than its cost says.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" COST ${shareCost} TIMEOUT 1500 LABELS gtest
                                            FIXTURES_REQUIRED "${fixtures}")
  endforeach()
endfunction()
option(HW_UNITY_LIBS "Compile the packages' library sources HW_UNITY_BATCH at a time in one unit" ON)
# Precompiled headers: every unit of a package's library parses the standard
# library, every unit of its tests GoogleTest too, and that parse is most of
# what a small unit costs. One header is precompiled for all libraries and
# one for all test binaries (the targets share their compile flags), and a
# target that sets flags of its own (target_compile_options) compiles without.
# The test units (-Og) gain most, about an eighth of their CPU; the libraries'
# -O2 units spend their time in code generation and gain a little.
# A header that lacks an include of its own can pass in a build with these;
# the Windows cross-build leaves them off and still catches it.
if(WIN32)
  set(_hw_pch_default OFF)
else()
  set(_hw_pch_default ON)
endif()
option(HW_PCH "Precompile the standard library's and GoogleTest's headers once for all packages" ${_hw_pch_default})
if(HW_PCH)
  # The compiler cache takes a unit that uses a precompiled header only when
  # told that the header's macros and time stamps may be ignored, and (in its
  # preprocessor mode) when GCC marks where the header goes.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fpch-preprocess>)
endif()
set(HW_PCH_LIB_HEADERS
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstring>
  <functional> <limits> <map> <memory> <mutex> <numbers> <optional> <span> <string> <string_view>
  <thread> <unordered_map> <utility> <vector>)
set(HW_PCH_TEST_HEADERS ${HW_PCH_LIB_HEADERS}
  <gtest/gtest.h> <gmock/gmock.h> <cstdlib> <filesystem> <fstream> <set> <sstream> <variant>)

# The targets that carry the shared headers: hw_pch_lib with the libraries'
# flags, hw_pch_test with the test binaries' (HW_TEST_OPT, GoogleTest's).
function(hw_pch_carrier name)
  if(TARGET ${name})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Carries the precompiled headers the packages share.\n")
  endif()
  add_library(${name} OBJECT ${src})
  if(name STREQUAL hw_pch_test)
    if(HW_TEST_OPT)
      target_compile_options(${name} PRIVATE ${HW_TEST_OPT})
    endif()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${name} PRIVATE ${HW_PCH_TEST_HEADERS})
  else()
    target_precompile_headers(${name} PRIVATE ${HW_PCH_LIB_HEADERS})
  endif()
endfunction()

# Run when the package's folder is read to its end, after any flags it sets.
function(hw_pch_use target carrier)
  get_target_property(opts ${target} COMPILE_OPTIONS)
  get_directory_property(common COMPILE_OPTIONS)
  list(REMOVE_ITEM opts ${common})
  if(carrier STREQUAL hw_pch_test AND HW_TEST_OPT)
    list(REMOVE_ITEM opts ${HW_TEST_OPT})
  endif()
  if(opts)
    return()
  endif()
  hw_pch_carrier(${carrier})
  target_precompile_headers(${target} REUSE_FROM ${carrier})
endfunction()

function(hw_pch target carrier)
  if(HW_PCH)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL hw_pch_use [[${target}]] [[${carrier}]])")
  endif()
endfunction()

# Keeps out of the target's units the files named in the package's UNITY_SKIP
# (relative to its folder) or in HW_UNITY_SKIP_FILES (relative to the root).
function(hw_unity_skip target sources localSkips)
  foreach(f IN LISTS sources)
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    file(RELATIVE_PATH local ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    # Windows files include the system's headers, whose order against
    # Boost.Asio's Winsock matters: each is compiled alone.
    if(rel IN_LIST HW_UNITY_SKIP_FILES OR local IN_LIST localSkips OR rel MATCHES "_win32(_test)?\\.cpp$")
      set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(hw_package target)
  cmake_parse_arguments(P "LINUX_ONLY;NO_TESTS;TESTS_OPTIMIZED;UNITY_TESTS;NO_UNITY" ""
                        "SOURCES;TESTS;DEPS;TEST_DEPS;SUBDIRS;UNITY_SKIP" ${ARGN})
  if(P_LINUX_ONLY AND HW_WINDOWS)
    return()
  endif()
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  list(TRANSFORM P_SUBDIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(APPEND dirs ${P_SUBDIRS})
  if(NOT P_SOURCES)
    list(TRANSFORM dirs APPEND /*.cpp OUTPUT_VARIABLE globs)
    file(GLOB P_SOURCES CONFIGURE_DEPENDS ${globs})
    list(FILTER P_SOURCES EXCLUDE REGEX "_test\\.cpp$")
  endif()
  if(HW_WINDOWS)
    list(FILTER P_SOURCES EXCLUDE REGEX "_(sdl|linux)\\.cpp$")
  else()
    list(FILTER P_SOURCES EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  if(P_SOURCES)
    add_library(${target} STATIC ${P_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${P_DEPS})
    if(HW_UNITY_LIBS AND NOT P_NO_UNITY AND HW_UNITY_BATCH GREATER 0)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HW_UNITY_BATCH})
    endif()
    hw_unity_skip(${target} "${P_SOURCES}" "${P_UNITY_SKIP}")
    hw_pch(${target} hw_pch_lib)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${P_DEPS})
  endif()

  if(NOT HW_UNIT_TESTS OR P_NO_TESTS)
    return()
  endif()
  hw_unit_tests_selected(${target} selected)
  if(NOT selected)
    return()
  endif()
  if(NOT P_TESTS)
    list(TRANSFORM dirs APPEND /*_test.cpp OUTPUT_VARIABLE globs)
    file(GLOB P_TESTS CONFIGURE_DEPENDS ${globs})
  endif()
  if(HW_WINDOWS)
    list(FILTER P_TESTS EXCLUDE REGEX "_(sdl|linux)_test\\.cpp$")
  else()
    list(FILTER P_TESTS EXCLUDE REGEX "_win32_test\\.cpp$")
  endif()
  if(NOT P_TESTS)
    return()
  endif()
  add_executable(${target}_test ${P_TESTS})
  hw_unit_test_binary(${target}_test)
  if(HW_TEST_OPT AND NOT P_TESTS_OPTIMIZED)
    target_compile_options(${target}_test PRIVATE ${HW_TEST_OPT})
  endif()
  if(NOT P_TESTS_OPTIMIZED)
    hw_pch(${target}_test hw_pch_test)
  endif()
  if(P_UNITY_TESTS AND HW_UNITY_BATCH GREATER 0)
    set_target_properties(${target}_test PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HW_UNITY_BATCH})
    hw_unity_skip(${target}_test "${P_TESTS}" "${P_UNITY_SKIP}")
  endif()
  target_link_libraries(${target}_test PRIVATE ${target} ${P_TEST_DEPS} hw_testing
                        GTest::gtest GTest::gtest_main GTest::gmock)
  hw_add_gtest(${target}_test ENVIRONMENT "HW_TEST_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()
