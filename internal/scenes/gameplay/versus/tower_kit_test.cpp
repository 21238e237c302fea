/*
 * Checks the versus tower kit without a scene or a world. The expected values come from
 * ProductionVersusTowerKitFor, so the tests follow the kit's content instead of repeating it. They
 * cover the loadout built from a kit, the kit applied to a single tower, and the two timer
 * readings that turn seconds into small integers.
 */
#include "internal/scenes/gameplay/parts/tower_kit.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::gameplay {
namespace {

class VersusTowerKit : public ::testing::Test {
protected:
    // Runs once before the suite's first test, because the tests look towers up in the data
    // tables.
    static void SetUpTestSuite() { data::Init(); }

    // Builds a tower directly from its definition with neutral modifiers, so no placement rule or
    // currency is involved.
    static Tower placed(const char* type) {
        Tower t;
        initializeTowerWithMods(&t, data::GetTower(type), data::NeutralModifier(), 0, 0, 1);
        return t;
    }
};

TEST_F(VersusTowerKit, LoadoutCarriesEveryModeAndTheUltimate) {
    versus::ProductionVersusTowerKit kit;
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("pulse", kit));
    auto l = productionVersusTowerLoadout("pulse");
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->skills, kit.SkillIDs());
    // The extra entry is base mode 0, which comes first; the kit's own modes follow from index 1.
    ASSERT_EQ(l->availableModes.size(), size_t(kit.ModeCount) + 1);
    EXPECT_EQ(l->availableModes[0], 0);
    EXPECT_EQ(l->availableModes[1], ParseTowerMode(kit.ModeIDs[0]).first);
    EXPECT_EQ(l->activeMode, 0);
    EXPECT_FALSE(l->manualTargeting);

    int heroes = 0;
    for (const auto& id : data::TowerOrder())
        if (data::IsHeroTower(id)) {
            ++heroes;
            EXPECT_FALSE(productionVersusTowerLoadout(id).has_value()) << id;
        }
    // The count keeps the loop from passing without having met a hero tower.
    EXPECT_EQ(heroes, 5);
}

TEST_F(VersusTowerKit, ApplyingOffersTheBaseModeAndTheKitsModes) {
    versus::ProductionVersusTowerKit pulse, other;
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("pulse", pulse));
    auto t = placed("pulse");
    ASSERT_TRUE(applyProductionVersusTowerKit(&t, 0));
    ASSERT_EQ(t.AvailableModeCount, int64_t(pulse.ModeCount) + 1);
    EXPECT_EQ(t.availableModeBuf[0], 0);
    for (uint8_t i = 0; i < pulse.ModeCount; ++i)
        EXPECT_EQ(t.availableModeBuf[i + 1], ParseTowerMode(pulse.ModeIDs[i]).first);
    // Applying the kit again with one of its own modes rebuilds the list rather than adding to it,
    // so the count stays the same.
    EXPECT_TRUE(applyProductionVersusTowerKit(&t, ParseTowerMode(pulse.ModeIDs[0]).first));
    EXPECT_EQ(t.AvailableModeCount, int64_t(pulse.ModeCount) + 1);

    // A mode of another type's kit is refused and changes nothing.
    ASSERT_TRUE(versus::ProductionVersusTowerKitFor("slowing", other));
    const TowerMode foreign = ParseTowerMode(other.ModeIDs[0]).first;
    // Mode 0 is accepted for any kit tower, so the refusal below means something only if the
    // foreign mode is not 0.
    ASSERT_NE(foreign, 0);
    auto before = placed("pulse");
    ASSERT_TRUE(applyProductionVersusTowerKit(&before, 0));
    const auto modes = before.availableModeBuf;
    EXPECT_FALSE(applyProductionVersusTowerKit(&before, foreign));
    EXPECT_EQ(before.availableModeBuf, modes);
    EXPECT_EQ(before.AvailableModeCount, int64_t(pulse.ModeCount) + 1);

    EXPECT_FALSE(applyProductionVersusTowerKit(nullptr, 0));
    // A default tower was never given a definition, so there is no kit to apply to it.
    Tower bare;
    EXPECT_FALSE(applyProductionVersusTowerKit(&bare, 0));
}

TEST_F(VersusTowerKit, TimersAsSmallIntegers) {
    struct row {
        bool running;
        double seconds;
        uint8_t reconfigurePct, ultDeci;
    } rows[] = {
        {true, 0.004, 1, 1}, {true, 1.5, 100, 15}, {true, 2.0, 100, 20}, {true, 0.04, 3, 1},
        {true, 0.05, 3, 1},  {true, 30, 100, 255}, {false, 1.0, 0, 0},   {true, 0, 0, 0},
    };
    for (const auto& r : rows) {
        Tower t;
        // Each row drives both timers with the same flag and seconds.
        t.Reconfiguring = t.UltActive = r.running;
        t.ReconfigureTimer = t.UltDuration = r.seconds;
        EXPECT_EQ(towerReconfigureRemainingPct(&t), r.reconfigurePct) << r.seconds;
        EXPECT_EQ(towerUltDurationDeciseconds(&t), r.ultDeci) << r.seconds;
    }
    EXPECT_EQ(towerReconfigureRemainingPct(nullptr), 0);
    EXPECT_EQ(towerUltDurationDeciseconds(nullptr), 0);
}

}  // namespace
}  // namespace hw::gameplay
