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
  # One result line, the same twice, for the default scripted seat 0 and the expert.
  foreach(opponent scripted expert)
    set(pick "")
    if(opponent STREQUAL "expert")
      set(pick --opponent expert)
    endif()
    foreach(difficulty 1 5)
      set(first "")
      foreach(run 1 2)
        versus_run(code so se --versus-bot ${difficulty} --seed 9 ${pick})
        if(NOT code EQUAL 0)
          message(FATAL_ERROR "simrun --versus-bot ${difficulty} ${pick} (run ${run}): exit ${code}\n${se}")
        endif()
        if(NOT so MATCHES "^versus-bot difficulty=${difficulty} seed=9 opponent=${opponent} result=[123] ticks=[0-9]+ [^\n]* digest=[0-9a-f]+\n$")
          message(FATAL_ERROR "simrun --versus-bot ${difficulty} ${pick}: not one result line:\n${so}")
        endif()
        if(first STREQUAL "")
          set(first "${so}")
        elseif(NOT so STREQUAL first)
          message(FATAL_ERROR "simrun --versus-bot ${difficulty} ${pick} differs on run ${run}:\n${first}${so}")
        endif()
      endforeach()
      message(STATUS "${first}")
    endforeach()
  endforeach()

elseif(MODE STREQUAL "table")
  # One seed keeps the check short; the issue's figures take --seeds 20.
  versus_run(code so se --versus-bot-table --seeds 1 --workers 2)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "simrun --versus-bot-table: exit ${code}\n${se}")
  endif()
  # The file also holds the twenty-seed table and notes; the one-seed rows are the pin.
  file(STRINGS ${DATA}/versus_bot_table.txt pinned REGEX "^versus-bot-table .* matches=1 ")
  list(JOIN pinned "\n" want)
  string(APPEND want "\n")
  if(NOT so STREQUAL want)
    message(FATAL_ERROR "simrun --versus-bot-table:\n${so}\nexpected (testdata/versus_bot_table.txt):\n${want}")
  endif()
  message(STATUS "${so}")

elseif(MODE STREQUAL "bad")
  foreach(args "--versus-bot;0" "--versus-bot;6" "--versus-bot;x" "--versus-bot;2;--opponent;mirror"
               "--versus-bot;2;--seed" "--versus-bot;2;--workers;0" "--versus-bot;2;--workers;4" "--versus-bot;2;--level;1" "--versus-bot-table;--seed;1"
               "--versus-bot-table;--seeds;0" "--versus-bot-table;--workers"
               "--versus-bot;2;--seed;1;--seed;2" "--versus-bot;2;--trace;--trace" "--versus-bot;2;--trace;1" "--versus-bot;2;--level;1;--trace"
               "--versus-bot-table;--seeds;2;--seeds;3")
    versus_run(code so se ${args})
    if(NOT code EQUAL 2 OR NOT se MATCHES "^simrun: " OR NOT so STREQUAL "")
      message(FATAL_ERROR "simrun ${args}: want exit 2 with an error, got ${code}:\n${so}${se}")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
