#pragma once

// The formed synergies of an encounter and the storage the rebuild reuses:
// records, one arena of tower references cut into windows, the type buckets
// and the group search's scratch. All of it is sized before play and emptied
// in place by every rebuild.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"
#include <memory>

namespace hw::data {
struct SynergyDef;
}

namespace hw::gameplay {

struct Tower;
struct World;

// The upgraded synergies the towers ask about on every shot or tick: a key
// stands for its identifier, and the rebuild settles each key's answer once.
enum class plusSynergy : uint8_t {
    chainReaction,
    chaosEngine,
    conductorsBaton,
    convergentBeam,
    cryogenicLock,
    executionProtocol,
    frozenPrism,
    frozenSymphony,
    perpetualEngine,
    tempoNetwork,
    toxicRefraction,
    orbitalStrike,
    shatteredDefenses,
    suppressionBarrage,
    gravityTrap,
    count
};

constexpr std::array<std::string_view, size_t(plusSynergy::count)> plusSynergyIDs{
    "chain_reaction", "chaos_engine",  "conductors_baton", "convergent_beam",  "cryogenic_lock",
    "execution_protocol", "frozen_prism", "frozen_symphony", "perpetual_engine", "tempo_network",
    "toxic_refraction", "orbital_strike", "shattered_defenses", "suppression_barrage", "gravity_trap"};

constexpr std::string_view plusSynergyID(plusSynergy which) { return plusSynergyIDs[size_t(which)]; }

struct activeSynergy {
    const data::SynergyDef* Def = nullptr;
    int64_t first = 0, count = 0;  // the window of the arena
    bool IsPlus = false;
    // Resolved from Def when the record takes it.
    synergyKind Kind = synergyKind::none;
    complexSynergy Complex = complexSynergy::none;
};

struct synergyTypeBucket {
    std::string_view type;
    std::vector<Tower*> towers;
};

// The profile's synergy progress: an optional ability of the save manager.
// Without it every synergy is at level 1, none is upgraded and nothing is
// earned or remembered.
class synergyProgressStore {
public:
    virtual ~synergyProgressStore() = default;
    virtual int64_t GetSynergyXP(std::string_view id) = 0;
    virtual void AddSynergyXP(std::string_view id, int64_t xp) = 0;
    virtual bool IsSynergySeen(std::string_view id) = 0;
    virtual void MarkSynergySeen(std::string_view id) = 0;
    virtual bool IsSynergyPlusSeen(std::string_view id) = 0;
    virtual void MarkSynergyPlusSeen(std::string_view id) = 0;
    virtual bool IsFirstEvolutionTutorialSeen() = 0;
    // The identifiers of the equipped evolution paths in force.
    virtual std::vector<std::string> GetActiveEquippedPathIDs() = 0;
};

// The achievements that synergies unlock. Optional: none, nothing reported.
class synergyAchievementSink {
public:
    virtual ~synergyAchievementSink() = default;
    virtual void OnSynergyDiscovered(std::string_view id) = 0;
    virtual void OnSynergyPlusUnlocked(std::string_view id) = 0;
};

// What the scene decides about synergies when an encounter is built.
struct synergyEncounterRules {
    synergyProgressStore* store = nullptr;
    synergyAchievementSink* achievements = nullptr;
    bool earnsXP = false;       // the mode earns synergy XP, no replay, no performance test
    bool marksSeen = false;     // not the performance test, co-op or versus
    bool twoSeat = false;       // co-op or versus: no announcement, no upgrade discovery
    bool replay = false;
    bool networked = false;     // a network connection is attached
    bool tutorialChallenge = false;
    // The wave director's boss-entrance flag: no announcement while it plays.
    const bool* bossEntrance = nullptr;
    // The scene's game speed, which a discovery slows at once; none (a bare
    // World): the card's first step slows it.
    double* gameSpeed = nullptr;
    // The missile lesson's flag: what forms while it holds the game is
    // announced once it is over, not over its panel and its hold.
    const bool* lessonActive = nullptr;
    // The replay header's synergy levels, when the header carries them; the
    // flag says whether they decide the level bonus (format above 1 or a map).
    const std::map<std::string, int64_t>* replayLevels = nullptr;
    bool replayLevelsDecideBonus = false;
    // Evolution paths: none in the modes that have none; a replay's snapshot
    // (version 1: its list, other versions: none) or, without one, the profile's.
    bool evolutionAllowed = false;
    int64_t evolutionSnapshotVersion = 0;
    const std::vector<std::string>* replayEvolutionPaths = nullptr;
};

// The announcement card of a newly formed (or newly upgraded) synergy.
struct synergyBadgeState {
    bool active = false;
    const data::SynergyDef* synergy = nullptr;
    bool plus = false;  // the discovery is of the synergy's plus form
    std::vector<Tower*> towers;  // the badge storage, sized before play
    double timer = 0;
    double preSpeed = 0;
    bool dismissing = false;
    double fadeOut = 0;
    // Shown since the scene last stepped the card: its slow-down is still due.
    bool speedPending = false;
};

// One queued announcement: a definition and whether it is its upgrade.
struct synergyAnnouncement {
    const data::SynergyDef* def = nullptr;
    bool plus = false;
};

// The five complex synergies' running state; every rebuild clears it whole.
struct complexSynergyState {
    bool ConvergenceActive = false;
    std::pair<int64_t, int64_t> ConvergenceTowers{};  // windows of the arena
    bool ExtinctionActive = false;
    std::pair<int64_t, int64_t> ExtinctionTowers{};
    double ExtinctionTimer = 0;
    bool DeadZoneActive = false;
    std::pair<int64_t, int64_t> DeadZoneTowers{};
    geom::Vec2 DeadZoneCenter;
    double DeadZoneRadius = 0;
    bool PerpetualActive = false;
    std::pair<int64_t, int64_t> PerpetualTowers{};
    bool OmegaActive = false;
    std::pair<int64_t, int64_t> OmegaTowers{};
    double ExtinctionKillChainTimer = 0;
    int64_t ExtinctionKillChainStacks = 0;
    double PerpetualEngineIncomeTimer = 0;
    int64_t PerpetualEngineLastUpgrade = 0;
    uint8_t PerpetualEngineUpgradeOwner = 0;
};

// One nexus buff offered to a target tower.
struct nexusContribution {
    Tower* nexus = nullptr;
    int64_t nexusIndex = 0;
    double dmgBuff = 1, rateBuff = 1, rngBuff = 1;
    double score = 0;
    double distSq = 0;
};

class towerSynergyView;
using synergyViewHandle = std::unique_ptr<towerSynergyView, void (*)(towerSynergyView*)>;

struct synergyState {
    synergyState() = default;
    synergyState(const synergyState&) = delete;
    synergyState& operator=(const synergyState&) = delete;

    std::vector<activeSynergy> records;
    std::vector<Tower*> arena;
    std::vector<synergyTypeBucket> buckets;  // one per tower type, in first-seen order
    std::vector<std::pair<Tower*, int64_t>> candidates;  // (tower, slot) of the group search
    std::vector<Tower*> picked;
    int64_t admissionSkipped = 0;

    complexSynergyState complex;
    // By definition index (content order): upgraded records exist.
    std::vector<bool> plusActive;
    int64_t plusActiveCount = 0;
    // By key: the same answer as the definition's entry above.
    std::array<bool, size_t(plusSynergy::count)> plusKeys{};
    bool pulsePropagatesNexus = false;

    // Nexus buffs: three slots per target, offers per target, kept per nexus.
    std::vector<nexusContribution> nexusContributions;
    std::vector<int64_t> nexusContributionCounts, nexusSelectedCounts;
    // The summed capacity of the pooled towers' buffed lists, taken when the
    // lists are sized or one grows, for the tower arena it was taken over.
    struct buffedCapacity {
        int64_t sum = 0;
        const Tower* arena = nullptr;
        size_t arenaSize = 0;
    } nexusBuffedCapacity;

    // Levels by definition index, read from the profile (or the replay) at
    // entry and after every award, so formation never asks the profile.
    synergyEncounterRules rules;
    std::vector<double> levelBonus;
    std::vector<uint8_t> isPlus;
    std::vector<int64_t> savedLevels;
    std::vector<uint8_t> seen, plusSeen;
    bool firstEvolutionTutorialSeen = true;
    std::vector<int64_t> runStartXP;  // by definition index; empty: no snapshot
    bool runStartTaken = false;
    // Per tower ID: its total damage when the current wave started.
    std::unordered_map<uint32_t, double> waveDmgSnapshot;
    synergyBadgeState badge;
    std::vector<synergyAnnouncement> pending;  // announcements waiting for the card
    double evolutionTutorialTimer = 0;
    // By row of the evolution table: the row's path is active.
    std::vector<bool> evolutionRows;
    bool anyEvolutionPath = false;
    std::vector<std::string> activePathIDs;  // every active path, stat rows or not
    // The hooks' own grid results: a splash hit calls them mid-walk of the shared buffer.
    std::vector<int> hookQuery;

    // The towers' view of this state, made once when storage is prepared.
    synergyViewHandle view{nullptr, nullptr};
};

}  // namespace hw::gameplay
