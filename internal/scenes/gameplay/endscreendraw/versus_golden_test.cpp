#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/versus/endscreen.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/versusrules/career.hpp"
#include "internal/versus/live/career_result.hpp"
#include "internal/versus/present/career.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"

// The versus end screen over a live pair on the versus arena, drawn on Mesa
// at the desktop size: a loss to the bot, a rank-up and rank 15; and the
// legacy overview of a versus scene without an opponent arena.

namespace hw::gameplay::endscreen {
namespace {

constexpr int versusW = 1920, versusH = 1080;

// A profile whose versus career the live pair reads at entry.
class careerProfile final : public neutralSaveManager, public versus::live::VersusCareerProgressReader {
public:
    save::VersusCareerProgress progress;
    save::VersusCareerProgress GetVersusCareerProgress() const override { return progress; }
};

class VersusEndScreenGolden : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scene = drovik::NewImage(versusW, versusH);
        layer = drovik::NewImage(versusW, versusH);
        finalImg = drovik::NewImage(versusW, versusH);
        ui::PrepareCrispUIResources(layer.get());
        memoryConn::link(hostConn, guestConn);
        setWorkerCount(SceneDoor::world(enc.scene), 1);
    }
    void TearDown() override { enc.scene.OnExit(); }
    void enter(bool withLink, int64_t botDifficulty) {
        enc.scene.SetSaveManager(&profile);
        enc.scene.SetMultiplayerConn(withLink ? &hostConn : nullptr, true, 77, 0);
        enc.scene.SetMultiplayerMatchKind(1);
        enc.scene.SetMultiplayerMapMode("versus");
        enc.scene.SetMode(ModeVersus);
        enc.scene.SetLevel(200);
        enc.scene.OnEnter();
        SceneDoor::modes(enc.scene).mp.versusBotDifficulty = botDifficulty;
        battlefield.prepareEncounter(enc.scene.world());
    }
    // The match as it ended: both arenas' cores and waves, the result and its clock.
    void finish(uint8_t result, int64_t lives0, int64_t lives1, uint64_t ticks) {
        versusRoom room(enc.scene);
        SceneDoor::world(enc.scene).lives = lives0;
        if (Scene* o = enc.scene.VersusOpponent()) {
            SceneDoor::world(*o).lives = lives1;
            SceneDoor::waves(*o).waveMgr.WaveNumber = 9;
        }
        SceneDoor::waves(enc.scene).waveMgr.WaveNumber = 7;
        if (auto* ses = room.part().production.get()) ses->matchTicks = ticks;
        room.part().state.result = result;
        const bool localWon = result == 1;
        SceneDoor::shell(enc.scene).state = localWon ? StateVictory : StateDefeat;
        SceneDoor::endOfLevelRun(enc.scene).levelElapsedTime = std::chrono::seconds(75);
        buildEndScreenTextCache(enc.scene);
    }
    versus::live::VersusCareerMatchState& career() { return versusRoom(enc.scene).part().state.career; }
    void draw(const std::string& name) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff}, [&] {
                battlefield.drawProductionFrame(scene.get(), enc.scene.world(), enc.scene.presentation(), {});
                drawer.drawForScene(scene.get(), enc.scene);
            });
        }));
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, versusW, versusH);
    }
    // Arena 0 lost over the link, 0 lives to 6, with the career saved at rank 2.
    void drawLoss(const std::string& name) {
        enter(true, 0);
        finish(2, 0, 6, 65000);
        auto& c = career();
        c.persisted = true, c.xpAwarded = 60, c.previousRank = 2, c.newRank = 2;
        c.newXP = versus::VersusCareerXPForRank(2) + 40;
        draw(name);
    }

    careerProfile profile;
    headlessEncounter enc;
    memoryConn hostConn{true}, guestConn{false};
    render::battlefieldRenderer battlefield;
    endScreenDrawer drawer;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

// Arena 0 lost to the bot: BOT CORE, BOT WAVE, the BOT ARENA column, DEFEAT;
// the career saved with a plain rank line and the next rank's unlock.
TEST_F(VersusEndScreenGolden, LossToTheBot) {
    enter(true, 2);
    finish(2, 0, 6, 65000);
    auto& c = career();
    c.persisted = true, c.xpAwarded = 60, c.previousRank = 2, c.newRank = 2;
    c.newXP = versus::VersusCareerXPForRank(2) + 40;
    const versusEndScreenFacts f = versusEndScreenFactsOf(enc.scene);
    ASSERT_TRUE(f.live.has_value());
    EXPECT_TRUE(f.live->botMatch);
    EXPECT_EQ(f.live->rows[0].lives, 0);
    EXPECT_EQ(f.live->rows[1].lives, 6);
    EXPECT_EQ(f.live->rows[1].waves, 9);
    EXPECT_EQ(endScreenVisibleTabs(enc.scene).size(), 1u) << "a live pair's root shows its overview alone";
    draw("versus_end_loss");
}

// A rank-up from 3 to 4 against a person: the achieved line in magenta and
// the rank 5 unlock named.
TEST_F(VersusEndScreenGolden, RankUp) {
    enter(true, 0);
    finish(1, 12, 0, 30000);
    auto& c = career();
    c.persisted = true, c.xpAwarded = 210, c.previousRank = 3, c.newRank = 4;
    c.newXP = versus::VersusCareerXPForRank(4) + 10;
    draw("versus_end_rankup");
}

// At 150 % the verdict's lines and the career block keep below the grown
// DEFEAT, the footer's LEAVE MATCH holds its key caption.
TEST_F(VersusEndScreenGolden, LossAtUIScale150) {
    const hud::testing::scopedUIScale scaled{150};
    drawLoss("versus_end_loss_150");
}

// In a 1280x720 window the strip's captions, the verdict's lines and the
// arenas' row labels keep the reference window's size: the cards have room.
TEST_F(VersusEndScreenGolden, LossInASmallWindow) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    drawLoss("versus_end_loss_small");
}

// At 150 % in a 1280x720 window they grow by the scale from that size, the
// career block's lines from the readable floor: each still in its card.
TEST_F(VersusEndScreenGolden, LossInASmallWindowAtUIScale150) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    const hud::testing::scopedUIScale scaled{150};
    drawLoss("versus_end_loss_small_150");
}

// Above 100 % each arena's rows stand below its grown title by what that
// grows: CORE INTEGRITY keeps at least its 100 % gap under P1 ARENA and
// P2 ARENA, in the small window and the reference one.
TEST_F(VersusEndScreenGolden, ArenaRowsKeepTheirGapUnderTheGrownTitles) {
    enter(true, 0);
    finish(2, 0, 6, 65000);
    for (const double window : {2.0 / 3, 1.0}) {
        const hud::testing::scopedWindowScale windowed{window};
        auto gaps = [&](int percent) {
            const hud::testing::scopedUIScale scaled{percent};
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            {
                const hud::testing::scopedLayoutCheck checking{check};
                check.BeginFrame(versusW, versusH, 1, window);
                EXPECT_TRUE(drovik::testgl::frame([&] {
                    rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(),
                                                     {0x0505, 0x0808, 0x1010, 0xffff},
                                                     [&] { drawer.drawForScene(scene.get(), enc.scene); });
                }));
                check.EndFrame();
            }
            std::vector<double> out;
            for (const std::string_view title : {"P1 ARENA", "P2 ARENA"}) {
                const ui::LayoutRect* t = nullptr;
                const ui::LayoutRect* row = nullptr;
                for (const auto& r : check.Texts()) {
                    if (r.text == title && r.heading) t = &r.box;
                    // The column's first row: below its title, starting where the title starts.
                    else if (t != nullptr && row == nullptr && r.text == "CORE INTEGRITY" && r.box.Y > t->Y &&
                             std::abs(r.box.X - t->X) < 4)
                        row = &r.box;
                }
                EXPECT_TRUE(t != nullptr && row != nullptr) << title << " or its first row not drawn at " << percent;
                out.push_back(t != nullptr && row != nullptr ? row->Y - (t->Y + t->H) : 0.0);
            }
            return out;
        };
        const auto at100 = gaps(100), at150 = gaps(150);
        for (size_t i = 0; i < at100.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "arena " << i << " at window " << window);
            EXPECT_GT(at100[i], 0);
            EXPECT_GE(at150[i], at100[i] - 0.5);
        }
    }
}

// Rank 15: the bar full and, without an unlock label, no next line; the
// career's RESONANT frame and verdict glow light the verdict in orange.
TEST_F(VersusEndScreenGolden, RankFifteen) {
    profile.progress.XP = versus::VersusCareerXPForRank(15);
    profile.progress.CosmeticUnlocks.emplace();
    (*profile.progress.CosmeticUnlocks)["arena_resonant"] = true;
    (*profile.progress.CosmeticUnlocks)["announcer_zizidu"] = true;
    enter(true, 5);
    const auto* look = versusCareerPresentationOf(enc.scene);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->frame, "RESONANT");
    EXPECT_TRUE(look->ziziduVerdictGlow);
    finish(1, 3, 0, 41000);
    auto& c = career();
    c.persisted = true, c.xpAwarded = 300, c.previousRank = 15, c.newRank = 15;
    c.newXP = versus::VersusCareerXPForRank(15) + 5000;
    draw("versus_end_rank15");
}

// Without an opponent arena the legacy overview shows; a draw reads DRAW in
// cyan with the draw sentence.
TEST_F(VersusEndScreenGolden, LegacyDraw) {
    enter(false, 0);
    finish(3, 8, 0, 0);
    const versusEndScreenFacts f = versusEndScreenFactsOf(enc.scene);
    EXPECT_FALSE(f.live.has_value());
    EXPECT_EQ(endScreenVisibleTabs(enc.scene).size(), 5u);
    draw("versus_end_legacy_draw");
}

// A failed career save reads CAREER SAVE PENDING over an empty bar, before a
// result RESULT PENDING in the accent.
TEST_F(VersusEndScreenGolden, PendingResultAndSave) {
    enter(true, 2);
    finish(0, 5, 5, 1200);
    SceneDoor::shell(enc.scene).state = StateDefeat;
    career().errorText = "disk full";
    draw("versus_end_pending");
}

}  // namespace
}  // namespace hw::gameplay::endscreen
