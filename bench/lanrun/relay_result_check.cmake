# Operation 1 won with a profile on each side and the guest behind Node's ws
# relay, which cuts the link as the host sends its result: the guest redials
# and takes the full sync at the end, the host sends the result again, and
# each profile holds it, applied once. A first run without a cut finds how
# many host messages come before the result (the presence channel's timing
# can move that by a message, so the cut falls on the result or beside it).
# With -DFAULT_SEED=N the relay also drops, repeats and reorders results and
# acknowledgements from the first result on, in both runs (after the cut, on
# the new link): still each profile holds the result, applied once. Every
# run ends with both sides printing the same line and the same digest of
# the frames.
include(${CMAKE_CURRENT_LIST_DIR}/frames.cmake)
execute_process(COMMAND sh -c "node --version && npm --version" RESULT_VARIABLE have_node OUTPUT_QUIET ERROR_QUIET)
if(NOT have_node EQUAL 0)
  message(STATUS "lanrun relay result: skipped, node or npm missing")
  return()
endif()
file(REMOVE_RECURSE ${WORK})

function(play tag cut)
  set(w ${WORK}/${tag})
  file(MAKE_DIRECTORY ${w}/host_profile ${w}/guest_profile)
  execute_process(
    COMMAND sh -c [=[
w="$1"
f="--level 1 --seed 7 --workers 1"
"$0" --host --actions "$2" $f --rendezvous "$w/host.rv" --profile "$w/host_profile" > "$w/host.out" 2> "$w/host.err" &
hp=$!
i=0
while [ ! -s "$w/host.rv" ]; do i=$((i + 1)); [ $i -lt 400 ] || exit 90; sleep 0.05; done
read port code < "$w/host.rv"
bash "$4/run.sh" relay "$port" "$5" "$w/capture.jsonl" 380 $6 > "$w/relay.out" 2> "$w/relay.err" &
rp=$!
i=0
while ! grep -q '^port ' "$w/relay.out"; do i=$((i + 1)); [ $i -lt 2400 ] || exit 91; sleep 0.05; done
echo "$(sed -n 's/^port //p' "$w/relay.out" | head -n 1) $code" > "$w/guest.rv.tmp"
mv "$w/guest.rv.tmp" "$w/guest.rv"
"$0" --guest --actions "$3" $f --rendezvous "$w/guest.rv" --profile "$w/guest_profile" > "$w/guest.out" 2> "$w/guest.err"
g=$?
wait $hp
h=$?
kill $rp 2> /dev/null
wait $rp
exit $((h * 16 + g))
]=]
            ${LANRUN} ${w} ${DATA}/result_host.txt ${DATA}/result_guest.txt ${E2E} ${cut} "${FAULT_SEED}"
    RESULT_VARIABLE rc TIMEOUT 280)
  foreach(f host.out host.err guest.out guest.err relay.out)
    set(${f} "")
    if(EXISTS ${w}/${f})
      file(READ ${w}/${f} ${f})
    endif()
  endforeach()
  set(all "host: ${host.out}${host.err}\nguest: ${guest.out}${guest.err}\nrelay: ${relay.out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tag}: lanrun through the relay exited ${rc}\n${all}")
  endif()
  if(NOT host.out STREQUAL guest.out OR NOT host.out MATCHES "\"outcome\":\"(victory|defeat)\"")
    message(FATAL_ERROR "${tag}: the sides end differently\n${all}")
  endif()
  expect_same_frames(${tag} "${host.err}" "${guest.err}")
  foreach(side host guest)
    if(NOT ${side}.err MATCHES "in the profile 1, applied 1 time\\(s\\) here, frontier 2")
      message(FATAL_ERROR "${tag}: the ${side}'s profile does not hold the result once\n${all}")
    endif()
  endforeach()
  if(NOT host.err MATCHES "results card: BOTH PROFILES SAVED // SESSION READY")
    message(FATAL_ERROR "${tag}: the host's card does not read both saved\n${all}")
  endif()
  if(DEFINED FAULT_SEED)
    foreach(kind drop duplicate reorder)
      if(NOT relay.out MATCHES "fault ${kind} 1[67] link")
        message(FATAL_ERROR "${tag}: the relay made no ${kind} fault\n${all}")
      endif()
    endforeach()
    string(REGEX MATCHALL "fault [a-z]+ 1[67] link [0-9]+" faults "${relay.out}")
    string(REPLACE ";" ", " faults "${faults}")
    message(STATUS "lanrun relay result ${tag}: ${faults}")
  endif()
  set(relay_out "${relay.out}" PARENT_SCOPE)
  set(guest_err "${guest.err}" PARENT_SCOPE)
endfunction()

play(whole 1000000000)
execute_process(COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/first_result.py ${WORK}/whole/capture.jsonl
                OUTPUT_VARIABLE before RESULT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT found EQUAL 0)
  message(FATAL_ERROR "no result in the uncut run's capture")
endif()

play(cut ${before})
if(NOT relay_out MATCHES "cut link 1\n")
  message(FATAL_ERROR "the relay did not cut the link at the result\n${relay_out}")
endif()
if(NOT guest_err MATCHES "the guest installed 1 full sync\\(s\\)")
  message(FATAL_ERROR "the guest did not come back through one full sync\n${guest_err}")
endif()
message(STATUS "lanrun relay result: cut after ${before} host messages, the result stored once on both sides")
