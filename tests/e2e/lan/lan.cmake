# Two players over the LAN through two real executables on 127.0.0.1: host
# and join from the hub's lobby with the address typed, the guest's seat
# played by its input, the guest's game killed and refused a join of the
# running match with the code, a new room joined, and LEAVE GAME while the guest redials a hung host.
# Both games announce on the fixed discovery port, so no other LAN test runs
# beside it; it shares the end-to-end test's npm client.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_lan
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/lan/journey.sh $<TARGET_FILE:halcyonwarde>)
  set_tests_properties(journey_lan PROPERTIES TIMEOUT 900 RESOURCE_LOCK lan LABELS journey)
endif()
