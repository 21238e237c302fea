# The OPTIONS pages through the real executable, on a player's
# own data folder; it shares the end-to-end test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_options_video
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/options/run.sh $<TARGET_FILE:halcyonwarde> video.mjs)
  set_tests_properties(journey_options_video PROPERTIES TIMEOUT 900 LABELS journey)
  # The GRAPHICS page's effects and the AUDIO page's volumes, live and after a restart.
  add_test(NAME journey_options_effects
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/options/run.sh $<TARGET_FILE:halcyonwarde> effects.mjs)
  set_tests_properties(journey_options_effects PROPERTIES TIMEOUT 900 LABELS journey)
endif()
