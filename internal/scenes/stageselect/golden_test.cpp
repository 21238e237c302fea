#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/scenes/stageselect/hub_chrome.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"

// Golden pictures of the hub at 1920 by 1080, drawn on Mesa;
// HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::stageselect {

namespace {

using namespace testing;

constexpr int goldenTestW = 1920, goldenTestH = 1080;

// At most 0.5% of the channels may differ by more than 4.
void expectGoldenPixels(const std::string& name, const std::vector<std::uint8_t>& px) {
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, goldenTestW, goldenTestH, {rendertesting::golden::Count::Channels, 200});
}
void goldenTestExpectGolden(const std::string& name, drovik::Image* img) { expectGoldenPixels(name, drovik::testgl::pixels(img)); }

// The same with one rectangle of the frame taken from the golden picture: what
// differs from run to run there is left out of the compare.
struct pixelRect {
    int x0, y0, x1, y1;
};
void expectGoldenPixelsOutside(const std::string& name, std::vector<std::uint8_t> px, pixelRect r, int W = goldenTestW,
                               int H = goldenTestH) {
    std::vector<std::uint8_t> want;
    if (const char* u = std::getenv("HW_UPDATE_GOLDEN"); !(u && *u) &&
        rendertesting::golden::readPNG(std::string(HW_GOLDEN_DIR) + "/" + name + ".png", want, W, H)) {
        for (int y = std::max(0, r.y0); y < std::min(H, r.y1); ++y)
            for (int x = std::max(0, r.x0); x < std::min(W, r.x1); ++x)
                for (int c = 0; c < 4; ++c) px[size_t((y * W + x) * 4 + c)] = want[size_t((y * W + x) * 4 + c)];
    }
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, W, H, {rendertesting::golden::Count::Channels, 200});
}
void expectGoldenOutside(const std::string& name, drovik::Image* img, pixelRect r) {
    expectGoldenPixelsOutside(name, drovik::testgl::pixels(img), r);
}

// Where a frame's shapes go while a test records them: the ones `keep` picks.
struct {
    std::vector<shapes::DrawnShape>* out = nullptr;
    bool (*keep)(const shapes::DrawnShape&) = nullptr;
} shapeSink;
void recordKept(drovik::Image*, const shapes::DrawnShape& s) {
    if (shapeSink.keep(s)) shapeSink.out->push_back(s);
}

// The UI scale for one picture, back to 100 % however the test ends.
struct uiScaleFor {
    explicit uiScaleFor(int percent) { ui::SetUIScalePercent(percent); }
    ~uiScaleFor() { ui::SetUIScalePercent(100); }
};

bool wholeFace(const shapes::DrawnShape& s) { return s.Kind == shapes::DrawnKind::Surface && s.Colour.A == 255; }

// A page to open, and the texts on it that must stand on a whole face.
struct wholeFacePage {
    const char* line;
    bool (*picked)(std::string_view);
    std::function<void()> open;
};

class HubPicture : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        scene = drovik::NewImage(goldenTestW, goldenTestH);
        layer = drovik::NewImage(goldenTestW, goldenTestH);
        finalImg = drovik::NewImage(goldenTestW, goldenTestH);
        ui::PrepareCrispUIResources(layer.get());
        // A profile part-way through the campaign.
        save.complete(3);
        save.tiers[1] = 2;
        save.stars = {{1, 3}, {2, 2}, {3, 1}};
        save.crystals = 1250;
        input.x = input.y = -100;
    }
    // One host-like frame: the hub inside a crisp frame, then its text.
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] { draw(); }));
    }
    void draw() {
        hub->settleForPicture();
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         [&] { hub->Draw(scene.get()); });
    }
    // The pixels of the last frame inside r whose every channel is above 170: lit text.
    int brightPixels(const game::UIRect& r) const {
        const auto px = drovik::testgl::pixels(finalImg.get());
        int n = 0;
        for (int y = std::max(0, int(r.Y)); y < std::min(goldenTestH, int(r.Y + r.H)); ++y)
            for (int x = std::max(0, int(r.X)); x < std::min(goldenTestW, int(r.X + r.W)); ++x) {
                const uint8_t* p = &px[size_t(4 * (y * goldenTestW + x))];
                n += p[0] > 170 && p[1] > 170 && p[2] > 170;
            }
        return n;
    }
    // A hub tab's sub-tab opened as the sidebar opens it, past the tab's grid.
    void openSubTab(TabGroup g, Tab t, const char* label, bool& grid) {
        hub->activateSidebarGroup(g);
        hub->activateSubTabInternal(t, -1, label, true);
        grid = false;
        tick(15);
    }
    // One frame's texts under the layout check, then the shapes `keep` picks
    // of the same frame drawn again.
    std::vector<shapes::DrawnShape> checkedTextsAndShapes(ui::LayoutCheck& check,
                                                          bool (*keep)(const shapes::DrawnShape&)) {
        layoutCheckFrame(check, goldenTestW, goldenTestH, [&](drovik::Image* img) { hub->Draw(img); });
        std::vector<shapes::DrawnShape> kept;
        shapeSink = {&kept, keep};
        shapes::SetDrawObserver(&recordKept);
        frame();
        shapes::SetDrawObserver(nullptr);
        shapeSink = {};
        return kept;
    }
    // The texts each page picks, at 100 and 150 %, each on a face nothing shows
    // through; at least `least` of them a page.
    void expectPickedTextsOnWholeFaces(std::span<const wholeFacePage> pages, int least) {
        for (int percent : {100, 150}) {
            for (const auto& [line, picked, open] : pages) {
                uiScaleFor scaled(percent);
                hub->OnEnter();
                open();
                ui::LayoutCheck check;
                const auto faces = checkedTextsAndShapes(check, wholeFace);
                int seen = 0;
                for (const auto& t : check.Texts()) {
                    if (!picked(t.text)) continue;
                    ++seen;
                    EXPECT_TRUE(std::ranges::any_of(faces, [&](const shapes::DrawnShape& f) {
                        return f.X <= t.box.X && f.Y <= t.box.Y && f.X + f.W >= t.box.X + t.box.W &&
                               f.Y + f.H >= t.box.Y + t.box.H;
                    })) << "\"" << t.text << "\" at " << percent << " %";
                }
                EXPECT_GE(seen, least) << line << " at " << percent << " %";
            }
        }
    }
    // One frame under a layout check; the check's findings.
    std::vector<ui::LayoutFinding> checkedFrame(ui::LayoutCheck::Checks checks = ui::LayoutCheck::Geometry) {
        ui::LayoutCheck check{checks};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(goldenTestW, goldenTestH, 1);
        frame();
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        const auto found = check.Report();
        return {found.begin(), found.end()};
    }
    // The allocations of one frame drawn after eight to warm up.
    uint64_t allocationsOfAWarmFrame() {
        for (int i = 0; i < 8; i++) frame();
        uint64_t n = 1;
        EXPECT_TRUE(drovik::testgl::frame([&] {
            hw::testing::AllocationCounter ac;
            draw();
            n = ac.Count();
        }));
        return n;
    }
    // Ticks until the worker's result is taken, for at most ten seconds.
    void waitForAnalysis() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (hubTestAccess::pages(*hub).synesthesiaTab.analyzing() && std::chrono::steady_clock::now() < end) {
            tick();
            std::this_thread::yield();
        }
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

TEST_F(HubPicture, PlayLandingGrid) {
    hub->OnEnter();
    frame();
    goldenTestExpectGolden("play_grid", finalImg.get());
}

// At 1280 by 720 and UI scale 150 % each card's key hint stays inside its card.
TEST_F(HubPicture, PlayLandingGridAt1280By720AndScale150) {
    hub->OnEnter();
    ui::SetUIScalePercent(150);
    picture("play_grid_1280_150", 1280, 720);
    ui::SetUIScalePercent(100);
}

// In the smallest window the readable floor lifts the key hints well past
// their 100 % size: each still ends above its card's bottom edge.
TEST_F(HubPicture, TheKeyHintsEndAboveTheirCardsBottomInTheSmallestWindow) {
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        uiScaleFor scaled(percent);
        hub->OnEnter();
        ui::LayoutCheck check;
        layoutCheckFrame(check, 640, 480, [&](drovik::Image* img) {
            hub->settleForPicture();
            hub->Draw(img);
        });
        int hints = 0;
        for (const auto& t : check.Texts()) {
            if (t.text.size() != 3 || t.text.front() != '[' || t.text.back() != ']') continue;
            ++hints;
            EXPECT_LE(t.box.Y + t.box.H, t.container.Y + t.container.H - 4) << t.text;
        }
        EXPECT_EQ(hints, 7);
    }
}

// Half-way through a card's drill the cards darken with their text: none of
// it stays bright over the darkening.
TEST_F(HubPicture, PlayLandingGridHalfWayThroughADrill) {
    hub->OnEnter();
    key(44);  // digit 1: the first card, which arms the drill
    tick(5);
    ASSERT_TRUE(hubTestAccess::PlayGridMode(*hub));
    frame();
    goldenTestExpectGolden("play_grid_drill", finalImg.get());
}

// The grid a drill goes back to fades in with its text.
TEST_F(HubPicture, TheGridADrillReturnsToFadesInWithItsText) {
    hub->OnEnter();
    openCampaign();
    press(ActionCancel);
    tick(13);
    ASSERT_TRUE(hubTestAccess::PlayGridMode(*hub));
    tick(3);
    ASSERT_LT(hubTestAccess::TabFadeAlpha(*hub), 0.99);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         [&] { hub->Draw(scene.get()); });
    }));
    goldenTestExpectGolden("play_grid_tab_fade", finalImg.get());
}

TEST_F(HubPicture, CampaignWithStagePreview) {
    hub->OnEnter();
    openCampaign();
    frame();
    goldenTestExpectGolden("campaign_preview", finalImg.get());
}

// A selected challenge fills the preview pane with its own texts and START;
// the level's challenge cards, selectable, completed and locked, follow its card.
TEST_F(HubPicture, CampaignWithChallengePreview) {
    hub->OnEnter();
    openCampaign();
    const auto& all = data::TutorialChallenges();
    hubTestAccess::challengeCards(*hub)[1] = {{all[0].ID, all[0].Name, all[0].Description, false, true},
                                              {all[1].ID, all[1].Name, all[1].Description, true, true},
                                              {all[2].ID, all[2].Name, all[2].Description, false, false}};
    hubTestAccess::selected(*hub) = -1;
    hubTestAccess::challenge(*hub) = all.front().ID;
    frame();
    goldenTestExpectGolden("campaign_challenge_preview", finalImg.get());
}

TEST_F(HubPicture, ExperimentalLandingGrid) {
    save.complete(15);
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    frame();
    goldenTestExpectGolden("experimental_grid", finalImg.get());
}

TEST_F(HubPicture, LockedStageAndTheEndlessButton) {
    save.completed.insert(15);  // the ENDLESS mode open: cleared cards offer it
    hub->OnEnter();
    openCampaign();
    press(ActionNavDown);  // level 5: locked
    frame();
    goldenTestExpectGolden("campaign_locked", finalImg.get());
    // START lies under the shade: its queued label is shaded with its face.
    EXPECT_EQ(brightPixels(hubTestAccess::selectedStagePreview(*hub).start), 0);
}

TEST_F(HubPicture, CardsScrolledPastTheListTopAreCutAtIt) {
    hub->OnEnter();
    openCampaign();
    // The band just above the list, over the card column.
    int x0 = int(hub->stages().cardX()), y1 = int(hubTestAccess::ListTop(*hub));
    auto band = [&] {
        frame();
        auto px = drovik::testgl::pixels(finalImg.get());
        std::vector<uint8_t> out;
        for (int y = y1 - 16; y < y1; ++y)
            out.insert(out.end(), px.begin() + (y * goldenTestW + x0) * 4, px.begin() + (y * goldenTestW + x0 + 560) * 4);
        return out;
    };
    hubTestAccess::scroll(*hub) = 0;
    auto atTop = band();
    hubTestAccess::scroll(*hub) = 60;  // the first card half above the list
    EXPECT_EQ(band(), atTop);
}

// The pages whose lines follow their measured height: at 100 % and 150 % no
// text leaves its panel, runs into another's or is cut by a list's edge.
TEST_F(HubPicture, PagesKeepTheirTextInPlaceAtEitherScale) {
    save.complete(15);
    save.escalationScores = {{1, 18400}};
    save.escalationWaves = {{1, 14}};
    struct page {
        const char* name;
        std::function<void()> open;
    };
    const page pages[] = {
        {"campaign, a card half above the list", [&] {
             openCampaign();
             hubTestAccess::selected(*hub) = 0;
             hubTestAccess::scroll(*hub) = 60;
         }},
        {"campaign, the last stage chosen", [&] {
             openCampaign();
             hubTestAccess::selected(*hub) = 14;
             hub->ensureSelectedVisible();
         }},
        {"endless", [&] { key(44 + 2), tick(13); }},
        {"towers, scrolled part of a card", [&] {
             openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
             hubTestAccess::scroll(*hub) = 50;
         }},
        {"rogue", [&] { openSubTab(GroupPlay, TabRogue, "ROGUE", hubTestAccess::playGrid(*hub)); }},
        {"rogue seed memory", [&] {
             openSubTab(GroupPlay, TabRogue, "ROGUE", hubTestAccess::playGrid(*hub));
             rogueTabState& t = hubTestAccess::rogue(*hub);
             t.seedReplayOpen = t.seedReplayReady = true;
             t.seedReplayCount = 3;
             for (size_t i = 0; i < 3; ++i)
                 t.seedReplayRows[i] = rogueSeedReplayRow({int64_t(20260518 + i), int64_t(i), 12, 48210, int64_t(i + 1), 0});
         }},
        {"rogue crossover picker", [&] {
             openSubTab(GroupPlay, TabRogue, "ROGUE", hubTestAccess::playGrid(*hub));
             hubTestAccess::rogue(*hub).crossoverOpen = true;
         }},
        {"rogue inheritance picker", [&] {
             openSubTab(GroupPlay, TabRogue, "ROGUE", hubTestAccess::playGrid(*hub));
             hubTestAccess::rogue(*hub).inheritanceOpen = true;
         }},
        {"aria", [&] { openSubTab(GroupCodex, TabARIA, "ARIA", hubTestAccess::codexGrid(*hub)); }},
        {"escalation", [&] { openSubTab(GroupExperimental, TabEscalation, "ESCALATION", hubTestAccess::experimentalGrid(*hub)); }},
        {"maze", [&] { openSubTab(GroupExperimental, TabMaze, "MAZE", hubTestAccess::experimentalGrid(*hub)); }},
        {"synesthesia", [&] { openSubTab(GroupExperimental, TabSynesthesia, "SYNESTHESIA", hubTestAccess::experimentalGrid(*hub)); }},
    };
    for (int percent : {100, 150}) {
        uiScaleFor scaled(percent);
        for (const page& p : pages) {
            hub->OnEnter();
            rogueTabState& rogue = hubTestAccess::rogue(*hub);
            rogue.seedReplayOpen = rogue.crossoverOpen = rogue.inheritanceOpen = false;
            p.open();
            for (const ui::LayoutFinding& f : checkedFrame())
                ADD_FAILURE() << p.name << " at " << percent << " %: " << ui::LayoutFindingKindName(f.What) << " \""
                              << f.Text << "\" against \"" << f.Other << "\"";
        }
    }
}

// In the small window at 100 %, what a player reads on the hub's pages stands
// clear of its ground and its button's edges by a player's thresholds (how
// large it stands is the readable floor's and its fit's): the cards' number hints, the
// campaign's DANGER badge, an unreceived transmission's title, the roguelike's
// hints, and locked gates, gauntlets and achievements at a locked line's contrast.
TEST_F(HubPicture, WhatAPlayerReadsStandsClearInTheSmallWindow) {
    save.complete(15);
    // The PLAY grid's card by its number, from the grid.
    auto playCard = [&](int n) {
        hub->activateSidebarGroup(GroupPlay);
        tick(20);
        key(44 + n - 1);
        tick(13);
    };
    struct Case {
        const char* page;
        std::function<void()> open;
        const char* text;
    };
    const Case cases[] = {
        {"the PLAY grid", [&] { hub->activateSidebarGroup(GroupPlay), tick(20); }, "[1]"},
        {"the campaign's last stage", [&] {
             playCard(1);
             hubTestAccess::selected(*hub) = 14;
             hubTestAccess::scroll(*hub) = hub->getMaxScroll();
         }, "DANGER"},
        {"ARIA's transmissions", [&] { openSubTab(GroupCodex, TabARIA, "ARIA", hubTestAccess::codexGrid(*hub)); },
         "SIGNAL NOT RECEIVED"},
        // Locked lines, read at a locked line's contrast.
        {"a locked endless gate's name", [&] { playCard(3); }, "FRACTURE"},
        {"a locked endless gate's hint", [&] { playCard(3); }, "Survive 70 waves on"},
        {"a locked gauntlet's description", [&] { playCard(5); }, "Complete five levels"},
        {"a locked achievement", [&] {
             openSubTab(GroupCodex, TabAchievements, "ACHIEVEMENTS", hubTestAccess::codexGrid(*hub));
         }, "LOCKED"},
        {"the roguelike's second hint", [&] { openSubTab(GroupPlay, TabRogue, "ROGUE", hubTestAccess::playGrid(*hub)); },
         "Spend shards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        hub->OnEnter();
        c.open();
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) {
            hub->settleForPicture();
            hub->Draw(img);
        });
        EXPECT_TRUE(std::ranges::any_of(check.Texts(), [&](const auto& t) { return t.text.starts_with(c.text); }))
            << "\"" << c.text << "\" is not drawn";
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text.starts_with(c.text) && f.What != ui::LayoutFinding::Small && f.What != ui::LayoutFinding::Shrunk)
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
    }
}

// The escalation page opened with a stage far down the list selected shows
// that stage's card in its list beside the detail that names it.
TEST_F(HubPicture, TheEscalationListShowsTheStageItsDetailNames) {
    save.complete(15);
    hub->OnEnter();
    hubTestAccess::selected(*hub) = 14;
    openSubTab(GroupExperimental, TabEscalation, "ESCALATION", hubTestAccess::experimentalGrid(*hub));
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) {
        hub->settleForPicture();
        hub->Draw(img);
    });
    const std::string_view name = "STAGE 15: Memory Leak";
    EXPECT_EQ(std::ranges::count_if(check.Texts(), [&](const auto& t) { return t.text == name; }), 2)
        << "the list's card and the detail's title";
}

// Above 100 % the pages' boxed lines draw at their sizes: the endless gates'
// LOCKED lines and the tower and hero previews' headings are fitted no smaller.
TEST_F(HubPicture, BoxedLinesKeepTheirSizeAboveTheReferenceScale) {
    save.complete(15);
    const std::pair<const char*, std::function<void()>> pages[] = {
        {"endless", [&] { key(44 + 2), tick(13); }},
        {"towers", [&] { openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub)); }},
        {"heroes", [&] { openSubTab(GroupArsenal, TabHeroes, "HEROES", hubTestAccess::armoryGrid(*hub)); }},
        {"towers, the heroes at the list's end", [&] {
             openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
             press(ActionNavUp);  // the last tower, scrolled into view
         }},
    };
    uiScaleFor scaled(150);
    for (const auto& [name, open] : pages) {
        hub->OnEnter();
        open();
        for (const ui::LayoutFinding& f : checkedFrame(ui::LayoutCheck::Player))
            if (f.What == ui::LayoutFinding::Shrunk) ADD_FAILURE() << name << ": \"" << f.Text << "\" " << f.Other;
    }
}

// Where the text scale grows, the campaign's cards share the widest card's
// width, so the column keeps one right edge, and one place for its titles
// and buttons; at 100 % each card keeps its own. A tap at a card's grown
// right end selects it.
TEST_F(HubPicture, CampaignCardsShareOneWidthWhereTheTextGrows) {
    save.complete(15);
    hub->OnEnter();
    openCampaign();
    for (int percent : {100, 150}) {
        uiScaleFor scaled(percent);
        std::set<double> rights, rows;
        std::set<std::string> titles;
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            for (const auto& t : check.Texts()) {
                if (t.text.starts_with("STAGE ")) titles.insert(t.text);
                // The cards' own, not the preview pane's beside the list.
                if (t.text == "ENDLESS" && t.box.X + t.box.W < hub->stages().cardX() + 620) {
                    rights.insert(std::round(t.box.X + t.box.W));
                    const double pitch = hub->stages().cardHeight() + 4;
                    rows.insert(std::round(std::fmod(t.box.Y - hubTestAccess::ListTop(*hub) - 4, pitch)));
                }
            }
            EXPECT_LE(*rows.rbegin() - *rows.begin(), 2) << w << " at " << percent << " %: the buttons stand at "
                                       << ::testing::PrintToString(rows) << " in their cards";
            rows.clear();
            EXPECT_GE(titles.size(), 6u);
            EXPECT_EQ(rights.size(), 1u) << w << " at " << percent << " %: the cards' ENDLESS buttons end at "
                                         << ::testing::PrintToString(rights);
            rights.clear();
        }
        const auto& levels = hub->stages().levels();
        double widest = 0;
        for (const auto& l : levels) widest = std::max(widest, hub->stages().cardWidth(l));
        if (percent == 100) {
            EXPECT_EQ(widest, 580) << "the cards' own width at 100 %";
            continue;
        }
        EXPECT_GT(widest, 580);
        hubTestAccess::selected(*hub) = 0;
        hubTestAccess::scroll(*hub) = 0;
        const double y = hubTestAccess::ListTop(*hub) + 4 + 2 * (hub->stages().cardHeight() + 4) + 10;
        click(hub->stages().cardX() + widest - 3, y);
        EXPECT_EQ(hubTestAccess::selected(*hub), 2) << "a tap at the third card's right end";
        picture("campaign_1280_150", 1280, 720);
    }
}

bool longLevelLine(const shapes::DrawnShape& s) {
    return s.Kind == shapes::DrawnKind::Line && std::abs(s.H) < 0.5 && std::abs(s.W) > 40;
}

// A locked card's lines run through its middle (a gauntlet row's at either
// scale, a tower's where the text grows): the gauntlet rows, the tower list and
// the maze cards draw no line through a text's middle (a locked card's seal is
// a line across it, between a maze card's two lines).
TEST_F(HubPicture, NoLineRunsThroughALockedCardsText) {
    const std::pair<const char*, std::function<void()>> pages[] = {
        {"gauntlets", [&] { hub->activateSidebarGroup(GroupPlay), tick(15), openGauntlets(); }},  // two locked
        {"towers", [&] { openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub)); }},
        {"mazes", [&] { openSubTab(GroupExperimental, TabMaze, "MAZE", hubTestAccess::experimentalGrid(*hub)); }},
    };
    save.complete(15);
    for (int percent : {100, 150}) {
        for (const auto& [name, open] : pages) {
            uiScaleFor scaled(percent);
            hub->OnEnter();
            open();
            ui::LayoutCheck check;
            const auto lines = checkedTextsAndShapes(check, longLevelLine);
            ASSERT_FALSE(lines.empty()) << name << " at " << percent << " %";
            for (const auto& l : lines) {
                const double x0 = std::min(l.X, l.X + l.W), x1 = std::max(l.X, l.X + l.W);
                for (const auto& t : check.Texts())
                    if (l.Y > t.box.Y + 0.25 * t.box.H && l.Y < t.box.Y + 0.75 * t.box.H && x0 < t.box.X + t.box.W &&
                        x1 > t.box.X)
                        ADD_FAILURE() << name << " at " << percent << " %: a line at y " << l.Y << " runs through \""
                                      << t.text << "\"";
            }
        }
    }
}

// Above 100 % a tower card holds three lines of its description: the heroes'
// long ones read whole, none cut with "..".
TEST_F(HubPicture, TheHeroesDescriptionsReadWholeAboveTheReferenceScale) {
    save.complete(15);
    uiScaleFor scaled(150);
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    press(ActionNavUp);  // the last hero, the list scrolled to its end
    tick(30);
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        int heroes = 0;
        for (const auto& t : check.Texts()) {
            if (t.text.starts_with("The ") && t.box.H > 20) ++heroes;
            EXPECT_FALSE(t.text.ends_with("..")) << w << ": \"" << t.text << "\"";
        }
        EXPECT_GE(heroes, 3) << w;
    }
}

TEST_F(HubPicture, DailyTrialOfAFixedDay) {
    save.complete(10);
    hubTestAccess::pages(*hub).dailyClock = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 15;
        return t;
    };
    hub->OnEnter();
    key(44 + 1);  // DAILY is the second PLAY card
    tick(13);
    frame();
    goldenTestExpectGolden("daily", finalImg.get());
    // At 1280 by 720 and 150 % each modifier card keeps its name over its description.
    uiScaleFor big(150);
    picture("daily_1280_150", 1280, 720);
}

// Above 100 % the daily trial's boxes hold their grown lines: the stage box
// its endless line, the stats row its values, and the EFFECTS label stays
// left of its box's divider, the effect lines after it.
TEST_F(HubPicture, DailyTrialBoxesHoldTheirGrownLines) {
    save.complete(10);
    hub->OnEnter();
    key(44 + 1);
    tick(13);
    uiScaleFor big(150);
    const auto inside = [](const ui::LayoutRect& t, const game::UIRect& r) {
        return t.X >= r.X && t.Y >= r.Y && t.X + t.W <= r.X + r.W && t.Y + t.H <= r.Y + r.H;
    };
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        const dailyPage& page = hubTestAccess::pages(*hub).dailyTab;
        const auto o = page.desktopLayout(hub->pageHub(), hub->stages(), page.trial().Modifiers.size());
        int values = 0;
        ui::LayoutRect effects{};
        double firstEffectX = 1e9;
        for (const auto& t : check.Texts()) {
            if (t.text == "ENDLESS - SURVIVE!") {
                EXPECT_TRUE(inside(t.box, o.stage)) << w << ": " << t.text;
            }
            if (t.text == "EFFECTS") effects = t.box;
            for (const auto& e : page.effects())
                if (t.text == e) firstEffectX = std::min(firstEffectX, t.box.X);
            if (t.box.Y > o.stats.Y && t.box.X < o.stats.X + o.stats.W && t.box.X >= o.stats.X) {
                ++values;
                EXPECT_TRUE(inside(t.box, o.stats)) << w << ": " << t.text;
            }
        }
        EXPECT_EQ(values, 8) << w << ": the stats row's four labels and values";
        ASSERT_GT(effects.W, 0) << w;
        EXPECT_LT(effects.X + effects.W + 4, firstEffectX) << w;
    }
}

TEST_F(HubPicture, GauntletListAndPreview) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    frame();
    goldenTestExpectGolden("gauntlet", finalImg.get());
    // At 1280 by 720 and 150 % the rows grow with their lines, and the run status follows its label.
    uiScaleFor big(150);
    picture("gauntlet_1280_150", 1280, 720);
}

// A locked gauntlet's shade covers the whole pane: the stats row's queued
// texts are shaded with their box, an open one's read lit.
TEST_F(HubPicture, ALockedGauntletShadesItsQueuedText) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    auto& page = hubTestAccess::pages(*hub).gauntletTab;
    for (const size_t i : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(i == 0 ? "open" : "locked");
        page.select(i);
        frame();
        const int lit = brightPixels(page.previewLayout(hub->pageHub(), data::AllGauntlets()[i]).stats);
        if (i == 0) {
            EXPECT_GT(lit, 0);
        }
        else EXPECT_EQ(lit, 0);
    }
}

// A locked row's reward star turns with the hub's clock, reduced motion or not.
TEST_F(HubPicture, TheGauntletRowStarTurnsUnderReducedMotion) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    ui::SetReducedMotion(true);
    const size_t row = 1;  // locked: its card has no focus frame of its own
    const auto r = hubTestAccess::pages(*hub).gauntletTab.row(hub->pageHub(), hub->stages(), row);
    const std::string reward = std::to_string(data::AllGauntlets()[row].RewardStars);
    const double cx = r.X + r.W - ui::MeasureText(reward, 16).first - 30 - 12, cy = r.Y + 16;
    auto star = [&] {
        const std::vector<std::uint8_t> px = picturePixels(1920, 1080);
        std::vector<std::uint8_t> box;
        for (int y = int(cy - 7); !px.empty() && y <= int(cy + 7); ++y)
            for (int x = int(cx - 7); x <= int(cx + 7); ++x)
                for (int c = 0; c < 3; ++c) box.push_back(px[(size_t(y) * 1920 + size_t(x)) * 4 + size_t(c)]);
        return box;
    };
    const auto before = star(), same = star();
    hubTestAccess::clock(*hub) += 6;  // three radians on; the backdrop's grid is back where it was
    const auto after = star();
    ui::SetReducedMotion(false);
    if (before.empty()) GTEST_SKIP() << "no drawing context";
    auto apart = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += std::abs(int(a[i]) - int(b[i])) > 40;
        return n;
    };
    // Frames at one clock differ a little in this box; a turned star by far more.
    EXPECT_GT(apart(before, after), 4 * apart(before, same) + 20) << apart(before, same);
}

// Above 100 % the preview's SUMMARY rows part by their grown line, each clear
// of the one above, and the box grows to hold the last.
TEST_F(HubPicture, TheGauntletSummaryHoldsItsGrownRows) {
    save.complete(15);
    uiScaleFor big(150);
    hub->OnEnter();
    openGauntlets();
    const auto& page = hubTestAccess::pages(*hub).gauntletTab;
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        ui::LayoutCheck check;
        game::UIRect sm;  // as the frame lays it out, at the window's readable floor
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
            sm = page.previewLayout(hub->pageHub(), data::AllGauntlets()[0]).summary;
            hub->Draw(img);
        });
        std::vector<ui::LayoutRect> rows;
        for (std::string_view label : {"STATUS", "REWARD", "STAGES", "MODE"})
            for (const auto& t : check.Texts())
                if (t.text == label && t.box.X < sm.X + 20 && t.box.Y > sm.Y) {
                    rows.push_back(t.box);
                    break;
                }
        ASSERT_EQ(rows.size(), 4u) << w;
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_GE(rows[i].Y, rows[i - 1].Y + rows[i - 1].H - 0.5) << w << ": row " << i;
        EXPECT_LE(rows.back().Y + rows.back().H, sm.Y + sm.H) << w;
    }
}

// Above 100 % the preview's stage titles grow from what they read at 100 %,
// onto a second line in a narrow cell, and the run status word stays above
// START GAUNTLET; a locked gauntlet's unlock hint grows inside its box.
// Nothing on the page runs into anything or is cut.
TEST_F(HubPicture, TheGauntletPreviewsGrownLinesKeepTheirRoom) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    auto& page = hubTestAccess::pages(*hub).gauntletTab;
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        page.select(1);  // Speed Demon, locked
        double hint[2] = {};
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            game::UIRect status;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                status = page.previewLayout(hub->pageHub(), data::AllGauntlets()[1]).status;
                hub->Draw(img);
            });
            for (const auto& t : check.Texts())
                if (t.text.starts_with("Complete the previous")) {
                    hint[k] = t.box.H;
                    EXPECT_LE(t.box.X + t.box.W, status.X + status.W) << w;
                    EXPECT_LE(t.box.Y + t.box.H, status.Y + status.H) << w;
                }
            if (k == 1) {
                EXPECT_EQ(layoutFindings(w, h), std::vector<std::string>{}) << w << ", locked";
            }
        }
        ASSERT_GT(hint[0], 0) << w;
        EXPECT_GE(hint[1], 1.5 * hint[0] - 0.5) << w;
        page.select(0);
        double title[2] = {};
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            game::UIRect start;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                start = page.previewLayout(hub->pageHub(), data::AllGauntlets()[0]).start;
                hub->Draw(img);
            });
            for (const auto& t : check.Texts()) {
                if (t.text.starts_with("STAGE 1:")) title[k] = t.box.H;
                if (t.text == "READY" || t.text == "RUN STATUS -") {
                    EXPECT_LE(t.box.Y + t.box.H, start.Y) << w << " at " << (k ? 150 : 100) << " %: " << t.text;
                }
            }
            if (k == 1) {
                EXPECT_EQ(layoutFindings(w, h), std::vector<std::string>{}) << w;
            }
        }
        ASSERT_GT(title[0], 0) << w;
        EXPECT_GE(title[1], 1.5 * title[0] - 0.5) << w;
    }
}

// Above 100 % the footer's hints grow as far as one line holds them, never
// below their 100 % size: the longest hints of the hub keep one row.
TEST_F(HubPicture, TheFooterKeepsItsHintsOnOneLineAsTheyGrow) {
    save.complete(15);
    const std::pair<const char*, std::function<void()>> pages[] = {
        {"campaign", [&] { openCampaign(); }},
        {"replays", [&] { openSubTab(GroupCodex, TabReplays, "REPLAYS", hubTestAccess::codexGrid(*hub)); }},
        {"music", [&] { hub->activateSidebarGroup(GroupMusic), tick(15); }},
    };
    for (const auto& [name, open] : pages) {
        hub->OnEnter();
        open();
        const std::string hints = hub->footerText();
        double line[2] = {};
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            EXPECT_EQ(hubFooterHeight(hints), 35) << name << " at " << (k ? 150 : 100) << " %";
            ui::LayoutCheck check;
            layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
            for (const auto& t : check.Texts())
                if (t.text.starts_with("[ESC] Back")) line[k] = t.box.H;
        }
        ASSERT_GT(line[0], 0) << name;
        EXPECT_GE(line[1], line[0]) << name;
    }
}

// In a small window at 150 % the footer's hints are fitted to their room as
// drawn: the last hint's ink ends 16 short of the window's edge, as the room
// the footer leaves there, and not a few pixels from it.
TEST_F(HubPicture, TheFittedFooterEndsItsInkWhereItsRoomEnds) {
    save.complete(15);
    const std::pair<const char*, std::function<void()>> pages[] = {
        {"heroes", [&] { openSubTab(GroupArsenal, TabHeroes, "HEROES", hubTestAccess::armoryGrid(*hub)); }},
        {"custom", [&] { openSubTab(GroupPlay, TabCustom, "CUSTOM", hubTestAccess::playGrid(*hub)); }},
        {"training", [&] { openSubTab(GroupCodex, TabTraining, "TRAINING", hubTestAccess::codexGrid(*hub)); }},
        {"replays", [&] { openSubTab(GroupCodex, TabReplays, "REPLAYS", hubTestAccess::codexGrid(*hub)); }},
        {"music", [&] { hub->activateSidebarGroup(GroupMusic), tick(15); }},
    };
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (const auto& [name, open] : pages) {
            uiScaleFor scaled(150);
            hub->OnEnter();
            open();
            const std::vector<std::uint8_t> px = picturePixels(w, h);
            ASSERT_FALSE(px.empty());
            int right = -1;
            for (int y = h - 30; y < h - 4; ++y)
                for (int x = w / 2; x < w; ++x) {
                    const std::uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    if (p[0] > 90 && p[1] > 90 && p[2] > 90) right = std::max(right, x);
                }
            ASSERT_GT(right, w / 2) << name << " at " << w;
            EXPECT_LE(right + 1, w - 16 * w / 1920.0 + 1) << name << " at " << w << ": the ink ends "
                                                          << (w - right - 1) << " px from the edge";
        }
    }
}

// In a 1280 by 720 window the tower preview's STATUS, LOADOUT and DPS lines
// read at the readable floor at 100 %; at 150 % they grow from it by the
// whole scale, inside their grown boxes.
TEST_F(HubPicture, TheTowerPreviewsSmallLinesGrowFromWhatTheyReadAt100) {
    save.complete(15);
    save.towers = {"pulse"};
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    const std::string_view lines[] = {"STATUS", "SYNERGIES: ", "LOADOUT", "DPS PROFILE", "CURRENT", "PER $", "SHOT "};
    double h[2][std::size(lines)] = {};
    for (int k = 0; k < 2; ++k) {
        uiScaleFor scaled(k == 0 ? 100 : 150);
        ui::LayoutCheck check;
        towersPage::previewLayout L;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) {
            L = towersPage::desktopPreviewLayout(hub->pageHub(), "pulse");
            hub->Draw(img);
        });
        const auto inside = [](const ui::LayoutRect& t, const game::UIRect& r) {
            return t.X >= r.X && t.Y >= r.Y && t.X + t.W <= r.X + r.W && t.Y + t.H <= r.Y + r.H;
        };
        for (const auto& t : check.Texts()) {
            if (t.box.X < L.ContentX || t.box.X > L.ContentX + L.Left.W) continue;  // the left column's
            for (size_t i = 0; i < std::size(lines); ++i)
                if (t.text.starts_with(lines[i]) && h[k][i] == 0) {
                    h[k][i] = t.box.H;
                    const bool held = inside(t.box, L.Status) || inside(t.box, L.Loadout) || inside(t.box, L.DPS);
                    EXPECT_TRUE(held) << "\"" << t.text << "\" at " << (k ? 150 : 100) << " %";
                }
        }
    }
    for (size_t i = 0; i < std::size(lines); ++i) {
        ASSERT_GT(h[0][i], 0) << lines[i];
        EXPECT_GE(h[1][i], 1.5 * h[0][i] - 0.5) << lines[i];
    }
}

// At 100 % in the reference window the LOADOUT description's lines stand 15
// pixels apart (a smaller window's readable floor spaces them wider).
TEST_F(HubPicture, TheLoadoutLinesStep15Pixels) {
    save.complete(15);
    save.towers = {"pulse", "disruptor"};
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    auto& towers = hubTestAccess::pages(*hub).towersTab;
    const auto& ids = towers.visibleTowers(hub->pageHub());
    towers.select(int(std::find(ids.begin(), ids.end(), "disruptor") - ids.begin()));
    ui::LayoutCheck check;
    towersPage::previewLayout L;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) {
        L = towersPage::desktopPreviewLayout(hub->pageHub(), "disruptor");
        hub->Draw(img);
    });
    const game::UIRect& O = L.Loadout;
    std::vector<double> tops;
    for (const auto& t : check.Texts())
        if (t.box.X >= O.X && t.box.X <= O.X + O.W && t.box.Y >= O.Y + 30 && t.box.Y <= O.Y + O.H) tops.push_back(t.box.Y);
    std::sort(tops.begin(), tops.end());
    ASSERT_GE(tops.size(), 2u);
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], 15, 1) << i;
}

// At 150 % the LOADOUT box is as tall as the lines its description draws:
// a two-line description leaves no room for four under it, and its lines
// stay inside the box; at 100 % the box keeps its height.
TEST_F(HubPicture, TheLoadoutBoxHoldsTheLinesItDraws) {
    save.complete(15);
    save.towers = {"pulse"};
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        for (int percent : {100, 150}) {
            uiScaleFor scaled(percent);
            ui::LayoutCheck check;
            towersPage::previewLayout L;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                L = towersPage::desktopPreviewLayout(hub->pageHub(), "pulse");
                hub->Draw(img);
            });
            const game::UIRect& O = L.Loadout;
            double last = 0, line = 0;
            for (const auto& t : check.Texts()) {
                if (t.box.X < O.X || t.box.X > O.X + O.W || t.box.Y < O.Y || t.box.Y > O.Y + O.H) continue;
                if (t.text == "LOADOUT") continue;
                EXPECT_LE(t.box.Y + t.box.H, O.Y + O.H + 0.5) << "\"" << t.text << "\" " << w << " at " << percent;
                last = std::max(last, t.box.Y + t.box.H), line = t.box.H;
            }
            ASSERT_GT(line, 0) << w << " at " << percent;
            if (percent == 100) {
                EXPECT_EQ(O.H, 92) << w;
            } else {
                EXPECT_TRUE(O.H == 92 || O.Y + O.H - last < line) << w << ": " << O.Y + O.H - last << " under the text";
            }
        }
    }
}

bool anyLine(const shapes::DrawnShape& s) { return s.Kind == shapes::DrawnKind::Line; }

// The DPS box's figures keep at 150 % the room they have above its bottom
// rule at 100 %, and no rule runs through the line under it.
TEST_F(HubPicture, TheDPSFiguresKeepTheirRoomAboveTheBottomRule) {
    save.complete(15);
    save.towers = {"pulse"};
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    const std::string_view figures[] = {"57.0", "1.14"};  // CURRENT (and BASE), PER $
    double room[2][std::size(figures)] = {};
    for (int k = 0; k < 2; ++k) {
        uiScaleFor scaled(k == 0 ? 100 : 150);
        const char* at = k == 0 ? "100 %" : "150 %";
        ui::LayoutCheck check;
        towersPage::previewLayout L;
        std::vector<shapes::DrawnShape> lines;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) {
            L = towersPage::desktopPreviewLayout(hub->pageHub(), "pulse");
            shapeSink = {&lines, anyLine};
            shapes::SetDrawObserver(&recordKept);
            hub->Draw(img);
            shapeSink = {};
        });
        const game::UIRect& Q = L.DPS;
        double rule = -1;
        for (const auto& l : lines)
            if (l.H == 0 && l.X > Q.X && l.X + l.W < Q.X + Q.W && l.Y > Q.Y && l.Y < Q.Y + Q.H) rule = l.Y;
        ASSERT_GT(rule, 0) << at;
        bool footSeen = false;
        for (const auto& t : check.Texts()) {
            if (t.box.X < Q.X || t.box.X > Q.X + Q.W || t.box.Y < Q.Y || t.box.Y > Q.Y + Q.H) continue;
            for (size_t i = 0; i < std::size(figures); ++i)
                if (t.text == figures[i] && room[k][i] == 0) room[k][i] = rule - (t.box.Y + t.box.H);
            if (!t.text.starts_with("SHOT ")) continue;
            footSeen = true;
            for (const auto& l : lines)
                if (l.W == 0 && l.X > t.box.X && l.X < t.box.X + t.box.W && std::min(l.Y, l.Y + l.H) < t.box.Y + t.box.H &&
                    std::max(l.Y, l.Y + l.H) > t.box.Y)
                    ADD_FAILURE() << at << ": a rule at x " << l.X << " runs through \"" << t.text << "\"";
        }
        EXPECT_TRUE(footSeen) << at;
    }
    for (size_t i = 0; i < std::size(figures); ++i) {
        ASSERT_GT(room[0][i], 0) << figures[i];
        EXPECT_GE(room[1][i], room[0][i] - 0.5) << figures[i];
    }
}

// Above 100 % a card's stat line, below its SKILLS button, grows by the whole
// scale from what it reads at 100 %, using the card's width past the buttons.
TEST_F(HubPicture, TheTowerCardsStatLineGrowsBelowTheButtons) {
    save.complete(15);
    save.towers = {"pulse"};
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        std::map<std::string, double> line[2];
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            std::vector<ui::LayoutRect> buttons;
            for (const auto& t : check.Texts())
                if (t.text == "SKILLS" || t.text.starts_with("UNLOCK")) buttons.push_back(t.box);
            const double listRight = hub->pageHub().contentPanel().X + towersPage::listWidth();
            for (const auto& t : check.Texts()) {
                if (!t.text.starts_with("DMG: ") && !t.text.starts_with("COST: $")) continue;
                if (t.box.X > listRight) continue;  // the list's cards only
                line[k].emplace(t.text + "@" + std::to_string(int(t.box.Y / 10)), t.box.H);
                EXPECT_LE(t.box.X + t.box.W, listRight) << w << ": " << t.text;
                for (const auto& b : buttons)
                    EXPECT_FALSE(t.box.X < b.X + b.W && b.X < t.box.X + t.box.W && t.box.Y < b.Y + b.H && b.Y < t.box.Y + t.box.H)
                        << w << " at " << (k ? 150 : 100) << " %: \"" << t.text << "\" runs into a button";
            }
        }
        ASSERT_FALSE(line[0].empty()) << w;
        const double at100 = line[0].begin()->second;
        ASSERT_FALSE(line[1].empty()) << w;
        for (const auto& [text, height] : line[1]) EXPECT_GE(height, 1.5 * at100 - 0.5) << w << ": " << text;
    }
}

// Above 100 % the stage preview's enemy names grow by the whole scale from
// what they read at 100 %, whole and inside the enemy box: where a long name
// passes its cell the grid takes fewer columns while the box has the height.
TEST_F(HubPicture, TheStagePreviewsEnemyNamesGrowFromWhatTheyReadAt100) {
    save.complete(15);
    hub->OnEnter();
    openCampaign();
    struct shown {
        int level, w, h;
        bool wholeGrowth;  // else only as far as the box holds it, never cut
    };
    // 15: six types with "Overlord"; 7 and 8: seven and eight, four columns by
    // their count; 9: "Interceptor" among six. (At 1920 by 1080 stage 8's
    // cells are too low at 150 % for the names' size 10, as the count's own
    // grid has them; in the smaller windows, whose names read at the readable
    // floor at 100 %, stage 8's and stage 7's cells are too narrow for the
    // whole growth from it.)
    const shown cases[] = {{15, 1280, 720, true}, {15, 1920, 1080, true}, {8, 1280, 720, false},
                           {8, 1920, 1080, false}, {7, 1024, 576, false}, {8, 1024, 576, false},
                           {9, 1024, 576, false}};
    for (const auto& [level, w, h, wholeGrowth] : cases) {
        const std::string at = std::to_string(w) + " stage " + std::to_string(level);
        hubTestAccess::selected(*hub) = level - 1;
        std::vector<ui::LayoutRect> names[2];
        std::vector<std::string> texts[2];
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            UIRect eb;  // laid out in the window's own scale
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                hub->Draw(img);
                eb = hubTestAccess::selectedStagePreview(*hub).enemies;
            });
            bool in = false;
            for (const auto& t : check.Texts()) {
                if (t.text == "WAVES") break;  // the box after the enemies'
                if (in) names[k].push_back(t.box), texts[k].push_back(t.text);
                in = in || t.text == "ENEMY TYPES";
            }
            if (k == 0) continue;
            for (size_t i = 0; i < names[1].size(); ++i) {
                const ui::LayoutRect& r = names[1][i];
                EXPECT_FALSE(texts[1][i].ends_with("..")) << at << ": " << texts[1][i] << " cut at 150 %";
                EXPECT_TRUE(r.X >= eb.X && r.X + r.W <= eb.X + eb.W && r.Y + r.H <= eb.Y + eb.H)
                    << at << ": " << texts[1][i] << " leaves the enemy box";
                for (size_t j = 0; j < i; ++j) {
                    const ui::LayoutRect& o = names[1][j];
                    EXPECT_FALSE(r.X < o.X + o.W && o.X < r.X + r.W && r.Y < o.Y + o.H && o.Y < r.Y + r.H)
                        << at << ": " << texts[1][i] << " over " << texts[1][j];
                }
            }
        }
        ASSERT_GT(names[1].size(), 5u) << at;
        ASSERT_EQ(names[0].size(), names[1].size()) << at;
        for (size_t i = 0; i < names[0].size(); ++i) {
            if (texts[0][i] != texts[1][i]) continue;  // cut at 100 % by the count's own cells
            EXPECT_GE(names[1][i].H, (wholeGrowth ? 1.5 : 1.0) * names[0][i].H - 0.5) << at << ": " << texts[1][i];
        }
    }
}

// In the smallest window the stage preview's key numbers stand lifted to the
// readable floor: each label and figure keeps inside its own column of the
// strip, not running into the next one's.
TEST_F(HubPicture, TheStagePreviewsKeyNumbersKeepToTheirColumnsInTheSmallestWindow) {
    save.complete(15);
    hub->OnEnter();
    openCampaign();
    hubTestAccess::selected(*hub) = 14;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        uiScaleFor scaled(percent);
        ui::LayoutCheck check;
        UIRect st;
        layoutCheckFrame(check, 640, 480, [&](drovik::Image* img) {
            hub->Draw(img);
            st = hubTestAccess::selectedStagePreview(*hub).stats;
        });
        std::vector<ui::LayoutCheck::textRecord> strip;
        for (const auto& t : check.Texts()) {
            if (t.text == "WAVES" || (!strip.empty() && strip.size() < 8)) strip.push_back(t);
        }
        ASSERT_EQ(strip.size(), 8u);
        const double w = st.W / 4;
        for (size_t i = 0; i < strip.size(); ++i) {
            const double left = st.X + w * double(i / 2);
            const auto& r = strip[i].box;
            EXPECT_TRUE(r.X >= left && r.X + r.W <= left + w && r.Y >= st.Y && r.Y + r.H <= st.Y + st.H)
                << strip[i].text << " leaves its column";
        }
    }
}

// Above 100 % a locked gate's seal across its face runs in the middle of
// the gap between LOCKED and its hint.
TEST_F(HubPicture, EndlessLockedGateSealRunsBetweenItsLines) {
    save.complete(15);
    hub->OnEnter();
    key(44 + 2);
    tick(13);
    uiScaleFor big(150);
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        ui::LayoutCheck check;
        std::vector<shapes::DrawnShape> lines;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
            shapeSink = {&lines, [](const shapes::DrawnShape& s) { return s.Kind == shapes::DrawnKind::Line && s.H == 0; }};
            shapes::SetDrawObserver(&recordKept);
            hub->Draw(img);
            shapes::SetDrawObserver(nullptr);
            shapeSink = {};
        });
        const auto texts = check.Texts();
        int seen = 0;
        for (size_t i = 0; i + 1 < texts.size(); ++i) {
            const ui::LayoutRect lock = texts[i].box, hint = texts[i + 1].box;
            if (texts[i].text != "LOCKED" || !texts[i + 1].text.starts_with("Survive ")) continue;
            const double mid = lock.X + lock.W / 2;
            for (const auto& l : lines) {
                if (l.X > mid || l.X + l.W < mid || l.Y < lock.Y || l.Y > hint.Y + hint.H) continue;
                ++seen;
                EXPECT_NEAR(l.Y, (lock.Y + lock.H + hint.Y) / 2, 1) << w << ": the seal off the gap's middle";
            }
        }
        EXPECT_GT(seen, 0) << w << ", lines " << lines.size();
    }
}

// Above 100 % the sidebar's crystal icon grows with its figure and stands
// beside the figure's middle, the figure as far from it as at 100 %.
TEST_F(HubPicture, TheCrystalIconGrowsBesideItsFigure) {
    save.crystals = 1500;
    hub->OnEnter();
    openCampaign();
    struct seen {
        double top = 1e9, bottom = -1, right = -1;  // the icon's bright core, window pixels
        ui::LayoutRect figure;                       // reference pixels
    } at[2];
    const double L = 1280.0 / 1920;
    for (int k = 0; k < 2; ++k) {
        uiScaleFor scaled(k == 0 ? 100 : 150);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        for (const auto& t : check.Texts())
            if (t.text == "1500") at[k].figure = t.box;
        ASSERT_GT(at[k].figure.W, 0);
        const auto px = picturePixels(1280, 720);
        ASSERT_FALSE(px.empty());
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < int(at[k].figure.X * L) - 1; ++x) {
                const uint8_t* p = &px[size_t(y * 1280 + x) * 4];
                if (p[1] < 170 || p[2] < 220) continue;  // the crystal's cyan and white, not its glow
                at[k].top = std::min(at[k].top, double(y)), at[k].bottom = std::max(at[k].bottom, double(y));
                at[k].right = std::max(at[k].right, double(x));
            }
        ASSERT_GE(at[k].bottom, at[k].top) << "no icon at " << (k ? 150 : 100) << " %";
    }
    const double was = at[0].bottom - at[0].top, now = at[1].bottom - at[1].top;
    EXPECT_GE(now, 1.4 * was) << "the icon keeps its 100 % size";
    const double middle = (at[1].figure.Y + at[1].figure.H / 2) * L;
    EXPECT_NEAR((at[1].top + at[1].bottom) / 2, middle, 2) << "the icon beside the figure's middle";
    const double gapWas = at[0].figure.X * L - at[0].right, gapNow = at[1].figure.X * L - at[1].right;
    EXPECT_GE(gapNow, gapWas - 1) << "the figure closer to the icon";
}

TEST_F(HubPicture, EndlessGatesWithRecordsAndASavedRun) {
    save.complete(15);
    save.towers = {"pulse", "splash", "beam"};
    save.gates = 2;  // two gates cleared, the third open
    save.gateWaves = {{0, 84}, {1, 112}, {2, 37}};
    save.gateScores = {{0, 52000}, {1, 91500}};
    save::EndlessSaveData run;
    run.GateIndex = 2, run.Wave = 38;
    save.endlessRun = run;
    hub->OnEnter();
    key(44 + 2);  // ENDLESS is the third PLAY card
    tick(13);
    frame();
    goldenTestExpectGolden("endless", finalImg.get());
    // At 1280 by 720 and 150 % the rows grow with the reward column's lines.
    uiScaleFor big(150);
    picture("endless_1280_150", 1280, 720);
}

TEST_F(HubPicture, EscalationListAndPreview) {
    save.complete(15);
    save.towers = {"pulse", "splash", "beam"};
    save.escalationScores = {{1, 18400}};
    save.escalationWaves = {{1, 14}};
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    key(44);  // ESCALATION is the first EXPERIMENTAL card
    tick(13);
    frame();
    goldenTestExpectGolden("escalation", finalImg.get());
    // At 1280 by 720 and 150 % a card at the list's bottom is cut there, above the footer.
    uiScaleFor big(150);
    picture("escalation_1280_150", 1280, 720);
}

// The ESCALATION records box keeps at 150 % the gaps it has at 100 %: its two
// lines part by their grown height and its bottom edge stays under the second.
TEST_F(HubPicture, TheEscalationRecordsBoxGrowsWithItsLines) {
    save.complete(15);
    for (int64_t id = 1; id <= 15; ++id) save.escalationScores[id] = 18400, save.escalationWaves[id] = 14;
    hub->OnEnter();
    openSubTab(GroupExperimental, TabEscalation, "ESCALATION", hubTestAccess::experimentalGrid(*hub));
    double gap[2] = {}, below[2] = {};
    for (int k = 0; k < 2; ++k) {
        uiScaleFor scaled(k == 0 ? 100 : 150);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        ui::LayoutRect score{}, wave{};
        for (const auto& t : check.Texts()) {
            if (t.text == "BEST SCORE: 18400") score = t.box;
            if (t.text == "BEST WAVE: 14") wave = t.box;
        }
        ASSERT_GT(score.H, 0);
        ASSERT_GT(wave.H, 0);
        gap[k] = wave.Y - (score.Y + score.H);
        // What follows the box starts where its bottom edge and margin end.
        double rules = 0;
        for (const auto& t : check.Texts())
            if (t.text == "Choose 1 of 3 modifiers each wave.") rules = t.box.Y;
        ASSERT_GT(rules, 0);
        below[k] = rules - (wave.Y + wave.H);
    }
    EXPECT_GE(gap[1], gap[0] - 0.5);
    EXPECT_GE(below[1], below[0] - 0.5);
}

// The ESCALATION preview frames its map wherever there is room, whether or
// not the level has a route to draw in it.
TEST_F(HubPicture, TheEscalationMapFrameStandsWithoutARoute) {
    save.complete(15);
    save.towers = {"pulse", "splash", "beam"};
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    key(44);
    tick(13);
    hubTestAccess::presentations(*hub)[size_t(hubTestAccess::SelectedLevel(*hub))].routes.clear();
    const std::vector<std::uint8_t> px = picturePixels(1920, 1080);
    if (px.empty()) GTEST_SKIP() << "no drawing context";
    const auto pane = hub->pageHub().previewPane(620);
    // Midway down the map's room, on the frame's left edge and just inside it.
    const int y = int(pane.Y + pane.H - 200), edge = int(pane.X + 20), inside = edge + 4;
    auto blue = [&](int x) { return int(px[(size_t(y) * 1920 + size_t(x)) * 4 + 2]); };
    EXPECT_GT(blue(edge), blue(inside) + 40);
}

TEST_F(HubPicture, TrainingLessons) {
    save.lessons = {{"basics", {.Introduced = true, .Practiced = true, .Completed = true}}, {"controls", {.Introduced = true}}};
    hub->OnEnter();
    hub->activateSidebarGroup(GroupCodex);
    hub->activateSubTabInternal(TabTraining, -1, "TRAINING", true);
    hubTestAccess::codexGrid(*hub) = false;
    frame();
    goldenTestExpectGolden("training", finalImg.get());
    // At 1280 by 720 and 150 % the list is cut at its own rectangle, and a card at
    // its edge shows only its whole lines.
    uiScaleFor big(150);
    picture("training_1280_150", 1280, 720);
}

bool opaqueSurface(const shapes::DrawnShape& s) { return s.Kind == shapes::DrawnKind::Surface && s.Colour.A >= 200; }

// Where its text grows, the TRAINING header reaches down into the waveform
// behind the page: its intro then stands on a face of its own; at 100 % the
// page draws as it was.
TEST_F(HubPicture, TheTrainingIntroStandsOnAFaceWhereItGrows) {
    hub->OnEnter();
    openSubTab(GroupCodex, TabTraining, "TRAINING", hubTestAccess::codexGrid(*hub));
    for (const auto& [percent, face] : {std::pair{100, false}, {150, true}}) {
        uiScaleFor scaled(percent);
        ui::LayoutCheck check;
        const auto faces = checkedTextsAndShapes(check, opaqueSurface);
        ui::LayoutRect intro{};
        for (const auto& t : check.Texts())
            if (t.text.starts_with("Replay any lesson")) intro = t.box;
        ASSERT_GT(intro.H, 0) << percent;
        const bool under = std::ranges::any_of(faces, [&](const shapes::DrawnShape& f) {
            return f.X <= intro.X && f.Y <= intro.Y && f.X + f.W >= intro.X + intro.W && f.Y + f.H >= intro.Y + intro.H;
        });
        EXPECT_EQ(under, face) << percent << " %";
    }
}

// A locked row's grey text, and the experimental notice, stand on a face
// nothing shows through: over the hub's waveform a translucent face lets its
// peaks run behind the letters.
TEST_F(HubPicture, LockedRowsAndTheExperimentalNoticeStandOnAWholeFace) {
    save.complete(15);
    const wholeFacePage pages[] = {
        {"gauntlets", [](std::string_view t) { return t.starts_with("Complete five levels"); },  // Speed Demon's
         [&] { hub->activateSidebarGroup(GroupPlay), tick(15), openGauntlets(); }},
        {"mazes", [](std::string_view t) { return t.starts_with("MAZE ") && !t.starts_with("MAZE 1:"); },  // all locked
         [&] { openSubTab(GroupExperimental, TabMaze, "MAZE", hubTestAccess::experimentalGrid(*hub)); }},
        {"experimental", [](std::string_view t) { return t.starts_with("These modes are not final."); },
         [&] { hub->activateSidebarGroup(GroupExperimental), tick(15); }},
    };
    expectPickedTextsOnWholeFaces(pages, 1);
}

// The landing grid's cards, the campaign's stage cards and the tower list's
// cards, open or locked, stand on a face nothing shows through: their faces let a tenth of the
// waveform run behind the white text.
TEST_F(HubPicture, LandingAndStageCardsStandOnAWholeFace) {
    save.complete(4);
    const wholeFacePage pages[] = {
        {"landing", [](std::string_view t) { return t.starts_with("15 levels") || t.starts_with("Four-act"); },
         [&] { hub->activateSidebarGroup(GroupPlay), tick(15); }},
        {"campaign", [](std::string_view t) { return t.starts_with("STAGE 2:") || t.starts_with("STAGE 7:"); },
         [&] { hub->activateSidebarGroup(GroupPlay), tick(15), openCampaign(); }},
        {"towers",  // not the shown tower's, whose description the preview repeats
         [](std::string_view t) { return t.starts_with("Deals area") || t.starts_with("Beam that"); },
         [&] { openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub)); }},
    };
    expectPickedTextsOnWholeFaces(pages, 2);
}

TEST_F(HubPicture, MazeListAndPreview) {
    save.complete(15);
    save.mazesCleared = {1, 2};
    save.mazeStars = {{1, 3}, {2, 2}};
    save.mazeScores = {{1, 5400}};
    save.mazeEndlessWaves = {{1, 22}};
    save.mazeEndlessScores = {{1, 31000}};
    hub->OnEnter();
    // Its gate asks for level 30, beyond the campaign's 15: opened directly.
    hub->activateSidebarGroup(GroupExperimental);
    hub->activateSubTabInternal(TabMaze, -1, "MAZE", true);
    hubTestAccess::experimentalGrid(*hub) = false;
    tick(15);
    frame();
    goldenTestExpectGolden("maze", finalImg.get());
}

// In a 1280 by 720 window the experimental pages' small lines read at 100 %
// at the readable floor; at 150 % they grow from it by the whole scale, and the
// lines and panels around them make room: nothing runs into anything.
TEST_F(HubPicture, ExperimentalSmallLinesGrowFromWhatTheyReadAt100) {
    save.complete(15);
    save.mazesCleared = {1, 2};
    save.mazeScores = {{1, 5400}};
    save.mazeEndlessWaves = {{1, 22}};
    const struct {
        Tab tab;
        const char* label;
        std::string_view line;
    } pages[] = {
        {TabEscalation, "ESCALATION", "Modifiers stack permanently."},
        {TabMaze, "MAZE", "WAVES: "},
        {TabSynesthesia, "SYNESTHESIA", "Import music."},
    };
    for (const auto& p : pages) {
        hub->OnEnter();
        openSubTab(GroupExperimental, p.tab, p.label, hubTestAccess::experimentalGrid(*hub));
        double h[2] = {};
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
            for (const auto& t : check.Texts())
                if (t.text.starts_with(p.line)) h[k] = t.box.H;
            if (k == 1) {
                EXPECT_EQ(layoutFindings(1280, 720), std::vector<std::string>{}) << p.label;
            }
        }
        ASSERT_GT(h[0], 0) << p.label;
        EXPECT_GE(h[1], 1.5 * h[0] - 0.5) << p.label << ": \"" << p.line << "\"";
    }
}

// In a 1280 by 720 window the small labels of the landing grid's keys, the
// stage preview's progress rows, key numbers and mastery line, the ROGUE page's
// records, GAUNTLET's rules and run status, DAILY's modifier lines and the
// tower preview's synergies line read at 100 % at the readable floor; at 150 % they
// grow from it by the whole scale, not only from their own size, and nothing
// runs into anything.
TEST_F(HubPicture, SmallLabelsGrowByTheScaleFromWhatTheyReadAt100) {
    save.complete(15);
    hubTestAccess::pages(*hub).dailyClock = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 15;
        return t;
    };
    const struct {
        const char* name;
        std::function<void()> open;
        std::vector<std::string_view> lines;
    } pages[] = {
        {"landing", [&] { hub->activateSidebarGroup(GroupPlay), tick(15); }, {"[1]", "[2]"}},
        {"campaign", [&] { hub->activateSidebarGroup(GroupPlay), tick(15), openCampaign(); },
         {"STATUS", "TOP", "Not run", "STARS", "MASTERY:", "LIVES"}},
        {"rogue", [&] { openSubTab(GroupPlay, TabRogue, "ROGUE", hubTestAccess::playGrid(*hub)); },
         {"RUNS", "BEST SCORE", "BEST ACT"}},
        {"gauntlet", [&] { hub->activateSidebarGroup(GroupPlay), tick(15), openGauntlets(); },
         {"Standard ruleset", "All towers available", "RUN STATUS"}},
        {"daily", [&] { key(44 + 1), tick(13); }, {"Start with"}},
        {"towers", [&] { openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub)); },
         {"None discovered yet", "DISCOVERED SYNERGIES"}},
    };
    for (const auto& p : pages) {
        hub->OnEnter();
        p.open();
        std::map<std::string_view, double> h[2];
        for (int k = 0; k < 2; ++k) {
            uiScaleFor scaled(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
            for (const auto& t : check.Texts())
                for (std::string_view line : p.lines)
                    if (t.text.starts_with(line) && !h[k].contains(line)) h[k][line] = t.box.H;
            if (k == 1) {
                EXPECT_EQ(layoutFindings(1280, 720), std::vector<std::string>{}) << p.name;
            }
        }
        for (std::string_view line : p.lines) {
            ASSERT_TRUE(h[0].contains(line) && h[1].contains(line)) << p.name << ": " << line;
            EXPECT_GE(h[1][line], 1.5 * h[0][line] - 0.5) << p.name << ": \"" << line << "\"";
        }
    }
}

// The tower preview's DPS figures grow with the labels above them: at 150 %
// each stands by the whole scale taller than at 100 %, not left at its size.
TEST_F(HubPicture, TheTowerPreviewFiguresGrowWithTheirLabels) {
    hub->OnEnter();
    openSubTab(GroupArsenal, TabTowers, "TOWERS", hubTestAccess::armoryGrid(*hub));
    double h[2][3] = {};
    for (int k = 0; k < 2; ++k) {
        uiScaleFor scaled(k == 0 ? 100 : 150);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        const char* labels[3] = {"CURRENT", "BASE", "PER $"};
        for (int c = 0; c < 3; ++c) {
            ui::LayoutRect label{};
            for (const auto& t : check.Texts())
                if (t.text == labels[c] && label.H == 0) label = t.box;
            ASSERT_GT(label.H, 0) << labels[c];
            // The figure under the label, starting where it starts.
            for (const auto& t : check.Texts())
                if (std::abs(t.box.X - label.X) < 1 && t.box.Y > label.Y + 1 && h[k][c] == 0) h[k][c] = t.box.H;
            ASSERT_GT(h[k][c], 0) << labels[c];
        }
    }
    for (int c = 0; c < 3; ++c) EXPECT_GE(h[1][c], 1.5 * h[0][c] - 0.5) << c;
}

// At 150 % the progress box of a stage not yet cleared holds its widest value,
// "No clear yet", as at 100 %: the box widens rather than the value running
// out over its edge.
TEST_F(HubPicture, TheProgressValuesStayInTheirBoxAt150) {
    hub->OnEnter();
    hub->activateSidebarGroup(GroupPlay), tick(15), openCampaign();
    for (int percent : {100, 150}) {
        uiScaleFor scaled(percent);
        std::vector<std::string> found;
        for (const std::string& f : layoutFindings(1280, 720, nullptr, ui::LayoutCheck::Player))
            if (f.find("\"No clear yet\"") != std::string::npos) found.push_back(f);
        EXPECT_EQ(found, std::vector<std::string>{}) << percent << " %";
    }
}

// A folder of this run's own, so that runs side by side never share it: a
// fixed stem and a tail of fixed length, so the path on screen keeps its place
// and width. The picture leaves the tail out of its compare.
struct goldenMusicFolder {
    static constexpr std::string_view stem = "/tmp/hw_hub_golden_music";
    static constexpr std::string_view tailShape = "00000000";
    std::filesystem::path path;
    goldenMusicFolder() {
        std::random_device random;
        do {
            char tail[tailShape.size() + 1];
            std::snprintf(tail, sizeof tail, "%08x", unsigned(random()));
            path = std::string(stem) + tail;
        } while (!std::filesystem::create_directory(path));
        std::filesystem::create_directories(path / "Albums");
        std::ofstream(path / "intro.wav", std::ios::binary) << std::string(3000, 'x');
        std::ofstream(path / "Night Drive.mp3", std::ios::binary) << std::string(1572864, 'x');
        std::ofstream(path / "theme.FLAC", std::ios::binary) << std::string(512, 'x');
        std::ofstream(path / "readme.txt") << "not music";
    }
    ~goldenMusicFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// An analysis that answers at once with a fixed song.
synAnalysisResult fixedSong(const synesthesia::Context&, const std::string&) {
    synAnalysisResult r;
    r.profile = std::make_shared<synesthesia::SongProfile>();
    r.profile->BPM = 128, r.profile->Duration = 200.4, r.profile->OverallEnergy = 0.58;
    r.profile->Key = {9, true};
    r.profile->Sections.resize(6);
    r.level = std::make_shared<data::LevelDef>(data::GetLevel(2));
    r.waves.resize(8);
    return r;
}

TEST_F(HubPicture, MusicLevelBrowserAndSongSummary) {
    goldenMusicFolder folder;
    hubTestAccess::pages(*hub).synesthesiaTab.analyze = fixedSong;
    save.complete(15);
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    key(44 + 2);  // SYNESTHESIA is the third EXPERIMENTAL card
    tick(13);
    hubTestAccess::pages(*hub).synesthesiaTab.browseTo(folder.path.string());
    click((1920 - 700) / 2.0 + 100, hubTestAccess::ListTop(*hub) + 10 + 80 + 28 * 2 + 14);  // intro.wav
    waitForAnalysis();
    ASSERT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    // The wait took some number of ticks: start the clock again from a fixed point.
    hub->OnEnter();
    hubTestAccess::experimentalGrid(*hub) = false;
    tick(15);
    frame();
    // The browser's path line, from the folder's tail on.
    const int x = int((1920 - 700) / 2.0 + 20), y = int(hubTestAccess::ListTop(*hub) + 10 + 64);
    const int tail = x + int(ui::MeasureText(goldenMusicFolder::stem, 10).first);
    expectGoldenOutside("synesthesia", finalImg.get(),
                        {tail - 1, y - 3, tail + int(ui::MeasureText(goldenMusicFolder::tailShape, 10).first) + 2, y + 16});
}

// In the small window a player reads the synesthesia browser's path line
// at 3:1 on its panel, and at 150 % the campaign's difficulty chips keep
// their names a player's four pixels from their edges.
TEST_F(HubPicture, ThePathLineAndTheDifficultyChipsReadInTheSmallWindow) {
    goldenMusicFolder folder;
    save.complete(15);
    struct Case {
        const char* page;
        int percent;
        std::function<void()> open;
        std::function<bool(std::string_view)> text;
    };
    const Case cases[] = {
        {"the synesthesia browser's path", 100, [&] {
             openSubTab(GroupExperimental, TabSynesthesia, "SYNESTHESIA", hubTestAccess::experimentalGrid(*hub));
             hubTestAccess::pages(*hub).synesthesiaTab.browseTo(folder.path.string());
         }, [](std::string_view t) { return t.starts_with(goldenMusicFolder::stem); }},
        {"the campaign's difficulty chips", 150, [&] {
             hub->activateSidebarGroup(GroupPlay);
             tick(20);
             openCampaign();
         }, [](std::string_view t) {
             return t == "EASY" || t == "NORMAL" || t == "HARD" || t == "EXTREME";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        uiScaleFor scaled(c.percent);
        hub->OnEnter();
        c.open();
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) {
            hub->settleForPicture();
            hub->Draw(img);
        });
        EXPECT_TRUE(std::ranges::any_of(check.Texts(), [&](const auto& t) { return c.text(t.text); })) << "not drawn";
        for (const ui::LayoutFinding& f : check.Report())
            if (c.text(f.Text) && (f.What == ui::LayoutFinding::Contrast || f.What == ui::LayoutFinding::Crowded))
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
    }
}

// At 1280 by 720 and 150 % the header's lines keep apart (title, tagline, rule,
// path), the list starts below them and the summary keeps its labels over its
// values above the PLAY button.
TEST_F(HubPicture, MusicLevelBrowserAndSongSummaryAt1280By720AndScale150) {
    goldenMusicFolder folder;
    hubTestAccess::pages(*hub).synesthesiaTab.analyze = fixedSong;
    save.complete(15);
    uiScaleFor big(150);
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    key(44 + 2);
    tick(13);
    hubTestAccess::pages(*hub).synesthesiaTab.browseTo(folder.path.string());
    hubTestAccess::pages(*hub).synesthesiaTab.openEntry(2);  // intro.wav, after ".." and Albums
    waitForAnalysis();
    ASSERT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    hub->OnEnter();
    hubTestAccess::experimentalGrid(*hub) = false;
    tick(15);
    // The path line's folder tail, in the small window's pixels.
    const double k = 1280 / 1920.0;
    const double x = (1920 - 700) / 2.0 + 20, y = hubTestAccess::ListTop(*hub) + 10 + 64 + 3 + ui::TextGrowth(10);
    const double tail = x + ui::MeasureText(goldenMusicFolder::stem, 10).first;
    const double end = tail + ui::MeasureText(goldenMusicFolder::tailShape, 10).first;
    expectGoldenPixelsOutside("synesthesia_1280_150", picturePixels(1280, 720),
                              {int(tail * k) - 2, int(y * k) - 3, int(end * k) + 3, int((y + ui::TextHeight(10)) * k) + 3},
                              1280, 720);
}

TEST_F(HubPicture, TheExperimentalPagesDrawWithoutAllocatingAfterWarmUp) {
    goldenMusicFolder folder;
    hubTestAccess::pages(*hub).synesthesiaTab.analyze = fixedSong;
    save.complete(15);
    save.mazesCleared = {1};
    for (int card : {1, 2}) {
        SCOPED_TRACE(card == 1 ? "maze" : "music level");
        hub->OnEnter();
        hub->activateSidebarGroup(GroupExperimental);
        hub->activateSubTabInternal(card == 1 ? TabMaze : TabSynesthesia, -1, "", true);
        hubTestAccess::experimentalGrid(*hub) = false;
        tick(15);
        if (card == 2) {
            hubTestAccess::pages(*hub).synesthesiaTab.browseTo(folder.path.string());
            click((1920 - 700) / 2.0 + 100, hubTestAccess::ListTop(*hub) + 10 + 80 + 28 * 2 + 14);
            waitForAnalysis();
        }
        EXPECT_EQ(allocationsOfAWarmFrame(), 0u);
        hub->OnExit();
    }
}

class PhoneHubPicture : public HubPicture {
public:
    void SetUp() override {
        HubPicture::SetUp();
        if (IsSkipped()) return;
        usePhoneLayoutOnTablet();
    }
    void TearDown() override {
        restoreDesktopLayout();
        HubPicture::TearDown();
    }
};

TEST_F(PhoneHubPicture, StagePreviewOverlay) {
    save.tiers[2] = 2;
    hub->OnEnter();
    openCampaign();
    hubTestAccess::selected(*hub) = 1;  // level 2: cleared, HARD chosen
    hubTestAccess::difficulties(*hub)[2] = 2;
    hub->phone().stageOverlays().openStage(hub->pageHub());
    frame();
    goldenTestExpectGolden("phone_stage_preview", finalImg.get());
    EXPECT_EQ(allocationsOfAWarmFrame(), 0u);
}

// A locked stage's map and key numbers are shaded, their queued text with them.
TEST_F(PhoneHubPicture, ALockedStagesKeyNumbersAreShadedWithTheirText) {
    hub->OnEnter();
    openCampaign();
    for (const int level : {1, 5}) {  // cleared, then locked
        SCOPED_TRACE(level);
        hubTestAccess::selected(*hub) = level - 1;
        hub->phone().stageOverlays().openStage(hub->pageHub());
        frame();
        const int lit = brightPixels(phoneStagePreviewIn(hub->pageHub().phonePanel()).stats);
        if (level == 1) {
            EXPECT_GT(lit, 0);
        }
        else EXPECT_EQ(lit, 0);
    }
}

TEST_F(PhoneHubPicture, GauntletPreviewOverlay) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    auto row = hubTestAccess::pages(*hub).gauntletTab.row(hub->pageHub(), hub->stages(), 0);
    click(row.X + 20, row.Y + 20);
    ASSERT_TRUE(hub->phone().stageOverlays().gauntletOpen());
    frame();
    goldenTestExpectGolden("phone_gauntlet_preview", finalImg.get());
}

TEST_F(PhoneHubPicture, CampaignListCards) {
    hub->OnEnter();
    openCampaign();
    frame();
    goldenTestExpectGolden("phone_campaign_list", finalImg.get());
}

TEST_F(HubPicture, AFrameAllocatesNothingAfterWarmUp) {
    hub->OnEnter();
    openCampaign();
    EXPECT_EQ(allocationsOfAWarmFrame(), 0u);
}


}  // namespace
}  // namespace hw::stageselect
