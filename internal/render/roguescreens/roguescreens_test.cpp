/*
 * Checks the run screens' synergy hints, tooltip list and painters from three sides: returned
 * values, drawn pixels, and what a layout check or a draw observer records while a frame is drawn.
 * Plain helpers are called directly, while anything drawn goes through the GL fixture's draw,
 * which renders one frame and returns its pixels. UI scale, the installed layout check, the draw
 * observer and the fixture's window scale are state that outlives one drawing, so the tests set
 * them just before it and put them back after. Cards and relics mostly come from the live
 * catalogues, so a catalogue change can move the longest name or widest tag line these tests pick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/render/roguescreens/synergy.hpp"
#include "internal/render/roguescreens/tooltips.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescreens {
namespace {

// Runs the hint cache against the real game data, so the expected labels and counts such as 2/16
// follow that data and change with it.
class SynergyHintTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since the cache's answers need the data tables
    // loaded.
    static void SetUpTestSuite() { data::Init(); }
    // GoogleTest builds a new fixture for each test, so each starts with its own cache and the
    // size checks are not upset by another test's entries.
    rogueSynergyPresentationCache cache;
};

// Copies the label texts out, so an expected list can be compared in one go, order included, and a
// failure prints both lists.
std::vector<std::string> labels(std::span<const rogueSynergyHint> hints) {
    std::vector<std::string> out;
    for (const auto& h : hints) out.push_back(h.Label);
    return out;
}

TEST_F(SynergyHintTest, RankingAndFooter) {
    std::vector<std::string> owned = {"sniper"};
    // Owning only the sniper, a beam completes Overwatch, so it reads ENABLES; Omega Protocol
    // would stand at 2 of 16 and comes second as NEAR.
    SynergyHints h = cache.ForTowerChoice(owned, "beam");
    EXPECT_EQ(labels(h.hints), (std::vector<std::string>{"ENABLES: Overwatch", "NEAR: Omega Protocol 2/16"}));
    // The footer is the hint labels, one to a line in the same order, followed by a fixed line of
    // advice.
    EXPECT_EQ(h.footer,
              "ENABLES: Overwatch\nNEAR: Omega Protocol 2/16\nRogue: place matching towers near each other to "
              "activate effects. Synergy XP is earned outside Rogue.");
    owned = {"beam", "sentinel"};
    EXPECT_EQ(labels(cache.ForTowerChoice(owned, "slowing").hints),
              (std::vector<std::string>{"ENABLES: Cryogenic Lock", "NEAR: Convergence Beam 3/4"}));
    // The limit cuts the ranked list from its end: with 1 only the ENABLES hint is left, and with
    // 0 nothing is.
    EXPECT_EQ(labels(cache.HintsForTowerChoice(owned, "slowing", 1)),
              (std::vector<std::string>{"ENABLES: Cryogenic Lock"}));
    EXPECT_TRUE(cache.HintsForTowerChoice(owned, "slowing", 0).empty());
    EXPECT_TRUE(cache.ForTowerChoice(owned, "").hints.empty());
    // An unknown tower gives an empty footer too: the advice line appears only along with hints.
    SynergyHints none = cache.ForTowerChoice(owned, "no_such_tower");
    EXPECT_TRUE(none.hints.empty());
    EXPECT_EQ(none.footer, "");
}

TEST_F(SynergyHintTest, ReadyWhenOwnedAndComplete) {
    // The offered beam is already owned here, so Overwatch is complete before the choice and reads
    // READY instead of ENABLES.
    std::vector<std::string> owned = {"sniper", "beam"};
    // Near ranks before ready.
    EXPECT_EQ(labels(cache.ForTowerChoice(owned, "beam").hints),
              (std::vector<std::string>{"NEAR: Omega Protocol 2/16", "READY: Overwatch"}));
    // Without the sniper Overwatch is incomplete, so offering a beam that is already owned must
    // not call it ready.
    owned = {"beam"};
    for (const auto& h : cache.ForTowerChoice(owned, "beam").hints) EXPECT_NE(h.Label, "READY: Overwatch");
}

// A damaged save can offer more distinct IDs than the cache holds: the rest
// are computed without caching, and the program carries on.
TEST_F(SynergyHintTest, MoreDistinctOffersThanSlotsStillAnswer) {
    std::vector<std::string> owned = {"sniper"};
    // Forty different IDs under one owned list, enough to fill each slot; the size then stays at
    // the capacity instead of growing past it.
    for (int i = 0; i < 40; ++i) cache.ForTowerChoice(owned, "bogus_" + std::to_string(i));
    EXPECT_EQ(cache.size(), rogueSynergyPresentationCache::capacity);
    // The beam is asked for when no slot is left, and still gets the same two hints as in the
    // ranking test.
    EXPECT_EQ(cache.ForTowerChoice(owned, "beam").hints.size(), 2u);
    // A change of the owned list empties the cache.
    owned.push_back("beam");
    cache.ForTowerChoice(owned, "beam");
    // One entry is left: the answer just computed for the new owned list.
    EXPECT_EQ(cache.size(), 1u);
}

TEST(TooltipHitList, OrderClippingAndGrowth) {
    // Box a covers 0 to 10 and box b 5 to 15 on both axes, so they overlap from 5 to 10.
    TooltipHitList list;
    list.Add("a", 0, 0, 10, 10, "A", "", "", {});
    list.Add("b", 5, 5, 10, 10, "B", "", "", {});
    // The point lies in both boxes, and the one added first wins. The order of Add calls therefore
    // decides which tooltip shows where boxes overlap.
    EXPECT_EQ(list.HitAt(7, 7)->id, "a");
    EXPECT_EQ(list.HitAt(15, 15)->id, "b");  // edges inclusive
    EXPECT_EQ(list.HitAt(16, 16), nullptr);
    // The two rectangles share only 90 to 100 on each axis, so the stored box is 10 wide rather
    // than 50.
    list.AddClipped("c", "", "", "", 0, 0, 100, 100, 90, 90, 50, 50, {});
    EXPECT_EQ(list[2].w, 10);
    // These rectangles meet at x = 100 without sharing any width, so nothing is added and the size
    // stays 3.
    list.AddClipped("d", "", "", "", 0, 0, 100, 100, 100, 0, 10, 10, {});
    EXPECT_EQ(list.size(), 3u);
    list.Reset();
    // The list takes every box it is given, and the last one keeps its own x of 512, so growth
    // neither drops nor overwrites entries.
    for (int i = 0; i < 513; ++i) list.Add("x", i, 0, 1, 1, "", "", "", {});
    EXPECT_EQ(list.size(), 513u);
    EXPECT_EQ(list[512].x, 512);
    // Restart empties the list and also brings its capacity back to the reserved amount after the
    // growth above.
    list.Restart();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.capacity(), TooltipHitList::reserved);
}

// Each card eases out over its quarter second, a tenth after the one before.
TEST(RogueScreenHelpers, CardsEaseInOneAfterAnother) {
    // The expected values fit a cubic ease-out: halfway through, 1 - 0.5^3 = 0.875 of the way,
    // which leaves 40 * 0.125 = 5 of the offset. Card 3 starts at 3 * 0.1 = 0.3 s, so 0.425 s is
    // its halfway point.
    struct row {
        double timer;
        size_t card;
        double offset, alpha;
    } rows[] = {
        {0, 0, 40, 0},
        {0.125, 0, 5, 0.875},  // half the time, seven eighths of the way
        {0.25, 0, 0, 1},
        {0.3, 3, 40, 0},      // the fourth card has not started
        {0.425, 3, 5, 0.875},
        {0.55, 3, 0, 1},
        {9, 5, 0, 1},
    };
    // The comparison allows a tiny difference because times such as 0.425 - 0.3 are not exact in
    // binary.
    for (const row& r : rows) {
        const auto [offset, alpha] = cardAnimProgress(r.timer, r.card);
        EXPECT_NEAR(offset, r.offset, 1e-9) << r.timer << " " << r.card;
        EXPECT_NEAR(alpha, r.alpha, 1e-9) << r.timer << " " << r.card;
    }
}

TEST(RogueScreenHelpers, FramesMetricsAndHeat) {
    RelicChipMetrics m = relicChipMetrics(100);
    EXPECT_EQ(m.cut, 22);
    EXPECT_EQ(m.contactW, 10);
    EXPECT_EQ(m.stripW, 8);
    EXPECT_EQ(m.badgeW, 42);
    EXPECT_EQ(m.contacts, 4);
    // Heat up to 5 is cyan, negative values included, and 6 is the first green.
    EXPECT_EQ(heatColor(-3), cyan);
    EXPECT_EQ(heatColor(5), cyan);
    EXPECT_EQ(heatColor(6), green);
    EXPECT_EQ(heatColor(99), magenta);
    rogue::RogueCard odd;
    // A rarity outside the known ones, as damaged data could hold, falls back to white, the common
    // label and a single notch.
    odd.Rarity = rogue::CardRarity(7);
    EXPECT_EQ(rogueCardRarityColor(&odd), white);
    EXPECT_EQ(rogueCardRarityBadgeLabel(&odd), "C COMMON");
    EXPECT_EQ(rogueCardRarityNotches(&odd), 1);
    // 105.9 is 0.38 of the width. At that ratio a width of 100 would give 38 and one of 400 would
    // give 152, so the 66 and 130 expected below are the lower and upper bounds.
    EXPECT_NEAR(roguePhysicalCardArtHeight(278.67), 105.9, 0.01);
    EXPECT_EQ(roguePhysicalCardArtHeight(100), 66);
    EXPECT_EQ(roguePhysicalCardArtHeight(400), 130);
    EXPECT_EQ(rogueCardTypeLabel(nullptr), "DECK CARD");
    // A missing card takes no height at all, not even the minimum a real card gets.
    EXPECT_EQ(inventoryRogueCardHeight(nullptr, 200, 18, false), 0);
    EXPECT_EQ(modifierPercent(1.15), 15);
    EXPECT_EQ(modifierPercent(0.9), -10);
    // Two 12 % raises multiply to 1.2544, which is 25.44 % and rounds to 25.
    EXPECT_EQ(modifierPercent(1.12 * 1.12), 25);
    EXPECT_EQ(modifierPercent(std::nan("")), 0);
}

// The fixture for whatever needs a graphics frame or measured text. Tests that change its scale
// set it back to 1 at their end.
class RogueScreensGL : public ui::testing::UITest {
public:
    // Draws into a new image on each call, so nothing carries over between drawings. The image
    // dies when the call returns, so f must not keep the pointer. The result holds four bytes a
    // pixel, row by row.
    std::vector<std::uint8_t> draw(int w, int h, const std::function<void(drovik::Image*)>& f) {
        auto img = drovik::NewImage(w, h);
        drovik::testgl::frame([&] { f(img.get()); });
        return drovik::testgl::pixels(img.get());
    }
};

// A label fitted below its style's size is read by the layout check as
// squeezed; one that fits keeps its size and is not.
TEST_F(RogueScreensGL, AFittedLabelIsSeenSqueezed) {
    // Pairs a fitting function with a draw call in the same face, since a size fitted by one
    // face's widths says nothing about the other's.
    struct fitCase {
        const char* name;
        double (*fit)(std::string_view, double, double);
        void (*draw)(drovik::Image*, std::string_view, double);
        double width;
        const char* want;
    };
    auto vave = [](drovik::Image* d, std::string_view t, double s) { ui::DrawVaveText(d, t, white, 20, 100, s, 2); };
    auto face = [](drovik::Image* d, std::string_view t, double s) { ui::DrawUITextSized(d, t, 20, 100, s, white); };
    // The widths are measured at 24, the largest size the fit may return: one unit more leaves the
    // label at 24, and half the width forces it smaller.
    const double vaveW = ui::MeasureVaveText("PURSUIT VECTOR", 24), faceW = ui::MeasureText("PURSUIT VECTOR", 24).first;
    const fitCase cases[] = {
        {"a display label with room", fitVaveSize, vave, vaveW + 1, ""},
        {"a display label in half its width", fitVaveSize, vave, vaveW / 2, "shrunk PURSUIT VECTOR"},
        {"a label with room", fitTextSize, face, faceW + 1, ""},
        {"a label in half its width", fitTextSize, face, faceW / 2, "shrunk PURSUIT VECTOR"},
    };
    for (const fitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        // The check is a local that the UI layer reaches through this pointer, so the pointer is
        // cleared before the check goes out of scope. The report is read only after EndFrame has
        // closed the frame.
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1920, 1080, 1);
        draw(1920, 1080, [&](drovik::Image* d) { c.draw(d, "PURSUIT VECTOR", c.fit("PURSUIT VECTOR", c.width, 24)); });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        // Findings of every kind are joined, so an empty expected text means none at all, and an
        // unexpected extra finding fails the case too.
        std::string got;
        for (const ui::LayoutFinding& f : check.Report())
            got += std::string(ui::LayoutFindingKindName(f.What)) + " " + f.Text;
        EXPECT_EQ(got, c.want);
    }
    // A description wrapped into its box: each of its lines is seen at the size the fit gave it.
    const std::string_view desc = "+100% damage to enemies below 20% HP";
    // At 0.6 of its one-line width the description has to wrap. The height taken here is that of
    // the whole wrapped block at size 12, so the first case has exactly enough room and the second
    // only half.
    const double descW = ui::MeasureText(desc, 12).first * 0.6, oneLine = ui::MeasureUITextWrapped(desc, descW, 12);
    // The second value serves only as a flag: an empty text expects no shrunk line, any other
    // expects each line to be shrunk.
    for (auto [room, want] : {std::pair{oneLine, ""}, {oneLine / 2, "shrunk"}}) {
        SCOPED_TRACE(room);
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1920, 1080, 1);
        draw(1920, 1080, [&](drovik::Image* d) {
            ui::DrawUITextWrapped(d, desc, white, 20, 100, descW, fitWrappedTextSize(desc, descW, room, 12, 7).first);
        });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        size_t shrunk = 0;
        for (const ui::LayoutFinding& f : check.Report()) shrunk += f.What == ui::LayoutFinding::Shrunk;
        EXPECT_EQ(shrunk, *want ? check.Texts().size() : 0u);
        // Rules out a match of zero findings with zero texts, and shows that the description
        // really wrapped.
        EXPECT_GE(check.Texts().size(), 2u);
    }
}

// Returns the first match in catalogue order as a pointer into the catalogue, or null when no card
// has the rarity, which the callers assert against.
const rogue::RogueCard* cardOfRarity(rogue::CardRarity r) {
    for (const auto& c : rogue::AllCards())
        if (c.Rarity == r) return &c;
    return nullptr;
}

// The same search for relics: the first of the tier in catalogue order, or null.
const rogue::Relic* relicOfTier(rogue::RelicTier t) {
    for (const auto& r : rogue::AllRelics())
        if (r.Tier == t) return &r;
    return nullptr;
}

// One deck card per rarity, then one relic chip per tier.
TEST_F(RogueScreensGL, CardsAndRelicsSheet) {
    // The sheet just holds both rows: the fifth card ends at 10 + 4 * 290 + 278.67 = 1448.67, the
    // fourth chip at 10 + 3 * 360 + 340 = 1430, and the chips' foot at 430 + 260 = 690.
    constexpr int W = 1460, H = 720;
    auto px = draw(W, H, [&](drovik::Image* img) {
        shapes::DrawRect(img, {5, 10, 20, 255}, 0, 0, W, H);
        for (int r = 0; r < 5; ++r) {
            const rogue::RogueCard* card = cardOfRarity(rogue::CardRarity(r));
            // A failed assert leaves only the lambda, so the rest of the sheet stays undrawn while
            // the image comparison below still runs.
            ASSERT_NE(card, nullptr) << r;
            drawPhysicalRogueDeckCard(img, card, r == 2, false, 10 + r * 290, 10, 278.67, 400, 18, 1);
        }
        for (int t = 0; t < 4; ++t) {
            const rogue::Relic* relic = relicOfTier(rogue::RelicTier(t));
            ASSERT_NE(relic, nullptr) << t;
            drawRogueRelicChipCard(img, relic, "", "", t == 1, 10 + t * 360, 430, 340, 260, 18, 1);
        }
    });
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "cards_and_relics", px, W, H,
                                        {rendertesting::golden::Count::Channels, 400});
}

// In a small window the rarity badge's label reads at the window's floor at
// 100 %, the badge widening for it where the floor draws it wider; above it the label grows from there as far as the badge's height
// holds its line, the badge widening for it, so the check finds it neither
// small nor past the card.
TEST_F(RogueScreensGL, RarityBadgeGrowsFromWhatItReadsAt100InASmallWindow) {
    constexpr double cardX = 100, cardY = 100, cardH = 400;
    for (int windowW : {1024, 1280}) {
        for (double cardW : {278.67, 420.0}) {
            for (int r = 0; r < 5; ++r) {
                const rogue::RogueCard* card = cardOfRarity(rogue::CardRarity(r));
                ASSERT_NE(card, nullptr);
                const std::string label(rogueCardRarityBadgeLabel(card));
                SCOPED_TRACE(std::to_string(windowW) + " wide, card " + std::to_string(cardW) + ", " + label);
                // The layout is in pixels of a 1920-wide screen, so a 1024 window gives a scale of
                // about 0.53 and a 1280 one about 0.67.
                scale = windowW / 1920.0;
                const int W = windowW, H = windowW * 9 / 16;
                // Carries the label's line height from the 100 % pass to the 150 % pass, so 100
                // has to come first.
                double lineAt100 = 0;
                for (int percent : {100, 150}) {
                    ui::SetUIScalePercent(percent);
                    ui::LayoutCheck check(ui::LayoutCheck::Player);
                    ui::SetLayoutCheck(&check);
                    check.BeginFrame(W, H, scale);
                    draw(W, H, [&](drovik::Image* img) { drawRogueDeckCardFrame(img, card, false, cardX, cardY, cardW, cardH, 1); });
                    check.EndFrame();
                    ui::SetLayoutCheck(nullptr);
                    // The UI scale goes back before the assertions, so one that ends the test
                    // early cannot leave it at 150 for later tests.
                    ui::SetUIScalePercent(100);
                    const ui::LayoutCheck::textRecord* t = nullptr;
                    for (const ui::LayoutCheck::textRecord& rec : check.Texts())
                        if (rec.text == label) t = &rec;
                    ASSERT_NE(t, nullptr) << percent;
                    // Any finding fails at either percentage, whatever its kind or text.
                    for (const ui::LayoutFinding& f : check.Report())
                        ADD_FAILURE() << percent << " " << ui::LayoutFindingKindName(f.What) << " " << f.Text << " / "
                                      << f.Other;
                    if (percent == 100) {
                        lineAt100 = t->box.H;
                        continue;
                    }
                    // Where the floor already holds it near the badge's
                    // line at 100 %, it grows to what that line holds.
                    EXPECT_GE(t->box.H, std::min(1.3 * lineAt100, 22.0));
                    EXPECT_GT(t->box.H, lineAt100);
                    EXPECT_LE(t->box.H, 24);
                    // The label must stay in about the right half of the card: for a width of
                    // 278.67, between 229.3 and 368.67.
                    EXPECT_GE(t->box.X, cardX + 0.5 * cardW - 10);
                    EXPECT_LE(t->box.X + t->box.W, cardX + cardW - 10);
                }
            }
        }
    }
    scale = 1;
}

// In a small window the card's name keeps left of its rarity badge, which
// the floor widens: the longest name is cut short of it, never drawn under it.
TEST_F(RogueScreensGL, TheCardsNameKeepsLeftOfItsBadgeInASmallWindow) {
    // Longest is counted in bytes of the name, not in drawn width; the first of equally long names
    // is kept.
    const rogue::RogueCard* longest = nullptr;
    for (const auto& c : rogue::AllCards())
        if (longest == nullptr || c.Name.size() > longest->Name.size()) longest = &c;
    ASSERT_NE(longest, nullptr);
    const std::string label(rogueCardRarityBadgeLabel(longest));
    for (int windowW : {1024, 1280, 1920}) {
        SCOPED_TRACE(windowW);
        scale = windowW / 1920.0;
        const int W = windowW, H = windowW * 9 / 16;
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, scale);
        draw(W, H, [&](drovik::Image* img) { drawPhysicalRogueDeckCard(img, longest, false, false, 100, 100, 190, 260, 18, 1); });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        const ui::LayoutCheck::textRecord *name = nullptr, *badge = nullptr;
        for (const ui::LayoutCheck::textRecord& t : check.Texts()) {
            if (t.text == label) badge = &t;
            // The name may be drawn cut short, so it is found by place rather than by text: the
            // first text other than the badge's label whose top is less than 30 below the card's
            // top.
            if (t.box.Y < 130 && t.text != label && name == nullptr) name = &t;
        }
        ASSERT_NE(name, nullptr);
        ASSERT_NE(badge, nullptr);
        EXPECT_LE(name->box.X + name->box.W, badge->box.X) << name->text << " runs under " << label;
    }
    scale = 1;
}

// In a small window the card's tag line keeps inside its text box, which
// the floor may draw it wider than even at its least size: the widest
// line of the catalogue is cut at the box's inner edge, and where it fits
// it is drawn whole.
TEST_F(RogueScreensGL, TheCardsTagLineKeepsInItsBoxInASmallWindow) {
    constexpr double cardX = 100, cardY = 100, cardW = 278.67;
    const rogue::RogueCard* widest = nullptr;
    // Compares the tag lines by their measured width at size 13, because the number of characters
    // does not tell which one draws widest.
    for (const auto& c : rogue::AllCards())
        if (widest == nullptr ||
            ui::MeasureText(rogueCardTagLine(&c), 13).first > ui::MeasureText(rogueCardTagLine(widest), 13).first)
            widest = &c;
    ASSERT_NE(widest, nullptr);
    const std::string tags = rogueCardTagLine(widest);
    ASSERT_FALSE(tags.empty());
    // The text box is inset 16 from each side of the card and its text another 8, so the right
    // limit is 100 + 16 + 246.67 - 8 = 354.67.
    const double boxRight = cardX + 16 + (cardW - 32) - 8;
    for (int windowW : {1024, 1280, 1920}) {
        SCOPED_TRACE(windowW);
        scale = windowW / 1920.0;
        const int W = windowW, H = windowW * 9 / 16;
        const double cardH = inventoryRogueCardHeight(widest, cardW, 18, false);
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, scale);
        draw(W, H, [&](drovik::Image* img) { drawPhysicalRogueDeckCard(img, widest, false, false, cardX, cardY, cardW, cardH, 18, 1); });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        const ui::LayoutCheck::textRecord* line = nullptr;
        // Only the first six characters are compared, because the end of the line may have been
        // cut off.
        for (const ui::LayoutCheck::textRecord& t : check.Texts())
            if (t.text.starts_with(tags.substr(0, 6))) line = &t;
        ASSERT_NE(line, nullptr) << tags;
        EXPECT_LE(line->box.X + line->box.W, boxRight + 0.5) << line->text;
        // At full window size the widest line has to fit uncut, so cutting is accepted only in the
        // smaller windows.
        if (windowW == 1920) {
            EXPECT_EQ(line->text, tags);
        }
    }
    scale = 1;
}

// The lines a draw makes, as the shape layer reports them.
std::vector<shapes::DrawnShape> drawnLines;
// Appends to the list shared by the tests below. Each clears it before drawing and removes the
// observer afterwards, or lines of another drawing would be counted.
void recordLine(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Kind == shapes::DrawnKind::Line) drawnLines.push_back(d);
}

// A relic chip's rule under its title keeps below the title's line, its
// descenders included, at 100 % and as a larger UI scale deepens it.
TEST_F(RogueScreensGL, RelicChipRuleKeepsUnderItsTitle) {
    const rogue::Relic* relic = relicOfTier(rogue::RelicTier(0));
    ASSERT_NE(relic, nullptr);
    for (int percent : {100, 150}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        ui::SetUIScalePercent(percent);
        drawnLines.clear();
        ui::LayoutCheck check;
        ui::SetLayoutCheck(&check);
        check.BeginFrame(400, 300, 1);
        shapes::SetDrawObserver(recordLine);
        draw(400, 300, [&](drovik::Image* img) { drawRogueRelicChipCard(img, relic, "Nano Repair", "", false, 20, 20, 280, 200, 18, 1); });
        shapes::SetDrawObserver(nullptr);
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        ui::SetUIScalePercent(100);
        const ui::LayoutCheck::textRecord* title = nullptr;
        for (const ui::LayoutCheck::textRecord& t : check.Texts())
            if (t.text == "Nano Repair") title = &t;
        ASSERT_NE(title, nullptr);
        // The rule: the first level line across the chip's header, after the title's band starts.
        const shapes::DrawnShape* rule = nullptr;
        // A level line has no height. The minimum of 150 on a chip 280 wide passes over short
        // strokes, and starting below the title's top passes over the chip's upper edge.
        for (const shapes::DrawnShape& d : drawnLines)
            if (!rule && d.H == 0 && d.W > 150 && d.Y > title->box.Y) rule = &d;
        ASSERT_NE(rule, nullptr);
        EXPECT_GE(rule->Y, title->box.Y + title->box.H) << "the rule runs through \"Nano Repair\"";
    }
}

// The mutation card idle, hovered and selected.
TEST_F(RogueScreensGL, MutationCards) {
    constexpr int W = 720, H = 440;
    auto px = draw(W, H, [&](drovik::Image* img) {
        shapes::DrawRect(img, {5, 10, 20, 255}, 0, 0, W, H);
        const char* names[] = {"Overcharged Coils", "Cryo Lattice", "Split Barrel"};
        // Card 0 is idle, 1 hovered and 2 selected; the last ends at 20 + 2 * 235 + 220 = 710,
        // inside the 720 of the sheet.
        for (int i = 0; i < 3; ++i)
            drawRogueMutationCard(img, names[i], "Shots arc to a second enemy within 120 range for half damage.",
                                  i == 1, i == 2, 20 + i * 235, 20, 220, 400, 18, 1);
    });
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "mutation_cards", px, W, H,
                                        {rendertesting::golden::Count::Channels, 400});
    // The flags overlap on purpose to fix the precedence: disabled beats pressed, pressed beats
    // selected, and selected beats hovered. In the last case the button is held away from the
    // control, which leaves it idle.
    EXPECT_EQ(rogueControlSurfaceState(false, true, true, true), 5);
    EXPECT_EQ(rogueControlSurfaceState(true, true, true, true), 3);
    EXPECT_EQ(rogueControlSurfaceState(true, true, true, false), 4);
    EXPECT_EQ(rogueControlSurfaceState(true, false, true, false), 1);
    EXPECT_EQ(rogueControlSurfaceState(true, false, false, true), 0);
}

// The card's helix crosses five times from 12 inside its art box's left, a
// quarter of the box less 24 apart, at the widths the reward row and the
// mutation draft give the card and at both UI scales.
TEST_F(RogueScreensGL, MutationCardHelixCrossesAtQuarterSteps) {
    for (int percent : {100, 150})
        for (double w : {150.0, 220.0, 320.0}) {
            SCOPED_TRACE(std::to_string(percent) + "% " + std::to_string(int(w)) + " wide");
            ui::SetUIScalePercent(percent);
            drawnLines.clear();
            shapes::SetDrawObserver(recordLine);
            draw(360, 440, [&](drovik::Image* img) {
                drawRogueMutationCard(img, "Split Barrel", "Shots split in two.", false, false, 20, 20, w, 400, 18, 1);
            });
            shapes::SetDrawObserver(nullptr);
            ui::SetUIScalePercent(100);
            // The art box's outline: the card's first four cyan lines one wide.
            double left = 1e9, right = -1e9;
            // Only the first four matching lines count as the outline, so later strokes of the
            // same colour and width cannot stretch the box.
            int sides = 0;
            for (const shapes::DrawnShape& d : drawnLines)
                if (sides < 4 && d.Width == 1 && d.Colour.R == 0 && d.Colour.G == 255 && d.Colour.A == 150) {
                    // Both ends of each line are compared, since a line drawn from right to left
                    // has a negative W and its X is then the right end.
                    left = std::min({left, d.X, d.X + d.W});
                    right = std::max({right, d.X, d.X + d.W});
                    ++sides;
                }
            ASSERT_EQ(sides, 4);
            std::vector<double> starts;
            // The helix strokes are told apart by their width of 1.5 and alpha of 135; a change to
            // either in the painter leaves this list empty and fails the count below.
            for (const shapes::DrawnShape& d : drawnLines)
                if (d.Width == 1.5 && d.Colour.R == 0 && d.Colour.A == 135) starts.push_back(d.X);
            ASSERT_EQ(starts.size(), 5u);
            const double aw = right - left;
            // In a box 124 wide the usable span is 100, so the crossings start at 12, 37, 62, 87
            // and 112 from its left, the last being 12 inside the right edge.
            for (size_t i = 0; i < starts.size(); ++i)
                EXPECT_NEAR(starts[i], left + 12 + double(i) * 0.25 * (aw - 24), 1e-6) << "crossing " << i;
        }
}

// The desktop inventory's card width keeps the minimum height; a phone
// card is taller; a card without tags adds nothing for them.
TEST_F(RogueScreensGL, CardHeightRule) {
    rogue::RogueCard card;
    card.Description = "Short.";
    // With so short a text the width alone sets the height: 1.34 * 278.67 is about 373.4 on the
    // desktop, and 1.48 times gives about 412.4 on a phone.
    EXPECT_NEAR(inventoryRogueCardHeight(&card, 278.67, 18, false), 1.34 * 278.67, 1e-9);
    EXPECT_NEAR(inventoryRogueCardHeight(&card, 278.67, 18, true), 1.48 * 278.67, 1e-9);
    // 1.34 * 100 would be only 134, so the fixed minimum of 230 applies.
    EXPECT_EQ(inventoryRogueCardHeight(&card, 100, 18, false), 230);
    std::string longText(600, 'x');
    // Every sixth character becomes a space, which makes words of five letters that can wrap; an
    // unbroken run of 600 could not be split between words.
    for (size_t i = 5; i < longText.size(); i += 6) longText[i] = ' ';
    card.Description = longText;
    const double plain = inventoryRogueCardHeight(&card, 278.67, 18, false);
    card.Tags = {"damage"};
    // The tag line's height shows up in full only because the long description already lifts the
    // card above its minimum, which the last check confirms; under the minimum it would be
    // absorbed.
    EXPECT_NEAR(inventoryRogueCardHeight(&card, 278.67, 18, false) - plain, ui::TextHeight(13), 1e-9);
    EXPECT_GT(plain, 1.34 * 278.67);
}

TEST_F(RogueScreensGL, NoAlphaDrawsNothingAndEmptyClipDrawsNothing) {
    const rogue::RogueCard* card = &rogue::AllCards()[0];
    // An untouched frame is the reference, so any pixel drawn at an alpha of zero or below shows
    // as a difference.
    auto blank = draw(300, 300, [&](drovik::Image*) {});
    EXPECT_EQ(draw(300, 300, [&](drovik::Image* img) {
                  drawPhysicalRogueDeckCard(img, card, false, false, 0, 0, 280, 300, 18, 0);
                  drawRogueRelicChipCard(img, nullptr, "T", "B", false, 0, 0, 200, 200, 18, -1);
              }),
              blank);
    ClipView clip;
    auto img = drovik::NewImage(200, 200);
    // Clip answers null for a view with no width, for one wholly outside the image and for a
    // missing target, so a caller has to check the result before drawing.
    EXPECT_EQ(clip.Clip(img.get(), 10, 10, 0, 50, 1), nullptr);
    EXPECT_EQ(clip.Clip(img.get(), 300, 10, 50, 50, 1), nullptr);
    EXPECT_EQ(clip.Clip(nullptr, 0, 0, 50, 50, 1), nullptr);
    // A clipped view keeps the target's coordinates and paints nothing outside.
    auto px = draw(100, 100, [&](drovik::Image* target) {
        // The view covers 20 to 50 on both axes. The rectangle is drawn over the whole target in
        // the target's own coordinates, so whatever stays empty was held back by the clip.
        drovik::Image* v = clip.Clip(target, 20, 20, 30, 30, 1);
        ASSERT_NE(v, nullptr);
        shapes::DrawRect(v, {255, 255, 255, 255}, 0, 0, 100, 100);
    });
    // Four bytes a pixel and 100 pixels a row, with alpha as the fourth byte. The points read
    // below lie inside the view, above and left of it, and to its right.
    auto alphaAt = [&](int x, int y) { return int(px[(size_t(y) * 100 + size_t(x)) * 4 + 3]); };
    EXPECT_EQ(alphaAt(25, 25), 255);
    EXPECT_EQ(alphaAt(10, 10), 0);
    EXPECT_EQ(alphaAt(60, 30), 0);
    clip.Clear();
}

TEST_F(RogueScreensGL, AWarmFrameOfFiveHundredTwelveTooltipsAllocatesNothing) {
    auto img = drovik::NewImage(1920, 1080);
    TooltipHitList list;
    // Built outside the frame, so its own allocation is not counted; its length forces heap
    // storage for any copy whose buffer is not reused.
    const std::string body = "A longer tooltip body that does not fit in a short string buffer.";
    auto frame = [&] {
        // The list is emptied and refilled rather than built anew, so a warm frame can write into
        // storage the earlier ones left behind.
        list.Reset();
        // The boxes form 32 columns by 16 rows at steps of 60, all within the 1920 by 1080 image.
        for (int i = 0; i < 512; ++i)
            list.Add("card:card_with_a_long_identifier", (i % 32) * 60, (i / 32) * 60, 50, 50,
                     "Card With A Long Name", body, "", {0, 255, 255, 255});
        // The pointer at 65, 65 lies in box 33, in the second column and row, so the frame also
        // covers finding a hit and drawing its tooltip.
        DrawHoverTooltip(img.get(), nullptr, list, 65, 65, 0, 0, 1920, 1080, ScreenClass::Desktop);
    };
    EXPECT_EQ(rendertesting::allocationsOfWarmFrame(frame), 0u);
}

}  // namespace
}  // namespace hw::roguescreens
