# A headless co-op operation (both seats on this machine) ends the same on one
# and on four workers, with the pinned checksum.
set(want "{\"outcome\":\"victory\",\"ticks\":23510,\"lives\":20,\"score\":5375,\"checksum\":\"029b99cda2005df1\"")
foreach(workers 1 4)
  execute_process(COMMAND ${SIMRUN} --coop 4 --seed 7 --workers ${workers} --actions ${DATA}/coop_op4.txt
                  RESULT_VARIABLE code OUTPUT_VARIABLE so ERROR_VARIABLE se TIMEOUT 600)
  string(FIND "${so}" "${want}" at)
  if(NOT code EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "simrun --coop 4 on ${workers} workers: exit ${code}\n${so}${se}")
  endif()
endforeach()

# Without the seats' actions no wave would ever start: the run says so at once.
execute_process(COMMAND ${SIMRUN} --coop 1 --seed 7 RESULT_VARIABLE code OUTPUT_VARIABLE so ERROR_VARIABLE se TIMEOUT 60)
if(code EQUAL 0 OR NOT se MATCHES "--coop needs --actions: a co-op wave starts only when both seats ask for it")
  message(FATAL_ERROR "simrun --coop 1 without actions: exit ${code}\n${so}${se}")
endif()

# Both seats build the Resonance Links' towers (operation 3's first objective
# asks for two links across the seats).
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/coop_links.txt "0 p1 place drone 850 250\n0 p2 place sentinel 950 750\n0 p2 place gravity 1100 700\n")
execute_process(COMMAND ${SIMRUN} --coop 3 --seed 7 --workers 1 --actions ${WORK}/coop_links.txt
                RESULT_VARIABLE code OUTPUT_VARIABLE so ERROR_VARIABLE se TIMEOUT 600)
if(NOT code EQUAL 0 OR se MATCHES "refused")
  message(FATAL_ERROR "simrun --coop 3 with the link towers: exit ${code}\n${so}${se}")
endif()
