/*
 * Lets the roguelike scene run inside the desktop program by adapting objects the host already has
 * to the interfaces the scene and the hub call. The adapters add almost no logic: a call goes
 * straight to the wrapped object, and what little happens on the way is a change of type or shape.
 * The save adapter shares ownership of its manager, while the others hold plain references or
 * pointers, or ask global input state, so the wrapped objects must outlive them. rogueParts
 * gathers the adapters and the scene in one struct whose member order settles what exists when.
 */
#pragma once

// The roguelike scene's views of the host, the gameplay scene, the profile
// and the keyboard.

#include <memory>
#include <string>

#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/achievement/catalogue.hpp"
#include "internal/achievement/manager.hpp"
#include "internal/audio/manager.hpp"
#include "internal/clipboard/clipboard.hpp"
#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/stageselect/scene.hpp"

namespace hw::gameplay {
// Declared by name only: a reference parameter and a template argument need no more, and the
// header stays free of the gameplay scene's own includes.
class Scene;
}

namespace desktop {

// Two targets behind one interface: the return mark is set on the hub, while the change of scene
// goes to the game. Both are held by reference and must outlive this object.
class rogueHost final : public hw::roguescene::SceneSetter {
public:
    rogueHost(hw::game::Game& g, hw::stageselect::Scene& hub) : g(g), hub(hub) {}
    void SetReturnToRogue() override { hub.SetReturnToRogue(); }
    void SetScene(hw::game::SceneID id) override { g.SetScene(id); }

private:
    hw::game::Game& g;
    hw::stageselect::Scene& hub;
};

// Serves two interfaces from one manager. Nothing is cached here, so a read gives what the manager
// holds at that moment and a write is not delayed. The pointer is followed without a check, so it
// must not be null.
class rogueSaves final : public hw::roguescene::SaveManager, public hw::roguescene::photosensitiveSetting {
public:
    explicit rogueSaves(std::shared_ptr<hw::save::Manager> m) : m(std::move(m)) {}
    bool IsPhotosensitiveMode() override { return m->IsPhotosensitiveMode(); }
    int64_t GetCrystals() override { return m->GetCrystals(); }
    std::unordered_map<int64_t, hw::save::RogueArchetypeStat> GetRogueArchetypeStats() override {
        return m->GetRogueArchetypeStats();
    }
    // The optional is passed on whole, so an absent map stays distinct from an empty one.
    std::optional<std::unordered_map<std::string, bool>> GetRogueCardsDiscovered() override {
        return m->GetRogueCardsDiscovered();
    }
    std::vector<hw::save::RogueRunRecord> GetRogueRunHistory() override { return m->GetRogueRunHistory(); }
    // Filled by position, not by name: 12 runs, 3 wins, best score 900 and best act 2 become {12,
    // 3, 900, 2}. Reordering the fields of RogueStats would mix up the numbers, and where the
    // types agree the compiler would not object.
    RogueStats GetRogueStats() override {
        const auto s = m->GetRogueStats();
        return {s.Runs, s.Wins, s.BestScore, s.BestAct};
    }
    std::unordered_map<std::string, int64_t> GetRogueUpgrades() override { return m->GetRogueUpgrades(); }
    bool IsTowerUnlocked(const std::string& t) override { return m->IsTowerUnlocked(t); }
    void SetRogueCrossoverAbility(const std::optional<hw::save::RogueCrossoverAbilitySel>& s) override {
        m->SetRogueCrossoverAbility(s);
    }
    void SetRogueInheritedRelicID(const std::string& id) override { m->SetRogueInheritedRelicID(id); }
    void SetRogueUpgradeLevel(const std::string& k, int64_t l) override { m->SetRogueUpgradeLevel(k, l); }
    // No balance is checked here; the result is the manager's own answer and has to reach the
    // caller.
    bool SpendRogueDataShards(int64_t n) override { return m->SpendRogueDataShards(n); }
    void AddRogueArchetypeMastery(int64_t a, int64_t xp) override { m->AddRogueArchetypeMastery(a, xp); }
    void AddRogueDataShards(int64_t n) override { m->AddRogueDataShards(n); }
    std::optional<int64_t> GetRogueDataShards() override { return m->GetRogueDataShards(); }
    void AppendRogueAnomalyEncounter(const hw::save::SavedAnomalyEncounter& e) override {
        m->AppendRogueAnomalyEncounter(e);
    }
    void ClaimRogueAscensionMilestone(int64_t l) override { m->ClaimRogueAscensionMilestone(l); }
    void ClearActiveRogueRun() override { m->ClearActiveRogueRun(); }
    // Turns the manager's flagged record into an optional. Active alone decides: when it is false
    // the other fields are ignored, and when it is true a replay with Seed 0 and Clears 0 is still
    // returned.
    std::optional<hw::roguescene::StagedReplay> ConsumeRogueReplay() override {
        auto r = m->ConsumeRogueReplay();
        if (!r.Active) return std::nullopt;
        return hw::roguescene::StagedReplay{r.Seed, r.Archetype, r.Clears};
    }
    void DiscoverRogueCard(const std::string& id) override { m->DiscoverRogueCard(id); }
    void DiscoverRogueRelic(const std::string& id) override { m->DiscoverRogueRelic(id); }
    std::optional<hw::save::RogueSaveData> GetActiveRogueRun() override { return m->GetActiveRogueRun(); }
    int64_t GetRogueArchetypeMastery(int64_t a) override { return m->GetRogueArchetypeMastery(a); }
    int64_t GetRogueArchetypeStoryStep(int64_t a) override { return m->GetRogueArchetypeStoryStep(a); }
    int64_t GetRogueAscensionLevel() override { return m->GetRogueAscensionLevel(); }
    std::vector<hw::save::RogueSavedSeed> GetRogueSavedSeeds() override { return m->GetRogueSavedSeeds(); }
    void SetRogueSavedSeeds(const std::vector<hw::save::RogueSavedSeed>& s) override { m->SetRogueSavedSeeds(s); }
    std::optional<hw::save::RogueCrossoverAbilitySel> GetRogueCrossoverAbility() override {
        return m->GetRogueCrossoverAbility();
    }
    std::string GetRogueInheritedRelicID() override { return m->GetRogueInheritedRelicID(); }
    std::optional<std::unordered_map<std::string, bool>> GetRogueRelicsDiscovered() override {
        return m->GetRogueRelicsDiscovered();
    }
    int64_t GetRogueSelectedAscension() override { return m->GetRogueSelectedAscension(); }
    int64_t GetRogueUpgradeLevel(const std::string& key) override { return m->GetRogueUpgradeLevel(key); }
    bool HasRogueAscensionMilestone(int64_t l) override { return m->HasRogueAscensionMilestone(l); }
    bool IsTransmissionSeen(const std::string& id) override { return m->IsTransmissionSeen(id); }
    void RecordMatchStats(const hw::save::MatchStatsReport& r) override { m->RecordMatchStats(r); }
    void RecordRogueRun(const hw::save::RogueRunRecord& r) override { m->RecordRogueRun(r); }
    void SaveActiveRogueRun(const hw::save::RogueSaveData& run) override { m->SaveActiveRogueRun(run); }
    void SetRogueArchetypeStoryStep(int64_t a, int64_t step) override { m->SetRogueArchetypeStoryStep(a, step); }
    void SetRogueAscensionLevel(int64_t l) override { m->SetRogueAscensionLevel(l); }
    void SetRogueSelectedAscension(int64_t l) override { m->SetRogueSelectedAscension(l); }
    int64_t GetRogueOuroborosAsc() override { return m->GetRogueOuroborosAsc(); }
    void SetRogueOuroborosAsc(int64_t n) override { m->SetRogueOuroborosAsc(n); }
    void MarkTransmissionSeen(const std::string& id) override { m->MarkTransmissionSeen(id); }
    // Three int64_t values in a row, so a swapped pair would still compile; keep the order seed,
    // archetype, clears.
    void StageRogueReplay(int64_t seed, int64_t a, int64_t clears) override { m->StageRogueReplay(seed, a, clears); }
    // Asked anew on each call, so a change of the manager's active slot is seen by the next
    // caller.
    int64_t ProfileSlot() override { return m->GetActiveSlot(); }

private:
    std::shared_ptr<hw::save::Manager> m;
};

// Has no state of its own. The questions about a fresh press go to the input-state tracker, those
// about a held key or button to the current device state. Keys cross the interface as plain ints,
// which must be drovik::Key values such as those Codes() hands out, since they are cast back
// unchecked.
class rogueKeys final : public hw::roguescene::KeyInput {
public:
    bool KeyJustPressed(int key) override {
        return drovik::inputstate::Get().IsKeyJustPressed(static_cast<drovik::Key>(key));
    }
    bool KeyHeld(int key) override { return drovik::IsKeyPressed(static_cast<drovik::Key>(key)); }
    bool LeftJustPressed() override {
        return drovik::inputstate::Get().IsMouseButtonJustPressed(drovik::MouseButtonLeft);
    }
    bool LeftHeld() override { return drovik::IsMouseButtonPressed(drovik::MouseButtonLeft); }
    std::pair<double, double> CursorRef() override { return hw::game::CursorPosRef(); }
    // Only the second half of the wheel's pair is passed on; sideways scrolling is dropped.
    double WheelY() override { return drovik::Wheel().second; }
    // Static, so the table can be made without a rogueKeys object. The numbers stored here are the
    // ones that come back as the key argument of KeyJustPressed and KeyHeld.
    static hw::roguescene::keyCodes Codes() {
        hw::roguescene::keyCodes k;
        k.escape = drovik::KeyEscape;
        k.enter = drovik::KeyEnter;
        k.space = drovik::KeySpace;
        // Relies on the digit keys being numbered in a row: i = 0 puts KeyDigit1 into digits[0]
        // and i = 8 puts KeyDigit1 + 8 into digits[8]. The slot is the digit minus one, and the
        // zero key has no slot.
        for (int i = 0; i < 9; ++i) k.digits[size_t(i)] = drovik::KeyDigit1 + i;
        k.arrowUp = drovik::KeyArrowUp;
        k.arrowDown = drovik::KeyArrowDown;
        k.arrowLeft = drovik::KeyArrowLeft;
        k.arrowRight = drovik::KeyArrowRight;
        k.keyA = drovik::KeyA;
        k.keyC = drovik::KeyC;
        k.keyD = drovik::KeyD;
        k.keyI = drovik::KeyI;
        k.keyR = drovik::KeyR;
        k.keyO = drovik::KeyO;
        k.tab = drovik::KeyTab;
        k.bracketLeft = drovik::KeyBracketLeft;
        k.bracketRight = drovik::KeyBracketRight;
        return k;
    }
};

// Owns neither object. The band pointer is returned exactly as it was given, null included.
class rogueAudio final : public hw::roguescene::AudioManager {
public:
    rogueAudio(hw::audio::Manager& m, hw::shapes::AudioManager* band) : m(m), band(band) {}
    // The scene's ids are 64 bits wide and the manager takes int, so a track or sound id has to
    // fit an int to arrive unchanged.
    void PlayMusic(int64_t track) override { m.PlayMusic(static_cast<int>(track)); }
    void PlaySound(int64_t sound) override { m.PlaySound(static_cast<int>(sound)); }
    hw::shapes::AudioManager* Waveform() override { return band; }

private:
    hw::audio::Manager& m;
    hw::shapes::AudioManager* band;
};

// The hub's run check, answered by the scene.
class rogueRunCheck final : public hw::stageselect::RogueRunChecker, public hw::stageselect::rogueRunSummarySource {
public:
    // One object answers both hub interfaces, so the check for a run and its summary speak of the
    // same scene.
    explicit rogueRunCheck(hw::roguescene::Scene& s) : s(s) {}
    void AbandonRun() override { s.AbandonRun(); }
    bool HasActiveRun() override { return s.HasActiveRun(); }
    std::string ActiveRunSummary() override { return s.ActiveRunSummary(); }

private:
    hw::roguescene::Scene& s;
};

// What the scene needs, built together.
// A run's end reports to the host's achievement manager.
class rogueAchievements final : public hw::roguescene::RunAchievements {
public:
    explicit rogueAchievements(hw::achievement::Manager& m) : m(m) {}
    void OnRogueRunCompleted(const hw::achievement::RogueRunResult& r) override { m.OnRogueRunCompleted(r); }
    void Unlock(const std::string& id) override { m.Unlock(id); }
    std::vector<std::string> PopPending() override { return m.PopPending(); }
    bool ShowLocalToasts() override { return m.ShowLocalToasts(); }
    // Goes to the catalogue's free function and not to the manager, so no state of m affects the
    // texts. The bool is the catalogue's answer.
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        return hw::achievement::Describe(id, name, description);
    }

private:
    hw::achievement::Manager& m;
};

// Members are built from top to bottom and destroyed from bottom to top. check refers to scene by
// address, so the struct has to stay where it was built: after a move, check would still point at
// the old scene.
struct rogueParts {
    // Defined beside the gameplay scene's owner, where the scene is a whole type.
    rogueParts(hw::game::Game& g, hw::stageselect::Scene& hub, hw::gameplay::Scene& gameplay);
    rogueHost host;
    hw::roguescene::LevelSetterOf<hw::gameplay::Scene> level;
    rogueSaves saves;
    rogueKeys keys;
    // Declared below host, level, saves and keys, so those four exist before the scene is built
    // and are still there while it is destroyed.
    hw::roguescene::Scene scene;
    rogueRunCheck check;
    // These two are pointers because they can be empty: a unique_ptr starts null until an adapter
    // is put in. Being declared below scene they are destroyed before it, so the scene must not
    // reach for them during its own teardown.
    std::unique_ptr<rogueAudio> audio;
    std::unique_ptr<rogueAchievements> achievements;
};

}  // namespace desktop
