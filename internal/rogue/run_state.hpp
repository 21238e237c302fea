#pragma once

// The one live record of a roguelike run and its conversion to and from the
// save record the profile keeps under "active_rogue_run".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/map.hpp"
#include "internal/rogue/types.hpp"
#include "internal/save/records.hpp"

namespace hw::rogue {

inline constexpr int64_t heatCap = 30;

struct RunState {
    int64_t Seed = 0;
    // The run's own generator: map, drafts, rewards, shop, events, dialogue
    // and encounters draw from it. Never saved.
    std::unique_ptr<data::RandomSource> RNG;
    ArchetypeID Archetype = ArchetypeID::OVERTURE;
    int64_t StartTime = 0;
    std::optional<NodeMap> Map;
    int64_t CurrentNodeID = -1;
    int64_t Act = 0;
    std::vector<std::string> Towers;
    std::unordered_map<std::string, std::vector<std::string>> Skills;
    std::unordered_map<std::string, std::string> TowerModes;
    std::vector<std::string> Relics;
    std::vector<std::string> Cards;
    int64_t HeroXP = 0;
    int64_t StarterRerollsLeft = 0;
    int64_t DraftRerollsLeft = 0;
    int64_t CardRarePity = 0;
    int64_t EventRerollsLeft = 0;
    int64_t EmergencyShieldCharges = 0;
    int64_t Lives = 15;
    int64_t MaxLives = 15;
    int64_t Currency = 0;
    int64_t MetaShards = 0;
    std::unordered_map<std::string, bool> SeenEvents;
    rogue::EventMods EventMods;
    bool StoryEventShownThisRun = false;
    std::optional<ContractInstance> ActiveContract;
    int64_t Score = 0;
    int64_t EnemiesKilled = 0;
    int64_t NodesCompleted = 0;
    int64_t ElitesDefeated = 0;
    int64_t BossesDefeated = 0;
    int64_t RestNodesUsed = 0;
    std::string LastTemplateName;
    std::vector<std::string> RecentLayoutTags;
    int64_t AscensionLevel = 0;
    int64_t Heat = 0;
    int64_t HeatPeak = 0;
    std::vector<AppliedMutation> Mutations;
    double CrescendoBuff = 0;
    double MotifCooldownBonus = 0;
    bool SecondWindUsed = false;
    std::optional<EncounterResult> LastResult;

    void ResetActResources(int64_t eventRerolls, int64_t emergencyShields);
    bool HasTower(std::string_view id) const;
    void AddTower(std::string_view id);
    // Appends the skill (no duplicate check); an alternate-mode skill sets the
    // tower's firing mode.
    void AddSkill(std::string_view towerID, std::string_view skillID);
    bool HasRelic(std::string_view id) const;
    // Adds the relic once; bonus lives first (within the old ceiling), then a
    // raised ceiling, then a lowered one (never below 1).
    void AddRelic(std::string_view id);

    // The deck: unknown card IDs are skipped; AddCard appends a catalogue
    // card the deck does not hold yet, RemoveCard the first occurrence.
    bool HasCard(std::string_view id) const;
    bool HasCardWithTag(std::string_view tag) const;
    void AddCard(std::string_view id);
    bool RemoveCard(std::string_view id);

    // Heat: the actual increase or decrease, 0 for an amount of 0 or less.
    int64_t AddHeat(int64_t amount);
    int64_t VentHeat(int64_t amount);

    // Before the first node: only row 0 of the current act may be entered;
    // afterwards the current node's children.
    bool CanEnterNode(int64_t id) const;

    // The run half of the save record; the screen fields stay zero.
    save::RogueSaveData ToSaveData() const;
};

// A new run: 15/15 lives, no map, nothing drawn from the new generator.
RunState NewRunState(int64_t seed, ArchetypeID archetype);

// Rebuilds a run from its record. The generator is a fresh one seeded with
// the record's seed, positioned after the map steps are replayed.
// A field out of range is clamped and a tower or relic this build lacks is
// dropped, each logged with the file (source) and the field.
RunState FromSaveData(const save::RogueSaveData& rec, std::string_view source = "the saved run");

// The range loaded counters are kept in: currency, lives and the like are
// taken as at least 0 and at most this.
inline constexpr int64_t savedCounterCap = 1'000'000'000;

// Lengths a played run stays far inside: a loaded list is cut to this, and a
// map of more nodes is rebuilt from the seed, so a damaged file can neither
// stall the load nor every frame that walks the lists.
inline constexpr size_t savedListCap = 256;
inline constexpr size_t savedMapNodeCap = 1024;

}  // namespace hw::rogue
