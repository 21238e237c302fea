/*
 * Lays out and draws the frame around the hub's pages: moving backdrop, waveform, fade veil,
 * sidebar and footer. The sidebar's static geometry is the shared base: rows are drawn and
 * hit-tested through the same rowY, and the footer, the veil and the page margin all start from
 * its width. Footer hints are cached as one string, then measured and broken into lines by the
 * same helpers for both the band's height and its drawing. The crystal counter moves one step per
 * draw, so its speed follows the frame rate. The waveform draws nothing until prepareWaveform has
 * succeeded.
 */
#include "internal/scenes/stageselect/hub_chrome.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "fmt/format.h"
#include "internal/core/log.hpp"
#include "internal/render/gridbg/gridbg.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/ui/surface.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {
namespace {

struct sidebarItem {
    TabGroup Group;
    const char* Label;
    RGBA Color;
};
// The index here is the row number given to rowY, and the loops below count five entries here and
// two in bottomItems. A new entry means changing those counts, the 5 that offsets the bottom rows
// and the separator's position.
constexpr sidebarItem topItems[] = {
    {GroupPlay, "PLAY", {0, 255, 255, 255}},
    {GroupArsenal, "ARMORY", {255, 0, 255, 255}},
    {GroupCodex, "CODEX", {0, 255, 100, 255}},
    {GroupMusic, "MUSIC", {180, 100, 255, 255}},
    {GroupExperimental, "EXPERIMENTAL", {255, 50, 200, 255}},
};
// CREDITS stays last, so hiding it shortens the list without leaving a hole above another row.
constexpr sidebarItem bottomItems[] = {
    {GroupOptions, "OPTIONS", {255, 80, 80, 255}},
    {GroupCredits, "CREDITS", {255, 100, 200, 255}},
};

// Tablet rows grow to the minimum touch size but never fall below 44.
double rowHeight() { return isTablet() ? std::max(44.0, minTouch()) : 44; }

// w is the sidebar's full width with the left safe inset, so the row itself spans w - x.
void drawItem(drovik::Image* dst, const hubSidebar::look& k, const sidebarItem& item, double y, double w) {
    const TabGroup g = item.Group;
    const std::string_view label = item.Label;
    const RGBA c = item.Color;
    const double time = k.time;
    double x = double(game::Layout().SafeInsetLeft), h = rowHeight();
    bool hov = ui::IsHovered(x, y, w - x, h);
    bool isActive = g == k.active;
    // Pressed wins over selected and selected over hover. The fill below ranks them differently: a
    // hovered active row takes the hover fill.
    uint8_t state = hov && k.leftDown ? ui::StatePressed
                    : isActive             ? ui::StateSelected
                    : hov                  ? ui::StateHover
                                           : ui::StateIdle;
    ui::SurfaceStyle st;
    st.Accent = c;
    // An active row is tinted with a sixth of its colour: PLAY's {0, 255, 255} gives {0, 42, 42}
    // at alpha 220.
    st.Fill = hov ? RGBA{30, 60, 90, 255} : isActive ? RGBA{uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), 220}
                                                     : RGBA{8, 12, 20, 255};
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.Time = time;
    auto inner = ui::DrawSurface(dst, x, y, w - x, h, st);
    if (isActive && k.padCursor) ui::DrawFocusFrame(dst, c, x, y, w - x, h, time);
    bool bright = isActive || hov;
    RGBA sq = bright ? c : RGBA{uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), c.A};
    shapes::DrawRect(dst, sq, inner.X + 18, inner.Y + inner.H / 2 - 4, 8, 8);
    RGBA lc = bright ? RGBA{255, 255, 255, 255} : RGBA{127, 127, 127, 255};
    double th = ui::MeasureText(label, 18).second;
    ui::DrawUITextSized(dst, label, int(inner.X + 38), int(inner.Y + (inner.H - th) / 2), 18, lc);
}

// Each hint begins with the separator, so it can be appended to the common hints and footerLine
// can break before it. Tabs without a case add nothing.
const char* tabHint(Tab t) {
    switch (t) {
    case 0: return "  |  [E] Endless  |  [PgUp/PgDn] Scroll";
    case 1: return "  |  [Enter] View Skills";
    case 2: return "  |  [R] Refund All";
    case 3: return "  |  [Enter] Start Trial";
    case 4: return "  |  [Enter] Toggle Option";
    case 5: return "  |  [Up/Down] Navigate  |  [1/2/3] Section";
    case 6: return "  |  [Up/Down] Navigate";
    case 7: return "  |  [Up/Down] Select  |  [Enter] Play  |  [Space] Pause  |  [/] Prev/Next";
    case 9: return "  |  [N] New  |  [Enter] Play  |  [E] Edit";
    case 10: return "  |  [H] Host  |  [J] Join";
    case 11: return "  |  Thank you for playing!";
    case 12: return "  |  [Enter] Start Run";
    case 13: return "  |  [PgUp/PgDn] Scroll";
    case 15: return "  |  [Up/Down] Select  |  [Enter] Activate";
    case 16: return "  |  [Up/Down] Select  |  [Enter] Watch  |  [Del] Delete  |  [Left/Right] Page";
    case 17: return "  |  Type file path  |  [Enter] Analyze  |  [Enter] Play";
    case 18: return "  |  [Up/Down] Select Level  |  [Enter] Start Escalation";
    case 20: return "  |  [Up/Down] Select  |  [Enter] Inspect";
    case 21: return "  |  [Up/Down] Select  |  [Enter] Practice";
    default: return "";
    }
}
}  // namespace

// Labels wider than the minimum push the sidebar out: 38 is the label's offset in drawItem and 14
// the room after it, so a label 150 wide gives 202. CREDITS is measured even while hidden, which
// keeps the width steady when its row appears.
double sidebarBaseWidth() {
    double w = isTablet() ? 140 : 188;
    for (const auto& i : topItems) w = std::max(w, ui::MeasureText(i.Label, 18).first + 38 + 14);
    for (const auto& i : bottomItems) w = std::max(w, ui::MeasureText(i.Label, 18).first + 38 + 14);
    return w;
}

double hubSidebar::width() { return sidebarBaseWidth() + double(game::Layout().SafeInsetLeft); }

// The qualifier is needed: a plain rowHeight() here would find this member and call itself without
// end.
double hubSidebar::rowHeight() { return stageselect::rowHeight(); }

// Centres the rows between the top inset and the space kept for BACK. With 44-high rows, credits
// shown, no insets and a screen 720 high, the rows take 48 * 7 - 4 + 12 = 344 and BACK 84, so row
// 0 starts at (720 - 84 - 344) / 2 = 146 and row 5 at 146 + 240 + 12 = 398.
double hubSidebar::rowY(int row, bool credits) {
    auto& l = game::Layout();
    double h = rowHeight();
    int n = 5 + (credits ? 2 : 1);
    double rows = (h + 4) * n - 4 + 12;
    double back = std::max(60.0, 40 + h);
    double top = double(l.SafeInsetTop);
    // On a screen too short for the rows the offset stops at 0, so the list starts at the top
    // inset instead of above it.
    double y0 = top + std::max(0.0, ((screenH() - double(l.SafeInsetBottom)) - top - back - rows) / 2);
    return y0 + (rowHeight() + 4) * row + (row >= 5 ? 12 : 0);
}

game::UIRect hubSidebar::groupRow(TabGroup g, bool credits) {
    double x = double(game::Layout().SafeInsetLeft);
    for (int i = 0; i < 5; ++i) {
        if (topItems[i].Group == g) return {x, rowY(i, credits), width() - x, rowHeight()};
    }
    for (int k = 0; k < 2; ++k) {
        if (bottomItems[k].Group == g) return {x, rowY(5 + k, credits), width() - x, rowHeight()};
    }
    return {};
}

// Tests y alone, so the caller has to check x. Both edges of a row count as inside, while the gaps
// between rows give nullopt.
std::optional<TabGroup> hubSidebar::groupAt(double y, bool credits) {
    double h = rowHeight();
    for (int i = 0; i < 5; ++i) {
        double ry = rowY(i, credits);
        if (y >= ry && y <= ry + h) return topItems[i].Group;
    }
    for (int k = 0; k < 2; ++k) {
        // A hidden CREDITS row must not answer, though rowY would still give it a position.
        if (bottomItems[k].Group == GroupCredits && !credits) continue;
        double ry = rowY(5 + k, credits);
        if (y >= ry && y <= ry + h) return bottomItems[k].Group;
    }
    return std::nullopt;
}

void hubSidebar::draw(drovik::Image* dst, const look& k, SaveManager* m) {
    auto& l = game::Layout();
    const double time = k.time;
    double w = width(), h = rowHeight(), y0 = rowY(0, k.credits);
    ui::SurfaceStyle panel;
    panel.Accent = {40, 60, 90, 200};
    panel.Fill = {8, 12, 20, 255};
    panel.Elevation = ui::SurfaceRaised;
    panel.Time = time;
    // The panel starts at x 0 and so fills the left inset too; it goes first because everything
    // after is drawn over it.
    ui::DrawSurface(dst, 0, 0, w, screenH(), panel);
    for (int i = 0; i < 5; ++i) drawItem(dst, k, topItems[i], rowY(i, k.credits), w);
    // The line runs through the extra 12 between the lists: with row 0 at 146 and 44-high rows it
    // lies at 392, between row 4's end at 382 and row 5's start at 398.
    shapes::DrawLine(dst, {40, 60, 90, 80}, 14, y0 + 5 * (h + 4) + 6, w - 14, y0 + 5 * (h + 4) + 6, 1);
    for (int b = 0; b < 2; ++b) {
        if (bottomItems[b].Group == GroupCredits && !k.credits) continue;
        drawItem(dst, k, bottomItems[b], rowY(5 + b, k.credits), w);
    }
    if (k.back) {
        // BACK is placed up from the bottom inset, independent of the rows; rowY's own allowance
        // is what moves the list up to make room.
        double bx = 14 + double(l.SafeInsetLeft), by = screenH() - double(l.SafeInsetBottom) - std::max(100.0, 30 + h);
        double bw = w - double(l.SafeInsetLeft) - 28;
        RGBA gc = k.activeColor;
        bool hov = ui::IsHovered(bx, by, bw, h);
        uint8_t state = hov && k.leftDown ? ui::StatePressed : hov ? ui::StateHover : ui::StateIdle;
        auto face = ui::DrawControlSurface(dst, bx, by, bw, h, gc, state, time);
        // Not hovered, its group's colour dimmed: halved, or as little less
        // than that as reads at 3:1 on the control's face.
        RGBA lc = hov ? gc : ui::ScaledToContrast(gc, 0.5, ui::ControlFaceIdle(), 3);
        ui::DrawUITextCenteredSized(dst, "BACK", int(face.X + face.W / 2), int(face.Y + face.H / 2), lc, 18);
    }
    count.draw(dst, m);
}

// Returns a reference to the cached text, which a later call with another key overwrites, so copy
// it if it must last.
const std::string& hubFooter::hints(bool grid, Tab activeTab, bool single, bool runActive) const {
    // Grid keys start at -2 (tab 0 gives -2, tab 3 gives -5), clear of the tabs' own numbers and
    // of the -1 that refresh() sets to force a rebuild.
    int k = grid ? -activeTab - 2 : activeTab;
    const bool resume = !grid && activeTab == TabRogue && runActive;
    if (resume) k = 1000 + activeTab;  // Enter resumes, as the primary button says
    if (k == key) return text;
    key = k;
    text.clear();
    if (grid) {
        text = "[ESC] Back  |  [TAB] Next Tab  |  [Arrows] Select  |  [Enter] Open";
        return text;
    }
    text = single ? "[ESC] Back  |  [TAB] Next Tab  |  [D] Daily"
                  : "[ESC] Back  |  [TAB] Next Tab  |  [L2/R2] Sub-Tab  |  [D] Daily";
    text += resume ? "  |  [Enter] RESUME RUN" : tabHint(activeTab);
    return text;
}

// Without a save manager the target is 0, and a figure already shown counts down to it.
void crystalCounter::draw(drovik::Image* dst, SaveManager* saveManager) {
    double target = saveManager != nullptr ? double(saveManager->GetCrystals()) : 0;
    // From exactly 0 the figure jumps to the target, so a loaded profile does not count up from
    // nothing. The same happens to the first gain after the count has reached 0.
    if (display == 0 && target > 0) {
        display = target;
    } else if (display != target) {
        // Each frame covers 8% of the gap but at least 1, or the approach would never finish: from
        // 100 toward 200 it shows 108, then 115.36.
        double step = 0.08 * (target - display);
        if (std::abs(step) < 1) step = step < 0 ? -1 : 1;
        double next = display + step;
        // Stopping at the target makes the two values exactly equal, which ends the counting
        // state; overshooting would make the figure swing around it.
        if ((step > 0 && next > target) || (step < 0 && next < target)) next = target;
        display = next;
    }
    bool counting = display != target;
    auto whole = int64_t(display);
    // The text is formatted again only when the whole number changes; cached starts at -1, so a
    // count of 0 is formatted too.
    if (whole != cached) {
        cached = whole;
        label.clear();
        fmt::format_to(std::back_inserter(label), "{}", whole);
    }
    double top = double(game::Layout().SafeInsetTop);
    // Above 100 % the icon grows as the figure does, its left edge kept, and
    // stays beside the figure's middle; the figure keeps its gap from it.
    const double g = ui::TextGrowth(18), k = 1 + g / (1.2 * 18), widen = (k - 1) * 10;
    ui::DrawCrystalIconAlpha(dst, 255, 26 + widen, top + 25 + g / 2, (counting ? 12 : 10) * k);
    ui::DrawUITextSized(dst, label, int(40 + 2 * widen), int(top + 16), 18,
                        counting ? RGBA{255, 255, 255, 255} : RGBA{185, 240, 255, 255});
}

// Moves only the value; the label follows at the next draw. Without a save manager the figure
// stays as it was.
void crystalCounter::settle(SaveManager* m) {
    if (m != nullptr) display = double(m->GetCrystals());
}

// Both are defined here because the header only declares WaveformShader and LineBatch, and
// unique_ptr needs the complete types to destroy them.
hubChrome::hubChrome() = default;
hubChrome::~hubChrome() = default;

void hubChrome::drawBackdrop(drovik::Image* dst, double time) {
    constexpr RGBA gridLine{15, 25, 40, 255};
    double W = screenW(), H = screenH();
    if (!gridBatch) gridBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(100));
    // The grid shifts by 10 per unit of time and wraps at its spacing of 60, so the jump back
    // cannot be seen: time 7 gives 10, with lines at -10, 50, 110.
    double d = std::fmod(10 * time, 60.0);
    // When DrawSnapped returns false, the same grid is drawn line by line through the batch.
    if (!gridbg::DrawSnapped(dst, gridLine, 60, d, 0)) {
        gridBatch->Reset();
        auto add = [&](double x1, double y1, double x2, double y2) {
            // A refused line means the batch has to be drawn and emptied first; the line is then
            // added again so it is not lost.
            if (!gridBatch->Add(gridLine, x1, y1, x2, y2, 1)) {
                gridBatch->Draw(dst);
                gridBatch->Reset();
                gridBatch->Add(gridLine, x1, y1, x2, y2, 1);
            }
        };
        for (double x = -d; x < W + 60; x += 60) add(x, 0, x, H);
        for (double y = 0; y < H; y += 60) add(0, y, W, y);
        gridBatch->Draw(dst);
        gridBatch->Reset();
    }
    for (int i = 0; i < 3; ++i) {
        shapes::DrawShape(dst, i, {30, 50, 70, 80}, false, W - 150 + 30 * i,
                          H / 2 + 200 + 80 * std::sin(i + 0.3 * time), 20, 0.2 * time + i, 2);
    }
}

// A failure leaves the pointer empty, so the next call tries again and logs again.
void hubChrome::prepareWaveform() {
    if (waveform) return;
    if (auto w = shapes::NewWaveformShader(); w) {
        waveform = std::move(*w);
    } else {
        log::Printf("Warning: could not init waveform shader: %v", w.error());
    }
}

void hubChrome::drawWaveform(drovik::Image* dst, AudioManager* audio, bool frozen, double time) {
    if (audio == nullptr) {
        log::Print("[WAVEFORM] stageselect: audioManager is nil");
        return;
    }
    if (!waveform) {
        log::Print("[WAVEFORM] stageselect: waveformShader is nil");
        return;
    }
    // A frozen clock passes null in place of the live samples.
    waveform->Draw(dst, frozen ? nullptr : audio->Waveform(), time);
}

void hubChrome::drawWaveformIn(drovik::Image* dst, AudioManager* audio, double time, double x, double y, double w,
                               double h) {
    // Unlike drawWaveform, this returns without logging and also stops when the audio has no
    // waveform to give.
    if (!waveform || audio == nullptr || audio->Waveform() == nullptr) return;
    waveform->DrawRect(dst, audio->Waveform(), time, x, y, w, h);
}

void hubChrome::drawFade(drovik::Image* dst, double alpha, double listTop) {
    if (alpha >= 0.99) return;
    double a = std::clamp(alpha, 0.0, 1.0);
    double x = stageSelectUsesPhoneLayout() ? 0 : hubSidebar::width();
    // Cubing thins the veil quickly: alpha 0 gives opacity 220, and alpha 0.5 gives 220 * 0.125,
    // cut to 27.
    double k = (1 - a) * (1 - a) * (1 - a);
    const double h = screenH() - 35 - (listTop - 5);
    ui::FlushReadableRegion(dst, x, listTop - 5, screenW() - x, h);  // the page's queued text fades in with it
    shapes::DrawRect(dst, {10, 12, 20, uint8_t(220 * k)}, x, listTop - 5, screenW() - x, h);
}

namespace {

// The text keeps 16 free on both sides, between the sidebar and the right safe inset.
double footerTextWidth() {
    auto& l = game::Layout();
    return screenW() - double(l.SafeInsetRight) - (hubSidebar::width() + 16) - 16;
}

// The next line of the hints from 'from': as many whole hints as fit in maxW
// (at least one), and where the line after it starts.
std::pair<std::string_view, size_t> footerLine(std::string_view text, size_t from, double maxW, double size) {
    constexpr std::string_view sep = "  |  ";
    // For "A  |  B  |  C" from 0, if only two hints fit, this gives "A  |  B" and 12, where C
    // starts; the separator at the break is dropped.
    size_t end = text.find(sep, from);
    if (end == std::string_view::npos) return {text.substr(from), text.size()};
    for (;;) {
        const size_t next = text.find(sep, end + sep.size());
        const size_t stop = next == std::string_view::npos ? text.size() : next;
        // The first hint is accepted before any measuring, so each call moves forward and the
        // callers' loops end even when one hint is wider than maxW.
        if (ui::MeasureText(text.substr(from, stop - from), size).first > maxW) break;
        end = stop;
        if (stop == text.size()) return {text.substr(from), text.size()};
    }
    return {text.substr(from, end - from), end + sep.size()};
}

// The hints grow with the UI scale as far as one line still holds them.
double footerSize(std::string_view text, double maxW) { return grownToFit(text, 18, maxW); }

}  // namespace

double hubFooterHeight(std::string_view hints) {
    const double maxW = footerTextWidth(), size = footerSize(hints, maxW);
    if (ui::MeasureText(hints, size).first <= maxW) return 35;
    int lines = 0;
    for (size_t at = 0; at < hints.size(); ++lines) at = footerLine(hints, at, maxW, size).second;
    return 35 + double(std::max(0, lines - 1)) * ui::MeasureText("|", size).second;
}

void hubChrome::drawFooter(drovik::Image* dst, const std::string& text) {
    auto& l = game::Layout();
    double sw = hubSidebar::width(), W = screenW();
    const double h = hubFooterHeight(text);
    double top = screenH() - double(l.SafeInsetBottom) - h;
    shapes::DrawRect(dst, {5, 10, 20, 255}, sw, top, W - sw, h);
    shapes::DrawLine(dst, {40, 60, 90, 200}, sw, top, W, top, 1);
    const double maxW = footerTextWidth(), size = footerSize(text, maxW);
    // The exact comparison holds because a single line adds nothing to 35. A lone hint too wide to
    // break also lands here and is truncated.
    if (h == 35) {
        auto shown = ui::TruncateUIText(text, maxW, size);
        double th = ui::MeasureText(shown, size).second;
        ui::DrawUITextSized(dst, shown, int(sw + 16), int(top + (35 - th) / 2), size, {255, 255, 255, 255});
        return;
    }
    // One line a row of whole hints, the rows centred in the band as one block.
    const double lh = ui::MeasureText("|", size).second;
    // Half the spare room of a one-line band goes above the first row, and the same is left under
    // the last: with rows 22 high, 6.5 + 3 * 22 + 6.5 fills 79.
    double y = top + (35 - lh) / 2;
    for (size_t at = 0; at < text.size(); y += lh) {
        const auto [line, next] = footerLine(text, at, maxW, size);
        // Truncation matters only for a row holding one hint wider than maxW, since footerLine
        // fits the others.
        ui::DrawUITextSized(dst, ui::TruncateUIText(line, maxW, size), int(sw + 16), int(y), size,
                            {255, 255, 255, 255});
        at = next;
    }
}

double desktopContentMargin() {
    if (stageSelectUsesPhoneLayout()) return double(game::Layout().SafeInsetLeft) + 20;
    return hubSidebar::width() + 12;
}

// Phones take one and a half touch sizes but at least 118. Elsewhere only the first term follows
// the UI scale: at 100 it is 43.2, giving 123.2 on a desktop, or 147.2 on a tablet with a touch
// size of 48.
double getActualCardHeight() {
    auto& l = game::Layout();
    double m = double(l.MinTouchSize);
    if (stageSelectUsesPhoneLayout()) return std::max(118.0, std::ceil(1.5 * m));
    double p = ui::UIScalePercent();
    double b = l.screenClass == game::ScreenClassTablet ? std::max(40.0, 16 + m) : 40;
    return p * 18 / 100 * 1.2 * 2 + 20 + 20 + b;
}

}  // namespace hw::stageselect
