# Acceptance checks of simrun's versus options, run by CTest as `cmake -P`
# with SIMRUN, DATA and MODE (see check.cmake).

function(versus_run out_code out_stdout out_stderr)
  execute_process(COMMAND ${SIMRUN} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE so ERROR_VARIABLE se TIMEOUT 900)
  string(REPLACE "\r" "" so "${so}")
  set(${out_code} "${code}" PARENT_SCOPE)
  set(${out_stdout} "${so}" PARENT_SCOPE)
  set(${out_stderr} "${se}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "stable")
  # One result line, the same twice and on 1 and 4 workers.
  foreach(difficulty 1 5)
    set(first "")
    foreach(workers 1 1 4)
      versus_run(code so se --versus-bot ${difficulty} --seed 9 --workers ${workers})
      if(NOT code EQUAL 0)
        message(FATAL_ERROR "simrun --versus-bot ${difficulty} (workers ${workers}): exit ${code}\n${se}")
      endif()
      if(NOT so MATCHES "^versus-bot difficulty=${difficulty} seed=9 opponent=scripted result=[123] ticks=[0-9]+ [^\n]* digest=[0-9a-f]+\n$")
        message(FATAL_ERROR "simrun --versus-bot ${difficulty}: not one result line:\n${so}")
      endif()
      if(first STREQUAL "")
        set(first "${so}")
      elseif(NOT so STREQUAL first)
        message(FATAL_ERROR "simrun --versus-bot ${difficulty} differs on workers ${workers}:\n${first}${so}")
      endif()
    endforeach()
    message(STATUS "${first}")
  endforeach()

elseif(MODE STREQUAL "table")
  # One seed keeps the check short; the issue's figures take --seeds 20.
  versus_run(code so se --versus-bot-table --seeds 1 --workers 2)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "simrun --versus-bot-table: exit ${code}\n${se}")
  endif()
  file(READ ${DATA}/versus_bot_table.txt want)
  if(NOT so STREQUAL want)
    message(FATAL_ERROR "simrun --versus-bot-table:\n${so}\nexpected (testdata/versus_bot_table.txt):\n${want}")
  endif()
  message(STATUS "${so}")

elseif(MODE STREQUAL "bad")
  foreach(args "--versus-bot;0" "--versus-bot;6" "--versus-bot;x" "--versus-bot;2;--opponent;mirror"
               "--versus-bot;2;--seed" "--versus-bot;2;--workers;0" "--versus-bot;2;--level;1" "--versus-bot-table;--seed;1"
               "--versus-bot-table;--seeds;0" "--versus-bot-table;--workers")
    versus_run(code so se ${args})
    if(NOT code EQUAL 2 OR NOT se MATCHES "^simrun: " OR NOT so STREQUAL "")
      message(FATAL_ERROR "simrun ${args}: want exit 2 with an error, got ${code}:\n${so}${se}")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
