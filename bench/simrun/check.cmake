# Acceptance checks of simrun, run by CTest as `cmake -P` with SIMRUN (the
# binary, or a list such as "wine;simrun.exe"), DATA (the test data folder), WORK (a scratch folder) and MODE.

function(simrun_run out_code out_stdout out_stderr)
  execute_process(COMMAND ${SIMRUN} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE so ERROR_VARIABLE se
                  TIMEOUT 300)
  # The Windows C runtime ends text lines with CR LF; the lines themselves must match.
  string(REPLACE "\r" "" so "${so}")
  string(REPLACE "\r" "" se "${se}")
  set(${out_code} "${code}" PARENT_SCOPE)
  set(${out_stdout} "${so}" PARENT_SCOPE)
  set(${out_stderr} "${se}" PARENT_SCOPE)
endfunction()

# Runs simrun and fails unless it exits 0 with one JSON line of the outcome.
function(simrun_expect_outcome outcome)
  simrun_run(code so se ${ARGN})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "simrun ${ARGN}: exit ${code}\n${se}")
  endif()
  if(NOT so MATCHES "^{\"outcome\":\"${outcome}\",\"ticks\":[0-9]+,\"lives\":-?[0-9]+,\"score\":-?[0-9]+,\"checksum\":\"[0-9a-f]+\",\"actions\":\\[[^]]*\\]}\n$")
    message(FATAL_ERROR "simrun ${ARGN}: expected outcome ${outcome}, got:\n${so}\n${se}")
  endif()
  message(STATUS "simrun ${ARGN}: ${so}")
endfunction()

if(MODE STREQUAL "victory")
  simrun_expect_outcome(victory --level 1 --seed 11 --workers 1 --actions ${DATA}/level1_win.txt)
  simrun_expect_outcome(victory --level 1 --seed 11 --workers 1 --actions ${DATA}/level1_every_action.txt)

elseif(MODE STREQUAL "defeat")
  simrun_expect_outcome(defeat --level 1 --seed 11 --workers 1)

elseif(MODE STREQUAL "repeat")
  # The same seed and actions give the same result on repeat and on any worker count.
  set(first "")
  foreach(workers 1 1 2 4)
    simrun_run(code so se --level 1 --seed 23 --workers ${workers} --actions ${DATA}/level1_every_action.txt)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "simrun (workers ${workers}): exit ${code}\n${se}")
    endif()
    if(first STREQUAL "")
      set(first "${so}")
    elseif(NOT so STREQUAL first)
      message(FATAL_ERROR "simrun differs with ${workers} workers:\n${first}${so}")
    endif()
  endforeach()
  message(STATUS "simrun repeat: ${first}")

elseif(MODE STREQUAL "rogue")
  # A roguelike run's fight from its seed and node: one result line, the same
  # on any worker count; a node that is no fight is refused.
  set(first "")
  foreach(workers 1 4)
    simrun_run(code so se --rogue-node 5 --seed 42 --archetype 1 --workers ${workers})
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "simrun --rogue-node (workers ${workers}): exit ${code}\n${se}")
    endif()
    if(first STREQUAL "")
      set(first "${so}")
    elseif(NOT so STREQUAL first)
      message(FATAL_ERROR "simrun --rogue-node differs with ${workers} workers:\n${first}${so}")
    endif()
  endforeach()
  if(NOT first MATCHES "^{\"outcome\":\"[a-z]+\",\"ticks\":[0-9]+,")
    message(FATAL_ERROR "simrun --rogue-node: not one result line:\n${first}")
  endif()
  simrun_run(code so se --rogue-node 99999 --seed 42)
  if(NOT code EQUAL 2 OR NOT se MATCHES "--rogue-node 99999: the run has nodes 0 to")
    message(FATAL_ERROR "simrun --rogue-node 99999: exit ${code}\n${se}")
  endif()
  message(STATUS "simrun rogue: ${first}")
  # The fight with the hero placed, recorded, prints the line kept in
  # rogue_checksums.txt, and its replay plays back to the same line.
  set(file ${WORK}/rogue_node5.hwrp)
  file(MAKE_DIRECTORY ${WORK})
  file(REMOVE ${file})
  simrun_run(code recorded se --rogue-node 5 --seed 42 --archetype 1 --workers 1 --actions ${DATA}/rogue_node5.txt
             --record ${file})
  if(NOT code EQUAL 0 OR NOT EXISTS ${file})
    message(FATAL_ERROR "simrun --rogue-node --record: exit ${code}\n${recorded}${se}")
  endif()
  file(READ ${DATA}/rogue_checksums.txt want)
  if(NOT "5 42 1 rogue_node5 ${recorded}" STREQUAL want)
    message(FATAL_ERROR "simrun --rogue-node 5: the line differs from rogue_checksums.txt:\n${recorded}")
  endif()
  # The file carries its fight: it plays with no node and no archetype.
  foreach(workers 1 4)
    simrun_run(code replayed se --replay ${file} --workers ${workers})
    if(NOT code EQUAL 0 OR NOT replayed STREQUAL recorded OR se MATCHES "DESYNC")
      message(FATAL_ERROR "simrun --rogue-node replay (workers ${workers}): exit ${code}\nrecorded ${recorded}replayed ${replayed}${se}")
    endif()
  endforeach()
  message(STATUS "simrun rogue recorded and replayed: ${recorded}")

elseif(MODE STREQUAL "trace")
  # One checksum line per tick, then the result; the last tick's line is the
  # result's checksum, and the trace leaves the result unchanged.
  set(args --level 1 --seed 11 --workers 1 --actions ${DATA}/level1_win.txt)
  simrun_run(code plain se ${args})
  simrun_run(code so se ${args} --trace)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "simrun --trace: exit ${code}\n${se}")
  endif()
  string(REGEX MATCHALL "{\"tick\":[0-9]+,\"checksum\":\"[0-9a-f]+\"}\n" lines "${so}")
  list(LENGTH lines n)
  string(REGEX MATCH "\"ticks\":([0-9]+)" _ "${plain}")
  set(ticks "${CMAKE_MATCH_1}")
  list(GET lines -1 last)
  string(REGEX MATCH "\"checksum\":\"[0-9a-f]+\"" lastSum "${last}")
  string(REGEX MATCH "\"checksum\":\"[0-9a-f]+\"" finalSum "${plain}")
  string(FIND "${so}" "${plain}" at)
  string(LENGTH "${so}" total)
  string(LENGTH "${plain}" tail)
  math(EXPR want "${total} - ${tail}")
  if(NOT n EQUAL ticks OR NOT lastSum STREQUAL finalSum OR NOT at EQUAL want)
    message(FATAL_ERROR "simrun --trace: ${n} trace lines for ${ticks} ticks, last ${lastSum}, result ${plain}")
  endif()
  list(GET lines 0 first)
  list(GET lines 1 second)
  if(first STREQUAL second)
    message(FATAL_ERROR "simrun --trace: the first two ticks share a checksum:\n${first}")
  endif()

elseif(MODE STREQUAL "roster")
  # The first level offers only the hero; a type not unlocked yet is refused
  # with the game's reason and the run goes on.
  file(MAKE_DIRECTORY ${WORK})
  file(WRITE ${WORK}/roster.txt "0 place pulse 670 400\n0 place tesla 420 440\n0 place hero_overture 1370 500\n")
  foreach(level 1 9)
    simrun_run(code so se --level ${level} --seed 5 --workers 1 --actions ${WORK}/roster.txt)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "simrun roster level ${level}: exit ${code}\n${se}")
    endif()
    if(NOT se MATCHES "place \\(line 2\\) refused: tesla is not in the build list")
      message(FATAL_ERROR "simrun roster level ${level}: tesla not refused:\n${se}")
    endif()
    string(FIND "${se}" "(line 3) refused" heroRefused)
    if(NOT heroRefused EQUAL -1)
      message(FATAL_ERROR "simrun roster level ${level}: the hero was refused:\n${se}")
    endif()
    # A pulse waits for level 2.
    string(FIND "${se}" "(line 1) refused: pulse is not in the build list" pulseRefused)
    if((level EQUAL 1 AND pulseRefused EQUAL -1) OR (level EQUAL 9 AND NOT pulseRefused EQUAL -1))
      message(FATAL_ERROR "simrun roster level ${level}: pulse refusal wrong:\n${se}")
    endif()
  endforeach()

elseif(MODE STREQUAL "checksums")
  # Levels 1, 3, 9 and 15 with no actions, the README's example and the test
  # data's files, seeds 1 and 42, 1 and 4 workers: every result line must be
  # the one recorded in checksums.txt, byte for byte. With OUT set the table
  # is written there instead (to record it after an intended change).
  set(table "")
  foreach(level 1 3 9 15)
    foreach(actions none readme_example level1_win level1_every_action)
      foreach(seed 1 42)
        foreach(workers 1 4)
          set(args --level ${level} --seed ${seed} --workers ${workers})
          if(NOT actions STREQUAL "none")
            list(APPEND args --actions ${DATA}/${actions}.txt)
          endif()
          simrun_run(code so se ${args})
          if(NOT code EQUAL 0)
            message(FATAL_ERROR "simrun ${args}: exit ${code}\n${se}")
          endif()
          string(APPEND table "${level} ${actions} ${seed} ${workers} ${so}")
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  if(DEFINED OUT)
    file(WRITE ${OUT} "${table}")
    message(STATUS "checksum table written to ${OUT}")
  else()
    file(READ ${DATA}/checksums.txt want)
    if(NOT table STREQUAL want)
      file(WRITE ${WORK}/checksums_got.txt "${table}")
      message(FATAL_ERROR "simrun checksums differ from ${DATA}/checksums.txt; this run's table is in "
                          "${WORK}/checksums_got.txt")
    endif()
  endif()

elseif(MODE STREQUAL "heroes")
  # Each hero alone wins level 1 at easy; those lines and a synergy of a pulse
  # and a missile tower print the same on 1, 2 and 4 workers.
  foreach(entry "1|easy|hero_overture|level1_hero_overture|victory" "1|easy|hero_adagio|level1_hero_adagio|victory"
                "1|easy|hero_staccato|level1_hero_staccato|victory" "1|easy|hero_crescendo|level1_hero_crescendo|victory"
                "1|easy|hero_cacophony|level1_hero_cacophony|victory" "8|normal|none|level8_pulse_missile|-")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 level)
    list(GET entry 1 difficulty)
    list(GET entry 2 hero)
    list(GET entry 3 script)
    list(GET entry 4 outcome)
    set(first "")
    foreach(workers 1 2 4)
      simrun_run(code so se --level ${level} --seed 1 --difficulty ${difficulty} --hero ${hero} --workers ${workers}
                 --actions ${DATA}/${script}.txt)
      if(NOT code EQUAL 0)
        message(FATAL_ERROR "simrun ${script} (${workers} workers): exit ${code}\n${se}")
      endif()
      if(so MATCHES "\"outcome\":\"timeout\"")
        message(FATAL_ERROR "simrun ${script}: timed out\n${so}")
      endif()
      if(NOT outcome STREQUAL "-")
        if(NOT so MATCHES "^{\"outcome\":\"${outcome}\"")
          message(FATAL_ERROR "simrun ${script}: expected ${outcome}, got ${so}")
        endif()
      endif()
      if(first STREQUAL "")
        set(first "${so}")
      elseif(NOT so STREQUAL first)
        message(FATAL_ERROR "simrun ${script}: ${workers} workers differ:\n${first}${so}")
      endif()
    endforeach()
    message(STATUS "simrun ${script}: ${first}")
  endforeach()

elseif(MODE STREQUAL "aria")
  # ARIA's casts act (the result differs from the same script with empty
  # slots), none is refused, and 1, 2 and 4 workers give the same line.
  foreach(entry "1|da_capo,dissonance,fortissimo,fermata|aria_casts|0" "3|sforzando|aria_sforzando|0")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 level)
    list(GET entry 1 slots)
    list(GET entry 2 script)
    list(GET entry 3 allowed)
    set(args --level ${level} --seed 7 --actions ${DATA}/${script}.txt)
    simrun_run(code base se ${args} --workers 1)
    set(first "")
    foreach(workers 1 2 4)
      simrun_run(code so se ${args} --workers ${workers} --aria ${slots})
      if(NOT code EQUAL 0)
        message(FATAL_ERROR "simrun ${args} --aria ${slots}: exit ${code}\n${se}")
      endif()
      string(REGEX MATCHALL "aria \\(line [0-9]+\\) refused" refused "${se}")
      list(LENGTH refused n)
      if(n GREATER allowed)
        message(FATAL_ERROR "simrun ${script}: ${n} ARIA lines refused, at most ${allowed} may be:\n${se}")
      endif()
      if(first STREQUAL "")
        set(first "${so}")
      elseif(NOT so STREQUAL first)
        message(FATAL_ERROR "simrun ${script} differs with ${workers} workers:\n${first}${so}")
      endif()
    endforeach()
    if(first STREQUAL base)
      message(FATAL_ERROR "simrun ${script}: the casts changed nothing:\n${first}")
    endif()
    message(STATUS "simrun ${script} --aria ${slots}: ${first}")
  endforeach()

elseif(MODE STREQUAL "briefing")
  # Level 1 without a hero: the briefing (ticks 1 to 60) holds the encounter,
  # so the checksum stands still, until the script's presses dismiss it; the
  # stage intro then holds it until two more confirms, and those updates are
  # no ticks at all (playback never holds for ARIA's lines, so neither
  # counts them): after the briefing the checksum never stands still for
  # long, except while the Reprise's rewind, which the last life lost
  # starts, holds the battlefield for its 2.5 s (those ticks are marked).
  # The hero chosen in the carousel is the one the build list then offers
  # (its placement is not refused).
  simrun_run(code so se --level 1 --seed 5 --workers 1 --hero none --briefing --trace
             --actions ${DATA}/briefing_stage1.txt)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "simrun --briefing: exit ${code}\n${se}")
  endif()
  if(se MATCHES "refused")
    message(FATAL_ERROR "simrun --briefing: an action was refused:\n${se}")
  endif()
  string(REGEX MATCHALL "{\"tick\":[0-9]+,\"checksum\":\"[0-9a-f]+\"(,\"rewind\":true)?}" lines "${so}")
  set(briefing "")
  set(rewound 0)
  set(last "")
  set(still 0)
  set(longest 0)
  set(moved FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"tick\":([0-9]+).*\"checksum\":\"([0-9a-f]+)\".*" "\\1;\\2" pair "${line}")
    list(GET pair 0 tick)
    list(GET pair 1 sum)
    if(line MATCHES "\"rewind\":true")
      math(EXPR rewound "${rewound} + 1")
    elseif(tick LESS_EQUAL 60)
      if(briefing STREQUAL "")
        set(briefing "${sum}")
      elseif(NOT sum STREQUAL briefing)
        message(FATAL_ERROR "simrun --briefing: the encounter moved at tick ${tick} while ARIA's briefing was shown")
      endif()
    elseif(sum STREQUAL last)
      math(EXPR still "${still} + 1")
      if(still GREATER longest)
        set(longest ${still})
      endif()
    else()
      set(still 0)
      if(NOT sum STREQUAL briefing)
        set(moved TRUE)
      endif()
    endif()
    set(last "${sum}")
  endforeach()
  if(NOT moved)
    message(FATAL_ERROR "simrun --briefing: play never started")
  endif()
  if(rewound EQUAL 0 OR rewound GREATER 151)
    message(FATAL_ERROR "simrun --briefing: ${rewound} ticks held by a Reprise rewind, not the one rewind of 2.5 s the last life lost starts")
  endif()
  if(longest GREATER 5)
    message(FATAL_ERROR "simrun --briefing: the checksum stood still for ${longest} ticks after the briefing: the intro's hold was counted")
  endif()
  message(STATUS "simrun --briefing: held through the briefing; the intro's hold counted no ticks; then played")

elseif(MODE STREQUAL "endscreen")
  # The end screen and the pause menu driven by input lines: a won level 1
  # offers MENU, RETRY and STAGE 2; R and the same script again, RESTART LEVEL
  # from the pause menu and the same script again, and a pause with the later
  # actions shifted all give the fresh run's line; N goes on in level 2 as a
  # fresh level 2 run does.
  set(common --seed 11 --workers 1)
  simrun_run(code fresh se --level 1 ${common} --actions ${DATA}/level1_win.txt)
  if(NOT fresh MATCHES "\"actions\":\\[\"MENU\",\"RETRY\",\"STAGE 2\"\\]}")
    message(FATAL_ERROR "simrun level 1 win: expected the actions MENU, RETRY and STAGE 2, got:\n${fresh}")
  endif()
  foreach(script level1_retry level1_restart level1_paused)
    simrun_run(code so se --level 1 ${common} --actions ${DATA}/${script}.txt)
    if(NOT code EQUAL 0 OR NOT so STREQUAL fresh)
      message(FATAL_ERROR "simrun ${script}: exit ${code}, expected the fresh run's line\n${fresh}got\n${so}${se}")
    endif()
  endforeach()
  simrun_run(code level2 se --level 2 ${common})
  simrun_run(code so se --level 1 ${common} --actions ${DATA}/level1_next.txt)
  if(NOT code EQUAL 0 OR NOT so STREQUAL level2)
    message(FATAL_ERROR "simrun level1_next: expected a fresh level 2 line\n${level2}got\n${so}${se}")
  endif()
  message(STATUS "simrun end screen: ${fresh}")

elseif(MODE STREQUAL "bad")
  file(MAKE_DIRECTORY ${WORK})
  # A roguelike fight's replay, for the flags that would pick another fight.
  set(rogue_file ${WORK}/bad_rogue.hwrp)
  file(REMOVE ${rogue_file})
  simrun_run(code so se --rogue-node 5 --seed 42 --archetype 1 --workers 1 --actions ${DATA}/rogue_node5.txt
             --record ${rogue_file})
  if(NOT code EQUAL 0 OR NOT EXISTS ${rogue_file})
    message(FATAL_ERROR "simrun --rogue-node --record: exit ${code}\n${so}${se}")
  endif()
  string(ASCII 1 2 binary)
  # name | file content
  set(files
    "tick_word|x place pulse 670 400\n"
    "tick_negative|-5 wave\n"
    "tick_huge|99999999999999999999999 wave\n"
    "tick_order|10 wave\n5 wave\n"
    "verb|5 fly\n"
    "no_verb|5\n"
    "tower_type|0 place nosuch 670 400\n"
    "coord_nan|0 place pulse nan 400\n"
    "coord_inf|0 place pulse 670 1e999\n"
    "coord_word|0 place pulse 670 four\n"
    "too_few|0 place pulse 670\n"
    "too_many|0 wave now\n"
    "tower_zero|0 upgrade 0\n"
    "tower_word|0 sell first\n"
    "binary|${binary}\n"
    "aria_slot|0 aria 4 520 400\n"
    "aria_target|0 aria 0 520\n"
    "aria_coord|0 aria 0 left 400\n"
    "press_action|0 press jump\n")
  set(cases "")
  foreach(entry IN LISTS files)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} name)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 content)
    string(REPLACE "\\n" "\n" content "${content}")
    file(WRITE ${WORK}/${name}.txt "${content}")
    list(APPEND cases "--level 1 --seed 1 --actions ${WORK}/${name}.txt")
  endforeach()
  list(APPEND cases
    ""
    "--level"
    "--level 1"
    "--seed 5"
    "--level abc --seed 1"
    "--level 0 --seed 1"
    "--level 9999 --seed 1"
    "--level 99999999999999999999 --seed 1"
    "--level 1.5 --seed 1"
    "--level 1 --seed 0"
    "--level 1 --seed 12x"
    "--level 1 --seed 99999999999999999999"
    "--level 1 --seed 1 --difficulty 9"
    "--level 1 --seed 1 --difficulty impossible"
    "--level 1 --seed 1 --workers 0"
    "--level 1 --seed 1 --workers 5"
    "--level 1 --seed 1 --workers"
    "--level 1 --seed 1 --bogus 3"
    "--level 1 --level 2 --seed 1"
    "--level 1 --seed 1 --seed 2"
    "--level 1 --seed 1 --trace --trace"
    "--level 1 --seed 1 --workers 1 --workers 1"
    "--level 1 --seed 1 --actions ${WORK}/missing.txt"
    "--level 1 --seed 1 --actions ${WORK}"
    "--level 1 --seed 1 --aria loud"
    "--level 1 --seed 1 --aria da_capo,da_capo,da_capo,da_capo,da_capo"
    "--level 1 --seed 1 --hero nobody"
    "--level 1 --seed 1 --briefing --briefing"
    "--maze 18 --endless --seed 1 --start-wave 45 --record ${WORK}/start_wave.hwr"
    # What a replay file decides, the command line may not change.
    "--replay ${WORK}/any.hwrp --maze 3"
    "--replay ${WORK}/any.hwrp --start-wave 10"
    "--replay ${WORK}/any.hwrp --endless"
    "--replay ${WORK}/any.hwrp --difficulty hard"
    "--replay ${WORK}/any.hwrp --hero hero_adagio"
    "--replay ${WORK}/any.hwrp --aria fermata"
    "--replay ${WORK}/any.hwrp --coop 1"
    "--replay ${rogue_file} --rogue-node 5"
    "--replay ${rogue_file} --rogue-node 6 --archetype 1"
    "--replay ${rogue_file} --archetype 2"
    # Co-op writes no replay; a roguelike fight plays its run's difficulty.
    "--coop 1 --seed 1 --actions ${DATA}/coop_op4.txt --record ${WORK}/coop.hwrp"
    "--rogue-node 5 --seed 42 --difficulty hard")
  foreach(c IN LISTS cases)
    separate_arguments(args UNIX_COMMAND "${c}")
    simrun_run(code so se ${args})
    if(NOT code EQUAL 2)
      message(FATAL_ERROR "simrun ${c}: expected exit 2, got ${code}\n${so}${se}")
    endif()
    if(NOT se MATCHES "^simrun: [^\n]+\n$" OR NOT so STREQUAL "")
      message(FATAL_ERROR "simrun ${c}: expected one error line on stderr and nothing on stdout, got:\n${so}${se}")
    endif()
    string(REGEX MATCH "^[^\n]*" line "${se}")
    message(STATUS "simrun ${c} -> ${line}")
  endforeach()
  # --help answers beside other flags too, on both of simrun's parsers.
  foreach(c "--help" "--level 1 --seed 1 --help" "--replay ${WORK}/any.hwrp -h" "--versus-bot 2 --help")
    separate_arguments(args UNIX_COMMAND "${c}")
    simrun_run(code so se ${args})
    if(NOT code EQUAL 0 OR NOT so MATCHES "^usage: simrun --level N" OR NOT se STREQUAL "")
      message(FATAL_ERROR "simrun ${c}: expected the usage and exit 0, got ${code}:\n${so}${se}")
    endif()
  endforeach()

elseif(MODE STREQUAL "maze")
  # Maze map 1 is won with its towers and offers the next maze; the endless
  # maze on map 30 reaches wave 60 with the same per-tick checksums on every
  # repeat and worker count; a recorded maze run plays back equal.
  simrun_run(code so se --maze 1 --seed 7 --workers 1 --actions ${DATA}/maze1_win.txt)
  if(NOT code EQUAL 0 OR NOT so MATCHES "^{\"outcome\":\"victory\".*\"wave\":10,\"actions\":\\[\"MENU\",\"RETRY\",\"MAZE 2\"\\]}\n$"
     OR se MATCHES "refused")
    message(FATAL_ERROR "simrun --maze 1: exit ${code}\n${so}${se}")
  endif()
  set(first "")
  foreach(workers 1 1 2 3 4)
    simrun_run(code so se --maze 30 --endless --seed 7 --start-wave 55 --workers ${workers} --trace
               --actions ${DATA}/maze30_endless.txt)
    if(NOT code EQUAL 0 OR NOT so MATCHES "\"wave\":(6[0-9]|[7-9][0-9]|[1-9][0-9][0-9]+)," OR se MATCHES "refused")
      string(REGEX MATCH "[^\n]*\n$" last "${so}")
      message(FATAL_ERROR "simrun --maze 30 --endless (workers ${workers}): exit ${code}\n${last}${se}")
    endif()
    if(first STREQUAL "")
      set(first "${so}")
    elseif(NOT so STREQUAL first)
      message(FATAL_ERROR "simrun --maze 30 --endless: workers ${workers} part from the first run")
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${WORK})
  foreach(c "1;7;maze1_win" "30;3;maze30_endless;--endless")
    list(GET c 0 map)
    list(GET c 1 seed)
    list(GET c 2 actions)
    set(extra "")
    list(LENGTH c n)
    if(n GREATER 3)
      list(GET c 3 extra)
    endif()
    set(file ${WORK}/maze_${actions}.hwrp)
    file(REMOVE ${file})
    simrun_run(code recorded se --maze ${map} --seed ${seed} --workers 2 --actions ${DATA}/${actions}.txt
               --record ${file} ${extra})
    if(NOT code EQUAL 0 OR NOT EXISTS ${file})
      message(FATAL_ERROR "simrun record maze ${map}: exit ${code}\n${recorded}${se}")
    endif()
    simrun_run(code replayed se --replay ${file} --workers 4)
    if(NOT code EQUAL 0 OR NOT replayed STREQUAL recorded OR se MATCHES "DESYNC|desync")
      message(FATAL_ERROR "simrun replay maze ${map}: exit ${code}\nrecorded ${recorded}replayed ${replayed}${se}")
    endif()
    message(STATUS "simrun maze ${map} recorded and replayed: ${replayed}")
  endforeach()

elseif(MODE STREQUAL "gamefiles")
  # Replays the game itself wrote play back to their recorded end, with ARIA's
  # transmissions as the game ran them and no flag asking for them.
  file(STRINGS ${DATA}/game_replays.txt cases REGEX "^[^#]")
  foreach(c IN LISTS cases)
    string(REGEX REPLACE "^([^ ]+) (.*)$" "\\1" name "${c}")
    string(REGEX REPLACE "^([^ ]+) (.*)$" "\\2" want "${c}")
    foreach(workers 1 4)
      simrun_run(code got se --replay ${DATA}/${name} --workers ${workers})
      if(NOT code EQUAL 0 OR NOT got STREQUAL "${want}\n" OR se MATCHES "DESYNC|desync")
        message(FATAL_ERROR "simrun --replay ${name} (workers ${workers}): exit ${code}\nwant ${want}\ngot  ${got}${se}")
      endif()
    endforeach()
    message(STATUS "simrun --replay ${name}: ${want}")
  endforeach()

elseif(MODE STREQUAL "replay")
  # A recorded run played back from its replay file prints the recorded line:
  # a won level 1, a level 3 paused twice by the pause key (a tower placed
  # while paused), a level 15 with a Reprise rewind, and level 8 through the
  # Reprise introduction (its transmissions and prompt), on 1 and 4 workers.
  foreach(workers 1 4)
    foreach(c "1;level1_win;victory" "3;level1_pause_key;victory" "15;level15_reprise;defeat"
              "8;level8_reprise_intro;defeat;--briefing")
      list(GET c 0 level)
      list(GET c 1 actions)
      list(GET c 2 outcome)
      set(extra "")
      list(LENGTH c n)
      if(n GREATER 3)
        list(GET c 3 extra)
      endif()
      set(file ${WORK}/${actions}_${workers}.hwrp)
      file(MAKE_DIRECTORY ${WORK})
      file(REMOVE ${file})
      simrun_run(code recorded se --level ${level} --seed 42 --workers ${workers} --actions ${DATA}/${actions}.txt
                 --record ${file} ${extra})
      if(NOT code EQUAL 0 OR NOT recorded MATCHES "^{\"outcome\":\"${outcome}\"")
        message(FATAL_ERROR "simrun record ${actions} (workers ${workers}): exit ${code}\n${recorded}${se}")
      endif()
      if(NOT actions STREQUAL "level1_win" AND NOT EXISTS ${file})
        message(FATAL_ERROR "simrun record ${actions}: no replay file")
      endif()
      simrun_run(code replayed se --replay ${file} --workers ${workers} ${extra})
      # The whole line: the updates ARIA's lines held live play (which
      # playback never holds) count in neither.
      set(want "${recorded}")
      set(got "${replayed}")
      if(NOT code EQUAL 0 OR NOT got STREQUAL want OR se MATCHES "DESYNC")
        message(FATAL_ERROR "simrun replay ${actions} (workers ${workers}): exit ${code}\nrecorded ${recorded}replayed ${replayed}${se}")
      endif()
      message(STATUS "simrun ${actions} (workers ${workers}) recorded and replayed: ${replayed}")
    endforeach()
  endforeach()
  # A file that does not parse says why.
  file(WRITE ${WORK}/damaged.hwrp "not a replay file")
  simrun_run(code so se --replay ${WORK}/damaged.hwrp)
  if(NOT code EQUAL 2 OR NOT se MATCHES "damaged.hwrp is not a replay this build can play: [^\n]+\n$")
    message(FATAL_ERROR "simrun --replay of a damaged file: exit ${code}\n${so}${se}")
  endif()
  message(STATUS "simrun --replay of a damaged file: ${se}")
  # A file that parses but names a stage this build lacks says which.
  simrun_run(code so se --replay ${DATA}/stage9999.hwrp)
  if(NOT code EQUAL 2 OR NOT se MATCHES
     "stage9999.hwrp is not a replay this build can play: replay names stage 9999, which does not exist\n$")
    message(FATAL_ERROR "simrun --replay of a file naming stage 9999: exit ${code}\n${so}${se}")
  endif()

elseif(MODE STREQUAL "song")
  # A level built from a song (SONG, a small fixture of our own music): the
  # same line on repeat and on 1 and 4 workers, with and without towers (whose
  # damage follows the song's beat); bad song flags exit 2 with one line.
  file(MAKE_DIRECTORY ${WORK})
  file(WRITE ${WORK}/song_towers.txt "0 place pulse 700 300\n0 place pulse 1100 700\n")
  foreach(c "none;7" "towers;7" "towers;8")
    list(GET c 0 actions)
    list(GET c 1 seed)
    set(first "")
    foreach(workers 1 1 4)
      set(args --song ${SONG} --seed ${seed} --workers ${workers})
      if(actions STREQUAL "towers")
        list(APPEND args --actions ${WORK}/song_towers.txt)
      endif()
      simrun_run(code so se ${args})
      if(NOT code EQUAL 0 OR NOT so MATCHES "^{\"outcome\":\"(victory|defeat)\",")
        message(FATAL_ERROR "simrun ${args}: exit ${code}\n${so}${se}")
      endif()
      if(first STREQUAL "")
        set(first "${so}")
      elseif(NOT so STREQUAL first)
        message(FATAL_ERROR "simrun --song differs with ${workers} workers:\n${first}${so}")
      endif()
    endforeach()
    message(STATUS "simrun --song (${actions}, seed ${seed}): ${first}")
  endforeach()
  # Every tower is in a song level's build list.
  file(WRITE ${WORK}/song_build_list.txt "0 place tempo 700 300\n0 place tesla 1100 700\n0 place sniper 400 800\n")
  simrun_run(code so se --song ${SONG} --seed 7 --workers 1 --actions ${WORK}/song_build_list.txt)
  if(NOT code EQUAL 0 OR se MATCHES "not in the build list")
    message(FATAL_ERROR "simrun --song with tempo, tesla and sniper: exit ${code}\n${so}${se}")
  endif()
  # Its replay carries the music each tick read: played back with the song it
  # prints the recorded line; without the song, or a campaign replay with one,
  # is refused.
  foreach(workers 1 4)
    set(file ${WORK}/song_${workers}.hwrp)
    file(REMOVE ${file})
    simrun_run(code recorded se --song ${SONG} --seed 7 --workers ${workers} --actions ${WORK}/song_towers.txt
               --record ${file})
    if(NOT code EQUAL 0 OR NOT EXISTS ${file})
      message(FATAL_ERROR "simrun --song --record (workers ${workers}): exit ${code}\n${recorded}${se}")
    endif()
    simrun_run(code replayed se --replay ${file} --song ${SONG} --workers ${workers})
    if(NOT code EQUAL 0 OR NOT replayed STREQUAL recorded OR se MATCHES "DESYNC")
      message(FATAL_ERROR "simrun --song replay (workers ${workers}): exit ${code}\nrecorded ${recorded}replayed ${replayed}${se}")
    endif()
    message(STATUS "simrun --song (workers ${workers}) recorded and replayed: ${replayed}")
  endforeach()
  simrun_run(code so se --level 1 --seed 3 --record ${WORK}/campaign.hwrp)
  foreach(c "--song;${WORK}/none.mp3;--seed;1" "--song;${SONG};--seed;1;--level;2" "--song;${SONG}"
            "--replay;${WORK}/song_1.hwrp" "--replay;${WORK}/campaign.hwrp;--song;${SONG}")
    simrun_run(code so se ${c})
    if(NOT code EQUAL 2 OR NOT se MATCHES "^simrun: [^\n]+\n$" OR NOT so STREQUAL "")
      message(FATAL_ERROR "simrun ${c}: expected exit 2 and one error line, got ${code}:\n${so}${se}")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
