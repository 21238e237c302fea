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
set(HW_TEST_OPT "-O1" CACHE STRING "Optimisation flag of the test binaries' own sources (empty: the build type's)")
set(HW_UNITY_BATCH 8 CACHE STRING "Test sources per unit of a UNITY_TESTS package (0: no unity builds)")
function(hw_package target)
  cmake_parse_arguments(P "LINUX_ONLY;NO_TESTS;TESTS_OPTIMIZED;UNITY_TESTS" ""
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
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${P_DEPS})
  endif()

  if(NOT HW_BUILD_TESTS OR P_NO_TESTS)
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
  if(HW_TEST_OPT AND NOT P_TESTS_OPTIMIZED)
    target_compile_options(${target}_test PRIVATE ${HW_TEST_OPT})
  endif()
  if(P_UNITY_TESTS AND HW_UNITY_BATCH GREATER 0)
    set_target_properties(${target}_test PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HW_UNITY_BATCH})
    foreach(f IN LISTS P_UNITY_SKIP)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${target}_test
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  target_link_libraries(${target}_test PRIVATE ${target} ${P_TEST_DEPS} hw_testing
                        GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "HW_TEST_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()
