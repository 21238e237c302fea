#pragma once

// The music as the encounter reacts to it: band energies and a short beat
// window that tower damage and tempo pulses read every tick.
//
// The tick never reads the audio device: a device's timing differs from run
// to run, and replays and the headless runner must play the same encounter
// every time. The music reaches the tick as one recorded sample per tick,
// taken from a source the entry picks (a song level's analysed timeline).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/tower_state.hpp"

namespace hw::gameplay {

class Scene;

// One tick's reading of the music: band energies 0 to 1, and whether a beat
// falls in this tick.
struct musicSample {
    double bass = 0, mid = 0, treble = 0;
    bool beat = false;
    bool operator==(const musicSample&) const = default;
};

// Where the tick's music comes from; answering has no side effect, so the
// same tick always reads the same sample.
class musicSampleSource {
public:
    virtual ~musicSampleSource() = default;
    virtual musicSample SampleAt(uint64_t tick) = 0;
};

// A song's analysis windows, one per tick from the song's start; silence
// after its end. It shares the windows, so a launch set aside keeps them.
class songMusicTimeline final : public musicSampleSource {
public:
    void Bind(std::shared_ptr<const std::vector<musicSample>> windows) { samples = std::move(windows); }
    musicSample SampleAt(uint64_t tick) override {
        return samples != nullptr && tick < samples->size() ? (*samples)[tick] : musicSample{};
    }

private:
    std::shared_ptr<const std::vector<musicSample>> samples;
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

    double BeatBonusWindow() override { return state.BeatBonusWindow; }
    double BassEnergy() override { return state.BassEnergy; }
    double MidEnergy() override { return state.MidEnergy; }
    double TrebleEnergy() override { return state.TrebleEnergy; }
    bool BeatDetected() override { return beatThisTick; }

    // Advances by the frame step dt with the sample of the given tick; while
    // frozen by the development tools everything reads 0.
    void Advance(uint64_t tick, bool frozen, double dt);
};

// At entry: the state cleared and the source picked (a music-generated level's
// timeline when it has one, else none).
void enterMusicReactive(Scene& s);
// Once per update before the tick, with the frame step.
void updateMusicReactive(Scene& s, double dt);
// What the tower side reads: the scene's state while a source drives it,
// else none (towers then play as without music).
towerMusicView* encounterMusicView(Scene& s);

}  // namespace hw::gameplay
