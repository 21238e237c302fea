// The encounter's side of first encounters: the profile's codex, the level-8
// Reprise surprise and the first-flyer onboarding.

#include "internal/scenes/gameplay/first_encounters.hpp"

#include <algorithm>

#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/replay/format.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

bool seated(const World& w) { return w.gameMode == ModeCoop || w.gameMode == ModeVersus; }

}  // namespace

enemyCodexFlags releaseEnemyToCodex(shellStepRoom s, const data::EnemyDef& def) {
    SaveManager* saves = s.host().saveManager;
    // Seats on their own profiles met flyers on those: no alert for this machine's codex.
    const bool coopSeatsSeeFlyers = def.IsFlying && s.world().gameMode == ModeCoop && s.modes().mp.profilesConfigured;
    if (saves == nullptr) return {.seen = coopSeatsSeeFlyers};
    enemyCodexFlags f;
    f.seen = saves->IsEnemySeen(def.ID) || coopSeatsSeeFlyers;
    // Read before this kind is marked: the flyer being released must not count.
    f.firstFlyer = def.IsFlying && !seated(s.world()) && !saves->HasSeenFlyingEnemies();
    // Playback meets the encounter's first flyer as the recorder did: a
    // recorder that had met none had not seen this kind either, whatever
    // the watcher has. Later flyers find the alert shown and ask nothing.
    const replay::Header* file = s.replay().playing() ? s.replay().header() : nullptr;
    if (file != nullptr && file->FlyersSeen && def.IsFlying && !s.waves().alerts.flyingShown) {
        f.firstFlyer = !seated(s.world()) && !*file->FlyersSeen;
        if (!*file->FlyersSeen) f.seen = false;
    }
    if (!s.dev().devConsolePerfTest && !seated(s.world())) saves->MarkEnemySeen(def.ID);
    return f;
}

bool flyerSurpriseDue(shellStepRoom s) {
    return s.world().levelNum == 8 && s.reprise().active() != nullptr && s.reprise().introState() == 0 &&
           s.modes().mp.conn == nullptr;
}

void startFlyerSurprise(shellStepRoom s) {
    s.player().refreshBuildRoster();
    s.reprise().beginIntro();
    if (const data::Transmission* t = data::GetRepriseTransmission("reprise_surprise"); t != nullptr) {
        s.companion().keepNextOverlayUnfaded();
        queueAriaOverlay(s.companion(), t->ID, t->Text, t->Emotion);
    }
}

void refreshBuildRoster(shellStepRoom s) { s.player().refreshBuildRoster(); }

void firstFlyerOnboarding(shellStepRoom s) {
    const auto& roster = s.player().buildRoster();
    const bool available = std::find(roster.begin(), roster.end(), "missile") != roster.end();
    if (available) {
        if (const data::TowerDef* missile = data::GetTower("missile"); missile != nullptr)
            s.world().currency += missile->Cost + 200;
    }
    s.player().refreshBuildRoster();
    queueNarrativeOverlay(s.companion(), available ? "first_flyer_onboarding" : "first_flyer_onboarding_locked");
}

}  // namespace hw::gameplay
