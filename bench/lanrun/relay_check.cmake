# Plays level 1 in co-op with the guest behind Node's ws relay, which cuts
# the link at a fixed host message: the host pauses once, the guest redials,
# takes the host's full sync, acknowledges it and play resumes to the end,
# where both sides print the same line and the same digest of the frames
# (the full sync's keyframe counted as one). Python checks the captured
# full sync's length and digest.
include(${CMAKE_CURRENT_LIST_DIR}/frames.cmake)
execute_process(COMMAND sh -c "node --version && npm --version" RESULT_VARIABLE have_node OUTPUT_QUIET ERROR_QUIET)
if(NOT have_node EQUAL 0)
  message(STATUS "lanrun relay: skipped, node or npm missing")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(flags "--level 1 --seed 7 --workers 1")
execute_process(
  COMMAND sh -c [=[
w="$1"
"$0" --host --actions "$2" $5 --rendezvous "$w/host.rv" > "$w/host.out" 2> "$w/host.err" &
hp=$!
i=0
while [ ! -s "$w/host.rv" ]; do i=$((i + 1)); [ $i -lt 400 ] || exit 90; sleep 0.05; done
read port code < "$w/host.rv"
bash "$4/run.sh" relay "$port" "$6" "$w/capture.jsonl" 380 > "$w/relay.out" 2> "$w/relay.err" &
rp=$!
i=0
while ! grep -q '^port ' "$w/relay.out"; do i=$((i + 1)); [ $i -lt 2400 ] || exit 91; sleep 0.05; done
echo "$(sed -n 's/^port //p' "$w/relay.out" | head -n 1) $code" > "$w/guest.rv.tmp"
mv "$w/guest.rv.tmp" "$w/guest.rv"
"$0" --guest --actions "$3" $5 --rendezvous "$w/guest.rv" > "$w/guest.out" 2> "$w/guest.err"
g=$?
wait $hp
h=$?
wait $rp
exit $((h * 16 + g))
]=]
          ${LANRUN} ${WORK} ${DATA}/host.txt ${DATA}/guest.txt ${E2E} ${flags} ${CUT}
  RESULT_VARIABLE rc TIMEOUT 400)
foreach(f host.out host.err guest.out guest.err relay.out)
  set(${f} "")
  if(EXISTS ${WORK}/${f})
    file(READ ${WORK}/${f} ${f})
  endif()
endforeach()
set(all "host: ${host.out}${host.err}\nguest: ${guest.out}${guest.err}\nrelay: ${relay.out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lanrun through the relay exited ${rc}\n${all}")
endif()
if(NOT relay.out MATCHES "cut link 1\nclosed link 1\n")
  message(FATAL_ERROR "the relay did not cut the first link\n${all}")
endif()
if(NOT host.err MATCHES "the host paused 1 time\\(s\\)")
  message(FATAL_ERROR "the host did not pause exactly once\n${all}")
endif()
if(NOT guest.err MATCHES "the guest installed 1 full sync\\(s\\)")
  message(FATAL_ERROR "the guest did not install one full sync\n${all}")
endif()
if(NOT host.out STREQUAL guest.out OR NOT host.out MATCHES "\"outcome\":\"(victory|defeat)\"")
  message(FATAL_ERROR "the sides differ after the recovery\n${all}")
endif()
expect_same_frames(relay "${host.err}" "${guest.err}")
execute_process(COMMAND python3 ${PEERS}/fullsync_check.py ${WORK}/capture.jsonl OUTPUT_VARIABLE sealed
                RESULT_VARIABLE prc)
if(NOT prc EQUAL 0 OR NOT sealed MATCHES "^full sync ok link 2 transfer 1 towers [1-9][0-9]*\n$")
  message(FATAL_ERROR "the captured full sync fails its check: ${sealed}\n${all}")
endif()
message(STATUS "lanrun relay: ${sealed}${host.out}")
