# The UPGRADES sections, the ARIA ability picker and the evolution view in
# the real executable, driven by keys and clicks; it shares the end-to-end
# test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_upgrades
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/upgrades/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_upgrades PROPERTIES TIMEOUT 900 LABELS journey)
endif()
