#pragma once

// The collaborators of the roguelike scene, each seen through the few
// operations the scene calls. Start-up installs them; every one may be
// absent, and the scene then reads zero, false or empty and skips writes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "internal/achievement/manager.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/waves.hpp"
#include "internal/game/scene.hpp"
#include "internal/rogue/types.hpp"
#include "internal/save/ledger_types.hpp"
#include "internal/save/records.hpp"

namespace hw::shapes {
class AudioManager;
}  // namespace hw::shapes

namespace hw::rogue {
struct RogueEncounterConfig;
struct RunState;
}  // namespace hw::rogue

namespace hw::roguescene {

// The game host.
class SceneSetter {
public:
    virtual ~SceneSetter() = default;
    // The hub opens on its roguelike tab the next time it is shown.
    virtual void SetReturnToRogue() = 0;
    virtual void SetScene(game::SceneID id) = 0;
};

// The gameplay scene: plain settings and the encounter its next entry takes over.
class LevelSetter {
public:
    virtual ~LevelSetter() = default;
    virtual void SetDifficulty(int64_t d) = 0;
    virtual void SetLevel(int64_t l) = 0;
    virtual void SetMode(int64_t m) = 0;
    virtual void SetRogueEncounter(const rogue::RogueEncounterConfig& cfg) = 0;
};

// The LevelSetter of a scene that has the four setters by these names.
template <class G>
class LevelSetterOf final : public LevelSetter {
public:
    explicit LevelSetterOf(G& g) : g(g) {}
    void SetDifficulty(int64_t d) override { g.SetDifficulty(d); }
    void SetLevel(int64_t l) override { g.SetLevel(l); }
    void SetMode(int64_t m) override { g.SetMode(m); }
    void SetRogueEncounter(const rogue::RogueEncounterConfig& cfg) override { g.SetRogueEncounter(cfg); }

private:
    G& g;
};

class AudioManager {
public:
    virtual ~AudioManager() = default;
    virtual void PlayMusic(int64_t track) = 0;
    virtual void PlaySound(int64_t sound) = 0;
    // The waveform band's source; null when this manager offers none.
    virtual shapes::AudioManager* Waveform() { return nullptr; }
};

// A staged replay of a bookmarked seed.
struct StagedReplay {
    int64_t Seed = 0;
    int64_t Archetype = 0;
    int64_t ClearCount = 0;
};

// Optional on a SaveManager: the profile's photosensitive setting, which the
// scene hands to the UI toolkit when it is given the manager.
class photosensitiveSetting {
public:
    virtual ~photosensitiveSetting() = default;
    virtual bool IsPhotosensitiveMode() = 0;
};

// The active profile's roguelike side, in the order the profile keeps it.
// The operations no screen of the scene calls answer empty on a host without them.
class SaveManager {
public:
    struct RogueStats {
        int64_t Runs = 0, Wins = 0, BestScore = 0, BestAct = 0;
    };

    virtual ~SaveManager() = default;
    virtual void AddRogueArchetypeMastery(int64_t archetype, int64_t xp) = 0;
    virtual void AddRogueDataShards(int64_t amount) = 0;
    virtual void AppendRogueAnomalyEncounter(const save::SavedAnomalyEncounter& e) = 0;
    virtual void ClaimRogueAscensionMilestone(int64_t level) = 0;
    virtual void ClearActiveRogueRun() = 0;
    virtual std::optional<StagedReplay> ConsumeRogueReplay() = 0;
    virtual void DiscoverRogueCard(const std::string& id) = 0;
    virtual void DiscoverRogueRelic(const std::string& id) = 0;
    virtual std::optional<save::RogueSaveData> GetActiveRogueRun() = 0;
    virtual int64_t GetCrystals() { return 0; }
    virtual int64_t GetRogueArchetypeMastery(int64_t archetype) = 0;
    // A copy of the per-archetype run totals; an archetype with none is absent.
    virtual std::unordered_map<int64_t, save::RogueArchetypeStat> GetRogueArchetypeStats() = 0;
    virtual int64_t GetRogueArchetypeStoryStep(int64_t archetype) = 0;
    virtual int64_t GetRogueAscensionLevel() = 0;
    virtual std::optional<std::unordered_map<std::string, bool>> GetRogueCardsDiscovered() { return std::nullopt; }
    virtual std::optional<save::RogueCrossoverAbilitySel> GetRogueCrossoverAbility() = 0;
    // The profile's data shards; a host without one answers nothing.
    virtual std::optional<int64_t> GetRogueDataShards() { return std::nullopt; }
    virtual std::string GetRogueInheritedRelicID() = 0;
    // The length of the chain of continued runs.
    virtual int64_t GetRogueOuroborosAsc() { return 0; }
    // Null when no relic was ever discovered.
    virtual std::optional<std::unordered_map<std::string, bool>> GetRogueRelicsDiscovered() = 0;
    virtual std::vector<save::RogueRunRecord> GetRogueRunHistory() { return {}; }
    // The bookmarked seeds; a profile without them keeps none.
    virtual std::vector<save::RogueSavedSeed> GetRogueSavedSeeds() { return {}; }
    virtual int64_t GetRogueSelectedAscension() = 0;
    virtual RogueStats GetRogueStats() { return {}; }
    virtual int64_t GetRogueUpgradeLevel(const std::string& key) = 0;
    virtual std::unordered_map<std::string, int64_t> GetRogueUpgrades() { return {}; }
    virtual bool HasRogueAscensionMilestone(int64_t level) = 0;
    virtual bool IsTowerUnlocked(const std::string&) { return false; }
    virtual bool IsTransmissionSeen(const std::string& id) = 0;
    virtual void MarkTransmissionSeen(const std::string&) {}
    virtual void RecordMatchStats(const save::MatchStatsReport& r) = 0;
    virtual void RecordRogueRun(const save::RogueRunRecord& r) = 0;
    virtual void SaveActiveRogueRun(const save::RogueSaveData& run) = 0;
    virtual void SetRogueArchetypeStoryStep(int64_t archetype, int64_t step) = 0;
    virtual void SetRogueAscensionLevel(int64_t level) = 0;
    virtual void SetRogueCrossoverAbility(const std::optional<save::RogueCrossoverAbilitySel>&) {}
    virtual void SetRogueInheritedRelicID(const std::string&) {}
    virtual void SetRogueOuroborosAsc(int64_t) {}
    virtual void SetRogueSavedSeeds(const std::vector<save::RogueSavedSeed>&) {}
    virtual void SetRogueSelectedAscension(int64_t level) = 0;
    virtual void SetRogueUpgradeLevel(const std::string&, int64_t) {}
    virtual bool SpendRogueDataShards(int64_t) { return false; }
    virtual void StageRogueReplay(int64_t seed, int64_t archetype, int64_t clears) = 0;

    // The active profile's slot, -1 with none; a loaded run belongs to the slot it came from.
    virtual int64_t ProfileSlot() { return 0; }
};

// The achievement manager as a run reports to it: its end, and an act reached on the way.
class RunAchievements {
public:
    virtual ~RunAchievements() = default;
    virtual void OnRogueRunCompleted(const achievement::RogueRunResult& r) = 0;
    virtual void Unlock(const std::string& id) = 0;
    // The newly unlocked identifiers, taken (the list is left empty); a
    // manager without the list has none.
    virtual std::vector<std::string> PopPending() { return {}; }
    // False when the platform shows its own notifications.
    virtual bool ShowLocalToasts() { return true; }
    // The achievement's name and description; false for an unknown one.
    virtual bool Describe(std::string_view id, std::string& name, std::string& description) {
        (void)id, (void)name, (void)description;
        return false;
    }
};

// Keys and the pointer of this tick.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool KeyJustPressed(int key) = 0;
    // The pointer and held keys; a keyboard-only host answers nothing.
    virtual bool KeyHeld(int) { return false; }
    virtual bool LeftJustPressed() { return false; }
    virtual bool LeftHeld() { return false; }
    // Reference pixels.
    virtual std::pair<double, double> CursorRef() { return {-1e9, -1e9}; }
    virtual double WheelY() { return 0; }
};

// The resolved game actions of this tick (pressed by key or pad button),
// by the input package's action numbers.
class ActionState {
public:
    virtual ~ActionState() = default;
    virtual bool JustPressed(int action) const = 0;
    // The keys bound to the action as the player reads them; none without bindings.
    virtual std::optional<std::string> KeyLabel(int) const { return std::nullopt; }
};

// The encounter generator as the scene asks it for one fight. Draws from
// `rng` are part of a seed's contract: the order is level, hazards, waves.
class EncounterSource {
public:
    virtual ~EncounterSource() = default;
    virtual data::LevelDef GenerateLevel(data::RandomSource& rng, int64_t act, rogue::NodeType kind,
                                         rogue::RunState& run, double progress, std::string_view role) = 0;
    virtual std::vector<data::WaveDef> GenerateWaves(data::RandomSource& rng, int64_t act, rogue::NodeType kind,
                                                     std::string_view role, double progress, int64_t ascension) = 0;
    // The waves of an ELITE node with a directive, reshaped for it.
    virtual void ShapeEliteWaves(std::vector<data::WaveDef>& waves, int64_t act,
                                 const rogue::EliteDirectiveInstance& d) = 0;
    virtual double WaveDifficultyPerWave(int64_t act, rogue::NodeType kind, std::string_view role,
                                         double progress) = 0;
    // The boss of a BOSS node; its generator is seeded from the run seed.
    // Draws nothing from `rng`: bosses have generators of their own.
    virtual std::optional<data::EnemyDef> Boss(data::RandomSource& rng, rogue::ArchetypeID a, int64_t act,
                                               int64_t runSeed) = 0;
};

// The roguelike encounter generator.
EncounterSource& GeneratedEncounters();

}  // namespace hw::roguescene
