// The phone results page: the run's verdict, score boxes, statistics,
// mastery, ARIA's closing line, the Ouroboros offer and the seed. One
// routine measures and draws, so the scroll range always fits the drawing.

#include <algorithm>
#include <cstdio>

#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace {

namespace rs = roguescreens;

constexpr ui::RGBA phoneResultsWhite{255, 255, 255, 255}, phoneResultsCyan{0, 255, 255, 255}, phoneResultsAmber{255, 190, 60, 255},
    phoneResultsMagenta{255, 0, 255, 255}, phoneResultsRed{255, 50, 50, 255}, phoneResultsGreen{0, 255, 100, 255};

// Formats printf-style into a fixed 256-byte buffer, so text past 255 characters is cut off rather
// than overflowing. Arguments pass straight through C varargs: each must match its specifier,
// which is why callers cast 64-bit values to long long and pass c_str() instead of a std::string.
template <class... A>
std::string phoneResultsFmt(const char* f, A... a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Total XP at which a mastery level begins, growing with the square of the level: level 1 starts
// at 50, level 2 at 200, level 3 at 450. Zero and negative levels start at 0.
int64_t masteryXPForLevel(int64_t l) { return l <= 0 ? 0 : 50 * l * l; }

}  // namespace

// Returns the page's formatted strings, rebuilding them only when a value they depend on has
// changed. Any new input to the text must also go into the key, or the page will keep showing the
// old string. The reference points into phone.results, so views taken from it last only until the
// next rebuild. runState must not be null.
const phoneResultsPresentation& Scene::phoneResultsTexts() {
    const rogue::RunState& run = *runState;
    phoneResultsKey k;
    k.act = run.Act, k.score = run.Score, k.shards = runEndShards, k.nodes = run.NodesCompleted;
    k.kills = run.EnemiesKilled, k.heat = run.HeatPeak;
    k.hasSave = saveManager != nullptr;
    // A total that can't be read counts as 0, while a missing save manager leaves the line out
    // altogether.
    k.totalShards = k.hasSave ? saveManager->GetRogueDataShards().value_or(0) : 0;
    k.masteryBefore = runEndMasteryLevelBefore, k.masteryAfter = runEndMasteryLevelAfter;
    k.masteryXP = runEndMasteryXPAfter, k.xpEarned = runEndMasteryXPEarned;
    k.seed = run.Seed, k.archetype = int64_t(run.Archetype);
    phoneResultsPresentation& p = phone.results;
    if (p.valid && p.key == k) return p;
    // Clearing everything first leaves the optional strings empty when their section doesn't
    // apply, so no mastery or shard text survives from an earlier key.
    p = {};
    p.valid = true, p.key = k;
    // Act counts from zero, so a run that ended with Act at 2 reads "Reached Act 3".
    p.subtitle = phoneResultsFmt("Reached Act %lld", (long long)(k.act + 1));
    p.score = std::to_string(k.score);
    p.shards = "+" + std::to_string(k.shards);
    p.stats = phoneResultsFmt("%lld nodes completed / %lld enemies destroyed", (long long)k.nodes, (long long)k.kills);
    const std::string_view band = rogue::HeatTierName(rogue::HeatTier(k.heat));
    p.heat = phoneResultsFmt("HEAT PEAK: %lld / %.*s", (long long)k.heat, int(band.size()), band.data());
    if (k.hasSave) p.totalShards = phoneResultsFmt("Total data shards: %lld", (long long)k.totalShards);
    if (k.xpEarned > 0) {
        const std::string name(rogue::GetArchetype(run.Archetype).Name);
        p.mastery = k.masteryAfter > k.masteryBefore
                        ? phoneResultsFmt("LEVEL UP / %s %lld TO %lld", name.c_str(), (long long)k.masteryBefore,
                              (long long)k.masteryAfter)
                        : phoneResultsFmt("%s / MASTERY %lld", name.c_str(), (long long)k.masteryAfter);
        p.xp = phoneResultsFmt("XP earned: +%lld", (long long)k.xpEarned);
        p.progress = phoneResultsFmt("%d%% to next level", int(phoneResultsMasteryProgress() * 100));
    }
    p.seed = phoneResultsFmt("Seed: %lld", (long long)k.seed);
    return p;
}

// Fraction of the way from the current mastery level to the next, between 0 and 1. At level 2 with
// 300 XP it is (300 - 200) / (450 - 200) = 0.4, shown as 40%. Level 10 and above count as full.
double Scene::phoneResultsMasteryProgress() const {
    const int64_t l = runEndMasteryLevelAfter;
    if (l > 9) return 1;
    const double lo = double(masteryXPForLevel(l)), hi = double(masteryXPForLevel(l + 1));
    // Avoids dividing by zero: a negative level gives 0 for both thresholds.
    if (lo >= hi) return 1;
    return std::clamp((double(runEndMasteryXPAfter) - lo) / (hi - lo), 0.0, 1.0);
}

// Lays the page out from top to bottom and returns its height. With draw false it moves the pen
// through the same steps but never touches dst. Any new element must therefore advance pen outside
// the draw checks, or the measured height will no longer match what is drawn.
double Scene::phoneResultsContent(drovik::Image* dst, bool draw, double scroll, const phoneRunGeometry& g) {
    const phoneResultsPresentation& t = phoneResultsTexts();
    const rogue::RunState& run = *runState;
    const double u = phoneRunUnit(), p = ui::UIScalePercent() / 100.0;
    const double cx = g.body.x + 12 * u, W = std::max(g.body.w - 24 * u, 1.0);
    const double start = g.body.y + 12 * u - scroll;
    double pen = start;
    // Places one wrapped paragraph and moves the pen past it plus a gap of 6 units. Empty text
    // takes no space at all, not even the gap.
    auto line = [&](std::string_view text, ui::RGBA c, double size) {
        if (text.empty()) return;
        const double h = ui::MeasureUITextWrapped(text, W, size * u);
        if (draw) ui::DrawUITextWrapped(dst, text, c, cx, pen, W, size * u);
        pen += h + 6 * u;
    };
    const bool won = run.Act >= 4;
    line(won ? "HALCYON WARDE CLEARED" : "RUN TERMINATED", won ? phoneResultsGreen : phoneResultsRed, 24);
    line(won ? "All sectors purged. System integrity restored." : std::string_view(t.subtitle), phoneResultsCyan, 17);
    pen += 4 * u;

    struct box {
        std::string_view label, value;
        ui::RGBA c;
    };
    const box boxes[2] = {{"FINAL SCORE", t.score, phoneResultsAmber}, {"DATA SHARDS", t.shards, phoneResultsMagenta}};
    // The two cards share the width left after a 10-unit gutter: with W at 330 and u at 1, each is
    // 160 wide and the second starts at 170.
    const double C = (W - 10 * u) / 2;
    // Starting height for one line of value and one of label. The 26 units are 10 of padding
    // above, 6 between the two texts and 10 below; a value that wraps raises the height in the
    // loop.
    double K = 1.2 * 15 * u * p + 1.2 * 28 * u * p + 26 * u;
    for (int i = 0; i < 2; ++i) {
        const double V = ui::MeasureUITextWrapped(boxes[i].value, std::max(C - 20 * u, 1.0), 28 * u);
        K = std::max(K, 1.2 * 15 * u * p + V + 26 * u);
        if (!draw) continue;
        const double bx = cx + i * (C + 10 * u);
        ui::SurfaceStyle st;
        st.Accent = boxes[i].c, st.Fill = ui::DimColorAlpha(boxes[i].c, 12, 245);
        st.Elevation = ui::SurfaceRaised, st.State = ui::StateIdle, st.AccentSide = ui::AccentTop, st.Depth = 3;
        st.Time = time;
        ui::DrawSurface(dst, bx, pen, C, K, st);
        ui::DrawUITextWrapped(dst, boxes[i].value, boxes[i].c, bx + 10 * u, pen + 10 * u, std::max(C - 20 * u, 1.0),
                              28 * u);
        ui::DrawUITextWrapped(dst, boxes[i].label, phoneResultsWhite, bx + 10 * u, pen + V + 16 * u, std::max(C - 20 * u, 1.0),
                              15 * u);
    }
    pen += K + 12 * u;

    line(t.stats, phoneResultsWhite, 17);
    line(t.heat, rs::heatColor(run.HeatPeak), 15);
    if (saveManager != nullptr) line(t.totalShards, phoneResultsMagenta, 15);

    const rogue::Archetype& arch = rogue::GetArchetype(run.Archetype);
    const ui::RGBA ac = rs::toRGBA(arch.Color);
    if (runEndMasteryXPEarned > 0) {
        pen += 12 * u;
        line(t.mastery, ac, 19);
        line(t.xp, ac, 17);
        const bool rose = runEndMasteryLevelAfter > runEndMasteryLevelBefore;
        if (draw) {
            const double f = phoneResultsMasteryProgress();
            ui::DrawProgressBar(dst, ac, cx, pen, W, 10 * u, f);
            // The pulse covers only the filled part of the bar, reaching 2 units above and below
            // it. It appears only after a level gain and is dropped under reduced motion.
            if (rose && !ui::ReducedMotion())
                shapes::DrawRect(dst, {ac.R, ac.G, ac.B, uint8_t(30 + 30 * ui::GlowPulse(runEndMasteryPulse, 4))}, cx,
                                 pen - 2 * u, f * W, 14 * u);
        }
        // Covers the 10-unit bar and an 8-unit gap, and is added when measuring too.
        pen += 18 * u;
        if (runEndMasteryLevelAfter < 10) line(t.progress, phoneResultsWhite, 15);
        else line("MASTERED", ac, 15);
        if (rose && runEndMasteryLevelAfter >= 1 && runEndMasteryLevelAfter <= 10) {
            const auto levels = rogue::MasteryLevels(run.Archetype);
            // Levels count from 1 and the table from 0, so reaching level 3 reads entry 2. The
            // size check covers an archetype whose table is shorter than the level reached.
            if (size_t(runEndMasteryLevelAfter) <= levels.size()) {
                const rogue::MasteryLevel& l = levels[size_t(runEndMasteryLevelAfter - 1)];
                line(l.Name, phoneResultsWhite, 19);
                line(l.Desc, phoneResultsWhite, 17);
            }
        }
    }
    if (!runEndDialogue.empty()) {
        pen += 12 * u;
        line("ARIA", phoneResultsCyan, 15);
        line(runEndDialogue, ac, 17);
    }
    if (ouroborosAvailable) {
        pen += 12 * u;
        line("OUROBOROS", ac, 19);
        line("Continue at +1 Ascension with your current build. Leaving ends this chain.", phoneResultsWhite, 17);
    }
    pen += 8 * u;
    line(t.seed, phoneResultsCyan, 14);
    // Subtracting start cancels the scroll offset, so the height is the same at any scroll
    // position. The extra 18 units leave room below the seed.
    return pen + 18 * u - start;
}

// Draws the page at the cursor's current scroll offset, clipped to the body so scrolled text can't
// spill outside it. Nothing is drawn when no clip view is available.
void Scene::drawPhoneResults(drovik::Image* dst, const phoneRunGeometry& g) {
    drovik::Image* clip = clipView.Clip(dst, g.body.x, g.body.y, g.body.w, g.body.h, 1);
    if (clip == nullptr) return;
    const phoneRunCursor& c = phoneCursor();
    phoneResultsContent(clip, true, c.detailScroll, g);
    phoneRunScrollbar(clip, g.detail, c.detailScroll, g.detailMax);
}

}  // namespace hw::roguescene
