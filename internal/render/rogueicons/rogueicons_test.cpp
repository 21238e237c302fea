#include "internal/render/rogueicons/rogueicons.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/render/testing/golden.hpp"

namespace hw::rogueicons {
namespace {

constexpr RGBA kText{235, 245, 255, 255};
constexpr std::uint32_t kOutline = 0xff'ff'c8'00;  // cyan-ish (0, 200, 255)

// The first catalogue card of each motif, in the glyph list's order; a motif
// no card has yet ("aria", "combo") gets a card of that tag made here.
std::vector<const rogue::RogueCard*> onePerMotif() {
    static std::deque<rogue::RogueCard> madeHere;
    const char* motifs[] = {"air",    "aria",   "boss",       "chain", "combo",   "control", "crit",
                            "damage", "economy", "execute",   "freeze", "poison", "projectile", "range",
                            "scaling", "shield", "tempo",     "volatile", "wave"};
    std::vector<const rogue::RogueCard*> out;
    for (const char* m : motifs) {
        const rogue::RogueCard* found = nullptr;
        for (const auto& c : rogue::AllCards())
            if (!found && rogue::CardIconFor(&c).Motif == m) found = &c;
        for (const auto& c : madeHere)
            if (!found && c.ID == m) found = &c;
        if (!found) {
            rogue::RogueCard& c = madeHere.emplace_back();
            c.ID = m, c.Tags = {m}, c.IconSeed = rogue::cardIconSeed(m);
            found = &c;
        }
        out.push_back(found);
    }
    return out;
}

class CardIconTest : public rendertesting::ScaledGLTest {
public:
    std::vector<std::uint8_t> draw(int w, int h, const std::function<void(drovik::Image*)>& f) {
        auto img = drovik::NewImage(w, h);
        drovik::testgl::frame([&] { f(img.get()); });
        return drovik::testgl::pixels(img.get());
    }
    static bool allClear(const std::vector<std::uint8_t>& px) {
        for (std::size_t i = 3; i < px.size(); i += 4)
            if (px[i] != 0) return false;
        return true;
    }
};

// Nineteen motifs and the null card on the card face, at two sizes.
TEST_F(CardIconTest, ContactSheetOfTheMotifs) {
    constexpr int W = 560, H = 420;
    auto cards = onePerMotif();
    cards.push_back(nullptr);
    auto px = draw(W, H, [&](drovik::Image* img) {
        shapes::DrawRect(img, {10, 15, 25, 255}, 0, 0, W, H);
        for (std::size_t i = 0; i < cards.size(); i++) {
            const double x = 8 + double(i % 5) * 108, y = 8 + double(i / 5) * 100;
            DrawCardIcon(img, cards[i], kText, x, y, 92, 92, 1, kOutline);
        }
        DrawCardIcon(img, cards[0], kText, 8, 408, 8, 8, 1, kOutline);
        DrawCardIcon(img, cards[7], kText, 40, 396, 20, 20, 1, kOutline);
    });
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "card_icons", px, W, H,
                                        {rendertesting::golden::Count::Channels, 200});
}

TEST_F(CardIconTest, EmptyRectanglesAndNoIntensityDrawNothing) {
    const auto* card = &rogue::AllCards()[3];
    EXPECT_TRUE(allClear(draw(64, 64, [&](drovik::Image* img) {
        DrawCardIcon(img, card, kText, 0, 0, 0, 64, 1, kOutline);
        DrawCardIcon(img, card, kText, 0, 0, 64, -1, 1, kOutline);
        DrawCardIcon(nullptr, card, kText, 0, 0, 64, 64, 1, kOutline);
        DrawCardIcon(img, card, kText, 0, 0, 64, 64, 0, kOutline);
        DrawCardIcon(img, card, kText, 0, 0, 64, 64, -1, kOutline);
    })));
    EXPECT_FALSE(allClear(draw(64, 64, [&](drovik::Image* img) { DrawCardIcon(img, card, kText, 0, 0, 8, 8, 1, kOutline); })));
}

TEST_F(CardIconTest, IntensityAboveOneDrawsAsOne) {
    const auto* card = &rogue::AllCards()[11];
    auto one = draw(64, 64, [&](drovik::Image* img) { DrawCardIcon(img, card, kText, 4, 4, 56, 56, 1, kOutline); });
    auto two = draw(64, 64, [&](drovik::Image* img) { DrawCardIcon(img, card, kText, 4, 4, 56, 56, 2, kOutline); });
    // Frames of one drawing alternate by one step of alpha in an edge pixel,
    // so a step is allowed; a clamp missed would differ far more.
    ASSERT_EQ(one.size(), two.size());
    int worst = 0;
    for (std::size_t i = 0; i < one.size(); i++) worst = std::max(worst, std::abs(int(one[i]) - int(two[i])));
    EXPECT_LE(worst, 1);
}

// The null card's fingerprint has cell 0 on alone: at 100 by 100 the cells
// are 4 px with 1.52 px gaps, the block 8 px inside the bottom-right corner.
TEST_F(CardIconTest, NullCardFingerprintShowsSeedOne) {
    auto px = draw(100, 100, [&](drovik::Image* img) {
        DrawCardIcon(img, nullptr, {0, 0, 0, 255}, 0, 0, 100, 100, 1, 0xff'ff'ff'ff);
    });
    auto alphaAt = [&](double x, double y) { return int(px[(std::size_t(y) * 100 + std::size_t(x)) * 4 + 3]); };
    const double left = 100 - (16 + 3 * 1.52) - 8, top = 100 - (12 + 2 * 1.52) - 8;
    EXPECT_NEAR(alphaAt(left + 2, top + 2), 175, 3);                   // cell 0: on
    EXPECT_NEAR(alphaAt(left + 5.52 + 2, top + 2), 45, 3);             // cell 1: off
    EXPECT_NEAR(alphaAt(left + 3 * 5.52 + 2, top + 2 * 5.52 + 2), 45, 3);  // cell 11: off
}

TEST_F(CardIconTest, AWarmFrameOfIconsAllocatesNothing) {
    auto img = drovik::NewImage(256, 256);
    auto cards = onePerMotif();
    auto frame = [&] {
        for (std::size_t i = 0; i < cards.size(); i++)
            DrawCardIcon(img.get(), cards[i], kText, double(i % 5) * 50, double(i / 5) * 50, 48, 48, 0.8, kOutline);
    };
    EXPECT_EQ(rendertesting::allocationsOfWarmFrame(frame), 0u);
}

}  // namespace
}  // namespace hw::rogueicons
