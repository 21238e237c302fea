#pragma once

// The music as the encounter reacts to it: band energies and a short beat
// window that tower damage and tempo pulses read every tick.
//
// The music is read once per update, also while the tick is held (a boss
// entrance, a rewind): it plays on meanwhile, so a song's timeline advances
// with the updates, not with the ticks. What each tick read goes into the
// replay, and playback reads exactly that instead of any source: a device's
// timing differs from run to run, and holds differ between live play and
// playback.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "internal/replay/music.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

namespace hw::gameplay {

// One tick's reading of the music: band energies 0 to 1, and whether a beat
// falls in this tick.
struct musicSample {
    double bass = 0, mid = 0, treble = 0;
    bool beat = false;
    bool operator==(const musicSample&) const = default;
};

// Where the music comes from, asked with the number of updates since the
// encounter began (the music's own clock).
class musicSampleSource {
public:
    virtual ~musicSampleSource() = default;
    virtual musicSample SampleAt(uint64_t frame) = 0;
};

// A song's analysis windows, one per sixtieth of a second from the song's
// start; silence after its end. It shares the windows, so a launch set aside
// keeps them.
class songMusicTimeline final : public musicSampleSource {
public:
    void Bind(std::shared_ptr<const std::vector<musicSample>> windows) { samples = std::move(windows); }
    musicSample SampleAt(uint64_t frame) override {
        return samples != nullptr && frame < samples->size() ? (*samples)[frame] : musicSample{};
    }

private:
    std::shared_ptr<const std::vector<musicSample>> samples;
};

// The audio player's analysis of the music playing: an optional ability of
// the host's audio player, found by a cast at entry.
class musicAnalysisReader {
public:
    virtual ~musicAnalysisReader() = default;
    virtual double GetBassEnergy() = 0;
    virtual double GetMidEnergy() = 0;
    virtual double GetTrebleEnergy() = 0;
    virtual bool BeatDetected() = 0;
};

class liveMusicAnalysis final : public musicSampleSource {
public:
    musicAnalysisReader* reader = nullptr;
    musicSample SampleAt(uint64_t) override {
        if (reader == nullptr) return {};
        return {reader->GetBassEnergy(), reader->GetMidEnergy(), reader->GetTrebleEnergy(), reader->BeatDetected()};
    }
};

struct MusicReactiveState {
    double BeatBonusWindow = 0;  // seconds left of the beat window
    double BassEnergy = 0, MidEnergy = 0, TrebleEnergy = 0;
};

// The state and the towers' view of it; the tower side keeps a pointer to
// this while a source drives it.
class musicReactive final : public towerMusicView {
public:
    MusicReactiveState state;
    bool beatThisTick = false;
    musicSampleSource* source = nullptr;
    songMusicTimeline song;
    liveMusicAnalysis live;
    uint64_t frame = 0;        // updates read since entry
    bool playingBack = false;  // a replay's recorded readings drive the state
    replay::musicCursor recorded;

    // Whether anything drives the state; without, towers play as without music.
    bool Driven() const { return source != nullptr || playingBack; }
    // What the tick about to run reads.
    replay::MusicSample Reading() const {
        return {state.BassEnergy, state.MidEnergy, state.TrebleEnergy, state.BeatBonusWindow, beatThisTick};
    }

    double BeatBonusWindow() override { return state.BeatBonusWindow; }
    double BassEnergy() override { return state.BassEnergy; }
    double MidEnergy() override { return state.MidEnergy; }
    double TrebleEnergy() override { return state.TrebleEnergy; }
    bool BeatDetected() override { return beatThisTick; }

    // Advances by the frame step dt; nextTick is the tick the next simulation
    // step will be (what a playback reads). While frozen by the development
    // tools everything reads 0.
    void Advance(uint64_t nextTick, bool frozen, double dt);
};

}  // namespace hw::gameplay
