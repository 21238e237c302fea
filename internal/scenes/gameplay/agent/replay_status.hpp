/*
 * Adapts the scene's playback state to the status interface of the agent package. Each query goes
 * through sh(), which asks the held view for the run state again, so nothing is cached in this
 * class. Header and summary are copied into the agent's own types, and come back as nullopt while
 * the scene has none.
 */
#pragma once

// The development tools' view of replay playback, read from the scene. Only
// the host, which links the agent package too, includes this.

#include <optional>
#include <string>

#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"

namespace hw::gameplay {

class sceneReplayStatus final : public agent::ReplayStatusSource {
public:
    explicit sceneReplayStatus(replayRoomView s) : s(s) {}
    bool Playing() override { return sh().replayMode; }
    int64_t NextIndex() override { return sh().replayNextIdx; }
    int64_t RecordCount() override { return int64_t(sh().replayActions.size()); }
    int64_t Desyncs() override { return sh().replayDesyncs; }
    std::string FirstDesync() override { return sh().replayFirstDesync; }
    std::optional<agent::ReplayHeader> Header() override {
        if (!sh().replayHeader) return std::nullopt;
        const replay::Header& h = *sh().replayHeader;
        return agent::ReplayHeader{h.Seed, h.LevelNum, h.FormatVersion, h.CanonicalFloats};
    }
    std::optional<agent::ReplaySummary> Summary() override {
        if (!sh().replaySummary) return std::nullopt;
        const replay::Summary& m = *sh().replaySummary;
        // The values are matched by position, so reordering the fields of agent::ReplaySummary
        // would silently mix up figures of the same type.
        return agent::ReplaySummary{m.Victory,    m.Score,         m.WavesCompleted, m.EnemiesKilled,
                                    m.FinalLives, m.FinalCurrency, int64_t(m.TotalTicks)};
    }

private:
    const sceneReplayState& sh() const { return s.run(); }
    replayRoomView s;
};

}  // namespace hw::gameplay
