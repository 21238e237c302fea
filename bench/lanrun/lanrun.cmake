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
  # Operation 1 won with a profile on each side: the result stored once in both.
  add_test(NAME LanrunCoopResult
           COMMAND ${CMAKE_COMMAND} -DLANRUN=$<TARGET_FILE:lanrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata
                   -DWORK=${CMAKE_BINARY_DIR}/bench/lanrun_result_work -P ${CMAKE_CURRENT_LIST_DIR}/result_check.cmake)
  set_tests_properties(LanrunCoopResult PROPERTIES TIMEOUT 600)
  # The same, and then both sides vote for the next operation and enter operation 2.
  add_test(NAME LanrunCoopNextOperation
           COMMAND ${CMAKE_COMMAND} -DLANRUN=$<TARGET_FILE:lanrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata -DVOTE=next
                   -DWORK=${CMAKE_BINARY_DIR}/bench/lanrun_next_work -P ${CMAKE_CURRENT_LIST_DIR}/result_check.cmake)
  set_tests_properties(LanrunCoopNextOperation PROPERTIES TIMEOUT 600)
  # The same level with the guest behind Node's ws relay, cut after 400 host messages.
  add_test(NAME LanrunRelayRecovery
           COMMAND ${CMAKE_COMMAND} -DLANRUN=$<TARGET_FILE:lanrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata
                   -DE2E=${CMAKE_SOURCE_DIR}/tests/e2e/lan -DPEERS=${CMAKE_SOURCE_DIR}/internal/multiplayer/testdata
                   -DCUT=400 -DWORK=${CMAKE_BINARY_DIR}/bench/lanrun_relay_work
                   -P ${CMAKE_CURRENT_LIST_DIR}/relay_check.cmake)
  set_tests_properties(LanrunRelayRecovery PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED hw_npm_clients SKIP_REGULAR_EXPRESSION "lanrun relay: skipped")
  # Operation 1 won with profiles, the relay cutting the link as the host sends its result.
  add_test(NAME LanrunRelayResult
           COMMAND ${CMAKE_COMMAND} -DLANRUN=$<TARGET_FILE:lanrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata
                   -DE2E=${CMAKE_SOURCE_DIR}/tests/e2e/lan -DWORK=${CMAKE_BINARY_DIR}/bench/lanrun_relay_result_work
                   -P ${CMAKE_CURRENT_LIST_DIR}/relay_result_check.cmake)
  set_tests_properties(LanrunRelayResult PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED hw_npm_clients SKIP_REGULAR_EXPRESSION "lanrun relay result: skipped")
  # The same with the relay dropping, repeating and reordering results and acknowledgements.
  add_test(NAME LanrunRelayResultFaults
           COMMAND ${CMAKE_COMMAND} -DLANRUN=$<TARGET_FILE:lanrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata
                   -DE2E=${CMAKE_SOURCE_DIR}/tests/e2e/lan -DFAULT_SEED=58
                   -DWORK=${CMAKE_BINARY_DIR}/bench/lanrun_relay_faults_work
                   -P ${CMAKE_CURRENT_LIST_DIR}/relay_result_check.cmake)
  set_tests_properties(LanrunRelayResultFaults PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED hw_npm_clients SKIP_REGULAR_EXPRESSION "lanrun relay result: skipped")
endif()
