# The co-op screens through the real executable: an unconnected Switchyard
# operation from the development server's load_level, its HUD, the routes
# panel opened and a route confirmed with clicks, the waves played out in
# frozen steps, and the end screen's co-op card. It shares the end-to-end
# test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_duet_switchyard
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/coop/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_duet_switchyard PROPERTIES TIMEOUT 900 LABELS journey)
endif()
