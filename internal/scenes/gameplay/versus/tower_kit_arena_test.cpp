#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/parts/tower_kit.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::gameplay {
namespace {

// A versus host's own arena, where placements and mode changes build with the kit.
class VersusTowerKitOnField : public ::testing::Test {
protected:
    headlessEncounter e;
    memoryConn hostConn{true}, guestConn{false};

    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.scene.SetMultiplayerConn(&hostConn, true, 77, 0);
        e.scene.SetMultiplayerMatchKind(1);
        e.scene.SetMultiplayerMapMode("versus");
        e.scene.SetMode(ModeVersus);
        e.scene.SetLevel(200);
        e.scene.OnEnter();
    }
    void TearDown() override { e.scene.OnExit(); }
    World& world() { return SceneDoor::world(e.scene); }
    geom::Vec2 freeSpot() {
        for (double y = 200; y < 900; y += 20)
            for (double x = 400; x < 1700; x += 20)
                if (canPlaceTowerForPlayer(world(), 0, x, y)) return {x, y};
        return {-1, -1};
    }
    static encounterCommand placing(std::string_view type, geom::Vec2 at) {
        encounterCommand c;
        c.kind = commandKind::place;
        c.towerType = std::string(type);
        c.x = at.X, c.y = at.Y;
        return c;
    }
    static std::string hero() {
        for (const auto& id : data::TowerOrder())
            if (data::IsHeroTower(id)) return std::string(id);
        return {};
    }
};

// A type without a kit has no loadout and is refused, the local player's
// placement and a peer's alike, after its arena record and number are taken
// (both stay used, nothing stands on the field); a kit type without a
// prepared loadout still builds with its kit.
TEST_F(VersusTowerKitOnField, PlacementsBuildWithTheKitOrNotAtAll) {
    const std::string h = hero();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(world().towerSide.towerLoadouts.count(h), 0u);
    EXPECT_EQ(world().towerSide.towerLoadouts.count("pulse"), 1u);
    const geom::Vec2 at = freeSpot();
    ASSERT_GE(at.X, 0);
    const int64_t used = world().towerArenaUsed;
    const auto next = world().nextTowerID;
    EXPECT_EQ(placeTowerCore(e.scene, data::GetTower(h), 0, at.X, at.Y), nullptr);
    EXPECT_FALSE(applyRecordedCommand(e.scene, placing(h, at)));
    EXPECT_EQ(world().towerArenaUsed, used + 2);
    EXPECT_EQ(world().nextTowerID, next + 2);
    EXPECT_TRUE(world().towers.empty());

    world().towerSide.towerLoadouts.erase("pulse");
    ASSERT_TRUE(applyRecordedCommand(e.scene, placing("pulse", at)));
    ASSERT_EQ(world().towers.size(), 1u);
    versus::ProductionVersusTowerKit kit;
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("pulse", kit));
    const Tower* t = world().towers.front();
    ASSERT_EQ(t->AvailableModeCount, int64_t(kit.ModeCount) + 1);
    EXPECT_EQ(t->availableModeBuf[1], ParseTowerMode(kit.ModeIDs[0]).first);
}

// A peer's placement takes the kit even where a prepared loadout of the
// type would build otherwise.
TEST_F(VersusTowerKitOnField, APeersPlacementTakesTheKitBeforeAPreparedLoadout) {
    ASSERT_TRUE(e.scene.Update());
    // The guest's placement builds in its own arena.
    Scene& arena = *versusRoom(e.scene).part().production->opponent;
    World& aw = SceneDoor::world(arena);
    aw.towerSide.towerLoadouts["pulse"] = towerEncounterLoadout{{}, 0, {}, true, 0, 0};
    geom::Vec2 at{-1, -1};
    for (double y = 200; y < 900 && at.X < 0; y += 20)
        for (double x = 400; x < 1700; x += 20)
            if (canPlaceTowerForPlayer(aw, 1, x, y)) {
                at = {x, y};
                break;
            }
    ASSERT_GE(at.X, 0);
    for (Scene* s : {&e.scene, &arena}) SceneDoor::modes(*s).mp.players[1].Currency = 100000;
    multiplayer::ActionPayload p;
    p.Type = replay::ActionPlace, p.TowerDefID = "pulse", p.PosX = at.X, p.PosY = at.Y;
    auto bytes = multiplayer::EncodePayload(p);
    ASSERT_TRUE(bytes.has_value());
    hostConn.recv.TryPush(
        multiplayer::Message{multiplayer::MsgType::Action, 1, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    ASSERT_TRUE(e.scene.Update());
    ASSERT_EQ(aw.towers.size(), 1u);
    const Tower* t = aw.towers.front();
    EXPECT_EQ(t->OwnerID, 1);
    versus::ProductionVersusTowerKit kit;
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("pulse", kit));
    EXPECT_EQ(t->AvailableModeCount, int64_t(kit.ModeCount) + 1);
    EXPECT_FALSE(t->ManualTargetUnlock);
}

// A finished mode change applies the kit for the new mode; a mode the kit
// lacks falls back to the base mode, with the kit's modes on offer.
TEST_F(VersusTowerKitOnField, AFinishedModeChangeTakesTheKit) {
    world().towerSide.towerLoadouts.erase("pulse");
    const geom::Vec2 at = freeSpot();
    ASSERT_GE(at.X, 0);
    Tower* t = placeTowerCore(e.scene, data::GetTower("pulse"), 0, at.X, at.Y);
    ASSERT_NE(t, nullptr);
    versus::ProductionVersusTowerKit pulse, slowing;
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("pulse", pulse));
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("slowing", slowing));
    struct changeCase {
        const char* name;
        TowerMode to, want;
    } cases[] = {
        {"a mode of the kit", ParseTowerMode(pulse.ModeIDs[0]).first, ParseTowerMode(pulse.ModeIDs[0]).first},
        {"another type's mode", ParseTowerMode(slowing.ModeIDs[0]).first, 0},
    };
    for (const changeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TowerMode base[] = {0};
        setAvailableModes(*t, base);  // the kit puts its modes back
        t->Reconfiguring = true;
        t->ReconfigureTimer = 0.01;
        t->ReconfigureToMode = c.to;
        EXPECT_TRUE(updateTowerPreamble(world(), t, 0.02));
        EXPECT_FALSE(t->Reconfiguring);
        EXPECT_EQ(t->ActiveMode, c.want);
        EXPECT_EQ(t->AvailableModeCount, int64_t(pulse.ModeCount) + 1);
    }
}

}  // namespace
}  // namespace hw::gameplay
