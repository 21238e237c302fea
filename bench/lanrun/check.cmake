# Plays level 1 in co-op as a host and a guest over 127.0.0.1, twice on one
# worker and once on four: both sides print the same line, every run the
# same, the guest hears the host refuse the placement it cannot afford, and
# every frame the host sent reached the guest as sent (the same digest of
# each frame's enemies: count, definitions, quantised positions).
include(${CMAKE_CURRENT_LIST_DIR}/frames.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(play tag workers out_host out_guest out_err out_host_err)
  set(r ${WORK}/${tag}.rv)
  set(flags "--level 1 --seed 7 --workers ${workers} --rendezvous ${r}")
  execute_process(
    COMMAND sh -c "\"$0\" --host --actions \"$1\" ${flags} > \"$3.host\" 2> \"$3.host.err\" & \"$0\" --guest --actions \"$2\" ${flags} > \"$3.guest\" 2> \"$3.guest.err\"; g=$?; wait $!; h=$?; exit $((h * 16 + g))"
            ${LANRUN} ${DATA}/host.txt ${DATA}/guest.txt ${WORK}/${tag}
    RESULT_VARIABLE rc TIMEOUT 280)
  file(READ ${WORK}/${tag}.host h)
  file(READ ${WORK}/${tag}.guest g)
  file(READ ${WORK}/${tag}.guest.err ge)
  if(NOT rc EQUAL 0)
    file(READ ${WORK}/${tag}.host.err he)
    message(FATAL_ERROR "${tag}: lanrun exited ${rc}\nhost: ${h}${he}\nguest: ${g}${ge}")
  endif()
  set(${out_host} "${h}" PARENT_SCOPE)
  set(${out_guest} "${g}" PARENT_SCOPE)
  file(READ ${WORK}/${tag}.host.err he)
  set(${out_err} "${ge}" PARENT_SCOPE)
  set(${out_host_err} "${he}" PARENT_SCOPE)
endfunction()

play(one_a 1 host_a guest_a err_a herr_a)
play(one_b 1 host_b guest_b err_b herr_b)
play(four 4 host_c guest_c err_c herr_c)
foreach(run a b c)
  if(NOT host_${run} STREQUAL guest_${run})
    message(FATAL_ERROR "run ${run}: the sides differ\nhost:  ${host_${run}}guest: ${guest_${run}}")
  endif()
  if(NOT host_${run} STREQUAL host_a)
    message(FATAL_ERROR "run ${run} differs from the first\n${host_${run}}${host_a}")
  endif()
  if(NOT err_${run} MATCHES "the host refused 1 command")
    message(FATAL_ERROR "run ${run}: the guest heard no single refusal: ${err_${run}}")
  endif()
  expect_same_frames(${run} "${herr_${run}}" "${err_${run}}")
endforeach()
if(NOT host_a MATCHES "\"outcome\":\"(victory|defeat)\"")
  message(FATAL_ERROR "the encounter did not end: ${host_a}")
endif()
message(STATUS "lanrun: ${frames} ${host_a}")
