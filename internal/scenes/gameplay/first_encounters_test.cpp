#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {
namespace {

// A profile that keeps the kinds it met; flyers count once one is marked.
class codexProfile final : public neutralSaveManager, public unlockedTowerReader {
public:
    std::vector<std::string> seen;
    bool IsEnemySeen(std::string_view id) override { return std::find(seen.begin(), seen.end(), id) != seen.end(); }
    void MarkEnemySeen(std::string_view id) override {
        if (!IsEnemySeen(id)) seen.emplace_back(id);
    }
    bool HasSeenFlyingEnemies() override {
        return std::any_of(seen.begin(), seen.end(), [](const std::string& id) {
            const data::EnemyDef* d = data::GetEnemy(id);
            return d != nullptr && d->IsFlying;
        });
    }
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out.assign({"pulse", "missile"}); }
};

// Releases one flyer on an open field for a profile that met the given kinds;
// returns the currency the release itself brought.
int64_t releaseFlyer(codexProfile& saves, bool coopProfiles = false, double* alertTimer = nullptr) {
    headlessEncounter enc;
    enc.scene.SetSaveManager(&saves);
    enc.enterOpenField(5, 1);
    World& w = SceneDoor::world(enc.scene);
    sceneWaveDirector& d = SceneDoor::waves(enc.scene);
    if (coopProfiles) {
        w.gameMode = ModeCoop;
        SceneDoor::modes(enc.scene).mp.profilesConfigured = true;
    }
    WaveDef def;
    def.Number = 1;
    def.Spawns = {{.EnemyID = "flying", .Count = 1}};
    d.waves = {def};
    startNextWave(w, d);
    const int64_t before = w.currency;
    for (int i = 0; i < 10 && w.enemies.empty(); ++i) EXPECT_TRUE(enc.scene.Update().has_value());
    EXPECT_EQ(w.enemies.size(), 1u);
    EXPECT_TRUE(d.alerts.flyingShown);
    const auto& roster = SceneDoor::inputRun(enc.scene).sel.cachedUnlocked;
    if (!coopProfiles) {
        EXPECT_NE(std::find(roster.begin(), roster.end(), "missile"), roster.end());
    }
    if (alertTimer != nullptr) *alertTimer = d.alerts.flyingTimer;
    return w.currency - before;
}

TEST(FirstEncounters, FirstFlyerGrantsTheMissileTowerOnce) {
    codexProfile saves;
    const int64_t grant = releaseFlyer(saves);
    EXPECT_EQ(grant, data::GetTower("missile")->Cost + 200);
    EXPECT_EQ(saves.seen, std::vector<std::string>{"flying"});
    EXPECT_EQ(releaseFlyer(saves), 0);  // flyers met: the next encounter only alerts
}

// Seats playing with their own profiles have each met flyers on their own
// terms: the unseen profile of this machine raises no alert for them.
TEST(FirstEncounters, ACoopFlyerWithSeatProfilesCountsAsSeen) {
    codexProfile saves;
    double timer = -1;
    EXPECT_EQ(releaseFlyer(saves, true, &timer), 0);
    EXPECT_EQ(timer, 0);
    EXPECT_TRUE(saves.seen.empty());  // co-op keeps the profile's codex as it was
}

}  // namespace
}  // namespace hw::gameplay
