#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/data.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/endscreendraw/coop_cards.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/draw/primitives.hpp"

// The end screen's two co-op cards drawn from fixtures of the result's life
// (finalizing, saved and waiting for the partner, both profiles saved) on
// Mesa and compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

#include "internal/scenes/gameplay/hud/scales_test.hpp"

namespace hw::gameplay::endscreen {
namespace {

class CoopCardsGolden : public ::testing::Test {
public:
    static constexpr int W = 1920, H = 1080, CW = 1000, CH = 500;
    static void SetUpTestSuite() {
        data::Init();
        if (!drovik::testgl::start().failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& gl = drovik::testgl::start();
        if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
    }
    // The local seat 0 of a cleared operation 1, its suite claimed at `claimed`.
    static coopResultInputs result(int64_t claimed, int64_t delta) {
        coopResultInputs in;
        in.operationOrdinal = 1, in.operationName = "Open Channel";
        in.peer = true;
        const std::string suite(data::AllCoopCommandSuiteIDs().front());
        in.terminal.built = true;
        in.terminal.medals = 1 | 4;
        in.terminal.seats[0] = {suite, delta, 3, 2};
        in.terminal.seats[1] = {suite, delta, 1, 4};
        in.hasClaim = true, in.claimSuiteID = suite, in.claimedXP = claimed;
        return in;
    }
    void expectCardsGolden(const coopResultInputs& in, const std::string& name) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 drawCoopEndScreenContext(scene.get(), coopResultView(in),
                                                                          {20, 20, 960, 130}, 1, 0);
                                                 drawCoopProgressionCard(scene.get(), coopProgressFeedback(in),
                                                                         {20, 170, 720, 310}, 1, 0);
                                             });
        }));
        expectCardsGoldenOf(name);
    }
    // The frame last drawn, its top left corner as the cards' golden.
    void expectCardsGoldenOf(const std::string& name) {
        const auto px = drovik::testgl::pixels(finalImg.get());
        std::vector<std::uint8_t> crop(size_t(CW) * CH * 4);
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x)
                for (int k = 0; k < 4; ++k)
                    crop[(size_t(y) * CW + x) * 4 + k] = k == 3 ? 255 : px[(size_t(y) * W + x) * 4 + k];
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, crop, CW, CH);
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

// Before the result exists: the title, the finalizing line and no figures.
TEST_F(CoopCardsGolden, Finalizing) {
    coopResultInputs in = result(0, 0);
    in.terminal = {};
    expectCardsGolden(in, "coop_result_finalizing");
}

// The host's profile holds the result, the guest's acknowledgement is still
// out: applied figures, a rank-up from 2 to 3 and the next rank.
TEST_F(CoopCardsGolden, SavedWaitingForThePartner) {
    coopResultInputs in = result(1500, 1000);
    in.terminal.localPersisted = true, in.terminal.ackMask = 1;
    in.terminal.applied = {true, false, 1000, 0, 2, 3};
    expectCardsGolden(in, "coop_result_waiting_ack");
}

// Both profiles hold it: the card reads SESSION READY; a jump from rank 5
// past the field cap banks the rest as account XP.
TEST_F(CoopCardsGolden, BothProfilesSaved) {
    coopResultInputs in = result(6000, 6000);
    in.terminal.localPersisted = true, in.terminal.ackMask = 3;
    in.terminal.applied = {true, false, 5500, 500, 5, 9};
    expectCardsGolden(in, "coop_result_both_saved");
}

// At 150 % in a 1280x720 window the finalizing line grows from what it reads
// at 100 % (the readable floor), its lower edge kept inside the card.
TEST_F(CoopCardsGolden, FinalizingAtUIScale150InASmallWindow) {
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    const hud::testing::scopedUIScale scaled{150};
    coopResultInputs in = result(0, 0);
    in.terminal = {};
    expectCardsGolden(in, "coop_result_finalizing_small_150");
}

// In a 1280x720 window the progression card's lines read at the readable
// floor at 100 %; at 150 % each grows by the scale from there, below the one
// above it, and the card as the end screen lays it out deepens to hold them.
TEST_F(CoopCardsGolden, ProgressionLinesGrowFromTheirSmallWindowSize) {
    coopResultInputs in = result(6000, 6000);
    in.terminal.localPersisted = true, in.terminal.ackMask = 3;
    in.terminal.applied = {true, false, 5500, 500, 5, 9};
    const auto fb = coopProgressFeedback(in);
    ASSERT_TRUE(fb.has_value());
    ASSERT_FALSE(fb->unlocked.empty());
    static const double small = 2.0 / 3;
    const hud::testing::scopedWindowScale window{small};
    std::vector<std::pair<std::string, double>> at100;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const hud::testing::scopedUIScale scaled{percent};
        endScreenProgressOptions o;
        o.coop = true, o.coopRows = int(fb->unlocked.size());
        const endScreenRect card = computeEndScreenProgressLayout(20, 8, 900, 480, 0, o).sections[progressCoop];
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1, small);
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] { drawCoopProgressionCard(scene.get(), fb, card, 1, 0); });
        }));
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        for (const ui::LayoutFinding& f : check.Report())
            if (f.What != ui::LayoutFinding::Contrast)
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against " << f.Other;
        std::vector<std::pair<std::string, double>> lines;
        double lastBottom = card.y;
        for (const auto& t : check.Texts()) {
            EXPECT_GE(t.box.Y, lastBottom) << t.text << " touches the line above it";
            EXPECT_LE(t.box.Y + t.box.H, card.y + card.h - 4) << t.text << " leaves the card";
            lastBottom = t.box.Y + t.box.H;
            lines.emplace_back(t.text, t.box.H);
        }
        if (percent == 100) {
            at100 = lines;
            continue;
        }
        // The head, where the card's width cannot hold it grown, takes two
        // lines; every other line is the same text, grown.
        ASSERT_GE(lines.size(), at100.size());
        const size_t wrapped = lines.size() - at100.size();
        EXPECT_LE(wrapped, 1u);
        size_t same = 0;
        for (const auto& [text, height] : lines)
            for (const auto& [was, wasHeight] : at100)
                if (text == was) {
                    ++same;
                    EXPECT_GE(height, 1.5 * wasHeight - 0.5) << text << " does not grow by the scale";
                }
        EXPECT_EQ(same + wrapped, at100.size());
        expectCardsGoldenOf("coop_progression_small_150");
    }
}

// The overview's context card, as the end screen lays it out in co-op (72
// high at 100 % elsewhere), holds the seats' line in a 1920 by 1080 window
// and in a 1280 by 720 one, where the readable floor lifts it, at 100 % and
// 150 %: nothing leaves the card or meets another line, and the seats' and
// the suite's lines grow by the scale from what they read at 100 %, the
// seats' line, with the longest medals text, on a row of its own above the
// status at 150 %, so in the small window too.
TEST_F(CoopCardsGolden, TheSeatsLineStaysInTheOverviewsCard) {
    coopResultInputs in = result(1500, 1000);
    in.terminal.localPersisted = true, in.terminal.ackMask = 3;
    in.terminal.medals = 0;
    std::map<double, std::pair<double, double>> at100;  // by window: the seats' and the suite's heights
    struct Case {
        double window;
        int percent;
        double width;
    };
    for (const Case c : {Case{1.0, 100, 1692}, {2.0 / 3, 100, 1692}, {1.0, 150, 1692}, {2.0 / 3, 150, 1692},
                         {2.0 / 3, 150, 1400}}) {
        const double window = c.window;
        const int percent = c.percent;
        SCOPED_TRACE(::testing::Message() << window << " at " << percent << ", " << c.width << " wide");
        shapes::SetWindowScaleSource(&window);
        ui::SetUIScalePercent(percent);
        endScreenOverviewOptions o;
        o.uiScale = percent / 100.0;
        o.contextLeast = coopEndScreenContextLeastHeight();
        const endScreenRect card = computeEndScreenOverviewLayout(o, 114, 160, c.width, 800, 0).context;
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1, window);
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] { drawCoopEndScreenContext(scene.get(), coopResultView(in), card, 1, 0); });
        }));
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        ui::SetUIScalePercent(100);
        shapes::SetWindowScaleSource(nullptr);
        const ui::LayoutCheck::textRecord *seats = nullptr, *heading = nullptr, *suite = nullptr, *status = nullptr;
        const std::string statusText = coopResultView(in).status;
        for (const auto& t : check.Texts()) {
            if (t.text.find("P1 SETUP") != std::string::npos) seats = &t;
            if (t.text.starts_with("OP 01")) heading = &t;
            if (t.text.find("+0 XP") != std::string::npos || t.text.find("+1000 XP") != std::string::npos) suite = &t;
            if (t.text == statusText) status = &t;
        }
        ASSERT_TRUE(seats != nullptr && heading != nullptr && suite != nullptr && status != nullptr) << "a line not drawn";
        if (percent == 100) {
            EXPECT_LE(seats->box.X + seats->box.W + 8, status->box.X) << "the seats' line runs into the status";
            at100[window] = {seats->box.H, suite->box.H};
        } else {
            EXPECT_GE(status->box.Y, seats->box.Y + seats->box.H) << "the seats' line shares the status' row";
            if (c.width == 1692) {
                EXPECT_GE(seats->box.H, 1.5 * at100[window].first - 0.5) << "the seats' line does not grow by the scale";
                EXPECT_GE(suite->box.H, 1.5 * at100[window].second - 0.5) << "the suite's line does not grow by the scale";
            }
        }
        EXPECT_GE(seats->box.Y, heading->box.Y + heading->box.H + 2) << "the seats' line touches the heading";
        for (const ui::LayoutFinding& f : check.Report())
            if (f.What != ui::LayoutFinding::Contrast)
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.TextBox.Y << "+"
                              << f.TextBox.H << " against " << f.Other << " " << f.OtherBox.Y << "+" << f.OtherBox.H;
    }
}

// In a card tall enough that the status sits below the seats' line, the
// seats' line has the card's width less 32, past the status' left edge.
TEST_F(CoopCardsGolden, TheSeatsLineRunsPastTheStatusOnItsOwnRow) {
    coopResultInputs in = result(1500, 1000);
    const coopResultViewModel v = coopResultView(in);
    ASSERT_FALSE(v.status.empty());
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1, 1);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                         [&] { drawCoopEndScreenContext(scene.get(), v, {20, 20, 430, 130}, 1, 0); });
    }));
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    const ui::LayoutCheck::textRecord *seats = nullptr, *status = nullptr;
    for (const auto& t : check.Texts()) {
        if (t.text.find("P1 SETUP") != std::string::npos) seats = &t;
        if (t.text == v.status) status = &t;
    }
    ASSERT_TRUE(seats != nullptr && status != nullptr);
    ASSERT_GE(status->box.Y, seats->box.Y + seats->box.H) << "the two lines share a row";
    EXPECT_GT(seats->box.X + seats->box.W, status->box.X) << "the seats' line was cut short of the status";
    EXPECT_LE(seats->box.X + seats->box.W, 20 + 430 - 16 + 0.5);
}

}  // namespace
}  // namespace hw::gameplay::endscreen
