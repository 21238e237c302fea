# The layer orders of docs/layers/ against the tree's includes, and the
# check's own made-up trees. No build output is read: both run with the unit
# tests on any host that has Python.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME layers_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layers.py --repo ${CMAKE_SOURCE_DIR})
  add_test(NAME layers_check_fixtures COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/layers_test.py)
  set_tests_properties(layers_check layers_check_fixtures PROPERTIES LABELS "gtest;unit" TIMEOUT 120)
endif()
