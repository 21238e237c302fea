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
# journey or e2e) go side by side with the rest of the suite. Each counts
# for one processor: with its frames capped and drawn on demand a game kept
# from a fifth to three fifths of a core busy on average (CPU over wall on
# the 15-core machine), most of its time spent waiting on its own clock; at
# two processors each, a two-core machine ran every one of them alone, and
# its tests took 3,149 s for 49 CPU-minutes, half its cores' time idle. Those that run two games and take
# the fixed discovery port hold the lan lock (set where they are added) and
# count for two. Their npm client comes from the hw_npm_clients fixture.
# The longest start first (wall seconds on the 15-core machine, side by
# side), so none of them is left running alone at the end. (On a two-core
# machine the two-game runs need both slots, which ctest finds free together
# only once every other test has started: they come last there whatever
# their cost.)
set(HW_E2E_COSTS journey_layout_walk 350 journey_coop_switchyard_link 180 journey_rogue 170 journey_replays 160
                 journey_newcomer 130 journey_coop_operation 115 journey_lan 100 journey_endscreen 70 journey_versus_bot 60
                 journey_codex_replays 60)
function(hw_e2e_side_by_side)
  foreach(t IN LISTS ARGN)
    get_test_property(${t} LABELS labels)
    if(NOT labels MATCHES "^(journey|e2e)$")
      continue()
    endif()
    get_test_property(${t} RESOURCE_LOCK lock)
    set(processors 1)
    if(lock STREQUAL "lan")
      set(processors 2)
    endif()
    set_tests_properties(${t} PROPERTIES PROCESSORS ${processors} FIXTURES_REQUIRED hw_npm_clients)
    list(FIND HW_E2E_COSTS ${t} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET HW_E2E_COSTS ${at} cost)
      set_tests_properties(${t} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
