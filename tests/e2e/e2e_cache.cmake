# hw_e2e_shared_shader_cache(<test> ...)
#
# Runs of the real executable keep their data folders, and the game's own
# program cache, temporary; Mesa's shader cache they share in the build
# folder, so only the first run compiles and JIT-compiles every program on
# the software renderer (tens of CPU-seconds a start, and a level's first
# frames that a loaded machine makes outlast a screenshot's wait). The
# smoke journey is left out: it is a player's first start, on empty caches.
function(hw_e2e_shared_shader_cache)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/e2e_shader_cache")
endfunction()

# hw_e2e_side_by_side(<test> ...)
#
# The runs of the real executable that the tests name (those labelled
# journey or e2e) go side by side with the rest of the suite: each counts
# for two processors (the game's renderer threads and its client), and
# only those that take the fixed discovery port hold the lan lock (set
# where they are added). Their npm client comes from the hw_npm_clients
# fixture.
# The longest start first (seconds on the 15-core machine, side by side),
# so none of them is left running alone at the end.
set(HW_E2E_COSTS journey_layout_walk 600 journey_rogue 240 journey_coop_operation 340 journey_replays 300 journey_versus_bot 300 journey_endscreen 240 journey_newcomer 220
                 journey_codex_replays 120)
function(hw_e2e_side_by_side)
  foreach(t IN LISTS ARGN)
    get_test_property(${t} LABELS labels)
    if(NOT labels MATCHES "^(journey|e2e)$")
      continue()
    endif()
    set_tests_properties(${t} PROPERTIES PROCESSORS 2 FIXTURES_REQUIRED hw_npm_clients)
    list(FIND HW_E2E_COSTS ${t} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET HW_E2E_COSTS ${at} cost)
      set_tests_properties(${t} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
