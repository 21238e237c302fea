/*
 * Runs the ENDLESS page, a scrolling list of five gates, each a stage played in endless mode up to
 * a wave threshold. The gate table supplies order, stages, thresholds and colours, and the row
 * layout is worked out afresh from it, the UI scale and the scroll offset for both update and
 * draw, so a tap is tested against the same rectangles that are painted. update moves the scroll
 * offset and turns a tap on an open gate into a launch, which sets up the encounter before
 * entering it. draw first brings its copy of the saved run and the formatted strings up to date,
 * then paints the panel, the gates and the scrollbar.
 */
#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/data/levels.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/play/endless_page.hpp"

#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {

// A gate's position here is its index everywhere else: in the payouts, the save's records, the
// rows and the cached texts, so the entries must stay in this order. The two numbers after the
// description are the stage to play and the waves to survive. The table is a static local, so
// references into it stay valid.
const std::array<endlessGateDef, 5>& endlessGates() {
    static const std::array<endlessGateDef, 5> gates{{
        {0, "THE APPROACH", "First zizidu. Scouts and patrollers test your defences.", 1, 70, {0, 255, 255, 255}},
        {1, "FRACTURE", "Grid integrity slips. Mixed factions, hardened swarms.", 15, 105, {0, 255, 100, 255}},
        {2, "THE FISSURE", "Adaptation stage. Armoured regulars, shielded elites.", 30, 140, {255, 190, 60, 255}},
        {3, "COLLAPSE", "System failing. Disruption faction, flying pressure.", 55, 175, {255, 0, 255, 255}},
        {4, "NULL POINT",
         "The bottom of the protocol. Terminal gate — survive 200 waves for the grand jackpot.", 75, 200,
         {180, 100, 255, 255}},
    }};
    return gates;
}

// Indexed like the gate table, so both must change together: gate 2 pays 1000. An index outside 0
// to 4 gives 0 rather than reading past the array.
int64_t endlessGateFirstClearPayout(int64_t gate) {
    static constexpr int64_t payout[] = {250, 500, 1000, 2000, 5000};
    return gate >= 0 && gate < 5 ? payout[gate] : 0;
}

namespace {

constexpr RGBA grey{127, 127, 127, 255}, endlessDim{85, 85, 85, 255};

// A line's height reckoned from its size and the UI scale without measuring text: size 24 gives
// 32.4 at 100 % and 48.6 at 150 %.
double endlessLineH(double s) { return s * ui::UIScalePercent() / 100 * 1.35; }
// The heading band above the gates: 70, and what a large UI scale adds to the
// heading's height, so the help line under it stays clear of the first gate.
// At a larger UI scale the help line takes a line of its own under the title.
double endlessHeaderH() { return 70 + ui::VaveTextGrowth(24) + ui::TextGrowth(16); }

void endlessText(drovik::Image* dst, std::string_view t, double x, double y, double size, RGBA c) {
    ui::DrawUITextSized(dst, t, int(x), int(y), size, c);
}

// The largest heading size from start down to floor whose text fits w.
double fitVave(std::string_view t, double w, double start, double floor) {
    // Goes down a point at a time and gives up at the floor, so text too long even there is
    // returned at the floor size and runs past w. The final max matters when a step lands below
    // the floor.
    double s = start;
    while (s > floor && ui::MeasureVaveText(t, s) > w) s -= 1;
    return std::max(s, floor);
}

}  // namespace

// The rows are in screen coordinates with the scroll offset already taken off, so a result is
// stale once scrollY changes.
endlessPage::rowLayout endlessPage::layout(hubServices& hub) const {
    rowLayout r;
    double M = hub.contentPanel().X, T = hub.listTop(), W = screenW();
    double g = isTablet() ? 16 : 20;
    r.panelX = M, r.panelY = T, r.panelW = W - M - g;
    r.rowH = stageSelectUsesPhoneLayout() ? std::max(120.0, minTouch() + 32) : 120;
    // The right column's five lines at their measured height: a scaled UI font needs a taller row.
    auto lh = [](double s) { return ui::MeasureText("Ag", s).second; };
    // The five lines are best, score, survive, reward and buff at their largest sizes, with 12
    // above and 8 below. The sum only ever raises the row, never below the 120 or touch height set
    // above.
    r.rowH = std::max(r.rowH, 12 + lh(17) + lh(16) + lh(17) + lh(19) + lh(16) + 8);
    for (size_t i = 0; i < r.rows.size(); ++i)
        r.rows[i] = {M + 16, T + endlessHeaderH() - scrollY + double(i) * (r.rowH + 10), r.panelW - 32, r.rowH};
    return r;
}

// The 40 is the four gaps of 10 between five rows, and 16 is left under the last. With rows of 120
// and a header of 70 this comes to 726, so a panel 600 high scrolls by 126.
double endlessPage::contentHeight(hubServices& hub) const { return 5 * layout(hub).rowH + endlessHeaderH() + 40 + 16; }

double endlessPage::maxScroll(hubServices& hub) const {
    return std::max(0.0, contentHeight(hub) - hub.contentPanel().H);
}

// The first gate is open even without a save; the others need a save whose highest unlocked gate
// reaches them.
bool endlessPage::gateUnlocked(SaveManager* save, int64_t i) {
    if (i == 0) return true;
    return save != nullptr && save->GetEndlessGateHighestUnlocked() >= i;
}

// The save holds one active run, so it counts only for the gate it was played on; every other gate
// gets nothing and starts afresh.
std::optional<EndlessRunInfo> endlessPage::savedRunFor(SaveManager* save, int64_t i) {
    if (save == nullptr) return std::nullopt;
    auto run = save->GetActiveEndlessRun();
    if (!run || run->GateIndex != i) return std::nullopt;
    return run;
}

// Does not look at whether the gate is unlocked: update checks that before calling. An index off
// the table does nothing.
void endlessPage::launch(hubServices& hub, int64_t i) {
    if (i < 0 || i > 4) return;
    const auto& gate = endlessGates()[size_t(i)];
    // A gate whose stage is not in the level table falls back to stage 1.
    int64_t stage = gate.Level >= 1 && gate.Level <= int64_t(data::Levels().size()) ? gate.Level : 1;
    hub.returnToSelectedLevel();
    if (LevelSetter* gameplayScene = hub.encounter()) {
        gameplayScene->SetLevel(stage);
        gameplayScene->SetMode(ModeEndless);
        gameplayScene->SetDifficulty(1);
        gameplayScene->SetEndlessGate(i, gate.WaveThreshold);
        // Read from the save at this moment, not from the copy draw keeps. The snapshot has to be
        // handed over before the encounter is entered, and an encounter that is no
        // endlessRunResumer simply goes without it.
        if (auto run = savedRunFor(hub.save(), i)) {
            if (auto* r = dynamic_cast<endlessRunResumer*>(gameplayScene)) r->SetPendingEndlessSnapshot(*run);
        }
    }
    hub.enterEncounter();
}

void endlessPage::update(hubServices& hub) {
    double maxScroll = this->maxScroll(hub);
    if (maxScroll > 0) {
        if (double dy = hub.wheelY(); dy != 0) {
            scrollY -= dy * 40;
            // Tested before the clamp, so a fling that reaches or passes an end is stopped there:
            // at 100 with a limit of 126, a wheel step of -1 gives 140, ends the fling and settles
            // at 126.
            if (scrollY <= 0 || scrollY >= maxScroll) hub.stopListFling();
            scrollY = std::clamp(scrollY, 0.0, maxScroll);
        }
    } else {
        // Everything fits, so an offset left from a smaller window or larger scale is dropped.
        scrollY = 0;
    }
    auto t = hub.pageTap();
    if (!t.happened) return;
    double T = hub.listTop(), L = hub.contentPanel().H;
    // Scrolled rows can lie under the heading or past the panel's end, so taps there must not
    // reach them.
    if (t.y < T + endlessHeaderH() || t.y > T + L) return;
    // Laid out after the wheel has moved scrollY, so the tap meets the rows where they now stand.
    auto lay = layout(hub);
    for (size_t i = 0; i < lay.rows.size(); ++i) {
        const auto& r = lay.rows[i];
        if (t.x < r.X || t.x > r.X + r.W || t.y < r.Y || t.y > r.Y + r.H) continue;
        // A tap on a locked gate is used up without effect.
        if (gateUnlocked(hub.save(), int64_t(i))) launch(hub, int64_t(i));
        return;
    }
}

// Formats strings only when the values behind them change, since draw calls this each frame. Each
// group keeps the values it was last built from.
void endlessPage::refreshTexts(SaveManager* saveManager, const std::optional<EndlessRunInfo>& saved) {
    auto& c = texts;
    const int64_t highest = saveManager != nullptr ? saveManager->GetEndlessGateHighestUnlocked() : -1;
    if (!c.valid || highest != c.highest) {
        c.highest = highest;
        c.rank.clear();
        if (saveManager != nullptr) {
            auto label = saveManager->EndlessZiziduRankLabel();
            if (!label.empty()) {
                c.rank = "RANK: " + label;
                // The bonus is shown as a whole percent, cut rather than rounded: 1.045 reads +4%.
                // A multiplier of 1.001 or less shows none.
                double mult = saveManager->EndlessCrystalGainMult();
                if (mult > 1.001) c.rank += fmt::format("  •  +{}% crystals", int64_t(100 * (mult - 1)));
            }
        }
    }
    for (size_t i = 0; i < 5; ++i) {
        const auto& gate = endlessGates()[i];
        int64_t best = saveManager != nullptr ? saveManager->GetEndlessGateBestWaves(int64_t(i)) : 0;
        int64_t score = saveManager != nullptr ? saveManager->GetEndlessGateBestScore(int64_t(i)) : 0;
        auto& g = c.gates[i];
        if (c.valid && g.bestValue == best && g.scoreValue == score) continue;
        g.bestValue = best, g.scoreValue = score;
        g.best = fmt::format("Best: {} waves", best);
        g.score = fmt::format("Score: {}", score);
        g.survive = fmt::format("Survive {} waves", gate.WaveThreshold);
        g.reward = fmt::format("+{} crystals", endlessGateFirstClearPayout(int64_t(i)));
        // The first gate is never locked, so it has no hint. Gate 2's reads "Survive 105 waves on
        // FRACTURE".
        if (i > 0) {
            const auto& prev = endlessGates()[i - 1];
            g.hint = fmt::format("Survive {} waves on {}", prev.WaveThreshold, prev.Name);
        }
    }
    // -1 stands for no saved run; the text made from it is not shown, as draw writes the resume
    // line only on the saved run's gate.
    const int64_t wave = saved ? saved->Wave : -1;
    if (!c.valid || wave != c.resumeWave) {
        c.resumeWave = wave;
        c.resume = fmt::format("RESUME • Wave {}", wave);
    }
    // Set last, because each group above tests it: on the first call even values equal to the
    // defaults must be formatted.
    c.valid = true;
}

void endlessPage::draw(drovik::Image* dst, hubServices& hub) {
    const RGBA A = palette::cyan;  // tab 19 has no colour of its own
    SaveManager* saveManager = hub.save();
    const double time = hub.clock();
    auto lay = layout(hub);
    double M = lay.panelX, T = lay.panelY, P = lay.panelW, L = hub.contentPanel().H;
    // The saved run is a deep copy: taken again only when the profile changed.
    const std::optional<uint64_t> revision = hub.presentationRevision();
    const uint64_t rev = revision.value_or(0);
    // Without a revision to compare, the run is copied every frame. This comes before
    // refreshTexts, which takes the resume line's wave from it.
    if (!revision || !savedRunValid || rev != savedRunRevision) {
        savedRun = saveManager != nullptr ? saveManager->GetActiveEndlessRun() : std::nullopt;
        savedRunRevision = rev, savedRunValid = true;
    }
    refreshTexts(saveManager, savedRun);
    const auto& tx = texts;

    ui::SurfaceStyle panel;
    panel.Accent = A, panel.Fill = {10, 15, 25, 230}, panel.Time = time;
    ui::DrawSurface(dst, M, T, P, L, panel);
    ui::DrawVaveText(dst, "ENDLESS PROTOCOL", A, M + 24, T + 14, 24, 2);
    double K = ui::MeasureVaveText("ENDLESS PROTOCOL", 24);
    if (!tx.rank.empty()) {
        double s = ui::FitUIFontSize(tx.rank, P - K - 60, 17, 9);
        endlessText(dst, tx.rank, M + P - 20 - ui::MeasureText(tx.rank, s).first, T + 20, s, A);
    }
    static constexpr std::string_view help =
        "Clear each gate's wave threshold to unlock the next. Towers you've unlocked in Campaign are available here.";
    // Beside the title at 100 %; at a larger UI scale across the panel's whole width below it.
    const double hx = ui::TextGrowth(16) > 0 ? M + 24 : M + K + 40;
    double hs = ui::FitUIFontSize(help, M + P - 24 - hx, 16, 9);
    endlessText(dst, help, hx, T + 18 + endlessLineH(24), hs, grey);

    auto [px, py] = hub.cursor();
    for (size_t i = 0; i < lay.rows.size(); ++i) {
        const auto& row = lay.rows[i];
        // Rows are drawn whole or not at all: one reaching into the heading or the panel's last 8
        // pixels is left out.
        if (row.Y < T + endlessHeaderH() || row.Y + row.H > T + L - 8) continue;
        const auto& gate = endlessGates()[i];
        const auto& gt = tx.gates[i];
        RGBA C = gate.Color;
        bool open = gateUnlocked(saveManager, int64_t(i));
        bool hovered = open && px >= row.X && px <= row.X + row.W && py >= row.Y && py <= row.Y + row.H;
        bool saved = open && savedRun && savedRun->GateIndex == int64_t(i);

        ui::SurfaceStyle st;
        st.Elevation = ui::SurfaceRaised, st.Time = time;
        if (open) {
            st.Fill = {uint8_t(C.R / 10), uint8_t(C.G / 10), uint8_t(C.B / 10), 140};
            // Hover wins over the saved run's gold, and an idle gate takes half its colour. Gate
            // 2's (255, 190, 60) gives an idle edge of (127, 95, 30) over a fill of (25, 19, 6).
            st.Accent = hovered ? C : saved ? palette::gold : RGBA{uint8_t(C.R / 2), uint8_t(C.G / 2), uint8_t(C.B / 2), C.A};
            st.State = hovered && hub.leftDown() ? ui::StatePressed
                       : hovered                 ? ui::StateHover
                       : saved                   ? ui::StateSelected
                                                 : ui::StateIdle;
        } else {
            st.Accent = {63, 63, 63, 255}, st.Fill = {17, 17, 17, 80}, st.State = ui::StateLocked;
        }
        auto inner = ui::DrawSurface(dst, row.X, row.Y, row.W, row.H, st);
        double x = inner.X, y = inner.Y, w = inner.W, h = inner.H;

        if (saved) {
            double s = ui::FitUIFontSize(tx.resume, 0.4 * w, 17, 9);
            endlessText(dst, tx.resume, x + 16, y + h - 8 - endlessLineH(s), s, palette::gold);
        }
        // A locked gate's lines are read as locked ones.
        const ui::LayoutMutedText locked(!open);
        double ns = fitVave(gate.Name, 0.55 * w, 22, 10);
        ui::DrawVaveText(dst, gate.Name, open ? C : endlessDim, x + 16, y + 12, ns, 1.5);

        if (open) {
            double ds = ui::FitUIFontSize(gate.Description, 0.55 * w, 17, 8);
            endlessText(dst, gate.Description, x + 16, y + 18 + endlessLineH(ns), ds, palette::text);
            double c = 0.42 * w, cx = x + w - c - 14;
            auto fitted = [&](std::string_view t, double start, double floor, RGBA col, double ty) {
                endlessText(dst, t, cx, ty, ui::FitUIFontSize(t, c, start, floor), col);
            };
            fitted(gt.best, 17, 9, palette::green, y + 12);
            // Measured at the size it was drawn, so the score drops below a tall line: a height of
            // 20 keeps the score at 34, a height of 30 moves it to 42.
            const double bestH = ui::MeasureText(gt.best, ui::FitUIFontSize(gt.best, c, 17, 9)).second;
            if (gt.scoreValue > 0) fitted(gt.score, 16, 9, palette::text, std::max(y + 34, y + 12 + bestH));
            // Cleared means the best run reached the threshold, whatever later gates are open.
            if (gt.bestValue < gate.WaveThreshold) {
                // Stacked up from the bottom: each line at least its measured height above the next.
                const std::string_view buff =
                    i < 4 ? "+2% crystal buff • unlocks next gate" : "+2% crystal buff • NULL-POINT SURVIVOR";
                auto height = [&](std::string_view t, double start, double floor) {
                    return ui::MeasureText(t, ui::FitUIFontSize(t, c, start, floor)).second;
                };
                // With an inner height of 120 and text short enough for the minimum steps, the
                // buff sits at 98, the reward at 76 and the survive line at 56.
                const double yb = y + h - std::max(22.0, height(buff, 16, 8) + 3);
                const double yr = yb - std::max(22.0, height(gt.reward, 19, 10));
                const double ys = yr - std::max(20.0, height(gt.survive, 17, 9));
                fitted(gt.survive, 17, 9, palette::text, ys);
                fitted(gt.reward, 19, 10, palette::gold, yr);
                fitted(buff, 16, 8, grey, yb);
            } else {
                constexpr std::string_view cleared = "✓ Cleared";
                const double cs = ui::FitUIFontSize(cleared, c, 18, 10);
                constexpr std::string_view collected = "Rewards already collected";
                // The same stacking from the bottom for two lines: at a height of 120 the minimums
                // put them at 94 and 72.
                const double ya = y + h - std::max(26.0, ui::MeasureText(collected, ui::FitUIFontSize(collected, c, 16, 8)).second + 3);
                const double yc = ya - std::max(22.0, ui::MeasureText(cleared, cs).second);
                endlessText(dst, cleared, cx, yc, cs, palette::green);
                fitted(collected, 16, 8, {0, 127, 50, 255}, ya);
            }
        } else {
            double hsz = ui::FitUIFontSize(gt.hint, w - 40, 16, 8);
            double lockH = ui::MeasureText("LOCKED", 20).second, hintH = ui::MeasureText(gt.hint, hsz).second;
            // Above 100 % each box also holds the fit's margin, so both lines draw at their sizes.
            // There the block also stands on its gap rather than its middle, so the
            // face's seal across the middle runs between the two lines, not through LOCKED.
            double top = y + (h - lockH - 5 - hintH) / 2;
            if (ui::TextGrowth(20) > 0) {
                lockH += 4, hintH += 4;
                // In a height of 120 with a LOCKED box of 34, the top is 23.5: that box ends at
                // 57.5 and the hint starts at 62.5, either side of the middle at 60. The max keeps
                // a box taller than the upper half from rising out of the face.
                top = std::max(y, y + h / 2 - lockH - 2.5);
            }
            ui::DrawUITextInBoxSized(dst, "LOCKED", grey, x, top, w, lockH, 20);
            ui::DrawUITextInBoxSized(dst, gt.hint, endlessDim, x + 20, top + lockH + 5, w - 40, hintH, hsz);
        }
    }
    double maxScroll = this->maxScroll(hub);
    if (maxScroll > 0)
        ui::DrawScrollbar(dst, M + P - 10, T + endlessHeaderH(), 5, L - endlessHeaderH() - 8, scrollY, maxScroll,
                          contentHeight(hub), L);
}

}  // namespace hw::stageselect
