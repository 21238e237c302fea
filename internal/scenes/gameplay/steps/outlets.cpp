// The scene's side of the operations that run on a World and one part: the
// wave director's and the tower commands'. The scene's operations forward to
// them; its outlet answers their hooks from the modes and the screen.

#include <algorithm>

#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/first_encounters.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/core/log.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/world/perf.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/modes/challenge.hpp"
#include "internal/scenes/gameplay/modes/crescendo.hpp"
#include "internal/scenes/gameplay/endscreen/end_stats.hpp"
#include "internal/scenes/gameplay/modes/escalation.hpp"
#include "internal/scenes/gameplay/modes/hero_start.hpp"
#include "internal/scenes/gameplay/modes/score_bonuses.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/parts/career_effects.hpp"

namespace hw::gameplay {

// Decides whether the next wave must wait; true means hold. The checks run from tutorial to guided
// play to Escalation, so no cards are generated while a tutorial already holds the wave.
// Everything past the guided-play check concerns Escalation mode alone.
bool sceneCombatEvents::HoldWaveForPick(int64_t wavesStarted) {
    // Reports the world has gathered go to the outlet before the hook does its own work, so they
    // are handled ahead of whatever the hook changes. Most hooks here open this way; keep the call
    // first when adding to one.
    tellWorldReports(scene.worldPart, scene.outlet);
    // A tutorial step that waits holds the next wave (a hand-called wave is its own step's to allow).
    if (isTutorialBlockingWaves(scene) && !tutorialAllowsManualWave(scene)) return true;
    // Guided play holds the next wave: the missile markers, and a showcase past its one scripted wave.
    if (missileTutorialHoldsWave(scene) || towerShowcaseHoldsWave(scene)) return true;
    escalationState& e = scene.modesPart.escalation;
    // No offer comes before the first wave, while a pick is already open, or for a wave count
    // already settled. An open pick yields false here, because PickerOpen reports that state
    // separately.
    if (scene.worldPart.gameMode != ModeEscalation || wavesStarted <= 0 || e.picking || wavesStarted == e.pickedForWave)
        return false;
    if (scene.generateEscalationChoices()) {
        e.picking = true;
        // The purge is judged by the wave about to start: with 4 waves started, 4 + 1 = 5 is
        // divisible by 5 and the purge shows; with 5 started it does not.
        e.showPurge = (wavesStarted + 1) % 5 == 0;
        // Set once 20 waves have started and not cleared here, so the run counts as completed even
        // if a later wave is lost.
        if (wavesStarted >= 20) e.completed = true;
        return true;
    }
    // Reached when no choices could be generated. Recording the count lets the wave go and stops
    // this hook from generating again for the same count on its next call.
    e.pickedForWave = wavesStarted;
    return false;
}

bool sceneCombatEvents::PickerOpen() const { return scene.modesPart.escalation.picking; }
// The answer is inverted: the tutorial code says whether auto-send is allowed, while this hook
// says whether to hold it.
bool sceneCombatEvents::HoldAutoSend() const { return !tutorialAllowsAutoSend(scene); }
void sceneCombatEvents::WaveStarted(const WaveDef& def) {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.onScoreSkillWaveStart(def);
}

// Settles the score for the wave first, then starts the 0.3 s flash, then lets co-op react.
// WaveClearSettled holds the work that has to wait until the wave's reward has been paid.
void sceneCombatEvents::WaveCleared() {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.onScoreSkillWaveCleared();
    scene.presentationPart.waveFlashTimer = 0.3;
    coopWaveCleared(scene);
}

void sceneCombatEvents::WaveClearSettled() {
    tellWorldReports(scene.worldPart, scene.outlet);
    // The wave manager's current number, used below for the purge, the completion mark and the
    // memory log alike.
    const int64_t wave = scene.wavesPart.waveMgr.WaveNumber;
    // Escalation offers its cards as the field clears: a purge after every fifth wave.
    if (escalationState& e = scene.modesPart.escalation;
        scene.worldPart.gameMode == ModeEscalation && scene.generateEscalationChoices()) {
        // Set only when choices were actually generated, since the picker needs cards to show. The
        // mode is tested before generating, so other modes never draw any.
        e.picking = true;
        e.showPurge = wave % 5 == 0;
        if (wave >= 20) e.completed = true;
    }
    // Logged on every fifth wave only, which keeps the memory sampling rare. Dividing by 1048576
    // turns bytes into the megabytes printed.
    if (scene.isPerfLoggingEnabled() && wave % 5 == 0)
        log::Printf("[PERF] Wave %d complete - heap: %.2f MB", wave, double(readRuntimeMemorySample().heapAlloc) / 1048576);
    // Saved after the reward, so a resumed run keeps what this wave paid.
    if (scene.worldPart.gameMode == ModeEndless && scene.worldPart.lives > 0) flushEndlessSnapshot(scene);
}

// The result of the co-op payment is passed straight back, so the director learns from it whether
// the seats took the reward.
bool sceneCombatEvents::PaySeatsWaveClear(int64_t base) {
    tellWorldReports(scene.worldPart, scene.outlet);
    return payCoopWaveClear(scene, base);
}

bool sceneCombatEvents::PaySeatsWaveBonus(int64_t bonus) { return payCoopWaveBonus(scene, bonus); }

// Pays interest into both seats' purses and returns true, or returns false without touching any
// purse when the mode has no active seats. Interest is a tenth in whole numbers: with the perk,
// 250 becomes 275, and a purse of 9 gains nothing.
bool sceneCombatEvents::PaySeatsInterest(int64_t cap) {
    World& w = scene.worldPart;
    multiplayerState& mp = scene.modesPart.mp;
    if ((w.gameMode != ModeCoop && w.gameMode != ModeVersus) || !seatsActive(scene.modesPart)) return false;
    // The world's currency is the acting seat's working copy, and that seat's own field may lag
    // behind it. An index outside 0 and 1 means no seat acts, and the world's purse is then left
    // alone.
    const int64_t active = mp.activePlayerID;
    const bool acting = active >= 0 && active <= 1;
    // Copied in before the loop so that interest is worked out on what the acting seat holds now.
    // Without this, the copy back below would overwrite recent earnings or spending with an older
    // balance.
    if (acting) mp.players[size_t(active)].Currency = w.currency;
    for (playerSeat& p : mp.players) {
        if (p.MasteryPerks.InterestAccrual) p.Currency += p.Currency / 10;
        // The cap applies to both seats, with or without the perk, and after the interest: 250
        // grows to 275 and a cap of 260 leaves 260. A purse already above the cap is cut down to
        // it.
        p.Currency = std::min(p.Currency, cap);
    }
    // The working copy takes the new balance; otherwise the acting seat would go on spending from
    // the old one and lose its interest at the next sync.
    if (acting) w.currency = mp.players[size_t(active)].Currency;
    return true;
}

void sceneCombatEvents::RunWaveStarting() {
    tellWorldReports(scene.worldPart, scene.outlet);
    rogueOnAnomalyWaveStart(scene);
}
void sceneCombatEvents::RunWaveStarted() {
    tellWorldReports(scene.worldPart, scene.outlet);
    rogueOnWaveStart(scene);
}
int64_t sceneCombatEvents::RunWaveClearReward(int64_t amount) { return rogueWaveClearReward(scene, amount); }
// The anomaly's handler runs before the general wave-cleared handler, so the latter sees whatever
// the anomaly changed. Keep the two in this order.
void sceneCombatEvents::RunWaveCleared() {
    tellWorldReports(scene.worldPart, scene.outlet);
    rogueOnAnomalyWaveCleared(scene);
    rogueOnWaveCleared(scene);
}

namespace {

// Picks the boss track from the level number: 30, 55 and 65 give 11, 75 gives 12, and every other
// level falls back to 10, so a new boss level needs no entry here.
int64_t encounterBossMusic(int64_t level) {
    if (level == 30 || level == 55 || level == 65) return 11;
    return level == 75 ? 12 : 10;
}

}  // namespace

// Starts the flash, the haptic and the music together. The flash timer set here is counted down in
// Scene::updateBossEntrance.
void sceneCombatEvents::BossEntering() {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.presentationPart.bossEntranceFlashTimer = 0.3;
    requestHaptic(scene, hapticBossEntrance);
    const World& w = scene.worldPart;
    // Chosen once, so the track that is played and the one marked as heard cannot differ.
    const int64_t track = encounterBossMusic(w.levelNum);
    if (scene.hostPart.audio != nullptr) scene.hostPart.audio->PlayBossMusic(track);
    // Playing the track and recording it are separate: a perf test, a versus match or a co-op game
    // still has boss music but leaves the profile's heard list as it was. Without a save manager
    // there is nothing to mark.
    const bool persist = scene.hostPart.saveManager != nullptr && !scene.devRun().devConsolePerfTest &&
                         w.gameMode != ModeVersus && w.gameMode != ModeCoop;
    if (persist) scene.hostPart.saveManager->MarkMusicHeard(track);
}
// The health bar starts fully transparent. The intro is parked first and shown right after, since
// showing works on what is parked; a boss without a definition parks nothing, though the show call
// still runs.
void sceneCombatEvents::BossArrived() {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.presentationPart.bossHealthBarAlpha = 0;
    // The intro waited for the entrance, which ends here.
    if (scene.worldPart.bossActive != nullptr && scene.worldPart.bossActive->Def != nullptr) parkBossIntroTransmission(scene, *scene.worldPart.bossActive->Def);
    showParkedBossTransmission(scene);
}
// Shown as long as the first flyers' alert, fading over its last 1.5 s.
void sceneCombatEvents::HiveSplit() {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.wavesPart.alerts.hiveSplitTimer = 5;
}

// The bosses' lines are ARIA's to show, through her one transmission channel.
void sceneCombatEvents::NarrativeOverlay(std::string_view id) {
    tellWorldReports(scene.worldPart, scene.outlet);
    (void)queueNarrativeOverlay(scene, id);
}
enemyCodexFlags sceneCombatEvents::EnemyReleased(const data::EnemyDef& def) {
    tellWorldReports(scene.worldPart, scene.outlet);
    return releaseEnemyToCodex(scene, def);
}
bool sceneCombatEvents::FlyerSurpriseDue() {
    tellWorldReports(scene.worldPart, scene.outlet);
    return flyerSurpriseDue(scene);
}
void sceneCombatEvents::StartFlyerSurprise() {
    tellWorldReports(scene.worldPart, scene.outlet);
    startFlyerSurprise(scene);
}
void sceneCombatEvents::RefreshBuildRoster() {
    tellWorldReports(scene.worldPart, scene.outlet);
    refreshBuildRoster(scene);
}
void sceneCombatEvents::FirstFlyerOnboarding() {
    tellWorldReports(scene.worldPart, scene.outlet);
    firstFlyerOnboarding(scene);
}
void sceneCombatEvents::OmegaPhaseLine(int64_t phase) {
    tellWorldReports(scene.worldPart, scene.outlet);
    // A phase with no line of its own yields null and is passed over silently.
    if (const data::Transmission* t = data::GetOmegaPhase(phase)) queueAriaOverlay(scene, t->ID, t->Text, t->Emotion);
}

// The scene's wave operations hand their own parts to free functions of the same name. The
// gameplay:: prefix is required: inside a member, the bare name would find the member itself and
// hide the free function.
bool Scene::hasUnboundedWaveSource() const { return gameplay::hasUnboundedWaveSource(worldPart, wavesPart); }
bool Scene::hasMoreWavesToSpawn() const { return gameplay::hasMoreWavesToSpawn(worldPart, wavesPart); }
int64_t Scene::waveRouteCount() const { return gameplay::waveRouteCount(worldPart); }
int64_t Scene::longestPathID() const { return gameplay::longestPathID(worldPart); }
int64_t Scene::activeWavePipCount() const { return gameplay::activeWavePipCount(worldPart); }
bool Scene::canSpawnNextWave() const { return gameplay::canSpawnNextWave(worldPart, wavesPart); }
std::pair<const WaveDef*, bool> Scene::getWavePrepared(int64_t n) { return gameplay::getWavePrepared(worldPart, wavesPart, n); }
bool Scene::appendActiveWavePrepared(int64_t number, const WaveDef& def) {
    return gameplay::appendActiveWavePrepared(worldPart, wavesPart, number, def);
}
// Hooks pass on reports as they are called, but the director may add more after the last hook.
// Telling again once it returns keeps those from waiting for a later operation; the other changing
// wave operations do the same.
void Scene::startNextWave() {
    gameplay::startNextWave(worldPart, wavesPart);
    tellWorldReports(worldPart, outlet);
}
void Scene::onWaveCleared() {
    gameplay::onWaveCleared(worldPart, wavesPart);
    tellWorldReports(worldPart, outlet);
}
void Scene::releaseWaveUnit(activeWave& w, const WaveSpawn& group, int64_t count) {
    gameplay::releaseWaveUnit(worldPart, wavesPart, w, group, count);
    tellWorldReports(worldPart, outlet);
}
void Scene::updateWaves(double dt) {
    gameplay::updateWaves(worldPart, wavesPart, dt);
    tellWorldReports(worldPart, outlet);
}

void Scene::updateBossEntrance(double dt) {
    // Counted down before the director runs, so a boss that enters during this update gets its
    // full 0.3 s flash instead of losing dt at once. The timer may end slightly below zero, hence
    // the test for greater than zero.
    if (presentationPart.bossEntranceFlashTimer > 0) presentationPart.bossEntranceFlashTimer -= dt;
    gameplay::updateBossEntrance(worldPart, wavesPart, dt);
    tellWorldReports(worldPart, outlet);
}


void sceneCombatEvents::SaleStarting(Tower* t) {
    tellWorldReports(scene.worldPart, scene.outlet);
    // A tower without a definition has no ID to emit, but its sale still gives the haptic.
    if (t->Def != nullptr) scene.mcpEmit("tower_sell", t->Def->ID);
    requestHaptic(scene, hapticSell);
}
// True means the refund has been credited to a seat; false means nothing was paid here, as in
// single-player modes. The tower's owner is paid, not the seat that acts, so a tower of seat 1
// refunds seat 1 even while seat 0 is acting.
bool sceneCombatEvents::CreditSale(const Tower& t, int64_t refund) {
    const World& w = scene.worldPart;
    if ((w.gameMode != ModeCoop && w.gameMode != ModeVersus) || !seatsActive(scene.modesPart)) return false;
    // Not wave income: the owner's purse, the working copy when it acts.
    creditPlayerCurrency(scene, t.OwnerID, refund, false);
    return true;
}
// Needs a live tower, because both the rogue handler and the sold-tower statistics read it through
// the pointer. Call it before the tower leaves the field.
void sceneCombatEvents::TowerSold(Tower* t) {
    tellWorldReports(scene.worldPart, scene.outlet);
    // Marked only when a challenge definition is loaded.
    if (scene.worldPart.gameMode == ModeChallenge && scene.modesPart.challenge.def) scene.modesPart.challenge.soldTower = true;
    if (scene.worldPart.gameMode == ModeRoguelike) rogueOnTowerSold(scene, t);
    sampleEndScreenTimelineMode(scene, false, true);
    scene.accumulateSoldTowerStats(t);
}
void sceneCombatEvents::HeroLeft() {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.refreshTowerRosterSelection();
}
// The index is the tower's position at the time of the call, so it must not be kept from before
// another removal. The timeline is sampled last, when the tower is gone and the selection is
// cleared.
void sceneCombatEvents::RemoveTower(int64_t index) {
    tellWorldReports(scene.worldPart, scene.outlet);
    scene.removeRuntimeTowerAt(index);
    // A sale closes the single selection's panel whichever tower went; a group keeps what is left.
    selectionState& sel = scene.inputRun().sel;
    sel.placed = {};
    sel.showingUpgradeUI = false;
    sampleEndScreenTimelineMode(scene, false, true);
}

// A replay places its towers with the loadout it was recorded with.
towerLoadoutSource* Scene::loadoutSource() const {
    if (replayPart.playing() && replayPart.loadout() != nullptr) return replayPart.loadout();
    // The cast gives null both when there is no save manager and when it does not provide
    // loadouts, so callers must check the result. The pointer is borrowed, not owned.
    return dynamic_cast<towerLoadoutSource*>(hostPart.saveManager);
}

// In playback of a file with a loadout, the heroes grow from the recorder's experience.
heroXPStore* Scene::heroXPSource() const {
    // Without a profile store (headless) there is none, live and in playback alike.
    auto* profile = dynamic_cast<heroXPStore*>(hostPart.saveManager);
    // Playback swaps in the recorded experience only when a profile store exists, so a headless
    // run gets null whether or not the recording carries a loadout.
    if (profile != nullptr && replayPart.playing() && replayPart.loadout() != nullptr) return replayPart.loadout();
    return profile;
}

// The result points into the mode state instead of copying the skill list, so it must not outlive
// that state.
puzzleSkillRules puzzleSkillRulesOf(const sceneModeStates& modes) {
    return {&modes.custom.allowedSkills, modes.custom.maxSkillTier};
}

// What the encounter's synergies may read and earn, decided once per entry.
synergyEncounterRules Scene::synergyRules() {
    const GameMode m = worldPart.gameMode;
    const bool perfTest = devRun().devConsolePerfTest;
    const bool twoSeat = m == ModeCoop || m == ModeVersus;
    // Modes in which synergies earn no experience. The evolutionAllowed expression further down
    // repeats the same seven modes, so a new mode of this kind has to be added to both.
    const bool noXPMode = m == ModeTowerPreview || m == ModeTutorial || m == ModeCoop || m == ModeRoguelike ||
                          m == ModeChallenge || m == ModeHeroShowcase || m == ModeVersus;
    synergyEncounterRules r;
    r.store = dynamic_cast<synergyProgressStore*>(hostPart.saveManager);
    r.achievements = hostPart.achievements;
    r.replay = replayPart.playing();
    // Experience needs a store to receive it, a mode that grants it, and a live run that is no
    // perf test. Watching a replay must not earn it a second time.
    r.earnsXP = r.store != nullptr && !noXPMode && !r.replay && !perfTest;
    // Less strict than earnsXP: a challenge or a replay earns nothing but may still mark synergies
    // as seen.
    r.marksSeen = !perfTest && !twoSeat;
    r.twoSeat = twoSeat;
    r.networked = modesPart.mp.conn != nullptr;
    r.tutorialChallenge = m == ModeChallenge;
    // These three are pointers to live values, so later changes to the entrance, the lesson or the
    // speed show through rules built once. The scene must therefore outlive the rules.
    r.bossEntrance = &wavesPart.bossEntrance;
    r.lessonActive = &ariaPart.run.missileTutorial.active;
    r.gameSpeed = &shellPart.gameSpeed;
    // The levels and evolution paths below are borrowed from the replay's header, which has to
    // stay loaded for as long as the rules are in use. Outside playback these fields keep their
    // defaults.
    if (r.replay && replayPart.header() != nullptr) {
        const replay::Header& h = *replayPart.header();
        r.replayLevels = &h.SynergyLevels;
        // Format 1 files count only if they carry levels, while later formats count even when
        // empty: format 1 with no levels gives false, format 2 with no levels gives true.
        r.replayLevelsDecideBonus = h.FormatVersion > 1 || !h.SynergyLevels.empty();
        r.evolutionSnapshotVersion = h.EvolutionSnapshotVersion;
        r.replayEvolutionPaths = &h.EquippedEvolutionPaths;
    }
    r.evolutionAllowed = !(m == ModeTowerPreview || m == ModeTutorial || m == ModeCoop || m == ModeRoguelike ||
                           m == ModeChallenge || m == ModeHeroShowcase || m == ModeVersus);
    return r;
}

// Built afresh from the scene's current state on each call. The loadout and experience sources may
// be null, and what the result points to belongs to the scene.
worldCapacityHost Scene::capacityHost() {
    const towerHostSources sources{loadoutSource(), encounterMusicView(*this), heroXPSource()};
    return {sources, puzzleSkillRulesOf(modesPart), synergyRules()};
}

// Returns false and leaves the list untouched when no loadout source exists. True means the list
// was replaced by the unlocked skills that the puzzle rules let through, which can be none at all.
bool sceneCombatEvents::SkillsFor(std::string_view type, std::vector<data::SkillID>& out) {
    tellWorldReports(scene.worldPart, scene.outlet);
    towerLoadoutSource* src = scene.loadoutSource();
    if (src == nullptr) return false;
    out = filterSkillsForPuzzle(puzzleSkillRulesOf(scene.modesPart), type, src->GetUnlockedSkillsForTower(type));
    return true;
}

void sceneCombatEvents::HeroPlaced(Tower* t) {
    tellWorldReports(scene.worldPart, scene.outlet);
    // The hero is set up before its deployment is announced, so the deployment handler works with
    // an initialized tower.
    scene.initializeHeroTower(t);
    scene.onHeroTowerDeployed(t);
}

// Gathers what the placement depends on from the scene's modes and parts, then hands it to the
// free function. Returns null when no tower was placed.
Tower* Scene::placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) {
    const sceneModeStates& modes = modesPart;
    towerPlacement p;
    p.mods = worldPart.rules.mods;
    p.peerLinked = modes.mp.conn != nullptr;
    p.wavesStarted = wavesPart.waveMgr.WaveNumber;
    p.star = modes.starMods;
    p.profile = loadoutSource();
    p.rules = puzzleSkillRulesOf(modes);
    p.networkAction = modes.mp.applyingNetworkPlacement;
    // With seats the acting seat places, with its own loadout where it has one.
    if (seatsActive(modes) && modes.mp.activePlayerID >= 0 && modes.mp.activePlayerID <= 1) {
        p.owner = uint8_t(modes.mp.activePlayerID);
        // The seat's loadout may or may not decide; the flag carries that apart from the loadout
        // itself. A null definition is looked up under an empty ID instead of being dereferenced.
        const seatLoadoutChoice l =
            seatTowerLoadout(worldPart, modes, modes.mp.activePlayerID, def != nullptr ? def->ID : "");
        p.seatLoadoutDecides = l.decides;
        p.seatLoadout = l.loadout;
    }
    // Co-op sets the owner even when the seats are not active, which the block above does not. For
    // seat 1 in versus only the block above applies: owner 1, its own loadout, and no mission
    // reserve.
    if (worldPart.gameMode == ModeCoop && (modes.mp.activePlayerID == 0 || modes.mp.activePlayerID == 1)) {
        p.owner = modes.mp.activePlayerID;
        p.coopMissionReserve = def != nullptr && coopTowerUsesMissionReserve(worldPart, coopPart, uint8_t(p.owner), def->ID);
    }
    Tower* t = gameplay::placeTowerCore(worldPart, p, outlet, def, cost, x, y);
    tellWorldReports(worldPart, outlet);
    // The echo and the timeline sample follow the reports and happen only for a tower that was
    // really placed, so a refused placement leaves no trace in either.
    if (t != nullptr) {
        spawnVersusCareerDeploymentEcho(worldPart, *this, t);
        sampleEndScreenTimelineMode(*this, false, true);
    }
    return t;
}
// Lets code that holds only a Scene reference place a tower through the member, so the seat, the
// replay loadout and the reports are handled the same way.
Tower* placeTowerCore(Scene& s, const data::TowerDef* def, int64_t cost, double x, double y) {
    return s.placeTowerCore(def, cost, x, y);
}

// The sale calls back into this scene through the outlet for the refund, the statistics and the
// removal, so the tower should be treated as gone once this returns.
void Scene::sellTower(Tower* t) {
    gameplay::sellTower(worldPart, outlet, t);
    tellWorldReports(worldPart, outlet);
}
void sellTower(Scene& s, Tower* t) { s.sellTower(t); }

void Scene::resetScoreSkill() { gameplay::resetScoreSkill(worldPart); }
void Scene::onScoreSkillWaveStart(const WaveDef& w) { gameplay::onScoreSkillWaveStart(worldPart, wavesPart.waveMgr, w); }
void Scene::advanceScoreSkillWave(double s) { gameplay::advanceScoreSkillWave(worldPart, s); }
void Scene::onScoreSkillWaveCleared() { gameplay::onScoreSkillWaveCleared(worldPart); }
void Scene::applyEndLevelBonuses() { gameplay::applyEndLevelBonuses(worldPart); }
const std::string& Scene::scoreSkillMultText() { return gameplay::scoreSkillMultText(worldPart); }

bool Scene::generateEscalationChoices() { return gameplay::generateEscalationChoices(*this); }
void Scene::recalcEscalationMods() { gameplay::recalcEscalationMods(*this); }
escalationCardLayoutResult Scene::escalationCardLayout() const { return gameplay::escalationCardLayout(*this); }
void Scene::updateEscalationPicker() { gameplay::updateEscalationPicker(*this); }

geom::Vec2 Scene::challengeTowerPos(const data::PrePlacedTower& p) { return gameplay::challengeTowerPos(*this, p); }
bool Scene::isObjectiveMet(data::ObjectiveType type, std::string_view label, std::string_view param) const {
    return gameplay::isObjectiveMet(*this, type, label, param);
}
std::vector<ChallengeObjectiveStatus> Scene::GetChallengeObjectiveStatuses() const {
    return gameplay::GetChallengeObjectiveStatuses(*this);
}
bool Scene::AllChallengeObjectivesMet() const { return gameplay::AllChallengeObjectivesMet(*this); }
void Scene::NotifyChallengeEvent(std::string_view event, std::string_view param) {
    gameplay::NotifyChallengeEvent(*this, event, param);
}
void Scene::startCrescendo(Enemy* boss) { gameplay::startCrescendo(*this, boss); }
void Scene::handleCrescendoCoreReach(Enemy* boss) { gameplay::handleCrescendoCoreReach(*this, boss); }
bool Scene::onCrescendoOverlayDismissed(std::string_view id) {
    return gameplay::onCrescendoOverlayDismissed(*this, id);
}
// The button layout depends on the host part alone, so drawing and input get the same rectangles
// whatever the fight's state.
std::array<std::array<double, 4>, 2> Scene::crescendoButtonRects() const {
    return gameplay::crescendoButtonRects(hostPart);
}
void Scene::updateCrescendoChoice() { gameplay::updateCrescendoChoice(*this); }
void Scene::updateCrescendoHealing(double dt) { gameplay::updateCrescendoHealing(*this, dt); }
void Scene::moveBossToPathFraction(double f) { gameplay::moveBossToPathFraction(worldPart, f); }
void Scene::healRandomTowers(double share) { gameplay::healRandomTowers(worldPart, share); }
double Scene::elapsedSeconds() const { return gameplay::elapsedSeconds(*this); }
void Scene::refreshSoldTowerSnapshots() { gameplay::refreshSoldTowerSnapshots(*this); }
void Scene::accumulateSoldTowerStats(Tower* t) { gameplay::accumulateSoldTowerStats(*this, t); }
std::span<const endTowerResult> Scene::endTowerResultsForType(std::string_view towerID) {
    return gameplay::endTowerResultsForType(*this, towerID);
}
const std::vector<TowerTypeStats>& Scene::getTowerStatsByType() { return gameplay::getTowerStatsByType(*this); }
void Scene::computeZiziduStats(std::vector<ziziduStat>& out) const { gameplay::computeZiziduStats(*this, out); }
void Scene::finalizeStats() {
    gameplay::finalizeStats(*this);
    // A watch earns no synergy experience: its end screen shows the run's.
    if (auto rows = recordedSynergyProgress(*this); rows) {
        // The recorded rows replace those that finalizeStats has just produced, so this must come
        // after it. The text cache is then rebuilt, or the end screen would go on showing the
        // replaced values.
        endRun().endScreen.finalSynergyProgress.assign(rows->begin(), rows->end());
        buildEndScreenTextCache(*this);
    }
}
void Scene::recordLifetimeStats(bool victory) { gameplay::recordLifetimeStats(*this, victory); }
void Scene::loadSelectedHeroForLevel() { gameplay::loadSelectedHeroForLevel(*this); }
std::string Scene::openingHeroTowerID() const { return gameplay::openingHeroTowerID(*this); }
std::string Scene::rogueOpeningHeroTowerID() const { return gameplay::rogueOpeningHeroTowerID(*this); }
int64_t Scene::modifiedTowerCost(const data::TowerDef* def) const { return gameplay::modifiedTowerCost(*this, def); }
void Scene::ensureOpeningHeroCurrency() { gameplay::ensureOpeningHeroCurrency(*this); }
void Scene::initializeHeroTower(Tower* t) { gameplay::initializeHeroTower(*this, t); }
void Scene::onHeroTowerDeployed(Tower* t) { gameplay::onHeroTowerDeployed(*this, t); }
void Scene::refreshTowerRosterSelection() { gameplay::refreshTowerRosterSelection(*this); }
void Scene::rebuildSpatialGrid() { rebuildEnemyGrid(worldPart); }
void Scene::handleDeadEnemy(Enemy* e) { gameplay::handleDeadEnemy(*this, e); }
void Scene::handleEnemyReachedCore(Enemy* e) { gameplay::handleEnemyReachedCore(*this, e); }
void Scene::updateEnemiesSequential(double dt) { gameplay::updateEnemiesSequential(*this, dt); }
void Scene::ensurePathCacheForCount(int64_t layers) { gameplay::ensurePathCacheForCount(*this, layers); }
// A versus root counts its opponent arena's targets with its own.
uint64_t Scene::RenderTargetAllocations() const {
    // The opponent's count goes through this same member, so the recursion ends at a scene whose
    // opponent is null. Two scenes must never name each other as opponents, or it would not end.
    const Scene* o = versusPart.opponent();
    return gameplay::RenderTargetAllocations(hostPart) + (o != nullptr ? o->RenderTargetAllocations() : 0);
}
uint64_t Scene::RenderTargetBytes() const {
    const Scene* o = versusPart.opponent();
    return gameplay::RenderTargetBytes(hostPart) + (o != nullptr ? o->RenderTargetBytes() : 0);
}

}  // namespace hw::gameplay
