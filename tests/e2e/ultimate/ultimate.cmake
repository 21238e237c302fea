# A sentinel's ultimate lets its pin go at once, in a campaign level of the
# real executable; it shares the end-to-end test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_sentinel_ultimate
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/ultimate/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_sentinel_ultimate PROPERTIES TIMEOUT 900 LABELS journey)
endif()
