// The options page as drawn and driven, the progress reset dialog, and the
// raised control surface the hub's panels share.

#include "internal/scenes/stageselect/options/options_page.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "fork/drovik/keys.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/render/lane_preview.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/options/options.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/ui.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

// Lays out, draws and drives the options list in two forms, a centred desktop column and a
// scrolled compact list, and runs the progress reset dialog over it. Drawing and hit testing work
// out the geometry anew from the same helpers, so a size changed in only one of them moves the
// picture away from its click area. Input enters through update, which lets an open editor or
// dialog take the frame first, then handles navigation, confirm, scrolling and taps. The selected
// option, open lists and dialog flags live in opts, while values are read from and saved to
// settings, which may be null.
constexpr RGBA optionsPageSteel{60, 80, 100, 255}, optionsPageDarkFace{8, 12, 20, 255}, cardFace{20, 30, 45, 200}, optionsPagePaneFace{10, 15, 25, 230},
    optionsPageSecondaryText{150, 160, 180, 255};


// The adjustable options step with Left and Right; the rest leave for DAILY on Left.
bool adjustable(Option o) {
    // An option drawn as a selector has to be listed here too. The card draws its "-" and "+" by
    // the catalogue's kind, but the clicks on those ends and the Left and Right steps are decided
    // by this list.
    switch (o) {
    case opt::GraphicsPreset: case opt::ShapeQuality: case opt::RenderScale: case opt::BloomQuality:
    case opt::WaveformRenderer: case opt::AudioOutput: case opt::MusicVolume: case opt::SFXVolume:
    case opt::Presentation: case opt::LaneCorners: case opt::MouseCursor: case opt::ColorblindMode:
    case opt::UIScale:
        return true;
    default: return false;
    }
}
// The two volumes step with the keys but are drawn as sliders, so they are left out here and
// clickOption maps a click to a position on their track.
bool clickSelector(Option o) { return o != opt::MusicVolume && o != opt::SFXVolume && adjustable(o); }

// A selector's "-" and "+" ends are 20 wide and its value keeps 8 from them at
// 100 %; above it both grow as the sign does, so the signs stand as far from
// the grown value as they read at 100 %.
double selectorGrowth() {
    // Subtracting the growth from the present width gives the sign's width at 100 %, and the
    // result is the ratio of the two. A "+" now 15 wide with 5 of growth gives 15 / 10 = 1.5, so
    // the ends become 30 and the margin 12. A base width of zero or less yields 1 rather than a
    // division by it.
    const double g = ui::TextWidthGrowth("+", 18), grown = ui::MeasureText("+", 18).first;
    return grown - g > 0 ? grown / (grown - g) : 1;
}
// In a window smaller than the reference the ends widen so their signs keep
// 4 window pixels from the control's edge, as a label keeps from its button's.
double selectorEndW() {
    // The 4.5 on each side is in window pixels, and dividing by the window scale turns it into
    // layout units. At a scale of 0.5 a sign 10 wide needs 10 + 9 / 0.5 = 28, which beats the
    // plain 20. A scale of zero skips the division and leaves the plain width.
    const double L = shapes::WindowScale(), sign = ui::MeasureText("+", 18).first;
    return std::max(20 * selectorGrowth(), L > 0 ? sign + 2 * 4.5 / L : 0.0);
}
double selectorMargin() { return 8 * selectorGrowth(); }

// A slider's value drawn across the middle of its track would have the bar
// run through its digits, at 100 % as above it: the track stops short of a
// room at its right the width of the slider's widest value.
double sliderTrackW(bool hdr, double cw) {
    // With a control 190 wide and a widest value of 40 the track is 190 - 40 - 8 = 142. It never
    // falls below half the control, however wide the digits grow. clickOption divides by this same
    // width, so a click lands on the value drawn under it.
    return std::max(cw * 0.5, cw - ui::MeasureText(hdr ? "200%" : "100%", 18).first - 8);
}

// Above 100 % a selector whose value would be fitted smaller than its size
// widens to the left, as far as its row's label keeps its own width; at
// 100 % only one whose value would not fit between its ends even at its
// least size, as a small window's floor may draw it.
double selectorControlW(std::string_view value, std::string_view label, double k, double w) {
    // The trailing 10 is the inset drawCard takes off the control's width, and the rest is the
    // frame, the two ends and the margins beside the value. At 100 % with plain ends this comes to
    // 4 + 2 * (8 + 20) + 10 = 70.
    const double ends = 4 + 2 * (selectorMargin() + selectorEndW()) + 10;
    const double need = ui::MeasureText(value, ui::TextGrowth(18) > 0 ? 18 : 8).first + ends;
    if (!(ui::TextGrowth(18) > 0) && need <= k) return k;
    const double most = w - 30 - ui::MeasureText(label, 18).first;
    // The outer max lets the given width win when the label leaves less than that. For example, k
    // = 200 with a need of 230 and a most of 320 gives 230, while a most of 180 gives 200 and the
    // value is then fitted smaller.
    return std::max(k, std::min(need, most));
}

// A list's OPEN chip: its word grows with the scale from what it reads at
// 100 %, its room with it.
double dropdownChipSize() { return ui::ReadableBaseSize(9); }
// Measured for CLOSE, the longer of the chip's two words, so the chip and the room for the value
// stay the same when the list opens.
double dropdownChipW() { return std::max(46.0, ui::MeasureText("CLOSE", dropdownChipSize()).first + 8); }

// A list's control keeps its width while its value and chip fit, and widens
// for a value the readable floor or the scale makes longer, as far as the
// card's label leaves room.
double dropdownControlW(std::string_view value, std::string_view label, double k, double w) {
    // The sum mirrors how drawCard splits the control: 10 for the card's inset, 6 before the
    // value, 6 between the value and the chip, then the chip. A value 150 wide with a chip of 46
    // needs 218, so a control of 200 widens by 18 if the label allows.
    const double need = 10 + 6 + ui::MeasureText(value, 12).first + 6 + dropdownChipW();
    if (need <= k) return k;
    const double most = w - 30 - ui::MeasureText(label, 18).first;
    return std::max(k, std::min(need, most));
}

}  // namespace

// ---- Control surfaces ----

uint8_t panelControlState(bool leftDown, bool enabled, bool selected, bool active, double x, double y, double w,
                          double h) {
    // The order of the tests is the order of precedence. A disabled control shows no other state,
    // a press shows over focus and selection, and hover shows only when nothing stronger applies.
    // While hover interactions are suppressed the pressed state cannot appear.
    if (!enabled) return ui::StateDisabled;
    bool hovered = ui::IsHovered(x, y, w, h);
    if (!ui::HoverInteractionsSuppressed() && hovered && leftDown) return ui::StatePressed;
    if (active) return ui::StateFocused;
    if (selected) return ui::StateSelected;
    return hovered ? ui::StateHover : ui::StateIdle;
}

ui::SurfaceRect drawPanelControlSurface(drovik::Image* dst, bool leftDown, double time, RGBA accent, bool enabled,
                                        bool selected, bool active, double x, double y, double w, double h, RGBA face,
                                        uint8_t trim) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = ui::SurfaceRaised;
    st.State = panelControlState(leftDown, enabled, selected, active, x, y, w, h);
    st.AccentSide = trim, st.Depth = 4, st.Time = time;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

// Key confirms and clicks both come through here. The remote log request is used up on the spot by
// opening the editor, so callers get none for it, and other requests are passed on unchanged.
optionsRequest optionsPage::activateOption(Option o) {
    const optionsRequest r = activate(o);
    if (r != optionsRequest::remoteLog) return r;
    openRemoteLogEditor();
    return optionsRequest::none;
}

// ---- The page ----

std::pair<double, double> optionsPage::desktopColumn(hubServices& hub) {
    int W = game::Layout().ScreenWidth;
    // Measuring the whole catalogue is done once for each screen width, and a cached width of 0
    // also forces a new measurement. The loop covers the options of all pages, not just the one
    // shown, so the column keeps its width from page to page.
    if (opts.cachedPanelW == 0 || opts.cachedPanelWForWidth != W) {
        bool phone = game::Layout().screenClass == game::ScreenClassPhone;
        double T = 0;
        for (int o = 0; o < OptionCount; ++o) {
            if (o == opt::TapTwiceToPlace && !phone) continue;
            const auto& d = optionCatalogue()[size_t(o)];
            T = std::max({T, ui::MeasureText(d.label, 18).first, ui::MeasureText(d.description, 18).first});
        }
        // The column takes the widest label or description plus the control and 40 of padding, up
        // to half of what lies right of the content panel's left edge less 60. On a screen 1920
        // wide with that edge at 200 the limit is (1920 - 260) * 0.5 = 830.
        opts.cachedPanelW = std::min(T + optionsControlW() + 40, (double(W) - hub.contentPanel().X - 60) * 0.5);
        opts.cachedPanelWForWidth = W;
    }
    return {(double(W) - opts.cachedPanelW) * 0.5, opts.cachedPanelW};
}

// Returns how far the description pane's top moves up and its bottom moves down. layout and draw
// must both use this result: the first gives up the rows' room by the upward part, the second
// draws the pane into it.
std::pair<double, double> optionsPage::descPaneGrowth(hubServices& hub, int page) {
    const double n = double(visibleOnPage(page).size());
    const double c = double(optionsPageCategories(page, isDeveloper()).size());
    // The 178 is the pane's 96, the 70 below it and 12 of space between the rows and the pane. The
    // 4 is the gap draw adds before each heading except the first.
    const double A = screenH() - hub.contentPanel().Y - 178, G = c * optionsHeadingH() + (c - 1) * 4;
    // Above 100 % the pane grows by what its title and two lines of description grow, so
    // a description is not fitted smaller than it reads at 100 %: up into the room the
    // page's rows leave, on a long page from the rows themselves down to the pitch that
    // still holds their controls at their grown height; what they cannot give, down into
    // the gap above the footer's band.
    const double grow = 3 * ui::TextGrowth(18);
    // With a text growth of 6 the pane wants 18. If A is 500, the headings take 52 and 11 rows
    // take 11 * 40 = 440, only 8 is left to go up. The other 10 go down, provided the footer
    // leaves that much: a height of 35 gives a gap of 15.
    const double up = std::clamp(A - (G + n * (34 + ui::TextGrowth(18))), 0.0, grow);
    const double gap = std::max(0.0, 70 - hub.footerHeight() - 20);
    return {up, std::min(grow - up, gap)};
}

// Returns the top of the first heading and the pitch from one row to the next. draw and
// clickDesktop both start from this pair.
std::pair<double, double> optionsPage::layout(hubServices& hub, int page) {
    double t0 = hub.contentPanel().Y, H = screenH();
    double n = double(visibleOnPage(page).size());
    double c = double(optionsPageCategories(page, isDeveloper()).size());
    double A = H - t0 - 178 - descPaneGrowth(hub, page).first, G = c * optionsHeadingH() + (c - 1) * 4;
    // A row grows with its line at a larger UI scale where the page has room.
    const double most = 52 + ui::TextGrowth(18);
    // The pitch shares out the room left by the headings, between a floor of 34 and the grown 52.
    // With A = 500, G = 52 and 8 rows the share is 56, cut to 52 when there is no growth, and the
    // block of 468 starts 16 below the panel's top. A page without rows skips the division.
    double r = n > 0 ? std::min(most, (A - G) / n) : most;
    r = std::max(r, 34.0);
    // When the floor makes the rows taller than the room, the centring offset turns negative, and
    // the max keeps the first heading at the panel's top.
    return {std::max(t0, t0 + (A - (G + n * r)) * 0.5), r};
}

void optionsPage::drawCard(drovik::Image* dst, hubServices& hub, Option o, double x, double y, double w, double r,
                           double k) {
    const auto& d = optionCatalogue()[size_t(o)];
    const double time = hub.clock();
    // The last 6 of the pitch is the gap between cards. The hover and click tests use the same r -
    // 6, so a pointer in the gap hits no card.
    double h = r - 6;
    bool sel = o == opts.selectedOption, hov = ui::IsHovered(x, y, w, h);
    ui::SurfaceStyle st;
    st.Accent = sel ? yellow : optionsPageSteel, st.Fill = cardFace, st.Elevation = ui::SurfaceRecessed;
    st.State = sel ? ui::StateSelected : hov ? ui::StateHover : ui::StateIdle;
    st.AccentSide = ui::AccentLeft, st.Depth = 3, st.Time = time;
    ui::DrawSurface(dst, x, y, w, h, st);
    // Widening must come before the label is truncated, because the label gets what is left of the
    // card. clickOption repeats the selector's widening so that its ends are hit where they are
    // drawn.
    if (d.kind == optionKind::selector) k = selectorControlW(valueName(o), d.label, k, w);
    if (d.kind == optionKind::dropdown) k = dropdownControlW(valueName(o), d.label, k, w);
    auto label = ui::TruncateUIText(d.label, w - k - 20, 18);
    ui::DrawUITextInBox(dst, label.View(), white, x + 10, y, w - k - 20, h);
    // The controls are 28 high at 100 %; at a larger UI scale they grow with
    // their line as far as the card lets them.
    const double ch = std::min(h, 28 + ui::TextGrowth(18));
    double cx = x + w - k - 10, cy = y + (h - ch) * 0.5, cw = k - 10;
    // Draws the raised box at the control's common height and returns the inner rectangle its text
    // is placed in. A press shows over the selected card's focus, and focus shows over plain
    // hover.
    auto control = [&](RGBA accent, double bx, double bw) {
        ui::SurfaceStyle c;
        bool over = ui::IsHovered(bx, cy, bw, ch);
        bool pressed = !ui::HoverInteractionsSuppressed() && over && hub.leftDown();
        c.Accent = accent, c.Fill = optionsPageDarkFace, c.Elevation = ui::SurfaceRaised, c.AccentSide = ui::AccentBottom;
        c.Depth = 4, c.Time = time;
        c.State = pressed ? ui::StatePressed : sel ? ui::StateFocused : over ? ui::StateHover : ui::StateIdle;
        return ui::DrawSurface(dst, bx, cy, bw, ch, c);
    };
    switch (d.kind) {
    case optionKind::button: {
        // The button is 30 narrower than the control column and ends 20 from the card's right
        // edge. With k = 200 it is 170 wide, and its label is asked to fit 158.
        auto f = control(cyan, x + w - (k - 30) - 20, k - 30);
        ui::DrawUITextInBox(dst, buttonLabel(o, k - 42), white, f.X, f.Y, f.W, f.H);
        break;
    }
    case optionKind::toggle: {
        auto flag = optionToggleFlag(o);
        // With no settings, or for an option without a flag, the toggle reads as OFF.
        bool on = settings() != nullptr && flag && settings()->Flag(*flag);
        auto f = control(on ? green : red, x + w - 80, 70);
        ui::DrawUITextInBox(dst, on ? "ON" : "OFF", white, f.X, f.Y, f.W, f.H);
        break;
    }
    case optionKind::volume: {
        bool hdr = o == opt::HDRBrightness || o == opt::HDRDarkness;
        // Any volume option other than the three named falls through to the SFX key, so a new
        // slider needs its own case here and in clickOption.
        optValue key = o == opt::HDRBrightness ? optValue::HDRBrightness
                       : o == opt::HDRDarkness ? optValue::HDRDarkness
                       : o == opt::MusicVolume ? optValue::MusicVolume
                                               : optValue::SFXVolume;
        int64_t v = settings() != nullptr ? settings()->Value(key) : 0;
        bool over = ui::IsHovered(cx, cy, cw, ch);
        RGBA col = sel ? yellow : over ? RGBA{35, 255, 255, 255} : cyan;
        double scale = hdr ? 200 : 100;
        const double tw = sliderTrackW(hdr, cw);
        // The bar takes a fraction of the scale, so an HDR value of 100 fills half of its 200
        // track. The small tick drawn next for HDR stands at that middle and marks 100 %.
        ui::DrawProgressBar(dst, col, cx, cy + (ch - 8) / 2, tw, 8, double(v) / scale);
        if (hdr)
            shapes::DrawRect(dst, over ? RGBA{130, 130, 150, 255} : RGBA{80, 80, 100, 255}, cx + tw / 2 - 1,
                             cy + (ch - 12) / 2, 2, 12);
        if (sel) ui::DrawFocusFrame(dst, yellow, cx, cy, cw, ch, time);
        const double textX = tw < cw ? cx + tw : cx;
        ui::DrawUITextInBox(dst, fmt::format("{}%", v), white, textX, cy, cx + cw - textX, ch);
        break;
    }
    case optionKind::dropdown: {
        bool open = o == opt::Resolution ? opts.resDropdownOpen : opts.monitorDropdownOpen;
        auto f = control(cyan, cx, cw);
        const double chipSize = dropdownChipSize(), chip = dropdownChipW();
        // A gap before the chip, so a long name fitted to its room does not run into OPEN.
        ui::DrawUITextInBoxSized(dst, valueName(o), white, f.X + 6, f.Y, f.W - 12 - chip, f.H, 12);
        ui::DrawUITextInBoxSized(dst, open ? "CLOSE" : "OPEN", cyan, f.X + f.W - chip, f.Y, chip, f.H, chipSize);
        break;
    }
    case optionKind::selector: {
        auto f = control(yellow, cx, cw);
        RGBA ends = white;
        const double e = selectorEndW();
        ui::DrawUITextInBox(dst, "-", ends, f.X, f.Y, e, f.H);
        ui::DrawUITextInBox(dst, "+", ends, f.X + f.W - e, f.Y, e, f.H);
        // Fitted to the room between the ends as well as to the control's height.
        const auto value = valueName(o);
        // The size is fitted between 8 and 18 to a room narrower than the box by a margin on each
        // side. The box itself spans the full distance between the ends, so the text stays clear
        // of the signs.
        ui::DrawUITextInBoxSized(dst, value, white, f.X + e, f.Y, f.W - 2 * e, f.H,
                                 ui::FitUIFontSize(value, f.W - 2 * (e + selectorMargin()), 18, 8));
        break;
    }
    }
}

void optionsPage::drawHeading(drovik::Image* dst, hubServices& hub, const optionsCategory& c, double x, double y,
                              double w) {
    RGBA accent = optionsPageSteel, face = optionsPageDarkFace, text = yellow;
    if (c.style == optionsHeadingStyle::developer) accent = cyan, face = {0, 40, 60, 200}, text = cyan;
    if (c.style == optionsHeadingStyle::danger) accent = red, face = {60, 0, 0, 200}, text = red;
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentBottom;
    st.Depth = 3, st.Time = hub.clock();
    auto f = ui::DrawSurface(dst, x, y, w, optionsHeadingH(), st);
    ui::DrawUITextInBox(dst, c.heading, text, f.X + 10, f.Y, f.W - 10, f.H);
}

void optionsPage::drawDescPane(drovik::Image* dst, hubServices& hub, Option o, double x, double y, double w,
                               double h) {
    // The index goes straight into the catalogue below, so an option outside its range draws no
    // pane.
    if (o < 0 || o >= OptionCount) return;
    ui::SurfaceStyle st;
    st.Accent = cyan, st.Fill = optionsPagePaneFace, st.Elevation = ui::SurfaceRecessed, st.AccentSide = ui::AccentLeft;
    st.Depth = 3, st.Time = hub.clock();
    ui::DrawSurface(dst, x, y, w, h, st);
    double textW = w - 20;
    // Lane Corners shows its saved style live beside the text, where the pane is wide enough.
    if (o == opt::LaneCorners && w >= 420 && ui::UIScalePercent() == 100) {
        // The preview takes 44 % of the pane up to 360, and the text keeps what is left of it. In
        // a pane 600 wide the preview is 264 wide and starts at 326, which leaves the text 306.
        const double p = std::min(360.0, 0.44 * w), bx = x + w - 10 - p;
        ui::SurfaceStyle box;
        box.Accent = {0, 255, 255, 150};
        ui::DrawSurface(dst, bx, y + 7, p, h - 14, box);
        const int64_t style = settings() != nullptr ? settings()->Value(optValue::LaneStyle) : 0;
        gameplay::render::DrawLaneStylePreview(dst, style, bx, y + 7, p, h - 14, hub.clock());
        ui::drawUITextTwinned(dst, "LIVE PREVIEW", optionsPageSecondaryText, bx + 7, y + 12, 8);
        textW = bx - x - 20;
    }
    ui::drawUITextTwinned(dst, optionCatalogue()[size_t(o)].label, yellow, x + 10, y + 8, 18);
    auto text = description(o);
    // The text starts under the title's line, whose height is the scaled size times 1.2. At 100 %
    // that is 8 + 21.6 + 6 = 35.6 below the pane's top, so a pane of 96 with 10 kept at the bottom
    // leaves 50.4 for the description.
    double top = y + 8 + ui::UIScalePercent() * 18.0 / 100 * 1.2 + 6;
    double size = ui::FitWrappedUIFontSize(text, textW, y + h - 10 - top, 18, 11);
    ui::DrawUITextWrapped(dst, text, {255, 255, 255, 220}, x + 10, top, textW, size);
}

bool optionsPage::compact() {
    return stageSelectUsesPhoneLayout() || game::Layout().screenClass == game::ScreenClassTablet;
}

// The extra 6 is the gap drawCard takes off the pitch, so a card is never shorter than the minimum
// touch size. A minimum of 60 gives a pitch of 66 and a card of 60.
double optionsPage::compactRow() { return std::max(54.0, minTouch() + 6); }

// Must add up the same headings and rows that drawCompact and clickCompact walk, without the
// desktop's gaps between categories. update takes the scroll limit from it, so a mismatch would
// cut off the last rows or scroll past them.
double optionsPage::compactContentHeight(int page) {
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    double r = compactRow(), h = 0;
    for (const auto& c : optionsPageCategories(page, isDeveloper())) {
        h += optionsHeadingH();
        for (Option o : c.options) h += o == opt::TapTwiceToPlace && !phone ? 0 : r;
    }
    return h;
}

void optionsPage::drawCompact(drovik::Image* dst, hubServices& hub, int page) {
    bool overlay = overlayOpen();
    hoverRestore restore{ui::HoverInteractionsSuppressed(), overlay};
    if (overlay) ui::SetHoverInteractionsSuppressed(true);
    UIRect P = hub.phonePanel();
    // The list stops 102 above the panel's bottom: 96 for the description pane and 6 of space.
    // clickCompact and the scroll range in update use the same 102.
    double bottom = P.Y + P.H - 102, r = compactRow(), k = std::min(200.0, 0.4 * P.W);
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    if (drovik::Image* list = clipPhoneContent(dst, {P.X, P.Y, P.W, std::max(0.0, bottom - P.Y)}, listView)) {
        double y = P.Y - hub.listScroll();
        for (const auto& c : optionsPageCategories(page, isDeveloper())) {
            if (y + optionsHeadingH() > P.Y && y < bottom) drawHeading(list, hub, c, P.X, y, P.W);
            y += optionsHeadingH();
            for (Option o : c.options) {
                if (o == opt::TapTwiceToPlace && !phone) continue;
                // Rows partly inside the view are still drawn, into the clipped image. Rows wholly
                // outside are skipped, but y advances for them all the same so that later rows
                // keep their places.
                if (y + r > P.Y && y < bottom) drawCard(list, hub, o, P.X, y, P.W, r, k);
                y += r;
            }
        }
    }
    ui::ReadableRect pane{P.X, P.Y + P.H - 96, P.W, 96};
    // Text queued by the list has to be put down before the pane is drawn, otherwise it could
    // appear on top of the pane.
    ui::FlushReadableRegions(dst, std::span(&pane, 1));
    drawDescPane(dst, hub, opts.selectedOption, P.X, P.Y + P.H - 96, P.W, 96);
    if (opts.showRemoteLogEditor) {
        // Hover was suppressed for the list beneath. It goes back to its earlier setting before
        // the dialog is drawn so the dialog's own controls can respond, and armed is cleared
        // because the setting is already back.
        ui::SetHoverInteractionsSuppressed(restore.prev);
        restore.armed = false;
        drawRemoteLogDialog(dst, hub);
    }
}

optionsRequest optionsPage::clickCompact(hubServices& hub, int page, int px, int py) {
    UIRect P = hub.phonePanel();
    double bottom = P.Y + P.H - 102, r = compactRow(), k = std::min(200.0, 0.4 * P.W);
    if (py < int(P.Y) || py >= int(bottom)) return optionsRequest::none;
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    double y = P.Y - hub.listScroll();
    for (const auto& c : optionsPageCategories(page, isDeveloper())) {
        y += optionsHeadingH();
        for (Option o : c.options) {
            if (o == opt::TapTwiceToPlace && !phone) continue;
            // Measures how much of the card shows between the view's edges. A card cut to less
            // than the minimum touch size ignores the tap: with a minimum of 44, a card of 48 that
            // has lost 5 is left with 43 and does not react. A fully visible card passes, since
            // compactRow keeps it tall enough.
            double seen = std::min(y + r - 6, bottom) - std::max(y, P.Y);
            if (seen >= minTouch() && int(P.X) <= px && px <= int(P.X + P.W) && int(y) <= py &&
                py <= int(y + r - 6)) {
                opts.selectedOption = o;
                return clickOption(o, px, P.X, P.W, k, dynamic_cast<optionsVolume*>(hub.audio()));
            }
            y += r;
        }
    }
    return optionsRequest::none;
}

void optionsPage::draw(drovik::Image* dst, hubServices& hub, int page) {
    if (compact()) return drawCompact(dst, hub, page);
    bool overlay = overlayOpen();
    hoverRestore restore{ui::HoverInteractionsSuppressed(), overlay};
    if (overlay) ui::SetHoverInteractionsSuppressed(true);
    auto [x, w] = desktopColumn(hub);
    auto [y, r] = layout(hub, page);
    // The pane describes the selected option unless the pointer is over a card. Hovering changes
    // only this local, so the keys still act on the selection.
    Option focus = opts.selectedOption;
    bool phone = game::Layout().screenClass == game::ScreenClassPhone, first = true;
    for (const auto& c : optionsPageCategories(page, isDeveloper())) {
        if (!first) y += 4;
        first = false;
        drawHeading(dst, hub, c, x, y, w);
        y += optionsHeadingH();
        for (Option o : c.options) {
            if (o == opt::TapTwiceToPlace && !phone) continue;
            drawCard(dst, hub, o, x, y, w, r, optionsControlW());
            if (ui::IsHovered(x, y, w, r - 6)) focus = o;
            y += r;
        }
    }
    double H = screenH(), W = screenW();
    const auto [paneUp, paneDown] = descPaneGrowth(hub, page);
    drawDescPane(dst, hub, focus, x, H - 70 - 96 - paneUp, w, 96 + paneUp + paneDown);
    // The notes at the right stand above the footer's band, which grows up
    // where its hints take more lines, and their lines part by their height.
    // The notes grow with the UI scale from what they read at 100 % in this window.
    const double ns = ui::ReadableBaseSize(10);
    // The notes' offsets assume a footer 35 high, so only the height beyond that lifts them.
    // Without text growth the three preset lines then stand at H - 116, H - 102 and H - 88, and
    // the memory line at H - 52.
    const double up = hub.footerHeight() - 35 + ui::ReadableBaseGrowth(10), pitch = 14 + ui::ReadableBaseGrowth(10);
    if ((page == 0 || page == 1) && settings() != nullptr && settings()->Value(optValue::GraphicsPreset) == 3) {
        auto right = [&](std::string_view t, RGBA c, double ly) {
            ui::drawUITextTwinned(dst, t, c, W - 20 - ui::MeasureText(t, ns).first, ly, ns);
        };
        right("QUALITY preset — if frames drop:", yellow, H - 88 - up - 2 * pitch);
        right("• lower Render Scale to 1.5×", white, H - 88 - up - pitch);
        right("• or set Bloom Quality to Half-Res", white, H - 88 - up);
    }
    if (liveGraphics() != nullptr) {
        auto t = fmt::format("Estimated GPU Memory: {:.0f} MB", liveGraphics()->EstimateVRAMUsageMB());
        ui::drawUITextTwinned(dst, t, white, W - 20 - ui::MeasureText(t, ns).first, H - 52 - up, ns);
    }
    // Lists and the editor are drawn after the page so they cover it, and after hover is restored
    // so they can respond to the pointer while the page beneath does not.
    ui::SetHoverInteractionsSuppressed(restore.prev);
    restore.armed = false;
    if (opts.resDropdownOpen) drawResDropdown(dst, hub, page);
    if (opts.monitorDropdownOpen) drawMonitorDropdown(dst, hub, page);
    if (opts.showRemoteLogEditor) drawRemoteLogDialog(dst, hub);
}

optionsRequest optionsPage::clickDesktop(hubServices& hub, int page, int px, int py) {
    auto [x, w] = desktopColumn(hub);
    auto [top, r] = layout(hub, page);
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    optionsRequest req = optionsRequest::none;
    // The rows must be visited at the positions draw gives them, which is why it is handed the top
    // and pitch from layout. The callback returns true once a card has taken the click; a click
    // beside the column or between cards leaves the request at none.
    forEachDesktopOptionRow(page, phone, top, r, [&](Option o, double y) {
        if (int(x) > px || px > int(x + w) || int(y) > py || py > int(y + r - 6)) return false;
        opts.selectedOption = o;
        req = clickOption(o, px, x, w, optionsControlW(), dynamic_cast<optionsVolume*>(hub.audio()));
        return true;
    });
    return req;
}

optionsRequest optionsPage::clickOption(Option o, int px, double x, double w, double k, optionsVolume* vol) {
    if (const auto& d = optionCatalogue()[size_t(o)]; d.kind == optionKind::selector)
        k = selectorControlW(valueName(o), d.label, k, w);
    // These are the control's left edge, its width and the click's offset into it. With x = 100, w
    // = 500 and k = 200 the control runs from 390 to 580. With ends of 20, a click at 400 steps
    // down, one at 570 steps up, and one at 480 or on the label activates the option.
    double cl = x + w - k - 10, u = k - 10, e = double(px) - cl;
    if (clickSelector(o)) {
        bool inBox = cl <= px && px <= cl + u;
        if (inBox && e < selectorEndW()) {
            adjust(-1, vol);
        } else if (inBox && e > u - selectorEndW()) {
            adjust(1, vol);
        } else {
            return activateOption(o);
        }
        return optionsRequest::none;
    }
    if (o == opt::HDRBrightness || o == opt::HDRDarkness || o == opt::MusicVolume || o == opt::SFXVolume) {
        // A click left of the slider's control leaves the value alone. The callers have already
        // made the option the selected one by then.
        if (settings() == nullptr || px < int(cl)) return optionsRequest::none;
        bool hdr = o == opt::HDRBrightness || o == opt::HDRDarkness;
        double scale = hdr ? 200 : 100;
        u = sliderTrackW(hdr, u);
        // The inner clamp bounds the number before it becomes an integer, and the outer one brings
        // it into 0 to scale. On a track of 142 an offset of 71 gives 50, or 100 on an HDR slider.
        // A click on the digits right of the track gives the full scale.
        int64_t v = std::clamp<int64_t>(int64_t(std::clamp(e / u * scale, -1.0, scale + 1)), 0, int64_t(scale));
        if (o == opt::HDRBrightness) settings()->SetValue(optValue::HDRBrightness, v);
        if (o == opt::HDRDarkness) settings()->SetValue(optValue::HDRDarkness, v);
        if (o == opt::MusicVolume) settings()->SetValue(optValue::MusicVolume, v);
        if (o == opt::SFXVolume) settings()->SetValue(optValue::SFXVolume, v);
        // Saving a value does not by itself reach the running graphics or audio here, so each is
        // also told directly when present. Volumes are saved as whole percents but passed to audio
        // as fractions, so 50 becomes 0.5.
        if (auto* live = liveGraphics(); hdr && live != nullptr) {
            o == opt::HDRBrightness ? live->SetHDRBrightness(v) : live->SetHDRDarkness(v);
        }
        if (!hdr && vol != nullptr) {
            o == opt::MusicVolume ? vol->SetMusicVolume(double(v) / 100) : vol->SetSFXVolume(double(v) / 100);
        }
        return optionsRequest::none;
    }
    return activateOption(o);
}

optionsRequest optionsPage::update(hubServices& hub, int page) {
    // The editor and the reset dialog each take the whole frame. They are checked before any input
    // is read so that a key meant for them does not also move the selection or activate an option
    // behind them.
    if (opts.showRemoteLogEditor) {
        updateRemoteLogEditor(hub);
        return optionsRequest::none;
    }
    if (updateResetConfirmDialog(hub)) return optionsRequest::none;
    auto just = [&](int a) { return hub.justPressed(a); };
    // The left stick steps too, with repeats, while the pad's cursor shows.
    const int sy = hub.stickNavStep(), sx = hub.stickNavStepX();
    bool up = just(ActionNavUp) || sy < 0, down = just(ActionNavDown) || sy > 0;
    bool left = just(ActionNavLeft) || sx < 0, right = just(ActionNavRight) || sx > 0;
    if (up || down) {
        const auto& L = visibleOnPage(page);
        int n = int(L.size());
        if (n > 0) {
            // The index stays 0 when the selected option is not on this page, so Down then goes to
            // the second row and Up to the last. Moving wraps at both ends: with 5 rows, Up from
            // the first gives (0 - 1 + 5) % 5 = 4. If both directions arrive together, Up wins.
            int i = 0;
            for (int k = 0; k < n; ++k) {
                if (L[size_t(k)] == opts.selectedOption) i = k;
            }
            opts.selectedOption = up ? L[size_t((i - 1 + n) % n)] : L[size_t((i + 1) % n)];
        }
        opts.resDropdownOpen = opts.monitorDropdownOpen = false;
    }
    if (listOpen() && hub.keyJustPressed(keyEscape)) {
        // Escape is claimed here because it has been spent on closing the list.
        hub.claimCancel();
        opts.resDropdownOpen = opts.monitorDropdownOpen = false;
    }
    auto* vol = dynamic_cast<optionsVolume*>(hub.audio());
    if (left) {
        if (adjustable(opts.selectedOption)) {
            // Keys and the stick pass a step of 10, while clicks on a selector's ends pass 1.
            adjust(-10, vol);
        } else {
            hub.showTab(TabDaily, "DAILY");
        }
    }
    if (right && adjustable(opts.selectedOption)) adjust(10, vol);
    // With the pad's cursor showing, its confirm is the tap at the cursor.
    const input::Gamepad* pad = hub.gamepad();
    bool padCursor = pad != nullptr && pad->Connected && pad->CursorActive;
    bool keyConfirm = just(ActionConfirm) && !(padCursor && pad->Confirm);
    optionsRequest req = optionsRequest::none;
    if (keyConfirm) req = activateOption(opts.selectedOption);
    if (compact()) {
        UIRect P = hub.phonePanel();
        double v = std::max(0.0, P.H - 102);
        hub.dragScroll(hub.listScroll(), std::max(0.0, compactContentHeight(page) - v), P.X, P.Y, P.X + P.W, P.Y + v);
    }
    if (double d = hub.wheelY(); d != 0 && opts.resDropdownOpen) {
        // The offset counts items and stops 8 before the end, so 20 items scroll to at most 12 and
        // a list of 8 or fewer stays at 0. The monitor list gets the wheel only when the
        // resolution list is closed.
        opts.resDropdownScroll = std::clamp(opts.resDropdownScroll - d, 0.0,
                                            std::max(0.0, double(opts.resDropdownItems.size()) - 8));
    } else if (d != 0 && opts.monitorDropdownOpen) {
        scrollMonitorDropdown(d);
    }
    auto t = hub.overlayTap(nullptr);
    // A confirm that has already activated the selection ends the frame here, so a tap reported
    // with it cannot trigger a second action. Past this point req is still none, because only that
    // confirm sets it.
    if (!t.happened || keyConfirm) return req;
    if (opts.resDropdownOpen) {
        tapResDropdown(hub, page, double(t.x), double(t.y));
        return req;
    }
    if (opts.monitorDropdownOpen) {
        tapMonitorDropdown(hub, page, double(t.x), double(t.y));
        return req;
    }
    if (compact()) return clickCompact(hub, page, t.x, t.y);
    // The hub's own controls get the tap before the rows do, and a tap they take goes no further.
    // An open list is handled earlier still, so a tap meant for it cannot fall through to a card
    // behind it.
    if (hub.controlsTake(t.x, t.y)) return req;
    return clickDesktop(hub, page, t.x, t.y);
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
    // The panel is at least 480 wide and grows for its longest line plus 64, but 20 at each side
    // of the safe area always wins over both.
    o.panelW = std::min(std::max(480.0, widest + 64), avail - 40);
    o.buttonW = 120, o.buttonH = 40;
    if (stageSelectUsesPhoneLayout() || l.screenClass == game::ScreenClassTablet) {
        double m = double(l.MinTouchSize);
        o.buttonW = std::max(120.0, m), o.buttonH = std::max(40.0, m);
    }
    // Five lines, the button row and 60 of padding. At 100 % a line is 21.6, so the panel is 108 +
    // 40 + 60 = 208 high. In a window 1080 high without insets it starts at 436 and its buttons at
    // 594.
    o.panelH = 5 * o.lineH + o.buttonH + 20 + 40;
    // The max holds the panel 20 below the top inset when it is taller than the room, where
    // centring would push its title off the screen.
    o.panelY = std::max(20 + T, 20 + T + (H - B - 20 - (20 + T) - o.panelH) * 0.5);
    o.panelX = L + (avail - o.panelW) * 0.5;
    o.yesY = o.noY = o.panelY + o.panelH - o.buttonH - 10;
    o.yesX = o.panelX + 0.25 * o.panelW - 0.5 * o.buttonW;
    o.noX = o.panelX + 0.75 * o.panelW - 0.5 * o.buttonW;
    return o;
}

bool optionsPage::updateResetConfirmDialog(hubServices& hub) {
    if (!opts.showResetConfirm) return false;
    updateResetConfirm(hub);
    return true;
}

void optionsPage::updateResetConfirm(hubServices& hub) {
    auto just = [&](int a) { return hub.justPressed(a); };
    const input::Gamepad* gamepad = hub.gamepad();
    bool padOn = gamepad != nullptr && gamepad->Connected;
    // Used for each way of declining, including the No button, so the cancel is claimed whichever
    // input closed the dialog.
    auto close = [&] {
        opts.showResetConfirm = false;
        hub.claimCancel();
    };
    // Y confirms at once whatever choice is highlighted. The checks below return as soon as one
    // matches, so a single frame gives at most one answer.
    if (hub.keyJustPressed(drovik::KeyY)) return confirmProgressReset(hub);
    if (hub.keyJustPressed(drovik::KeyN) || hub.keyJustPressed(keyEscape) ||
        (padOn && gamepad->Cancel && just(ActionCancel))) {
        return close();
    }
    if (hub.keyJustPressed(drovik::KeyArrowLeft) || hub.keyJustPressed(drovik::KeyArrowRight) ||
        just(ActionNavLeft) || just(ActionNavRight)) {
        // A choice of 1 is Yes and 0 is No. With only two answers, Left and Right do the same
        // thing and just swap them.
        opts.resetConfirmChoice = opts.resetConfirmChoice == 1 ? 0 : 1;
        return;
    }
    // The pad's confirm answers with the choice, even over its cursor: the tap below is not reached then.
    if (hub.keyJustPressed(keyEnter) || (padOn && gamepad->Confirm && just(ActionConfirm))) {
        return opts.resetConfirmChoice == 1 ? confirmProgressReset(hub) : close();
    }
    // The flag's address names the dialog to the hub, and drawResetConfirm passes the same address
    // to takePointer. A tap outside the two buttons does nothing and leaves the dialog open.
    auto t = hub.overlayTap(&opts.showResetConfirm);
    if (!t.happened) return;
    auto l = computeResetConfirmLayout();
    auto inside = [&](double bx, double by) {
        return t.x >= bx && t.x <= bx + l.buttonW && t.y >= by && t.y <= by + l.buttonH;
    };
    if (inside(l.yesX, l.yesY)) return confirmProgressReset(hub);
    if (inside(l.noX, l.noY)) return close();
}

void optionsPage::confirmProgressReset(hubServices& hub) {
    // Without settings there is nothing to reset, yet the dialog still closes. The flag is cleared
    // before the hub is entered again, so the dialog is not still open at that point.
    if (settings() != nullptr) settings()->ResetProgress();
    opts.showResetConfirm = false;
    hub.reenter();
}

void optionsPage::drawResetConfirm(drovik::Image* dst, hubServices& hub) {
    if (!opts.showResetConfirm) return;
    hub.takePointer(&opts.showResetConfirm);
    const double time = hub.clock();
    auto l = computeResetConfirmLayout();
    // The page's queued text goes down first, so the dialog covers it.
    ui::FlushReadableRegion(dst, 0, 0, screenW(), screenH());
    shapes::DrawRect(dst, {0, 0, 0, 150}, 0, 0, screenW(), screenH());
    ui::SurfaceStyle st;
    st.Accent = red, st.Fill = optionsPagePaneFace, st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentTop;
    st.Depth = 4, st.Time = time;
    ui::DrawSurface(dst, l.panelX, l.panelY, l.panelW, l.panelH, st);
    shapes::DrawGlowShape(dst, shapetype::Triangle, red, true, l.panelX + 45, l.panelY + 50, 22, 0, {255, 150, 0, 255});
    const char* lines[] = {"RESET ALL PROGRESS?", "THIS WILL DELETE ALL SAVE DATA INCLUDING:",
                           "- CRYSTALS, TOWER UNLOCKS, SKILLS", "- LEVEL PROGRESS AND HIGH SCORES"};
    // Offsets are in line heights. The half line after the title sets it apart, and the last line
    // ends at 4.5, above the button row.
    const double offs[] = {0, 1.5, 2.5, 3.5};
    for (int i = 0; i < 4; ++i) {
        ui::DrawUITextInBox(dst, lines[i], white, l.panelX, l.panelY + 10 + offs[i] * l.lineH, l.panelW, l.lineH);
    }
    // The pad's glyphs show while its cursor drives the hub.
    const auto [source, family] = prompts::SourceFamily(hub.gamepad());
    // Hover sets the button's state and the current choice sets its focus, so the pointer and the
    // keys can mark different buttons at the same time.
    auto button = [&](prompts::ConfirmationChoice c, double bx, double by, RGBA face, RGBA accent, bool focus) {
        uint8_t state = ui::IsHovered(bx, by, l.buttonW, l.buttonH) ? 1 : 0;
        prompts::DrawConfirmationButton(dst, c, source, family, bx, by, l.buttonW, l.buttonH, face, state, accent,
                                        white, focus);
    };
    button(prompts::ConfirmationYes, l.yesX, l.yesY, {80, 30, 30, 200}, red, opts.resetConfirmChoice == 1);
    button(prompts::ConfirmationNo, l.noX, l.noY, {30, 60, 30, 200}, green, opts.resetConfirmChoice == 0);
}

}  // namespace hw::stageselect
