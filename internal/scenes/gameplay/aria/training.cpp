/*
 * Runs one training lesson at a time from selection to close, keeping its state in the run's
 * training state. Selection swaps the host's save manager for a practice copy and remembers the
 * real one, initialisation builds the encounter for the lesson's kind, and the per-tick update
 * watches for the kind's goal and finishes the lesson. Progress goes to the remembered profile
 * throughout, whichever manager the host is using. Closing must come last, because it puts the
 * real manager back before the copy is destroyed.
 */
#include "internal/scenes/gameplay/aria/training.hpp"

#include <algorithm>

#include "internal/data/star_upgrades.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/training.hpp"
#include "internal/data/waves.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {

constexpr int64_t lessonCurrency = 2000;
constexpr int64_t lessonLives = 50;

trainingState& tr(ariaRoom s) { return s.run().training; }
const trainingState& tr(ariaRoomView s) { return s.run().training; }

// False when no lesson is set, so callers can ask about a kind at any time.
bool kindIs(const trainingState& t, std::string_view k) { return t.lesson != nullptr && t.lesson->Kind == k; }

void pointSavesAt(ariaRoom s, SaveManager* m) { useSaveManager(s.host(), m); }

// Places a Pulse Emitter on the tutorial marker (or the lesson's) for free.
void placeLessonPulse(ariaRoom s, geom::Vec2 at) {
    tutorialState& t = s.run().tutorial;
    // The placement helper is steered through the tutorial's target position, so that field is
    // borrowed for the call and put back afterwards.
    const geom::Vec2 keep = t.targetPos;
    t.targetPos = at;
    prePlaceTutorialTower(s);
    t.targetPos = keep;
}

// Drops both the shown transmission and the one waiting its turn. Clearing the flags directly
// skips the dismissal reaction, so no follow-up line or tutorial step is triggered.
void clearTransmissions(ariaState& a) {
    a.overlayActive = false;
    a.overlayID.clear();
    a.overlayFadeTimer = 0;
    a.pendingSet = false;
    a.pendingID.clear();
    a.pendingText.clear();
}

}  // namespace

bool trainingLessonKindIs(ariaRoomView s, std::string_view kind) { return kindIs(tr(s), kind); }

bool setTrainingLesson(ariaRoom s, std::string_view id) {
    const data::TrainingLesson* lesson = nullptr;
    for (const data::TrainingLesson& l : data::TrainingLessons())
        if (l.ID == id) lesson = &l;
    trainingState& t = tr(s);
    SaveManager* real = s.host().saveManager;
    auto* source = dynamic_cast<trainingPracticeSource*>(real);
    // Every refusal, including a missing practice copy below, comes before the first state change,
    // so a false return leaves the scene as it was.
    if (lesson == nullptr || source == nullptr || t.lesson != nullptr) return false;
    std::unique_ptr<SaveManager> practice = source->NewTrainingPractice();
    if (!practice) return false;

    s.SetMode(ModeTutorial);
    s.SetLevel(1);
    s.SetDifficulty(1);
    // The mode setter would close the lesson: the showcase modes are set directly.
    GameMode& mode = s.world().gameMode;
    ariaState& a = s.run().aria;
    t = {};
    t.active = true;
    t.lesson = lesson;
    t.lessonKind = lesson->Kind;
    t.profile = real;
    t.practice = std::move(practice);
    // The installed ARIA profile is the player's: the lesson reads the copy's.
    t.ariaProfileKept = std::exchange(a.profile, nullptr);
    // The practice copy must already be owned by the training state here, since the host receives
    // only a raw pointer to it.
    pointSavesAt(s, t.practice.get());
    if (lesson->Kind == "hero") mode = ModeHeroShowcase;
    if (lesson->Kind == "specialist") {
        mode = ModeTowerShowcase;
        const data::TowerDef* d = data::GetTower(lesson->Tower);
        // An unknown tower or an unlock level below 2 gives level 1; an unlock level of 7 gives
        // level 7.
        s.SetLevel(d == nullptr || d->UnlockLevel < 2 ? 1 : d->UnlockLevel);
    }
    // Marks the lesson as started, with all three flags false. It needs the lesson and the real
    // profile to be set already.
    recordTrainingProgress(s, false, false, false);
    return true;
}

void initTrainingLesson(ariaRoom s) {
    trainingState& t = tr(s);
    if (t.lesson == nullptr) return;
    World& w = s.world();
    sceneWaveDirector& dir = s.waves();
    t.timer = 0;
    // Clears only the attempt's results; the lesson, the real profile and the practice copy stay,
    // so the same lesson can be initialised again.
    t.practiced = t.complete = t.boostActive = t.boostObserved = false;
    t.boostDamageStart = 0;
    // A lesson grants no rewards.
    waiveLevelRewards(s.stage());
    resetGuidedEconomy(s, lessonCurrency, lessonLives);
    s.shell().gameSpeed = 1;
    dir.waveMgr.AutoSend = false;
    ariaState& a = s.run().aria;
    clearTransmissions(a);
    a.hudVisible = true;
    a.targetingSlot = -1;
    a.abilities = {};
    s.player().clearBuildTower();
    clearSelection(s.player());
    tutorialState& tut = s.run().tutorial;
    tut.postShowcase = false;
    // Step 2 is where dismissing the tutorial's welcome line would lead, so the lesson begins past
    // that greeting. Other kinds overwrite it below.
    tut.step = 2;
    tut.pendingStep = 0;
    tut.pendingOverlay = {};
    tut.pendingDelay = tut.pendingElapsed = 0;
    w.rules.mods.EnemyHealthMult = 0.5;
    // Default waves, cloned from level 1; the ability and hero branches replace them.
    dir.waves = cloneEncounterWaves(data::GetLevelWaves(1));
    dir.waveMgr.WaveNumber = 0;
    dir.waveMgr.isActive = false;
    dir.waveMgr.NextWaveTimer = dir.waveMgr.cooldownMax = 3;

    const std::string& kind = t.lesson->Kind;
    if (kind == "controls") {
        prePlaceTutorialTower(s);
        tut.step = 8;
        s.player().chooseBuildTower("pulse");
    } else if (kind == "ability") {
        tut.step = 14;
        t.marker = tut.targetPos;
        if (!w.paths.empty() && w.paths[0].size() >= 2) {
            const geom::Vec2 p1 = w.paths[0][1];
            // A world scale of 0 counts as 1, and smaller scales stop at 0.5: at 0.4 the search
            // starts 30 right of and 75 below the path's second point. If no valid spot is found,
            // the tutorial's target position remains the marker.
            const double k = std::max(w.worldScale == 0 ? 1.0 : w.worldScale, 0.5);
            if (auto v = findValidPositionNear(s, {}, p1.X + 60 * k, p1.Y + 150 * k, 120, 12, 0)) t.marker = *v;
        }
        placeLessonPulse(s, t.marker);
        ARIAAbility& slot = a.abilities[0];
        slot.Type = data::ARIAAbilityType::Fortissimo;
        slot.Def = data::GetStarUpgrade("star_ff_1");
        slot.Cooldown = 0;
        slot.Charges = 0;
        WaveDef wave;
        wave.Number = 1;
        wave.Spawns.push_back(data::WaveSpawn{"basic", 12, 2, 0});
        dir.waves.assign(1, wave);
        dir.waveMgr.AutoSend = false;
        dir.waveMgr.NextWaveTimer = 0.1;
    } else if (kind == "hero") {
        // The hero showcase plays the lesson's hero phase from the hub.
        tut.step = 0;
        dir.waves = heroShowcaseWaves();
        s.run().heroShowcase.fromStageSelect = true;
        for (int64_t i = 0; i < 5; ++i) {
            // The hero's place in the order serves as both wave number and showcase phase; a hero
            // not in the list starts no phase.
            if (ariaHeroOrder[size_t(i)] != t.lesson->Tower) continue;
            dir.waveMgr.WaveNumber = i;
            startShowcasePhase(s, i);
            break;
        }
    } else if (kind == "specialist") {
        tut.step = 0;
        if (std::optional<data::TowerShowcaseDef> d = data::GetTowerShowcase(t.lesson->Tower))
            startSingleTowerShowcase(s, std::move(*d));
    }
    s.player().refreshBuildRoster();
    ++s.presentation().uiAnim.towerSidebarRevision;
}

bool updateTrainingLesson(ariaRoom s, double dt) {
    trainingState& t = tr(s);
    if (t.lesson == nullptr) return false;
    if (t.complete) return true;
    // Lesson timers stand still while a transmission is shown or play is not running.
    if (s.run().aria.overlayActive || s.shell().state != StatePlaying) return false;
    const std::string& kind = t.lesson->Kind;
    World& w = s.world();
    if (kind == "basic" || kind == "controls") {
        if (s.run().tutorial.step != 14) return false;
        t.timer += dt;
        if (t.timer < 3) return false;
        finishTrainingLesson(s, true);
        return true;
    }
    if (kind == "hero") {
        const int64_t step = s.run().heroShowcase.step;
        // Only steps 4, 7, 10, 13 and 16 count: step 10 gives 6 % 3 = 0 and passes, step 8 gives 4
        // % 3 = 1 and does not.
        if (step < 4 || step > 16 || (step - 4) % 3 != 0) return false;
        t.timer += dt;
        if (t.timer < 1.5) return false;
        finishTrainingLesson(s, true);
        return true;
    }
    if (kind != "ability") return false;
    // The lesson needs a tower to boost, so one is placed again at the marker whenever none is
    // left.
    if (w.towers.empty()) placeLessonPulse(s, t.marker);
    ariaState& a = s.run().aria;
    bool boosted = false;
    for (const ARIABoostZone& z : w.ariaBoostZones) {
        if (z.Def == nullptr) continue;
        for (const Tower* tw : w.towers) {
            const double dx = tw->Pos.X - z.Pos.X, dy = tw->Pos.Y - z.Pos.Y;
            if (dx * dx + dy * dy > z.Def->Radius * z.Def->Radius) continue;
            // The baseline is taken once, when a boost begins. A lone tower at 40 damage sets it
            // to 40, and reaching 55 while still in the zone proves the boost was seen at work.
            if (!t.boostActive && !boosted) t.boostDamageStart = tw->TotalDamage;
            boosted = true;
            t.practiced = true;
            if (tw->TotalDamage > t.boostDamageStart) t.boostObserved = true;
        }
    }
    // Stored after the loop, which must still see the previous tick's value to recognise a new
    // boost.
    t.boostActive = boosted;
    // Once observed, this stays set, so the three-second wait continues even if the boost ends.
    if (t.boostObserved) {
        t.timer += dt;
        if (t.timer < 3) return false;
        finishTrainingLesson(s, true);
        return true;
    }
    // Until the boost has been seen at work the slot stays ready and the wave comes again.
    a.abilities[0].Cooldown = 0;
    waveManager& wm = s.waves().waveMgr;
    // Rewinds only when the last wave has been used, none is running and the active count is 0.
    // With the single ability wave, number 1 goes back to 0.
    if (wm.WaveNumber >= int64_t(s.waves().waves.size()) && wm.activeCount == 0 && !wm.isActive) wm.WaveNumber = 0;
    return false;
}

void finishTrainingLesson(ariaRoom s, bool practiced) {
    trainingState& t = tr(s);
    // A second call does nothing, so completion is recorded once.
    if (t.lesson == nullptr || t.complete) return;
    t.practiced = practiced || t.practiced;
    t.complete = true;
    recordTrainingProgress(s, t.practiced, true, false);
    s.shell().state = StateVictory;
    clearTransmissions(s.run().aria);
    s.waves().waveMgr.isActive = false;
    s.run().tutorial.step = 15;
    s.run().towerShowcase.step = 0;
    s.run().heroShowcase.step = 0;
    clearSelection(s.player());
}

void recordTrainingProgress(ariaRoom s, bool practiced, bool completed, bool deferred) {
    trainingState& t = tr(s);
    if (t.lesson == nullptr) return;
    // Uses the remembered real profile, as the host's manager is the practice copy during a
    // lesson. A profile without a recorder is skipped silently.
    if (auto* rec = dynamic_cast<trainingLessonRecorder*>(t.profile))
        rec->RecordTrainingLesson(t.lesson->ID, practiced, completed, deferred);
}

void closeTrainingPractice(ariaRoom s) {
    trainingState& t = tr(s);
    // While restarting, the practice copy and the lesson are kept.
    if (t.lesson == nullptr || t.restarting) return;
    // Closing before completion records the lesson as deferred. This and the two restores below
    // read the training state, so the reset follows them; it also destroys the practice copy,
    // which the host must no longer point to.
    recordTrainingProgress(s, t.practiced, t.complete, !t.complete);
    pointSavesAt(s, t.profile);
    s.run().aria.profile = t.ariaProfileKept;
    t = {};
}

}  // namespace hw::gameplay
