#pragma once

// A versus replay turned into a playback: loading parses the file, rebuilds
// the match manifest, checks it against this build's contract and re-runs the
// whole timeline once, comparing every digest, checkpoint and the outcome;
// playback then re-executes it on its own engine one commit at a time,
// repeating the checks as it passes them.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "internal/core/error.hpp"
#include "internal/multiplayer/v3records.hpp"
#include "internal/replay/versus.hpp"
#include "internal/versus/engine.hpp"
#include "internal/versus/lockstep/binding.hpp"

namespace hw::versus {

extern const ErrorCode errInvalidVersusReplay;
extern const ErrorCode errIncompatibleVersusReplay;
extern const ErrorCode errVersusReplayOutcome;
extern const ErrorCode errVersusReplayFinished;

struct VersusReplayPlaybackFrame {
    uint64_t Tick = 0;
    uint64_t BatchID = 0;
    VersusMatchResult Result = versusUndecided;
    std::array<VersusArenaView, 2> Views{};
    bool Finished = false;
};

// Refuses, before any simulation, a recording whose commit ticks are not
// 1..n in order or whose end tick or commit count exceeds the match cap.
Result<void> prescanVersusReplay(const replay::VersusReplay& r);

class VersusReplayPlayback {
public:
    const multiplayer::MatchManifest& Manifest() const { return manifest; }
    const VersusEngine* Engine() const { return engine.get(); }
    std::array<VersusArenaView, 2> Views() const;
    uint64_t Tick() const;
    uint64_t EndTick() const { return recording ? recording->Summary.EndTick : 0; }
    bool Finished() const { return finished; }
    replay::VersusSummary Summary() const { return recording ? recording->Summary : replay::VersusSummary{}; }
    const replay::VersusReplay* Recording() const { return recording.get(); }

    Result<void> Reset();
    Result<VersusReplayPlaybackFrame> Advance();
    Result<VersusReplayPlaybackFrame> AdvanceTo(uint64_t tick);

private:
    friend Result<std::unique_ptr<VersusReplayPlayback>> LoadVersusReplayPlayback(std::span<const uint8_t> data);
    std::shared_ptr<const replay::VersusReplay> recording;
    multiplayer::MatchManifest manifest;
    std::unique_ptr<VersusEngine> engine;
    int64_t commitIndex = 0, digestIndex = 0, checkpointIndex = 0;
    VersusActorSequences actorSequences{};
    bool finished = false;
};

Result<std::unique_ptr<VersusReplayPlayback>> LoadVersusReplayPlayback(std::span<const uint8_t> data);

Result<multiplayer::MatchManifest> versusReplayManifest(const replay::VersusHeader& h);
Result<replay::Digest32> VersusReplayStateDigest(const VersusEngine* e, uint8_t scope);

}  // namespace hw::versus
