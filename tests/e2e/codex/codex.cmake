# The CODEX through the real executable: a level played for the record is
# watched back from the hub's REPLAYS page, and a Reprise's corruption shows
# discovered on the glossary's CORRUPTIONS page. They share the end-to-end
# test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_codex_replays
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/codex/run.sh $<TARGET_FILE:halcyonwarde>)
  add_test(NAME journey_codex_corruption
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/codex/run.sh $<TARGET_FILE:halcyonwarde> corruption.mjs)
  # A roguelike fight watched there on another profile after its run moved on.
  add_test(NAME journey_codex_rogue_replay
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/codex/run.sh $<TARGET_FILE:halcyonwarde> rogue_replay.mjs)
  # Stage 8 on a profile with the star tree's upgrade discount, watched twice.
  add_test(NAME journey_codex_stage8_replay
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/codex/run.sh $<TARGET_FILE:halcyonwarde> stage8_replay.mjs)
  set_tests_properties(journey_codex_replays journey_codex_corruption journey_codex_rogue_replay
                       journey_codex_stage8_replay PROPERTIES TIMEOUT 900 LABELS journey)
endif()
