# The CODEX's REPLAYS page through the real executable: a level played for
# the record is watched back from the hub to the same end. It shares the
# end-to-end test's npm client, so it runs one at a time with it.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_codex_replays
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/codex/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_codex_replays PROPERTIES TIMEOUT 900 RESOURCE_LOCK hw_e2e_npm LABELS journey)
endif()
