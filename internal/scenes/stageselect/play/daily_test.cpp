#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/play/daily_page.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"
#include "internal/scenes/stageselect/play/localdate.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect::testing {

namespace {

std::tm calendarDay(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    return t;
}

// A profile far enough for DAILY, on the day `day` holds.
struct DailyTest : HubTest {
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        save.complete(10);
        hubTestAccess::pages(*hub).dailyClock = [this] { return day; };
        hub->OnEnter();
        key(44 + 1);  // from the PLAY grid: DAILY is card 2
        tick(13);
    }
    void TearDown() override {
        ui::SetUIScalePercent(100);
        HubTest::TearDown();
    }
    const dailyPage& page() { return hubTestAccess::pages(*hub).dailyTab; }
    // One frame at W by H under the player's layout check, and the page's
    // layout as that frame lays it out.
    dailyPage::layout drawn(ui::LayoutCheck& check, int W, int H) {
        dailyPage::layout o;
        layoutCheckFrame(check, W, H, [&](drovik::Image* img) {
            o = page().desktopLayout(hub->pageHub(), hub->stages(), page().trial().Modifiers.size());
            hub->Draw(img);
        });
        return o;
    }
    std::tm day = calendarDay(2026, 12, 15);
};

TEST_F(DailyTest, TwoConfirmsStartAndATapElsewhereDisarms) {
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabDaily);
    ASSERT_FALSE(hubTestAccess::PlayGridMode(*hub));
    press(ActionConfirm);
    EXPECT_TRUE(hubTestAccess::pages(*hub).dailyTab.armed());
    click(1900, 1000);  // off the button
    EXPECT_FALSE(hubTestAccess::pages(*hub).dailyTab.armed());
    press(ActionConfirm);
    EXPECT_TRUE(setter.requests.empty());
    auto b = hubTestAccess::pages(*hub).dailyTab.startButton(hub->pageHub(), hub->stages());
    click(b.X + b.W / 2, b.Y + b.H / 2);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 0", "mode 2", "difficulty 1"}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
}

TEST_F(DailyTest, TheDayIsTakenOnceATickAndItsEffectsOncePerDate) {
    EXPECT_EQ(hubTestAccess::pages(*hub).dailyTab.trial().Date, "2026-12-15");
    auto today = hubTestAccess::pages(*hub).dailyTab.trial();
    auto want = data::GetDailyTrialConfigForDate(day);
    EXPECT_EQ(today.Level, want.Level);
    for (const auto& e : hubTestAccess::pages(*hub).dailyTab.effects()) EXPECT_TRUE(e.ends_with("%")) << e;
    day.tm_mday = 16;
    tick();
    EXPECT_EQ(hubTestAccess::pages(*hub).dailyTab.trial().Date, "2026-12-16");
}

// Days whose draws, together, put every modifier of the table on a card, in
// a draw of two cards and in one of three (the lowest cards).
std::vector<std::tm> daysDrawingEveryModifier() {
    std::set<std::pair<std::string, size_t>> seen, all;
    for (const auto& m : data::dailyModifierPool()) all.insert({m.ID, 2}), all.insert({m.ID, 3});
    std::vector<std::tm> days;
    for (int i = 0; i < 3 * 366 && seen != all; ++i) {
        std::tm d = calendarDay(2026, 1, 1 + i);
        std::mktime(&d);
        const auto c = data::GetDailyTrialConfigForDate(d);
        bool adds = false;
        for (const auto& m : c.Modifiers) adds |= seen.insert({m.ID, c.Modifiers.size()}).second;
        if (adds) days.push_back(d);
    }
    EXPECT_EQ(seen, all) << "some modifier is never drawn in three years";
    return days;
}

const std::pair<int, int> windowSizes[] = {{1280, 720}, {1920, 1080}, {2560, 1440}};

// Above 100 % each modifier's description reads whole on its card, on as
// many lines as it takes, at every window size: none is cut, every line
// inside its card and clear of the name and the line before it, and the cards
// end inside the panel.
TEST_F(DailyTest, EveryModifierReadsWholeOnItsCardAboveTheReferenceScale) {
    for (const std::tm& d : daysDrawingEveryModifier()) {
        day = d;
        tick();
        const auto& trial = page().trial();
        for (int scale : {150}) {
            ui::SetUIScalePercent(scale);
            for (const auto& [W, H] : windowSizes) {
                SCOPED_TRACE(trial.Date + " at " + std::to_string(W) + "x" + std::to_string(H) + " " +
                             std::to_string(scale) + " %");
                ui::LayoutCheck check{ui::LayoutCheck::Player};
                const auto o = drawn(check, W, H);
                EXPECT_LE(o.list.Y + o.list.H, o.panel.Y + o.panel.H - 18);
                for (size_t i = 0; i < trial.Modifiers.size(); ++i) {
                    const auto& m = trial.Modifiers[i];
                    const game::UIRect card{o.list.X, o.list.Y + double(i) * (o.cardH + 8), o.list.W, o.cardH};
                    std::vector<ui::LayoutRect> lines;
                    std::string description;
                    ui::LayoutRect name{};
                    for (const auto& t : check.Texts()) {
                        if (t.box.X < card.X || t.box.X > card.X + card.W || t.box.Y < card.Y ||
                            t.box.Y > card.Y + card.H)
                            continue;
                        EXPECT_FALSE(t.text.ends_with("..")) << t.text;
                        EXPECT_LE(t.box.X + t.box.W, card.X + card.W) << t.text;
                        EXPECT_LE(t.box.Y + t.box.H, card.Y + card.H) << t.text;
                        if (t.text == m.Name) {
                            name = t.box;
                            continue;
                        }
                        description += (description.empty() ? "" : " ") + t.text;
                        lines.push_back(t.box);
                    }
                    EXPECT_EQ(description, m.Description);
                    ASSERT_GT(name.H, 0) << m.Name;
                    double top = name.Y + name.H;
                    for (const auto& l : lines) {
                        EXPECT_GE(l.Y + 0.5, top) << m.Name;
                        top = l.Y + l.H;
                    }
                }
                for (const auto& f : check.Report())
                    for (const auto& m : trial.Modifiers)
                        EXPECT_FALSE(m.Description.starts_with(f.Text.substr(0, f.Text.find(".."))) ||
                                     f.Text == m.Name)
                            << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against " << f.Other;
            }
        }
    }
}

// The day of the most effect lines in three years, the first of them.
std::tm dayOfMostEffects() {
    std::tm best{};
    size_t most = 0;
    for (int i = 0; i < 3 * 366; ++i) {
        std::tm d = calendarDay(2026, 1, 1 + i);
        std::mktime(&d);
        dailyPage p;
        p.refreshEffects(data::GetDailyTrialConfigForDate(d));
        if (p.effects().size() > most) most = p.effects().size(), best = d;
    }
    return best;
}

// Above 100 % the effects box holds the most lines a day combines, at every
// window size, and the cards follow below it.
TEST_F(DailyTest, TheEffectsBoxHoldsItsLinesAboveTheReferenceScale) {
    day = dayOfMostEffects();
    tick();
    const auto& effects = page().effects();
    ASSERT_GE(effects.size(), 5u);
    for (int scale : {150}) {
        ui::SetUIScalePercent(scale);
        for (const auto& [W, H] : windowSizes) {
            SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " " + std::to_string(scale) + " %");
            ui::LayoutCheck check;
            const auto o = drawn(check, W, H);
            size_t inside = 0;
            for (const auto& t : check.Texts())
                if (std::find(effects.begin(), effects.end(), t.text) != effects.end()) {
                    EXPECT_GE(t.box.Y, o.effects.Y + 2) << t.text;
                    EXPECT_LE(t.box.Y + t.box.H, o.effects.Y + o.effects.H - 2) << t.text;
                    ++inside;
                }
            EXPECT_EQ(inside, effects.size());
            EXPECT_GT(o.list.Y, o.effects.Y + o.effects.H);
        }
    }
}

// The stage and record boxes hold their lines apart, with the room between
// and under them and the label's place about its middle they have at 100 %,
// at every size.
TEST_F(DailyTest, TheStageAndRecordBoxesHoldTheirLinesApartAtEverySize) {
    for (const auto& [W, H] : windowSizes) {
        double roomAt100 = 0, labelAt100 = 0, stageGapAt100 = 0;
        for (int scale : {100, 150}) {
            ui::SetUIScalePercent(scale);
            SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " " + std::to_string(scale) + " %");
            ui::LayoutCheck check;
            const auto o = drawn(check, W, H);
            ui::LayoutRect first{}, second{}, label{}, title{}, foot{};
            for (const auto& t : check.Texts()) {
                if (t.text.starts_with("Stage 1:")) title = t.box;
                if (t.text == "ENDLESS - SURVIVE!") foot = t.box;
                if (t.text == "FIRST RUN") first = t.box;
                if (t.text == "No record yet") second = t.box;
                if (t.text == "RECORD") label = t.box;
            }
            ASSERT_GT(first.H, 0);
            ASSERT_GT(second.H, 0);
            ASSERT_GT(label.H, 0);
            ASSERT_GT(title.H, 0);
            ASSERT_GT(foot.H, 0);
            EXPECT_LE(foot.Y + foot.H, o.stage.Y + o.stage.H);
            const double stageGap = foot.Y - (title.Y + title.H);
            EXPECT_GE(second.Y, first.Y + first.H) << "the lines run into each other";
            EXPECT_GE(first.Y, o.record.Y + 2);
            const double room = o.record.Y + o.record.H - (second.Y + second.H);
            const double off = label.Y + label.H / 2 - (o.record.Y + o.record.H / 2);
            if (scale == 100) {
                roomAt100 = room, labelAt100 = off, stageGapAt100 = stageGap;
                continue;
            }
            EXPECT_GE(stageGap, stageGapAt100 - 0.5) << "the stage's title over its foot line";
            EXPECT_GE(room, roomAt100 - 0.5) << "the room under the record";
            EXPECT_NEAR(off, labelAt100, 1) << "RECORD about the box's middle";
            EXPECT_GT(o.effects.Y, o.record.Y + o.record.H);
        }
    }
}

// The start button holds its label, armed or not, at the label's own size,
// right of the stats box, at every window size and UI scale.
TEST_F(DailyTest, TheStartButtonHoldsItsLabelsAtEverySize) {
    for (bool armed : {false, true}) {
        hubTestAccess::pages(*hub).dailyTab.setArmed(armed);
        for (int scale : {100, 150}) {
            ui::SetUIScalePercent(scale);
            for (const auto& [W, H] : windowSizes) {
                SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " " + std::to_string(scale) + " %" +
                             (armed ? ", armed" : ""));
                ui::LayoutCheck check{ui::LayoutCheck::Player};
                const auto o = drawn(check, W, H);
                int labels = 0;
                for (const auto& t : check.Texts())
                    if (t.text == (armed ? "CONFIRM — 1 ATTEMPT TODAY" : "START TRIAL")) {
                        ++labels;
                        EXPECT_FALSE(t.wanted > 0 && t.got < t.wanted) << t.text << ": " << t.got << " of " << t.wanted;
                    }
                EXPECT_EQ(labels, 1);
                EXPECT_LT(o.stats.X + o.stats.W, o.start.X);
                EXPECT_LE(o.start.X + o.start.W, o.panel.X + o.panel.W - 18);
            }
        }
    }
}

// At 100 % the page keeps its stated sizes whatever a day draws: cards as
// high as the list's share (34 to 54), the effects box 80 high however many
// lines it holds, the start button 320 wide; each description on one line at
// (36, 30) of its card, shortened to the card's width less 52.
TEST_F(DailyTest, AtTheReferenceScaleTheCardsAndBoxesKeepTheirSizes) {
    std::vector<std::tm> days = daysDrawingEveryModifier();
    days.push_back(dayOfMostEffects());
    int shortened = 0;
    for (const std::tm& d : days) {
        day = d;
        tick();
        const auto& trial = page().trial();
        SCOPED_TRACE(trial.Date);
        ui::LayoutCheck check;
        const auto o = drawn(check, 1920, 1080);
        const double n = double(trial.Modifiers.size());
        // 80 holds four effects' lines; a fifth deepens the box to hold them with 4 above and below.
        const double E = page().effects().size() > 4 ? 13 * 5 + 4 * 4 + 8 : 80;
        const double C = o.panel.H - 58 - 18, S = C - 88 - 72 - E - 3 * 20;
        EXPECT_DOUBLE_EQ(o.effects.H, E);
        EXPECT_DOUBLE_EQ(o.cardH, std::clamp((S - 8 * (n - 1)) / n, 34.0, 54.0));
        EXPECT_DOUBLE_EQ(o.list.H, n * o.cardH + 8 * (n - 1));
        EXPECT_DOUBLE_EQ(o.start.W, 320);
        for (size_t i = 0; i < trial.Modifiers.size(); ++i) {
            const auto& m = trial.Modifiers[i];
            const double cardY = o.list.Y + double(i) * (o.cardH + 8);
            const std::string want(ui::TruncateUIText(m.Description, o.list.W - 52, 11).View());
            shortened += want != m.Description;
            int found = 0;
            for (const auto& t : check.Texts()) {
                if (t.text == m.Name) {
                    EXPECT_NEAR(t.box.Y, cardY + 12, 0.5) << m.Name;
                }
                if (t.text != want) continue;
                ++found;
                EXPECT_NEAR(t.box.X, o.list.X + 36, 0.5) << want;
                EXPECT_NEAR(t.box.Y, cardY + 30, 0.5) << want;
            }
            EXPECT_EQ(found, 1) << want;
        }
    }
    EXPECT_GT(shortened, 0) << "no description too long for its card";
}

// A route of fewer than two points draws no line and no spawn circle; the
// routes about it draw as before.
TEST_F(DailyTest, ARouteOfFewerThanTwoPointsDrawsNoSpawnCircle) {
    levelPresentation p;
    p.routes = {{}, {{900, 500}}, {{400, 200}, {800, 300}}};
    auto img = drovik::NewImage(400, 300);
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(drovik::testgl::frame([&] {
        img->Fill({0, 0, 0, 255});
        campaignPage::drawRoutes(img.get(), p, 0, 0, 0.25, 3, 6, 12, 0.5, 0);
    }));
    px = drovik::testgl::pixels(img.get());
    auto red = [&](double lx, double ly) {
        const size_t i = (size_t((ly - 150) * 0.25) * 400 + size_t((lx - 320) * 0.25)) * 4;
        return px[i] > 120 && px[i + 1] < 120;
    };
    EXPECT_FALSE(red(900, 500)) << "the lone point's circle";
    EXPECT_TRUE(red(400, 200)) << "the two-point route's circle";
}

// A tablet in the phone layout lays the page out in the phone panel, its
// compact numbers, and its start button answers where that layout puts it.
TEST_F(DailyTest, TheCompactLayoutServesATabletInThePhoneLayout) {
    usePhoneLayoutOnTablet();
    tick(2);
    const size_t n = page().trial().Modifiers.size();
    const auto o = dailyPage::phoneLayout(hub->pageHub(), n);
    const UIRect P = hub->pageHub().phonePanel();
    EXPECT_DOUBLE_EQ(o.stage.X, P.X + 12);
    EXPECT_DOUBLE_EQ(o.stage.Y, P.Y + 50);
    EXPECT_DOUBLE_EQ(o.stage.H, 70);
    EXPECT_DOUBLE_EQ(o.record.Y, P.Y + 130);
    EXPECT_DOUBLE_EQ(o.effects.Y, P.Y + 198);
    EXPECT_DOUBLE_EQ(o.stage.W, std::clamp(0.31 * (P.W - 24), 250.0, 340.0));
    EXPECT_GE(o.cardH, 28);
    EXPECT_LE(o.cardH, 44);
    const auto b = page().startButton(hub->pageHub(), hub->stages());
    EXPECT_DOUBLE_EQ(b.X, o.start.X);
    EXPECT_DOUBLE_EQ(b.Y, o.start.Y);
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) { hub->Draw(img); });
    bool header = false, title = false;
    for (const auto& t : check.Texts()) {
        if (t.text == "DAILY TRIAL") header = std::abs(t.box.Y - (P.Y + 10)) < 0.5;
        if (t.text == "START TRIAL") title = t.box.Y >= o.start.Y && t.box.Y <= o.start.Y + o.start.H;
        EXPECT_EQ(t.text.find("Enemy "), std::string::npos) << t.text;
    }
    EXPECT_TRUE(header);
    EXPECT_TRUE(title);
    press(ActionConfirm);
    click(b.X + b.W / 2, b.Y + b.H / 2);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
    restoreDesktopLayout();
}

TEST(DailyDate, ReadFromItsWrittenForm) {
    const struct {
        const char* text;
        int year, month, day;  // 0: an error
    } cases[] = {
        {"2027-01-01", 2027, 1, 1},
        {"2024-02-29", 2024, 2, 29},
        {"2000-02-29", 2000, 2, 29},
        {"1900-02-29", 0, 0, 0},
        {"2027-02-29", 0, 0, 0},
        {"2027-04-31", 0, 0, 0},
        {"2027-13-01", 0, 0, 0},
        {"2027-00-10", 0, 0, 0},
        {"2027-01-00", 0, 0, 0},
        {"2027-1-01", 0, 0, 0},
        {"2027/01/01", 0, 0, 0},
        {"2027-01-01 ", 0, 0, 0},
        {"+027-01-01", 0, 0, 0},
        {"2027-+1-01", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = ParseLocalDate(c.text);
        ASSERT_EQ(bool(d), c.year != 0);
        if (!d) {
            EXPECT_NE(d.error().Message().find(c.text), std::string::npos) << d.error().Message();
            continue;
        }
        EXPECT_EQ(d->tm_year + 1900, c.year);
        EXPECT_EQ(d->tm_mon + 1, c.month);
        EXPECT_EQ(d->tm_mday, c.day);
        EXPECT_EQ(data::GetDailyTrialConfigForDate(*d).Date, c.text);
    }
}

}  // namespace

}  // namespace hw::stageselect::testing
