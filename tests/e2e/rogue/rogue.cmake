# The roguelike run end to end: one CTest test on the real executable; it
# shares the end-to-end test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME rogue_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(rogue_e2e PROPERTIES TIMEOUT 900 LABELS e2e)
  add_test(NAME rogue_screens_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde> screens.mjs)
  set_tests_properties(rogue_screens_e2e PROPERTIES TIMEOUT 600 LABELS e2e)
endif()
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME rogue_event_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde> event.mjs)
  set_tests_properties(rogue_event_e2e PROPERTIES TIMEOUT 300 LABELS e2e)
endif()
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME rogue_restart_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde> restart.mjs)
  set_tests_properties(rogue_restart_e2e PROPERTIES TIMEOUT 600 LABELS e2e)
endif()
# A run as a player plays it by keys in a 1280x720 window on a display of its
# own (Xvfb), killed on a victory screen and resumed, then the second
# profile's ROGUE tab. Its profile's workshop is at every ceiling, so its
# plain play wins every fight a map puts on its way.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_rogue
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/rogue/run.sh $<TARGET_FILE:halcyonwarde> journey.mjs)
  set_tests_properties(journey_rogue PROPERTIES TIMEOUT 900 LABELS journey)
endif()
