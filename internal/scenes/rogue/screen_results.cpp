// The results screen after a fight (lives, credits and kills counted up, the
// heat change) and the run summary at the run's end.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/input/actions.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The layout's width and height (a wide window is wider than the
// reference) and its centre line.
double screenResultsW() { return currentRogueScreen().W; }
double screenResultsH() { return currentRogueScreen().H; }
int screenResultsCx() { return int(screenResultsW() / 2); }
constexpr int64_t screenResultsSoundUIConfirm = 11;


// Callers pass raw timer ratios that run far past 1, so the clamp comes before the scaling:
// converting a double above 255 to uint8_t is undefined behaviour.
uint8_t alpha(double f) { return uint8_t(std::clamp(f, 0.0, 1.0) * 255); }

// Replaces the colour's alpha instead of multiplying it, and takes a byte, so a caller that
// computes a fraction must scale and bound it to 0..255 before the call.
ui::RGBA screenResultsWithAlpha(ui::RGBA c, uint8_t a) {
    c.A = a;
    return c;
}

// What the results screen counts up to: the result's after values, or the
// run as it stands when no result was applied.
struct resultTargets {
    // Lives is the total left after the fight, while credits and kills are gains from it.
    int64_t lives = 0, credits = 0, kills = 0;
    bool victory = false;
};

// An applied result gives differences: 120 credits before and 185 after count up to 65. Without
// one the gains are zero and victory is read from the run still having lives, so a null run comes
// out as zero lives and a defeat.
resultTargets targetsOf(const postCombatCounters& c, const rogue::RunState* run) {
    if (c.applied) return {c.livesAfter, c.creditsAfter - c.creditsBefore, c.killsAfter - c.killsBefore, c.wasVictory};
    const int64_t lives = run != nullptr ? run->Lives : 0;
    return {lives, 0, 0, lives > 0};
}

// The counting's ease: 0 before 0.5 s, 1 from 2.0 s.
double countEase(double t) {
    // Without this return p would be negative and the cubic below would give a value under zero,
    // so the counters would start by running backwards.
    if (t < 0.5) return 0;
    const double p = std::min((t - 0.5) / 1.5, 1.0);
    // A cubic ease-out, fast at first and slow near the end. At t = 1.25, p is 0.5 and the result
    // is 1 - 0.125 = 0.875, so a target of 40 already shows 35.
    return 1 - std::pow(1 - p, 3);
}

// Tests the same quotient that countEase caps at 1, so both agree on the moment the numbers stand
// still.
bool countingDone(double t) { return t >= 0.5 && (t - 0.5) / 1.5 >= 1; }


ui::RGBA screenResultsArchetypeColor(const rogue::RunState* run) {
    if (run == nullptr) return rs::amber;
    return rs::toRGBA(rogue::GetArchetype(run->Archetype).Color);
}

}  // namespace

// Advances the clock that drawAnimatedPostCombat reads for its fades and counting. Leaving is held
// back until the numbers have stopped and the prompt is on screen.
void Scene::updatePostCombat() {
    // A fixed step for each call, so the times here are seconds only while updates run at 60 a
    // second.
    resultTimer += 1.0 / 60;
    // Counting ends at 2.0 s, so 2.2 s is the bound that decides. The draw code tests the same
    // pair before showing the prompt; change them together, or input works before the prompt is
    // visible. Input is asked for last, so an earlier press is not consulted.
    if (countingDone(resultTimer) && resultTimer > 2.2 && confirmOrTap()) continuePostCombat();
}

namespace {

// Apart from top, which is a screen position, these are heights and distances. Drawing adds them
// up from top, so a change to one moves what lies below it.
struct resultsRows {
    double titleH, first, pitch, reasonGap, heatRow, top;
};
resultsRows resultsRowsOf(bool run) {
    resultsRows r;
    // Follows the UI scale in both directions, unlike k below, which stops at 1: at 80 % the
    // title's height shrinks while the row steps keep their 100 % size.
    r.titleH = double(ui::UIScalePercent()) * 26 / 100 * 1.35;
    // The rows' steps grow with the UI scale, as their text does, so they keep
    // the room they have between them at 100 %; the first keeps below the
    // title's band, which deepens with the title.
    const double k = std::max(1.0, double(ui::UIScalePercent()) / 100);
    r.first = std::max(60 + ui::VaveTextGrowth(26) + ui::TextGrowth(19) / 2, r.titleH + ui::TextHeight(19) / 2 + 4);
    // 35 at 100 % and 52.5 at 150 %, unless the text itself is taller than that; then the line
    // height plus 2 keeps neighbouring rows from touching.
    r.pitch = std::max(35 * k, ui::TextHeight(19) + 2);
    // Two lines of different size meet here, the heat line at 18 and its reason at 14, so half of
    // each height is the least distance between their centres.
    r.reasonGap = std::max(22 * k, (ui::TextHeight(18) + ui::TextHeight(14)) / 2 + 2);
    // Zero without a run, because the heat line and its reason are then not drawn. With one, the
    // room is reserved even if the reason turns out empty, so the prompt's place does not depend
    // on that text.
    r.heatRow = run ? r.reasonGap + 33 * k : 0;
    r.top = (screenResultsH() - (r.titleH + r.first + 2 * r.pitch + r.heatRow + 50 + 14.4)) * 0.5;
    return r;
}

}  // namespace

// Goes through the same row computation as the drawing, so the value matches the title's drawn top
// for the same UI scale, screen height and presence of a run.
double Scene::resultsTitleTop() const { return resultsRowsOf(runState != nullptr).top; }

// Plays in stages off resultTimer: the title fades in from the start, the band joins after 0.1 s,
// the rows after 0.5 s and the prompt after 2.2 s. It changes no state, so the pace is set by
// updatePostCombat alone.
void Scene::drawAnimatedPostCombat(drovik::Image* dst) {
    const resultTargets t = targetsOf(counters, runState.get());
    const resultsRows rows = resultsRowsOf(runState != nullptr);
    const double titleH = rows.titleH, first = rows.first, pitch = rows.pitch, reasonGap = rows.reasonGap,
                 heatRow = rows.heatRow, top = rows.top;
    // The heat reason's line widens with the UI scale, as its text does.
    const double grow = std::max(1.0, double(ui::UIScalePercent()) / 100);
    const ui::RGBA tint = t.victory ? rs::green : rs::red;
    const std::string_view title = t.victory ? "ENCOUNTER COMPLETE" : "SYSTEM ZIZIDU";
    // The flash band: 500 by 60 at 100 %; a larger UI scale grows it with the title.
    const double bandW = 500 + rs::vaveWidthGrowth(title, 26), bandH = 60 + ui::VaveTextGrowth(26);
    // The band's opacity climbs with time and stops at 0.15, reached at 0.5 s, which is an alpha
    // of 38.
    if (resultTimer > 0.1)
        shapes::DrawRect(dst, screenResultsWithAlpha(tint, uint8_t(std::min(0.3 * resultTimer, 0.15) * 255)),
                         screenResultsW() / 2 - bandW / 2, top + titleH / 2 - bandH / 2, bandW, bandH);
    ui::DrawVaveText(dst, title, screenResultsWithAlpha(tint, alpha(2 * resultTimer)), (screenResultsW() - ui::MeasureVaveText(title, 26)) / 2,
                     top, 26, 2);
    double y = top + first;
    if (resultTimer > 0.5) {
        const uint8_t a = alpha((resultTimer - 0.5) / 0.3);
        const double e = countEase(resultTimer);
        const bool done = countingDone(resultTimer);
        // Truncation keeps a running number from passing its target: 65 at an ease of 0.875 shows
        // 56. Once counting is done the target is returned untouched, so rounding in the product
        // cannot leave the final figure one short.
        auto shown = [&](int64_t v) { return done ? v : int64_t(std::trunc(double(v) * e)); };
        char buf[96];
        // The colour tests the final number of lives, not the one being counted, so a healthy
        // result does not start out red and turn green on the way up.
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "LIVES REMAINING    %lld", (long long)shown(t.lives)), screenResultsCx(), int(y),
                                    screenResultsWithAlpha(t.lives <= 3 ? rs::red : rs::green, a), 19);
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "CREDITS EARNED     +%lld", (long long)shown(t.credits)), screenResultsCx(),
                                    int(y + pitch), screenResultsWithAlpha(rs::amber, a), 19);
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "ENEMIES DESTROYED  %lld", (long long)shown(t.kills)), screenResultsCx(),
                                    int(y + 2 * pitch), screenResultsWithAlpha(rs::cyan, a), 19);
        if (runState) {
            // The heat change is not counted up. A rise needs its plus sign written out, while a
            // fall brings its own minus: a change of -2 that ends at 5 reads "-2  TO  5/30".
            const int64_t d = counters.heatDelta;
            const std::string_view line =
                d > 0    ? formatInto(buf, "HEAT PRESSURE    +%lld  TO  %lld/30", (long long)d, (long long)counters.heatAfter)
                : d == 0 ? formatInto(buf, "HEAT PRESSURE    STABLE  TO  %lld/30", (long long)counters.heatAfter)
                         : formatInto(buf, "HEAT PRESSURE    %lld  TO  %lld/30", (long long)d, (long long)counters.heatAfter);
            ui::DrawUITextCenteredSized(dst, line, screenResultsCx(), int(y + 3 * pitch), screenResultsWithAlpha(rs::heatColor(counters.heatAfter), a),
                                        18);
            // The reason is free text, so its font shrinks, down to 8, to fit 620 at 100 % or the
            // screen less 40, whichever is narrower.
            if (!counters.heatReason.empty())
                ui::DrawUITextCenteredSized(dst, counters.heatReason, screenResultsCx(), int(y + 3 * pitch + reasonGap), screenResultsWithAlpha(rs::white, a),
                                            ui::FitUIFontSize(counters.heatReason, std::min(620.0 * grow, screenResultsW() - 40), 14, 8));
        }
    }
    const double promptLine = y + 3 * pitch + heatRow + 50;
    if (countingDone(resultTimer) && resultTimer > 2.2) {
        // The prompt starts at half brightness and reaches full over 0.3 s, so b runs from 127 to
        // 255.
        const double v = std::clamp((resultTimer - 2.2) / 0.3, 0.0, 1.0);
        const int b = int((0.5 + 0.5 * v) * 255);
        // Blinks by the parity of thirds of a second: at full brightness the alpha switches
        // between 255 and 178.
        const uint8_t a = uint8_t(int64_t(3 * time) % 2 == 1 ? b : int(0.7 * b));
        const auto [src, family] = promptSource();
        const double w = prompts::InlineWidth(prompts::ActionContinue, "CONTINUE", src, family, 28.8);
        prompts::DrawInline(dst, prompts::ActionContinue, "CONTINUE", src, family, screenResultsW() / 2 - w / 2, promptLine - 14.4,
                            28.8, screenResultsWithAlpha(rs::cyan, a));
    }
}

// The order of the checks decides what a press does, and each handled case returns, so one press
// cannot both copy the seed and leave the screen. The two timers move first, so they run on
// whichever path is taken.
void Scene::updateRunComplete() {
    if (seedCopiedTimer > 0) seedCopiedTimer -= 1.0 / 60;
    runEndMasteryPulse += 1.0 / 60;
    // Needs a run to take the seed from and a clipboard function that has been set; otherwise the
    // key falls through to the checks below.
    if (runState && keyPressed(keyCode.keyC) && clipboardWrite) {
        char buf[32];
        clipboardWrite(formatInto(buf, "%lld", (long long)runState->Seed));
        // Shows "Seed copied!" in place of the seed line for about two seconds. The countdown may
        // end slightly below zero, which is why its readers test for above zero.
        seedCopiedTimer = 2;
        playSound(screenResultsSoundUIConfirm);
        return;
    }
    // Must come before the tap check at the end, which would take a tap anywhere as a wish to
    // leave, including one meant for a tablet button.
    if (game::IsTablet()) {
        updateTabletRunResults();
        return;
    }
    // Tested ahead of the general confirm actions, so that a key which counts as both continues
    // the run instead of ending it.
    if (ouroborosAvailable && (keyPressed(keyCode.keyO) || keyPressed(keyCode.space))) {
        playSound(screenResultsSoundUIConfirm);
        ouroborosContinue();
        return;
    }
    // The coordinates are required by justTapped but not used: where the tap lands makes no
    // difference.
    double tx = 0, ty = 0;
    if (justTapped(tx, ty) || keyPressed(keyCode.enter) || keyPressed(keyCode.escape) ||
        actionsJustPressed(input::ActionConfirm) || actionsJustPressed(input::ActionCancel))
        leaveRunComplete();
}

// Works down the screen with y as a running cursor, so optional blocks push the later ones down. A
// null run is allowed and leaves just the terminated heading and the prompts.
void Scene::drawRunComplete(drovik::Image* dst) {
    const rogue::RunState* run = runState.get();
    const ui::RGBA A = screenResultsArchetypeColor(run);
    char buf[128];
    // Raised by as much as last frame's summary ran past the prompt's lowest
    // place, where a larger UI scale makes it taller than the screen holds.
    const double y0 = screenResultsH() / 2 - 200 - runCompleteLift;
    // The lines under the title part by half of what each pair grows, so the
    // taller lines of a larger UI scale keep the room they have at 100 %.
    const double subY = y0 + 50 + (ui::TextGrowth(30) + ui::TextGrowth(18)) / 2;
    // Act counts from zero, as the +1 in the text below shows: a run that ends with Act at 3 reads
    // "Reached Act 4", and from 4 on it counts as won.
    const bool won = run != nullptr && run->Act >= 4;
    if (won) {
        ui::DrawUITextCenteredSized(dst, "HALCYON WARDE CLEARED", screenResultsCx(), int(y0), rs::green, 30);
        ui::DrawUITextCenteredSized(dst, "All sectors purged. System integrity restored.", screenResultsCx(), int(subY), rs::cyan,
                                    18);
    } else {
        ui::DrawUITextCenteredSized(dst, "RUN TERMINATED", screenResultsCx(), int(y0), rs::red, 30);
        if (run != nullptr)
            ui::DrawUITextCenteredSized(dst, formatInto(buf, "Reached Act %lld", (long long)(run->Act + 1)), screenResultsCx(),
                                        int(subY), rs::white, 18);
    }
    double y = subY;
    if (!runEndDialogue.empty() && run != nullptr) {
        y += 30 + (ui::TextGrowth(18) + ui::TextGrowth(17)) / 2;
        // ARIA's closing line, quoted as the act card quotes hers.
        const std::string line = "\"" + runEndDialogue + "\"";
        const double m = 0.8 * screenResultsW();
        const double size = ui::FitUIFontSize(line, m, 17, 9);
        // The fitted size has a floor of 9, so a long line can still be too wide; measuring again
        // at that size decides between one centred line and wrapping.
        if (ui::MeasureText(line, size).first <= m) ui::DrawUITextCenteredSized(dst, line, screenResultsCx(), int(y), A, size);
        else ui::DrawUITextWrapped(dst, line, A, screenResultsCx() - m / 2, y, m, size);
    }
    // The rows' steps grow with the UI scale, as their text does.
    const double k = std::max(1.0, double(ui::UIScalePercent()) / 100);
    if (run != nullptr) {
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "Final Score: %lld", (long long)run->Score), screenResultsCx(), int(y + 60 * k),
                                    rs::amber, 22);
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "Nodes Completed: %lld", (long long)run->NodesCompleted), screenResultsCx(),
                                    int(y + 95 * k), rs::white, 18);
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "Enemies Destroyed: %lld", (long long)run->EnemiesKilled), screenResultsCx(),
                                    int(y + 120 * k), rs::white, 18);
        // The three rows above are offsets from an unmoved y. It now jumps to the next free row,
        // which goes to the heat peak if there was one and otherwise to the shards.
        y += 155 * k;
        if (run->HeatPeak > 0) {
            const std::string_view tier = rogue::HeatTierName(rogue::HeatTier(run->HeatPeak));
            ui::DrawUITextCenteredSized(dst,
                                        formatInto(buf, "HEAT PEAK: %lld // %.*s", (long long)run->HeatPeak,
                                               int(tier.size()), tier.data()),
                                        screenResultsCx(), int(y), rs::heatColor(run->HeatPeak), 18);
            y += 28 * k;
        }
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "DATA SHARDS EARNED: +%lld", (long long)runEndShards), screenResultsCx(), int(y),
                                    rs::magenta, 20);
        y += 25 * k;
        // Left out when there is no save manager or it has no value to give. The cursor does not
        // move for it, so the mastery block starts at the same height either way.
        if (const std::optional<int64_t> total = saveManager != nullptr ? saveManager->GetRogueDataShards() : std::nullopt)
            ui::DrawUITextCenteredSized(dst, formatInto(buf, "Total Shards: %lld", (long long)*total), screenResultsCx(), int(y),
                                        {127, 0, 127, 255}, 17);
    }
    if (run != nullptr && runEndMasteryXPEarned > 0) {
        const int64_t before = runEndMasteryLevelBefore, after = runEndMasteryLevelAfter;
        const bool levelUp = before < after;
        const std::string_view name = rogue::GetArchetype(run->Archetype).Name;
        const double ym = y + 35 * k;
        if (levelUp) shapes::DrawRect(dst, screenResultsWithAlpha(A, 40), 0, ym - 10, screenResultsW(), 150);
        // Reaching level 10 wins over the level-up wording, so that last step reads MASTERED and
        // not "M9 TO M10".
        const std::string_view label =
            after >= 10 ? formatInto(buf, "%.*s MASTERED", int(name.size()), name.data())
            : levelUp   ? formatInto(buf, "%.*s M%lld TO M%lld", int(name.size()), name.data(), (long long)before,
                                 (long long)after)
                        : formatInto(buf, "%.*s M%lld", int(name.size()), name.data(), (long long)after);
        ui::DrawUITextCenteredSized(dst, label, screenResultsCx(), int(ym), A, 18);
        ui::DrawUITextCenteredSized(dst, formatInto(buf, "XP EARNED: +%lld", (long long)runEndMasteryXPEarned), screenResultsCx(),
                                    int(ym + 20 * k), A, 17);
        const double yb = ym + 38 * k, w = std::clamp(0.6 * screenResultsW(), 200.0, 560.0), bh = levelUp ? 16 : 10;
        // Stays full from level 10 on, where there is no next level to measure against.
        double f = 1;
        if (after < 10) {
            // Level n begins at 50 * n * n XP. At level 2 the span is 200 to 450, so 300 XP fills
            // (300 - 200) / 250 = 0.4 of the bar.
            const double lo = after <= 0 ? 0 : 50.0 * double(after * after), hi = 50.0 * double((after + 1) * (after + 1));
            // XP outside the level's span is clamped, so the bar can neither overrun its frame nor
            // get a negative width.
            f = lo >= hi ? 1 : std::clamp((double(runEndMasteryXPAfter) - lo) / (hi - lo), 0.0, 1.0);
        }
        ui::DrawProgressBar(dst, A, screenResultsW() / 2 - w / 2, yb, w, bh, f);
        // A glow over the filled part, 2 taller than the bar on both sides, with its alpha
        // swinging between 40 and 80.
        if (levelUp && f > 0)
            shapes::DrawRect(dst,
                             screenResultsWithAlpha(A, uint8_t((0.5 + 0.5 * std::sin(4 * runEndMasteryPulse)) * 40 + 40)),
                             screenResultsW() / 2 - w / 2, yb - 2, w * f, bh + 4);
        // The line under the bar keeps its 100 % top as it grows.
        y = yb + bh + 6 + ui::TextGrowth(16) / 2;
        // The percentage is cut, not rounded, so 99.9 % still reads 99 %. It gives way to the
        // larger block below after a level-up.
        if (!levelUp && after < 10) {
            ui::DrawUITextCenteredSized(dst, formatInto(buf, "%lld%% to next level", (long long)std::trunc(100 * f)), screenResultsCx(),
                                        int(y), {uint8_t(A.R / 2), uint8_t(A.G / 2), uint8_t(A.B / 2), A.A}, 16);
            y += 16;
        }
        if (levelUp) {
            y += 4;
            const double s = 0.5 + 0.5 * std::sin(3 * runEndMasteryPulse);
            shapes::DrawCircleFilled(dst, screenResultsWithAlpha(A, uint8_t(30 + 30 * s)), screenResultsW() / 2, y + 8, 60 + 20 * s);
            const uint8_t la = uint8_t((0.6 + 0.4 * std::sin(5 * runEndMasteryPulse)) * A.A);
            {
                // The bounds match the sine above, 0.6 ± 0.4 of the colour's alpha. The inner
                // braces end this object's life right after the heading, so the steady lines that
                // follow are outside it.
                const ui::PulsingText pulsing(0.2 * A.A, A.A);
                ui::DrawVaveText(dst, "LEVEL UP!", screenResultsWithAlpha(A, la),
                                 screenResultsW() / 2 - ui::MeasureVaveText("LEVEL UP!", 24) / 2, y - 4, 24, 2);
            }
            // The level's name under the heading as the heading's face stands,
            // taller than its size: at y + 28 where that leaves it clear.
            const double drop = std::max(0.0, (y - 4 + ui::VaveTextHeight(24) + 2 + ui::TextHeight(19) / 2) - (y + 28));
            // Its line parts from it by half of what each grows at a larger UI scale.
            const double below = (ui::TextGrowth(19) + ui::TextGrowth(17)) / 2;
            // Looks the level up by its number, not its position in the list. Without a match no
            // name is drawn, but y still moves on below, so the seed line keeps its place.
            for (const rogue::MasteryLevel& l : rogue::MasteryLevels(run->Archetype))
                if (l.Level == after) {
                    ui::DrawUITextCenteredSized(dst, l.Name, screenResultsCx(), int(y + 28 + drop), rs::white, 19);
                    ui::DrawUITextCenteredSized(dst, l.Desc, screenResultsCx(), int(y + 48 + drop + below), A, 17);
                }
            y += 48 + drop + below;
        }
    }
    if (run != nullptr) {
        y += 35;
        const std::string_view seed = seedCopiedTimer > 0
                                          ? std::string_view("Seed copied!")
                                          : formatInto(buf, "Seed: %lld  [C to copy]", (long long)run->Seed);
        ui::DrawUITextCenteredSized(dst, seed, screenResultsCx(), int(y),
                                    seedCopiedTimer > 0 ? rs::green : ui::RGBA{0, 127, 127, 255},
                                    ui::FitUIFontSize(seed, screenResultsW() - 40, 17, 8));
    }
    // Returns before the lift is updated, so on a tablet runCompleteLift is left as it was.
    if (game::IsTablet()) {
        drawTabletRunResultActions(dst);
        return;
    }
    // y already has the current lift taken off, so adding it back gives the unlifted overrun. On a
    // screen 720 high the limit is 674: an unlifted 700 sets the lift to 26, and next frame 26 +
    // 674 - 674 is 26 again. Without adding it back the lift would flip between 26 and 0.
    runCompleteLift = std::max(0.0, runCompleteLift + (y + 40) - (screenResultsH() - 30 - 16));
    // Holds the prompt on screen even in the frame where an overrun is first found and the rest
    // has not yet been raised.
    const double yp = std::min(y + 40, screenResultsH() - 30 - 16) - 6;
    const auto [src, family] = promptSource();
    const double w4 = prompts::InlineWidth(prompts::ActionContinue, "RETURN", src, family, 30);
    if (!ouroborosAvailable) {
        prompts::DrawInline(dst, prompts::ActionContinue, "RETURN", src, family, screenResultsCx() - w4 / 2, yp, 30, rs::cyan);
        return;
    }
    // The label names the chain about to start: a stored 2 offers CHAIN 3, while zero or no save
    // manager gives the first-time wording.
    const int64_t chain = saveManager != nullptr ? saveManager->GetRogueOuroborosAsc() : 0;
    const std::string_view label = chain <= 0 ? std::string_view("CONTINUE (+1 ASC)")
                                              : formatInto(buf, "CONTINUE — CHAIN %lld", (long long)(chain + 1));
    const ui::RGBA base = run != nullptr ? A : rs::amber;
    // The factor runs from 0.1 to 1.0, the same range handed to PulsingText below; keep the two in
    // step.
    const ui::RGBA c = screenResultsWithAlpha(base, uint8_t((0.55 + 0.45 * std::sin(3.2 * runEndMasteryPulse)) * base.A));
    const double w3 = prompts::InlineWidth(prompts::ActionBegin, label, src, family, 30);
    // Centres both prompts as one group with a gap of 40. Widths of 200 and 120 make 360, so the
    // first starts 180 left of centre and RETURN 60 right of it.
    const double x3 = screenResultsCx() - 0.5 * (w3 + w4 + 40);
    {
        const ui::PulsingText pulsing(0.1 * base.A, base.A);
        prompts::DrawInline(dst, prompts::ActionBegin, label, src, family, x3, yp, 30, c);
    }
    prompts::DrawInline(dst, prompts::ActionContinue, "RETURN", src, family, x3 + w3 + 40, yp, 30, rs::cyan);
}

}  // namespace hw::roguescene
