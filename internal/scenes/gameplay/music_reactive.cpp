/*
 * Chooses what drives the music reactions when an encounter starts, advances them tick by tick,
 * and hands out the view only while something drives them.
 */
#include "internal/scenes/gameplay/music_reactive.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/replay/format.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"


namespace hw::gameplay {

void enterMusicReactive(shellStepRoom s) {
    musicReactive& m = s.presentation().musicReact;
    const sceneReplay& rp = s.replay();
    const auto& cfg = s.modes().synesthesiaCfg;
    m.state = {};
    m.beatThisTick = false;
    m.frame = 0;
    m.song.Bind(cfg.timeline);
    m.live.reader = dynamic_cast<musicAnalysisReader*>(s.host().audio);
    m.recorded.Bind(rp.music());
    // Recorded music is played back only from a replay whose header has exactly the music format
    // version.
    m.playingBack = rp.playing() && rp.header() != nullptr && rp.header()->FormatVersion == replay::formatVersionMusic;
    m.source = nullptr;
    // A replay leaves the source null, so neither the song nor live audio can drive it.
    if (rp.playing()) return;
    const bool song = cfg.set && cfg.timeline != nullptr && !cfg.timeline->empty();
    // The source points into musicReact itself, so that object must stay in place. Other modes, or
    // an empty timeline, fall back to live analysis if the audio offers it.
    if (s.world().gameMode == ModeSynesthesia && song)
        m.source = &m.song;
    else if (m.live.reader != nullptr)
        m.source = &m.live;
}

void updateMusicReactive(shellStepRoom s, double dt) {
    const World& w = s.world();
    s.presentation().musicReact.Advance(w.replayTick + 1, w.mcpFrozen, dt);
}

towerMusicView* encounterMusicView(shellStepRoom s) {
    musicReactive& m = s.presentation().musicReact;
    return m.Driven() ? &m : nullptr;
}

}  // namespace hw::gameplay
