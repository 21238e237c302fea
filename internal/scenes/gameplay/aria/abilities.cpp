/*
 * Fills the four ability slots when an encounter is entered, turns slot presses and clicks into
 * casts, and finds the route point a cast snaps to. A press either casts at once or stores the
 * slot in targetingSlot, and a later click casts whatever slot is stored there. Slots, targeting,
 * overlay and hint all live in the run's one ariaState, which entry resets, so entry has to
 * precede input. The first use of an ability is marked in the save and brings up a short hint.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "internal/data/aria_onboarding.hpp"
#include "internal/geom/segment.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay {

namespace {

using AT = data::ARIAAbilityType;

// The development event ring, with the ability's name as the detail.
void pushAriaEvent(ariaRoom s, std::string_view kind, const ARIAAbility& ab) {
    s.mcpEmit(kind, ab.Def != nullptr ? std::string_view(ab.Def->Name) : std::string_view());
}

// True where casts are carried out on this machine: without a connection, or as the host of one.
bool offlineOrHost(ariaRoomView s) {
    const multiplayerState& mp = s.modes().mp;
    return mp.conn == nullptr || mp.isHost;
}

bool twoSeat(const World& w) { return w.gameMode == ModeCoop || w.gameMode == ModeVersus; }

}  // namespace

// An installed profile wins over the save manager. The cast gives null when there is no manager or
// when it is not an ariaProfile, so callers have to check the result.
ariaProfile* ariaProfileOf(ariaRoom s) {
    ariaState& a = s.run().aria;
    if (a.profile != nullptr) return a.profile;
    return dynamic_cast<ariaProfile*>(s.host().saveManager);
}

void enterARIAEncounter(ariaRoom s, const std::function<void()>& beforeTowerShowcase) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    const sceneDevHooks& dev = s.dev();
    a.abilities = {};
    a.upgrades.clear();
    a.hasUpgrades = false;
    // Two-seat play takes its slots from the seats; a configured roguelike
    // encounter from its run, which brings its own records.
    const bool rogueRun = w.gameMode == ModeRoguelike && s.modes().rogue.hasEncounterCfg;
    // Looks the definition up through a.upgrades, so each branch below must store the upgrades
    // before it fills a slot. Dissonance is the one ability that starts with charges.
    auto fill = [&](int i, AT t) {
        ARIAAbility& slot = a.abilities[size_t(i)];
        slot.Type = t;
        slot.Def = t == AT::None ? nullptr : data::GetARIAAbilityDef(a.upgrades, t);
        if (t == AT::Dissonance) slot.Charges = 3;
    };
    // The first matching source wins: the roguelike run, then the recorded loadout, then the
    // profile. Two-seat play matches none of them unless it is a replay, and its slots stay empty
    // here.
    if (rogueRun) {
        rogueFillARIASlots(s.rogueFight());
    } else if (const replay::Header* h = s.replay().header(); s.replay().playing() && h != nullptr && h->FormatVersion >= 2) {
        // A replay plays with the loadout it was recorded with, whatever the profile holds now.
        for (const std::string& id : h->StarUpgrades) a.upgrades[id] = true;
        a.hasUpgrades = true;
        const std::vector<int64_t>& types = h->ARIASlots;
        // The recorded list may be shorter or longer than the card row: missing entries leave
        // empty slots and entries past the fourth are ignored.
        for (size_t i = 0; i < types.size() && i < 4; ++i) {
            const AT t = AT(types[i]);
            // A recorded Reprise is only skipped; unlike the branch below, playback never writes
            // to the profile.
            if (t != AT::Reprise) fill(int(i), t);
        }
    } else if (!twoSeat(w)) {
        if (ariaProfile* p = ariaProfileOf(s)) {
            a.upgrades = p->GetStarUpgradesMap();
            a.hasUpgrades = true;
            std::array<AT, 4> types = p->GetARIASlots();
            for (int i = 0; i < 4; ++i) {
                AT t = types[size_t(i)];
                if (t == AT::Reprise) {
                    // Reprise has its own card; a slot holding it is cleared for good.
                    if (!dev.devConsolePerfTest) p->SetARIASlot(i, AT::None);
                    continue;
                }
                fill(i, t);
            }
        }
    }
    a.targetingSlot = -1;
    a.hudVisible = true;
    // Emptied here; the capacity preparation sizes them from the plan.
    a.daCapoGates.clear();
    a.firewalls.clear();
    w.ariaBoostZones.clear();
    a.empFlashTimer = a.empStunDuration = 0;
    a.dynamicsCastCount = 0;
    a.cooldownFX = {};
    a.hintTitle.clear();
    a.hintText.clear();
    a.hintTimer = 0;
    // The transmission and briefing storage, sized once for the longest texts.
    if (a.overlayWords.capacity() < ariaTextTokenRoom) a.overlayWords.reserve(ariaTextTokenRoom);
    if (a.overlayWordEnds.capacity() < ariaTextTokenRoom) a.overlayWordEnds.reserve(ariaTextTokenRoom);
    if (a.briefingWords.capacity() < ariaTextTokenRoom) a.briefingWords.reserve(ariaTextTokenRoom);
    if (a.briefingWordEnds.capacity() < ariaTextTokenRoom) a.briefingWordEnds.reserve(ariaTextTokenRoom);
    if (a.briefingConfirmWords.capacity() < ariaConfirmTokenRoom) a.briefingConfirmWords.reserve(ariaConfirmTokenRoom);
    if (a.briefingConfirmEnds.capacity() < ariaConfirmTokenRoom) a.briefingConfirmEnds.reserve(ariaConfirmTokenRoom);
    // A line shown in play (a boss's) is copied into this room, not into new storage.
    for (std::string* text : {&a.overlayText, &a.pendingText}) text->reserve(ariaTextByteRoom);
    // Reserving does nothing once the room is there, so entering again causes no new storage.
    for (std::string* id : {&a.overlayID, &a.pendingID}) id->reserve(ariaIDByteRoom);
    a.overlayActive = a.overlayNoFade = a.overlayCaptureOnly = false;
    a.overlayWords.clear();
    a.overlayWordEnds.clear();
    a.overlayWordIdx = a.overlayPage = 0;
    a.overlayTimer = a.overlayShowTimer = a.overlayFadeTimer = 0;
    a.compactInputUsed = a.compactTouchSkip = a.mcpPressContinue = false;
    a.pendingSet = false;
    a.pendingID.clear();
    a.pendingText.clear();

    s.run().tutorial.step = 0;
    if (w.gameMode == ModeTutorial) initTutorial(s);
    // Tower showcases replace the level's own briefing until they are done.
    const bool showcase = enterGuidedPlay(s, beforeTowerShowcase);
    initTrainingLesson(s);
    // Taken whether or not a briefing follows: a showcase would leave it to skip the next entry's.
    const bool skip = std::exchange(a.mcpSkipBriefing, false);
    if (!showcase) startStageBriefing(s, skip);
}

bool ariaSlotHoldsReprise(const ariaState& a, int64_t slot) {
    return slot >= 0 && slot <= 3 && a.abilities[size_t(slot)].Type == AT::Reprise;
}

// The result says whether the press belongs to ARIA and should be sent, not whether something was
// cast. On a guest nothing is cast here, yet the answer is still true.
bool activateARIAFromPlayerInput(ariaRoom s, int64_t slot) {
    if (slot < 0 || slot > 3 || ariaSlotHoldsReprise(s.run().aria, slot)) return false;
    if (offlineOrHost(s)) (void)handleARIAHotkey(s, slot);
    return true;
}

// Pressing slot 0 and then 2 moves the armed slot from 0 to 2, and pressing 2 again gives -1. An
// ability that is not ready changes nothing.
bool handleARIAHotkey(ariaRoom s, int64_t slot) {
    if (slot < 0 || slot > 3) return false;
    ariaState& a = s.run().aria;
    ARIAAbility& ab = a.abilities[size_t(slot)];
    if (!ab.Ready()) return false;
    World& w = s.world();
    sceneModeStates& m = s.modes();
    // Set before the kind of ability is looked at, so arming a targeted one already counts as use.
    if (w.gameMode == ModeChallenge && m.challenge.def) m.challenge.abilityUsed = true;
    pushAriaEvent(s, "aria_activate", ab);
    switch (ab.Type) {
        case AT::Reprise: return true;
        // Instant casts return before the toggle below, so a slot armed earlier stays armed.
        case AT::Fermata: activateEMPBurst(s, ab); return false;
        case AT::Sforzando:
            // The instant variant marks the healthiest enemies through the run's builds.
            if (ab.Def->MutationID == "double_time") {
                activateDoubleTime(s.rogueFight(), ab);
                return false;
            }
            break;
        default: break;
    }
    a.targetingSlot = a.targetingSlot == slot ? -1 : slot;
    return false;
}

void cancelARIATargeting(ariaRoom s) { s.run().aria.targetingSlot = -1; }

// A click that reaches nothing keeps the slot armed, so the player can try again. Only a cast, or
// an ability that is no longer ready, ends targeting.
void handleARIATargetClick(ariaRoom s, double x, double y) {
    ariaState& a = s.run().aria;
    if (a.targetingSlot < 0 || a.targetingSlot > 3) return;
    ARIAAbility& ab = a.abilities[size_t(a.targetingSlot)];
    // Readiness is asked again because it can change between the press that armed the slot and
    // this click.
    if (!ab.Ready()) {
        a.targetingSlot = -1;
        return;
    }
    World& w = s.world();
    const double ws = w.worldScale;
    bool ended = false;
    switch (ab.Type) {
        case AT::DaCapo:
            if (ab.Def->MutationID == "impromptu") {
                placeImpromptuGates(s.rogueFight(), ab);
            } else {
                activateDaCapo(s, ab, x, y);
            }
            // The cooldown tells whether a gate was placed: still 0 means the cast was refused and
            // the slot stays armed.
            ended = ab.Cooldown > 0;
            break;
        case AT::Dissonance: {
            closestPathDir c = findClosestPathDir(w, x, y);
            if (c.distance > 40 * ws) break;
            // The barrier crosses the route at a right angle, reaching h to each side. At scale 1,
            // with the route running along (1, 0) through (100, 200), it goes from (100, 260) to
            // (100, 140), 120 long.
            const double h = 60 * ws;
            geom::Vec2 from{c.point.X - c.dir.Y * h, c.point.Y + c.dir.X * h};
            geom::Vec2 to{c.point.X + c.dir.Y * h, c.point.Y - c.dir.X * h};
            activateFirewall(s, ab, from, to);
            ended = true;
            break;
        }
        case AT::Fortissimo:
            activateSignalBoost(s, ab, x, y);
            ended = true;
            break;
        case AT::Sforzando: {
            // The nearest living enemy strictly inside the pick radius; first of equals.
            const double r = 50 * ws;
            Enemy* best = nullptr;
            double bestD = r;
            for (Enemy* e : w.enemies) {
                if (e == nullptr || e->Dead) continue;
                double d = pmath::Hypot(e->Pos.X - x, e->Pos.Y - y);
                if (d < bestD) best = e, bestD = d;
            }
            if (best != nullptr) {
                activateTraceRoute(s, ab, best);
                ended = true;
            }
            break;
        }
        default: break;
    }
    if (ended) {
        a.targetingSlot = -1;
        pushAriaEvent(s, "aria_cast", ab);
    }
}

namespace {

closestPathDir closestOnRoutes(const World& w, double x, double y, size_t routes) {
    closestPathDir best;
    // With no routes the distance keeps this huge value, so a reach test such as the barrier's
    // fails instead of accepting the point (0, 0).
    best.distance = std::numeric_limits<double>::max();
    const geom::Vec2 p{x, y};
    for (size_t r = 0; r < routes; ++r) {
        const std::vector<geom::Vec2>& path = w.paths[r];
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            geom::SegmentHit hit = geom::ClosestPointOnSegment(p, path[i], path[i + 1]);
            // Only a strictly smaller distance replaces the best, which keeps the first of equals;
            // the negated form also rejects a distance that is not a number.
            if (!(hit.Distance < best.distance)) continue;
            best.distance = hit.Distance;
            best.point = hit.Closest;
            best.route = int64_t(r);
            double dx = path[i + 1].X - path[i].X, dy = path[i + 1].Y - path[i].Y;
            double len = pmath::Hypot(dx, dy);
            // A segment of zero length has no direction; skipping it avoids a division by zero and
            // leaves dir as it was.
            if (len > 0) best.dir = {dx / len, dy / len};
        }
    }
    return best;
}

}  // namespace

closestPathDir findClosestPathDir(const World& w, double x, double y) {
    return closestOnRoutes(w, x, y, w.paths.size());
}

closestPathDir findClosestSpawnPathDir(const World& w, double x, double y) {
    size_t routes = w.paths.size();
    // Relies on the spawn routes standing first in paths. A count of 5 with two routes is cut to
    // 2; a count of 0, or another mode, searches them all.
    if (const int64_t spawn = w.enemySide.maze.numSpawnPaths; w.gameMode == ModeMaze && spawn > 0)
        routes = std::min(routes, size_t(spawn));
    return closestOnRoutes(w, x, y, routes);
}

// Only single-seat play with a save manager and outside a performance run is recorded; other casts
// return without a mark or a hint.
void markARIAAbilityUsed(ariaRoom s, const ARIAAbility* slot) {
    if (slot == nullptr || slot->Def == nullptr) return;
    if (s.host().saveManager == nullptr || s.dev().devConsolePerfTest) return;
    if (twoSeat(s.world())) return;
    ariaProfile* p = ariaProfileOf(s);
    // A profile that cannot answer counts every first use as seen.
    const std::string key = data::ARIAAbilityUsedSeenID(slot->Type);
    if (p == nullptr || p->IsTransmissionSeen(key)) return;
    // Marked before the hint is looked up, so an ability without hint data still counts as used.
    s.host().saveManager->MarkTransmissionSeen(key);
    const data::ARIAOnboardingDef* o = data::GetARIAOnboarding(slot->Type);
    if (o == nullptr || (slot->Def->Name.empty() && o->SuccessHint.empty())) return;
    ariaState& a = s.run().aria;
    a.hintTitle = slot->Def->Name;
    a.hintText = o->SuccessHint;
    a.hintTimer = 4.0;
}

}  // namespace hw::gameplay
