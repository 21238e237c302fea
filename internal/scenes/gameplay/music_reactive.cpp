#include "internal/scenes/gameplay/music_reactive.hpp"

#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

void musicReactive::Advance(uint64_t tick, bool frozen, double dt) {
    beatThisTick = false;
    if (source == nullptr) return;
    if (frozen) {
        state = {};
        return;
    }
    const musicSample m = source->SampleAt(tick);
    state.BassEnergy = m.bass;
    state.MidEnergy = m.mid;
    state.TrebleEnergy = m.treble;
    beatThisTick = m.beat;
    if (m.beat) state.BeatBonusWindow = 0.15;
    if (state.BeatBonusWindow > 0) state.BeatBonusWindow -= dt;
}

void enterMusicReactive(Scene& s) {
    musicReactive& m = SceneDoor::presentation(s).musicReact;
    const auto& cfg = SceneDoor::modes(s).synesthesiaCfg;
    m.state = {};
    m.beatThisTick = false;
    m.song.Bind(cfg.timeline);
    const bool song = cfg.set && cfg.timeline != nullptr && !cfg.timeline->empty();
    m.source = SceneDoor::world(s).gameMode == ModeSynesthesia && song ? &m.song : nullptr;
}

void updateMusicReactive(Scene& s, double dt) {
    const World& w = SceneDoor::world(s);
    // The sample of the tick about to run.
    SceneDoor::presentation(s).musicReact.Advance(w.replayTick, w.mcpFrozen, dt);
}

towerMusicView* encounterMusicView(Scene& s) {
    musicReactive& m = SceneDoor::presentation(s).musicReact;
    return m.source != nullptr ? &m : nullptr;
}

}  // namespace hw::gameplay
