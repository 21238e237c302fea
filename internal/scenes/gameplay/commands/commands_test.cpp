#include <gtest/gtest.h>

#include <vector>

#include "internal/scenes/gameplay/parts/command_queue.hpp"
#include "internal/scenes/gameplay/commands/wire.hpp"

namespace hw::gameplay {
namespace {

encounterCommand made(commandKind k, uint32_t tower = 0, double x = 0, double y = 0, int64_t index = 0) {
    encounterCommand c = towerCommand(k, tower);
    c.x = x, c.y = y, c.index = index;
    return c;
}

std::vector<encounterCommand> fromRecord(const replay::ActionRecord& r) {
    std::vector<encounterCommand> out;
    commandsOf(r, [&](const encounterCommand& c) { out.push_back(c); });
    return out;
}

// A command recorded and read back is the command: the replay is the command stream.
TEST(CommandWire, RecordedCommandsReadBackAsMade) {
    encounterCommand place = made(commandKind::place, 0, 412.5, 300.25);
    place.towerType = "pulse";
    encounterCommand target = made(commandKind::targetMode, 7, 0, 0, 3);
    target.filter = 2;
    const encounterCommand cases[] = {
        place,
        made(commandKind::sell, 3),
        made(commandKind::upgrade, 4),
        made(commandKind::cycleMode, 5),
        made(commandKind::ultimate, 6),
        made(commandKind::undo, 2),
        made(commandKind::sendWave),
        made(commandKind::speed, 0, 0, 0, 2),
        made(commandKind::ariaSlot, 0, 0, 0, 1),
        made(commandKind::ariaTarget, 0, 640, 360, 3),
        made(commandKind::reprise),
        made(commandKind::pause),
        made(commandKind::resume),
        target,
        made(commandKind::sentinelAim, 9, 100, -20),
        made(commandKind::escalationPick, 0, 0, 0, 2),
        made(commandKind::escalationPurge, 0, 0, 0, 1),
        made(commandKind::crescendoAnswer, 0, 0, 0, 2),
        made(commandKind::autoSend, 0, 0, 0, 1),
        made(commandKind::autoSend, 0, 0, 0, 0),
    };
    for (const encounterCommand& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto a = actionOf(c);
        ASSERT_TRUE(a);
        auto back = fromRecord(replay::ActionToRecord(12, *a));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], c);
    }
}

TEST(CommandWire, SpeedValueAndRepriseAnswerTravelAsThePeerTakesThem) {
    // The simulation speed goes to a peer with its value; a replay records speed changes on its own.
    encounterCommand simSpeed = made(commandKind::simSpeed);
    simSpeed.value = 0.5;
    EXPECT_EQ(actionOf(simSpeed)->SpeedValue, 0.5);
    // The introduction's answer goes as a request, which playback turns back into the answer.
    EXPECT_EQ(actionOf(made(commandKind::repriseAnswer))->Type, replay::ActionReprise);
    // The shell's own settings and the director's commands are never recorded or sent.
    for (commandKind k : {commandKind::speedSet, commandKind::pauseSet, commandKind::rush, commandKind::fermata})
        EXPECT_FALSE(actionOf(made(k)).has_value()) << int(k);
}

TEST(CommandWire, GroupUpgradeIsOneCommandPerTowerAndOthersNone) {
    replay::ActionRecord group;
    group.Type = replay::ActionUpgrade;
    group.TowerIDs = {4, 9, 2};
    auto cmds = fromRecord(group);
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].tower, 4u);
    EXPECT_EQ(cmds[1].tower, 9u);
    EXPECT_EQ(cmds[2].tower, 2u);
    replay::ActionRecord none;
    none.Type = replay::ActionUpgrade;
    EXPECT_TRUE(fromRecord(none).empty());
    replay::ActionRecord lives;
    lives.Type = replay::ActionLivesSync;
    EXPECT_TRUE(fromRecord(lives).empty());
}

// A drain takes what was posted before it, in order; a command an applied
// one posts waits for the next drain.
TEST(CommandQueue, DrainsInOrderAndLeavesLaterPostsForTheNext) {
    commandQueue q;
    q.post({indexCommand(commandKind::speed, 2)});
    q.post({indexCommand(commandKind::ariaSlot, 1), commandOrigin::trusted});
    std::vector<commandKind> seen;
    q.drain([&](const queuedCommand& c) {
        seen.push_back(c.cmd.kind);
        if (c.cmd.kind == commandKind::speed) q.post({towerCommand(commandKind::sell, 4)});
    });
    EXPECT_EQ(seen, (std::vector{commandKind::speed, commandKind::ariaSlot}));
    ASSERT_FALSE(q.empty());
    seen.clear();
    q.drain([&](const queuedCommand& c) { seen.push_back(c.cmd.kind); });
    EXPECT_EQ(seen, std::vector{commandKind::sell});
    EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace hw::gameplay
