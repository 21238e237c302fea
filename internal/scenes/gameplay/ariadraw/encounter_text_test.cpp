#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "internal/data/narrative.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/tooltip_draw.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/textcache/textcache.hpp"
#include "internal/ui/vave2/vave2.hpp"

// The encounter's text prewarm with ARIA's overlay as its transmission
// source: it shapes the level's transmissions before play, and a whole HUD
// frame with one of them on screen allocates nothing.

namespace hw::gameplay::ariadraw {
namespace {

class EncounterTextPrewarm : public ::testing::Test, public crispGoldenRig {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        SceneDoor::dev(enc.scene).skipTowerShowcase = true;
        enc.scene.SetAriaOverlay(&overlay);
        installAriaTextViews(enc.scene, &drawer);
        enc.enterCampaign(1, 1, 1, 1);
        hud.prepareEncounter();
        hud.hintPanel = &guide;
    }
    void TearDown() override {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
    }
    void useClass(game::ScreenClass c) {
        game::InitScreenClass(c);
        game::InitLayout();
        drawer.in.metrics = hud::currentHUDMetrics();
        images(int(drawer.in.metrics.screenW), int(drawer.in.metrics.screenH));
    }
    // The HUD and the transmission as the host layers them.
    void hudFrame() {
        frame([&] {
            hud.refreshWavePreviewEntries(enc.scene);
            hud.drawUI(target.get(), enc.scene, hudIn);
            drawer.drawAriaOverlay(target.get(), enc.scene);
            drawer.drawPortraits(target.get(), enc.scene);
        });
    }
    // One of the level's own transmissions, revealed half then whole; the
    // allocations of those two frames.
    uint64_t allocationsRevealing(const data::Transmission& t) {
        queueAriaOverlay(enc.scene, t.ID, t.Text, data::AriaEmotion::Explaining);
        ariaState& a = SceneDoor::ariaRun(enc.scene).aria;
        const auto words = int64_t(a.overlayWords.size());
        a.overlayTimer = 2;
        a.overlayWordIdx = words;
        hudFrame();  // the engine places the new glyphs in its atlas
        uint64_t total = 0;
        for (int64_t shown : {words / 2, words}) {
            a.overlayWordIdx = shown;
            hudFrame();
            total += drawAllocs;
        }
        a.overlayActive = false;
        return total;
    }

    headlessEncounter enc;
    ariaTransmissions overlay{enc.scene};
    ariaOverlayDrawer drawer;
    ariaGuidanceDrawer guide;
    hud::gameplayHUD hud;
    hud::hudInputs hudIn;
};

const data::Transmission* levelTransmission(int64_t level) {
    for (const data::Transmission* t : data::AllTransmissions())
        if (t != nullptr && t->Stage == level && t->Text.size() > 80) return t;
    return nullptr;
}

// On the desktop at 100 % ARIA's hint panel, drawn after the deck with the
// encounter's metrics as the host draws it, stands at y 920 however many
// lines its body runs to.
TEST_F(EncounterTextPrewarm, HintPanelKeepsItsPlaceForALongBody) {
    useClass(game::ScreenClassDesktop);
    ariaState& a = SceneDoor::ariaRun(enc.scene).aria;
    a.hintTitle = "FERMATA";
    a.hintText = "Hold the line: every enemy inside the ring slows to a crawl while the chord rings out, "
                 "and towers in it keep firing at their full rate. Place it where the path bends twice, "
                 "so the slowed wave stays under your strongest towers for as long as the effect lasts.";
    auto draw = [&] { guide.drawARIAHintPanel(target.get(), enc.scene, drawer.in.metrics); };
    frame(draw);
    ui::LayoutCheck check{ui::LayoutCheck::Geometry};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    frame(draw);
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    double titleMid = -1;
    int bodyLines = 0;
    for (const auto& t : check.Texts()) {
        if (t.text == "FERMATA") titleMid = t.box.Y + t.box.H / 2;
        else ++bodyLines;
    }
    ASSERT_GE(titleMid, 0) << "no hint panel drawn";
    EXPECT_NEAR(titleMid, 920 + 18, 2);
    EXPECT_GE(bodyLines, 3);
}

TEST_F(EncounterTextPrewarm, TransmissionFramesAllocateNothingAfterIt) {
    const data::Transmission* t = levelTransmission(1);
    ASSERT_NE(t, nullptr);
    for (game::ScreenClass c : {game::ScreenClassDesktop, game::ScreenClassPhone}) {
        SCOPED_TRACE(c == game::ScreenClassPhone ? "phone" : "desktop");
        useClass(c);
        hud::prewarmEncounterUIText(enc.scene, replayHUDOf(enc.scene), &drawer, [] {});
        for (int i = 0; i < 3; ++i) hudFrame();  // the HUD's own labels
        EXPECT_EQ(allocationsRevealing(*t), 0u);
    }
}

// The prewarm empties the caches first; the Reprise's texts, then ARIA's,
// come next; the bark's and the overlay's viewports are asked for the level's
// transmissions.
TEST_F(EncounterTextPrewarm, EmptiesTheCachesThenWarmsInOrder) {
    useClass(game::ScreenClassDesktop);
    struct recording final : hud::transmissionTextSource {
        ariaOverlayDrawer* real = nullptr;
        std::string order;
        void PrewarmOverlayTexts(const sceneView& s) override {
            order += "aria ";
            real->PrewarmOverlayTexts(s);
        }
        hud::transmissionViewport BarkTextViewport(const layoutMetrics& m) override {
            order += "bark ";
            return real->BarkTextViewport(m);
        }
        hud::transmissionViewport OverlayTextViewport(const sceneView& s, const layoutMetrics& m) override {
            order += "overlay ";
            return real->OverlayTextViewport(s, m);
        }
    } src;
    src.real = &drawer;
    ui::PrewarmUIText("\xe2\x98\x85", 16);  // a star: a run of the shaped-text cache
    ASSERT_GT(ui::uiCache().Size(), 0u);
    hud::prewarmEncounterUIText(enc.scene, replayHUDOf(enc.scene), &src, [&] {
        EXPECT_EQ(ui::uiCache().Size(), 0u);
        src.order += "reprise ";
    });
    EXPECT_EQ(src.order, "reprise aria bark overlay ");
}

// An encounter's procedural bosses get their names and entrance banners
// shaped with the table's bosses.
TEST_F(EncounterTextPrewarm, ProceduralBossNamesAreWarmed) {
    useClass(game::ScreenClassDesktop);
    data::EnemyDef boss;
    boss.ID = "rogue_test_warm";
    boss.BossName = "QUORUM OF ASHEN RELAYS";
    auto& slots = SceneDoor::world(enc.scene).enemySide.procedural.bossDefs;
    slots.clear();
    hud::prewarmEncounterUIText(enc.scene, replayHUDOf(enc.scene), nullptr, [] {});
    const size_t without = vave2::displayCache().Size();
    slots.push_back({50, 1, &boss});
    hud::prewarmEncounterUIText(enc.scene, replayHUDOf(enc.scene), nullptr, [] {});
    EXPECT_GT(vave2::displayCache().Size(), without);
    slots.clear();
}

TEST_F(EncounterTextPrewarm, ViewportsOfBarkAndOverlay) {
    useClass(game::ScreenClassDesktop);
    const layoutMetrics& m = drawer.in.metrics;
    const hud::transmissionViewport bark = drawer.BarkTextViewport(m);
    const hud::transmissionViewport full = drawer.OverlayTextViewport(enc.scene, m);
    EXPECT_DOUBLE_EQ(bark.width, ariaBarkTextViewportBounds(computeAriaBarkLayout(m), m).W);
    EXPECT_GT(bark.size, 0);
    EXPECT_GT(full.width, bark.width);
    EXPECT_GT(full.size, 0);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
