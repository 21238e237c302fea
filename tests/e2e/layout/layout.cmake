# The layout walk: every screen it reaches at 1280x720, 1920x1080 and
# 2560x1440, each at UI scale 100 % and 150 %, failing on a layout finding
# not in known.txt. It shares the end-to-end test's npm client. About 15
# minutes on two cores of a loaded machine, with up to two games at once
# (a LAN guest beside the walk's own, which hosts it) and 20 CPU-minutes;
# longer beside other work, hence the limit.
# Its pictures and the contact sheets of each screen land in the build
# folder's test-output/layout-walk, for eyes.
if(NOT HW_WINDOWS AND HW_BUILD_TESTS)
  add_test(NAME journey_layout_walk COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/layout/run.sh $<TARGET_FILE:halcyonwarde>
    --shots ${CMAKE_BINARY_DIR}/test-output/layout-walk)
  set_tests_properties(journey_layout_walk PROPERTIES TIMEOUT 3600 LABELS journey)
  # Which findings the known list hides, and at which scale.
  add_test(NAME layout_walk_known COMMAND node --test ${CMAKE_SOURCE_DIR}/tests/e2e/layout/known.test.mjs)
  set_tests_properties(layout_walk_known PROPERTIES TIMEOUT 60 LABELS e2e)
  # Which texts stay their size while what holds them grows with the scale.
  add_test(NAME layout_walk_stuck COMMAND node --test ${CMAKE_SOURCE_DIR}/tests/e2e/layout/stuck.test.mjs)
  set_tests_properties(layout_walk_stuck PROPERTIES TIMEOUT 60 LABELS e2e)
endif()
