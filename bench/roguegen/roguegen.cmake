# The roguelike encounter printer and its acceptance tests. It prints the
# battlefields of every template and a list of whole fights on a tape of raw
# draws, for the independent port in reference.py to compare, prints the
# fight of a run's node, and checks many seeds per template against the level
# rules. It carries the run's generator itself (two small files of the
# gameplay package) rather than linking the whole encounter.
add_executable(roguegen ${CMAKE_CURRENT_LIST_DIR}/main.cpp
               ${CMAKE_SOURCE_DIR}/internal/scenes/gameplay/world/rand.cpp
               ${CMAKE_SOURCE_DIR}/internal/scenes/gameplay/world/rand_source.cpp)
target_link_libraries(roguegen PRIVATE hw_rogue_encounter)
set_target_properties(roguegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

if(HW_BUILD_TESTS AND NOT HW_WINDOWS)
  find_package(Python3 COMPONENTS Interpreter)
  add_test(NAME RoguegenLevelChecks COMMAND roguegen --check 200)
  # The fight of a node of a real run, and a node that is no fight.
  add_test(NAME RoguegenPrintsANodesFight COMMAND roguegen --seed 42 --node 30 --archetype 3)
  set_tests_properties(RoguegenPrintsANodesFight PROPERTIES
                       PASS_REGULAR_EXPRESSION "^\\{\"act\":[0-3],.*\"waves\":\\[\\{\"number\":1,.*\"step\":")
  add_test(NAME RoguegenRefusesANodeThatIsNoFight COMMAND roguegen --seed 42 --node 999999)
  set_tests_properties(RoguegenRefusesANodeThatIsNoFight PROPERTIES WILL_FAIL TRUE)
  if(Python3_FOUND)
    add_test(NAME RoguegenMatchesReferencePort
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/reference.py
                     --roguegen $<TARGET_FILE:roguegen> --work ${CMAKE_BINARY_DIR}/bench/roguegen_work)
  endif()
endif()
