#pragma once

// The tower side of the encounter record: prepared loadouts, the tempo pulse
// windows, the shared frost map, the prism field bounds and the last
// placement that may still be undone.

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/world/frost_stacks.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::data {
struct MasteryPerkMods;
struct TowerStarMods;
}

namespace hw::gameplay {


struct Enemy;
struct Tower;
class heroXPStore;

// What a newly placed tower of one type receives.
struct towerEncounterLoadout {
    std::vector<data::SkillID> skills;
    int64_t activeMode = 0;
    std::vector<int64_t> availableModes;  // the base mode 0 first; empty without unlocked modes
    bool manualTargeting = false;
    int64_t targetMode = 0;
    int8_t targetFilter = 0;
};

// The profile's choices per tower type. An optional ability of the save
// manager: without it new towers get no skills and no modes.
class towerLoadoutSource {
public:
    virtual ~towerLoadoutSource() = default;
    virtual std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view tower) = 0;
    // Empty for none.
    virtual std::string GetActiveMode(std::string_view tower) = 0;
    virtual std::vector<std::string> GetUnlockedModes(std::string_view tower) = 0;
    virtual bool IsManualTargetingUnlocked(std::string_view tower) = 0;
    // (target mode, target filter)
    virtual std::pair<int64_t, int8_t> GetTargetingMode(std::string_view tower) = 0;
};

// One visual event for a networked guest, as the wire carries it.
struct towerVisualEvent {
    uint8_t Type = 0;
    uint8_t Data = 0;
    uint16_t Extra = 0;
    float X = 0, Y = 0;
    uint8_t R = 0, G = 0, B = 0, Pad = 0;
};


// The roguelike run's relics as tower hits meet them. Without a run the
// hooks answer neutrally.
class towerRunHooks {
public:
    virtual ~towerRunHooks() = default;
    virtual double DamageModifier(const Enemy* e) = 0;
    // (critical, damage) after the relics' first-hit effects.
    virtual std::pair<bool, double> FirstHitEffects(Tower* t, Enemy* e, bool crit, double damage) = 0;
    // The same for a projectile's hit, which crits by its own multiplier.
    virtual std::pair<bool, double> ProjectileFirstHitEffects(double critMultiplier, Enemy*, bool crit, double damage) {
        (void)critMultiplier;
        return {crit, damage};
    }
    virtual void PostDamageEffects(Enemy* e, double dealt) = 0;
    // The relic that poisons what the towers slow.
    virtual bool PoisonOnSlow() = 0;
    // The chance that a shot is mirrored (0: no mirror relic).
    virtual double MirrorShot() = 0;
    // One more projectile per trigger at 60 percent damage.
    virtual bool QuicksilverArrayEnabled() = 0;
    // A tower placed in the fight, before its stats are computed: the run's
    // mutations and relic bonuses for its type.
    virtual void TowerPlaced(Tower*) {}
};

// The live music analysis as towers read it: the beat window, band energies
// (0 to 1) and detected beats. An optional ability of the audio player;
// without it towers play as if no music were running.
class towerMusicView {
public:
    virtual ~towerMusicView() = default;
    virtual double BeatBonusWindow() = 0;
    virtual double BassEnergy() = 0;
    virtual double MidEnergy() = 0;
    virtual double TrebleEnergy() = 0;
    // Asked once per tempo tower per tick; answering has no side effect.
    virtual bool BeatDetected() = 0;
};

// The formed synergies as towers read them. Without a view no synergy is formed.
// The co-op links and the Switchyard Gunner's bonus on the towers' co-op
// multipliers, after the synergies and before the stats are recomputed.
class towerCoopLinks {
public:
    virtual ~towerCoopLinks() = default;
    virtual void ApplyLinks(World& w) = 0;
    // The operation's build zones: whether the seat may build at the point
    // (a zone of its own or a shared one, edges included; none: nowhere).
    virtual bool InsideBuildZone(uint8_t seat, double x, double y) const = 0;
    // A drone's mark or spotting left on an enemy as the seat's setup (a mark).
    virtual void MarkSetup(Enemy&, int64_t seat, uint32_t towerID, double potency, double seconds) {
        (void)seat, (void)towerID, (void)potency, (void)seconds;
    }
    // The seat's share of a base reward: the base with a valid command suite, else by its stars.
    virtual int64_t SeatCurrencyReward(int64_t seat, int64_t base) const {
        (void)seat;
        return base;
    }
};

class towerSynergyView {
public:
    virtual ~towerSynergyView() = default;
    // An upgraded synergy by its identifier ("chain_reaction", "frozen_prism", ...).
    virtual bool SynergyPlusActive(std::string_view name) = 0;
    // The same question by key; a view without a lookup of its own asks by identifier.
    virtual bool SynergyPlusKeyActive(plusSynergy which) { return SynergyPlusActive(plusSynergyID(which)); }
    // A formed synergy lets tempo pulses propagate through nexus towers.
    virtual bool TempoPulsePropagatesNexus() = 0;
    // The synergy side's own reaction to a tempo pulse of a seat's tower.
    virtual void OnPerpetualTempoPulse(int64_t ownerSeat) = 0;
};

// Player actions on towers as replays record them and peers receive them.
class towerActionSink {
public:
    virtual ~towerActionSink() = default;
    // Action type 0: a tower of `type` placed at (x, y) with its new number.
    virtual void SendPlaceAction(std::string_view type, double x, double y, uint32_t towerID) = 0;
};

// A roguelike fight's skills and modes per tower type, copied from its run at
// entry: while in force they, not the profile, equip new towers and mode
// switches (a type the run lists no skills for gets none).
struct towerRunLoadouts {
    bool inForce = false;
    std::unordered_map<std::string, std::vector<data::SkillID>> skills;
    std::unordered_map<std::string, std::string> modes;
};

// The placement the player may still take back.
struct undoRecord {
    towerRef tower;  // null once the tower has left the field
    double placedTime = 0;  // on the simulation's clock
    int64_t cost = 0;
    double buttonTimer = 0;
};

// What selling refunds beyond the encounter's mastery perks: the seats' own
// perks in two-seat play, the run's refund relic and the salvage tariff
// anomaly. The modes that have them fill these at entry; neutral otherwise.
struct towerSaleTerms {
    std::array<const data::MasteryPerkMods*, 2> seatPerks{};
    // The seats' own star upgrades, which scale what a seat earns outside co-op's command suites.
    std::array<const data::TowerStarMods*, 2> seatStars{};
    // The seats' purses in two-seat play and which seat the scene's currency
    // mirrors; none in single-seat play.
    std::array<int64_t*, 2> seatCurrency{};
    const int64_t* activeSeat = nullptr;
    double relicRefund = 0;
    bool salvageTariff = false;
    double salvageTariffIntensity = 0;
};

struct towerSideState {
    int64_t tempoPulseStride = 0;
    std::unordered_map<std::string, towerEncounterLoadout, data::IDHash, data::IDEqual> towerLoadouts;
    bool loadoutsPrepared = false;
    std::unique_ptr<frostStackMap> heroFrostStacks;
    std::vector<const Tower*> pulsedSet;  // scratch of one pulse; reserved before play
    std::vector<Tower*> relayNexi;        // the nexus towers one pulse relays through; reserved with it
    double prismBoundsMinX = 0, prismBoundsMinY = 0, prismBoundsMaxX = 0, prismBoundsMaxY = 0;
    bool prismAnyUltActive = false;
    int64_t prismParticleCount = 0;
    undoRecord undo;
    int64_t towersBuiltThisWave = 0;
    uint64_t sentinelPinEpoch = 0;  // passes of sentinel ultimates
    // Whether anything shows the side's particles and warp impulses: without
    // it the side posts none.
    bool effectsShown = false;
    // The host's visual events for the next state frame, while it mirrors
    // them to a guest: at most 200, the room taken when mirroring starts.
    bool mirrorVisuals = false;
    std::vector<towerVisualEvent> mirrored;
    towerRunHooks* run = nullptr;
    towerRunLoadouts runLoadouts;
    std::vector<int> chainScratch;  // the chain-lightning arc's query; reserved before play
    // What a shot that cannot target flyers deals to one in a run (0: 0.3).
    double groundFireMult = 0;
    towerMusicView* music = nullptr;  // discovered on the audio player at entry
    towerActionSink* actions = nullptr;
    towerSynergyView* synergies = nullptr;
    towerCoopLinks* coopLinks = nullptr;  // the co-op mode's only
    synergyState synergy;
    heroXPStore* heroXP = nullptr;  // discovered on the save manager at entry
    // The co-op seats' profiles are configured (the scene's own flag); heroes then grow from play alone.
    const bool* coopSeatProfiles = nullptr;
    // A roguelike encounter's hero experience from its configuration; below 0 outside one.
    int64_t runHeroXP = -1;
    // Hero experience of heroes that left the field, by hero, for the end of the level.
    std::array<int64_t, 5> heroXPBanked{};
    towerSaleTerms sale;
    // Towers made before the freeze, outside the arena.
    std::vector<std::unique_ptr<Tower>> ownedTowers;
};

}  // namespace hw::gameplay
