# ARMORY, TOWERS with the skills panel and HEROES in the real executable,
# driven by keys and clicks; it shares the end-to-end test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_hub_progression
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/hub_progression/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_hub_progression PROPERTIES TIMEOUT 900 LABELS journey)
endif()
