# The headless encounter runner. Included from bench/CMakeLists.txt (and from
# the top level in the Windows build, which has no benchmarks); the binary
# lands in the build's bench/ folder either way.
add_executable(simrun ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/actions.cpp
               ${CMAKE_CURRENT_LIST_DIR}/rogue.cpp ${CMAKE_CURRENT_LIST_DIR}/versus_bot.cpp ${CMAKE_CURRENT_LIST_DIR}/coop.cpp)
target_link_libraries(simrun PRIVATE hw_coop hw_gameplay hw_roguescene hw_songlevel hw_data hw_core hw_json hw_versus_bot)
set_target_properties(simrun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Under Wine the checksum table runs from tools/hw.sh instead.
if(HW_BUILD_TESTS AND NOT HW_WINDOWS)
  set(simrun_check ${CMAKE_COMMAND} -DSIMRUN=$<TARGET_FILE:simrun> -DDATA=${CMAKE_CURRENT_LIST_DIR}/testdata
                   -DWORK=${CMAKE_BINARY_DIR}/bench/simrun_work)
  set(simrun_script ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
  add_test(NAME SimrunLevelOneVictory COMMAND ${simrun_check} -DMODE=victory -P ${simrun_script})
  add_test(NAME SimrunLevelOneDefeat COMMAND ${simrun_check} -DMODE=defeat -P ${simrun_script})
  add_test(NAME SimrunSameSeedSameChecksum COMMAND ${simrun_check} -DMODE=repeat -P ${simrun_script})
  add_test(NAME SimrunChecksumTable COMMAND ${simrun_check} -DMODE=checksums -P ${simrun_script})
  add_test(NAME SimrunRogueEncounter COMMAND ${simrun_check} -DMODE=rogue -P ${simrun_script})
  add_test(NAME SimrunTrace COMMAND ${simrun_check} -DMODE=trace -P ${simrun_script})
  add_test(NAME SimrunRoster COMMAND ${simrun_check} -DMODE=roster -P ${simrun_script})
  add_test(NAME SimrunBadInput COMMAND ${simrun_check} -DMODE=bad -P ${simrun_script})
  add_test(NAME SimrunEndScreen COMMAND ${simrun_check} -DMODE=endscreen -P ${simrun_script})
  add_test(NAME SimrunRecordReplay COMMAND ${simrun_check} -DMODE=replay -P ${simrun_script})
  add_test(NAME SimrunGameReplays COMMAND ${simrun_check} -DMODE=gamefiles -P ${simrun_script})
  add_test(NAME SimrunMaze COMMAND ${simrun_check} -DMODE=maze -P ${simrun_script})
  add_test(NAME SimrunCoopOperation COMMAND ${simrun_check} -P ${CMAKE_CURRENT_LIST_DIR}/coop_check.cmake)
  add_test(NAME SimrunAriaCasts COMMAND ${simrun_check} -DMODE=aria -P ${simrun_script})
  add_test(NAME SimrunBriefing COMMAND ${simrun_check} -DMODE=briefing -P ${simrun_script})
  add_test(NAME SimrunHeroesAndSynergy COMMAND ${simrun_check} -DMODE=heroes -P ${simrun_script})
  add_test(NAME SimrunSongLevel COMMAND ${simrun_check} -DMODE=song
           -DSONG=${CMAKE_SOURCE_DIR}/internal/audio/synesthesia/testdata/song.mp3 -P ${simrun_script})
  set(simrun_versus ${CMAKE_CURRENT_LIST_DIR}/versus_bot.cmake)
  add_test(NAME SimrunVersusBotStable COMMAND ${simrun_check} -DMODE=stable -P ${simrun_versus})
  add_test(NAME SimrunVersusBotTable COMMAND ${simrun_check} -DMODE=table -P ${simrun_versus})
  add_test(NAME SimrunVersusBotBadInput COMMAND ${simrun_check} -DMODE=bad -P ${simrun_versus})
endif()
