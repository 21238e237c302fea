/*
 * Flattens a parsed replay file into the record the development bridge lists, handing a parse
 * failure back with the reader's own error and taking the action count from the length of the
 * action list.
 */
#include "internal/scenes/gameplay/agent/replay_files.hpp"

#include "internal/replay/recorder.hpp"

namespace hw::gameplay::agent {

Result<devbridge::ReplayInfo> ParseReplayInfo(const std::vector<std::uint8_t>& file) {
    auto p = replay::ParseReplay(file);
    if (!p) return Fail(p.error());
    devbridge::ReplayInfo info;
    info.Level = p->Header.LevelNum;
    info.Seed = p->Header.Seed;
    info.ScenarioID = p->Header.ScenarioID;
    info.Actions = int64_t(p->Actions.size());
    info.HasSummary = true;
    info.Victory = p->Summary.Victory;
    info.Score = p->Summary.Score;
    info.Waves = p->Summary.WavesCompleted;
    return info;
}

}  // namespace hw::gameplay::agent
