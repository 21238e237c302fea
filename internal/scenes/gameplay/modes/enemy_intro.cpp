/*
 * Shows a card for an enemy kind when it turns up in its introduction level, and slows the game
 * while the card is up. An update ages the recent badges, then either ticks the open card or
 * searches the field for an enemy to introduce. An open card waits for a dismissal and fades out;
 * finishing it then records the enemy and gives the old speed back. The steps share one state in
 * the world's enemy side. The speed has to be restored before the card is cleared, because
 * clearing forgets the override.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/factions.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

namespace {

// Starting capacity of the two lists, not a limit on how many kinds they can hold.
constexpr size_t introKinds = 64;

bool shown(const enemyIntroState& in, std::string_view id) {
    return std::find(in.shownThisRun.begin(), in.shownThisRun.end(), id) != in.shownThisRun.end();
}

// Puts the old speed back only while the current one is still what the card set. If 2 was slowed
// to 0.5 and the speed was then changed to 1, it stays at 1.
void restoreSpeed(shellStepRoom s) {
    World& world = s.world();
    enemyIntroState& in = world.enemySide.intro;
    if (in.speedOverridden && std::fabs(s.shell().gameSpeed - in.speedAfterOverride) <= 0.001) s.shell().gameSpeed = in.speedSnapshot;
}

// Leaves enemyID and speedSnapshot as they are; clearEnemyIntro resets those two itself.
void clearCard(enemyIntroState& in) {
    in.active = false;
    in.target = nullptr;
    in.targetGen = 0;
    in.timer = 0;
    in.dismissed = false;
    in.exitFade = 0;
    in.speedOverridden = false;
    in.speedAfterOverride = 0;
}

}  // namespace

// The intro's own counter text wins, and a missing intro or empty text falls back to the enemy's.
// If both are empty, the enemy gets no card.
std::string_view enemyIntroCounterText(const data::EnemyDef& def) {
    if (const data::EnemyIntroDef* intro = data::GetEnemyIntro(def.ID); intro != nullptr && !intro->RosterCounter.empty())
        return intro->RosterCounter;
    return def.Counter;
}

void resetEnemyIntroForLevel(shellStepRoom s) {
    World& world = s.world();
    enemyIntroState& in = world.enemySide.intro;
    in.shownThisRun.clear();
    in.recentBadge.clear();
    in.shownThisRun.reserve(introKinds);
    in.recentBadge.reserve(introKinds);
    if (in.active) restoreSpeed(s);
    clearCard(in);
    // With the profile left null, finishing a card writes no lasting record. The cast also gives
    // null when the save manager doesn't implement the sink.
    const bool records = !s.dev().devConsolePerfTest && world.gameMode != ModeVersus && world.gameMode != ModeCoop;
    world.enemySide.profile = records ? dynamic_cast<enemyProfileSink*>(s.host().saveManager) : nullptr;
}

void clearEnemyIntro(shellStepRoom s) {
    enemyIntroState& in = s.world().enemySide.intro;
    if (in.active) restoreSpeed(s);
    clearCard(in);
    in.enemyID = {};
    in.speedSnapshot = 0;
    in.shownThisRun.clear();
    in.recentBadge.clear();
}

void updateEnemyIntros(shellStepRoom s, double step) {
    // A showcase's featured enemies get no cards: the spotlight explains them.
    if (towerShowcaseRunning(s.companion())) return;
    World& world = s.world();
    enemyIntroState& in = world.enemySide.intro;
    // Badges run down even while a card is open or no new one may start. Erasing moves the next
    // badge into slot i, so i advances only when nothing was removed.
    for (size_t i = 0; i < in.recentBadge.size();) {
        in.recentBadge[i].second -= step;
        if (in.recentBadge[i].second <= 0) {
            in.recentBadge.erase(in.recentBadge.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (in.active) {
        tickEnemyIntro(s, step);
        return;
    }
    // An open card was already ticked above, so the conditions from here on only hold back new
    // cards.
    if (s.host().saveManager == nullptr || s.replay().playing() || (s.modes().mp.conn != nullptr && !s.modes().mp.isHost)) return;
    if (world.gameMode != ModeCampaign) return;
    // Level 8's Reprise introduction and the missile lesson's first steps
    // keep the battlefield to themselves.
    if (world.levelNum == 8 && s.reprise().active() != nullptr && s.reprise().introState() < 4) return;
    if (const missileTutorialState& mt = s.companion().run().missileTutorial; mt.active && mt.step < 3) return;
    if (Enemy* e = findEnemyIntroCandidate(world); e != nullptr) startEnemyIntro(s, e);
}

// Takes the first match in field order. A phased or blinking enemy is passed over without being
// recorded, so a later update can still pick it.
Enemy* findEnemyIntroCandidate(World& s) {
    for (Enemy* e : s.enemies) {
        if (e == nullptr || e->Dead || e->Def == nullptr || e->Def->IsBoss) continue;
        if (enemyIntroCounterText(*e->Def).empty() || shown(s.enemySide.intro, e->Def->ID)) continue;
        const int64_t level = data::EnemyIntroLevel(e->Def->ID);
        if (level <= 0 || level != s.levelNum || e->Phased || e->Blinking) continue;
        return e;
    }
    return nullptr;
}

void startEnemyIntro(shellStepRoom s, Enemy* e) {
    World& world = s.world();
    enemyIntroState& in = world.enemySide.intro;
    in.active = true;
    in.enemyID = e->Def->ID;
    in.target = e;
    in.targetGen = e->Generation;
    in.timer = 0;
    in.dismissed = false;
    in.exitFade = 0;
    in.speedSnapshot = s.shell().gameSpeed;
    in.speedOverridden = false;
    in.speedAfterOverride = 0;
    // Speeds of 0.4 or less are left alone. Above that the game drops to a quarter: 2 becomes 0.5.
    if (s.shell().gameSpeed > 0.4) {
        s.shell().gameSpeed = std::max(0.05, s.shell().gameSpeed * 0.25);
        in.speedOverridden = true;
        in.speedAfterOverride = s.shell().gameSpeed;
    }
}

void tickEnemyIntro(shellStepRoom s, double step) {
    World& world = s.world();
    enemyIntroState& in = world.enemySide.intro;
    in.timer += step;
    if (!in.dismissed) {
        // Until the timer reaches 2 the input isn't even read, so an early press is lost. The fade
        // starts on the next tick; with steps of 0.1 it passes 0.25 on the third.
        if (in.timer >= 2 && enemyIntroDismissPressed(s)) in.dismissed = true;
        return;
    }
    in.exitFade += step;
    if (in.exitFade >= 0.25) finishEnemyIntro(s);
}

bool enemyIntroDismissPressed(shellStepRoom s) {
    InputView* in = s.host().input;
    // The intro state's address stands for the card when asking whether keys reach it. If they
    // don't, clicks and touches are ignored as well.
    if (in == nullptr || !ui::KeysReach(s.host().pointer, &s.world().enemySide.intro)) return false;
    if (in->MouseJustPressed() || in->KeyJustPressed("Space") || in->KeyJustPressed("Enter") ||
        in->KeyJustPressed("Escape") || in->ActionPressed("confirm") || in->ActionPressed("cancel"))
        return true;
    // A finger that went down this frame, anywhere.
    std::vector<int64_t>& fresh = s.player().run().sel.touchIDBuf;
    in->JustPressedTouchIDs(fresh);
    return !fresh.empty();
}

void finishEnemyIntro(shellStepRoom s) {
    World& world = s.world();
    enemyIntroState& in = world.enemySide.intro;
    if (s.host().saveManager != nullptr && !s.dev().devConsolePerfTest && world.gameMode != ModeVersus && world.gameMode != ModeCoop &&
        world.enemySide.profile != nullptr)
        world.enemySide.profile->MarkEnemyIntroShown(in.enemyID);
    if (!in.enemyID.empty()) {
        // This list is what prevents a second card for the same kind; the candidate search doesn't
        // consult the profile.
        if (!shown(in, in.enemyID)) in.shownThisRun.push_back(in.enemyID);
        auto it = std::find_if(in.recentBadge.begin(), in.recentBadge.end(),
                               [&](const auto& b) { return b.first == in.enemyID; });
        // One badge per enemy: an existing one is wound back to 12 rather than doubled.
        if (it != in.recentBadge.end()) {
            it->second = 12;
        } else {
            in.recentBadge.emplace_back(in.enemyID, 12);
        }
    }
    restoreSpeed(s);
    clearCard(in);
}

}  // namespace hw::gameplay
