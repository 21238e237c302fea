# The roguelike run end to end: one CTest test on the real executable; it
# shares the end-to-end test's npm client, so it runs one at a time with it.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME rogue_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(rogue_e2e PROPERTIES TIMEOUT 900 RESOURCE_LOCK hw_e2e_npm LABELS e2e)
  add_test(NAME rogue_screens_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde> screens.mjs)
  set_tests_properties(rogue_screens_e2e PROPERTIES TIMEOUT 600 RESOURCE_LOCK hw_e2e_npm LABELS e2e)
endif()
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME rogue_event_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde> event.mjs)
  set_tests_properties(rogue_event_e2e PROPERTIES TIMEOUT 300 RESOURCE_LOCK hw_e2e_npm LABELS e2e)
endif()
