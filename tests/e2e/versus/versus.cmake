# Versus recordings through the real executable: one written by this build
# is watched from the hub's REPLAYS page and from load_replay in the versus
# viewer; bot training starts from the hub, builds, plays in real time to its
# result and is watched again from REPLAYS. They share the npm client of the
# end-to-end test.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_versus_replay
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/versus/run.sh $<TARGET_FILE:halcyonwarde>
                   replay.mjs $<TARGET_FILE:hw_versus_recording_writer>)
  # The same, on a match the bot played in lockstep and recorded.
  add_test(NAME journey_versus_replay_bot
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/versus/run.sh $<TARGET_FILE:halcyonwarde>
                   replay.mjs $<TARGET_FILE:hw_versus_recording_writer> --bot 2)
  add_test(NAME journey_versus_bot
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/versus/run.sh $<TARGET_FILE:halcyonwarde> bot.mjs)
  add_test(NAME journey_versus_training
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/versus/run.sh $<TARGET_FILE:halcyonwarde> training.mjs)
  set_tests_properties(journey_versus_replay journey_versus_replay_bot journey_versus_bot journey_versus_training
                       PROPERTIES TIMEOUT 1800 LABELS journey)
  # Two executables host and join through the hub's lobby by the address the
  # host shows; the journey holds the fixed discovery port while it runs.
  add_test(NAME journey_versus_lan
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/versus/run.sh $<TARGET_FILE:halcyonwarde> lan.mjs)
  set_tests_properties(journey_versus_lan PROPERTIES TIMEOUT 1800 RESOURCE_LOCK lan LABELS journey)
  # The same two executables play co-op, leave it to the hub and then start
  # a LAN versus: the guest's versus opens on its own money and countdown.
  add_test(NAME journey_versus_after_coop
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/versus/run.sh $<TARGET_FILE:halcyonwarde> after_coop.mjs)
  set_tests_properties(journey_versus_after_coop PROPERTIES TIMEOUT 1800 RESOURCE_LOCK lan LABELS journey)
endif()
