/*
 * Carries a rewind from the player's request to the restored field. A request is checked and given
 * its spoken line, the start picks a target snapshot and the slots to show on the way,
 * AdvanceRewind runs the animation clock, and the finish restores the target and pays the refund.
 * RepriseState holds the progress between these steps, and RewindActive keeps a second rewind from
 * starting in the meantime. Networked matches take their strength from the activating seat, so
 * repriseActivatingPlayer has to be set before the start.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/presentation.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"

namespace hw::gameplay {

namespace {

// This is how long the animation lasts on screen, whatever amount of game time it covers.
constexpr double rewindAnimSeconds = 2.5;
// Snapshots closer together than this are not blended, which avoids dividing by a gap of almost
// zero.
constexpr double blendGapSeconds = 0.001;
constexpr double refundPerCorruption = 50;
constexpr double crescendoNoMinions = 1e18;

// Queues the pending line, closing without a fade, and clears it.
void queuePendingLine(repriseRoom s, RepriseState& st) {
    s.stage().keepNextOverlayUnfaded();
    if (AriaOverlayQueue* q = s.host().ariaOverlay; q != nullptr)
        q->QueueOverlay(st.RewindOverlayID, st.RewindOverlayText, st.RewindOverlayEmotion);
    // Cleared even when there is no overlay queue, because a non-empty id means that a line is
    // still waiting.
    st.RewindOverlayID.clear();
    st.RewindOverlayText.clear();
    st.RewindOverlayEmotion = 0;
}

bool networked(repriseRoomView s) { return s.modes().mp.conn != nullptr; }

// Gives null when the audio player lacks the rewind interface, so callers test the result.
rewindAudio* rewindMusic(repriseRoom s) { return dynamic_cast<rewindAudio*>(s.host().audio); }

}  // namespace

// A null transmission leaves the line that was pending before in place.
void setPendingLine(RepriseState& st, const data::Transmission* t) {
    if (t == nullptr) return;
    st.RewindOverlayID.assign(t->ID);
    st.RewindOverlayText.assign(t->Text);
    st.RewindOverlayEmotion = int64_t(t->Emotion);
}

// ARIA's line for a use: the final-use line, else one of the activation
// lines drawn from the simulation generator (part of its fixed order).
void chooseRepriseLine(repriseRoom s, RepriseState& st, int64_t usesLeft) {
    // The last use has a fixed line and makes no draw. The number of uses passed in therefore
    // decides whether the simulation generator advances, and a replay must pass the same one.
    if (usesLeft == 1) {
        setPendingLine(st, data::GetRepriseTransmission("reprise_last"));
        return;
    }
    const auto& lines = data::RepriseActivationLines();
    if (lines.empty()) return;
    int64_t i = s.world().simRNG.Intn(int64_t(lines.size()));
    setPendingLine(st, lines[size_t(i)]);
}

// Answers what a press of the button should lead to, without starting the rewind. The refusals
// come before the line is chosen, so a refused request leaves the generator untouched.
repriseRequestStep takeRepriseRequest(repriseRoom s) {
    if (s.world().crescendoActive) return repriseRequestStep::none;
    const multiplayerState& mp = s.modes().mp;
    // A guest decides nothing locally; the answer tells the caller to ask the host.
    if (mp.conn != nullptr && !mp.isHost) return repriseRequestStep::askHost;
    sceneRepriseState& rs = s.run();
    RepriseState* st = rs.repriseState;
    if (st == nullptr || st->RewindActive) return repriseRequestStep::none;
    const int64_t local = s.modes().localPlayerID;
    int64_t usesLeft = st->UsesRemaining;
    if (networkedSeatPlay(s)) {
        // The host's own seat pays, so its own uses and cooldown decide.
        if (local < 0 || local > 1) return repriseRequestStep::none;
        const playerSeat& p = s.modes().mp.players[size_t(local)];
        if (p.RepriseUsesRemaining <= 0 || p.RepriseCooldown > 0 || st->Count == 0) return repriseRequestStep::none;
        usesLeft = p.RepriseUsesRemaining;
    } else if (st->UsesRemaining <= 0 || st->Cooldown > 0 || st->Count == 0) {
        return repriseRequestStep::none;
    }
    chooseRepriseLine(s, *st, usesLeft);
    // Later steps read this seat for the tier and for whose towers pay. A local id of -1 turns
    // into 255 here, which the tier setup ignores.
    rs.repriseActivatingPlayer = uint8_t(local);
    return repriseRequestStep::use;
}

void beginRepriseUse(repriseRoom s) {
    startRepriseRewind(s, false);
    s.commands().port().devEvent("reprise", {});
}

void rewindAfterNextTick(repriseRoom s) {
    // Call this after the start, which resets the mark to 0. At tick 100 it stores 101.
    if (RepriseState* st = s.run().repriseState; st != nullptr && st->RewindActive)
        st->RewindRunsTick = s.world().replayTick + 1;
}

// True while the marked tick is still the next one to run. Once the counter reaches 101, the
// comparison is with 102 and it turns false.
bool tickRunsBeforeRewind(repriseRoomView s) {
    const RepriseState* st = s.run().repriseState;
    return st != nullptr && st->RewindRunsTick == s.world().replayTick + 1;
}

// The recorded counterpart of takeRepriseRequest and beginRepriseUse. It draws a line under the
// live conditions so that the generator stays in step with the recording.
void playRecordedRepriseRequest(repriseRoom s) {
    sceneRepriseState& rs = s.run();
    RepriseState* st = rs.repriseState;
    if (st == nullptr || st->Count < 1 || st->RewindActive) return;
    // The same draw of ARIA's line as the live request made.
    if (st->UsesRemaining > 0 && !(st->Cooldown > 0)) chooseRepriseLine(s, *st, st->UsesRemaining);
    startRepriseRewind(s, false);
}

// Keeps the intro from hanging in state 3 when a rewind cannot start. A pending line is shown
// first; with none left, the intro moves to state 4 and the game gets its earlier speed back.
void recoverRepriseIntro(repriseRoom s) {
    sceneRepriseState& rs = s.run();
    if (rs.repriseIntroState != 3) return;
    if (RepriseState* st = rs.repriseState; st != nullptr && !st->RewindOverlayID.empty()) {
        queuePendingLine(s, *st);
        return;
    }
    rs.repriseIntroState = 4;
    // Falls back to normal speed when no earlier speed was stored, since a speed of 0 would leave
    // the game standing still.
    s.shell().gameSpeed = rs.reprisePreSpeed > 0 ? rs.reprisePreSpeed : 1;
}

// Every refusal here goes through recoverRepriseIntro, because the caller may be an intro that
// waits for this rewind.
void startRepriseRewind(repriseRoom s, bool skipCorruption) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr || st->Count == 0 || st->RewindActive) return recoverRepriseIntro(s);
    // The shared uses and cooldown bind only a game without a connection; seats have their own,
    // checked when the request is taken.
    if (!networked(s) && (st->UsesRemaining <= 0 || st->Cooldown > 0)) return recoverRepriseIntro(s);
    if (s.waves().bossEntrance) return recoverRepriseIntro(s);
    if (networked(s)) configureNetworkRepriseTier(s, st);
    doStartRepriseRewind(s, *st, skipCorruption);
}

bool rewindAtLastLife(repriseRoom s) {
    World& w = s.world();
    RepriseState* st = s.run().repriseState;
    if (w.lives > 0 || w.crescendoActive || st == nullptr) return false;
    if (st->UsesRemaining <= 0 || st->Cooldown > 0 || st->Count <= 0 || st->RewindActive) return false;
    // The life is given back before the start, so the level is no longer at zero lives while the
    // animation runs.
    w.lives = 1;
    setPendingLine(*st, data::GetRepriseTransmission("reprise_last"));
    startRepriseRewind(s, false);
    return true;
}

// Like startRepriseRewind, but it never checks uses or cooldown, and it returns quietly instead of
// recovering an intro.
void startRepriseRewindNetworked(repriseRoom s, bool skipCorruption) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr || st->RewindActive || st->Count == 0 || s.waves().bossEntrance) return;
    configureNetworkRepriseTier(s, st);
    doStartRepriseRewind(s, *st, skipCorruption);
}

// A networked rewind runs at the activating seat's tier; the cooldown is the seat's own.
void configureNetworkRepriseTier(repriseRoom s, RepriseState* st) {
    const uint8_t seat = s.run().repriseActivatingPlayer;
    if (st == nullptr || seat > 1) return;
    const int64_t tier = s.modes().mp.players[seat].RepriseTier;
    st->Tier = tier;
    // Tier 2, for example, rewinds 7 seconds, or 3 with a boss on the field, and corrupts 2
    // towers. Tiers other than 2 and 3 get the lowest values.
    st->RewindDuration = tier == 2 ? 7 : tier == 3 ? 8 : 6;
    st->BossRewindDuration = tier == 3 ? 4 : 3;
    st->NumCorruptions = tier == 2 ? 2 : tier == 3 ? 3 : 1;
}

void doStartRepriseRewind(repriseRoom s, RepriseState& st, bool skipCorruption) {
    // Runs before anything else, so a level end that was still settling is called off before the
    // field changes.
    const bool cancelled = cancelSettlingOutcome(s.levelEnd());
    // Ritardando slows the enemies instead of rewinding.
    if (st.MutationID == "ritardando") return activateRitardando(s.rogueFight(), &st, 0.9, st.RewindDuration);
    const World& w = s.world();
    const double now = s.shell().gamePlayTime;
    // An active boss shortens the rewind. The duration is read here once and stored, so a boss
    // change during the animation has no effect on it.
    const double duration = w.bossActive != nullptr ? st.BossRewindDuration : st.RewindDuration;
    const double target = now - duration;
    GameSnapshot* snap = findSnapshot(s, target);
    if (snap == nullptr) return recoverRepriseIntro(s);
    // Collects slots from newest to oldest, ending with the first one at or before the target.
    // With snapshots at 10, 9.5 and 9 and a target of 9.2, all three are taken.
    st.RewindSnapIndices.clear();
    for (int64_t k = 0; k < st.Count; ++k) {
        const int64_t slot = st.slotOfNewest(k);
        st.RewindSnapIndices.push_back(slot);
        if (st.Snapshots[size_t(slot)].Time <= target) break;
    }
    st.RewindActive = true;
    st.RewindTimer = 0;
    st.RewindAnimDur = rewindAnimSeconds;
    st.RewindGameDur = duration;
    st.RewindSkipCorrupt = skipCorruption;
    // Remembered for the finish, which stops the victory music only if an outcome was cancelled
    // here.
    st.RewindCancelledEnd = cancelled;
    st.RewindRunsTick = 0;
    st.RewindTargetSnap = snap;
    st.RewindStartTime = now;
    if (rewindAudio* music = rewindMusic(s); music != nullptr) music->StartRewindAudio(duration);
}

std::tuple<const GameSnapshot*, const GameSnapshot*, double> getRewindFrame(repriseRoomView s) {
    return getRewindFrame(s.run().repriseState);
}

// Returns the two snapshots around the moment on display and how far to blend from the newer to
// the older. A null second snapshot means that the first is shown alone.
std::tuple<const GameSnapshot*, const GameSnapshot*, double> getRewindFrame(const RepriseState* st) {
    if (st == nullptr || !st->RewindActive || st->RewindSnapIndices.empty()) return {nullptr, nullptr, 0};
    const double p = rewindProgress(*st);
    // A rewind of 6 seconds started at 100 shows 97 at half progress.
    const double shown = st->RewindStartTime - p * st->RewindGameDur;
    const auto& idx = st->RewindSnapIndices;
    const GameSnapshot* prev = &st->Snapshots[size_t(idx[0])];
    for (size_t i = 1; i < idx.size(); ++i) {
        const GameSnapshot* cur = &st->Snapshots[size_t(idx[i])];
        if (cur->Time <= shown) {
            const double gap = prev->Time - cur->Time;
            // With snapshots at 97.25 and 96.75 and 97 on display, the blend is 0.5. The clamp
            // covers the start, when the moment shown can be later than the newest snapshot.
            const double t = gap <= blendGapSeconds ? 0 : std::clamp((prev->Time - shown) / gap, 0.0, 1.0);
            return {prev, cur, t};
        }
        prev = cur;
    }
    // Reached when the moment lies before the oldest collected snapshot, or when only one was
    // collected.
    return {&st->Snapshots[size_t(idx.back())], nullptr, 0};
}

void finishRepriseRewind(repriseRoom s) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr) return;
    st->RewindActive = false;
    if (rewindAudio* music = rewindMusic(s); music != nullptr) music->StopRewindAudio();
    if (AudioPlayer* a = s.host().audio; a != nullptr && st->RewindCancelledEnd) a->StopVictoryMusic();
    // Restoring comes before the refund, so a balance set from the snapshot cannot overwrite the
    // money paid out below.
    restoreSnapshot(s, st->RewindTargetSnap, st->RewindSkipCorrupt);
    World& w = s.world();
    // Each refund is cut to a whole number before it is multiplied. At difficulty 1.25, 62.5
    // becomes 62, and three corruptions pay 186.
    if (!st->RewindSkipCorrupt)
        w.currency += int64_t(std::trunc(refundPerCorruption * s.waves().levelDifficulty)) * st->NumCorruptions;
    if (!st->RewindOverlayID.empty()) queuePendingLine(s, *st);
    if (w.crescendoActive) {
        crescendoState& c = s.modes().crescendo;
        st->Cooldown = 0;
        // The crescendo starts its rewinds itself, so uses and cooldown are set to values that
        // will not refuse the next one.
        st->UsesRemaining = 99;
        if (Enemy* b = w.bossActive; b != nullptr) {
            b->Invulnerable = true;
            // The huge timer keeps the boss from spawning minions for the rest of the fight.
            b->MinionSpawnTimer = crescendoNoMinions;
        }
        // The healing steps' own part of the finish follows in the tick.
        if (!c.healing) {
            // Null towers are skipped, and a field without towers counts as fully corrupted. From
            // cycle 4 on, the flag is set whatever the towers look like.
            bool all = true;
            for (const Tower* t : w.towers)
                if (t != nullptr && t->CorruptionEffect == corruptionEffect::none) all = false;
            if (all || c.cycle >= 4) c.allCorrupt = true;
        }
    }
    // The target points into the snapshot ring, whose slots are overwritten by later captures, so
    // it is dropped as soon as it has been used.
    st->RewindTargetSnap = nullptr;
    st->RewindSnapIndices.clear();
}

void sceneRepriseRewinder::SetUsesAndCooldown(int64_t uses, double cooldown) {
    RepriseState* st = scene.run().repriseState;
    if (st == nullptr) return;
    st->UsesRemaining = uses;
    st->Cooldown = cooldown;
}

// The corruption count and the line are stored first because the start and the finish read them
// from the state. An empty id keeps whatever line was pending.
void sceneRepriseRewinder::StartRewind(int64_t corruptions, std::string_view overlayID) {
    RepriseState* st = scene.run().repriseState;
    if (st == nullptr) return;
    st->NumCorruptions = corruptions;
    if (!overlayID.empty()) setPendingLine(*st, data::GetCrescendoTransmission(overlayID));
    startRepriseRewind(scene, false);
}

bool sceneRepriseRewinder::IsRewinding() {
    const RepriseState* st = scene.run().repriseState;
    return st != nullptr && st->RewindActive;
}

void sceneRepriseRewinder::AdvanceRewind(double dt) {
    RepriseState* st = scene.run().repriseState;
    if (st == nullptr || !st->RewindActive) return;
    st->RewindTimer += dt;
    if (st->RewindTimer >= st->RewindAnimDur) finishRepriseRewind(scene);
}

}  // namespace hw::gameplay
