// A roguelike fight's replay carries the fight it was recorded in: watched
// after the run has moved on, with the run's next fight handed over, or on
// another profile in a fresh scene, it ends on the recorded line.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::gameplay {
namespace {

class rogueFightSink final : public replayFileSink {
public:
    std::vector<uint8_t> bytes;
    void SaveReplay(std::vector<uint8_t> b, int64_t, int64_t) override { bytes = std::move(b); }
};

struct rogueFightLine {
    GameState state{};
    uint64_t ticks = 0;
    int64_t score = 0, lives = 0;
    uint64_t checksum = 0;
    bool operator==(const rogueFightLine&) const = default;
};

// Updates until the fight is won or lost.
rogueFightLine playRogueFightOut(Scene& s) {
    for (int i = 0; i < 60 * 60 * 20 && s.State() != StateVictory && s.State() != StateDefeat; ++i) {
        if (!s.Update().has_value()) break;
    }
    const World& w = SceneDoor::world(s);
    return {s.State(), s.ReplayTick(), w.score, w.lives, s.StateChecksum()};
}

// A run of seed 42 (Adagio) with its first starter tower; engage hands a
// node's fight to the gameplay scene as its briefing's ENTER does.
struct rogueFightRun {
    roguescene::LevelSetterOf<Scene> setter;
    roguescene::Scene scene;
    explicit rogueFightRun(Scene& s) : setter(s), scene(nullptr, &setter) {
        scene.SetClock([] { return int64_t(42); }, [] { return int64_t(0); });
        scene.startRun(rogue::ArchetypeID(1));
        scene.selectDraftChoice(0);
    }
    void engage(int64_t node) {
        scene.enterNode(node);
        scene.engagePreCombat();
    }
};

TEST(RogueFightReplay, PlaysItsOwnFightAfterTheRunMovedOnAndOnAnotherProfile) {
    headlessEncounter live;
    Scene& s = live.scene;
    live.saves.reachedLevel = headlessProfile::everyUnlock;
    rogueFightRun run(s);
    run.engage(5);
    rogueFightSink sink;
    s.SetReplaySink(&sink);
    s.SetWorkerCount(1);
    s.SetForcedSeed(42);
    s.OnEnter();
    ASSERT_EQ(SceneDoor::world(s).gameMode, ModeRoguelike);
    ASSERT_FALSE(placeTowerForPlayer(s, data::GetTower("hero_adagio"), 1370, 500).has_value());
    const rogueFightLine recorded = playRogueFightOut(s);
    ASSERT_TRUE(recorded.state == StateVictory || recorded.state == StateDefeat);
    s.SetForcedSeed(0);
    s.SetReplaySink(nullptr);
    ASSERT_FALSE(sink.bytes.empty());

    // The run moves on: a tower and a mutation drafted, a relic bought, and
    // its next fight handed over, so neither the run nor the fight in force
    // is the recorded one.
    rogue::RunState& r = *run.scene.Run();
    run.scene.OnEnter();  // back on the run: the fight's result applied
    r.Towers.push_back("sniper");
    r.Relics.push_back("signal_amp");
    r.Mutations.push_back({"hero_adagio", 4});  // heavy rounds on the tower the fight builds
    int64_t next = -1;
    for (int64_t id = 6; id < int64_t(r.Map->Size()) && next < 0; ++id)
        if (const rogue::Node* n = r.Map->Find(id);
            n != nullptr && (n->Type == rogue::NodeType::COMBAT || n->Type == rogue::NodeType::ELITE))
            next = id;
    ASSERT_GE(next, 0);
    run.engage(next);
    ASSERT_TRUE(SceneDoor::modes(s).pendingRogueEncounter);

    // Watched in the same scene, by another profile.
    live.saves.reachedLevel = 1;
    live.saves.selectedHero.clear();
    SetReplayData(s, sink.bytes);
    s.OnEnter();
    ASSERT_TRUE(s.replayView().playing());
    EXPECT_EQ(playRogueFightOut(s), recorded);
    EXPECT_EQ(s.replayView().desyncs(), 0);

    // And in a fresh scene that never saw the run.
    headlessEncounter other;
    other.scene.SetWorkerCount(1);
    SetReplayData(other.scene, sink.bytes);
    other.scene.OnEnter();
    ASSERT_TRUE(other.scene.replayView().playing());
    EXPECT_EQ(playRogueFightOut(other.scene), recorded);
    EXPECT_EQ(other.scene.replayView().desyncs(), 0);
}

}  // namespace
}  // namespace hw::gameplay
