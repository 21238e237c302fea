#include "internal/ui/prompts/prompts.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fork/drovik/image_host.hpp"
#include "internal/core/assets.hpp"
#include "internal/core/log.hpp"
#include "internal/core/numconv.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::prompts {

namespace {

struct iconSet {
    std::string_view kb, xb, ps;
};
struct fallbackSet {
    std::string_view kb, xb, ps;
};
struct actionRow {
    iconSet icons;
    fallbackSet fallback;
};

constexpr actionRow actionTable[] = {
    {{"kb_return", "xb_a", "ps_cross"}, {}},                  // ActionConfirm
    {{"kb_escape", "xb_b", "ps_circle"}, {}},                 // ActionCancel
    {{"kb_escape", "xb_b", "ps_circle"}, {}},                 // ActionBack
    {{"kb_return", "xb_a", "ps_cross"}, {}},                  // ActionBegin
    {{"kb_return", "xb_a", "ps_cross"}, {}},                  // ActionContinue
    {{"", "xb_y", "ps_triangle"}, {"I", "I", "I"}},           // ActionInventory
    {{"kb_t", "xb_y", "ps_triangle"}, {}},                    // ActionReprise
    {{"kb_r", "xb_x", "ps_square"}, {}},                      // ActionRetry
    {{"", "xb_y", "ps_triangle"}, {"N", "N", "N"}},           // ActionNext
    {{"kb_escape", "xb_menu", "ps_options"}, {}},             // ActionPause
    {{"kb_space", "xb_a", "ps_cross"}, {}},                   // ActionSpace
    {{"kb_tab", "xb_rb", "ps_r1"}, {}},                       // ActionTab
    {{"kb_q", "xb_lb", "ps_l1"}, {}},                         // ActionAria1
    {{"kb_w", "xb_rb", "ps_r1"}, {}},                         // ActionAria2
    {{"kb_e", "", ""}, {"E", "LT", "L2"}},                    // ActionAria3
    {{"kb_r", "", ""}, {"R", "RT", "R2"}},                    // ActionAria4
    {{"kb_arrow_up", "", ""}, {"", "\u2191", "\u2191"}},      // ActionUp
    {{"kb_arrow_down", "", ""}, {"", "\u2193", "\u2193"}},    // ActionDown
    {{"kb_arrow_left", "", ""}, {"", "\u2190", "\u2190"}},    // ActionLeft
    {{"kb_arrow_right", "", ""}, {"", "\u2192", "\u2192"}},   // ActionRight
    {{"kb_space", "xb_a", "ps_cross"}, {}},                   // ActionSelect
    {{"", "xb_a", "ps_cross"}, {"Y", "A", "CROSS"}},          // ActionYes
    {{"", "xb_b", "ps_circle"}, {"N", "B", "CIRCLE"}},        // ActionNo
};
constexpr int actionCount = int(std::size(actionTable));

std::once_flag iconsOnce;
std::map<std::string, std::unique_ptr<drovik::Image>, std::less<>>* icons = nullptr;

void loadIcons() {
    icons = new std::map<std::string, std::unique_ptr<drovik::Image>, std::less<>>;
    auto names = hw::assets::List("icons/");
    if (names.empty()) {
        hw::log::Printf("prompts: read embedded icons: %v", "no icons folder");
        return;
    }
    for (std::string_view path : names) {
        std::string_view name = path.substr(path.rfind('/') + 1);
        if (name.size() <= 4 || name.substr(name.size() - 4) != ".png") continue;
        auto bytes = hw::assets::Get(path);
        if (bytes.empty()) continue;
        auto img = drovik::DecodePNG({bytes.data(), bytes.size()});
        if (!img) continue;
        (*icons)[std::string(name.substr(0, name.size() - 4))] = drovik::NewImageFromImage(*img);
    }
}

bool isPad(Source s) { return s == SourceGamepad; }

std::string_view pick(std::string_view kb, std::string_view xb, std::string_view ps, Source s, ControllerFamily f) {
    if (isPad(s)) return f == input::FamilyPlayStation ? ps : xb;
    return kb;
}

// The letters a key or button icon carries, where its drawing (icons_gen.py)
// sets them on its 64-pixel canvas, in their colour on the cap's face: the
// layout check weighs them as a text on the cap.
struct capLetters {
    std::string_view icon, text;
    double x0, y0, x1, y1;
    RGBA colour, face;
};
constexpr RGBA keyFace{38, 44, 58, 255}, padFace{30, 34, 44, 255}, keyText{236, 242, 250, 255};
constexpr capLetters capLetterTable[] = {
    {"kb_e", "E", 22, 16, 42, 44, keyText, keyFace},
    {"kb_q", "Q", 22, 16, 42, 44, keyText, keyFace},
    {"kb_r", "R", 22, 16, 42, 44, keyText, keyFace},
    {"kb_t", "T", 22, 16, 42, 44, keyText, keyFace},
    {"kb_w", "W", 22, 16, 42, 44, keyText, keyFace},
    {"kb_x", "X", 22, 16, 42, 44, keyText, keyFace},
    {"kb_escape", "ESC", 10.75, 19.5, 53.25, 40.5, keyText, keyFace},
    {"kb_tab", "TAB", 10.75, 19.5, 53.25, 40.5, keyText, keyFace},
    {"xb_a", "A", 22, 18, 42, 46, {96, 196, 76, 255}, padFace},
    {"xb_b", "B", 22, 18, 42, 46, {222, 72, 64, 255}, padFace},
    {"xb_x", "X", 22, 18, 42, 46, {64, 132, 232, 255}, padFace},
    {"xb_y", "Y", 22, 18, 42, 46, {240, 196, 48, 255}, padFace},
    {"xb_lb", "LB", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"xb_rb", "RB", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"ps_l1", "L1", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"ps_r1", "R1", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"xb_ls", "LS", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"xb_rs", "RS", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"ps_l3", "L3", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"ps_r3", "R3", 15.5, 21.5, 48.5, 42.5, keyText, padFace},
    {"ps_options", "OPT", 15, 25, 49, 39, keyText, padFace},
    {"ps_share", "SHR", 15, 25, 49, 39, keyText, padFace},
};

void recordCapLetters(drovik::Image* dst, std::string_view name, double x, double y, double size, double alpha) {
    if (ui::InstalledLayoutCheck() == nullptr) return;
    for (const capLetters& c : capLetterTable) {
        if (c.icon != name) continue;
        const double k = size / 64;
        RGBA col = c.colour;
        col.A = hw::ClampByte(255 * alpha);
        ui::recordLayoutCapLetters(dst, c.text, {x + k * c.x0, y + k * c.y0, k * (c.x1 - c.x0), k * (c.y1 - c.y0)},
                                   col, c.face);
        return;
    }
}

double drawIconAlpha(drovik::Image* dst, drovik::Image* icon, double x, double y, double size, double alpha) {
    auto [iw, ih] = icon->Size();
    double L = ui::LayoutScale();
    drovik::DrawImageOptions o;
    o.GeoM.Scale(size / iw, size / ih);
    o.GeoM.Translate(x, y);
    o.GeoM.Scale(L, L);
    o.Filter = drovik::FilterLinear;
    if (alpha < 1) o.ColorScale.ScaleAlpha(float(alpha));
    ui::DrawReadableImage(dst, icon, &o);
    return size;
}

struct fitted {
    double x, y, size, width, height, firstWidth;
};

std::tuple<double, double, double> measurePromptTextParts(std::string_view a, std::string_view b, double size) {
    double w = 0, h = 0, fw = 0;
    if (!a.empty()) {
        auto [aw, ah] = ui::MeasureText(a, size);
        fw = aw, w += aw, h = std::max(h, ah);
    }
    if (!b.empty()) {
        auto [bw, bh] = ui::MeasureText(b, size);
        w += bw, h = std::max(h, bh);
    }
    return {w, h, fw};
}

fitted fitPromptTextPartsInBox(std::string_view a, std::string_view b, double x, double y, double w, double h,
                               double size) {
    auto [tw, th, fw] = measurePromptTextParts(a, b, size);
    for (int i = 0; i < 3; i++) {
        double f = w > 0 && tw > w ? w / tw : 1;
        if (h > 0 && th * f > h) f = h / th;
        if (f >= 1) break;
        size *= f;
        std::tie(tw, th, fw) = measurePromptTextParts(a, b, size);
    }
    return fitted{x + (w - tw) / 2, y + (h - th) / 2, size, tw, th, fw};
}

void drawPromptTextParts(drovik::Image* dst, std::string_view a, std::string_view b, const fitted& f, RGBA c) {
    ui::drawUITextTwinned(dst, a, c, std::trunc(f.x), std::trunc(f.y), f.size);
    ui::drawUITextTwinned(dst, b, c, std::trunc(f.x + f.firstWidth), std::trunc(f.y), f.size);
}

double drawKeyCapAlpha(drovik::Image* dst, std::string_view text, double x, double y, double size, double alpha) {
    double i = 0.12 * size, s = size - 2 * i;
    shapes::DrawRectOutline(dst, RGBA{140, 160, 190, hw::ClampByte(230 * alpha)}, x + i, y + i, s, s, 2);
    fitted f = fitPromptTextPartsInBox(text, {}, x + i, y + i, s, s, 0.55 * size);
    drawPromptTextParts(dst, text, {}, f, RGBA{220, 230, 240, hw::ClampByte(255 * alpha)});
    return size;
}

constexpr std::string_view touchText(bool withLabel) { return withLabel ? "TAP  " : "TAP"; }

const capLetters* capLettersOf(std::string_view icon) {
    for (const capLetters& c : capLetterTable)
        if (c.icon == icon) return &c;
    return nullptr;
}

// The least height, in reference pixels, of capitals a player reads in this
// window: 7 window pixels, or a text's at the readable floor where a small
// window keeps its faces smaller.
double readableCapitals() {
    constexpr double readablePixels = 7;
    const double L = shapes::WindowScale();
    const double floor = ui::UIFaceCap() * ui::ReadableTextSize();
    return L > 0 ? std::min(readablePixels / L, floor) : floor;
}

// Whether an icon's own letters would stand shorter on screen than a text's
// capitals at the readable floor: then its letters are set as text.
bool lettersUnderFloor(const capLetters* c, double size) {
    return c != nullptr && size > 0 && (c->y1 - c->y0) / 64 * size < readableCapitals() - 1e-9;
}

// The size a cap the caller grew with the UI scale stands at 100 %: asked of
// it, a grown cap keeps the floor's text its 100 % self has, which grows with
// it, rather than trading it for the icon's smaller letters.
double unscaledSize(double size) { return size * 100.0 / std::max(1, ui::UIScalePercent()); }

bool lettersUnderFloorUnscaled(const capLetters* c, double size) { return lettersUnderFloor(c, unscaledSize(size)); }

// The floor's size: at 100 % the toolkit draws it at the floor, and a larger UI
// scale grows the letters as it grows their cap.
double floorTextSize() { return ui::ReadableTextSize(); }

// A cap whose letters are too small in its icon keeps the icon's height and
// draws them as text at the floor, widening where the letters need it.
double textCapWidth(const capLetters& c, double size) {
    return std::max(size, ui::MeasureText(c.text, floorTextSize()).first + 0.5 * size);
}

double drawTextCap(drovik::Image* dst, const capLetters& c, double x, double y, double size, double alpha) {
    const double w = textCapWidth(c, size), e = std::max(1.0, size / 16);
    RGBA edge{170, 186, 210, hw::ClampByte(255 * alpha)}, face = c.face, col = c.colour;
    face.A = hw::ClampByte(face.A * alpha);
    col.A = hw::ClampByte(255 * alpha);
    const auto [tw, th] = ui::MeasureText(c.text, floorTextSize());
    const double h = std::min(size, std::max(0.82 * size, th)), top = y + (size - h) / 2;
    shapes::DrawRect(dst, edge, x + e, top, w - 2 * e, h);
    shapes::DrawRect(dst, face, x + 2 * e, top + e, w - 4 * e, h - 2 * e);
    ui::drawUITextTwinned(dst, c.text, col, std::trunc(x + (w - tw) / 2), std::trunc(top + (h - th) / 2),
                          floorTextSize());
    return w;
}

}  // namespace

double CapLetterHeight(std::string_view icon) {
    for (const capLetters& c : capLetterTable)
        if (c.icon == icon) return (c.y1 - c.y0) / 64;
    return 0;
}

void InitIcons() { std::call_once(iconsOnce, loadIcons); }

drovik::Image* iconByName(std::string_view name) {
    InitIcons();
    auto it = icons->find(name);
    return it == icons->end() ? nullptr : it->second.get();
}

std::string_view iconNameFor(Action a, Source s, ControllerFamily f) {
    if (a < 0 || a >= actionCount) return {};
    const auto& r = actionTable[a].icons;
    return pick(r.kb, r.xb, r.ps, s, f);
}

std::string_view textFallback(Action a, Source s, ControllerFamily f) {
    if (a < 0 || a >= actionCount) return {};
    const auto& r = actionTable[a].fallback;
    return pick(r.kb, r.xb, r.ps, s, f);
}

Source SourceFromGamepad(const input::Gamepad* pad) {
    return pad && pad->Connected && pad->CursorActive ? SourceGamepad : SourceKeyboard;
}

std::string ActionKeycap(const input::Actions& actions, input::GameAction a, Source s, ControllerFamily f) {
    if (s == SourceGamepad) return actions.ActionButtonLabel(a, f);
    const input::ResolvedBinding b = actions.GetResolvedBinding(a);
    if (b.Keys.empty()) return {};
    std::string name = input::KeyDisplayName(b.Keys.front());
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

std::pair<Source, ControllerFamily> SourceFamily(const input::Gamepad* pad) {
    return {SourceFromGamepad(pad), pad ? pad->Family : input::FamilyNone};
}

namespace {

// at100 is the size the cap stands at 100 %: whether its letters are set as
// text is decided there, so the UI scale grows the cap it has at 100 %.
double drawPrompt(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y, double size,
                  double alpha, bool readable, double at100) {
    if (s == SourceTouch) return 0;
    std::string_view name = iconNameFor(a, s, f);
    if (!name.empty()) {
        if (const capLetters* c = capLettersOf(name); readable && lettersUnderFloor(c, at100))
            return drawTextCap(dst, *c, x, y, size, alpha);
        if (drovik::Image* icon = iconByName(name)) {
            drawIconAlpha(dst, icon, x, y, size, alpha);
            recordCapLetters(dst, name, x, y, size, alpha);
            return size;
        }
    }
    std::string_view text = textFallback(a, s, f);
    if (!text.empty()) return drawKeyCapAlpha(dst, text, x, y, size, alpha);
    return 0;
}

}  // namespace

double DrawPromptWithAlpha(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y,
                           double size, double alpha) {
    return drawPrompt(dst, a, s, f, x, y, size, alpha, false, size);
}

double DrawReadablePromptWithAlpha(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y,
                                   double size, double alpha) {
    return drawPrompt(dst, a, s, f, x, y, size, alpha, true, unscaledSize(size));
}

double PromptWidth(Action a, Source s, ControllerFamily f, double size) {
    if (s == SourceTouch) return 0;
    std::string_view name = iconNameFor(a, s, f);
    if (const capLetters* c = capLettersOf(name); !name.empty() && lettersUnderFloorUnscaled(c, size))
        return textCapWidth(*c, size);
    if (!name.empty() && iconByName(name) != nullptr) return size;
    return textFallback(a, s, f).empty() ? 0 : size;
}

bool CapLettersSetAsText(Action a, Source s, ControllerFamily f, double size) {
    return s != SourceTouch && lettersUnderFloorUnscaled(capLettersOf(iconNameFor(a, s, f)), size);
}

double CapLetterLift(Action a) {
    // Against a one-letter key's letters.
    const double one = CapLetterHeight("kb_r");
    double lift = 1;
    for (auto [s, f] : {std::pair{SourceKeyboard, input::FamilyNone}, {SourceGamepad, input::FamilyXbox},
                        {SourceGamepad, input::FamilyPlayStation}}) {
        const double h = CapLetterHeight(iconNameFor(a, s, f));
        if (h > 0) lift = std::max(lift, one / h);
    }
    return lift;
}

double DrawPrompt(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y, double size) {
    return DrawReadablePromptWithAlpha(dst, a, s, f, x, y, size, 1);
}

namespace {

// How much an inline prompt's key cap grows: as the label beside it does
// from what it reads at 100 %, so the cap's letters keep their size beside
// the text, and at 100 % nothing moves.
double capGrowth(double size) {
    const double t = 0.6 * size, base = ui::ReadableBaseSize(t);
    return base > 0 ? std::max(1.0, ui::EffectiveTextSize(t) / base) : 1;
}

// An inline cap whose letters would stand under the readable floor grows
// until they reach it, and from there with the UI scale as its label does.
double floorLift(Action a, Source s, ControllerFamily f, double size) {
    const capLetters* c = capLettersOf(iconNameFor(a, s, f));
    if (!lettersUnderFloor(c, size)) return 1;
    return readableCapitals() / ((c->y1 - c->y0) / 64 * size);
}

double inlineGrowth(Action a, Source s, ControllerFamily f, double size) {
    return floorLift(a, s, f, size) * capGrowth(size);
}

double inlineWidthGrown(std::string_view label, Source s, double size, double k) {
    double t = 0.6 * size;
    if (s == SourceTouch) return std::get<0>(measurePromptTextParts(touchText(!label.empty()), label, t));
    double c = k * size;
    if (label.empty()) return c;
    return c + 0.3 * c + ui::MeasureText(label, t).first;
}

// The cap grows by k about the middle of the line the caller gave, so the
// line keeps its place and the label its height beside it. At 100 % it
// stands k100 times the size: its letters are read there, so a label grown
// less than the UI scale (one at the readable floor at 100 %) keeps the cap
// it has at 100 %, grown as much as the label, not a wider one of text.
double drawInlineGrown(drovik::Image* dst, Action a, std::string_view label, Source s, ControllerFamily f, double x,
                       double y, double size, RGBA labelColor, double k, double k100) {
    double t = 0.6 * size;
    if (s == SourceTouch) {
        std::string_view tt = touchText(!label.empty());
        double W = std::get<0>(measurePromptTextParts(tt, label, t));
        fitted ft = fitPromptTextPartsInBox(tt, label, x, y, W, size, t);
        drawPromptTextParts(dst, tt, label, ft, labelColor);
        return W;
    }
    double c = k * size, cy = y - (c - size) / 2;
    double g = drawPrompt(dst, a, s, f, x, cy, c, 1, true, k100 * size);
    if (label.empty()) return g;
    double L = ui::MeasureText(label, t).first;
    fitted ft = fitPromptTextPartsInBox(label, {}, x + g + 0.3 * c, cy, L, c, t);
    drawPromptTextParts(dst, label, {}, ft, labelColor);
    return g + 0.3 * c + L;
}

}  // namespace

double InlineWidth(Action a, std::string_view label, Source s, ControllerFamily f, double size) {
    return inlineWidthGrown(label, s, size, inlineGrowth(a, s, f, size));
}

double InlineHeight(double size) { return capGrowth(size) * size; }

double DrawInline(drovik::Image* dst, Action a, std::string_view label, Source s, ControllerFamily f, double x,
                  double y, double size, RGBA labelColor) {
    return drawInlineGrown(dst, a, label, s, f, x, y, size, labelColor, inlineGrowth(a, s, f, size),
                           floorLift(a, s, f, size));
}

Action ConfirmationAction(ConfirmationChoice c) { return c == ConfirmationYes ? ActionYes : ActionNo; }

std::pair<Action, bool> confirmationPromptAction(ConfirmationChoice c, Source s, bool focused) {
    if (s != SourceGamepad && s != SourceTouch) return {ConfirmationAction(c), true};
    if (focused) return {ActionConfirm, true};
    if (c != ConfirmationYes) return {ActionCancel, true};
    return {ActionConfirm, false};
}

void DrawConfirmationButton(drovik::Image* dst, ConfirmationChoice choice, Source s, ControllerFamily f, double x,
                            double y, double w, double h, RGBA face, uint8_t state, RGBA accent, RGBA labelColor,
                            bool focused) {
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 4;
    st.Accent = accent;
    st.Fill = face;
    ui::SurfaceRect in = ui::DrawSurface(dst, x, y, w, h, st);
    if (focused) ui::DrawFocusFrame(dst, accent, in.X, in.Y, in.W, in.H, 0);
    std::string_view label = choice == ConfirmationYes ? "YES" : "NO";
    auto [action, show] = confirmationPromptAction(choice, s, focused);
    if (s == SourceTouch || !show) {
        ui::DrawUITextInBox(dst, label, labelColor, in.X, in.Y, in.W, in.H);
        return;
    }
    double z = std::max(14.0, std::min(h - 12, 24.0));
    // A grown cap stays inside the button's face.
    double k = std::max(1.0, std::min(capGrowth(z), (in.H - 4) / z));
    double W = inlineWidthGrown(label, s, z, k);
    drawInlineGrown(dst, action, label, s, f, in.X + (in.W - W) / 2, in.Y + (in.H - z) / 2, z, labelColor, k, 1);
}

}  // namespace hw::prompts
