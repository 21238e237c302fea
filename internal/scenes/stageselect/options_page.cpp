// The OPTIONS landing grid, the options page as drawn and driven, the
// progress reset dialog, and the raised control surface the hub's panels share.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include <fmt/format.h>

#include "fork/drovik/keys.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/options.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/ui.hpp"
#include "internal/ui/widgets.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA optionsPageSteel{60, 80, 100, 255}, optionsPageDarkFace{8, 12, 20, 255}, cardFace{20, 30, 45, 200}, optionsPagePaneFace{10, 15, 25, 230};

// Scales the alpha and leaves the colour alone. The product is clamped before it is narrowed to a
// byte, so a factor above 1 stops at 255 instead of wrapping; 255 at 0.55 gives 140.25, stored as
// 140.
RGBA optionsPageAlpha(RGBA c, double f) {
    c.A = uint8_t(std::clamp(double(c.A) * f, 0.0, 255.0));
    return c;
}

constexpr double tau = 2 * std::numbers::pi;

void iconOptVideo(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    double w = 1.5 * s, H = 1.05 * s, top = y - 0.645 * s, l = x - w / 2;
    shapes::DrawRectOutline(d, c, l, top, w, H, 2);
    shapes::DrawLine(d, c, x, top + H, x, top + H + 0.26 * s, 2);
    shapes::DrawLine(d, c, x - 0.4 * s, top + H + 0.26 * s, x + 0.4 * s, top + H + 0.26 * s, 2);
    // p is a sawtooth that runs from 0 to 1 over two units of t and then jumps back. It carries
    // the scan line from 12% to 88% of the screen height, so the line stays clear of the frame.
    double p = t / 2 - std::floor(t / 2), sy = top + 0.12 * H + p * 0.76 * H;
    shapes::DrawLine(d, optionsPageAlpha(c, 0.55), l + 3, sy, l + w - 3, sy, 1.5);
}
void iconOptGraphics(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    double px[] = {x, x + 0.75 * s, x, x - 0.75 * s}, py[] = {y - s, y, y + s, y};
    // The modulo joins the last corner back to the first, which closes the diamond.
    for (int i = 0; i < 4; ++i) shapes::DrawLine(d, c, px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 2);
    shapes::DrawLine(d, optionsPageAlpha(c, 0.5), x, y - s, x, y + s, 1);
    shapes::DrawLine(d, optionsPageAlpha(c, 0.5), x - 0.75 * s, y, x + 0.75 * s, y, 1);
    // The dot follows an ellipse wider than the diamond, with radii 1.05 s and 0.5 s, so it passes
    // outside the left and right corners and crosses the body above and below the centre.
    shapes::DrawCircleFilled(d, optionsPageAlpha(c, 0.85), x + 1.05 * s * std::cos(1.4 * t), y + 0.5 * s * std::sin(1.4 * t), 2);
}
void iconOptAudio(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    for (int i = 0; i < 5; ++i) {
        // The sine is remapped to 0..1, so a bar's height swings between 0.45 s and 1.05 s. The
        // 0.7 turn offset per bar keeps neighbours out of step.
        double h = (0.45 + 0.6 * (0.5 + 0.5 * std::sin(tau * (1.1 * t + 0.7 * i)))) * s;
        // Bars grow upward from a fixed foot at y + 0.85 s, because the height is subtracted from
        // the top edge. Five bars spaced 0.52 s apart and 0.28 s wide span -1.18 s to +1.18 s,
        // which centres them on x.
        shapes::DrawRect(d, optionsPageAlpha(c, 0.85), x - 1.18 * s + i * 0.52 * s, y + 0.85 * s - h, 0.28 * s, h);
    }
    shapes::DrawLine(d, c, x - s, y + 0.95 * s, x + s, y + 0.95 * s, 2);
}
void iconOptGame(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    // Two outlined rectangles with swapped width and height share a centre at x - 0.45 s and form
    // a cross. The lower circle's alpha pulses between 0.55 and 1 while the upper one stays
    // steady.
    shapes::DrawRectOutline(d, c, x - 0.45 * s - 0.38 * s, y - 0.19 * s, 0.76 * s, 0.38 * s, 2);
    shapes::DrawRectOutline(d, c, x - 0.45 * s - 0.19 * s, y - 0.38 * s, 0.38 * s, 0.76 * s, 2);
    shapes::DrawCircleOutline(d, c, x + 0.62 * s, y - 0.3 * s, 0.2 * s, 2);
    shapes::DrawCircleOutline(d, optionsPageAlpha(c, 0.55 + 0.45 * (0.5 + 0.5 * std::sin(tau * 1.3 * t))), x + 0.64 * s,
                              y + 0.32 * s, 0.2 * s, 2);
}
void iconOptAccess(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    // k mirrors the three segments above and below the centre line, giving the two lids of an eye.
    // The pupil's radius then breathes between 0.1 s and 0.15 s.
    for (double k : {-1.0, 1.0}) {
        double m = 0.55 * s * k;
        shapes::DrawLine(d, c, x - s, y, x - 0.25 * s, y - m, 2);
        shapes::DrawLine(d, c, x - 0.25 * s, y - m, x + 0.25 * s, y - m, 2);
        shapes::DrawLine(d, c, x + 0.25 * s, y - m, x + s, y, 2);
    }
    shapes::DrawCircleOutline(d, c, x, y, 0.32 * s, 2);
    shapes::DrawCircleFilled(d, c, x, y, (0.1 + 0.05 * (0.5 + 0.5 * std::sin(tau * 0.9 * t))) * s);
}
void iconOptSystem(drovik::Image* d, double x, double y, double s, double t, RGBA c) {
    shapes::DrawCircleOutline(d, c, x, y, 0.62 * s, 2);
    shapes::DrawCircleOutline(d, optionsPageAlpha(c, 0.7), x, y, 0.26 * s, 1.5);
    for (int i = 0; i < 8; ++i) {
        // Eight teeth sit 45 degrees apart, and adding 0.5 t to the angle turns them together.
        // They start at the outer ring's radius, 0.62 s, so they stay attached to it as they spin.
        double a = 0.5 * t + i * std::numbers::pi / 4;
        shapes::DrawLine(d, c, x + 0.62 * s * std::cos(a), y + 0.62 * s * std::sin(a), x + 0.92 * s * std::cos(a),
                         y + 0.92 * s * std::sin(a), 2.5);
    }
}

}  // namespace

// Builds the cards once, on the first call, and hands out the same vector afterwards, so callers
// may hold the reference. The grid's layout, hit test and drawing all read this one list.
const std::vector<gridCardDef>& optionsCards() {
    static const std::vector<gridCardDef> cards = [] {
        constexpr RGBA tabRed{255, 80, 80, 255};
        struct row {
            std::string_view label, desc;
            void (*icon)(drovik::Image*, double, double, double, double, RGBA);
        };
        const row rows[] = {
            {"VIDEO", "Display, resolution, and the graphics preset. The settings most players touch.", iconOptVideo},
            {"GRAPHICS", "Quality and post-processing detail. Presets manage these unless you want the knobs.",
             iconOptGraphics},
            {"AUDIO", "Output device and volume for music and effects.", iconOptAudio},
            {"GAME", "Gameplay feedback, cursor, haptics, and keybindings.", iconOptGame},
            {"ACCESSIBILITY", "Text scale, high contrast, colorblind assistance, and photosensitivity protection.",
             iconOptAccess},
            {"SYSTEM", "Diagnostics and save management.", iconOptSystem},
        };
        std::vector<gridCardDef> out;
        // The bound is written by hand and has to match the number of rows above.
        for (int i = 0; i < 6; ++i) {
            gridCardDef c;
            // A card's position in the table becomes its SubIndex, which optionsGridDrillIn
            // matches against the tab entries. Reordering the rows therefore changes which page a
            // card opens, not just where it is drawn.
            c.Tab = TabOptions, c.SubIndex = i, c.Label = rows[i].label, c.Description = rows[i].desc;
            c.Color = tabRed, c.IconFunc = rows[i].icon;
            out.push_back(std::move(c));
        }
        return out;
    }();
    return cards;
}

namespace {

// The adjustable options step with Left and Right; the rest leave for DAILY on Left.
bool adjustable(Option o) {
    switch (o) {
    case 0: case 5: case 6: case 8: case 15: case 21: case 22: case 23: case 25: case 26: case 31: case 33: case 34:
        return true;
    default: return false;
    }
}
// Options 22 and 23 do step with the keys, but a click on them sets the level from the pointer's
// position. Leaving them out here lets handleOptionClick reach its slider branch for them.
bool clickSelector(Option o) { return o != 22 && o != 23 && adjustable(o); }

}  // namespace

// ---- Control surfaces ----

uint8_t panelControlState(bool leftDown, bool enabled, bool selected, bool active, double x, double y, double w,
                          double h) {
    if (!enabled) return ui::StateDisabled;
    bool hovered = ui::IsHovered(x, y, w, h);
    if (!ui::HoverInteractionsSuppressed() && hovered && leftDown) return ui::StatePressed;
    if (active) return ui::StateFocused;
    if (selected) return ui::StateSelected;
    return hovered ? ui::StateHover : ui::StateIdle;
}

// Returns the rectangle that DrawSurface reports rather than the one passed in. Callers place
// their label in the returned one, so the text follows the face when the surface draws it in a
// different state.
ui::SurfaceRect drawPanelControlSurface(drovik::Image* dst, bool leftDown, double time, RGBA accent, bool enabled,
                                        bool selected, bool active, double x, double y, double w, double h, RGBA face,
                                        uint8_t trim) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = ui::SurfaceRaised;
    st.State = panelControlState(leftDown, enabled, selected, active, x, y, w, h);
    st.AccentSide = trim, st.Depth = 4, st.Time = time;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

// Suppressed hover also blocks the pressed look, so holding the button over an open list or dialog
// does not push in the cards beneath it. A missing input object reads as not pressed.
bool Scene::stageSurfacePressed(bool hovered) const {
    if (ui::HoverInteractionsSuppressed() || !hovered) return false;
    return in != nullptr && in->LeftDown();
}

ui::SurfaceRect Scene::drawStagePanelControlSurface(drovik::Image* dst, RGBA accent, bool enabled, bool selected,
                                                    bool active, double x, double y, double w, double h, RGBA face,
                                                    uint8_t trim) {
    return drawPanelControlSurface(dst, in != nullptr && in->LeftDown(), time, accent, enabled, selected, active, x, y,
                                   w, h, face, trim);
}

// The options tab carries out the activation itself and returns a request for the two cases that
// need something the scene owns: the bindings tab and the remote log editor. A new request kind
// needs a case here to have an effect.
void Scene::activateOption(Option o) {
    switch (optionsTab.activate(o)) {
    case optionsRequest::bindings: bindingsTab.open(); break;
    case optionsRequest::remoteLog: openRemoteLogEditor(); break;
    case optionsRequest::none: break;
    }
}

// The cast gives null when there is no audio manager or when it does not implement optionsVolume,
// so adjust has to be ready for a null volume target.
void Scene::adjustOption(int step) { optionsTab.adjust(step, dynamic_cast<optionsVolume*>(audioManager)); }

// ---- Landing grid ----

void Scene::updateOptionsGrid() {
    const auto& cards = optionsCards();
    // The rectangles are recomputed before the hit test, so it never works on those of an earlier
    // window size. The column choice, 3 for the six cards here, must stay the same as in
    // drawOptionsGrid or clicks would land on the wrong card.
    computeGridLayoutInto(modeGridRects, cards, cards.size() > 4 ? 3 : 2);
    int i = updateModeGrid(cards, modeGridRects, optionsGridHover);
    if (i >= 0) optionsGridDrillIn(i);
}

void Scene::drawOptionsGrid(drovik::Image* dst) {
    const auto& cards = optionsCards();
    double ty = computeGridLayoutInto(modeGridRects, cards, cards.size() > 4 ? 3 : 2);
    drawModeGrid(dst, "OPTIONS", {255, 80, 80, 255}, optionsGridHover, ty, cards, modeGridRects);
}

// Ignores an index outside the card list before making a sound. The change of page lives in the
// callback given to armDrill, which captures the sub index by value because this function's locals
// may be gone when it runs.
void Scene::optionsGridDrillIn(int i) {
    const auto& cards = optionsCards();
    if (i < 0 || i >= int(cards.size())) return;
    playSound(SoundConfirm);
    int sub = cards[size_t(i)].SubIndex;
    armDrill([this, sub] {
        optionsGridMode = false;
        // The label comes from the tab entry that matches, not from the card, so the two texts may
        // differ. If no entry matches, the grid is closed but no sub tab is activated.
        for (const auto& e : tabGroups()[GroupOptions].entries) {
            if (e.tab == TabOptions && e.sub == sub) {
                activateSubTabInternal(e.tab, e.sub, e.label, true);
                break;
            }
        }
    });
}

void Scene::optionsGridDrillOut() {
    playSound(SoundCancel);
    armDrill([this] {
        optionsGridMode = true;
        // -1 means no card is hovered, so the card that was opened does not come back highlighted.
        // The zero fade alpha restarts the fade from nothing.
        optionsGridHover = -1;
        tabFadeAlpha = 0;
    });
}

// ---- The page ----

std::pair<double, double> Scene::desktopOptionsColumn() {
    int W = game::Layout().ScreenWidth;
    if (optionsTab.state().cachedPanelW == 0 || optionsTab.state().cachedPanelWForWidth != W) {
        bool phone = game::Layout().screenClass == game::ScreenClassPhone;
        double T = 0;
        for (int o = 0; o < OptionCount; ++o) {
            // Option 40 exists on phones alone. The drawing and click loops skip it the same way,
            // and one that did not would shift the rows after it.
            if (o == 40 && !phone) continue;
            const auto& d = optionCatalogue()[size_t(o)];
            T = std::max({T, ui::MeasureText(d.label, 18).first, ui::MeasureText(d.description, 18).first});
        }
        // Room for the 220 wide control column and 40 of padding is added to the widest text, then
        // capped at half the usable width. With a 1920 screen, a margin of 100 and text 700 wide,
        // 960 is cut to 880, and the column starts at 520.
        optionsTab.state().cachedPanelW = std::min(T + 220 + 40, (double(W) - desktopContentMargin() - 60) * 0.5);
        optionsTab.state().cachedPanelWForWidth = W;
    }
    return {(double(W) - optionsTab.state().cachedPanelW) * 0.5, optionsTab.state().cachedPanelW};
}

// Returns the top of the first heading and the row pitch. Rows shrink from 52 toward 34 to fit.
// With 442 of space, two headings and ten rows, the headings take 56 and the pitch becomes 38.6.
std::pair<double, double> Scene::optionsLayout() {
    double t0 = contentTop, H = screenH();
    double n = double(optionsTab.visibleOnPage(optionsSubTab).size());
    double c = double(optionsPageCategories(optionsSubTab, isDeveloper()).size());
    // The description pane begins 166 above the bottom of the screen (70 + 96), so taking off 178
    // keeps 12 clear above it. Headings are 26 high with a gap of 4 between categories, the same
    // figures drawOptionsContent steps by.
    double A = H - t0 - 178, G = c * 26 + (c - 1) * 4;
    double r = n > 0 ? std::min(52.0, (A - G) / n) : 52;
    r = std::max(r, 34.0);
    // Spare height is split evenly above and below the rows. When the 34 minimum makes them taller
    // than the space, the offset turns negative and max pins the list to contentTop, so it runs
    // over at the bottom instead of the top.
    return {std::max(t0, t0 + (A - (G + n * r)) * 0.5), r};
}

// r is the row pitch and k the width reserved for the control. The card is 6 shorter than the
// pitch, which leaves the gap between rows. Callers must pass the same x, w and k to
// handleOptionClick, since it recomputes the control's box from them.
void Scene::drawOptionCard(drovik::Image* dst, Option o, double x, double y, double w, double r, double k) {
    const auto& d = optionCatalogue()[size_t(o)];
    double h = r - 6;
    bool sel = o == optionsTab.state().selectedOption, hov = ui::IsHovered(x, y, w, h);
    ui::SurfaceStyle st;
    st.Accent = sel ? yellow : optionsPageSteel, st.Fill = cardFace, st.Elevation = ui::SurfaceRecessed;
    st.State = sel ? ui::StateSelected : hov ? ui::StateHover : ui::StateIdle;
    st.AccentSide = ui::AccentLeft, st.Depth = 3, st.Time = time;
    ui::DrawSurface(dst, x, y, w, h, st);
    auto label = ui::TruncateUIText(d.label, w - k - 20, 18);
    ui::DrawUITextInBox(dst, label.View(), white, x + 10, y, w - k - 20, h);
    // These match cl and u in handleOptionClick. With x 520, w 880 and k 220, the control starts
    // at 1170, is 210 wide and ends 20 short of the card's right edge.
    double cx = x + w - k - 10, cy = y + (h - 28) * 0.5, cw = k - 10;
    // Draws the raised face behind a control and returns its rectangle for the text. On a selected
    // card the control shows as focused even when the pointer is over it, and a press overrides
    // both.
    auto control = [&](RGBA accent, double bx, double bw) {
        ui::SurfaceStyle c;
        bool over = ui::IsHovered(bx, cy, bw, 28);
        c.Accent = accent, c.Fill = optionsPageDarkFace, c.Elevation = ui::SurfaceRaised, c.AccentSide = ui::AccentBottom;
        c.Depth = 4, c.Time = time;
        c.State = stageSurfacePressed(over) ? ui::StatePressed : sel ? ui::StateFocused : over ? ui::StateHover : ui::StateIdle;
        return ui::DrawSurface(dst, bx, cy, bw, 28, c);
    };
    switch (d.kind) {
    case optionKind::Button: {
        auto f = control(cyan, x + w - (k - 30) - 20, k - 30);
        ui::DrawUITextInBox(dst, optionsTab.buttonLabel(o, k - 42), white, f.X, f.Y, f.W, f.H);
        break;
    }
    case optionKind::Toggle: {
        auto flag = optionToggleFlag(o);
        // Missing settings, or an option without a flag, are shown as OFF instead of being
        // dereferenced.
        bool on = optionsTab.settings() != nullptr && flag && optionsTab.settings()->Flag(*flag);
        auto f = control(on ? green : red, x + w - 80, 70);
        ui::DrawUITextInBox(dst, on ? "ON" : "OFF", white, f.X, f.Y, f.W, f.H);
        break;
    }
    case optionKind::Volume: {
        bool hdr = o == 13 || o == 14;
        optValue key = o == 13 ? optValue::HDRBrightness : o == 14 ? optValue::HDRDarkness
                       : o == 22 ? optValue::MusicVolume : optValue::SFXVolume;
        int64_t v = optionsTab.settings() != nullptr ? optionsTab.settings()->Value(key) : 0;
        bool over = ui::IsHovered(cx, cy, cw, 28);
        RGBA col = sel ? yellow : over ? RGBA{35, 255, 255, 255} : cyan;
        // The two HDR values run from 0 to 200 and the volumes from 0 to 100. An HDR value of 100
        // therefore fills half the bar and meets the tick drawn at its middle, while the text
        // still prints the stored number, 100%.
        double scale = hdr ? 200 : 100;
        ui::DrawProgressBar(dst, col, cx, cy + 10, cw, 8, double(v) / scale);
        if (hdr) shapes::DrawRect(dst, over ? RGBA{130, 130, 150, 255} : RGBA{80, 80, 100, 255}, cx + cw / 2 - 1, cy + 8, 2, 12);
        if (sel) ui::DrawFocusFrame(dst, yellow, cx, cy, cw, 28, time);
        ui::DrawUITextInBox(dst, fmt::format("{}%", v), white, cx, cy, cw, 28);
        break;
    }
    case optionKind::Dropdown: {
        // Option 1 follows the resolution list, and any other dropdown follows the monitor list. A
        // third dropdown would need its own test here.
        bool open = o == 1 ? optionsTab.state().resDropdownOpen : optionsTab.state().monitorDropdownOpen;
        auto f = control(cyan, cx, cw);
        ui::DrawUITextInBox(dst, optionsTab.valueName(o), white, f.X + 6, f.Y, f.W - 52, f.H);
        ui::DrawUITextInBox(dst, open ? "CLOSE" : "OPEN", cyan, f.X + f.W - 46, f.Y, 46, f.H);
        break;
    }
    case optionKind::Selector: {
        auto f = control(yellow, cx, cw);
        RGBA ends = white;
        // The 20 wide ends mirror the end zones handleOptionClick uses for stepping down and up,
        // so both places have to change together.
        ui::DrawUITextInBox(dst, "-", ends, f.X, f.Y, 20, f.H);
        ui::DrawUITextInBox(dst, "+", ends, f.X + f.W - 20, f.Y, 20, f.H);
        ui::DrawUITextInBox(dst, optionsTab.valueName(o), white, f.X + 20, f.Y, f.W - 40, f.H);
        break;
    }
    }
}

// The face is 26 high, the amount the layout, drawing and click loops add for a heading. Developer
// and danger categories replace all three colours, and other styles keep the defaults.
void Scene::drawOptionsHeading(drovik::Image* dst, const optionsCategory& c, double x, double y, double w) {
    RGBA accent = optionsPageSteel, face = optionsPageDarkFace, text = yellow;
    if (c.style == optionsHeadingStyle::developer) accent = cyan, face = {0, 40, 60, 200}, text = cyan;
    if (c.style == optionsHeadingStyle::danger) accent = red, face = {60, 0, 0, 200}, text = red;
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentBottom;
    st.Depth = 3, st.Time = time;
    auto f = ui::DrawSurface(dst, x, y, w, 26, st);
    ui::DrawUITextInBox(dst, c.heading, text, f.X + 10, f.Y, f.W - 10, f.H);
}

void Scene::drawOptionsDescPane(drovik::Image* dst, Option o, double x, double y, double w, double h) {
    // The number is used as an index into the catalogue, so a value outside 0 to 40 leaves before
    // anything is drawn.
    if (o < 0 || o > 40) return;
    ui::SurfaceStyle st;
    st.Accent = cyan, st.Fill = optionsPagePaneFace, st.Elevation = ui::SurfaceRecessed, st.AccentSide = ui::AccentLeft;
    st.Depth = 3, st.Time = time;
    ui::DrawSurface(dst, x, y, w, h, st);
    ui::drawUITextTwinned(dst, optionCatalogue()[size_t(o)].label, yellow, x + 10, y + 8, 18);
    auto text = optionsTab.description(o);
    // The text starts below the title, whose line height follows the UI scale. At 100% that is 8 +
    // 21.6 + 6 = 35.6 down, leaving 50.4 of a 96 high pane for the description to be fitted into;
    // a larger scale leaves less.
    double top = y + 8 + ui::UIScalePercent() * 18.0 / 100 * 1.2 + 6;
    double size = ui::FitWrappedUIFontSize(text, w - 20, y + h - 10 - top, 18, 11);
    ui::DrawUITextWrapped(dst, text, {255, 255, 255, 220}, x + 10, top, w - 20, size);
}

bool Scene::optionsCompact() {
    return stageSelectUsesPhoneLayout() || game::Layout().screenClass == game::ScreenClassTablet;
}

// The 6 added to the touch size is the gap a card gives up, so the card itself is still at least
// minTouch high. The floor of 54 gives a card of 48.
double Scene::optionsCompactRow() const { return std::max(54.0, minTouch() + 6); }

// Has to add up the same heights as the compact drawing and click loops, because the drag limit
// comes from it. Unlike the desktop page, there is no extra gap between categories.
double Scene::phoneOptionsContentHeight() {
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    double r = optionsCompactRow(), h = 0;
    for (const auto& c : optionsPageCategories(optionsSubTab, isDeveloper())) {
        h += 26;
        for (Option o : c.options) h += o == 40 && !phone ? 0 : r;
    }
    return h;
}

void Scene::drawOptionsContentPhone(drovik::Image* dst) {
    bool overlay = optionsTab.overlayOpen();
    // Keeps the hover setting from before this call. While an overlay is open, hover is suppressed
    // so the cards below do not light up under it.
    hoverRestore restore{ui::HoverInteractionsSuppressed(), overlay};
    if (overlay) ui::SetHoverInteractionsSuppressed(true);
    UIRect P = phoneContentPanelBounds();
    // The 102 is the 96 high description pane plus a gap of 6. The control column takes 40% of the
    // panel, up to 200.
    double bottom = P.Y + P.H - 102, r = optionsCompactRow(), k = std::min(200.0, 0.4 * P.W);
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    if (drovik::Image* list = clipPhoneContent(dst, {P.X, P.Y, P.W, std::max(0.0, bottom - P.Y)}, optionsListView)) {
        double y = P.Y - scrollOffset;
        for (const auto& c : optionsPageCategories(optionsSubTab, isDeveloper())) {
            if (y + 26 > P.Y && y < bottom) drawOptionsHeading(list, c, P.X, y, P.W);
            y += 26;
            for (Option o : c.options) {
                if (o == 40 && !phone) continue;
                // Rows wholly outside the view are skipped, but y still advances for them so that
                // later rows keep their place.
                if (y + r > P.Y && y < bottom) drawOptionCard(list, o, P.X, y, P.W, r, k);
                y += r;
            }
        }
    }
    ui::ReadableRect pane{P.X, P.Y + P.H - 96, P.W, 96};
    // Text queued by the list is put down before the pane is painted, so that it cannot end up on
    // top of the pane.
    ui::FlushReadableRegions(dst, std::span(&pane, 1));
    drawOptionsDescPane(dst, optionsTab.state().selectedOption, P.X, P.Y + P.H - 96, P.W, 96);
    if (optionsTab.state().showRemoteLogEditor) {
        // The dialog is drawn with the earlier hover setting so its own controls can respond. The
        // guard is disarmed because the setting has already been put back.
        ui::SetHoverInteractionsSuppressed(restore.prev);
        restore.armed = false;
        drawRemoteLogDialog(dst);
    }
}

// Walks the rows with the same offsets as drawOptionsContentPhone, including the scroll position
// and the skip of option 40. Points over the description pane or above the panel are dropped
// first.
void Scene::handleOptionsClickPhone(int px, int py) {
    UIRect P = phoneContentPanelBounds();
    double bottom = P.Y + P.H - 102, r = optionsCompactRow(), k = std::min(200.0, 0.4 * P.W);
    if (py < int(P.Y) || py >= int(bottom)) return;
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    double y = P.Y - scrollOffset;
    for (const auto& c : optionsPageCategories(optionsSubTab, isDeveloper())) {
        y += 26;
        for (Option o : c.options) {
            if (o == 40 && !phone) continue;
            // Measures how much of the card is really on show, and a card cut down below the touch
            // size does not take the tap. With a touch size of 44 the row is 54 and the card 48,
            // so up to 4 of it may be scrolled out of view.
            double seen = std::min(y + r - 6, bottom) - std::max(y, P.Y);
            if (seen >= minTouch() && int(P.X) <= px && px <= int(P.X + P.W) && int(y) <= py &&
                py <= int(y + r - 6)) {
                optionsTab.state().selectedOption = o;
                handleOptionClick(o, px, P.X, P.W, k);
                return;
            }
            y += r;
        }
    }
}

void Scene::drawOptionsContent(drovik::Image* dst) {
    if (optionsCompact()) return drawOptionsContentPhone(dst);
    bool overlay = optionsTab.overlayOpen();
    hoverRestore restore{ui::HoverInteractionsSuppressed(), overlay};
    if (overlay) ui::SetHoverInteractionsSuppressed(true);
    auto [x, w] = desktopOptionsColumn();
    auto [y, r] = optionsLayout();
    Option focus = optionsTab.state().selectedOption;
    bool phone = game::Layout().screenClass == game::ScreenClassPhone, first = true;
    for (const auto& c : optionsPageCategories(optionsSubTab, isDeveloper())) {
        if (!first) y += 4;
        first = false;
        drawOptionsHeading(dst, c, x, y, w);
        y += 26;
        for (Option o : c.options) {
            if (o == 40 && !phone) continue;
            drawOptionCard(dst, o, x, y, w, r, 220);
            // Hover changes which description is shown but not the selection, so the keyboard's
            // place is kept when the pointer wanders over the page.
            if (ui::IsHovered(x, y, w, r - 6)) focus = o;
            y += r;
        }
    }
    double H = screenH(), W = screenW();
    drawOptionsDescPane(dst, focus, x, H - 70 - 96, w, 96);
    if ((optionsSubTab == 0 || optionsSubTab == 1) && optionsTab.settings() != nullptr &&
        optionsTab.settings()->Value(optValue::GraphicsPreset) == 3) {
        auto right = [&](std::string_view t, RGBA c, double ly) {
            // The text is measured first so that lines of different length all end 20 from the
            // right edge.
            ui::drawUITextTwinned(dst, t, c, W - 20 - ui::MeasureText(t, 10).first, ly, 10);
        };
        right("QUALITY preset — if frames drop:", yellow, H - 116);
        right("• lower Render Scale to 1.5×", white, H - 102);
        right("• or set Bloom Quality to Half-Res", white, H - 88);
    }
    if (optionsTab.liveGraphics() != nullptr) {
        auto t = fmt::format("Estimated GPU Memory: {:.0f} MB", optionsTab.liveGraphics()->EstimateVRAMUsageMB());
        ui::drawUITextTwinned(dst, t, white, W - 20 - ui::MeasureText(t, 10).first, H - 52, 10);
    }
    // Hover is restored before the lists and the dialog are drawn, as they need it for their own
    // rows and buttons. Drawing them last also puts them over the cards and the pane.
    ui::SetHoverInteractionsSuppressed(restore.prev);
    restore.armed = false;
    if (optionsTab.state().resDropdownOpen) drawResDropdownOverlay(dst);
    if (optionsTab.state().monitorDropdownOpen) drawMonitorDropdownOverlay(dst);
    if (optionsTab.state().showRemoteLogEditor) drawRemoteLogDialog(dst);
}

void Scene::handleOptionsClickDesktop(int px, int py) {
    auto [x, w] = desktopOptionsColumn();
    auto [top, r] = optionsLayout();
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    forEachDesktopOptionRow(optionsSubTab, phone, top, r, [&](Option o, double y) {
        // The top and bottom edges count as hits, but the 6 wide gap below a card does not. The
        // lambda reports true once a row has taken the click, after selecting it and passing it
        // on.
        if (int(x) > px || px > int(x + w) || int(y) > py || py > int(y + r - 6)) return false;
        optionsTab.state().selectedOption = o;
        handleOptionClick(o, px, x, w, 220);
        return true;
    });
}

// e is the pointer's distance into the control and u the control's width. With x 520, w 880 and k
// 220, the control covers 1170 to 1380. The caller has already made o the selected option.
void Scene::handleOptionClick(Option o, int px, double x, double w, double k) {
    double cl = x + w - k - 10, u = k - 10, e = double(px) - cl;
    // On that example, pixels 1170 to 1189 step down and 1361 to 1380 step up. The middle of the
    // control, and the label to its left, activate the option instead.
    if (clickSelector(o)) {
        bool inBox = cl <= px && px <= cl + u;
        if (inBox && e < 20) {
            adjustOption(-1);
        } else if (inBox && e > u - 20) {
            adjustOption(1);
        } else {
            activateOption(o);
        }
        return;
    }
    if (o == 13 || o == 14 || o == 22 || o == 23) {
        // A click on the label selects the row without moving the slider. One to the right of the
        // control is let through and clamps to the maximum.
        if (optionsTab.settings() == nullptr || px < int(cl)) return;
        bool hdr = o <= 14;
        double scale = hdr ? 200 : 100;
        // A click at 1275 is 105 into a width of 210, which gives 50 for a volume and 100 for an
        // HDR value. The inner clamp bounds the number before the cast to integer, and the outer
        // one then holds it to 0..scale.
        int64_t v = std::clamp<int64_t>(int64_t(std::clamp(e / u * scale, -1.0, scale + 1)), 0, int64_t(scale));
        if (o == 13) optionsTab.settings()->SetValue(optValue::HDRBrightness, v);
        if (o == 14) optionsTab.settings()->SetValue(optValue::HDRDarkness, v);
        if (o == 22) optionsTab.settings()->SetValue(optValue::MusicVolume, v);
        if (o == 23) optionsTab.settings()->SetValue(optValue::SFXVolume, v);
        // Saving the setting and applying it are separate steps. The live graphics object takes
        // the whole number, while the audio side takes a fraction, so 50 is passed as 0.5.
        if (auto* live = optionsTab.liveGraphics(); hdr && live != nullptr) {
            o == 13 ? live->SetHDRBrightness(v) : live->SetHDRDarkness(v);
        }
        if (auto* vol = dynamic_cast<optionsVolume*>(audioManager); !hdr && vol != nullptr) {
            o == 22 ? vol->SetMusicVolume(double(v) / 100) : vol->SetSFXVolume(double(v) / 100);
        }
        return;
    }
    activateOption(o);
}

// An open dialog takes the whole update. Otherwise the keys are handled first, then dragging and
// the wheel, and finally a tap, which goes to an open list before the rows behind it.
void Scene::updateOptionsTab() {
    if (optionsTab.state().showRemoteLogEditor) return updateRemoteLogEditor();
    if (optionsTab.state().showResetConfirm) {
        updateResetConfirmDialog();
        return;
    }
    auto just = [&](int a) { return actions != nullptr && actions->JustPressed(a); };
    bool up = just(ActionNavUp), down = just(ActionNavDown), left = just(ActionNavLeft), right = just(ActionNavRight);
    if (up || down) {
        const auto& L = optionsTab.visibleOnPage(optionsSubTab);
        int n = int(L.size());
        if (n > 0) {
            int i = 0;
            for (int k = 0; k < n; ++k) {
                if (L[size_t(k)] == optionsTab.state().selectedOption) i = k;
            }
            // Selection wraps at both ends; adding n before the modulo keeps the index from going
            // negative. With five rows, Up from index 0 gives 4. A selected option that is not on
            // this page counts as index 0.
            optionsTab.state().selectedOption = up ? L[size_t((i - 1 + n) % n)] : L[size_t((i + 1) % n)];
        }
        // An open list belongs to the row that was selected, so moving away closes it.
        optionsTab.state().resDropdownOpen = optionsTab.state().monitorDropdownOpen = false;
    }
    if (optionsTab.listOpen() && in->KeyJustPressed(keyEscape)) {
        // Marks the cancel as used for this frame, since here Escape is meant to close the list
        // and nothing more.
        cancelClaimedThisFrame = true;
        optionsTab.state().resDropdownOpen = optionsTab.state().monitorDropdownOpen = false;
    }
    if (left) {
        if (adjustable(optionsTab.state().selectedOption)) {
            // The keys step by 10, while a click on a selector's end steps by 1.
            adjustOption(-10);
        } else {
            activateSubTabInternal(TabDaily, -1, "DAILY", false);
        }
    }
    if (right && adjustable(optionsTab.state().selectedOption)) adjustOption(10);
    // With the pad's cursor showing, its confirm is the tap at the cursor.
    bool padCursor = gamepad != nullptr && gamepad->Connected && gamepad->CursorActive;
    bool keyConfirm = just(ActionConfirm) && !(padCursor && gamepad->Confirm);
    if (keyConfirm) activateOption(optionsTab.state().selectedOption);
    if (optionsCompact()) {
        UIRect P = phoneContentPanelBounds();
        double v = std::max(0.0, P.H - 102);
        // The scroll limit is the content height less the part visible above the description pane,
        // and 0 when everything fits. The drag area ends where the pane's reserved strip begins.
        handleDragScrollInRect(scrollOffset, std::max(0.0, phoneOptionsContentHeight() - v), P.X, P.Y, P.X + P.W,
                               P.Y + v);
    }
    if (double d = in->WheelY(); d != 0 && optionsTab.state().resDropdownOpen) {
        // Turning the wheel by a positive amount moves toward the start of the list. The last
        // eight entries form the final position, so 20 entries allow offsets 0 to 12, and eight or
        // fewer do not scroll.
        optionsTab.state().resDropdownScroll = std::clamp(optionsTab.state().resDropdownScroll - d, 0.0,
                                            std::max(0.0, double(optionsTab.state().resDropdownItems.size()) - 8));
    } else if (d != 0 && optionsTab.state().monitorDropdownOpen) {
        handleMonitorDropdownScroll(d);
    }
    auto t = justTapped();
    // When a confirm has already activated the selected option, a tap in the same frame is dropped
    // so that two actions do not run at once.
    if (!t.happened || keyConfirm) return;
    if (optionsTab.state().resDropdownOpen) {
        handleResDropdownInput(true, double(t.x), double(t.y));
        return;
    }
    if (optionsTab.state().monitorDropdownOpen) {
        handleMonitorDropdownInput(true, double(t.x), double(t.y));
        return;
    }
    if (optionsCompact()) return handleOptionsClickPhone(t.x, t.y);
    if (handleTabClick(double(t.x), double(t.y))) return;
    handleOptionsClickDesktop(t.x, t.y);
}

// ---- Progress reset dialog ----

resetConfirmLayout computeResetConfirmLayout() {
    auto& l = game::Layout();
    double W = l.ScreenWidth, H = l.ScreenHeight, L = l.SafeInsetLeft, R = l.SafeInsetRight, T = l.SafeInsetTop,
           B = l.SafeInsetBottom;
    resetConfirmLayout o;
    o.lineH = ui::UIScalePercent() * 18.0 / 100 * 1.2;
    double widest = 0;
    for (auto t : {"RESET ALL PROGRESS?", "THIS WILL DELETE ALL SAVE DATA INCLUDING:",
                   "- CRYSTALS, TOWER UNLOCKS, SKILLS", "- LEVEL PROGRESS AND HIGH SCORES"}) {
        widest = std::max(widest, ui::MeasureText(t, 18).first);
    }
    double avail = std::max(0.0, W - L - R);
    // The panel is at least 480 wide, or wider to fit the longest line, but the screen wins: 400
    // of usable width gives 360.
    o.panelW = std::min(std::max(480.0, widest + 64), avail - 40);
    o.buttonW = 120, o.buttonH = 40;
    if (stageSelectUsesPhoneLayout() || l.screenClass == game::ScreenClassTablet) {
        double m = double(l.MinTouchSize);
        o.buttonW = std::max(120.0, m), o.buttonH = std::max(40.0, m);
    }
    o.panelH = 5 * o.lineH + o.buttonH + 20 + 40;
    // Centres the panel between the safe insets with 20 kept at either end. At 100% text scale and
    // 40 high buttons the panel is 208 high, so a 720 high screen without insets puts it at 256. A
    // panel too tall for the space stays at the top margin.
    o.panelY = std::max(20 + T, 20 + T + (H - B - 20 - (20 + T) - o.panelH) * 0.5);
    o.panelX = L + (avail - o.panelW) * 0.5;
    o.yesY = o.noY = o.panelY + o.panelH - o.buttonH - 10;
    // The buttons are centred on the quarter points of the panel. A 480 wide panel at 400 puts YES
    // at 460 and NO at 700 when they are 120 wide.
    o.yesX = o.panelX + 0.25 * o.panelW - 0.5 * o.buttonW;
    o.noX = o.panelX + 0.75 * o.panelW - 0.5 * o.buttonW;
    return o;
}

// At most one action is taken per frame, as each branch returns. The Y and N keys answer directly
// whatever is highlighted, while Enter and the pad's confirm follow resetConfirmChoice, where 1 is
// YES and 0 is NO.
void Scene::updateResetConfirmDialog() {
    auto just = [&](int a) { return actions != nullptr && actions->JustPressed(a); };
    bool padOn = gamepad != nullptr && gamepad->Connected;
    auto close = [&] {
        optionsTab.state().showResetConfirm = false;
        // Claims the cancel so that the key that closed the dialog is not also taken as a request
        // to leave the page.
        cancelClaimedThisFrame = true;
    };
    if (in->KeyJustPressed(drovik::KeyY)) return confirmProgressReset();
    if (in->KeyJustPressed(drovik::KeyN) || in->KeyJustPressed(keyEscape) || (padOn && gamepad->Cancel && just(ActionCancel))) {
        return close();
    }
    if (in->KeyJustPressed(drovik::KeyArrowLeft) || in->KeyJustPressed(drovik::KeyArrowRight) || just(ActionNavLeft) ||
        just(ActionNavRight)) {
        optionsTab.state().resetConfirmChoice = optionsTab.state().resetConfirmChoice == 1 ? 0 : 1;
        return;
    }
    bool padCursor = padOn && gamepad->CursorActive;
    // The pad's confirm over its cursor is the tap below, not also Enter.
    if (in->KeyJustPressed(keyEnter) || (padOn && !padCursor && gamepad->Confirm && just(ActionConfirm))) {
        return optionsTab.state().resetConfirmChoice == 1 ? confirmProgressReset() : close();
    }
    // The address of the flag serves as the dialog's identity. drawResetConfirmDialog passes the
    // same address when it takes the pointer, and the two must match for the tap to be delivered
    // here.
    auto t = justTapped(&optionsTab.state().showResetConfirm);
    if (!t.happened) return;
    auto l = computeResetConfirmLayout();
    auto inside = [&](double bx, double by) {
        return t.x >= bx && t.x <= bx + l.buttonW && t.y >= by && t.y <= by + l.buttonH;
    };
    // A tap outside both buttons does nothing, so the dialog stays open until it is answered.
    if (inside(l.yesX, l.yesY)) return confirmProgressReset();
    if (inside(l.noX, l.noY)) return close();
}

// The reset comes before OnEnter, so whatever the scene reads on entry is read after the progress
// has been cleared. Without settings the reset is skipped, but the dialog still closes and the
// scene is entered again.
void Scene::confirmProgressReset() {
    if (optionsTab.settings() != nullptr) optionsTab.settings()->ResetProgress();
    optionsTab.state().showResetConfirm = false;
    OnEnter();
}

void Scene::drawResetConfirmDialog(drovik::Image* dst) {
    if (!optionsTab.state().showResetConfirm) return;
    // The pointer is claimed while the dialog is being drawn, under the same key that
    // updateResetConfirmDialog gives to justTapped.
    ui::TakePointerModal(pointer, &optionsTab.state().showResetConfirm);
    auto l = computeResetConfirmLayout();
    // The page's queued text goes down first, so the dialog covers it.
    ui::FlushReadableRegion(dst, 0, 0, screenW(), screenH());
    shapes::DrawRect(dst, {0, 0, 0, 150}, 0, 0, screenW(), screenH());
    ui::SurfaceStyle st;
    st.Accent = red, st.Fill = optionsPagePaneFace, st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentTop;
    st.Depth = 4, st.Time = time;
    ui::DrawSurface(dst, l.panelX, l.panelY, l.panelW, l.panelH, st);
    double cx = l.panelX + 45, cy = l.panelY + 50;
    shapes::DrawTriangleFilled(dst, red, cx, cy - 22, cx - 22, cy + 18, cx + 22, cy + 18);
    const char* lines[] = {"RESET ALL PROGRESS?", "THIS WILL DELETE ALL SAVE DATA INCLUDING:",
                           "- CRYSTALS, TOWER UNLOCKS, SKILLS", "- LEVEL PROGRESS AND HIGH SCORES"};
    // Offsets are in line heights. The step of 1.5 after the title leaves half a blank line, and
    // the text ends at 4.5 lines, inside the five the layout reserves above the buttons.
    const double offs[] = {0, 1.5, 2.5, 3.5};
    for (int i = 0; i < 4; ++i) {
        ui::DrawUITextInBox(dst, lines[i], white, l.panelX, l.panelY + 10 + offs[i] * l.lineH, l.panelW, l.lineH);
    }
    auto button = [&](std::string_view label, double bx, double by, RGBA face, RGBA accent, bool focus) {
        // Focus is passed as selected rather than active, so the chosen button gets the selected
        // state, and the frame drawn over it marks the choice. A press still takes priority over
        // that state.
        auto f = drawStagePanelControlSurface(dst, accent, true, focus, false, bx, by, l.buttonW, l.buttonH, face,
                                              ui::AccentBottom);
        if (focus) ui::DrawFocusFrame(dst, accent, bx, by, l.buttonW, l.buttonH, time);
        ui::DrawUITextInBox(dst, label, white, f.X, f.Y, f.W, f.H);
    };
    button("YES", l.yesX, l.yesY, {80, 30, 30, 200}, red, optionsTab.state().resetConfirmChoice == 1);
    button("NO", l.noX, l.noY, {30, 60, 30, 200}, green, optionsTab.state().resetConfirmChoice == 0);
}

}  // namespace hw::stageselect
