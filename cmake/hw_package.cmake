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
function(hw_package target)
  cmake_parse_arguments(P "LINUX_ONLY;NO_TESTS" "" "SOURCES;TESTS;DEPS;TEST_DEPS;SUBDIRS" ${ARGN})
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
  target_link_libraries(${target}_test PRIVATE ${target} ${P_TEST_DEPS} hw_testing
                        GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "HW_TEST_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()
