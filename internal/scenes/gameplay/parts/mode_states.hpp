#pragma once

// The per-mode states of the scene (campaign, roguelike, LAN, challenges).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "internal/data/challenges.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/save/endless_record.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/parts/sell_aura.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/parts/music_reactive.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"

namespace hw::rogue {
struct RogueEncounterConfig;
}
namespace hw::multiplayer {
class Conn;
struct ProfileSnapshot;
}

namespace hw::gameplay {

class towerRunHooks;
struct stagedSeatProfiles;

// The peer link of a LAN match; the lobby hands it over.
using Conn = multiplayer::Conn;
struct netSession;

// One seat of a two-seat match: 0 the host's, 1 the guest's. The seat's
// currency is the source of truth while seats exist; the scene's working
// currency holds the acting seat's.
struct playerSeat {
    uint8_t ID = 0;
    std::string Name;
    std::array<uint8_t, 4> Color{};
    int64_t Currency = 0;
    int64_t MatchCurrencySpent = 0;
    std::unordered_set<std::string> MatchTowerTypes;  // the types the seat placed this match
    // The seat's own tallies: the score of the kills it landed (the host's
    // frames carry both seats'), and the abilities and Reprises it used (the
    // last two swapped with the match's).
    int64_t Score = 0;
    int64_t MatchAbilityUses = 0, MatchReprisesUsed = 0;
    // The seat's ARIA, swapped with the scene's working slots.
    std::array<ARIAAbility, 4> AriaAbilities{};
    data::StarUpgradeSet AriaUpgrades;
    int64_t AriaTargetingSlot = -1;
    bool AriaFirewallPlacing = false;
    geom::Vec2 AriaFirewallStart;
    // Local two-seat play: the seat's own Reprise, swapped into the scene's
    // active one; a connected match shares the scene's.
    std::unique_ptr<::hw::gameplay::RepriseState> RepriseState;
    // A networked seat's Reprise: the scene's rewind state is shared, the uses
    // and cooldown are the seat's.
    int64_t RepriseUsesRemaining = 0;
    double RepriseCooldown = 0;
    int64_t RepriseTier = 0;
    double RepriseMaxCooldown = 0;
    // The seat's star and mastery modifiers, swapped with the working ones:
    // the scene's at entry, neutral with staged profiles and in versus.
    data::TowerStarMods StarMods;
    data::MasteryPerkMods MasteryPerks = data::DefaultMasteryPerkMods();
    // From the seat's staged profile and Command Suite (co-op with profiles):
    // the suite's hero and the tower types the seat places with, each with
    // an empty loadout. With staged profiles a tower the seat places takes
    // its entry, and a type without one is not placed.
    std::string SelectedHero;
    std::map<std::string, towerEncounterLoadout, std::less<>> TowerLoadouts;
    // The staged profile as its Command Suite resolved it, cleaned; none
    // without staged profiles or when the claim does not resolve.
    std::shared_ptr<const multiplayer::ProfileSnapshot> Profile;
    // The seat's selection, swapped with the working one, so two local
    // seats never share a tower choice or an open upgrade panel.
    std::string SelectedTower;
    towerRef SelectedPlaced;
    std::vector<towerRef> SelectedTowers;  // room for 512
    bool ShowingUpgradeUI = false;
};

// A seat's last placement, which it may take back within 3 seconds.
struct seatUndoRecord {
    uint32_t tower = 0;
    double placedTime = 0;
    int64_t cost = 0;
    double buttonTimer = 0;
};

struct multiplayerState {
    Conn* conn = nullptr;
    // Keeps the lobby's connection alive for the match, when it shares it.
    std::shared_ptr<Conn> connOwner;
    // Seats exist from entry in modes 7 and 16 until the encounter is released.
    bool seatsReady = false;
    std::array<playerSeat, 2> players{};
    // The seat loaded into the working fields; above 1: none.
    int64_t activePlayerID = 0;
    std::array<seatUndoRecord, 2> undoByPlayer{};
    // Set while a command from the network is placing a tower.
    bool applyingNetworkPlacement = false;
    uint8_t tickCounter = 0;  // the host's frame cadence
    // The net room's own records (net/session.hpp): queues, frames, counts.
    std::shared_ptr<netSession> session;
    bool isHost = false;
    int64_t seed = 0;
    int64_t matchKind = 0;
    int64_t versusBotDifficulty = 0;
    bool profilesConfigured = false;
    // The lobby's sanitised profiles of both seats, kept across encounters.
    std::shared_ptr<stagedSeatProfiles> profiles;
    std::string mapMode;
    uint64_t encounterSerial = 0;
    bool preserveConnection = false;
    std::string coopSessionID;
    double worldOriginX = 300, worldOriginY = 70, worldScaleX = 0, worldScaleY = 0;
    // The leave control the last frame drew (width 0: none); a click or new touch inside leaves the match.
    double leaveBtnX = 0, leaveBtnY = 0, leaveBtnW = 0, leaveBtnH = 0;
};

// The scripted finale of the last boss.
struct crescendoState {
    int64_t cycle = 0;
    int64_t choice = 0;  // 0 none yet, 1 yes, 2 no
    bool choiceUI = false;
    bool allCorrupt = false;
    bool healing = false;
    int64_t healCycle = 0;
    double healTimer = 0;
    bool finale = false;
};

// A tutorial challenge's definition and the state of its objectives.
struct challengeState {
    std::optional<data::ChallengeDef> def;
    int64_t step = 0;
    double pulse = 0, timer = 0;
    bool rewardGiven = false;
    bool abilityUsed = false;
    bool synergyActive = false;
    bool soldTower = false;
    bool upgradedTower = false;
    std::unordered_set<std::string> placedTowers;
    int64_t livesAtStart = 0;
    int64_t livesLost = 0;
};

struct ChallengeObjectiveStatus {
    std::string Label;
    bool Completed = false;
};


// Where the escalation picker's cards sit: the row is centred on the screen
// and hangs below the top of the game area.
struct escalationCardLayoutResult {
    double cardW = 0, cardH = 0, gap = 0, startX = 0, startY = 0;
    // Above 100 % the rows part by what their text grows: the name's line,
    // the tallest description past its two lines at 100 %, the small lines.
    double nameGrow = 0, descGrow = 0, smallGrow = 0;
    double screenW = 1920;  // the row is centred on the screen, not the game area
};

// The escalation mode's cards: the ones taken and the ones on offer.
struct escalationState {
    std::vector<const data::EscalationModifier*> active;
    std::array<const data::EscalationModifier*, 3> choices{};
    bool picking = false;
    int64_t pickedForWave = 0;
    bool showPurge = false;
    bool completed = false;  // wave 20 reached with cards on offer
    int64_t score = 0;
    double multiplier = 0;
    bool phoneInspect = false;   // the phone's read-only sheet of active modifiers is open
    phoneEscalationState phone;  // the phone picker's sheet
};

// The roguelike run's modifiers inside the encounter.
struct rogueState {
    // The configuration in force, taken over from the pending one at entry;
    // none outside a roguelike encounter.
    std::shared_ptr<rogue::RogueEncounterConfig> encounterCfg;
    double crescendoBuff = 0;
    double cacophonyDmgBuff = 0;
    double cacophonyTimer = 0;
    // The run's encounter configuration as the opening hero reads it.
    bool hasEncounterCfg = false;
    // A recording watched back: the fight reads its run and hands nothing back.
    bool watched = false;
    std::vector<std::string> allowedTowers;
    std::vector<std::string> runTowers;
    int64_t heroXP = 0;
    // The configuration's run modifiers; none until a roguelike run fills them.
    std::vector<std::string> relics;
    double difficulty = 0, currencyMult = 0;

    // What the run's relics count and time inside one fight; the entry resets them.
    double groundFireMult = 0;
    double armorPierceBonus = 0;
    int64_t fortifiedCharges = 0;
    int64_t emergencyShieldCharges = 0;
    double bonusCritChance = 0;
    int64_t waveIntelRange = 0;
    bool secondWindAvailable = false;
    int64_t secondWindLives = 0;
    int64_t killsSinceHeal = 0;
    int64_t momentumStacks = 0;
    int64_t waveShieldsLeft = 0;
    int64_t encounterKills = 0;
    int64_t waveKillsSincePrev = 0;
    int64_t comboCount = 0;
    double comboResetTimer = 0;
    int64_t wavesCleared = 0;
    double waveStartElapsed = 0;
    double eliteRageTimer = 0;
    double lifeLossBuffTimer = 0;
    double alphaStrikeTimer = 0;
    double stasisFreezeTimer = 0;
    double stasisFreezeActive = 0;
    double extraProjectileTimer = 0;
    int64_t wavesClearedForAria = 0;
    bool supernovaFired = false;
    std::vector<sellAura> sellAuras;  // reserved at entry
    double randomMutationTimer = 0, randomMutationDmgMult = 1, randomMutationActiveFor = 0;
    double driveTimer = 0, driveBuffMult = 1, driveBuffFor = 0;
    int64_t recursiveCascadeCounter = 0;
    EnemyRef apexTarget;
    double apexTimer = 0;
    bool apexFiredThisWave = false;
    bool omegaApplied = false;
    // The relics' own grid queries: a hook may run inside a caller's walk of
    // the shared query buffer.
    std::vector<int> queryScratch;
    // The run's answers to the tower and projectile code are the World's
    // (World::runHooks): a reset of this state frees nothing they point at.
};

// The states of the modes that run inside an encounter.
struct sceneModeStates {
    // Two-seat play.
    multiplayerState mp;
    int64_t localPlayerID = 0;
    int64_t selectedDifficulty = 0;
    struct {
        LevelDef def;
        std::vector<WaveDef> waves;
        bool hasDef = false;
        std::string id;
        double speedMult = 0;
        int64_t bossFreq = 0;
        std::vector<std::string> enabledEnemies;
        int64_t diffScore = 0;
        int64_t baseWaveCount = 0;
        int64_t xpAwarded = 0;  // the experience a won level gave; custom levels give none
        std::vector<std::string> allowedTowers;  // the level's build list; empty: the profile's
        int64_t maxUpgrade = -1;
        int64_t maxSkillTier = -1;
        std::map<std::string, std::vector<std::string>, std::less<>> allowedSkills;
    } custom;
    std::optional<data::GauntletDef> gauntletDef;
    int64_t gauntletLevelIndex = 0;
    int64_t endlessGateIndex = -1;
    int64_t endlessGateThreshold = 0;
    int64_t pendingEndlessSnapshotTowers = -1;  // -1: no snapshot pending
    // The saved endless run the next entry resumes, and the daily trial the
    // hub showed (the entry reads the clock only without one).
    std::optional<save::EndlessSaveData> pendingEndlessSnapshot;
    std::optional<save::EndlessSaveData> resumedEndlessRun;  // this encounter's, for its replay
    save::EndlessSaveData endlessSnapshotScratch;  // every snapshot of the run overwrites it
    std::optional<data::DailyTrialConfig> pendingDailyConfig;
    // The music-generated level of mode 11 and the song's bytes it came from.
    struct {
        LevelDef level;
        std::vector<WaveDef> waves;
        std::shared_ptr<const std::vector<std::byte>> song;
        bool set = false;
        // The song's 48 kHz PCM to play and its analysis, one sample per tick.
        std::shared_ptr<const std::vector<std::byte>> pcm;
        std::shared_ptr<const std::vector<musicSample>> timeline;
    } synesthesiaCfg;
    // The date of the daily trial being played; its record is kept under it.
    std::string dailyTrialDate;
    // Heroes, roster and selection.
    std::string selectedHeroID;
    data::TowerStarMods starMods;
    challengeState challenge;
    crescendoState crescendo;
    escalationState escalation;
    rogueState rogue;
    // The roguelike scene's fight for the next entry, and the one in force (kept across a restart).
    std::shared_ptr<rogue::RogueEncounterConfig> pendingRogueEncounter;
    std::shared_ptr<rogue::RogueEncounterConfig> rogueEncounterInForce;
    std::vector<const data::EscalationModifier*> escalationCandidates;
};

}  // namespace hw::gameplay
