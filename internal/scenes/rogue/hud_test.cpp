#include <gtest/gtest.h>

#include <string>

#include "internal/data/data.hpp"
#include "internal/scenes/rogue/hud.hpp"

namespace hw::roguescene {
namespace {

// Ten pixels per byte at size 18, scaled with the size.
double fakeWidth(std::string_view t, double size) { return double(t.size()) * 10 * size / 18; }

std::vector<std::string> texts(const std::array<hudChip, 5>& chips, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.emplace_back(chips[i].text.View());
    return out;
}

TEST(RogueHUD, ChipsNameTheRunAndItsModifiers) {
    rogue::RunState run;
    run.Act = 4;
    run.Heat = 7, run.Lives = 12, run.Currency = 340, run.Score = 9100, run.Seed = 42;
    const hudLayout plain = buildHUDLayout(run, 1920, 1080, 0, 0, 0, 0, 100, fakeWidth);
    EXPECT_EQ(texts(plain.main, plain.mainCount),
              (std::vector<std::string>{"ACT 5 — EPILOGUE", "HEAT: 7/30", "LIVES: 12", "CREDITS: 340", "SCORE: 9100"}));
    EXPECT_EQ(plain.modCount, 0u);
    EXPECT_EQ(std::string(plain.seed.View()), "SEED: 42");

    run.EventRerollsLeft = 2;
    const hudLayout rerolls = buildHUDLayout(run, 1920, 1080, 0, 0, 0, 0, 100, fakeWidth);
    EXPECT_EQ(texts(rerolls.mods, rerolls.modCount), std::vector<std::string>{"EVENT REROLL: 2"});
    EXPECT_EQ(rerolls.mods[0].color, (ui::RGBA{180, 100, 255, 255}));

    run.EventRerollsLeft = 0;
    run.EmergencyShieldCharges = 1;
    run.EventMods.DamageMult = 0.9, run.EventMods.RangeMult = 1.15, run.EventMods.FireRateMult = 1.2;
    const hudLayout mods = buildHUDLayout(run, 1920, 1080, 0, 0, 0, 0, 100, fakeWidth);
    EXPECT_EQ(texts(mods.mods, mods.modCount),
              (std::vector<std::string>{"-10% DMG", "+15% RNG", "+20% RATE", "ACT SHIELDS: 1"}));
    EXPECT_GT(mods.sh, plain.sh);  // the second row makes the panel taller
}

TEST(RogueHUD, NarrowLayoutsWrapAndCountTheTowers) {
    data::Init();
    rogue::RunState run;
    run.Towers = {"pulse", "beam", "rapid", "splash", "slowing", "poison"};
    const hudLayout wide = buildHUDLayout(run, 1920, 1080, 0, 0, 0, 0, 100, fakeWidth);
    EXPECT_TRUE(wide.wideTowers);
    // Six towers: max(46, 28 + 120), the first name at 27.
    EXPECT_DOUBLE_EQ(wide.rowTop, 27);
    EXPECT_DOUBLE_EQ(wide.th, 148);
    EXPECT_DOUBLE_EQ(wide.main[4].y, wide.main[0].y);  // one row

    const hudLayout narrow = buildHUDLayout(run, 800, 600, 0, 0, 0, 0, 100, fakeWidth);
    EXPECT_FALSE(narrow.wideTowers);
    EXPECT_DOUBLE_EQ(narrow.th, 46);
    EXPECT_GT(narrow.main[4].y, narrow.main[0].y);
    // Its wrapped rows part as their text grows: 4 px at 100 %.
    const hudLayout narrowLarge = buildHUDLayout(run, 800, 600, 0, 0, 0, 0, 150, fakeWidth);
    EXPECT_GE(narrowLarge.main[narrowLarge.mainCount - 1].y - narrowLarge.main[0].y, 18 * 1.5 * 1.2 + 6);
    EXPECT_DOUBLE_EQ(narrow.sh, narrow.main[narrow.mainCount - 1].y + 18 * 1.2 - narrow.sy + 9);

    // The tower panel widens with the UI scale, so a long name keeps its size.
    const hudLayout large = buildHUDLayout(run, 1920, 1080, 0, 0, 0, 0, 150, fakeWidth);
    EXPECT_DOUBLE_EQ(wide.tw, 200);
    EXPECT_DOUBLE_EQ(large.tw, 300);
    EXPECT_LE(fakeWidth("Missile Launcher", 16 * 1.5), large.tw - 20);
    EXPECT_DOUBLE_EQ(large.tx + large.tw, wide.tx + wide.tw);
    // Its names part as far as their text grows, and keep clear of the title.
    EXPECT_DOUBLE_EQ(wide.rowPitch, 20);
    EXPECT_GT(large.rowPitch - 16 * 1.5 * 1.2, wide.rowPitch - 16 * 1.2);
    EXPECT_GE(large.rowTop - 9, 18 * 1.5 * 1.2);
    EXPECT_GE(large.th, large.rowTop + large.rowPitch * 6);

    // One chip wider than the whole area is placed, not wrapped.
    hudLayout one;
    one.sx = 12, one.sy = 8;
    one.main[0].text = ui::FrameText(std::string(100, 'X'));
    one.mainCount = 1;
    layoutHUDChips(one, 240, fakeWidth, 100);
    EXPECT_DOUBLE_EQ(one.main[0].x, 22);
    EXPECT_DOUBLE_EQ(one.main[0].y, 17);
}

}  // namespace
}  // namespace hw::roguescene
