# The two-process LAN runner. Included from bench/CMakeLists.txt; the binary
# lands in the build's bench/ folder beside simrun.
add_executable(lanrun ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/simrun/actions.cpp)
target_link_libraries(lanrun PRIVATE hw_gameplay hw_multiplayer hw_data hw_core hw_json)
set_target_properties(lanrun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

if(HW_BUILD_TESTS AND NOT HW_WINDOWS)
  add_test(NAME LanrunCoopLevelOne
           COMMAND ${CMAKE_COMMAND} -DLANRUN=$<TARGET_FILE:lanrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata
                   -DWORK=${CMAKE_BINARY_DIR}/bench/lanrun_work -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
  set_tests_properties(LanrunCoopLevelOne PROPERTIES TIMEOUT 600)
endif()
