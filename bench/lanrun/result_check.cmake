# Plays operation 1 to victory as a host and a guest over 127.0.0.1, each
# with a profile folder of its own: both profiles hold the result once (the
# frontier moves to operation 2 and the suite gains its XP) and the host's
# card reads both saved. The same encounter played again on the same
# profiles is a duplicate: nothing is applied a second time.
# With -DVOTE=next both sides vote for the next operation once the result is
# settled, both runs: each side enters operation 2 as the session's next
# encounter, with the same seed and both session profiles' frontier at 2,
# after the guest applied every frame the host sent of operation 1.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/host_profile ${WORK}/guest_profile)

function(play tag out_host out_herr out_guest out_gerr)
  set(r ${WORK}/${tag}.rv)
  set(flags "--level 1 --seed 7 --workers 1 --rendezvous ${r}")
  if(DEFINED VOTE)
    string(APPEND flags " --vote ${VOTE}")
  endif()
  execute_process(
    COMMAND sh -c "\"$0\" --host --actions \"$1\" ${flags} --profile \"$4/host_profile\" > \"$3.host\" 2> \"$3.host.err\" & \"$0\" --guest --actions \"$2\" ${flags} --profile \"$4/guest_profile\" > \"$3.guest\" 2> \"$3.guest.err\"; g=$?; wait $!; h=$?; exit $((h * 16 + g))"
            ${LANRUN} ${DATA}/result_host.txt ${DATA}/result_guest.txt ${WORK}/${tag} ${WORK}
    RESULT_VARIABLE rc TIMEOUT 280)
  file(READ ${WORK}/${tag}.host h)
  file(READ ${WORK}/${tag}.host.err he)
  file(READ ${WORK}/${tag}.guest g)
  file(READ ${WORK}/${tag}.guest.err ge)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tag}: lanrun exited ${rc}\nhost: ${h}${he}\nguest: ${g}${ge}")
  endif()
  if(NOT h STREQUAL g)
    message(FATAL_ERROR "${tag}: the sides differ\nhost:  ${h}guest: ${g}")
  endif()
  if(NOT h MATCHES "\"outcome\":\"victory\"")
    message(FATAL_ERROR "${tag}: the operation was not won: ${h}")
  endif()
  set(${out_host} "${h}" PARENT_SCOPE)
  set(${out_herr} "${he}" PARENT_SCOPE)
  set(${out_guest} "${g}" PARENT_SCOPE)
  set(${out_gerr} "${ge}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: no \"${pattern}\" in\n${text}")
  endif()
endfunction()

play(first h1 he1 g1 ge1)
expect("${he1}" "in the profile 1, applied 1 time\\(s\\) here, frontier 2, suite overture XP [1-9]" "host, first")
expect("${ge1}" "in the profile 1, applied 1 time\\(s\\) here, frontier 2, suite adagio XP [1-9]" "guest, first")
expect("${he1}" "results card: BOTH PROFILES SAVED // SESSION READY" "host's card")
expect("${ge1}" "results card: LOCAL PROFILE SAVED // ACKNOWLEDGED" "guest's card")
string(REGEX MATCH "suite overture XP [0-9]+" hxp "${he1}")
string(REGEX MATCH "suite adagio XP [0-9]+" gxp "${ge1}")

play(again h2 he2 g2 ge2)
expect("${he2}" "in the profile 1, applied 0 time\\(s\\) here, frontier 2, ${hxp}\n" "host, again")
expect("${ge2}" "in the profile 1, applied 0 time\\(s\\) here, frontier 2, ${gxp}\n" "guest, again")
if(DEFINED VOTE)
  set(entered "entered operation 2 with seed (-?[0-9]+) as encounter 1, session frontiers 2 2\n")
  foreach(err he1 ge1 he2 ge2)
    expect("${${err}}" "${entered}" "${err}")
    string(REGEX MATCH "${entered}" line "${${err}}")
    list(APPEND seeds "${CMAKE_MATCH_1}")
  endforeach()
  # Every frame of the ended encounter reached the guest before both moved on.
  include(${CMAKE_CURRENT_LIST_DIR}/frames.cmake)
  foreach(run 1 2)
    expect_same_frames(${run} "${he${run}}" "${ge${run}}")
  endforeach()
  list(REMOVE_DUPLICATES seeds)
  list(LENGTH seeds distinct)
  if(NOT distinct EQUAL 1 OR seeds STREQUAL "7")
    message(FATAL_ERROR "the sides entered operation 2 with different or unchanged seeds: ${seeds}")
  endif()
  message(STATUS "lanrun next operation: both sides entered operation 2 with seed ${seeds}")
endif()
message(STATUS "lanrun result: ${hxp}, ${gxp}")
