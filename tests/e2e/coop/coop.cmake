# The co-op screens through the real executable: an unconnected Switchyard
# operation from the development server's load_level, its HUD, the routes
# panel opened and a route confirmed with clicks, the waves played out in
# frozen steps, and the end screen's co-op card. It shares the end-to-end
# test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_duet_switchyard
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/coop/run.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_duet_switchyard PROPERTIES TIMEOUT 900 LABELS journey)
  # Operation 1 played to its end by two executables on 127.0.0.1, hosted and
  # joined from the hub's lobby, then the next operation voted on both. The
  # games take the fixed discovery port, so no other LAN test runs beside it.
  add_test(NAME journey_coop_operation
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/coop/run.sh $<TARGET_FILE:halcyonwarde> duet.mjs)
  set_tests_properties(journey_coop_operation PROPERTIES TIMEOUT 2400 RESOURCE_LOCK lan LABELS journey
                       ENVIRONMENT HW_DUET_LEG=operation1)
  # Two executables on veteran profiles host the Switchyard from the lobby:
  # a cross-seat link forms, each seat confirms a route in its phase, and the
  # operation is played to its end screen on both.
  add_test(NAME journey_coop_switchyard_link
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/coop/run.sh $<TARGET_FILE:halcyonwarde> duet.mjs)
  set_tests_properties(journey_coop_switchyard_link PROPERTIES TIMEOUT 1500 RESOURCE_LOCK lan LABELS journey
                       ENVIRONMENT HW_DUET_LEG=switchyard)
endif()
