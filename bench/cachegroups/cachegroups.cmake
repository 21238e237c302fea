# Which cores share a cache now, for pinning the worker-count benchmarks.
# Included from bench/CMakeLists.txt with the benchmarks; the binary lands in
# the build's bench/ folder beside them.
add_executable(cache_groups ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(cache_groups PRIVATE Threads::Threads)
set_target_properties(cache_groups PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
