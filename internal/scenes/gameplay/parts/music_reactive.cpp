/*
 * Refreshes the music state once per update, from the recording during playback and otherwise from
 * the source, whose clock moves only when sampled.
 */
#include "internal/scenes/gameplay/parts/music_reactive.hpp"

namespace hw::gameplay {

void musicReactive::Advance(uint64_t nextTick, bool frozen, double dt) {
    beatThisTick = false;
    if (!Driven()) return;
    if (frozen) {
        state = {};
        return;
    }
    if (playingBack) {
        const replay::MusicSample m = recorded.At(nextTick);
        state = {m.BeatWindow, m.Bass, m.Mid, m.Treble};
        beatThisTick = m.Beat;
        return;
    }
    const musicSample m = source->SampleAt(frame++);
    state.BassEnergy = m.bass;
    state.MidEnergy = m.mid;
    state.TrebleEnergy = m.treble;
    beatThisTick = m.beat;
    // A new beat already pays this step: with dt 0.05, 0.15 becomes 0.10.
    if (m.beat) state.BeatBonusWindow = 0.15;
    if (state.BeatBonusWindow > 0) state.BeatBonusWindow -= dt;
}

}  // namespace hw::gameplay
