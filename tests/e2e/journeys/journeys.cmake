# The player journeys: the real executable on SDL's offscreen driver with
# temporary data folders, driven only through the player's input. Each is
# one CTest test; they share the end-to-end test's npm client. The
# end-screen journey plays two stages and their showcases, and the replays
# journey plays a level in real time and watches two recordings, so they
# have the longer limits.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  foreach(journey IN ITEMS smoke hub stage15 locks newcomer endscreen replays)
    set(limit 900)
    if(journey STREQUAL "endscreen")
      set(limit 1800)
    elseif(journey STREQUAL "replays")
      set(limit 1200)
    endif()
    add_test(NAME journey_${journey}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/journeys/run.sh ${journey} $<TARGET_FILE:halcyonwarde>)
    set_tests_properties(journey_${journey} PROPERTIES TIMEOUT ${limit} LABELS journey)
  endforeach()
endif()
