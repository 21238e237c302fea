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
