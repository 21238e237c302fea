/*
 * Starts from a valid arena or tower record, damages one aspect at a time and compares the exact
 * refusal text. The first test goes through the whole arena check, where faults in a record
 * surface only as a malformed tower id. The second calls the record check directly to see the
 * specific reasons behind that. Both build their records with the same fixture helper, which takes
 * the mode lists from the production kits, so the expected texts depend on the loaded game data.
 */
#include "internal/versus/live/arena_wire.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::versus {
namespace {

using multiplayer::TowerSync;
using multiplayer::TowerVisWire;
using multiplayer::UndoSync;

// One arena with two towers, their keyframe visuals and no undo: valid.
struct arenaFixture {
    uint8_t arena = 0;
    // Equal to the largest id in the arena, the lowest value the check accepts for these two
    // towers.
    uint32_t next = 7;
    std::vector<TowerSync> towers;
    std::vector<TowerVisWire> wires;
    std::array<UndoSync, 2> undo{};

    // Builds a record that passes on its own: position, level and XP are within range, and the
    // mode list is the base mode followed by the kit's modes in kit order. The active mode is left
    // at its default.
    static TowerSync tower(uint32_t id, const char* def, uint8_t owner) {
        TowerSync t;
        t.ID = id;
        t.DefID = def;
        t.PosX = 600, t.PosY = 400;
        t.OwnerID = owner;
        t.Level = 1, t.XPLevel = 1, t.XP = 20;
        ProductionVersusTowerKit kit;
        // Inside this helper a missing kit is reported as a failure under the tower's name, but
        // the record is still returned.
        EXPECT_TRUE(ProductionVersusTowerKitFor(def, kit)) << def;
        t.AvailableModes.push_back("");
        for (uint8_t i = 0; i < kit.ModeCount; ++i) t.AvailableModes.push_back(kit.ModeIDs[i]);
        return t;
    }
    // Copies just the values that have to agree with the record. Flags, mode slots and ultimate
    // bytes keep their defaults, so a row sets only those it is about.
    static TowerVisWire wire(const TowerSync& t) {
        TowerVisWire w;
        w.TowerID = t.ID;
        w.Level = uint8_t(t.Level), w.XPLevel = uint8_t(t.XPLevel), w.XP = uint32_t(t.XP);
        return w;
    }

    arenaFixture() {
        towers = {tower(3, "pulse", 0), tower(7, "sentinel", 0)};
        // The sentinel carries a facing and is aiming, so the valid case also covers the state
        // that is refused on other towers.
        towers[1].SentinelFacing = 1.25, towers[1].SentinelAiming = true;
        // Because of the reversed order, towers[0] and wires[1] are both tower 3, while towers[1]
        // and wires[0] are both tower 7. Rows that edit one side rely on these positions.
        wires = {wire(towers[1]), wire(towers[0])};  // the keyframe's order is its own
    }
    Result<void> check() const { return validateProductionVersusArenaWire(wires, arena, next, towers, undo); }
};

class VersusArenaWire : public ::testing::Test {
protected:
    // The record check looks definitions up with data::GetTower, so the tables are loaded before
    // the first fixture is built.
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusArenaWire, RefusesEachFaultWithItsText) {
    // If the untouched fixture were refused, the rows below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(arenaFixture().check().has_value()) << arenaFixture().check().error().Message();
    // The undo rows lower towers[0] and wires[1] to level 0 together. Changing one side alone
    // would fail earlier, as a visual that does not match its record, and the undo entry would not
    // be reached.
    struct row {
        const char* name;
        std::function<void(arenaFixture&)> spoil;
        const char* want;  // empty: accepted
    } rows[] = {
        {"arena 2", [](auto& f) { f.arena = 2; }, "invalid production VS arena structure"},
        {"49 towers",
         [](auto& f) {
             f.towers.clear(), f.wires.clear();
             // Ids run from 1 to 49 without repeats and each record is valid, so the number of
             // towers is the only fault in the list.
             for (uint32_t i = 1; i <= 49; ++i) f.towers.push_back(arenaFixture::tower(i, "pulse", 0));
             // Keeps the next id at the largest tower id, so that it is not a second fault.
             f.next = 49;
         },
         "invalid production VS arena structure"},
        {"exhausted next id", [](auto& f) { f.next = 0x7FFFFFFF; }, "invalid production VS arena structure"},
        {"duplicate id", [](auto& f) { f.towers[1].ID = 3; }, "malformed tower 3"},
        {"hero", [](auto& f) { f.towers[0].DefID = "hero_overture"; }, "malformed tower 3"},
        {"unknown definition", [](auto& f) { f.towers[0].DefID = "catapult"; }, "malformed tower 3"},
        {"other seat's tower", [](auto& f) { f.towers[0].OwnerID = 1; }, "malformed tower 3"},
        {"non-sentinel facing", [](auto& f) { f.towers[0].SentinelFacing = 0.5; }, "malformed tower 3"},
        {"level 4", [](auto& f) { f.towers[0].Level = 4; }, "malformed tower 3"},
        {"next id equal to the largest", [](auto& f) { f.next = 7; }, ""},
        {"next id below the largest", [](auto& f) { f.next = 6; }, "next tower id 6 below live maximum 7"},
        {"missing wire", [](auto& f) { f.wires.pop_back(); }, "keyframe tower count 1 does not match snapshot 2"},
        {"wire of no tower", [](auto& f) { f.wires[0].TowerID = 9; }, "keyframe tower 9 does not match structural snapshot"},
        {"wire level differs", [](auto& f) { f.wires[1].Level = 2; }, "keyframe tower 3 does not match structural snapshot"},
        {"corrupted wire", [](auto& f) { f.wires[1].Flags = towerWireCorrupted; },
         "keyframe tower 3 does not match structural snapshot"},
        {"ultimate active without time", [](auto& f) { f.wires[1].Flags = towerWireUltActive; },
         "keyframe tower 3 does not match structural snapshot"},
        {"ultimate ready below 100", [](auto& f) { f.wires[1].Flags = towerWireUltReady, f.wires[1].UltChargePct = 99; },
         "keyframe tower 3 does not match structural snapshot"},
        {"mode slot past the list", [](auto& f) { f.wires[1].ActiveModeSlot = 1; },
         "keyframe tower 3 does not match structural snapshot"},
        {"empty undo with a cost", [](auto& f) { f.undo[1].Cost = 5; }, "empty undo carries state"},
        {"undo of a fresh tower", [](auto& f) { f.towers[0].Level = f.wires[1].Level = 0, f.undo[0] = {3, 80, 2.5}; }, ""},
        {"undo on the seat that does not own the arena",
         [](auto& f) { f.towers[0].Level = f.wires[1].Level = 0, f.undo[1] = {3, 80, 2.5}; }, "malformed undo for seat 1"},
        {"undo with nothing left", [](auto& f) { f.towers[0].Level = f.wires[1].Level = 0, f.undo[0] = {3, 80, 0}; },
         "malformed undo for seat 0"},
        {"undo past 3 s", [](auto& f) { f.towers[0].Level = f.wires[1].Level = 0, f.undo[0] = {3, 80, 3.5}; },
         "malformed undo for seat 0"},
    };
    for (const auto& r : rows) {
        // A fresh fixture for each row keeps one row's damage out of the next.
        arenaFixture f;
        r.spoil(f);
        auto got = f.check();
        // Success is turned into an empty text, so accepted and refused rows share one comparison.
        EXPECT_EQ(got.has_value() ? std::string() : got.error().Message(), r.want) << r.name;
    }
}

// The record check tests ranges first, then the definition, the kit and the sentinel state. Each
// row breaks only one of these, so the text it expects shows which step refused it.
TEST_F(VersusArenaWire, TowerRecordsAgainstTheCompetitiveRules) {
    struct row {
        const char* name;
        std::function<void(TowerSync&)> spoil;
        const char* want;
    } rows[] = {
        {"hero", [](auto& t) { t.DefID = "hero_overture"; }, "invalid production VS tower definition"},
        {"unknown definition", [](auto& t) { t.DefID = "catapult"; }, "invalid production VS tower definition"},
        {"mode list of another kit", [](auto& t) { t.AvailableModes = {""}; },
         "tower competitive kit does not match production rules"},
        {"unknown active mode", [](auto& t) { t.ActiveMode = "warp"; }, "tower competitive kit does not match production rules"},
        {"non-finite facing", [](auto& t) { t.SentinelFacing = std::nan(""); }, "invalid production VS sentinel state"},
        {"aiming non-sentinel", [](auto& t) { t.SentinelAiming = true; }, "invalid production VS sentinel state"},
        {"far off screen", [](auto& t) { t.PosX = 5000; }, "invalid production VS tower state"},
        {"targeting mode 9", [](auto& t) { t.TargetingMode = 9; }, "invalid production VS tower state"},
        {"hero kills", [](auto& t) { t.HeroKills = 1; }, "invalid production VS tower state"},
        {"mission reserve", [](auto& t) { t.MissionReserve = true; }, "invalid production VS tower state"},
    };
    for (const auto& r : rows) {
        // A pulse tower is used because aiming or a nonzero facing is a fault on anything but a
        // sentinel.
        auto t = arenaFixture::tower(3, "pulse", 0);
        r.spoil(t);
        auto got = validateProductionVersusTowerSync(0, t);
        EXPECT_EQ(got.has_value() ? std::string() : got.error().Message(), r.want) << r.name;
    }
    // The unedited record passes, so each refusal above comes from its row's single edit.
    EXPECT_TRUE(validateProductionVersusTowerSync(0, arenaFixture::tower(3, "pulse", 0)).has_value());
}

}  // namespace
}  // namespace hw::versus
