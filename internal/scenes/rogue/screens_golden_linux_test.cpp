#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/achievement/catalogue.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/roguescreens/inventory.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/rogue/golden_rig_test.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {
namespace {

constexpr int W = 1920, H = 1080;

class RogueScreensGolden : public goldenFixture<screenstest::rig, W, H> {};

TEST_F(RogueScreensGolden, ArchetypeSelection) {
    r.save.maxAscension = 3;
    r.scene->OnEnter();
    r.press(r.k.arrowRight);
    r.tick(30);
    expect("archetype_select");
}

TEST_F(RogueScreensGolden, StarterDraft) {
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    r.press(r.k.enter);  // the briefing
    r.tick(60);
    r.press(r.k.arrowRight);  // the keyboard selection, drawn so confirm takes a card the player sees
    expect("starter_draft");
}

// A band that paints the whole target red, to show where the map lets it through.
struct floodBand final : shapes::WaveformRenderer {
    int draws = 0;
    shapes::AudioManager* source = nullptr;
    void Draw(drovik::Image* dst, shapes::AudioManager* a, double) override {
        ++draws;
        source = a;
        shapes::DrawRect(dst, {255, 0, 0, 255}, 0, 0, W, H);
    }
    void SetBackdropAlpha(float) override {}
    void SetEdgeBrightness(float) override {}
    void SetPalette(shapes::WaveformPalette) override {}
    void SetReversed(bool) override {}
};

struct quietSource final : shapes::AudioManager {
    void ConsumeWaveformSample() override {}
    std::uint64_t GetLatencyEpoch() override { return 0; }
    double GetLatencyFrames() override { return 0; }
    double GetScrollFraction() override { return 0; }
    void GetWaveformSnapshot(std::array<double, 240>&, std::array<double, 240>&, std::array<double, 240>&) override {}
    double GetWaveformTimeSeconds() override { return 0; }
    void SetScreenDimensions(int, int) override {}
    bool UsesCWaveformBackend() override { return false; }
};

struct bandAudio final : AudioManager {
    shapes::AudioManager* band = nullptr;
    void PlayMusic(int64_t) override {}
    void PlaySound(int64_t) override {}
    shapes::AudioManager* Waveform() override { return band; }
};

TEST_F(RogueScreensGolden, TheMapWaveformShowsInTheSideStripsOnly) {
    quietSource source;
    bandAudio audio;
    audio.band = &source;
    r.scene->SetAudioManager(&audio);
    r.onMap();
    r.tick(200);
    auto owned = std::make_unique<floodBand>();
    floodBand* band = owned.get();
    screensTestDoor::mapWaveform(*r.scene, std::move(owned));
    std::vector<std::uint8_t> px = frame();
    auto red = [&](int x, int y) { return int(px[(size_t(y) * W + size_t(x)) * 4]); };
    EXPECT_EQ(band->draws, 1);
    EXPECT_EQ(band->source, &source);
    EXPECT_GT(red(20, H - 5), 200);       // the left strip
    EXPECT_GT(red(W - 20, H / 2), 200);   // the right strip
    EXPECT_LT(red(W / 2 - 300, H - 5), 60);  // the middle column covers it
    // An audio manager without a band: the plain backdrop.
    audio.band = nullptr;
    px = frame();
    EXPECT_EQ(band->draws, 1);
    EXPECT_LT(red(20, H - 5), 60);
}

struct pendingUnlocks final : RunAchievements {
    std::vector<std::string> pending;
    void OnRogueRunCompleted(const achievement::RogueRunResult&) override {}
    void Unlock(const std::string& id) override { pending.push_back(id); }
    std::vector<std::string> PopPending() override { return std::exchange(pending, {}); }
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        return achievement::Describe(id, name, description);
    }
};

// At the darkest of a fade the whole screen is black, its text too, and only
// the run's achievement toast shows, at the top right.
TEST_F(RogueScreensGolden, AToastShowsOverTheFadeAndNothingElse) {
    pendingUnlocks got;
    r.scene->SetAchievements(&got);
    r.onMap();
    r.tick(200);
    got.Unlock("rogue_act3");
    r.tick(30);
    ASSERT_EQ(r.scene->Toasts().size(), 1u);
    for (int64_t n : r.scene->ReachableNodes())
        if (r.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) {
            r.scene->enterNode(n);
            break;
        }
    r.tick(12);  // 0.2 s: the cover is whole
    const std::vector<std::uint8_t> px = frame();
    int lit = 0, litElsewhere = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
            if (std::max({p[0], p[1], p[2]}) < 40) continue;
            (x > W - 600 && y < 200 ? lit : litElsewhere)++;
        }
    EXPECT_GT(lit, 2000);
    EXPECT_EQ(litElsewhere, 0);
}

TEST_F(RogueScreensGolden, MapOfActOne) {
    r.onMap();
    r.tick(200);
    expect("map_overture");
}

// The tablet class for one test.
struct tabletClass {
    tabletClass() {
        game::InitScreenClass(game::ScreenClassTablet);
        game::InitLayout();
    }
    ~tabletClass() {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
    }
};

TEST_F(RogueScreensGolden, TabletArchetypeSelection) {
    const tabletClass tablet;
    r.save.maxAscension = 3;
    r.scene->OnEnter();
    r.tick(30);
    expect("tablet_archetype_select");
}

TEST_F(RogueScreensGolden, TabletMap) {
    const tabletClass tablet;
    r.onMap();
    r.tick(200);
    expect("tablet_map");
}

TEST_F(RogueScreensGolden, PreCombat) {
    r.onMap();
    int64_t id = -1;
    for (int64_t n : r.scene->ReachableNodes())
        if (r.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) id = n;
    ASSERT_GE(id, 0);
    r.scene->Run()->Map->Find(id)->Contracts = {{"hardened_shell", 0.2, 40}};
    r.scene->enterNode(id);
    r.tick(30);
    r.press(r.k.keyC);
    expect("pre_combat");
}

TEST_F(RogueScreensGolden, Inventory) {
    r.onMap();
    r.tick(200);
    rogue::RunState& run = *r.scene->Run();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 5; ++i) run.Cards.emplace_back(cards[i * 9].ID);
    run.Skills[run.Towers.front()] = {"pulse_dmg_1"};
    run.Relics.emplace_back(rogue::AllRelics()[3].ID);
    run.EventMods.DamageMult = 1.15;
    r.press(r.k.keyI);
    r.in.x = 700, r.in.y = 520;  // over a card: its tooltip shows
    r.tick();
    expect("inventory");
}

// The touch-sized close button, the column below it, the taller skill pills
// and the tablet's tooltip.
TEST_F(RogueScreensGolden, TabletInventory) {
    const tabletClass tablet;
    r.onMap();
    r.tick(200);
    rogue::RunState& run = *r.scene->Run();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 5; ++i) run.Cards.emplace_back(cards[i * 9].ID);
    run.Skills[run.Towers.front()] = {"pulse_dmg_1", "pulse_spd_1", "pulse_util_1"};
    run.Relics.emplace_back(rogue::AllRelics()[3].ID);
    r.press(r.k.keyI);
    r.in.wheel = -30;  // down to the towers
    r.in.x = 700, r.in.y = 560;
    r.tick();
    expect("tablet_inventory");
}

TEST_F(RogueScreensGolden, MutationDraft) {
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    run.AddTower("beam");
    run.AddTower("sniper");
    screensTestDoor::startMutationDraft(*r.scene);
    r.press(r.k.digits[1]);  // the second tower
    r.tick(40);
    expect("mutation_draft");
}

// At 100 % in the reference window the cards stand at the height their own
// lines need, 220 at the least, in the band from y 480: the middle card's
// hover answers from y 655 to 875, edges included.
TEST_F(RogueScreensGolden, MutationCardsStandAtTheHeightTheirLinesNeed) {
    r.onMap();
    r.scene->Run()->AddTower("beam");
    r.scene->Run()->AddTower("sniper");
    screensTestDoor::startMutationDraft(*r.scene);
    r.press(r.k.digits[1]);
    ASSERT_EQ(r.scene->State(), StateMutationDraft);
    for (auto [y, hover] : {std::pair{654, -1}, {655, 1}, {875, 1}, {876, -1}}) {
        r.in.x = 960, r.in.y = y;
        r.tick();
        EXPECT_EQ(screensTestDoor::mutationHover(*r.scene), hover) << "y " << y;
    }
}

// Both mutation screens are drawn over the frame's clear, as every other run
// screen is: neither lays an opaque ground of its own over the whole window.
std::vector<shapes::DrawnShape> wholeWindowShapes;
void recordWholeWindowShape(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.X <= 0 && d.Y <= 0 && d.X + d.W >= W && d.Y + d.H >= H && d.Colour.A == 255) wholeWindowShapes.push_back(d);
}

TEST_F(RogueScreensGolden, TheMutationScreensLayNoGroundOfTheirOwn) {
    r.onMap();
    r.scene->Run()->AddTower("beam");
    r.scene->Run()->AddTower("sniper");
    screensTestDoor::startMutationDraft(*r.scene);
    for (bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "the draft" : "the tower picker");
        if (picked) r.press(r.k.digits[1]);
        r.tick(40);
        ASSERT_EQ(r.scene->State(), StateMutationDraft);
        wholeWindowShapes.clear();
        shapes::SetDrawObserver(recordWholeWindowShape);
        frame();
        shapes::SetDrawObserver(nullptr);
        EXPECT_TRUE(wholeWindowShapes.empty());
    }
}

// A mutation card's helix: five crossings 0.25 x (aw - 24) apart, the first
// 12 in from the art box's left, each 0.125 x aw long.
std::vector<shapes::DrawnShape> helixLines;
void recordHelixLine(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Kind == shapes::DrawnKind::Line && d.Width == 1.5 && d.Colour.R == 0 && d.Colour.G == 255 &&
        d.Colour.B == 255)
        helixLines.push_back(d);
}

TEST_F(RogueScreensGolden, TheMutationCardsHelixCrossesAtQuarterSteps) {
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    run.AddTower("beam");
    run.AddTower("sniper");
    screensTestDoor::startMutationDraft(*r.scene);
    r.press(r.k.digits[1]);
    r.tick(40);
    helixLines.clear();
    shapes::SetDrawObserver(recordHelixLine);
    frame();
    shapes::SetDrawObserver(nullptr);
    ASSERT_GE(helixLines.size(), 5u);
    const double aw = 8 * helixLines[0].W;
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(helixLines[i].X - helixLines[i - 1].X, 0.25 * (aw - 24), 1e-6) << "crossing " << i;
}

TEST_F(RogueScreensGolden, BriefingOverlay) {
    r.save.seen.clear();
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::STACCATO);
    r.tick(10);
    expect("briefing_framing");
}

// Draws the rig's scene once under the layout check, in a w by h window at
// scale k (the shapes it draws handed to observe, when given, instead of to
// the check), leaves the UI scale at 100 % and hands back the picture's pixels.
std::vector<std::uint8_t> drawChecked(screenstest::rig& rig, ui::LayoutCheck& check, int w, int h, double k,
                                      shapes::DrawObserver observe = nullptr) {
    ui::SetLayoutCheck(&check);
    check.BeginFrame(w, h, k);
    auto img = drovik::NewImage(w, h);
    // A test's own observer takes the shapes from the check's; without one
    // the check keeps seeing them, for its covered and on-surface rules.
    if (observe != nullptr) shapes::SetDrawObserver(observe);
    EXPECT_TRUE(drovik::testgl::frame([&] { rig.scene->Draw(img.get()); }));
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    ui::SetUIScalePercent(100);
    return drovik::testgl::pixels(img.get());
}

// A mutation card's description fades in with its card: while the first card
// is still coming in its lines stand at the card's alpha, not at full.
TEST_F(RogueScreensGolden, AMutationCardsDescriptionFadesInWithItsCard) {
    r.onMap();
    r.scene->Run()->AddTower("beam");
    screensTestDoor::startMutationDraft(*r.scene);
    r.press(r.k.digits[1]);  // the second tower: its cards start coming in
    ASSERT_EQ(r.scene->State(), StateMutationDraft);
    r.tick();
    const std::string desc = screensTestDoor::mutationChoices(*r.scene)[0].Desc;
    ui::LayoutCheck check;
    drawChecked(r, check, 1920, 1080, 1);
    int lines = 0;
    for (const ui::LayoutCheck::textRecord& t : check.Texts())
        if (t.text.size() > 3 && desc.find(t.text) != std::string::npos) {
            ++lines;
            EXPECT_GT(t.colour.A, 0) << t.text;
            EXPECT_LT(t.colour.A, 200) << t.text << " stands out over its card still fading in";
        }
    EXPECT_GE(lines, 1);
}

// A shop offer's name is centred 14 below its card's inner top and its text
// starts 38 below it, also while the cards rise in: the name's centre, drawn at
// a whole pixel, stays 24 to 25 above the description's first line.
TEST_F(RogueScreensGolden, AShopOffersNameStands24AboveItsDescription) {
    r.onMap();
    r.scene->Run()->Currency = 900;
    screensTestDoor::openShop(*r.scene);
    std::vector<ShopItem>& stock = screensTestDoor::shop(*r.scene);
    ASSERT_FALSE(stock.empty());
    stock.resize(1);
    stock[0] = {};
    stock[0].Type = ShopItemHeal;
    stock[0].Label = "+2 Lives";
    stock[0].Desc = "Minor system repair";
    stock[0].HealAmount = 2;
    stock[0].Cost = 55;
    int seen = 0;
    for (int t = 1; t <= 16; ++t) {
        r.tick();
        ui::LayoutCheck check;
        drawChecked(r, check, 1920, 1080, 1);
        const ui::LayoutCheck::textRecord *name = nullptr, *desc = nullptr;
        for (const ui::LayoutCheck::textRecord& rec : check.Texts()) {
            if (rec.text == "+2 Lives") name = &rec;
            if (rec.text == "Minor system repair") desc = &rec;
        }
        if (name == nullptr || desc == nullptr) continue;
        ++seen;
        const double gap = desc->box.Y - (name->box.Y + name->box.H / 2);
        EXPECT_GE(gap, 24 - 1e-6) << "tick " << t;
        EXPECT_LT(gap, 25) << "tick " << t;
    }
    EXPECT_GE(seen, 8);
}

// An offer that shows no synergy hint keeps no room for one: at the reference
// a description reaching into that room but clear of the price keeps the
// cards at 150.
TEST_F(RogueScreensGolden, AShopCardKeepsItsHeightForAHintItDoesNotShow) {
    const std::string desc = "Restores two lives and steadies the core for the next fight across the whole of this act while the network holds its line Restores two lives and steadies the core for the next fight across the whole of this act while the network holds its line";
    r.onMap();
    r.scene->Run()->Currency = 900;
    screensTestDoor::openShop(*r.scene);
    std::vector<ShopItem>& stock = screensTestDoor::shop(*r.scene);
    stock.resize(1);
    stock[0] = {};
    stock[0].Type = ShopItemHeal;
    stock[0].Label = "+2 Lives";
    stock[0].Desc = desc;
    stock[0].HealAmount = 2;
    stock[0].Cost = 55;
    r.tick(60);
    ui::LayoutCheck check;
    drawChecked(r, check, 1920, 1080, 1);
    const roguescreens::TooltipHitList& hits = screensTestDoor::tooltips(*r.scene);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].h, 150);
    double lastLine = 0, price = -1;
    for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
        if (t.text == "55 credits") price = t.box.Y;
        else if (t.text.size() > 3 && desc.find(t.text) != std::string::npos) lastLine = std::max(lastLine, t.box.Y + t.box.H);
    }
    ASSERT_GT(price, 0);
    EXPECT_LE(lastLine, price) << "the description runs into the price";
}

// The archetype screen's PREV and NEXT stand at 0.55 x C (11 at the
// reference) inside their buttons, which widen to hold them whole.
TEST_F(RogueScreensGolden, TheSideButtonsLabelsStandAtTheirSizeInsideTheButtons) {
    r.scene->OnEnter();
    r.tick(30);
    ui::LayoutCheck check;
    drawChecked(r, check, 1920, 1080, 1);
    const auto [prev, next] = screensTestDoor::sideButtons(*r.scene);
    int seen = 0;
    for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
        if (t.text != "PREV" && t.text != "NEXT") continue;
        ++seen;
        const roguescreens::screenRect& b = t.text == "PREV" ? prev : next;
        EXPECT_NEAR(t.box.W, ui::MeasureVaveText(t.text, 11), 0.01) << t.text;
        EXPECT_GE(t.box.X, b.x) << t.text;
        EXPECT_LE(t.box.X + t.box.W, b.x + b.w) << t.text;
    }
    EXPECT_EQ(seen, 2);
}

// ARIA's banner runs its clock per drawn frame: ticks alone do not age it,
// sixty frames age it a second, and it is gone once its time is up.
TEST_F(RogueScreensGolden, TheDialogueBannersClockRunsPerDrawnFrame) {
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    r.press(r.k.enter);  // the briefing
    ASSERT_FALSE(r.scene->BriefingVisible());
    ASSERT_FALSE(r.scene->DialogueText().empty());
    const double t0 = r.scene->DialogueTimer();
    r.tick(120);
    EXPECT_EQ(r.scene->DialogueTimer(), t0);
    auto small = drovik::NewImage(64, 64);
    const auto draw = [&](int n) {
        EXPECT_TRUE(drovik::testgl::frame([&] {
            for (int i = 0; i < n && !r.scene->DialogueText().empty(); ++i) r.scene->Draw(small.get());
        }));
    };
    draw(60);
    EXPECT_NEAR(r.scene->DialogueTimer(), t0 + 1, 1e-9);
    draw(60 * 30);
    EXPECT_TRUE(r.scene->DialogueText().empty());
}

// The same screens in a 1280 by 720 window: drawn at two thirds of the
// reference size, their scrolled and clipped panels show the whole of it.
class RogueScreensGolden720 : public goldenFixture<screenstest::rig, 1280, 720> {
public:
    void SetUp() override {
        goldenFixture::SetUp();
        scale = 1280.0 / 1920;
        game::RecalcLayout(1280, 720);
    }
    void TearDown() override {
        game::RecalcLayout(1920, 1080);
        goldenFixture::TearDown();
    }
};

TEST_F(RogueScreensGolden720, ArchetypeSelection) {
    r.save.maxAscension = 3;
    r.scene->OnEnter();
    r.press(r.k.arrowRight);
    r.tick(30);
    expect("archetype_select_720");
}

// In the small window, and above 100 % in the reference one, PREV and NEXT
// keep a player's four pixels each side in their widened buttons.
TEST_F(RogueScreensGolden720, PrevAndNextHaveRoomInTheirButtons) {
    for (auto [w, h, percent] : {std::tuple{1280, 720, 100}, {1920, 1080, 150}}) {
        SCOPED_TRACE(std::to_string(w) + " at " + std::to_string(percent) + " %");
        game::RecalcLayout(w, h);
        scale = double(w) / 1920;
        screenstest::rig rig;
        rig.scene->OnEnter();
        rig.tick(30);
        ui::SetUIScalePercent(percent);
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        drawChecked(rig, check, w, h, scale);
        int found = 0;
        for (const auto& t : check.Texts()) found += t.text == "PREV" || t.text == "NEXT";
        EXPECT_EQ(found, 2);
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text == "PREV" || f.Text == "NEXT")
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " " << f.Text << " " << f.Other;
    }
}

// In the small window the key caps' ESC reads at the readable floor on the
// inventory and pre-combat prompts, and the inventory's list stops above its
// footer: a line its clip cuts stands clear of the footer's hint.
TEST_F(RogueScreensGolden720, KeyCapsAndTheInventorysFooterReadInTheSmallWindow) {
    struct Case {
        const char* name;
        std::function<void(screenstest::rig&)> open;
    } cases[] = {
        {"inventory", [](screenstest::rig& rig) {
             rig.onMap();
             rig.tick(200);
             rogue::RunState& run = *rig.scene->Run();
             const auto cards = rogue::AllCards();
             for (size_t i = 0; i < 5; ++i) run.Cards.emplace_back(cards[i * 9].ID);
             rig.press(rig.k.keyI);
             rig.tick();
         }},
        {"pre-combat", [](screenstest::rig& rig) {
             rig.onMap();
             for (int64_t n : rig.scene->ReachableNodes())
                 if (rig.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) {
                     rig.scene->enterNode(n);
                     break;
                 }
             rig.tick(30);
             rig.press(rig.k.keyC);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screenstest::rig rig;
        c.open(rig);
        // The inventory scrolled through its list: at some scroll a line
        // stands cut at the list's foot.
        for (double y = 0; y <= 600; y += 6) {
            screensTestDoor::inventoryScroll(*rig.scene) = y;
            ui::LayoutCheck check{ui::LayoutCheck::Eyes};
            drawChecked(rig, check, 1280, 720, scale);
            EXPECT_TRUE(std::ranges::any_of(check.Texts(), [](const auto& t) { return t.text == "ESC"; }));
            for (const ui::LayoutFinding& f : check.Report()) {
                if (f.Text == "ESC" || f.Other == "ESC")
                    ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " ESC " << f.Other;
                if (f.What == ui::LayoutFinding::Overlap &&
                    (f.Text.find("to close") != std::string::npos || f.Other.find("to close") != std::string::npos))
                    ADD_FAILURE() << "at scroll " << y << ": overlap \"" << f.Text << "\" on \"" << f.Other << "\"";
            }
            if (!rig.scene->InventoryOpen() || ::testing::Test::HasFailure()) break;
        }
    }
}

// ARIA's remark in the shop at 2560 by 1440 and 150 %: its clip starts where
// its text is set, so no line loses its first column.
TEST_F(RogueScreensGolden720, TheShopsRemarkStandsWholeInItsClip) {
    game::RecalcLayout(2560, 1440);
    scale = 2560.0 / 1920;
    screenstest::rig rig;
    rig.onMap();
    rig.scene->Run()->Currency = 900;
    const int64_t id = rig.scene->ReachableNodes().front();
    rig.scene->Run()->Map->Find(id)->Type = rogue::NodeType::SHOP;
    rig.scene->enterNode(id);
    rig.tick(30);
    ASSERT_FALSE(rig.scene->DialogueText().empty());
    ui::SetUIScalePercent(150);
    auto small = drovik::NewImage(64, 64);  // the banner fades in over drawn frames
    EXPECT_TRUE(drovik::testgl::frame([&] {
        for (int i = 0; i < 30; ++i) rig.scene->Draw(small.get());
    }));
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    drawChecked(rig, check, 2560, 1440, scale);
    int lines = 0;
    for (const auto& t : check.Texts()) lines += rig.scene->DialogueText().find(t.text) != std::string::npos;
    EXPECT_GE(lines, 1) << rig.scene->DialogueText();
    if (lines == 0)
        for (const auto& t : check.Texts()) ADD_FAILURE() << t.text;
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What == ui::LayoutFinding::Clipped && rig.scene->DialogueText().find(f.Text) != std::string::npos)
            ADD_FAILURE() << "clipped \"" << f.Text << "\" " << f.Other;
}

TEST_F(RogueScreensGolden720, BriefingOverlay) {
    r.save.seen.clear();
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::STACCATO);
    r.tick(10);
    expect("briefing_framing_720");
}

// The shop's restock names its key as R restocks, free or paid.
TEST_F(RogueScreensGolden720, TheShopsRestockNamesItsKey) {
    for (int free : {1, 0}) {
        screenstest::rig rig;
        rig.onMap();
        rig.scene->Run()->Currency = 260;
        screensTestDoor::openShop(*rig.scene);
        auto& state = screensTestDoor::shopRerolls(*rig.scene);
        state = free;
        rig.tick(60);
        ui::LayoutCheck check;
        drawChecked(rig, check, 1280, 720, scale);
        const std::string want = free ? "REROLL (FREE x1) [R]" : "REROLL (80cr) [R]";
        int found = 0;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) found += t.text == want;
        EXPECT_EQ(found, 1) << want;
    }
}

TEST_F(RogueScreensGolden720, Inventory) {
    r.onMap();
    r.tick(200);
    rogue::RunState& run = *r.scene->Run();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 5; ++i) run.Cards.emplace_back(cards[i * 9].ID);
    run.Skills[run.Towers.front()] = {"pulse_dmg_1"};
    run.Relics.emplace_back(rogue::AllRelics()[3].ID);
    r.press(r.k.keyI);
    r.tick();
    expect("inventory_720");
}

// A won run's summary whose mastery levels up, as it rests: the level's
// name stands under LEVEL UP!, whose face stands taller than its size, its
// line under the name, and RETURN under the seed where the summary stands
// taller than the 1280 by 720 window at 150 %.
TEST_F(RogueScreensGolden720, RunCompleteLevelNameClearsTheLevelUpHeading) {
    // The window's own scale: its readable floor lifts the small texts as in the game.
    const double window = scale;
    shapes::SetWindowScaleSource(&window);
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        ui::SetUIScalePercent(percent);
        screenstest::rig rig;
        rig.scene->OnEnter();
        ASSERT_TRUE(rig.scene->LaunchRogueScenario("complete", "overture").has_value());
        rig.tick(30);
        ui::LayoutCheck first;
        drawChecked(rig, first, 1280, 720, scale);
        rig.tick();
        ui::SetUIScalePercent(percent);  // the first draw left it at 100 %
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        drawChecked(rig, check, 1280, 720, scale);
        const ui::LayoutCheck::textRecord *heading = nullptr, *name = nullptr;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
            if (t.text == "LEVEL UP!") heading = &t;
            if (t.text == "ATTACK AMPLIFIER") name = &t;
        }
        ASSERT_TRUE(heading != nullptr && name != nullptr);
        EXPECT_GE(name->box.Y, heading->box.Y + heading->box.H);
        for (const ui::LayoutFinding& f : check.Report()) {
            EXPECT_NE(f.Other, "LEVEL UP!") << f.Text;
            EXPECT_NE(f.Other, "ATTACK AMPLIFIER") << f.Text;
            EXPECT_NE(f.Text, "RETURN") << f.Other;
            EXPECT_FALSE(f.Text.starts_with("Seed:")) << f.Other;
        }
    }
    shapes::SetWindowScaleSource(nullptr);
}

// Pre-combat's BACK and ENGAGE at 150 %: each label keeps at least half the
// room above and below it inside its button that it has at 100 %, the buttons
// deepening with it.
TEST_F(RogueScreensGolden720, PreCombatButtonLabelsKeepTheirRoomAtALargerScale) {
    std::map<std::string, std::pair<double, double>> room[2];
    for (int k = 0; k < 2; ++k) {
        ui::SetUIScalePercent(k == 0 ? 100 : 150);
        screenstest::rig rig;
        rig.scene->OnEnter();
        ASSERT_TRUE(rig.scene->LaunchRogueScenario("precombat", "overture").has_value());
        rig.tick(30);
        ui::LayoutCheck check;
        drawChecked(rig, check, 1280, 720, scale);
        for (const ui::LayoutCheck::textRecord& t : check.Texts())
            if (t.text == "BACK" || t.text == "ENGAGE")
                room[k][t.text] = {t.box.Y - t.container.Y, t.container.Y + t.container.H - (t.box.Y + t.box.H)};
    }
    for (const char* label : {"BACK", "ENGAGE"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(room[0].contains(label) && room[1].contains(label));
        EXPECT_GE(room[1][label].first, 0.5 * room[0][label].first);
        EXPECT_GE(room[1][label].second, 0.5 * room[0][label].second);
    }
}

// The clear rows between a text's ink and the nearest lit row above and below
// it, in the text's columns of a drawn frame; -1 where no ink is found.
struct inkRoom {
    int above = -1, below = -1;
};
inkRoom inkRoomOf(const std::vector<std::uint8_t>& px, int w, int h, double k, const ui::LayoutCheck::textRecord& t) {
    auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    auto ink = [&](const std::uint8_t* p) {
        return std::abs(p[0] - t.colour.R) + std::abs(p[1] - t.colour.G) + std::abs(p[2] - t.colour.B) < 90;
    };
    // Lit: bright and of another hue than the ink (its own blended edges share the hue).
    auto lit = [&](const std::uint8_t* p) {
        if (ink(p) || std::max({p[0], p[1], p[2]}) <= 45) return false;
        const double dot = double(p[0]) * t.colour.R + double(p[1]) * t.colour.G + double(p[2]) * t.colour.B;
        const double n = std::hypot(p[0], p[1], p[2]) * std::hypot(t.colour.R, t.colour.G, t.colour.B);
        return dot < 0.95 * n;
    };
    const int x0 = std::max(0, int(t.box.X * k)), x1 = std::min(w, int((t.box.X + t.box.W) * k) + 1);
    int top = h, bottom = -1;
    for (int y = std::max(0, int(t.box.Y * k) - 4); y < std::min(h, int((t.box.Y + t.box.H) * k) + 4); ++y)
        for (int x = x0; x < x1; ++x)
            if (ink(at(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
    if (bottom < 0) return {};
    auto rowLit = [&](int y) {
        for (int x = x0; x < x1; ++x)
            if (lit(at(x, y))) return true;
        return false;
    };
    int above = top - 1, below = bottom + 1;
    while (above > 0 && !rowLit(above)) --above;
    while (below < h - 1 && !rowLit(below)) ++below;
    return {top - above - 1, below - bottom - 1};
}

// Lines that sit just under a drawn edge, in the small window and the
// reference one: at 150 % each keeps at least the clear rows above its ink
// that it has at 100 %, and two at the least (the reward's key hints under the
// relic's and the mutation's text boxes, the price under the shop's relic
// chip), and a clear row below; in a relic chip's band, as many as at 100 %.
TEST_F(RogueScreensGolden720, LinesUnderAnEdgeKeepTheirRoomAtALargerScale) {
    struct screen {
        const char* name;
        std::function<void(screenstest::rig&)> open;
        std::vector<std::string> texts;
        std::vector<std::string> keepBelow;  // under a relic chip: its room below kept too
    };
    const screen screens[] = {
        {"reward", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("reward", "overture").has_value());
             r.tick(30);
         }, {"[3]", "[4]"}, {"[3]"}},
        {"shop", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("shop", "overture").has_value());
             r.tick(60);
         }, {"120 credits"}, {"120 credits"}},
    };
    for (const screen& sc : screens)
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            std::map<std::string, int> clearAbove[2], clearBelow[2];
            for (int s = 0; s < 2; ++s) {
                SCOPED_TRACE(std::string(sc.name) + ", " + std::to_string(w) + " wide, " + (s == 0 ? "100 %" : "150 %"));
                game::RecalcLayout(w, h);
                const double k = double(w) / 1920;
                scale = k;
                ui::SetUIScalePercent(s == 0 ? 100 : 150);
                screenstest::rig rig;
                sc.open(rig);
                ui::LayoutCheck check;
                const std::vector<std::uint8_t> px = drawChecked(rig, check, w, h, k);
                for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                    if (std::find(sc.texts.begin(), sc.texts.end(), t.text) == sc.texts.end()) continue;
                    SCOPED_TRACE(t.text);
                    const inkRoom room = inkRoomOf(px, w, h, k, t);
                    ASSERT_GE(room.above, 0) << "no ink";
                    clearAbove[s][t.text] = room.above;
                    clearBelow[s][t.text] = room.below;
                    EXPECT_GE(room.below, 1) << "rows clear below";
                }
            }
            for (const std::string& text : sc.texts) {
                SCOPED_TRACE(text + ", " + std::to_string(w) + " wide");
                ASSERT_TRUE(clearAbove[0].contains(text) && clearAbove[1].contains(text));
                EXPECT_GE(clearAbove[1][text], std::max(clearAbove[0][text], 2));
                if (std::find(sc.keepBelow.begin(), sc.keepBelow.end(), text) != sc.keepBelow.end()) {
                    EXPECT_GE(clearBelow[1][text], clearBelow[0][text]) << "rows clear below";
                }
            }
        }
    game::RecalcLayout(1280, 720);
}

// The lines centred on the screen from the one reading `from` to the first
// starting with `until`, in drawing order.
std::vector<const ui::LayoutCheck::textRecord*> centredColumn(const ui::LayoutCheck& check, std::string_view from,
                                                              std::string_view until) {
    std::vector<const ui::LayoutCheck::textRecord*> column;
    for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
        if (column.empty() && t.text != from) continue;
        if (std::abs(t.box.X + t.box.W / 2 - 960) > 3) continue;
        column.push_back(&t);
        if (t.text.starts_with(until)) break;
    }
    return column;
}

// Lays the screens out for a w by h window at percent, the reference scale
// following the window's width.
void sizeWindow(double& scale, int w, int h, int percent) {
    game::RecalcLayout(w, h);
    scale = double(w) / 1920;
    ui::SetUIScalePercent(percent);
}

// A fresh rig on the map, its screen readied by ready, at 1280 by 720 and at
// 1920 by 1080, at 100 % and then at 150 % in each: drawn under the layout
// check (the shapes handed to observe) and handed to inspect with the
// window's width and the percent.
template <class Ready, class Inspect>
void atEitherScaleInTwoWindows(double& scale, Ready ready, Inspect inspect, shapes::DrawObserver observe = nullptr) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            sizeWindow(scale, w, h, percent);
            screenstest::rig rig;
            rig.onMap();
            ready(rig);
            if (::testing::Test::HasFatalFailure()) break;
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            drawChecked(rig, check, w, h, scale, observe);
            inspect(check, w, percent);
        }
    }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// Each line of a column below the one above it; at 150 % with at least half
// the room above it that it has at 100 % (recorded at 100 %).
void expectColumnKeepsItsRoom(const std::vector<const ui::LayoutCheck::textRecord*>& column, int percent,
                              std::map<std::string, double>& roomAt100) {
    for (size_t i = 1; i < column.size(); ++i) {
        const ui::LayoutCheck::textRecord &t = *column[i], &above = *column[i - 1];
        const double room = t.box.Y - (above.box.Y + above.box.H);
        EXPECT_GE(room, -0.5) << t.text << " meets " << above.text;
        if (percent == 100) roomAt100[t.text] = room;
        else if (roomAt100.contains(t.text)) {
            EXPECT_GE(room, 0.5 * roomAt100[t.text] - 0.5) << t.text << " crowds " << above.text;
        }
    }
}

// A map node's route chip (AIR, ELITE, BRCH ...) at 150 % reads half again
// as tall as at 100 % in either window: in the small one it grows from the
// readable floor it stands at, not from its own size.
TEST_F(RogueScreensGolden720, AMapNodesRouteChipGrowsFromWhatItReadsAt100) {
    std::map<int, std::map<std::string, double>> line;  // by window width and percent
    std::set<std::string> labels;
    for (std::string_view role : {"air", "elite", "flood", "zizidu"})
        labels.insert(std::string(roguescreens::PathRoleShortLabel(role)));
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            // Every combat node of the act on a route of its own.
            rogue::NodeMap& m = *rig.scene->Run()->Map;
            const char* routes[] = {"air", "elite", "flood", "zizidu"};
            int k = 0;
            for (const rogue::Node* n : m.GetCurrentActNodes(rig.scene->Run()->Act))
                if (n->Type == rogue::NodeType::COMBAT) m.Find(n->ID)->PathRole = routes[k++ % 4];
            rig.tick(300);  // past the opening scroll
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                if (labels.contains(t.text) && !line[w * 1000 + percent].contains(t.text))
                    line[w * 1000 + percent][t.text] = t.box.H;
        });
    for (int w : {1280, 1920}) {
        ASSERT_FALSE(line[w * 1000 + 100].empty()) << w << ": no route chip on the map";
        for (const auto& [label, h] : line[w * 1000 + 100]) {
            ASSERT_TRUE(line[w * 1000 + 150].contains(label)) << w << ": " << label;
            EXPECT_GE(line[w * 1000 + 150][label], 1.5 * h - 0.5) << w << ": " << label;
        }
    }
}

// The inventory's DECK STATUS at either scale in either window: where its
// tags take more than a line, each line ends at a tag and the next begins at
// one, no separator left over at a break.
TEST_F(RogueScreensGolden720, TheDeckStatusBreaksBetweenItsTags) {
    std::string summary;
    int wrapped = 0;
    atEitherScaleInTwoWindows(
        scale,
        [&](screenstest::rig& rig) {
            rogue::RunState& run = *rig.scene->Run();
            for (const rogue::RogueCard& c : rogue::AllCards())
                if (!c.Tags.empty() && run.Cards.size() < 40) run.Cards.emplace_back(c.ID);
            summary = roguescreens::inventoryDeckTagSummary(rogue::BuildTagsForRun(&run));
            rig.press(rig.k.keyI);
            rig.tick();
        },
        [&](const ui::LayoutCheck& check, int, int) {
            ASSERT_GE(std::count(summary.begin(), summary.end(), '/'), 4) << summary;
            std::vector<const ui::LayoutCheck::textRecord*> lines;
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                if (!t.text.empty() && summary.find(t.text) != std::string::npos && t.text.find(" x") != std::string::npos)
                    lines.push_back(&t);
            ASSERT_FALSE(lines.empty());
            std::string joined;
            for (const ui::LayoutCheck::textRecord* t : lines) {
                EXPECT_FALSE(t->text.starts_with("/") || t->text.ends_with("/")) << "\"" << t->text << "\"";
                joined += (joined.empty() ? "" : "   /   ") + std::string(t->text);
            }
            EXPECT_EQ(joined, summary);
            if (lines.size() > 1) ++wrapped;
        });
    EXPECT_GE(wrapped, 1) << "no window broke the summary";
}

// The inventory of a fresh run: each section's empty line keeps as much room
// above the heading under it at 150 % as at 100 %.
TEST_F(RogueScreensGolden720, TheInventorysEmptyLinesKeepTheirRoomAboveTheNextHeading) {
    std::map<std::pair<int, std::string>, double> roomAt100;
    int seen = 0;
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            rig.press(rig.k.keyI);
            rig.tick();
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                if (!t.text.starts_with("No ") || !t.text.ends_with(" yet")) continue;
                const ui::LayoutCheck::textRecord* below = nullptr;
                for (const ui::LayoutCheck::textRecord& u : check.Texts())
                    if (u.box.Y > t.box.Y + 1 && (below == nullptr || u.box.Y < below->box.Y)) below = &u;
                if (below == nullptr) continue;
                const double room = below->box.Y - (t.box.Y + t.box.H);
                const std::pair key{w, std::string(t.text)};
                if (percent == 100) {
                    roomAt100[key] = room;
                } else if (roomAt100.contains(key)) {
                    ++seen;
                    EXPECT_GE(room, roomAt100[key] - 0.5) << "\"" << below->text << "\" crowds \"" << t.text << "\"";
                }
            }
        });
    EXPECT_GE(seen, 4);
}

// The inventory's close hint: its key caps grow with the text beside them,
// so at 150 % their ink spans nearly half as much again as at 100 %, and ends
// short of the text.
TEST_F(RogueScreensGolden720, TheInventorysCloseKeyCapsGrowWithTheirHint) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        std::map<int, std::pair<double, double>> capsAt;  // width and height in reference units
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            sizeWindow(scale, w, h, percent);
            screenstest::rig rig;
            rig.onMap();
            rig.press(rig.k.keyI);
            rig.tick();
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            const std::vector<std::uint8_t> px = drawChecked(rig, check, w, h, scale);
            const ui::LayoutCheck::textRecord* hint = nullptr;
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                if (t.text.find("to close") != std::string::npos) hint = &t;
            ASSERT_NE(hint, nullptr);
            // The caps' ink: light pixels in the hint's band left of its text.
            const double k = scale, g = percent / 100.0;
            const int x0 = std::max(0, int((hint->box.X - 75 * g) * k)), x1 = int(hint->box.X * k) - 1;
            const int y0 = std::max(0, int((hint->box.Y - 15 * g) * k)), y1 = std::min(h - 1, int((hint->box.Y + hint->box.H + 15 * g) * k));
            int left = w, right = -1, top = h, bottom = -1;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const std::uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    if (int(p[0]) + p[1] + p[2] < 240) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            ASSERT_GE(right, 0) << "no key caps left of the hint";
            capsAt[percent] = {(right - left + 1) / k, (bottom - top + 1) / k};
            EXPECT_LT(right, x1) << "the caps reach the hint's text";
        }
        EXPECT_GE(capsAt[150].first, 1.3 * capsAt[100].first) << w << " wide";
        EXPECT_GE(capsAt[150].second, 1.3 * capsAt[100].second) << w << " wide";
    }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// The run's summary at either scale: its centred lines, from the title to
// the seed, each below the one above it and at 150 % keeping at least half
// the room above it that it has at 100 %, and the line under the mastery bar
// no further into the bar than at 100 %.
std::vector<shapes::DrawnShape> masteryBars;
void recordMasteryBar(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Kind == shapes::DrawnKind::Surface && std::abs(d.W - 560) < 0.5) masteryBars.push_back(d);
}

TEST_F(RogueScreensGolden720, RunSummaryLinesKeepApartAtEitherScale) {
    std::map<int, double> intoBarAt100;
    std::map<int, std::map<std::string, double>> roomAt100;
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            rogue::RunState& run = *rig.scene->Run();
            run.Act = 2, run.Score = 4210, run.NodesCompleted = 9, run.EnemiesKilled = 388, run.HeatPeak = 14;
            screensTestDoor::finalize(*rig.scene, false);
            ASSERT_EQ(rig.scene->State(), StateRunComplete);
            rig.tick(100);
            masteryBars.clear();
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            ASSERT_FALSE(masteryBars.empty());
            double barBottom = 0;
            for (const shapes::DrawnShape& b : masteryBars) barBottom = std::max(barBottom, b.Y + b.H);
            const auto column = centredColumn(check, "RUN TERMINATED", "Seed:");
            expectColumnKeepsItsRoom(column, percent, roomAt100[w]);
            EXPECT_GE(column.size(), 8u);
            for (const ui::LayoutCheck::textRecord* t : column)
                if (t->text.ends_with("to next level")) {
                    if (percent == 100) intoBarAt100[w] = barBottom - t->box.Y;
                    else EXPECT_LE(barBottom - t->box.Y, intoBarAt100[w] + 0.5) << "the bar runs into " << t->text;
                }
        },
        recordMasteryBar);
}

// Pre-combat's tower rows at either scale: each tower's spinning mark stands
// level with its name's middle, not beside its upper half.
std::vector<shapes::DrawnShape> towerMarks;
void recordMark(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Kind == shapes::DrawnKind::Icon) towerMarks.push_back(d);
}

TEST_F(RogueScreensGolden720, PreCombatTowerMarksStandLevelWithTheirNames) {
    for (int percent : {100, 150}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        ui::SetUIScalePercent(percent);
        screenstest::rig rig;
        rig.onMap();
        int64_t id = -1;
        for (int64_t n : rig.scene->ReachableNodes())
            if (rig.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) id = n;
        ASSERT_GE(id, 0);
        // Route pressure alone, so the tower list has room at 150 % too.
        rig.scene->Run()->Map->Find(id)->Anomalies.clear();
        rig.scene->Run()->Map->Find(id)->Contracts.clear();
        rig.scene->enterNode(id);
        rig.tick(30);
        ui::LayoutCheck check;
        towerMarks.clear();
        drawChecked(rig, check, 1280, 720, scale, recordMark);
        int rows = 0;
        for (const std::string& tower : rig.scene->Run()->Towers) {
            const data::TowerDef* d = data::GetTower(tower);
            ASSERT_NE(d, nullptr);
            // The row's name (the run HUD lists it too) and the icon drawn just left of it, within its line.
            const ui::LayoutCheck::textRecord* name = nullptr;
            const shapes::DrawnShape* mark = nullptr;
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                for (const shapes::DrawnShape& m : towerMarks)
                    if (t.text == d->Name && !mark && m.X + m.W <= t.box.X && m.X + m.W > t.box.X - 30 &&
                        m.Y < t.box.Y + t.box.H && m.Y + m.H > t.box.Y)
                        name = &t, mark = &m;
            ASSERT_NE(mark, nullptr) << d->Name;
            EXPECT_NEAR(mark->Y + mark->H / 2, name->box.Y + name->box.H / 2, 2.5) << d->Name;
            ++rows;
        }
        EXPECT_GE(rows, 1);
    }
}

// The fade between screens covers a wide window whole, the run HUD at its
// right end too.
std::vector<shapes::DrawnShape> fadeRects;
void recordFade(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Kind == shapes::DrawnKind::Surface && d.Colour.R == 0 && d.Colour.G == 0 && d.Colour.B == 0 && d.Colour.A >= 200 && d.W >= 1000)
        fadeRects.push_back(d);
}

TEST_F(RogueScreensGolden720, TheFadeCoversAWideWindowWhole) {
    game::RecalcLayout(2520, 1080);
    ASSERT_EQ(game::Layout().ScreenWidth, 2520);
    screenstest::rig rig;
    rig.onMap();
    rig.tick(200);
    for (int64_t n : rig.scene->ReachableNodes())
        if (rig.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) {
            rig.scene->enterNode(n);
            break;
        }
    rig.tick(12);  // 0.2 s: the cover is whole
    fadeRects.clear();
    ui::LayoutCheck check;
    drawChecked(rig, check, 1280, 549, 1280.0 / 2520, recordFade);
    ASSERT_FALSE(fadeRects.empty());
    const shapes::DrawnShape& f = fadeRects.back();
    EXPECT_LE(f.X, 0);
    EXPECT_GE(f.X + f.W, 2520);
    EXPECT_GE(f.Y + f.H, 1080);
    game::RecalcLayout(1280, 720);
}

// The rest screen and the results centre on a wide window's own middle.
TEST_F(RogueScreensGolden720, RestAndResultsCentreOnAWideWindow) {
    game::RecalcLayout(2520, 1080);
    for (const bool rest : {true, false}) {
        SCOPED_TRACE(rest ? "rest" : "results");
        screenstest::rig rig;
        rig.onMap();
        if (rest) screensTestDoor::openRest(*rig.scene);
        else rig.fightWon();
        rig.tick(60);
        ui::LayoutCheck check;
        drawChecked(rig, check, 2520, 1080, 1);
        const std::string_view title = rest ? "SYSTEM RECOVERY" : "";
        const ui::LayoutCheck::textRecord* t = nullptr;
        for (const ui::LayoutCheck::textRecord& r : check.Texts())
            if (r.heading && (rest ? r.text == title : r.box.Y > 150) && !t) t = &r;
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->box.X + t->box.W / 2, 1260, 2) << t->text;
    }
    game::RecalcLayout(1280, 720);
}

// At 100 % in the reference window, where no text grows, the tower rows
// stand 22 apart.
TEST_F(RogueScreensGolden720, PreCombatTowerRowsStand22ApartAtTheirOwnSize) {
    sizeWindow(scale, 1920, 1080, 100);
    screenstest::rig rig;
    rig.onMap();
    for (const char* t : {"beam", "sniper", "pulse"}) rig.scene->Run()->AddTower(t);
    int64_t id = -1;
    for (int64_t n : rig.scene->ReachableNodes())
        if (rig.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) id = n;
    ASSERT_GE(id, 0);
    rig.scene->Run()->Map->Find(id)->Anomalies.clear();
    rig.scene->Run()->Map->Find(id)->Contracts.clear();
    rig.scene->enterNode(id);
    rig.tick(30);
    ui::LayoutCheck check;
    drawChecked(rig, check, 1920, 1080, scale);
    std::vector<double> ys;
    for (const std::string& tower : rig.scene->Run()->Towers) {
        const data::TowerDef* d = data::GetTower(tower);
        ASSERT_NE(d, nullptr);
        for (const ui::LayoutCheck::textRecord& t : check.Texts())
            if (t.text == d->Name && t.box.X > 600 && t.box.X < 960) {
                ys.push_back(t.box.Y);
                break;
            }
    }
    ASSERT_GE(ys.size(), 4u);
    EXPECT_NEAR(ys.back() - ys.front(), 22 * double(ys.size() - 1), 0.5);
    game::RecalcLayout(1280, 720);
}

// Pre-combat's tower list, as drawn: the rows in the run's order under the
// heading, and a summary only below a row. The full elite node of a run with
// thirteen towers, scrolled or not, leaves room at 150 % for one line at most
// below the heading; seven towers on a plain node show six rows and "+1".
TEST_F(RogueScreensGolden720, PreCombatTowerSummaryStandsBelowARow) {
    struct scenario {
        int w, h, percent, turns;
        bool fullElite;
        size_t towers;  // 0: as staged
        int rows;       // -1: any number of rows, at least one where the heading shows
        const char* summary;
    };
    const scenario cases[] = {
        {1280, 720, 100, 0, true, 0, -1, nullptr},
        {1920, 1080, 150, 0, true, 0, -1, nullptr},
        {1280, 720, 150, 0, true, 0, -1, nullptr},
        {1280, 720, 150, 1, true, 0, -1, nullptr},
        {1280, 720, 150, 2, true, 0, -1, nullptr},
        {1280, 720, 150, 3, true, 0, -1, nullptr},
        {1920, 1080, 100, 0, false, 7, 6, "+1 MORE TOWERS"},
    };
    for (const scenario& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " wide, " + std::to_string(c.percent) + " %, " + std::to_string(c.turns) +
                     " turns of the wheel");
        game::RecalcLayout(c.w, c.h);
        const double k = double(c.w) / 1920;
        scale = k;
        ui::SetUIScalePercent(c.percent);
        screenstest::rig rig;
        if (c.fullElite) {
            rig.scene->OnEnter();
            ASSERT_TRUE(rig.scene->LaunchRogueScenario("precombat", "overture").has_value());
        } else {
            rig.onMap();
            rogue::RunState& run = *rig.scene->Run();
            for (const std::string& t : data::TowerOrder()) {
                if (run.Towers.size() >= c.towers) break;
                if (std::find(run.Towers.begin(), run.Towers.end(), t) == run.Towers.end()) run.AddTower(t);
            }
            ASSERT_EQ(run.Towers.size(), c.towers);
            for (int64_t n : rig.scene->ReachableNodes())
                if (run.Map->Find(n)->Type == rogue::NodeType::COMBAT) {
                    run.Map->Find(n)->Anomalies.clear();
                    run.Map->Find(n)->Contracts.clear();
                    rig.scene->enterNode(n);
                    break;
                }
        }
        rig.tick(30);
        for (int i = 0; i < c.turns; ++i) {
            rig.in.wheel = -1;
            rig.tick();
        }
        ui::LayoutCheck check;
        drawChecked(rig, check, c.w, c.h, k);
        const ui::LayoutCheck::textRecord *heading = nullptr, *summary = nullptr;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
            if (t.text == "YOUR TOWERS") heading = &t;
            if (t.text.ends_with(" MORE TOWERS")) summary = &t;
        }
        if (heading == nullptr) {
            EXPECT_EQ(summary, nullptr) << summary->text << " without its heading";
            EXPECT_EQ(c.rows, -1);
            continue;
        }
        // The rows: the run's tower names in the list's column, between the heading and the summary.
        std::vector<std::string> names;
        for (const std::string& id : rig.scene->Run()->Towers)
            if (const data::TowerDef* d = data::GetTower(id)) names.push_back(d->Name);
        int rows = 0;
        double lastRow = heading->box.Y;
        for (const ui::LayoutCheck::textRecord& t : check.Texts())
            if (t.box.Y > heading->box.Y && t.box.X > heading->box.X && t.box.X < heading->box.X + 40 &&
                static_cast<size_t>(rows) < names.size() && t.text == names[size_t(rows)]) {
                ++rows;
                lastRow = t.box.Y;
            }
        EXPECT_GE(rows, 1);
        if (c.rows >= 0) { EXPECT_EQ(rows, c.rows); }
        if (summary != nullptr) { EXPECT_GT(summary->box.Y, lastRow) << summary->text; }
        if (c.summary != nullptr) {
            ASSERT_NE(summary, nullptr);
            EXPECT_EQ(summary->text, c.summary);
        }
    }
    game::RecalcLayout(1280, 720);
}

// The results' flash band behind the title: 500 by 60 at 100 %; at 150 % it
// still holds the grown title, and the first row keeps below it. The rows
// keep the room between them they have at 100 %, grown by the scale.
std::vector<shapes::DrawnShape> bands;
void recordBand(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Kind == shapes::DrawnKind::Surface && d.Colour.G == 255 && d.Colour.A < 60) bands.push_back(d);
}

TEST_F(RogueScreensGolden720, ResultsBandHoldsItsTitleAtEitherScale) {
    std::map<int, std::vector<double>> gapsAt100;
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            rig.fightWon();
            rig.tick(150);
            bands.clear();
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            ASSERT_EQ(bands.size(), 1u);
            const shapes::DrawnShape& b = bands[0];
            if (percent == 100) {
                EXPECT_DOUBLE_EQ(b.W, 500);
                EXPECT_DOUBLE_EQ(b.H, 60);
            }
            const ui::LayoutCheck::textRecord *title = nullptr, *first = nullptr;
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                if (t.text == "ENCOUNTER COMPLETE") title = &t;
                if (t.text.starts_with("LIVES REMAINING")) first = &t;
            }
            ASSERT_NE(title, nullptr);
            ASSERT_NE(first, nullptr);
            EXPECT_LE(b.X, title->box.X);
            EXPECT_GE(b.X + b.W, title->box.X + title->box.W);
            EXPECT_LE(b.Y, title->box.Y);
            EXPECT_GE(b.Y + b.H, title->box.Y + title->box.H);
            EXPECT_GE(first->box.Y, b.Y + b.H);
            std::vector<double> gaps;
            const ui::LayoutCheck::textRecord* above = first;
            for (const char* row : {"CREDITS EARNED", "ENEMIES DESTROYED", "HEAT PRESSURE"})
                for (const ui::LayoutCheck::textRecord& t : check.Texts())
                    if (t.text.starts_with(row)) {
                        gaps.push_back(t.box.Y - (above->box.Y + above->box.H));
                        above = &t;
                    }
            ASSERT_EQ(gaps.size(), 3u);
            if (percent == 100) gapsAt100[w] = gaps;
            else
                for (size_t i = 0; i < gaps.size(); ++i)
                    EXPECT_GE(gaps[i], 1.5 * gapsAt100[w][i] - 1) << "row " << i + 1 << " stands too close to the one above";
        },
        recordBand);
}

// ARIA speaking over the act card, at either scale: her banner stands above
// the card's CONTINUE prompt, not over it.
TEST_F(RogueScreensGolden720, TheBannerKeepsAboveTheActCardPrompt) {
    for (int percent : {100, 150}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        ui::SetUIScalePercent(percent);
        screenstest::rig rig;
        rig.onMap();
        screensTestDoor::openActCard(*rig.scene, 0);
        rig.tick(150);
        screensTestDoor::aria(*rig.scene, "Second sector. They move faster here.");
        rig.tick(30);  // faded in
        ui::LayoutCheck check;
        drawChecked(rig, check, 1280, 720, scale);
        const ui::LayoutCheck::textRecord *prompt = nullptr, *aria = nullptr;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
            if (t.text == "CONTINUE") prompt = &t;
            if (t.text == "ARIA") aria = &t;
        }
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(aria, nullptr);
        ASSERT_EQ(aria->containerKind, 1) << "the banner's label lies in its panel";
        EXPECT_LE(aria->container.Y + aria->container.H, prompt->box.Y);
    }
}

// The starter draft's stat rows in the small window, as drawn: each bar
// stands level with its label's ink, not beside its upper half.
TEST_F(RogueScreensGolden720, DraftStatBarsStandLevelWithTheirLabels) {
    for (int percent : {100, 150}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        ui::SetUIScalePercent(percent);
        r.scene->OnEnter();
        r.scene->startRun(rogue::ArchetypeID::OVERTURE);
        r.press(r.k.enter);
        r.tick(60);
        ui::LayoutCheck check;
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1280, 720, scale);
        const std::vector<std::uint8_t> px = frame();
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        ui::SetUIScalePercent(100);
        int rows = 0;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
            if (t.text != "Fire Rate:" && t.text != "Damage:") continue;
            ++rows;
            const int x0 = int(t.box.X * scale), y0 = int(t.box.Y * scale), y1 = int((t.box.Y + t.box.H) * scale);
            int inkTop = 720, inkBottom = -1, barTop = 720, barBottom = -1;
            for (int y = std::max(y0, 0); y < std::min(y1, 720); ++y)
                for (int x = x0; x < std::min(x0 + 300, 1280); ++x) {
                    const std::uint8_t* p = &px[(size_t(y) * 1280 + size_t(x)) * 4];
                    if (p[0] > 90 && p[1] > 90 && p[2] > 90) {
                        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                    } else if (p[0] < 60 && p[1] > 200 && p[2] > 200) {
                        barTop = std::min(barTop, y), barBottom = std::max(barBottom, y);
                    }
                }
            ASSERT_GE(inkBottom, 0) << t.text;
            ASSERT_GE(barBottom, 0) << t.text;
            EXPECT_NEAR(0.5 * (barTop + barBottom), 0.5 * (inkTop + inkBottom), 3) << t.text;
        }
        EXPECT_GE(rows, 6);  // two rows on each of the three cards
    }
}

// The upgrade draft's tower card (Cryo Star, with a synergy hint under its
// icon) in either window at either scale: the bars start 100 in, or past a
// wider "Fire Rate:" by a room that grows as the label does, and the tower's icon stands clear
// below the Cost bar.
std::vector<shapes::DrawnShape> statShapes;
void recordStatShape(drovik::Image*, const shapes::DrawnShape& d) {
    const bool bar = d.Kind == shapes::DrawnKind::Surface && d.H == 10 && d.Colour.R == 10 && d.Colour.G == 15 &&
                     d.Colour.B == 25 && d.Colour.A == 180;
    if (bar || (d.Kind == shapes::DrawnKind::Icon && d.Whole)) statShapes.push_back(d);
}

TEST_F(RogueScreensGolden720, ADraftTowerCardsStatsKeepApartAtEitherScale) {
    std::map<int, double> roomAt100;
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            statShapes.clear();
            rig.scene->OnEnter();
            ASSERT_TRUE(rig.scene->LaunchRogueScenario("draft", "overture").has_value());
            rig.tick(60);
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            const ui::LayoutCheck::textRecord* label = nullptr;
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                if (t.text == "Fire Rate:") label = &t;
            ASSERT_NE(label, nullptr);
            std::vector<shapes::DrawnShape> bars, icons;
            for (const shapes::DrawnShape& d : statShapes) (d.Kind == shapes::DrawnKind::Icon ? icons : bars).push_back(d);
            ASSERT_EQ(bars.size(), 4u);
            // The tower's solid shape, with no glow around it.
            ASSERT_EQ(icons.size(), 1u) << "the tower's icon";
            const double room = bars[2].X - (label->box.X + label->box.W);
            // In the full-size window at 100 % "Fire Rate:" fits within the
            // bars' 100, so they start there with their whole width.
            if (w == 1920 && percent == 100) {
                EXPECT_NEAR(bars[2].X - label->box.X, 100, 1);
            }
            if (percent == 100) roomAt100[w] = room;
            else EXPECT_GE(room, 1.5 * roomAt100[w] - 1) << "the bars crowd their labels";
            EXPECT_GE(icons[0].Y, bars[3].Y + bars[3].H + 5.5) << "the icon meets the Cost bar";
        },
        recordStatShape);
}

// A 1280 by 720 window at UI scale 150 %.
class RogueScreensGolden720At150 : public RogueScreensGolden720 {
public:
    void SetUp() override {
        RogueScreensGolden720::SetUp();
        ui::SetUIScalePercent(150);
    }
    void TearDown() override {
        ui::SetUIScalePercent(100);
        RogueScreensGolden720::TearDown();
    }
};

// A full elite node: the insets that fit are shown whole, the rest summed up
// above the waves; the wheel brings the contract into view and a click on it
// takes it.
TEST_F(RogueScreensGolden720At150, PreCombatOfAFullEliteNode) {
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("precombat", "overture").has_value());
    r.tick(30);
    expect("pre_combat_full_720_150");
    const rogue::Node* n = r.scene->Run()->Map->Find(screensTestDoor::preCombatNode(*r.scene));
    ASSERT_NE(n, nullptr);
    roguescreens::screenRect box{};
    EXPECT_FALSE(screensTestDoor::contractShown(*r.scene, *n, box));
    for (int i = 0; i < 4 && !screensTestDoor::contractShown(*r.scene, *n, box); ++i) {
        r.in.wheel = -1;
        r.tick();
    }
    ASSERT_TRUE(screensTestDoor::contractShown(*r.scene, *n, box));
    EXPECT_LE(box.y + box.h, 1080 - 164 - 28.8 - 14);
    r.in.x = box.x + box.w / 2, r.in.y = box.y + box.h / 2, r.in.click = true;
    r.tick();
    EXPECT_TRUE(r.scene->PreCombatContractAccepted());
    expect("pre_combat_full_scrolled_720_150");
}

// Scrolling the full elite node's insets by the wheel: the summary line
// counts the insets scrolled past and those still below, as drawn.
TEST_F(RogueScreensGolden720At150, PreCombatSummaryCountsTheInsetsAboveAndBelow) {
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("precombat", "overture").has_value());
    r.tick(30);
    const std::string_view order[] = {"ROUTE PRESSURE", "ELITE DIRECTIVE", "ENCOUNTER ANOMALY", "OPTIONAL CONTRACT"};
    std::vector<std::string> lines;
    for (int step = 0; step < 4; ++step) {
        ui::LayoutCheck check;
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1280, 720, 1280.0 / 1920);
        frame();
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        int64_t first = -1, last = -1;
        std::string line;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
            for (int64_t i = 0; i < 4; ++i)
                if (t.text == order[i]) first = first < 0 ? i : first, last = i;
            if (t.text.find("SCROLL") != std::string::npos) line = t.text;
        }
        ASSERT_GE(first, 0);
        std::string want;
        if (first > 0 && last < 3) want = "+" + std::to_string(first) + " ABOVE, +" + std::to_string(3 - last) + " MORE - SCROLL";
        else if (first > 0) want = "+" + std::to_string(first) + " ABOVE - SCROLL UP";
        else if (last < 3) want = "+" + std::to_string(3 - last) + " MORE - SCROLL";
        EXPECT_EQ(line, want) << "after " << step << " turns of the wheel";
        lines.push_back(line);
        r.in.wheel = -1;
        r.tick();
        r.in.wheel = 0;
    }
    // The view did scroll to its end: the first line and the last differ.
    EXPECT_EQ(lines.front(), "+2 MORE - SCROLL");
    EXPECT_EQ(lines.back(), "+2 ABOVE - SCROLL UP");
}

TEST_F(RogueScreensGolden720At150, MutationTowerPicker) {
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("mutation_pick", "overture").has_value());
    r.tick(40);
    expect("mutation_pick_720_150");
}

// The tower picker's keys keep a player's four pixels from their cards' edge.
TEST_F(RogueScreensGolden720At150, MutationTowerPickersKeysHaveRoom) {
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("mutation_pick", "overture").has_value());
    r.tick(40);
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetUIScalePercent(150);
    drawChecked(r, check, 1280, 720, scale);
    int keys = 0;
    for (const auto& t : check.Texts()) keys += t.text == "[1]";
    EXPECT_EQ(keys, 1);
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What == ui::LayoutFinding::Crowded && f.Text.starts_with("[")) ADD_FAILURE() << f.Text << " " << f.Other;
}

// The act card at either scale: its centred lines, from the title to ARIA's
// line, keep apart as they grow.
// A screen's title and the line under it read as two lines in either window
// at either scale: their letters never touch to a player's eyes.
TEST_F(RogueScreensGolden720, TitlesKeepClearOfTheLinesUnderThem) {
    struct screen {
        const char* name;
        void (*ready)(screenstest::rig&);
        std::string_view title, line;
    };
    const screen screens[] = {
        {"archetypes", [](screenstest::rig& r) { r.scene->OnEnter(), r.tick(30); }, "OVERTURE", "Aggressive"},
        {"starter draft",
         [](screenstest::rig& r) {
             r.scene->OnEnter();
             r.scene->startRun(rogue::ArchetypeID::OVERTURE);
             r.press(r.k.enter);
             r.tick(60);
         },
         "CHOOSE STARTER TOWER", "Select one of the options below"},
        {"upgrade draft",
         [](screenstest::rig& r) {
             r.onMap();
             screensTestDoor::openDraft(*r.scene);
             r.tick(60);
         },
         "UPGRADE", "Select one of the options below"},
    };
    for (const screen& sc : screens)
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
            for (int percent : {100, 150}) {
                SCOPED_TRACE(std::string(sc.name) + ", " + std::to_string(w) + " wide, " + std::to_string(percent) + " %");
                sizeWindow(scale, w, h, percent);
                screenstest::rig rig;
                sc.ready(rig);
                ui::SetUIScalePercent(percent);
                ui::LayoutCheck check{ui::LayoutCheck::Eyes};
                drawChecked(rig, check, w, h, scale);
                const ui::LayoutCheck::textRecord *title = nullptr, *line = nullptr;
                for (const auto& t : check.Texts()) {
                    if (t.text == sc.title && title == nullptr) title = &t;
                    if (t.text == sc.line && line == nullptr) line = &t;
                }
                ASSERT_TRUE(title != nullptr && line != nullptr);
                // The title's box is about its ink; the line's letters start a
                // little below its box's top: four window pixels between them.
                const double least = 4;
                const double gap = (line->box.Y - (title->box.Y + title->box.H)) * scale;
                EXPECT_GE(gap, least) << "\"" << sc.line << "\" touches \"" << sc.title << "\"";
                // An upgrade card's tier line under its skill's name, likewise.
                for (const auto& tier : check.Texts()) {
                    if (!tier.text.starts_with("TIER ")) continue;
                    const ui::LayoutCheck::textRecord* name = nullptr;
                    for (const auto& t : check.Texts())
                        if (t.heading && t.box.Y < tier.box.Y && t.box.X < tier.box.X + tier.box.W &&
                            tier.box.X < t.box.X + t.box.W && (name == nullptr || t.box.Y > name->box.Y))
                            name = &t;
                    if (name == nullptr) continue;
                    EXPECT_GE((tier.box.Y - (name->box.Y + name->box.H)) * scale, least)
                        << "\"" << tier.text << "\" touches \"" << name->text << "\"";
                }
            }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// A pre-combat inset's name at its top right and the inset's first line
// under it keep their letters apart in either window at either scale.
TEST_F(RogueScreensGolden720, PreCombatInsetNamesKeepClearOfTheirFirstLines) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            sizeWindow(scale, w, h, percent);
            screenstest::rig rig;
            rig.onMap();
            int64_t id = -1;
            for (int64_t n : rig.scene->ReachableNodes())
                if (rig.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) id = n;
            ASSERT_GE(id, 0);
            rig.scene->Run()->Map->Find(id)->Contracts = {{"hardened_shell", 0.2, 40}};
            rig.scene->Run()->Heat = 12;
            rig.scene->enterNode(id);
            rig.tick(30);
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            drawChecked(rig, check, w, h, scale);
            int names = 0;
            const auto texts = check.Texts();
            for (size_t i = 0; i < texts.size(); ++i) {
                const auto& name = texts[i];
                // The names stand at the insets' right, in the display face, below the screen's title.
                if (!name.heading || name.box.X < 960 || name.box.Y < 150 || name.box.Y > 900) continue;
                for (size_t k = i + 1; k < texts.size(); ++k) {
                    const auto& line = texts[k];
                    if (line.heading || line.box.Y <= name.box.Y + 0.5 * name.box.H) continue;
                    if (line.box.X + line.box.W <= name.box.X) continue;
                    ++names;
                    EXPECT_GE((line.box.Y - (name.box.Y + name.box.H)) * scale, 2)
                        << "\"" << line.text << "\" touches \"" << name.text << "\"";
                    break;
                }
            }
            EXPECT_GE(names, 2);
        }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// The whole shapes a draw makes, as the shape layer reports them.
std::vector<shapes::DrawnShape> wholeShapes;
void recordWhole(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Whole) wholeShapes.push_back(d);
}

// The starter draft's towers are drawn as their solid shapes in their own
// colours: one shape at each card's centre line, no glow layers around it.
TEST_F(RogueScreensGolden720, TheDraftsTowersAreDrawnSolid) {
    sizeWindow(scale, 1920, 1080, 100);
    screenstest::rig rig;
    rig.scene->OnEnter();
    rig.scene->startRun(rogue::ArchetypeID::OVERTURE);
    rig.press(rig.k.enter);
    rig.tick(60);
    wholeShapes.clear();
    ui::LayoutCheck check;
    drawChecked(rig, check, 1920, 1080, scale, recordWhole);
    shapes::SetDrawObserver(nullptr);
    std::map<std::pair<int, int>, int> stacked;
    for (const shapes::DrawnShape& d : wholeShapes) ++stacked[{int(std::lround(d.X + d.W / 2)), int(std::lround(d.Y + d.H / 2))}];
    int single = 0, glowing = 0;
    for (const auto& [at, n] : stacked) (n >= 3 ? glowing : single) += 1;
    EXPECT_EQ(glowing, 0) << wholeShapes.size() << " whole shapes drawn";
    EXPECT_GE(single, 3) << wholeShapes.size() << " whole shapes drawn";
    game::RecalcLayout(1280, 720);
}

// The HUD's tower names stand at 27 in the reference window at 100 %, and 3
// below the title's line where a small window's readable floor grows them.
TEST_F(RogueScreensGolden720, TheHUDsFirstTowerNameStandsAt27UnlessItsTextGrew) {
    auto measure = [](std::string_view t, double s) { return ui::MeasureText(t, s).first; };
    for (auto [w, h] : {std::pair{1920, 1080}, {864, 486}}) {
        SCOPED_TRACE(std::to_string(w) + " wide");
        sizeWindow(scale, w, h, 100);
        screenstest::rig rig;
        rig.onMap();
        const hudLayout l = buildHUDLayout(*rig.scene->Run(), 1920, 1080, 0, 0, 0, 0, 100, measure);
        if (ui::TextGrowth(16) > 0) {
            EXPECT_EQ(w, 864);
            EXPECT_DOUBLE_EQ(l.rowTop, 9 + ui::TextHeight(18) + 3);
        } else {
            EXPECT_EQ(w, 1920);
            EXPECT_DOUBLE_EQ(l.rowTop, 27);
        }
    }
    game::RecalcLayout(1280, 720);
}

// The run HUD's chips of one row are parted by their gap alone: no rule
// stands between them.
TEST_F(RogueScreensGolden720, TheHUDsChipsArePartedByTheirGapAlone) {
    sizeWindow(scale, 1920, 1080, 100);
    screenstest::rig rig;
    rig.onMap();
    ui::LayoutCheck check;
    const auto px = drawChecked(rig, check, 1920, 1080, scale);
    const hudLayout l = buildHUDLayout(*rig.scene->Run(), 1920, 1080, 0, 0, 0, 0, 100,
                                       [](std::string_view t, double s) { return ui::MeasureText(t, s).first; });
    ASSERT_EQ(l.mainCount, 5u);
    for (size_t i = 1; i < l.mainCount; ++i) {
        int brightest = 0;
        for (int y = int(l.main[i].y) + 4; y < int(l.main[i].y) + 16; ++y)
            for (int x = int(l.main[i].x) - 10; x <= int(l.main[i].x) - 6; ++x)
                brightest = std::max(brightest, int(px[(size_t(y) * 1920 + size_t(x)) * 4 + 2]));
        EXPECT_LT(brightest, 60) << "a rule before \"" << l.main[i].text.View() << "\"";
    }
    game::RecalcLayout(1280, 720);
}

// The act card's lines stand on a dark band over the emblem's disc, not on
// the disc in their own colour: just above the title the band's dark shows.
TEST_F(RogueScreensGolden720, TheActCardsLinesStandOnABandOverTheEmblem) {
    sizeWindow(scale, 1920, 1080, 100);
    screenstest::rig rig;
    rig.onMap();
    screensTestDoor::openActCard(*rig.scene, 0);
    rig.tick(150);
    ui::LayoutCheck check;
    const auto px = drawChecked(rig, check, 1920, 1080, scale);
    const actCardRows rows = actCardLayout();
    for (int dx : {-60, 0, 60}) {
        const size_t i = (size_t(rows.titleY - 6) * 1920 + size_t(960 + dx)) * 4;
        EXPECT_LT(int(px[i]) - int(px[i + 2]), 10) << "the disc's red shows at " << 960 + dx;
    }
    game::RecalcLayout(1280, 720);
}

TEST_F(RogueScreensGolden720, ActCardLinesKeepApartAtEitherScale) {
    std::map<int, std::map<std::string, double>> roomAt100;
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            screensTestDoor::openActCard(*rig.scene, 0);
            rig.tick(150);
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            const auto column = centredColumn(check, std::string("ACT 1 COMPLETE — ") + std::string(roguescreens::RogueActName(0)), "\"");
            EXPECT_EQ(column.size(), 5u);
            expectColumnKeepsItsRoom(column, percent, roomAt100[w]);
        });
}

// The rest node's result at either scale: its title and lines keep apart as
// they grow.
TEST_F(RogueScreensGolden720, RestLinesKeepApartAtEitherScale) {
    std::map<int, std::map<std::string, double>> roomAt100;
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            rig.scene->Run()->Lives = 8;
            screensTestDoor::openRest(*rig.scene);
            rig.tick(80);
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            const auto column = centredColumn(check, "SYSTEM RECOVERY", "HEAT ");
            EXPECT_EQ(column.size(), 4u);
            expectColumnKeepsItsRoom(column, percent, roomAt100[w]);
        });
}

// The rows clear between a synergy hint's ink and the price under it, in a
// small, the reference and a large window: at 150 % at least those at 100 %
// grown as the hint's line grows, on every offer that shows a hint.
TEST_F(RogueScreensGolden720, TheShopsSynergyHintKeepsItsRoomAboveThePrice) {
    for (auto [w, h] : {std::pair{1024, 576}, {1280, 720}, {1920, 1080}}) {
        std::vector<int> rows[2];
        std::vector<double> line[2];
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + (s == 0 ? "100 %" : "150 %"));
            sizeWindow(scale, w, h, s == 0 ? 100 : 150);
            screenstest::rig rig;
            rig.scene->OnEnter();
            ASSERT_TRUE(rig.scene->LaunchRogueScenario("shop", "overture").has_value());
            rig.tick(60);
            ui::LayoutCheck check;
            const std::vector<std::uint8_t> px = drawChecked(rig, check, w, h, scale);
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                if (t.text.starts_with("NEAR: ")) line[s].push_back(t.box.H);
                if (t.text == "80 credits") rows[s].push_back(inkRoomOf(px, w, h, scale, t).above);
            }
        }
        SCOPED_TRACE(std::to_string(w) + " wide");
        ASSERT_EQ(rows[0].size(), 3u);
        ASSERT_EQ(rows[1].size(), rows[0].size());
        ASSERT_EQ(line[0].size(), rows[0].size());
        ASSERT_EQ(line[1].size(), rows[0].size());
        for (size_t i = 0; i < rows[0].size(); ++i) {
            EXPECT_GE(rows[0][i], 2) << "offer " << i;
            EXPECT_GE(rows[1][i], int(rows[0][i] * line[1][i] / line[0][i])) << "offer " << i;
        }
    }
    game::RecalcLayout(1280, 720);
}

// In the reference window at 100 % the shop's first synergy hint stands 18
// above its offer's price.
TEST_F(RogueScreensGolden720, TheShopsSynergyHintStandsEighteenAboveThePrice) {
    sizeWindow(scale, 1920, 1080, 100);
    screenstest::rig rig;
    rig.scene->OnEnter();
    ASSERT_TRUE(rig.scene->LaunchRogueScenario("shop", "overture").has_value());
    rig.tick(60);
    ui::LayoutCheck check;
    drawChecked(rig, check, 1920, 1080, scale);
    std::vector<double> hints, prices;
    for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
        if (t.text.starts_with("NEAR: ")) hints.push_back(t.box.Y + t.box.H / 2);
        if (t.text == "80 credits") prices.push_back(t.box.Y + t.box.H / 2);
    }
    ASSERT_EQ(hints.size(), 3u);
    ASSERT_EQ(prices.size(), hints.size());
    for (size_t i = 0; i < hints.size(); ++i) EXPECT_NEAR(prices[i] - hints[i], 18, 1.5) << "offer " << i;
    game::RecalcLayout(1280, 720);
}

// The rest's CONTINUE under its heat line: its key cap, grown about the
// prompt's middle, keeps at least the rows clear above it that it has at 100 %.
TEST_F(RogueScreensGolden720, TheRestsPromptKeepsItsRoomUnderTheHeatLine) {
    for (auto [w, h] : {std::pair{1024, 576}, {1280, 720}, {1920, 1080}}) {
        int rows[2] = {-1, -1};
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + (s == 0 ? "100 %" : "150 %"));
            sizeWindow(scale, w, h, s == 0 ? 100 : 150);
            screenstest::rig rig;
            rig.onMap();
            rig.scene->Run()->Lives = 8;
            screensTestDoor::openRest(*rig.scene);
            rig.tick(80);
            ui::LayoutCheck check;
            const std::vector<std::uint8_t> px = drawChecked(rig, check, w, h, scale);
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                if (t.text.starts_with("HEAT ")) rows[s] = inkRoomOf(px, w, h, scale, t).below;
        }
        SCOPED_TRACE(std::to_string(w) + " wide");
        ASSERT_GT(rows[0], 0);
        EXPECT_GE(rows[1], rows[0]);
    }
    game::RecalcLayout(1280, 720);
}

// The mutation draft offering its longest descriptions, in either window at
// either scale: every description line inside its box, none below the
// readable size, and each card's key hint below its box. In the small window,
// where the readable floor holds them, every description stands at one size;
// the reference window keeps the cards' height and fits them to it.
std::vector<shapes::DrawnShape> descriptionEdges;
void recordDescriptionEdge(drovik::Image*, const shapes::DrawnShape& d) {
    // The box's outline: level magenta lines one wide (the helix's are 1.5).
    if (d.Kind == shapes::DrawnKind::Line && d.Width == 1 && d.H == 0 && d.Colour.R == 255 && d.Colour.G == 0 &&
        d.Colour.B == 255 && d.Colour.A == 150)
        descriptionEdges.push_back(d);
}

TEST_F(RogueScreensGolden720, MutationDescriptionsStayReadableInTheirBoxesAboveTheirHints) {
    atEitherScaleInTwoWindows(
        scale,
        [](screenstest::rig& rig) {
            screensTestDoor::startMutationDraft(*rig.scene);
            ASSERT_EQ(rig.scene->State(), StateMutationDraft);
            rig.press(rig.k.digits[0]);  // the first tower, where the run has more than one
            const auto all = rogue::AllMutations();
            screensTestDoor::mutationChoices(*rig.scene) = {all[6], all[9], all[5]};
            rig.tick(60);
            descriptionEdges.clear();
        },
        [&](const ui::LayoutCheck& check, int w, int) {
            const bool held = w < 1920;
            ASSERT_EQ(descriptionEdges.size(), 6u);  // each box's top and bottom
            for (shapes::DrawnShape& e : descriptionEdges)
                if (e.W < 0) e.X += e.W, e.W = -e.W;  // the bottom edge is drawn right to left
            std::sort(descriptionEdges.begin(), descriptionEdges.end(), [](const auto& a, const auto& b) {
                return a.X != b.X ? a.X < b.X : a.Y < b.Y;
            });
            double lineH = -1;
            for (int k = 0; k < 3; ++k) {
                const shapes::DrawnShape &top = descriptionEdges[size_t(2 * k)], &foot = descriptionEdges[size_t(2 * k + 1)];
                const std::string key = "[" + std::to_string(k + 1) + "]";
                const ui::LayoutCheck::textRecord* hint = nullptr;
                int lines = 0;
                for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                    const double mid = t.box.X + t.box.W / 2;
                    if (mid < top.X || mid > top.X + top.W) continue;
                    if (t.text == key) {
                        hint = &t;
                        continue;
                    }
                    if (t.box.Y > top.Y && t.box.Y < foot.Y) {
                        ++lines;
                        EXPECT_LE(t.box.Y + t.box.H, foot.Y + 0.5) << t.text << " runs out of its box";
                        if (lineH < 0) lineH = t.box.H;
                        if (held) {
                            EXPECT_NEAR(t.box.H, lineH, 0.5) << t.text << " is drawn at another size";
                        }
                        EXPECT_TRUE(t.got == 0 || t.got >= ui::EffectiveTextSize(ui::ReadableBaseSize(7)) - 0.01)
                            << t.text << " fitted to " << t.got;
                    }
                }
                EXPECT_GE(lines, held ? 2 : 1) << key;
                ASSERT_NE(hint, nullptr) << key;
                EXPECT_GE(hint->box.Y, foot.Y) << key << " sits on its description box";
            }
        },
        recordDescriptionEdge);
}

// A relic offer's text stays inside its chip's box, above its price, in
// either window at either scale: where the floor draws it taller the cards
// deepen for it.
TEST_F(RogueScreensGolden720, AShopRelicsTextKeepsAboveItsPrice) {
    const rogue::Relic* relic = rogue::FindRelic("adaptive_matrix");
    ASSERT_NE(relic, nullptr);
    atEitherScaleInTwoWindows(
        scale,
        [&](screenstest::rig& rig) {
            rig.scene->Run()->Currency = 900;
            screensTestDoor::openShop(*rig.scene);
            std::vector<ShopItem>& stock = screensTestDoor::shop(*rig.scene);
            stock.resize(1);
            stock[0] = {};
            stock[0].Type = ShopItemRelic;
            stock[0].RelicID = relic->ID;
            stock[0].Label = relic->Name;
            stock[0].Desc = relic->Description;
            stock[0].Cost = 120;
            rig.tick(60);
        },
        [&](const ui::LayoutCheck& check, int, int) {
            double lastLine = 0, price = -1;
            int lines = 0;
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                if (t.text == "120 credits") price = t.box.Y;
                else if (t.text.size() > 3 && relic->Description.find(t.text) != std::string::npos) {
                    ++lines;
                    lastLine = std::max(lastLine, t.box.Y + t.box.H);
                }
            }
            ASSERT_GT(price, 0);
            EXPECT_GE(lines, 1);
            EXPECT_LE(lastLine, price + 0.5) << "the relic's text runs into its price";
        });
}

TEST_F(RogueScreensGolden720At150, ActCard) {
    r.onMap();
    screensTestDoor::openActCard(*r.scene, 0);
    r.tick(150);
    expect("act_card_720_150");
}

// The act card in a 1024 by 576 window at 150 %: the tagline keeps below the
// title; at 100 % it keeps its place 10 below the middle.
TEST_F(RogueScreensGolden, TheActCardTaglineKeepsBelowItsTitleInASmallWindow) {
    game::RecalcLayout(1024, 576);
    for (int64_t percent : {100, 150}) {
        SCOPED_TRACE(percent);
        ui::SetUIScalePercent(percent);
        const actCardRows rows = actCardLayout();
        EXPECT_GE(rows.taglineY - ui::TextHeight(18) / 2, rows.titleBottom + 2);
        if (percent == 100) { EXPECT_EQ(rows.taglineY, 1080 / 2 + 10); }
    }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1920, 1080);
}

TEST_F(RogueScreensGolden, EventChoices) {
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
    r.tick(30);
    r.in.x = 1090, r.in.y = 320;  // over the third card
    r.tick();
    expect("event");
}

// A choice's label keeps the room above it that it has at 100 % when a
// larger UI scale deepens its line, rather than rising onto its card's top
// edge, and its description starts below it.
TEST_F(RogueScreensGolden, AnEventChoicesLabelKeepsItsRoomUnderTheCardsTopAtEitherScale) {
    std::vector<double> roomAt100;
    for (int64_t percent : {100, 150}) {
        SCOPED_TRACE(percent);
        ui::SetUIScalePercent(percent);
        screenstest::rig er;
        er.scene->OnEnter();
        ASSERT_TRUE(er.scene->LaunchRogueScenario("event", "overture").has_value());
        er.tick(30);
        const rogue::events::EventDef* ev = er.scene->ActiveEvent();
        ASSERT_NE(ev, nullptr);
        const std::vector<int64_t>& visible = er.scene->EventVisibleChoices();
        const eventLayout l = screensTestDoor::eventScreen(*er.scene, er.scene->Run()->EventRerollsLeft);
        auto img = drovik::NewImage(W, H);
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1);
        EXPECT_TRUE(drovik::testgl::frame([&] { er.scene->Draw(img.get()); }));
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        for (size_t k = 0; k < visible.size(); ++k) {
            const auto& c = ev->Choices[size_t(visible[k])];
            const auto card = l.card(k);
            const ui::LayoutCheck::textRecord *label = nullptr, *desc = nullptr;
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                const bool inCard = t.box.X >= card.x && t.box.X < card.x + card.w && t.box.Y >= card.y - 8;
                if (inCard && t.text == c.Label) label = &t;
                if (inCard && desc == nullptr && !c.Desc.empty() && std::string_view(c.Desc).starts_with(t.text.substr(0, 8)))
                    desc = &t;
            }
            ASSERT_NE(label, nullptr) << c.Label;
            ASSERT_NE(desc, nullptr) << c.Desc;
            const double room = label->box.Y - card.y;
            if (percent == 100) {
                roomAt100.push_back(room);
            } else {
                EXPECT_GE(room, roomAt100[k] - 0.5) << c.Label;
            }
            EXPECT_GE(desc->box.Y, label->box.Y + label->box.H) << c.Label;
        }
    }
    ui::SetUIScalePercent(100);
}

TEST_F(RogueScreensGolden, EventOutcome) {
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
    r.tick(30);
    r.press(r.k.digits[0]);
    r.tick(70);  // the flash is gone and the prompt shows
    ASSERT_FALSE(r.scene->EventOutcome().empty());
    expect("event_outcome");
}

TEST_F(RogueScreensGolden, Shop) {
    r.onMap();
    r.scene->Run()->Currency = 260;
    screensTestDoor::openShop(*r.scene);
    auto& shop = screensTestDoor::shop(*r.scene);
    ASSERT_EQ(shop.size(), 4u);
    shop[3].Sold = true;
    r.tick(60);
    r.in.x = 800, r.in.y = 600;  // over the first offer: its tooltip shows
    r.tick();
    expect("shop");
}

TEST_F(RogueScreensGolden, Results) {
    r.onMap();
    r.fightWon();
    ASSERT_EQ(r.scene->State(), StatePostCombat);
    r.tick(150);
    expect("results");
}

TEST_F(RogueScreensGolden, Reward) {
    r.onReward();
    r.tick(30);  // every card in place
    ASSERT_EQ(r.scene->State(), StatePostCombatReward);
    r.in.x = 660, r.in.y = 650;  // over the first card
    r.tick();
    expect("reward");
}

TEST_F(RogueScreensGolden, Rest) {
    r.onMap();
    r.scene->Run()->Lives = 8;
    r.scene->Run()->Heat = 5;
    screensTestDoor::openRest(*r.scene);
    r.tick(80);  // healed; the floating numbers have gone
    expect("rest");
}

TEST_F(RogueScreensGolden, RunEnd) {
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    run.Act = 2, run.Score = 4210, run.NodesCompleted = 9, run.EnemiesKilled = 388, run.HeatPeak = 14;
    screensTestDoor::finalize(*r.scene, false);
    ASSERT_EQ(r.scene->State(), StateRunComplete);
    r.tick(100);  // the shards' floating number has gone
    expect("run_end");
}

// ARIA's closing line on the summary is shown in quotes, as on the act card.
TEST_F(RogueScreensGolden, TheRunsClosingLineIsQuoted) {
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    const std::string said = screensTestDoor::closingLine(*r.scene);
    ASSERT_FALSE(said.empty());
    ASSERT_EQ(said.find('"'), std::string::npos);
    r.tick(100);
    ui::LayoutCheck check;
    drawChecked(r, check, W, H, 1);
    int found = 0;
    for (const ui::LayoutCheck::textRecord& t : check.Texts()) found += t.text == "\"" + said + "\"";
    EXPECT_EQ(found, 1);
}

// A won run offers the next ascension beside the return, with the chain.
TEST_F(RogueScreensGolden, RunEndWithTheContinueOffer) {
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    run.Act = 4, run.Score = 9120, run.NodesCompleted = 26, run.EnemiesKilled = 1204, run.HeatPeak = 19;
    screensTestDoor::finalize(*r.scene, true);
    ASSERT_EQ(r.scene->State(), StateRunComplete);
    screensTestDoor::ouroboros(*r.scene) = true;
    r.save.chain = 2;
    r.tick(100);
    expect("run_end_continue");
}

TEST_F(RogueScreensGolden, ActCard) {
    r.onMap();
    screensTestDoor::openActCard(*r.scene, 0);
    r.tick(150);
    expect("act_transition");
}

TEST_F(RogueScreensGolden, MapNodeTooltip) {
    r.onMap();
    r.tick(200);
    r.in.x = 1213, r.in.y = 238;  // the pointer on a first-row node
    r.tick();
    ASSERT_GE(r.scene->MapHoverNode(), 0);
    expect("map_node_tooltip");
}

TEST_F(RogueScreensGolden, MapHeatTooltip) {
    r.onMap();
    r.scene->Run()->Heat = 12;
    r.tick(200);
    const roguescreens::screenRect b = screensTestDoor::heatBox(*r.scene);
    r.in.x = b.x + b.w / 2, r.in.y = b.y + b.h / 2;
    r.tick();
    expect("map_heat_tooltip");
}

// The heat box's effect line reads on one line at 150 % as at 100 %, in
// either window and at every tier of heat: its box grows with the line.
TEST_F(RogueScreensGolden720, TheHeatBoxKeepsItsEffectLineWholeAtEitherScale) {
    for (int64_t heat : {int64_t(0), int64_t(12), rogue::heatCap}) {
        SCOPED_TRACE(heat);
        atEitherScaleInTwoWindows(
            scale, [&](screenstest::rig& rig) {
                rig.scene->Run()->Heat = heat;
                rig.tick(200);
            },
            [&](const ui::LayoutCheck& check, int, int) {
                const std::string impact = rogue::HeatImpactSummary(heat);
                int whole = 0, pieces = 0;
                for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                    if (t.text == impact) ++whole;
                    else if (t.text == "shards") ++pieces;
                }
                EXPECT_EQ(whole, 1) << impact;
                EXPECT_EQ(pieces, 0) << "a word on a line of its own";
            });
    }
}

// The tooltip of a node near the window's foot rises until its last line
// shows, at either scale and in either window.
TEST_F(RogueScreensGolden720, ANodeTooltipAtTheFootKeepsInsideTheScreen) {
    atEitherScaleInTwoWindows(
        scale, [&](screenstest::rig& rig) {
            rig.tick(200);
            const rogue::RunState& run = *rig.scene->Run();
            const auto& rows = run.Map->Acts[0].Rows;
            const double top = screensTestDoor::mapContentTop(*rig.scene);
            // The lowest fight (its tooltip the tallest) the pointer can
            // reach above the foot's ground, the pointer as low on it as its
            // hit radius lets it be.
            const double foot = screensTestDoor::mapFootTop(*rig.scene) - 7;
            std::optional<roguescreens::MapPoint> low;
            for (const auto& row : rows)
                for (int64_t id : row) {
                    const rogue::Node& n = *run.Map->Find(id);
                    if (n.Type != rogue::NodeType::COMBAT && n.Type != rogue::NodeType::ELITE) continue;
                    if (const auto p = roguescreens::nodeScreenPos(n, rows, 1520, top);
                        p.y < foot + 25 && (!low || p.y > low->y))
                        low = p;
                }
            ASSERT_TRUE(low.has_value());
            rig.in.x = low->x, rig.in.y = std::min(low->y + 25, foot);
            ASSERT_GT(rig.in.y, 900) << "a node near the foot";
            rig.tick();
            ASSERT_GE(rig.scene->MapHoverNode(), 0);
        },
        [&](const ui::LayoutCheck& check, int, int) {
            bool titled = false;
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                if (t.text == "Locked" || t.text == "Available") titled = true;
                EXPECT_LE(t.box.Y + t.box.H, 1080) << t.text << " runs past the window's foot";
            }
            EXPECT_TRUE(titled) << "the tooltip is drawn";
        });
}

// The shapes of a checked frame in drawing order, each with the count of
// texts drawn before it.
struct orderedShape {
    shapes::DrawnShape shape;
    size_t textsBefore;
};
std::vector<orderedShape> orderedShapes;
void recordOrderedShape(drovik::Image*, const shapes::DrawnShape& d) {
    orderedShapes.push_back({d, ui::InstalledLayoutCheck()->Texts().size()});
}
bool meets(const shapes::DrawnShape& d, const ui::LayoutRect& r) {
    return d.X < r.X + r.W && d.X + d.W > r.X && d.Y < r.Y + r.H && d.Y + d.H > r.Y;
}

// The map's foot while its rows run under the hints: the nodes and routes
// scrolled under them are covered by the foot's ground before the hints are
// drawn, and the pointer there reaches no node.

TEST_F(RogueScreensGolden720, TheMapsFootHintsStandOnTheirOwnGround) {
    atEitherScaleInTwoWindows(
        scale,
        [&](screenstest::rig& rig) {
            rig.tick(200);
            const rogue::RunState& run = *rig.scene->Run();
            const auto& rows = run.Map->Acts[0].Rows;
            const double top = screensTestDoor::mapContentTop(*rig.scene);
            // The first row that a scroll in range brings to the foot's hints.
            std::optional<roguescreens::MapPoint> under;
            for (size_t k = 0; k < rows.size() && !under; ++k) {
                const double s = top + roguescreens::rogueRowHeight * double(k) - 1040;
                if (s < 0 || s > screensTestDoor::maxMapScroll(*rig.scene)) continue;
                screensTestDoor::mapScroll(*rig.scene) = s;
                under = roguescreens::nodeScreenPos(*run.Map->Find(rows[k].front()), rows, 1520, top - s);
            }
            ASSERT_TRUE(under.has_value()) << "a row scrolls under the hints";
            rig.in.x = under->x, rig.in.y = under->y;
            rig.tick();
            EXPECT_EQ(rig.scene->MapHoverNode(), -1) << "the pointer reaches a node under the foot's ground";
            orderedShapes.clear();
        },
        [&](const ui::LayoutCheck& check, int, int) {
            int hints = 0;
            for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                if (t.text != "Scroll to see more" && t.text != "Inventory") continue;
                ++hints;
                const size_t at = size_t(&t - check.Texts().data());
                // The last near-opaque ground under the hint drawn before it.
                std::optional<size_t> ground;
                for (size_t i = 0; i < orderedShapes.size() && orderedShapes[i].textsBefore <= at; ++i) {
                    const shapes::DrawnShape& d = orderedShapes[i].shape;
                    if (d.Kind == shapes::DrawnKind::Surface && d.Colour.A >= 200 && d.X <= t.box.X &&
                        d.Y <= t.box.Y && d.X + d.W >= t.box.X + t.box.W && d.Y + d.H >= t.box.Y + t.box.H)
                        ground = i;
                }
                ASSERT_TRUE(ground.has_value()) << t.text;
                for (size_t i = *ground + 1; i < orderedShapes.size() && orderedShapes[i].textsBefore <= at; ++i) {
                    const shapes::DrawnShape& d = orderedShapes[i].shape;
                    EXPECT_FALSE(d.Kind != shapes::DrawnKind::Surface && meets(d, t.box)) << t.text << " is drawn over the map";
                }
            }
            EXPECT_EQ(hints, 2);
        },
        recordOrderedShape);
}

// The map scrolled part-way, as its opening scroll passes: the rows carried
// up past the heat box's foot are cut there, so above it the title and the
// box show as at rest, and the pointer over the box reaches no node.
TEST_F(RogueScreensGolden720, TheMapsRowsPassingUpAreCutAtTheHeatBox) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            game::RecalcLayout(w, h);
            const double k = scale = double(w) / 1920;
            ui::SetUIScalePercent(percent);
            screenstest::rig rig;
            rig.onMap();
            rig.tick(200);
            ui::SetUIScalePercent(percent);
            const rogue::RunState& run = *rig.scene->Run();
            const auto& rows = run.Map->Acts[0].Rows;
            const double top = screensTestDoor::mapContentTop(*rig.scene), foot = top - 48;
            // The second row carried up to 30 above the box's foot, into the box.
            const double s = roguescreens::rogueRowHeight + 30 + 48;
            ASSERT_LE(s, screensTestDoor::maxMapScroll(*rig.scene));
            screensTestDoor::mapScroll(*rig.scene) = s;
            const roguescreens::MapPoint p = roguescreens::nodeScreenPos(*run.Map->Find(rows[1].front()), rows, 1520, top - s);
            ASSERT_LT(p.y, foot);
            rig.in.x = p.x, rig.in.y = p.y;
            rig.tick();
            EXPECT_EQ(rig.scene->MapHoverNode(), -1) << "the pointer reaches a node under the heat box";
            rig.in.x = rig.in.y = -100;
            rig.tick();
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            const std::vector<std::uint8_t> px = drawChecked(rig, check, w, h, k);
            // The same frame at rest, its clock unmoved.
            screensTestDoor::mapScroll(*rig.scene) = 0;
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck rest;
            const std::vector<std::uint8_t> restPx = drawChecked(rig, rest, w, h, k);
            int differ = 0;
            for (int y = 0; y < int(std::floor(foot * k)) - 1; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c);
                        if (std::abs(int(px[i]) - int(restPx[i])) > 24) ++differ;
                    }
            EXPECT_LE(differ, 0) << "the scrolled rows show above the heat box's foot";
        }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// PREV and NEXT, which a larger text scale or a small window widens, keep the
// gap to the side cards that they have at their own width.
TEST_F(RogueScreensGolden720, PrevAndNextKeepClearOfTheSideCards) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            sizeWindow(scale, w, h, percent);
            screenstest::rig rig;
            rig.scene->OnEnter();
            rig.tick(30);
            ui::LayoutCheck check;
            drawChecked(rig, check, w, h, scale);
            ui::SetUIScalePercent(percent);
            const auto [prev, next] = screensTestDoor::sideButtons(*rig.scene);
            const roguescreens::TooltipHitList& hits = screensTestDoor::tooltips(*rig.scene);
            int sides = 0;
            for (size_t i = 0; i < hits.size(); ++i) {
                if (!hits[i].id.starts_with("arch-")) continue;
                ++sides;
                const bool left = hits[i].x + hits[i].w / 2 < prev.x + prev.w;
                const double gap = left ? prev.x - (hits[i].x + hits[i].w) : hits[i].x - (next.x + next.w);
                EXPECT_GE(gap, 6) << (left ? "PREV" : "NEXT") << " against " << hits[i].id;
            }
            EXPECT_EQ(sides, 2);
        }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// The protocol screen draws a side card's tooltip itself, as the last of its
// own steps.
TEST_F(RogueScreensGolden720, TheProtocolScreenDrawsItsSideCardsTooltip) {
    sizeWindow(scale, 1920, 1080, 100);
    screenstest::rig rig;
    rig.scene->OnEnter();
    rig.tick(30);
    ui::LayoutCheck first;
    drawChecked(rig, first, 1920, 1080, scale);
    const roguescreens::TooltipHitList& hits = screensTestDoor::tooltips(*rig.scene);
    const roguescreens::rogueTooltipRect* side = nullptr;
    for (size_t i = 0; i < hits.size() && side == nullptr; ++i)
        if (hits[i].id.starts_with("arch-")) side = &hits[i];
    ASSERT_NE(side, nullptr);
    const std::string title = side->title;
    rig.in.x = side->x + side->w / 2, rig.in.y = side->y + side->h / 2;
    rig.tick();
    ui::LayoutCheck check;
    ui::SetLayoutCheck(&check);
    check.BeginFrame(1920, 1080, scale);
    auto img = drovik::NewImage(1920, 1080);
    EXPECT_TRUE(drovik::testgl::frame([&] { screensTestDoor::drawArchetypeSelect(*rig.scene, img.get()); }));
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    int shown = 0;
    for (const ui::LayoutCheck::textRecord& t : check.Texts()) shown += t.text.find("ABILITIES:") != std::string::npos;
    EXPECT_GE(shown, 1) << title;
    game::RecalcLayout(1280, 720);
}

// START PROTOCOL at 150 %: the button widens with its label and keeps beside
// it its room at 100 %, the 10 the label is fitted inside grown by the scale.
TEST_F(RogueScreensGolden720, StartProtocolKeepsItsRoomBesideItsLabel) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        double room[2] = {-1, -1};
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + (s == 0 ? "100 %" : "150 %"));
            sizeWindow(scale, w, h, s == 0 ? 100 : 150);
            screenstest::rig rig;
            rig.scene->OnEnter();
            rig.tick(30);
            ui::LayoutCheck check;
            drawChecked(rig, check, w, h, scale);
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                if (t.text == "START PROTOCOL") {
                    ASSERT_GT(t.ground.W, 0) << "laid on its button";
                    room[s] = std::min(t.box.X - t.ground.X, t.ground.X + t.ground.W - (t.box.X + t.box.W));
                }
        }
        SCOPED_TRACE(std::to_string(w) + " wide");
        ASSERT_GT(room[0], 0);
        EXPECT_GE(room[1], room[0] + 10 * (1.5 - 1) - 0.5);
    }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// A side card under the pointer shows its tooltip, and PREV and NEXT, which
// a larger text scale widens under the side cards, still show whole: their
// labels keep the ink they have with no card hovered.
TEST_F(RogueScreensGolden720, AHoveredSideCardLeavesPrevAndNextShowing) {
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            game::RecalcLayout(w, h);
            ui::SetUIScalePercent(percent);
            const double k = double(w) / 1920;
            scale = k;
            screenstest::rig rig;
            rig.scene->OnEnter();
            rig.in.x = rig.in.y = 0;
            rig.tick(30);
            // The labels' ink: pixels near their colour inside their boxes.
            std::map<std::string, std::pair<ui::LayoutRect, ui::RGBA>> labels;
            auto inkOf = [&](const std::vector<std::uint8_t>& px, const std::string& label) {
                const auto& [b, c] = labels[label];
                int n = 0;
                for (int y = std::max(0, int(b.Y * k)); y < std::min(h, int((b.Y + b.H) * k) + 1); ++y)
                    for (int x = std::max(0, int(b.X * k)); x < std::min(w, int((b.X + b.W) * k) + 1); ++x) {
                        const std::uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                        n += std::abs(p[0] - c.R) + std::abs(p[1] - c.G) + std::abs(p[2] - c.B) < 90;
                    }
                return n;
            };
            ui::LayoutCheck rest;
            const std::vector<std::uint8_t> restPx = drawChecked(rig, rest, w, h, k);
            ui::SetUIScalePercent(percent);
            for (const ui::LayoutCheck::textRecord& t : rest.Texts())
                if (t.text == "PREV" || t.text == "NEXT") labels[t.text] = {t.box, t.colour};
            ASSERT_EQ(labels.size(), 2u);
            const int prevInk = inkOf(restPx, "PREV"), nextInk = inkOf(restPx, "NEXT");
            ASSERT_GT(prevInk, 20);
            ASSERT_GT(nextInk, 20);
            std::vector<std::pair<double, double>> sides;
            const roguescreens::TooltipHitList& hits = screensTestDoor::tooltips(*rig.scene);
            for (size_t i = 0; i < hits.size(); ++i)
                if (hits[i].id.starts_with("arch-")) sides.emplace_back(hits[i].x + hits[i].w / 2, hits[i].y + hits[i].h / 2);
            ASSERT_GE(sides.size(), 2u);
            for (auto [x, y] : sides) {
                rig.in.x = x, rig.in.y = y;
                rig.tick();
                ui::LayoutCheck check;
                const std::vector<std::uint8_t> px = drawChecked(rig, check, w, h, k);
                ui::SetUIScalePercent(percent);
                EXPECT_GE(inkOf(px, "PREV"), 0.9 * prevInk) << "with the card at " << x << " hovered";
                EXPECT_GE(inkOf(px, "NEXT"), 0.9 * nextInk) << "with the card at " << x << " hovered";
            }
        }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}

// Pre-combat's heat status and the effect line under it, which meet at 100 %:
// at 150 % the line keeps a few clear rows under the status's ink, and where
// it has room at 100 % that room grown.
TEST_F(RogueScreensGolden720, PreCombatHeatStatusKeepsClearOfItsEffectLine) {
    std::map<int, double> roomAt100;
    for (int64_t heat : {int64_t(0), int64_t(12), int64_t(26)}) {
        SCOPED_TRACE(heat);
        atEitherScaleInTwoWindows(
            scale,
            [&](screenstest::rig& rig) {
                rig.scene->OnEnter();
                ASSERT_TRUE(rig.scene->LaunchRogueScenario("precombat", "overture").has_value());
                rig.scene->Run()->Heat = heat;
                rig.tick(60);
            },
            [&](const ui::LayoutCheck& check, int w, int percent) {
                const ui::LayoutCheck::textRecord *status = nullptr, *impact = nullptr;
                for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
                    if (t.text == rogue::HeatShortStatus(heat)) status = &t;
                    else if (t.text == rogue::HeatImpactSummary(heat)) impact = &t;
                }
                ASSERT_TRUE(status && impact);
                const double room = impact->box.Y - (status->box.Y + status->box.H);
                if (percent == 100) roomAt100[w] = room;  // the two meet there
                else EXPECT_GE(room, std::max(1.5 * roomAt100[w], 4.0)) << "the status meets its effect line";
            });
    }
}

// Pre-combat's insets: the name at an inset's top right and the first line
// under it, which meet at 100 %, keep apart at 150 % as the heat status and
// its effect line do.
TEST_F(RogueScreensGolden720, PreCombatInsetNamesKeepClearOfTheirText) {
    std::map<int, std::map<std::string, double>> roomAt100;
    atEitherScaleInTwoWindows(
        scale,
        [&](screenstest::rig& rig) {
            rig.scene->OnEnter();
            ASSERT_TRUE(rig.scene->LaunchRogueScenario("precombat", "overture").has_value());
            rig.tick(60);
        },
        [&](const ui::LayoutCheck& check, int w, int percent) {
            const std::span<const ui::LayoutCheck::textRecord> texts = check.Texts();
            int names = 0;
            for (size_t i = 0; i + 1 < texts.size(); ++i) {
                const ui::LayoutCheck::textRecord &name = texts[i], &line = texts[i + 1];
                // A name at an inset's top right, the inset's first line under it at its left.
                if (!name.heading || name.box.X < 960 || line.heading || line.box.X > 960 || line.box.Y < name.box.Y)
                    continue;
                SCOPED_TRACE(name.text);
                ++names;
                const double room = line.box.Y - (name.box.Y + name.box.H);
                if (percent == 100) roomAt100[w][name.text] = room;
                else EXPECT_GE(room, std::max(1.5 * roomAt100[w][name.text], 4.0)) << "the name meets " << line.text;
            }
            EXPECT_GE(names, 3);
        });
}

// The Reprise's tooltip at 150 %: its footer "[REPRISE]   Hotkey: T" stays
// inside the box (its blanks are drawn as written, wider than the wrap counts them).
TEST_F(RogueScreensGolden, TheAbilityTooltipFooterStaysInItsBoxAtALargerScale) {
    ui::SetUIScalePercent(150);
    r.onMap();
    r.tick(200);
    r.press(r.k.keyI);
    bool hovering = false;
    for (int k = 0; k < 40 && !hovering; ++k) {
        frame();
        const auto& hits = screensTestDoor::hitRects(*r.scene);
        for (size_t i = 0; i < hits.size() && !hovering; ++i)
            if (hits[i].footer.starts_with("[REPRISE]")) {
                r.in.x = hits[i].x + hits[i].w / 2, r.in.y = hits[i].y + hits[i].h / 2;
                hovering = true;
            }
        r.in.wheel = hovering ? 0 : -1;
        r.tick();
    }
    ASSERT_TRUE(hovering);
    ui::LayoutCheck check;
    ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    frame();
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    ui::SetUIScalePercent(100);
    // The tooltip lies over the screen by design; what is asked is that its footer keeps inside it.
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What != ui::LayoutFinding::Overlap) {
            EXPECT_EQ(f.Text.find("Hotkey"), std::string::npos)
                << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
        }
}

// Every run screen at both window sizes and at 100 % and 150 %: no text
// leaves its panel, runs into another's or is cut by a clip; at 150 % none is
// squeezed below its size or covered by a later draw either.
template <int W2, int H2>
void walkRunScreens() {
    struct screen {
        const char* name;
        std::function<void(screenstest::rig&)> open;
        bool scrolls = false;  // a scrolled body: a line at its edge is cut as in any scrolled view
        bool scaledOnly = false;  // read at 150 % only: at 100 % it is drawn as its fixed places put it
    };
    const screen screens[] = {
        // The centre card's body scrolls: at 150 % its ascension chips lie below its edge.
        {"archetype select", [](screenstest::rig& r) {
             r.save.maxAscension = 3;
             r.scene->OnEnter();
             r.tick(30);
         }, true},
        {"starter draft", [](screenstest::rig& r) {
             r.scene->OnEnter();
             r.scene->startRun(rogue::ArchetypeID::OVERTURE);
             r.press(r.k.enter);
             r.tick(60);
         }},
        {"upgrade draft", [](screenstest::rig& r) {
             r.onMap();
             screensTestDoor::openDraft(*r.scene);
             r.tick(60);
         }},
        {"upgrade draft, as staged, two-word skill names", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("draft", "overture").has_value());
             std::vector<rogue::DraftChoice>& d = screensTestDoor::draft(*r.scene);
             ASSERT_GE(d.size(), 2u);
             d[0] = {"poison", "poison_spd_1"};  // Quick Injection
             d[1] = {"poison", "poison_dmg_1"};  // Potent Venom
             r.tick(60);
         }},
        {"map", [](screenstest::rig& r) {
             r.onMap();
             r.tick(200);
         }},
        {"briefing", [](screenstest::rig& r) {
             r.scene->OnEnter();
             r.scene->startRun(rogue::ArchetypeID::STACCATO);
             r.tick(10);
         }},
        {"briefing, the framing transmission", [](screenstest::rig& r) {
             r.save.seen.clear();
             r.scene->OnEnter();
             r.scene->startRun(rogue::ArchetypeID::STACCATO);
             r.tick(10);
         }, true},
        {"inventory", [](screenstest::rig& r) {
             r.onMap();
             r.tick(200);
             r.scene->Run()->Skills[r.scene->Run()->Towers.front()] = {"pulse_dmg_1"};
             r.scene->Run()->Relics.emplace_back(rogue::AllRelics()[3].ID);
             r.press(r.k.keyI);
             r.tick();
         }, true},
        {"map, an elite node's tooltip", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("map", "overture").has_value());
             r.tick(200);
             rogue::RunState& run = *r.scene->Run();
             for (const rogue::Node& n : run.Map->AllNodes())
                 if (n.Act == run.Act && n.Type == rogue::NodeType::ELITE) {
                     // Its longest heading, with a route and a contract under it.
                     run.Map->Find(n.ID)->EliteDirective = rogue::EliteDirectiveInstance{"pursuit_vector", 0.22};
                     r.in.x = 960, r.in.y = 350;  // the box clear of the heat panel and the foot
                     r.tick();
                     screensTestDoor::mapHover(*r.scene) = n.ID;
                     return;
                 }
             FAIL() << "no elite node in the act";
         }},
        {"map, ARIA speaking", [](screenstest::rig& r) {
             r.onMap();
             r.tick(200);
             screensTestDoor::aria(*r.scene, "There you are. The reconstruction's ready when you are.");
         }},
        {"map, run recovered", [](screenstest::rig& r) {
             r.onMap();
             r.tick(200);
             screensTestDoor::recovered(*r.scene, false);
         }},
        {"pre-combat", [](screenstest::rig& r) {
             r.onMap();
             for (int64_t n : r.scene->ReachableNodes())
                 if (r.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) {
                     r.scene->enterNode(n);
                     break;
                 }
             r.tick(30);
         }},
        {"pre-combat, a full elite node", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("precombat", "overture").has_value());
             r.tick(30);
         }},
        {"mutation tower picker", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("mutation_pick", "overture").has_value());
             r.tick(40);
         }},
        {"shop", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("shop", "overture").has_value());
             r.tick(60);
         }},
        // A hero's firing mode: its LOCKS IN line stands between its synergy
        // hint and its price (a short description: the skill's own wraps to
        // lines the card fits smaller at 150 %).
        {"shop, an offer that locks in a firing mode", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("shop", "overture").has_value());
             r.tick(60);
             ShopItem& offer = screensTestDoor::shop(*r.scene)[0];
             offer.TowerID = "hero_overture", offer.SkillID = "hero_overture_dmg_4", offer.Label = "Sforzando";
             offer.Desc = "The Conductor: 1.5x damage [FIRING MODE]";
             offer.Locked = false;
         }},
        // The same with the description the stock gives it, three lines at
        // 100 %: the card makes room for them at either scale.
        {"shop, a firing mode with its whole description", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("shop", "overture").has_value());
             r.tick(60);
             ShopItem& offer = screensTestDoor::shop(*r.scene)[0];
             const data::SkillDef* skill = data::GetSkillDef("hero_overture_dmg_4");
             const data::TowerDef* tower = data::GetTower("hero_overture");
             ASSERT_TRUE(skill != nullptr && tower != nullptr);
             offer.TowerID = tower->ID, offer.SkillID = skill->ID, offer.Label = std::string(skill->Name);
             offer.Desc = std::string(tower->Name) + ": " + std::string(skill->Description) + " [FIRING MODE]";
             offer.Locked = false;
         }},
        {"event", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
             r.tick(30);
         }},
        {"event, encounter rewound", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
             r.tick(30);
             screensTestDoor::recovered(*r.scene, true);
         }},
        {"rest", [](screenstest::rig& r) {
             r.onMap();
             r.scene->Run()->Lives = 8;
             screensTestDoor::openRest(*r.scene);
             r.tick(80);
         }},
        {"results", [](screenstest::rig& r) {
             r.onMap();
             r.fightWon();
             r.tick(150);
         }},
        // At 100 % the two numbers start over the title.
        {"results, as staged: the heat and elite numbers rising", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("results", "overture").has_value());
             r.tick(30);
         }, false, true},
        {"reward, as staged", [](screenstest::rig& r) {
             r.scene->OnEnter();
             ASSERT_TRUE(r.scene->LaunchRogueScenario("reward", "overture").has_value());
             r.tick(30);
         }},
        {"reward", [](screenstest::rig& r) {
             r.onReward();
             r.tick(30);
         }},
        {"run end", [](screenstest::rig& r) {
             r.onMap();
             screensTestDoor::finalize(*r.scene, false);
             r.tick(100);
         }},
        {"act card", [](screenstest::rig& r) {
             r.onMap();
             screensTestDoor::openActCard(*r.scene, 0);
             r.tick(150);
         }},
    };
    game::RecalcLayout(W2, H2);
    // What a player sees besides the geometry (a label squeezed or covered) is
    // read at 150 %, where the screens make room for it; a colour against what
    // lies under it is the same at any scale, so at 150 % only a new one counts.
    std::set<std::string> colours;
    for (int64_t percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (const screen& s : screens) {
            if (s.scaledOnly && percent == 100) continue;
            screenstest::rig r;
            s.open(r);
            auto img = drovik::NewImage(W2, H2);
            ui::LayoutCheck check(ui::LayoutCheck::Player);
            ui::SetLayoutCheck(&check);
            check.BeginFrame(W2, H2, double(W2) / 1920);
            EXPECT_TRUE(drovik::testgl::frame([&] { r.scene->Draw(img.get()); }));
            check.EndFrame();
            ui::SetLayoutCheck(nullptr);
            for (const ui::LayoutFinding& f : check.Report()) {
                const bool geometry = f.What == ui::LayoutFinding::Overflow || f.What == ui::LayoutFinding::Overlap ||
                                      f.What == ui::LayoutFinding::Clipped;
                const std::string colour = std::string(s.name) + "|" + f.Text;
                if (f.What == ui::LayoutFinding::Contrast && percent == 100) colours.insert(colour);
                if ((s.scrolls && f.What == ui::LayoutFinding::Clipped) || (!geometry && percent == 100) ||
                    (f.What == ui::LayoutFinding::Contrast && colours.contains(colour)))
                    continue;
                ADD_FAILURE() << s.name << " at " << W2 << "x" << H2 << ", " << percent << " %: "
                              << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other
                              << "\" at " << f.TextBox.X << "," << f.TextBox.Y << " " << f.TextBox.W << "x" << f.TextBox.H
                              << " / " << f.OtherBox.X << "," << f.OtherBox.Y << " " << f.OtherBox.W << "x" << f.OtherBox.H;
            }
        }
    }
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1920, 1080);
}

TEST_F(RogueScreensGolden, RunScreensKeepTheirTextInPlaceAtEitherScale) { walkRunScreens<1920, 1080>(); }
TEST_F(RogueScreensGolden720, RunScreensKeepTheirTextInPlaceAtEitherScale) { walkRunScreens<1280, 720>(); }
// A window smaller than the smallest preset and one larger than the reference.
TEST_F(RogueScreensGolden, RunScreensKeepTheirTextInPlaceInASmallWindow) {
    scale = 1024.0 / 1920;
    walkRunScreens<1024, 576>();
}
TEST_F(RogueScreensGolden, RunScreensKeepTheirTextInPlaceInALargeWindow) {
    scale = 2560.0 / 1920;
    walkRunScreens<2560, 1440>();
}

}  // namespace
}  // namespace hw::roguescene
namespace hw::roguescene {
namespace {
// Pre-combat's heat note, wrapped where its size does not fit the inset on
// one line: its lines stand apart for a player's eyes, in both windows and at
// both scales.
TEST_F(RogueScreensGolden720, PreCombatHeatNotesWrappedLinesStandApart) {
    int wrapped = 0;
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(percent) + " %");
            sizeWindow(scale, w, h, percent);
            screenstest::rig rig;
            rig.onMap();
            rig.scene->OnEnter();
            ASSERT_TRUE(rig.scene->LaunchRogueScenario("precombat", "overture").has_value());
            rig.tick(60);
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check{ui::LayoutCheck::Eyes};
            drawChecked(rig, check, w, h, scale);
            int lines = 0;
            for (const ui::LayoutCheck::textRecord& t : check.Texts())
                lines += t.text.starts_with("Gained from") || t.text.ends_with("vent it.");
            wrapped += lines > 1;
            for (const ui::LayoutFinding& f : check.Report()) {
                if (f.What != ui::LayoutFinding::Overlap) continue;
                EXPECT_FALSE(f.Text.ends_with("vent it.") || f.Other.ends_with("vent it.")) << f.Text << " on " << f.Other;
            }
        }
    EXPECT_GT(wrapped, 0) << "the note wraps somewhere";
    ui::SetUIScalePercent(100);
    game::RecalcLayout(1280, 720);
}
}  // namespace
}  // namespace hw::roguescene
