# The headless roguelike map printer and its acceptance tests. It carries the
# run's generator itself (two small files of the gameplay package) rather than
# linking the whole encounter.
add_executable(roguerun ${CMAKE_CURRENT_LIST_DIR}/main.cpp
               ${CMAKE_SOURCE_DIR}/internal/scenes/gameplay/world/rand.cpp
               ${CMAKE_SOURCE_DIR}/internal/scenes/gameplay/world/rand_source.cpp)
target_link_libraries(roguerun PRIVATE hw_rogue hw_data hw_core)
set_target_properties(roguerun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

if(HW_BUILD_TESTS AND NOT HW_WINDOWS)
  find_package(Python3 COMPONENTS Interpreter)
  add_test(NAME RoguerunMapInvariants COMMAND roguerun --check 10000)
  if(Python3_FOUND)
    add_test(NAME RoguerunMatchesReferencePort
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/reference.py
                     --roguerun $<TARGET_FILE:roguerun> --work ${CMAKE_BINARY_DIR}/bench/roguerun_work)
  endif()
endif()
