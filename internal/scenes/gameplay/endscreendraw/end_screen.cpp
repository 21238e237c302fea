/*
 * Draws one frame of the end-of-level screen. drawForScene works out the opacity and the outcome's
 * title and colour, then drawEndScreen fixes the layout once and lays down backdrop, wells,
 * header, tab bar, the active tab's body and the footer, in that order. The tab bodies read the
 * scene through a view and send clamped scrolls and selections back through its setters, so a
 * scroll has to be settled before the rows that use it are placed. Strings are put together in one
 * shared builder: begin, append, finish, then the next one. The opacity travels down as o and is
 * multiplied in through fade, and text sizes and card depths are worked out against the UI scale.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <cstdint>
#include <optional>

#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/screen_class.hpp"
#include "internal/maze/maps.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/parts/aria_scene_state.hpp"
#include "internal/scenes/gameplay/endscreendraw/coop_cards.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/endscreendraw/kit.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/tower_fields.hpp"
#include "internal/scenes/gameplay/versus/endscreen.hpp"
#include "internal/versus/live/result.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::endscreen {

namespace {

using ui::RGBA;

using kit::labelColor;
using kit::mutedColor;
using kit::wellFace;
// The alpha of these constants is mostly a starting value: the drawing calls pass the alpha they
// want to fade together with the screen's opacity. A colour handed to a draw call without fade
// would stay at full strength while the rest of the screen is still fading in.
constexpr RGBA dimColor{0, 0, 10, 255}, panelFace{10, 15, 25, 255}, wellEdge{60, 100, 140, 255},
    idleTabFace{20, 35, 55, 255}, white{255, 255, 255, 255};
// Indexed by the endScreenTab value itself, in drawTabs and drawFooter, so the order here has to
// follow that type's values. A value of 5 or more falls back to entry 0, OVERVIEW, instead of
// reading past the array.
constexpr std::array<std::string_view, 5> tabNames{"OVERVIEW", "TOWERS", "TIMELINE", "ZIZIDUES", "PROGRESS"};

using kit::drawCard;
using kit::fade;
using kit::hovered;
using kit::surface;

// Drops whatever alpha the data table's colour may have and makes it opaque, since the callers
// hand the result to fade or to a row body that sets the alpha for them.
RGBA rgb(data::Color c) { return {c.R, c.G, c.B, 255}; }

// A glowing shape whose glow fades with the screen too: the glow's two
// layers at alpha 35 and 60, then the shape.
void glowShape(drovik::Image* dst, shapetype::ShapeType t, RGBA core, RGBA glow, bool filled, double x, double y,
               double r, double rotation, double o) {
    // The two glow layers stand out from the shape by these amounts. A filled shape of radius 10
    // is drawn at 16, then 13, then 10; an outlined one at 15, 12 and 10 with strokes of 4, 3 and
    // 2, so its glow widens both outward and in line thickness.
    const double grow1 = filled ? 6 : 5, grow2 = filled ? 3 : 2;
    shapes::DrawShape(dst, t, fade(glow, 35, o), filled, x, y, r + grow1, rotation, filled ? 0 : 4);
    shapes::DrawShape(dst, t, fade(glow, 60, o), filled, x, y, r + grow2, rotation, filled ? 0 : 3);
    // The core goes last: the glow layers are larger and would cover it if they were drawn after
    // it.
    shapes::DrawShape(dst, t, fade(core, 255, o), filled, x, y, r, rotation, filled ? 0 : 2);
}

// Brightens a colour for hover and focus. The sum is made in int and capped, because in uint8_t
// 240 + 30 would wrap round to 14 and turn a bright channel dark. Alpha stays as it was. There is
// no lower bound, so d is meant to be zero or more.
RGBA lift(RGBA c, int d) {
    auto up = [d](uint8_t v) { return uint8_t(std::min(255, int(v) + d)); };
    return {up(c.R), up(c.G), up(c.B), c.A};
}

// Darkens a colour into a face that matches its accent, by whole-number division: {0, 255, 100} by
// 6 gives {0, 42, 16}. Alpha is kept, and k must not be 0.
RGBA divided(RGBA c, int k) { return {uint8_t(c.R / k), uint8_t(c.G / k), uint8_t(c.B / k), c.A}; }

using kit::fitVaveSize;
using kit::roomySize;

// A label over a value, stacked and centred in the rectangle. In a small
// window or above 100 % the texts grow with their cells (the readable floor):
// there the label takes its roomy size over the fitted value and neither
// shrinks; legacyInset is the margin of the cell that growth measures in.
struct metricLook {
    // Filled by position at the call sites, so the order of the fields matters. The insets, the
    // gap and the two minimum sizes serve the 100 % path of drawMetric; the grown path reads just
    // the two start sizes and the legacy insets. A caller that leaves the legacy insets out has
    // its whole rectangle used there.
    double insetX, insetY, gap, labelStart, labelMin, valueStart, valueMin;
    double legacyInsetX = 0, legacyInsetY = 0;
};
// Two ways to place the pair. At 100 % in a window with no lift the kit computes a stack that may
// shrink both texts down to their minimum sizes. Otherwise the stack is worked out here: the value
// is sized first, the label gets the height that is left, and the two are centred together.
void drawMetric(drovik::Image* dst, std::string_view label, std::string_view value, endScreenRect r,
                const metricLook& k, RGBA labelC, RGBA valueC, double stroke) {
    const double scale = ui::UIScalePercent() / 100.0;
    if (kit::windowLift() > 1 || scale > 1) {
        r = {r.x + k.legacyInsetX, r.y + k.legacyInsetY, r.w - 2 * k.legacyInsetX, r.h - 2 * k.legacyInsetY};
        const double vs =
            fitVaveSize(value, std::max(0.0, r.w - 14), std::max(0.0, r.h - 6), k.valueStart, k.valueStart);
        // 1.35 times the size is the line height this code uses for vave text. A value of 15 at
        // 150 % takes 1.35 * 15 * 1.5 = 30.4, so a cell 60 high leaves the label 60 - 4 - 32.4 =
        // 23.6.
        const double vh = 1.35 * vs * scale;
        const double ls = roomySize(label, k.labelStart, r.w - 8, r.h - 4 - (vh + 2));
        const double lh = ui::TextHeight(ls);
        // The label, a gap of 2 and the value are centred as one block. With a label line of 18
        // and a value line of 30.4 in a cell 60 high, the block of 50.4 starts 4.8 below the
        // cell's top.
        const double top = r.y + (r.h - (lh + 2 + vh)) / 2;
        const double lw = ui::MeasureText(label, ls).first, vw = ui::MeasureVaveText(value, vs);
        ui::drawUITextTwinned(dst, label, labelC, std::trunc(r.x + (r.w - lw) / 2), std::trunc(top), ls);
        ui::DrawVaveText(dst, value, valueC, r.x + (r.w - vw) / 2, top + lh + 2, vs, stroke);
        return;
    }
    const kit::metricStack m = kit::computeEndScreenMetricStack(label, value, r, k.insetX, k.insetY, k.gap,
                                                                k.labelStart, k.labelMin, k.valueStart, k.valueMin);
    ui::drawUITextTwinned(dst, label, labelC, std::trunc(m.labelX), std::trunc(m.labelY), m.labelSize);
    ui::DrawVaveText(dst, value, valueC, m.valueX, m.valueY, m.valueSize, stroke);
}

// A compact number (2.4K, 1.5M, 950) and its suffix, through the frame's text arena.
ui::FrameText frameLargeNumberText(hud::frameTextBuilder& text, double v, std::string_view suffix) {
    // The builder holds one open string at a time: begin hands it out, finish closes it. The
    // caller must not have a string of its own open when it calls this, or the two would mix.
    std::string& b = text.begin();
    appendLargeNumber(b, v);
    b += suffix;
    return text.finish();
}

// Face and edge of an action button by its accent.
std::pair<RGBA, RGBA> actionColors(endScreenActionAccent a, double o) {
    // The steel-blue pair is the answer for an accent value with no case of its own. Face and edge
    // get different alphas, 210 and 255, so the edge stands out from a slightly see-through face.
    RGBA face{60, 80, 100, 255}, edge{100, 150, 200, 255};
    switch (a) {
        case 1: face = {20, 80, 40, 255}, edge = {50, 200, 100, 255}; break;
        case 2: face = {20, 80, 100, 255}, edge = {50, 200, 255, 255}; break;
        case 3: face = {40, 20, 25, 255}, edge = {200, 60, 60, 255}; break;
        case 4: face = {30, 40, 50, 255}, edge = {0, 255, 100, 255}; break;
        default: break;
    }
    return {fade(face, 210, o), fade(edge, 255, o)};
}

// The run's mode as the header, the run context and the run details name it.
std::string_view modeName(const World& w) {
    // Chosen by the mode alone, except for the maze mode, whose endless flag changes the name.
    // That gives "MAZE ENDLESS" two sources, the flag and the separate endless maze mode. A mode
    // without a case reads "RUN COMPLETE" and not an empty name.
    switch (w.gameMode) {
        case ModeCampaign: return "CAMPAIGN";
        case ModeEndless: return "ENDLESS";
        case ModeDaily: return "DAILY TRIAL";
        case 3: return "DEMO";
        case ModeCustom: return "CUSTOM MAP";
        case ModeTutorial: return "TUTORIAL";
        case ModeGauntlet: return "GAUNTLET";
        case ModeCoop: return "RAZU VOZEDAVE";
        case ModeRoguelike: return "ROGUE ENCOUNTER";
        case ModeMaze: return w.mazeEndless ? "MAZE ENDLESS" : "MAZE";
        case ModeEndlessMaze: return "MAZE ENDLESS";
        case ModeSynesthesia: return "SYNESTHESIA";
        case ModeEscalation: return "ESCALATION";
        case ModeChallenge: return "CHALLENGE";
        case ModeHeroShowcase: return "HERO SHOWCASE";
        case ModeVersus: return "VERSUS";
        default: return "RUN COMPLETE";
    }
}

// Difficulty 1 has no case of its own: it reads NORMAL through the default, and so does a value
// outside 0 to 3.
std::string_view difficultyName(int64_t d) {
    switch (d) {
        case 0: return "EASY";
        case 2: return "HARD";
        case 3: return "EXTREME";
        default: return "NORMAL";
    }
}

}  // namespace

// The inset that keeps a line of the width inside its rectangle at the layout scale.
double endScreenOutlineInset(double width) {
    // Works in device pixels and converts back. A line is counted as at least one device pixel
    // wide; the inset is half of it plus one more pixel. Width 2 at scale 1.5 is 3 device pixels,
    // so the inset is (1.5 + 1) / 1.5 = 1.67 reference pixels.
    const double s = shapes::LayoutScale();
    const double device = std::max(1.0, width * s);
    // A layout scale of 0 would divide by zero, so the inset is then returned in device pixels: 1
    // / 2 + 1 = 1.5.
    return s == 0 ? device / 2 + 1 : (device / 2 + 1) / s;
}

// The top strip starts where the bar ends, so the two half-transparent fills do not overlap and
// darken at the corner. For a 400 by 100 card at scale 1 the inset is 2: the bar is 7 by 96 at (2,
// 2), the strip 389 by 3 at (9, 2). A card smaller than its insets gives zero sizes, not negative
// ones.
endScreenHeroStripeRects endScreenHeroStripes(endScreenRect h) {
    const double d = endScreenOutlineInset(2);
    const double ih = std::max(0.0, h.h - 2 * d);
    return {{h.x + d, h.y + d, 7, ih}, {h.x + d + 7, h.y + d, std::max(0.0, h.w - 2 * d - 7), 3}};
}

double endScreenDrawer::opacityOf(const sceneView& s) {
    // Opacity is derived from the state and the delay timers on each call and stored nowhere.
    // Before the last two seconds of a delay the answer is 0; with t = 1 the eased input is 0.5;
    // once the timer has run out it is 1. With neither outcome it is 0, which is what keeps the
    // screen away during play.
    const endScreenState& e = s.endOfLevel().endScreen;
    // Victory before defeat; the screen fades in over its delay's last two
    // seconds, also when the state already names the outcome.
    const bool victory = s.State() == StateVictory || e.victoryDelayTimer > 0;
    // Victory is tested first and shuts defeat out, so when both delays are running the victory
    // timer drives the fade.
    const bool defeat = !victory && (s.State() == StateDefeat || e.defeatDelayTimer > 0);
    // A versus match's outcome delay is one of the two.
    double t = victory ? e.victoryDelayTimer : defeat ? e.defeatDelayTimer : 0;
    // At t = 2 the eased input is 0, so the fade starts where the earlier branch stood and does
    // not jump.
    if (t > 0) return t > 2 ? 0 : ui::EaseOutCubic(1 - 0.5 * t);
    return victory || defeat ? 1 : 0;
}

bool endScreenDrawer::shown(const sceneView& s) { return opacityOf(s) > 0; }

void endScreenDrawer::drawForScene(drovik::Image* dst, const sceneOverlayView& s) {
    // Cleared before the early return below. toastAnchor then gives the default anchor on a frame
    // without an end screen, and drawHeader sets the flag again once it has worked out the room
    // for the toasts.
    drewHeader = false;
    const double o = opacityOf(s);
    // Written as a negated test so that an opacity that is not a number also draws nothing.
    if (!(o > 0)) return;
    // A versus match shows the local seat's own outcome once the match has one.
    if (s.world().gameMode == ModeVersus) {
        // The outcome is looked up from the local seat's side, so the two players of one match can
        // see different titles. When there is no presentation for it, control falls out of the
        // block and the ordinary VICTORY or DEFEAT title is used.
        const versusEndScreenFacts f = versusEndScreenFactsOf(s);
        const auto* p =
            versus::live::versusOutcomePresentation(versus::live::versusLocalOutcome(f.result, f.localSeat, true));
        if (p != nullptr) {
            drawEndScreen(dst, s, p->Label, {p->Colour.R, p->Colour.G, p->Colour.B, p->Colour.A}, o);
            return;
        }
    }
    const bool victory = s.endScreenVictory();
    drawEndScreen(dst, s, victory ? "VICTORY" : "DEFEAT", victory ? RGBA{0, 255, 100, 255} : RGBA{255, 50, 50, 255}, o);
}

// Settles everything the parts share before drawing: the surface clock, the open and normalised
// tab, the list of actions and one layout. The parts then receive the same layout, so tab bodies
// and footer buttons cannot disagree about where things are.
void endScreenDrawer::drawEndScreen(drovik::Image* dst, const sceneOverlayView& s, std::string_view title, RGBA accent, double o) {
    // Taken before the first surface is drawn, because the panel, the wells and the helpers in
    // this class read it as their animation time.
    surfaceTime = s.world().time;
    ui::FlushReadableLayer(dst);
    ui::TakePointerModal(s.pointerClaims(), &s.endScreen());
    s.openEndScreenTabs();
    // A reference, not a copy. The normalisation on the next line may change the active tab, and
    // the switch further down has to see the changed value.
    const endScreenTabbedState& t = s.endScreen().tabs;
    s.normalizeEndScreenTab();
    auto actions = s.endScreenAvailableActions();
    const endScreenViewport vp = s.endScreenView();
    // The footer's button rectangles depend on the number of actions and on how far their labels
    // and key glyphs have grown, which is why the actions are fetched before the layout.
    // drawFooter gets the same list, so rectangle i belongs to action i.
    const endScreenLayout l = currentEndScreenLayout(vp, int(actions.size()), endScreenButtonLabelGrowth(actions),
                                                     endScreenButtonGlyphLift(actions));
    // The dimming covers the whole viewport and goes down first, so the battlefield shows faintly
    // round the panel and the panel itself is not dimmed.
    shapes::DrawRect(dst, fade(dimColor, 220, o), 0, 0, vp.width, vp.height);
    surface(dst, l.panel, fade(accent, 230, o), fade(panelFace, 246, o), ui::SurfaceFloating, ui::StateIdle,
            ui::AccentTop, 5, surfaceTime);
    // The three wells are drawn before any content so that the header, the tab body and the footer
    // land on top of them.
    for (const endScreenRect* r : {&l.header, &l.content, &l.footer})
        surface(dst, *r, fade(wellEdge, 150, o), fade(wellFace, 185, o), ui::SurfaceRecessed, ui::StateIdle,
                ui::AccentLeft, 3, surfaceTime);
    drawHeader(dst, s, title, accent, o, l);
    drawTabs(dst, s, accent, o, l);
    // The overview is the default case, so a tab value with no case here still shows a page.
    switch (t.activeTab) {
        case endTabTowers: drawTowers(dst, s, accent, o, l); break;
        case endTabTimeline: drawTimeline(dst, s, accent, o, l); break;
        case endTabZizidues: drawZizidues(dst, s, accent, o, l); break;
        case endTabProgress: drawProgress(dst, s, accent, o, l); break;
        default: drawOverview(dst, s, accent, o, l); break;
    }
    drawFooter(dst, s, accent, o, l, actions);
}

// A running lesson overrides the caller's title whatever the level's outcome was. The two standard
// titles are already in capitals and skip the builder; others are copied into it and upper-cased
// there, which leaves the caller's string untouched.
ui::FrameText endScreenTitle(const sceneView& s, std::string_view title, hud::frameTextBuilder& text) {
    // A training lesson's outcome is the lesson's, not the level's.
    if (const auto& lesson = s.ariaView().training; lesson.active) title = lesson.complete ? "LESSON COMPLETE" : "PRACTICE ENDED";
    if (title == "VICTORY" || title == "DEFEAT") return ui::FrameText(title);
    std::string& b = text.begin();
    b.assign(title);
    hud::asciiUpperInPlace(b);
    return text.finish();
}

// Works from right to left. The chips' left edge is fixed first, the title is shrunk into what
// remains, and then the context line, the toasts' room and the stars are placed from the final
// title size. Moving a step forward would make it use a size that is not settled yet.
void endScreenDrawer::drawHeader(drovik::Image* dst, const sceneOverlayView& s, std::string_view title, RGBA accent, double o,
                                 const endScreenLayout& l) {
    const endScreenRect& hc = l.headerContent;
    const World& w = s.world();
    const endScreenState& e = s.endOfLevel().endScreen;
    const ui::FrameText shown = endScreenTitle(s, title, text);
    // From here on title is the resolved text, so the fitting, the toasts' room and the stars'
    // place are measured on the words that are really drawn.
    title = shown;
    // Stars belong to a won campaign level. The flag also reserves their width in the title's room
    // and moves the start of the toasts.
    const bool stars = w.gameMode == ModeCampaign && s.endScreenVictory();
    // Three chips at the right edge, narrowed when the title would lose its room.
    // Deeper above 100 % where the header holds it, so the captions grow with the scale.
    const bool compact = s.endScreenView().screenClass == game::ScreenClassPhone;
    // Three chips and two gaps of 10 give 3 * cw + 20. In a header 900 wide, chips of 152 would
    // start at 424, short of 520, so cw becomes (400 - 20) / 3 = 126.7 and the chips start at 500.
    double cw = compact ? 132 : 152, ch = compact ? std::max(0.0, hc.h - 10) : endScreenHeaderChipHeight(hc.h);
    double start = hc.x + hc.w - (3 * cw + 20);
    if (start < hc.x + 520) {
        // The chips do not go below 104, even when that cuts into the title's 500. A header 700
        // wide gives 104 and a start at 368; the loop below then shrinks the title instead.
        cw = std::max(104.0, (hc.x + hc.w - (hc.x + 500) - 20) / 3);
        start = hc.x + hc.w - (3 * cw + 20);
    }
    const double scale = ui::UIScalePercent() / 100.0;
    // The context line may grow by the height the full-size title leaves; its width is checked once it is written.
    const double titleStart = compact ? 29 : 38, titleFloor = compact ? 18 : 20;
    // Height decides here: what is left in the header under a full-size title and a gap of 4. In a
    // header 90 high at 100 % that is 90 - 4 - 1.35 * 38 = 34.7. The size may still fall back to
    // 13 further down, when the finished line turns out too wide.
    double contextSize = compact ? 11 : roomySize("", 13, 0, hc.h - 4 - 1.35 * titleStart * scale);
    // The line's height as the longest context it holds measures; grown for a
    // small window or a larger scale, the height of its grown line.
    const double contextH = kit::windowLift() > 1 || scale > 1
                                ? ui::TextHeight(contextSize)
                                : ui::MeasureText("STAGE 00  //  ROGUE ENCOUNTER", contextSize).second;
    // Held between the header's two edges, so a header narrower than its chips gives the title no
    // room at all instead of a negative width.
    const double right = std::max(hc.x, std::min(hc.x + hc.w, start));
    drewHeader = true;
    // 135.6 is the stars' share: a gap of 16 after the title and twice 59.8 for the row. 59.8 is
    // the distance of 40 from the middle star to an outer one plus 19.8, the largest radius the
    // pulse of the filled stars reaches.
    const double avail = std::max(0.0, right - hc.x - 18 - (stars ? 135.6 : 0));
    double size = titleStart;
    // Steps down by halves until the title fits the width and leaves the context line its height.
    // At the floor the loop ends even if the title is still too wide, so from 38 down to 20 it
    // runs at most 36 times.
    while (size > titleFloor && (ui::MeasureVaveText(title, size) > avail || hc.h < 4 + 1.35 * size * scale + contextH))
        size -= 0.5;
    size = std::max(size, titleFloor);
    ui::DrawVaveTextGlow(dst, title, fade(accent, 255, o), hc.x, hc.y, size, 2.2, fade(accent, 125, o));
    // The context line under the title.
    std::string& b = text.begin();
    // Filled for a versus match and empty otherwise. The chips further down test the same
    // optional, so context line and chips are based on one reading of the facts.
    std::optional<versusEndScreenFacts> vs;
    if (w.gameMode == ModeVersus) vs = versusEndScreenFactsOf(s);
    if (vs) {
        b += vs->live ? "MIRROR WARDE  //  ISOLATED ARENAS" : "VERSUS  //  COMPATIBILITY MATCH";
    } else if (w.gameMode == ModeCoop) {
        b += "OP ";
        hud::appendInt(b, w.levelNum);
        b += "  //  RAZU VOZEDAVE";
    } else {
        b += w.gameMode == ModeMaze ? "MAZE " : "STAGE ";
        hud::appendInt(b, w.levelNum);
        b += "  //  ";
        b += modeName(w);
    }
    const ui::FrameText context = text.finish();
    const double starLead = compact ? 330 : 395;
    // The toasts in the room between the title (its stars) and the chips; a
    // grown context line keeps a toast's width of that room, and the toasts
    // start past it.
    {
        // The room taken on the left, measured from the header's edge. With a title 200 wide the
        // stars' centre lies at max(395, 275.8) = 395, and 40 to the last star plus 22.5 to its
        // tip make 457.5; the toasts then begin 16 further right.
        const double titleW = ui::MeasureVaveText(title, size);
        // The stars' centre as they are placed below, and their outer tips.
        double taken = stars ? std::max(starLead, titleW + 16 + 59.8) + 2 * 20 + 22.5 : titleW;
        // A context line above size 13 counts as grown. In a room of 800 it may be up to 440 wide
        // and pushes the toasts to its end; a wider one goes back to 13. This has to come before
        // the line is drawn, since the drawing below uses the size decided here.
        if (contextSize > 13) {
            const double cw = ui::MeasureText(context, contextSize).first;
            if (cw > right - hc.x - 360) contextSize = 13;
            else taken = std::max(taken, cw);
        }
        // The anchor ends 12 short of the chips and begins 16 past whatever the title, stars or
        // context line take. It is kept in the drawer because toastAnchor is asked for it apart
        // from this call.
        headerToasts = {right - 12, l.header.y + 6, hc.x + taken + 16};
    }
    ui::drawUITextTwinned(dst, context, fade(labelColor, 225, o), std::trunc(hc.x),
                          std::trunc(hc.y + 1.35 * size * scale + 4), contextSize);
    if (stars) {
        const double titleW = ui::MeasureVaveText(title, size);
        // The stars have a fixed lead so they do not shift with short titles; a long title pushes
        // them right. The cap on the next line is applied last, so keeping 18 clear of the chips
        // wins over keeping clear of the title.
        double cx = std::max(hc.x + starLead, hc.x + titleW + 16 + 59.8);
        cx = std::min(cx, right - 18 - 59.8);
        // Half of the title's line height, which puts the stars level with the middle of the title
        // at whatever size the loop settled on.
        const double cy = hc.y + 0.5 * 1.35 * size * scale;
        const int64_t filled = s.endOfLevel().starsAwarded;
        for (int i = 0; i < 3; ++i) {
            const double x = cx - 2 * 20 + 40 * i;
            if (i < filled) {
                // The radius swings between 16.2 and 19.8, and each star runs half a radian ahead
                // of the one before it, so the pulse seems to travel along the row. The outlined
                // stars use the smallest radius, 16.2.
                const double pulse = 18 * (1 + 0.1 * std::sin(3 * w.time + 0.5 * i));
                shapes::DrawGlowShape(dst, shapetype::Star, fade({255, 255, 0, 255}, 255, o), true, x, cy, pulse, 0,
                                      fade({255, 150, 0, 255}, 200, o));
            } else {
                shapes::DrawStarOutline(dst, fade({80, 80, 100, 255}, 255, o), x, cy, 16.2, 16.2 * 0.4, 5, -std::numbers::pi / 2,
                                        1.5);
            }
        }
    }
    // Chips: score, waves, time.
    const int64_t sc = e.statsFinalized ? e.finalScore : w.score;
    const int64_t wave = s.waveDirector().waveMgr.WaveNumber;
    // A total of 0 means there is no wave list to measure against; the chip then shows the plain
    // wave number and not something like "12/0".
    const int64_t total = int64_t(s.waveDirector().waves.size());
    // An endless maze plays as the maze mode with its endless flag: its waves have no total either.
    const bool plainWaves = w.gameMode == ModeEndless || w.gameMode == ModeDaily || w.gameMode == ModeEndlessMaze ||
                            (w.gameMode == ModeMaze && w.mazeEndless) || total == 0;
    // The waves read the wave number now, as the ZIZIDUES tab's does: a wave
    // started while a defeat's delay runs counts in both.
    ui::FrameText values[3] = {text.frameIntText("", sc, ""), {}, ui::FrameText(s.endScreenText("duration"))};
    if (plainWaves) {
        values[1] = text.frameIntText("", wave, "");
    } else {
        std::string& wb = text.begin();
        hud::appendInt(wb, wave);
        wb += '/';
        hud::appendInt(wb, total);
        values[1] = text.finish();
    }
    std::string_view labels[3] = {"SCORE", "WAVES", "TIME"};
    RGBA chipColors[3] = {accent, accent, accent};
    // Versus overwrites the labels, values and colours set above. The live form counts from the
    // local player's side, while the other form names the seats in fixed order, P1 and P2.
    if (vs) {
        // Versus: both cores, or both seats' damage, and the match time.
        chipColors[0] = {0, 255, 255, 255}, chipColors[1] = {255, 0, 255, 255};
        if (vs->live) {
            const auto& sum = *vs->live;
            // Just 1 selects the second arena; another value counts as the first. That keeps the
            // index within the two rows, and 1 - local then gives the opponent's row.
            const size_t local = sum.localArena == 1 ? 1 : 0;
            labels[0] = "YOUR CORE";
            labels[1] = sum.botMatch && local == 0 ? "BOT CORE" : "OPP CORE";
            values[0] = text.frameIntText("", sum.rows[local].lives, "");
            values[1] = text.frameIntText("", sum.rows[1 - local].lives, "");
            std::string& tb = text.begin();
            // The match runs on 60 ticks a second, so 3600 make a minute. 7530 ticks give 2
            // minutes and 125 % 60 = 5 seconds, shown as "02:05". Both parts are padded to two
            // digits by hand.
            const uint64_t minutes = sum.matchTicks / 3600, seconds = (sum.matchTicks / 60) % 60;
            if (minutes < 10) tb += '0';
            hud::appendInt(tb, int64_t(std::min<uint64_t>(minutes, uint64_t(INT64_MAX))));
            tb += ':';
            if (seconds < 10) tb += '0';
            hud::appendInt(tb, int64_t(seconds));
            values[2] = text.finish();
        } else {
            labels[0] = "P1 DAMAGE";
            labels[1] = vs->botMatch ? "BOT DAMAGE" : "P2 DAMAGE";
            values[0] = text.frameIntText("", vs->seatScore[0], "");
            values[1] = text.frameIntText("", vs->seatScore[1], "");
        }
    }
    for (int i = 0; i < 3; ++i) {
        endScreenRect r{start + i * (cw + 10), hc.y + (hc.h - ch) / 2, cw, ch};
        const RGBA chip = chipColors[i];
        ui::SurfaceRect in = surface(dst, r, fade(chip, 120, o), fade(divided(chip, 8), 155, o),
                                     ui::SurfaceRecessed, ui::StateIdle, ui::AccentLeft, 3, surfaceTime);
        // A value of nine characters or more starts at 16 instead of 20, so a long score does not
        // begin far wider than its chip. The legacy insets are left at 0.
        const metricLook chipLook{8, 5, 3, 10, 7, values[i].View().size() >= 9 ? 16.0 : 20.0, 8};
        drawMetric(dst, labels[i], values[i], {in.X, in.Y, in.W, in.H}, chipLook, fade(labelColor, 210, o),
                   fade(white, 255, o), 1.3);
    }
}

// The bar is cut into equal parts by the number of visible tabs, so hiding one widens the rest.
// The hit test and the drawing use the same rectangle.
void endScreenDrawer::drawTabs(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o, const endScreenLayout& l) {
    auto tabs = s.endScreenVisibleTabs();
    const endScreenTab active = s.endOfLevel().endScreen.tabs.activeTab;
    const double w = l.tabBar.w / double(tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
        endScreenRect r{l.tabBar.x + double(i) * w, l.tabBar.y, w, l.tabBar.h};
        const bool on = tabs[i] == active;
        const bool hover = hovered(r);
        RGBA edge = fade(wellEdge, 150, o), face = fade(idleTabFace, 210, o), label = fade(mutedColor, 210, o);
        // The active tab's colours win over the hover colours, so hovering it does not make it
        // look like an idle one.
        if (on) {
            edge = fade(accent, 245, o), face = fade(divided(accent, 6), 220, o), label = fade(white, 255, o);
        } else if (hover) {
            edge = fade(lift(wellEdge, 35), 220, o), face = fade(lift(idleTabFace, 24), 225, o), label = fade(white, 255, o);
        }
        // The pressed state comes first: even the active tab looks pressed while the pointer holds
        // it. Selection is next, and plain hover shows on the other tabs.
        ui::SurfaceRect in = surface(dst, r, edge, face, ui::SurfaceRaised,
                                     hover && pointerLeftHeld() ? ui::StatePressed
                                     : on                       ? ui::StateSelected
                                     : hover                    ? ui::StateHover
                                                                : ui::StateIdle,
                                     ui::AccentBottom, 3, surfaceTime, false);
        const std::string_view name = tabNames[tabs[i] < 5 ? tabs[i] : 0];
        ui::DrawUITextInBoxSized(dst, name, label, in.X, in.Y, in.W, in.H, roomySize(name, 13, in.W - 16, in.H - 8));
    }
}

// The page name and its key hint stand on the left, the action buttons on the right. The hint's
// room ends at the first button, so it is sized after the button rectangles are known.
void endScreenDrawer::drawFooter(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o, const endScreenLayout& l,
                                 std::span<const endScreenAction> actions) {
    const endScreenTabbedState& t = s.endOfLevel().endScreen.tabs;
    const endScreenRect& f = l.footer;
    // The page's name grows by the scale from the size the floor gives it at 100 %.
    const double nameSize = ui::ReadableBaseSize(13);
    ui::DrawVaveText(dst, tabNames[t.activeTab < 5 ? t.activeTab : 0], fade(accent, 240, o), f.x + 16, f.y + 14,
                     nameSize, 1.2);
    std::string_view hint = "TAB / LB-RB  CHANGE PAGE    UP/DOWN  SCROLL";
    if (t.activeTab == endTabTowers || t.activeTab == endTabZizidues)
        hint = "TAB / LB-RB  CHANGE PAGE    LEFT/RIGHT  SWITCH PANE    UP/DOWN  SELECT";
    else if (t.activeTab == endTabTimeline)
        hint = "TAB / LB-RB  CHANGE PAGE    UP/DOWN  SELECT TYPE";
    // The footer shows three actions at most, and the loop below also stops at the layout's own
    // button count, so an action without a rectangle is skipped.
    const size_t n = std::min<size_t>(actions.size(), 3);
    // The pad's art while its cursor drives the pointer, else the keyboard's.
    InputView* keys = s.input();
    // The input view may be missing. The pad's family is asked for just when padCursor is true,
    // and that already implies a valid pointer.
    const bool padCursor = keys != nullptr && keys->VirtualCursorActive();
    const std::pair<prompts::Source, input::ControllerFamily> pad{
        padCursor ? prompts::SourceGamepad : prompts::SourceKeyboard, padCursor ? keys->PadFamily() : input::FamilyNone};
    // The hint keeps clear of the first button and of the footer's lower edge.
    const double hintRight = n > 0 && l.buttonCount > 0 ? l.buttonRects[0].x - 16 : f.x + f.w - 16;
    // Below the page's name by what that name grows.
    const double hintY = f.y + 40 + ui::VaveTextHeight(nameSize) - 1.35 * 13;
    ui::drawUITextTwinned(dst, hint, fade(mutedColor, 190, o), f.x + 16, hintY,
                          roomySize(hint, 10, hintRight - (f.x + 16), f.y + f.h - 4 - hintY));
    for (size_t i = 0; i < n && i < size_t(l.buttonCount); ++i) {
        const endScreenRect& r = l.buttonRects[i];
        const bool hover = hovered(r);
        // A button is lit by the pointer or by keyboard and pad focus. Both brighten its colours,
        // but the surface state tells them apart: the pointer gives hover or pressed, focus alone
        // gives focused.
        const bool lit = hover || (t.footerFocused && int64_t(i) == t.focusedAction);
        auto [face, edge] = actionColors(actions[i].Accent, o);
        if (lit) face = lift(face, 30), edge = lift(edge, 40);
        ui::SurfaceRect in = surface(dst, r, edge, face, ui::SurfaceRaised,
                                     hover ? (pointerLeftHeld() ? ui::StatePressed : ui::StateHover)
                                     : lit ? ui::StateFocused
                                           : ui::StateIdle,
                                     ui::AccentBottom, 4, surfaceTime, false);
        drawButtonFace(dst, actions[i], in, o, pad);
    }
}

// Gives one of three faces. With a prompt glyph or a key text, label and key are stacked and
// centred; with neither, just the label's size is set and the positions stay 0, because
// drawButtonFace then centres the text in the box itself.
endScreenButtonFace endScreenButtonFaceFor(const endScreenAction& a, endScreenRect in) {
    endScreenButtonFace f;
    f.prompt = endScreenShortcutPrompt(a.Shortcut);
    const double w = std::max(0.0, in.w - 12);
    if (f.prompt < 0 && a.Shortcut.empty()) {
        f.labelSize = fitVaveSize(a.Label, w, std::max(0.0, in.h - 8), 14, 8);
        return f;
    }
    double below = 0, gap = 6;
    if (f.prompt >= 0) {
        f.labelSize = fitVaveSize(a.Label, w, std::max(0.0, in.h - 24), 16, 8);
        // The label's line as drawn, so the key's glyph keeps below a label
        // the readable floor lifts.
        const double L = ui::VaveTextHeight(f.labelSize);
        // The glyph takes the height left under the label less 10, held between its lower and
        // upper size. With growth and lift at 1 and a label line of 21.6, a box 60 high leaves
        // 28.4 and gets 22, while one 44 high leaves 12.4 and gets 14. The inner max keeps the
        // bounds in order, which std::clamp requires when the lift raises lo above 22 * g.
        const double g = endScreenKeyGlyphScale(), lo = 14 * g * endScreenKeyGlyphLift(f.prompt);
        f.iconSize = std::clamp(in.h - L - 10, lo, std::max(lo, 22 * g));
        below = f.iconSize;
    } else {
        // The key text's scaled line height is needed first, to find how tall the label may be.
        // After the label is fitted, below is set again to the height the key line really takes,
        // and the placement under it uses that one.
        below = 1.35 * 10 * ui::UIScalePercent() / 100;
        f.labelSize = fitVaveSize(a.Label, w, std::max(0.0, in.h - 10 - below), 16, 8);
        below = ui::VaveTextHeight(10);
    }
    const double L = ui::VaveTextHeight(f.labelSize);
    // Label, gap and key are centred as one block. A label line of 21.6, a gap of 6 and a glyph of
    // 22 make 49.6, so in a box 60 high the label starts 5.2 below the top.
    f.labelY = in.y + (in.h - (L + gap + below)) / 2;
    f.labelX = in.x + (in.w - ui::MeasureVaveText(a.Label, f.labelSize)) / 2;
    f.iconY = f.labelY + L + gap;
    f.iconX = f.prompt >= 0 ? in.x + (in.w - f.iconSize) / 2
                            : in.x + (in.w - ui::MeasureVaveText(a.Shortcut, 10)) / 2;
    return f;
}

// Works from the inner rectangle that the surface call returned, not from the button's outer one,
// and branches in the same three ways as endScreenButtonFaceFor.
void endScreenDrawer::drawButtonFace(drovik::Image* dst, const endScreenAction& a, const ui::SurfaceRect& in, double o,
                                     std::pair<prompts::Source, input::ControllerFamily> pad) {
    const endScreenButtonFace face = endScreenButtonFaceFor(a, {in.X, in.Y, in.W, in.H});
    if (face.prompt >= 0) {
        ui::DrawVaveText(dst, a.Label, fade(white, 255, o), face.labelX, face.labelY, face.labelSize, 1.3);
        // A cap the window's floor sets as text may be wider: it keeps its centre.
        const double w = prompts::PromptWidth(face.prompt, pad.first, pad.second, face.iconSize);
        prompts::DrawReadablePromptWithAlpha(dst, face.prompt, pad.first, pad.second,
                                             face.iconX - std::max(0.0, w - face.iconSize) / 2, face.iconY,
                                             face.iconSize, o);
    } else if (a.Shortcut.empty()) {
        ui::DrawVaveTextInBox(dst, a.Label, fade(white, 255, o), in.X, in.Y, in.W, in.H, face.labelSize, 1.3);
    } else {
        ui::DrawVaveText(dst, a.Label, fade(white, 255, o), face.labelX, face.labelY, face.labelSize, 1.3);
        ui::DrawVaveText(dst, a.Shortcut, fade(labelColor, 200, o), face.iconX, face.iconY, 10, 1);
    }
}

// Lays labels and values out as tiles, row by row. The two spans go by the same index, so values
// must hold at least as many entries as labels.
void endScreenDrawer::drawMetricGrid(drovik::Image* dst, std::string_view title,
                                     std::span<const std::string_view> labels, std::span<const std::string_view> values,
                                     int columns, endScreenRect r, double rowH, RGBA accent, double o) {
    // Drawn before the empty test, so a grid with no tiles still shows its card and title.
    drawCard(dst, title, r, accent, o, surfaceTime);
    const int n = int(labels.size());
    if (n == 0) return;
    int cols = std::max(columns, 1);
    // The card's width limits the columns that were asked for: 4 wanted in a card 800 wide become
    // 3. The next line lowers that to the number of tiles, so two tiles fill the width instead of
    // leaving empty columns.
    cols = std::min(cols, r.w >= 1060 ? 4 : r.w >= 780 ? 3 : r.w >= 520 ? 2 : 1);
    cols = std::min(cols, n);
    // rowH is given at 100 % and scaled here, and 7 of the result is the gap under each tile. A
    // caller that adds a growth which is already scaled has to divide it by the scale first.
    const double rh = rowH * ui::UIScalePercent() / 100.0;
    // The margins take 14 on both sides and the gaps 8 between columns. A card 800 wide with 3
    // columns gives (800 - 28 - 16) / 3 = 252 for a tile.
    const double c = (r.w - 28 - (cols - 1) * 8) / cols;
    // Below the title by what it grows, as the card deepens for it.
    const double top = r.y + 45 + ui::VaveTextGrowth(12);
    for (int i = 0; i < n; ++i) {
        endScreenRect cell{r.x + 14 + (c + 8) * (i % cols), top + (i / cols) * rh, c, rh - 7};
        ui::SurfaceRect in = surface(dst, cell, fade(accent, 175, o), fade(idleTabFace, 145, o), ui::SurfaceRecessed,
                                     ui::StateIdle, ui::AccentLeft, 3, surfaceTime);
        drawMetric(dst, labels[size_t(i)], values[size_t(i)], {in.X, in.Y, in.W, in.H}, {7, 3, 2, 9, 9, 15, 15},
                   fade(labelColor, 205, o), kit::onCard(accent, 250, o), 1.15);
    }
}

// Takes the first branch whose mode matches and whose data is there. A gauntlet without its
// definition, a daily run with seed 0 or a roguelike run without an encounter falls through to the
// wave and score line. It opens the shared builder, so a caller must finish its own string first.
ui::FrameText endScreenDrawer::contextDetail(const sceneOverlayView& s) {
    const World& w = s.world();
    const sceneModeStates& m = s.modeStates();
    std::string& b = text.begin();
    if (w.gameMode == ModeGauntlet && m.gauntletDef) {
        b += m.gauntletDef->Name;
        b += "  //  ";
        // The level index counts from 0 and is shown from 1: index 2 of 8 levels reads "3/8".
        hud::appendInt(b, m.gauntletLevelIndex + 1);
        b += '/';
        hud::appendInt(b, int64_t(m.gauntletDef->Levels.size()));
    } else if (w.gameMode == ModeDaily && w.rules.waveSeed != 0) {
        b += "SEED ";
        hud::appendInt(b, w.rules.waveSeed);
    } else if (w.gameMode == ModeRoguelike && m.rogue.hasEncounterCfg) {
        b += "COMBAT PAY  +";
        b += s.endScreenText("rogue_credits");
    } else if (w.gameMode == ModeChallenge && m.challenge.def) {
        b += m.challenge.def->Name;
    } else if (w.gameMode == ModeCampaign) {
        b += difficultyName(m.selectedDifficulty);
        b += " DIFFICULTY";
    } else if (const data::CoopMissionDef* mission = w.gameMode == ModeCoop ? s.coop().mission() : nullptr) {
        // Remembers where the mission's name starts, so that the upper-casing touches the name and
        // nothing that stands before it.
        const size_t from = b.size();
        b += mission->Name;
        hud::asciiUpperInPlace(b, from);
        b += "  //  ";
        b += difficultyName(m.selectedDifficulty);
    } else {
        b += "WAVE ";
        hud::appendInt(b, s.waveDirector().waveMgr.WaveNumber);
        b += "  //  SCORE ";
        hud::appendInt(b, s.endOfLevel().endScreen.statsFinalized ? s.endOfLevel().endScreen.finalScore : w.score);
    }
    return text.finish();
}

// The column is laid out twice: once unscrolled to learn its height, then again at the clamped
// scroll for drawing. Cards go into an image clipped to the master pane, while the side column and
// the scrollbar are drawn on the full image.
void endScreenDrawer::drawOverview(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o, const endScreenLayout& l) {
    if (s.world().gameMode == ModeVersus) {
        drawVersusOverview(dst, s, accent, o, l);
        return;
    }
    const endScreenTabPanes p = computeEndScreenTabPanes(endTabOverview,
                                                         s.endScreenView().screenClass == game::ScreenClassPhone, l);
    const endScreenTabbedState& t = s.endScreen().tabs;
    endScreenOverviewOptions opts = s.endScreenOverviewLayoutOptions();
    // The layout gets the scale and the tile growth that the grids below use as well. If the two
    // differed, the cards would be too shallow or too deep for their tiles.
    opts.uiScale = double(ui::UIScalePercent()) / 100;  // the scale the page is drawn at
    opts.tileGrow = endScreenTileCaptionGrowth(opts.uiScale);
    auto probe = computeEndScreenOverviewLayout(opts, p.master.x, p.master.y, p.master.w, p.master.h, 0);
    // A column of 900 in a pane of 600 scrolls by 300 at most, and one that fits is held at 0. The
    // inner max keeps the clamp's upper bound from going negative. t sees the new value, which the
    // second layout reads right after.
    s.setEndOverviewScroll(std::clamp(t.overviewScroll, 0.0, std::max(0.0, probe.contentHeight - p.master.h)));
    const auto r = computeEndScreenOverviewLayout(opts, p.master.x, p.master.y, p.master.w, p.master.h, t.overviewScroll);
    const World& w = s.world();
    const endScreenState& e = s.endOfLevel().endScreen;
    // The column scrolls inside the pane; a side column stands beside it.
    drovik::Image* const full = dst;
    dst = endScreenClipImage(full, clipView, p.master);

    // The run highlight: the top tower, a clean core, the kills or the tally.
    {
        const endScreenRect& h = r.hero;
        // These are the values for the plain score tally. The cases of the switch replace what
        // they need, and the default case adds just the score.
        RGBA c = accent;
        std::string_view caption = "RUN HIGHLIGHT", headline = "FINAL TALLY";
        ui::FrameText value;
        std::string_view desc = "Final score recorded for this run.";
        ui::FrameText descText;
        const endScreenHeroMoment hm = s.endScreenHeroMomentNow();
        switch (hm.Kind) {
            case heroMomentTower: {
                const endTowerResult& top = hm.Tower;
                caption = "RUN HIGHLIGHT // TOP PERFORMER";
                std::string& b = text.begin();
                b.assign(endScreenHeroTowerName(top));
                hud::asciiUpperInPlace(b);
                headline = text.finish();
                // A tower without recorded damage, such as one that is credited with kills alone,
                // shows its kills as the main figure instead of a zero.
                if (top.Damage > 0) {
                    value = frameLargeNumberText(text, top.Damage, " DAMAGE");
                } else {
                    value = text.frameIntText("", top.Kills, " KILLS");
                }
                std::string& d = text.begin();
                d += "LEVEL ";
                hud::appendInt(d, top.Level);
                d += "  //  ";
                hud::appendInt(d, top.Kills);
                d += " KILLS  //  ";
                appendLargeNumber(d, top.DPS);
                d += " DPS";
                if (top.Sold) d += "  //  SOLD";
                descText = text.finish();
                desc = descText;
                // The card takes the tower's own colour when its type is in the table; otherwise
                // it keeps the screen's accent.
                if (const data::TowerDef* def = data::GetTower(top.TowerID)) c = {def->Color.R, def->Color.G, def->Color.B, 255};
                break;
            }
            case heroMomentCleanCore:
                caption = "RUN HIGHLIGHT // PERFECT DEFENSE", headline = "CORE UNTOUCHED";
                value = ui::FrameText(std::string_view("0 ZIZIDUES"));
                desc = "Every attacker stopped before reaching the core.";
                break;
            case heroMomentKills:
                caption = "RUN HIGHLIGHT // BATTLE IMPACT", headline = "TARGETS NEUTRALIZED";
                value = text.frameIntText("", hm.EnemiesKilled, " KILLS");
                desc = "Total enemy eliminations across the run.";
                break;
            case heroMomentWave:
                caption = "RUN HIGHLIGHT // LAST LINE", headline = endScreenHeroWaveHeadline(hm);
                value = text.frameIntText("WAVE ", hm.WaveNumber, "");
                desc = "Deepest point reached before the battle ended.";
                break;
            default: value = text.frameIntText("", hm.Score, " POINTS");
        }
        surface(dst, h, fade(c, 220, o), fade(divided(c, 7), 215, o), ui::SurfaceRaised, ui::StateSelected,
                ui::AccentLeft, 4, surfaceTime);
        const endScreenHeroStripeRects stripes = endScreenHeroStripes(h);
        shapes::DrawRect(dst, fade(c, 245, o), stripes.bar.x, stripes.bar.y, stripes.bar.w, stripes.bar.h);
        shapes::DrawRect(dst, fade(c, 135, o), stripes.top.x, stripes.top.y, stripes.top.w, stripes.top.h);
        // The caption may take the 30 down to the headline, less a gap of 2.
        ui::drawUITextTwinned(dst, caption, fade(c, 235, o), std::trunc(h.x + 20), std::trunc(h.y + 15),
                              roomySize(caption, 10, h.w - 40, 28));
        const double N = h.w < 520 ? 18 : 22;
        const double scale = ui::UIScalePercent() / 100.0;
        if (h.w < 620) {
            // Narrow: headline, value and description stacked.
            const double W = h.w - 40;
            ui::DrawVaveText(dst, ui::TruncateVaveText(headline, W, N), fade(white, 255, o), h.x + 20, h.y + 42, N, 1.45);
            // The stack is built from real line heights, so it moves down with the UI scale. With
            // N = 18 at 100 % the value starts 42 + 24.3 + 5 = 71.3 below the card's top.
            const double vy = h.y + 42 + 1.35 * N * scale + 5;
            ui::DrawVaveText(dst, ui::TruncateVaveText(value, W, 17), fade(c, 255, o), h.x + 20, vy, 17, 1.25);
            ui::DrawUITextWrappedMaxLines(dst, desc, fade(labelColor, 220, o), 2, h.x + 20, vy + 1.35 * 17 * scale + 6,
                                          W, 10);
        } else {
            // The value stands at the right edge and may take 40 % of the card. The headline gets
            // the rest less margins and gap: at 800 wide with a value of 200 that is 800 - 60 -
            // 200 = 540, and it does not go below 120.
            const auto shown = ui::TruncateVaveText(value, 0.4 * h.w, 20);
            const double vw = ui::MeasureVaveText(shown, 20);
            ui::DrawVaveText(dst, shown, fade(c, 255, o), h.x + h.w - 20 - vw, h.y + 48, 20, 1.35);
            ui::DrawVaveText(dst, ui::TruncateVaveText(headline, std::max(120.0, h.w - 60 - std::min(0.4 * h.w, vw)), N),
                             fade(white, 255, o), h.x + 20, h.y + 45, N, 1.45);
            // Below the taller of the two lines beside each other, headline or value. At 100 %
            // with N = 22 that is 45 + 29.7 + 8 = 82.7 from the top; the size of the text then
            // depends on what is left down to 6 above the card's edge.
            const double descY = h.y + 45 + std::max(1.35 * N, 1.35 * 20) * scale + 8;
            const double descSize = roomySize(desc, 10, h.w - 40, h.y + h.h - 6 - descY);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(desc, h.w - 40, descSize), fade(labelColor, 220, o),
                                  std::trunc(h.x + 20), std::trunc(descY), descSize);
        }
    }
    {
        // Lives won back in play lose none: never below 0.
        const World& w = s.world();
        // Lives below 0 count as the whole starting stock: 20 at the start and -2 now is 20 lost,
        // not 22. With 23 left out of 20 the difference of -3 is raised to 0.
        const int64_t lost = std::max<int64_t>(0, w.lives < 0 ? w.startingLives : w.startingLives - w.lives);
        const std::string_view labels[] = {"ENEMIES KILLED", "DAMAGE DEALT", "LIVES LOST"};
        const std::string_view values[] = {s.endScreenText("enemies_killed"), s.endScreenText("damage_dealt"),
                                           text.frameIntText("", lost, "")};
        // drawMetricGrid multiplies the row height by the scale. tileGrow is already in scaled
        // pixels, so dividing it here makes it come out unchanged there.
        drawMetricGrid(dst, "BATTLE AT A GLANCE", labels, values, 3, r.summary, 54 + opts.tileGrow / opts.uiScale, accent, o);
    }
    if (r.snapshot.w > 0) {
        std::array<std::string_view, 4> labels{}, values{};
        size_t n = 0;
        // Fills the two arrays in step and counts the entries. Four calls at most follow, which
        // matches the arrays' size; a fifth figure would need them enlarged. Just the first n
        // entries are passed on.
        auto add = [&](std::string_view k, std::string_view v) { labels[n] = k, values[n++] = v; };
        const endScreenSnapshotCounts snap = endScreenOverviewSnapshot(w, e);
        if (snap.hasTowersPlaced) add("TOWERS PLACED", text.frameIntText("", snap.towersPlaced, ""));
        if (snap.hasTowerTypes) add("TOWER TYPES", text.frameIntText("", snap.towerTypes, ""));
        if (snap.hasFullyUpgraded) add("FULLY UPGRADED", text.frameIntText("", snap.fullyUpgraded, ""));
        if (snap.valid) add("CORE ZIZIDUES", text.frameIntText("", snap.coreZizidues, ""));
        drawMetricGrid(dst, "DEFENSE PROFILE", std::span(labels.data(), n), std::span(values.data(), n), 4, r.snapshot,
                       52 + opts.tileGrow / opts.uiScale, accent, o);
    }
    if (w.gameMode == ModeCoop) {
        drawCoopEndScreenContext(dst, coopResultView(coopResultInputsOf(s)), r.context, o, surfaceTime);
    } else {
        const endScreenRect& c = r.context;
        drawCard(dst, "RUN CONTEXT", c, accent, o, surfaceTime);
        const std::string_view name = modeName(w);
        // The line under the card's title steps down by what the title grows.
        const double dy = ui::VaveTextGrowth(12);
        ui::DrawVaveText(dst, name, kit::onCard(accent, 245, o), c.x + 16, c.y + 42 + dy, 13, 1.1);
        const ui::FrameText detail = contextDetail(s);
        if (c.w < 620) {
            // A narrow card puts the detail under the mode's name, in two lines at most.
            const double y = c.y + 42 + dy + 1.35 * 13 * ui::UIScalePercent() / 100.0 + 5;
            ui::DrawUITextWrappedMaxLines(dst, detail, fade(labelColor, 215, o), 2, c.x + 16, y, c.w - 32,
                                          ui::ReadableBaseSize(10));
        } else {
            const double nameW = ui::MeasureVaveText(name, 13);
            // 48 is three times 16: the margin before the name, the gap after it and the margin at
            // the right edge. The detail starts at 32 plus the name's width, which matches the
            // first two.
            const double detailSize = roomySize(detail, 11, c.w - 48 - nameW, c.h - 49 - dy);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(detail, c.w - 48 - nameW, detailSize),
                                  fade(labelColor, 215, o), std::trunc(c.x + 32 + nameW), std::trunc(c.y + 43 + dy),
                                  detailSize);
        }
    }
    auto transmission = [&](endScreenRect c, std::string_view title, std::string_view body, RGBA colour) {
        if (!(c.w > 0)) return;
        drawCard(dst, title, c, colour, o, surfaceTime);
        const size_t a = body.find_first_not_of(" \t\n"), b = body.find_last_not_of(" \t\n");
        const std::string_view t = a == std::string_view::npos ? "Transmission archived." : body.substr(a, b - a + 1);
        // Lifted for a small window only where every wrapped line still fits the card, below
        // the card's title by what it grows.
        const double dy = ui::VaveTextGrowth(12);
        double ts = roomySize("", 12, 0, c.h);
        // The text starts 45 under the card's top plus the title's growth and keeps 8 free at the
        // foot, which makes the 53. If the lifted size wraps to more height than that, the whole
        // text goes back to 12.
        if (ts > 12 && ui::getWrappedTextLayout(t, c.w - 32, ts).totalHeight > c.h - 53 - dy) ts = 12;
        ui::DrawUITextWrappedMaxLines(dst, t, fade(colour, 215, o), 5, c.x + 16, c.y + 45 + dy, c.w - 32, ts);
    };
    if (opts.defeatTransmission)
        transmission(r.transmission, "A.R.I.A. // POST-BATTLE", s.endScreenText("aria_defeat"), {0, 255, 255, 255});
    if (opts.victoryQuote)
        transmission(r.quote, "A.R.I.A. // TRANSMISSION COMPLETE", s.endOfLevel().victoryQuote, {0, 255, 100, 255});
    // The preview sits either beside the column or at its end. A side preview lies outside the
    // master pane, so drawing switches back to the full image, or the clipping would cut it away.
    const endScreenRect pv = r.sideColumn ? r.side : r.preview;
    if (r.sideColumn) dst = full;
    // Kept as a lambda so that its early returns leave just the preview; the scrollbar after it is
    // still drawn. The maze form returns halfway, before the parts that need a level definition.
    auto preview = [&] {
        if (!opts.nextPreview || !(pv.w > 0)) return;
        // In maze mode the next maze: nothing without one.
        const bool mazeNext = w.gameMode == ModeMaze;
        const maze::MazeMapDef* nextMaze = mazeNext ? maze::MazeMapByID(w.levelNum + 1) : nullptr;
        // A map without columns or rows is refused here because the cell sizes further down divide
        // by both counts.
        if (mazeNext && (nextMaze == nullptr || nextMaze->Cols <= 0 || nextMaze->Rows <= 0)) return;
        // The next level, else level 1: with neither there is nothing to preview.
        if (!mazeNext && !data::Levels().contains(w.levelNum + 1) && !data::Levels().contains(1)) return;
        const RGBA green{50, 200, 100, 255};
        surface(dst, pv, fade(green, 255, o), {10, 15, 25, 230}, ui::SurfaceRaised, ui::StateIdle, ui::AccentTop, 4,
                surfaceTime);
        // The phone's compact preview: tighter margins, smaller texts and a wrapped name.
        const bool compact = s.endScreenView().screenClass == game::ScreenClassPhone;
        const double m = compact ? 10 : 15, titleSize = compact ? 16 : 24;
        const std::string_view title = mazeNext ? "NEXT MAZE" : "NEXT STAGE";
        const double tw = ui::MeasureVaveText(title, titleSize);
        ui::DrawVaveTextGlow(dst, title, fade(green, 255, o), pv.x + (pv.w - tw) / 2, pv.y + m, titleSize, 2,
                             fade({100, 255, 150, 255}, 200, o));
        const std::string_view name = s.endScreenText(mazeNext ? "maze_preview_name" : "preview_name");
        // The name and the divider follow the scaled title and name; at 100 % the fixed steps hold them.
        const double nameY = pv.y + m + std::max(titleSize + 15, ui::VaveTextHeight(titleSize) + 6);
        double divY = 0;
        if (compact) {
            // The wrapped name may take several lines, so the divider is placed from the height
            // that the drawing call returns and not from a fixed step.
            divY = nameY + ui::DrawUITextWrapped(dst, name, fade(white, 255, o), pv.x + m, nameY, pv.w - 2 * m, 12) + 8;
        } else {
            const double nw = ui::MeasureVaveText(name, 16);
            ui::DrawVaveText(dst, name, fade(white, 255, o), pv.x + (pv.w - nw) / 2, nameY, 16, 1.3);
            divY = nameY + std::max(28.0, ui::VaveTextHeight(16) + 4);
        }
        shapes::DrawLine(dst, fade(green, 100, o), pv.x + m, divY, pv.x + pv.w - m, divY, 1);
        const double boxTop = divY + 10, boxW = pv.w - 2 * m;
        // What is left of the card under the box holds the texts that follow: just the stats line
        // for a maze, and the stats, the type label and the icons for a level. The minimum heights
        // of 80 and 95 keep the picture readable in a short card, at the cost of that room.
        const double boxH = mazeNext ? std::max(80.0, pv.h - (boxTop - pv.y) - (compact ? 40 : 60))
                                     : std::max(95.0, pv.h - (boxTop - pv.y) - (compact ? 96 : 180));
        const double statsSize = compact ? 10 : 11;
        shapes::DrawRect(dst, fade({10, 20, 15, 255}, 255, o), pv.x + m, boxTop, boxW, boxH);
        shapes::DrawRectOutline(dst, fade({50, 150, 100, 255}, 255, o), pv.x + m, boxTop, boxW, boxH, 1);
        if (mazeNext) {
            // The map's cells: water, then spawns, then cores.
            const double cw = boxW / double(nextMaze->Cols), ch = boxH / double(nextMaze->Rows);
            auto cells = [&](const std::vector<maze::GridCell>& list, RGBA c, int a) {
                for (const maze::GridCell& g : list)
                    shapes::DrawRect(dst, fade(c, a, o), pv.x + m + double(g.Col) * cw, boxTop + double(g.Row) * ch,
                                     cw, ch);
            };
            cells(nextMaze->Water, {12, 30, 55, 255}, 220);
            cells(nextMaze->Spawns, {0, 200, 80, 255}, 180);
            cells(nextMaze->Cores, {0, 200, 255, 255}, 180);
            const std::string_view stats = s.endScreenText("maze_preview_stats");
            const double sw = ui::MeasureVaveText(stats, statsSize);
            ui::DrawVaveText(dst, stats, fade({200, 220, 200, 255}, 255, o), pv.x + (pv.w - sw) / 2,
                             boxTop + boxH + 10, statsSize, 1);
            // Leaves the lambda before the level is looked up; a maze has no routes or enemy icons
            // to show here.
            return;
        }
        // The next level's routes in miniature.
        const data::LevelDef& next = data::GetLevel(w.levelNum + 1);
        // Maps the field of 1500 by 780, which starts at (320, 150), into the box with a margin of
        // 10 and one scale for both axes. A box of 320 by 215 allows 0.2 across and 0.25 down,
        // takes 0.2, and centres the picture with offsets of 10 and 29.5.
        const double sc = std::min((boxW - 20) / 1500, (boxH - 20) / 780);
        const double ox = pv.x + m + (boxW - 1500 * sc) / 2, oy = boxTop + (boxH - 780 * sc) / 2;
        for (const auto& route : next.Paths) {
            const auto& pts = route.Points;
            // Lines run from the previous point to this one, so the loop starts at 1 and a route
            // of a single point draws neither a line nor the dot that marks its start.
            for (size_t i = 1; i < pts.size(); ++i)
                shapes::DrawLine(dst, fade({60, 150, 200, 255}, 255, o), ox + (pts[i - 1].X - 320) * sc,
                                 oy + (pts[i - 1].Y - 150) * sc, ox + (pts[i].X - 320) * sc, oy + (pts[i].Y - 150) * sc, 2);
            if (pts.size() >= 2)
                shapes::DrawCircleFilled(dst, fade({255, 100, 100, 255}, 255, o), ox + (pts[0].X - 320) * sc,
                                         oy + (pts[0].Y - 150) * sc, 5);
        }
        auto core = [&](const data::PathPoint& c) {
            glowShape(dst, shapetype::Hexagon, {0, 255, 255, 255}, {255, 0, 255, 255}, true, ox + (c.X - 320) * sc,
                      oy + (c.Y - 150) * sc, 10, 0.5 * w.time, o);
        };
        // The list of cores takes precedence. The single position is used just when that list is
        // empty, so a level that has both does not get an extra core.
        if (next.CorePositions.empty()) core(next.CorePosition);
        for (const data::PathPoint& c : next.CorePositions) core(c);
        const std::string_view stats = s.endScreenText("preview_stats");
        const double sw = ui::MeasureVaveText(stats, statsSize);
        const double statsY = boxTop + boxH + 15;
        ui::DrawVaveText(dst, stats, fade({200, 220, 200, 255}, 255, o), pv.x + (pv.w - sw) / 2, statsY, statsSize, 1);
        // Below the stats by the 100 % step and what the stats line grows.
        const double typesY = statsY + 20 + ui::VaveTextGrowth(statsSize);
        const double typesSize = compact ? 9 : 10;
        ui::DrawVaveText(dst, "ENEMY TYPES:", fade({150, 200, 150, 255}, 255, o), pv.x + m, typesY, typesSize, 1);
        // As many icons as fit; a type without a definition keeps its slot.
        const std::span<const data::EnemyDef* const> types = s.endOfLevel().endScreen.previewEnemies;
        // The icons go down by twice the label's growth; grown at all, their
        // glow (17 above their centre) stands below the label's line, clear of its feet.
        const double typesGrowth = ui::VaveTextGrowth(typesSize);
        // With no growth the icons stay on the 100 % row. Once the label grows, the larger of two
        // distances applies: twice the growth, or what the glow needs to clear the label's line.
        const double iconsY =
            typesY + (typesGrowth > 0 ? std::max(2 * typesGrowth, ui::VaveTextHeight(typesSize) - 26 + 17) : 0);
        const double spacing = compact ? 42 : 50, iconSize = compact ? 9 : 10;
        // A box 320 wide with a spacing of 50 has room for 300 / 50 = 6 icons. The width is tested
        // first because a negative quotient must not be converted to size_t.
        const size_t fit = boxW > 20 ? size_t(std::floor((boxW - 20) / spacing)) : 0;
        const size_t shown = std::min(types.size(), fit);
        for (size_t i = 0; i < shown; ++i) {
            const data::EnemyDef* d = types[i];
            // Skips the drawing but not the index, so the icons after a missing definition keep
            // their places.
            if (d == nullptr) continue;
            glowShape(dst, shapes::ShapeType(d->Shape), rgb(d->Color), rgb(d->GlowColor), false, pv.x + m + 10 + double(i) * spacing,
                      iconsY + 26, iconSize, 0.3 * w.time, o);
        }
        if (shown < types.size()) {
            // The text for the types that did not fit is looked up by the number shown, so the key
            // changes with the width of the box.
            char key[32];
            const int n = std::snprintf(key, sizeof key, "preview_more_%zu", shown);
            ui::DrawVaveText(dst, s.endScreenText({key, size_t(n)}), fade({150, 200, 150, 255}, 180, o),
                             pv.x + m + 10 + double(shown) * spacing, iconsY + 24, 10, 1);
        }
    };
    preview();
    // The scrollbar last, over the column's cards.
    // A pane too short for the track's 6 px insets draws no bar.
    if (probe.contentHeight > p.master.h && p.master.h > 0 && probe.main.h - 12 > 0) {
        // Taken from the unscrolled layout, so the bar stays in place while the cards move. It is
        // drawn on the full image, after the side preview.
        const endScreenRect& m = probe.main;
        ui::DrawScrollbar(full, m.x + m.w - 5, m.y + 6, 3, m.h - 12, t.overviewScroll, probe.contentHeight - p.master.h,
                          probe.contentHeight, p.master.h);
    }
}

namespace {

constexpr RGBA rowFace{20, 35, 55, 255}, stripFace{30, 40, 50, 255}, ledgerFace{25, 30, 35, 255},
    separatorColor{60, 80, 100, 255}, levelColor{200, 220, 200, 255}, dangerRed{255, 50, 50, 255},
    successGreen{0, 255, 100, 255}, starYellow{255, 255, 0, 255};


// Draws the outline wholly within the given rectangle, so a row's frame does not spill into the
// next row. A rectangle with nothing left inside the inset draws nothing.
void outlineInside(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double width) {
    const double i = endScreenOutlineInset(width);
    const double iw = std::max(0.0, w - 2 * i), ih = std::max(0.0, h - 2 * i);
    if (iw > 0 && ih > 0) shapes::DrawRectOutline(dst, c, x + i, y + i, iw, ih, width);
}

void sectionDivider(drovik::Image* dst, RGBA c, double x, double w, double lineY, double o) {
    // Uses the inset of a 1.5 outline, the cards' own frame width, so the line ends at the frame
    // instead of crossing it. Cards narrower than both insets get no divider.
    const double i = endScreenOutlineInset(1.5);
    if (w <= 2 * i) return;
    shapes::DrawLine(dst, fade(c, 145, o), x + i, lineY, x + w - i, lineY, 1);
}

// A list of 960 in a view of 500 can scroll by 460. Content shorter than the view gives a limit of
// 0, which pulls an old scroll back to the top after a list has shrunk.
double clampScroll(double scroll, double viewport, double content) {
    const double most = std::max(0.0, content - viewport);
    return scroll < 0 ? 0 : scroll > most ? most : scroll;
}

// The rows of a ledger that lie wholly in its viewport, after its scroll is clamped.
struct ledgerWindow {
    // first is the first row to draw and last the one after the final row. Both at 0 mean there is
    // nothing to draw, which is also the result for an empty list or a view without height.
    double viewport = 0, content = 0;
    int64_t first = 0, last = 0;
};
// The list's scroll, clamped, goes back through the end of level's room.
ledgerWindow ledgerRows(const sceneOverlayView& s, endLedgerScroll list, double scroll, double h, double header,
                        double pitch, int64_t n) {
    ledgerWindow win;
    // Traced for h = 542, a header of 42, a pitch of 48, 20 rows and a scroll of 100: the view is
    // 500 and the content 960, first is ceil(2.08) = 3 and last is floor(600 / 48) = 12, so rows 3
    // to 11 are drawn. pitch must be greater than 0.
    win.viewport = h - header;
    win.content = double(n) * pitch;
    scroll = clampScroll(scroll, win.viewport, win.content);
    // The clamped scroll is stored before returning. Callers place their rows from the stored
    // value, so they have to call this first and read the scroll afterwards.
    s.setEndLedgerScroll(list, scroll);
    if (n >= 1 && win.viewport > 0) {
        win.first = std::max<int64_t>(0, int64_t(std::ceil(scroll / pitch)));
        // The inner max covers a view lower than one row, where the last row that fits would come
        // out before the first; the window is then empty.
        win.last = std::min(n, std::max(win.first, int64_t(std::floor((scroll + win.viewport) / pitch))));
    }
    return win;
}
bool rowWhollyVisible(double top, double pitch, double y, double header, double viewport) {
    // Makes the same test as ledgerRows, but in drawn coordinates. A row that just touches an edge
    // of the view counts as visible.
    return top >= y + header && top + pitch <= y + header + viewport;
}

// A ledger row's name, 12: above 100 % it grows from the size it reads at
// 100 %, and as it grows it rises by half its growth.
double masterNameSize() { return ui::ReadableBaseSize(12); }
// 1.2 * 12 = 14.4 is the height of the name's line at 100 %. A line that has grown to 20.4 gives a
// growth of 6, and masterNameY then places the name at 8 - 3 = 5.
double masterNameGrowth() { return ui::TextHeight(masterNameSize()) - 1.2 * 12; }
double masterNameY() { return 8 - 0.5 * masterNameGrowth(); }
// A small line where its ledger has the room for it: above 100 % it grows by
// the scale from the size it reads at 100 %, not from its own.
double roomyLine(double size) { return ui::ReadableBaseSize(size); }
// A row's figure beside its name rises by half what the scale grows it
// above 100 %, as the name does.
double figureRise(double size) { return 0.5 * ui::TextGrowth(roomyLine(size)); }
// A row's small line grows toward its roomy size as far as its width holds
// the whole of it; where even its own size does not, it is cut at that.
double grownToWidth(std::string_view text, double size, double maxW) {
    // Steps down by halves from the grown size and returns the first one that fits. If none does,
    // or there is no growth, the plain size comes back even when it is too wide, so callers still
    // cut the text to the width.
    for (double s = roomyLine(size); s > size; s -= 0.5)
        if (ui::MeasureText(text, s).first <= maxW) return s;
    return size;
}

// What a ledger's header keeps right of its title: where the ledger lists
// rows, its widest "SHOWING" line as measured and a gap before it, so a narrow
// ledger's title is cut only where that line needs its room (a fixed 170 cut
// "DAMAGE BY TYPE" in a ledger with no line beside it).
constexpr double ledgerTitleReserve = 170;
double showingReserve(hud::frameTextBuilder& text, int64_t total) {
    if (total < 1) return 28;
    // Measures the line with the total in all three places, which is as many digits as the real
    // numbers can have. For 12 rows that is "SHOWING 12-12 / 12".
    std::string& b = text.begin();
    b += "SHOWING ";
    hud::appendInt(b, total);
    b += "-";
    hud::appendInt(b, total);
    b += " / ";
    hud::appendInt(b, total);
    // The title's left margin of 14, a gap of 12, the line itself and the right margin of 14.
    // Without rows no line is drawn, and the early return keeps just the two margins, 28.
    return 14 + 12 + ui::MeasureText(text.finish(), roomyLine(9)).first + 14;
}

// The title keeps clear of the "SHOWING" line at its right, when one is drawn.
void ledgerFrame(drovik::Image* dst, std::string_view title, RGBA c, endScreenRect r, double o, double time,
                 double reserve = ledgerTitleReserve) {
    // Draws the card, the darker title band and the divider 42 below the top. The master lists
    // pass the same 42 to ledgerRows as their header height, so the two must be changed together.
    surface(dst, r, fade(c, 155, o), fade(ledgerFace, 185, o), ui::SurfaceRaised, ui::StateIdle, ui::AccentTop, 3, time);
    const double i = endScreenOutlineInset(1.5);
    shapes::DrawRect(dst, fade(divided(c, 8), 180, o), r.x + i, r.y + i, std::max(0.0, r.w - 2 * i),
                     std::max(0.0, 42 - i));
    sectionDivider(dst, c, r.x, r.w, r.y + 42, o);
    // The title rises by half what it grows, clear of the divider under it;
    // above 100 % it grows from the size the floor gives it at 100 %.
    const double ts = ui::ReadableBaseSize(13);
    // With a title line that has grown by 8, the text starts at 13 - 4 = 9 below the top. The
    // width passed for cutting is the ledger's less the reserve, so a long tower name ends before
    // the row count at the right.
    ui::DrawVaveText(dst, ui::TruncateVaveText(title, std::max(0.0, r.w - reserve), ts), fade(c, 245, o), r.x + 14,
                     r.y + 13 - 0.5 * (ui::VaveTextHeight(ts) - 1.35 * 13), ts, 1.2);
}

void showingLine(drovik::Image* dst, hud::frameTextBuilder& text, const ledgerWindow& win, int64_t total,
                 endScreenRect r, double o) {
    if (total < 1) return;
    std::string& b = text.begin();
    b += "SHOWING ";
    // The window is half open and counts from 0, the text counts from 1 with both ends included.
    // So just first gets the + 1: a window from 3 to 12 of 20 rows reads "SHOWING 4-12 / 20".
    hud::appendInt(b, win.first + 1);
    b += "-";
    hud::appendInt(b, std::min(win.last, total));
    b += " / ";
    hud::appendInt(b, total);
    const ui::FrameText t = text.finish();
    const double tw = ui::MeasureText(t, roomyLine(9)).first;
    ui::drawUITextTwinned(dst, t, fade(mutedColor, 190, o), std::trunc(r.x + r.w - 14 - tw), std::trunc(r.y + 16),
                          roomyLine(9));
}

void ledgerScrollbar(drovik::Image* dst, double x, double y, double h, double scroll, const ledgerWindow& win) {
    // Nothing is drawn when the list fits its view. The range handed over is content less view,
    // the same limit clampScroll uses, so the thumb reaches the end when the list does.
    if (win.content > win.viewport && win.viewport > 0 && h > 0)
        ui::DrawScrollbar(dst, x, y, 3, h, scroll, win.content - win.viewport, win.content, win.viewport);
}

void emptyState(drovik::Image* dst, std::string_view title, std::string_view message, endScreenRect r, RGBA c,
                double o) {
    // Title and message are set around the middle of the rectangle: the title 34 above it, the
    // message 4 below. The message may grow into the lower half, less 10 for that offset and a
    // margin of 6.
    const double tw = ui::MeasureVaveText(title, 20);
    // A large UI scale's taller title rises, clear of the line under it.
    ui::DrawVaveText(dst, title, fade(c, 230, o), r.x + r.w / 2 - tw / 2, r.y + r.h / 2 - 34 - ui::VaveTextGrowth(20), 20, 1.5);
    const double ms = roomySize(message, 11, r.w - 40, r.h / 2 - 10), mw = ui::MeasureText(message, ms).first;
    ui::drawUITextTwinned(dst, message, fade(mutedColor, 205, o), std::trunc(r.x + r.w / 2 - mw / 2),
                          std::trunc(r.y + r.h / 2 + 4), ms);
}

// Four figures side by side, each a label over its value.
void metricStrip(drovik::Image* dst, RGBA c, endScreenRect r, double o, double time,
                 std::span<const std::string_view, 4> labels, std::span<const std::string_view, 4> values) {
    ui::SurfaceStyle st;
    st.Accent = fade(c, 145, o), st.Fill = fade(stripFace, 185, o), st.Elevation = ui::SurfaceRecessed;
    st.State = ui::StateIdle, st.AccentSide = ui::AccentTop, st.Depth = 3, st.Time = time;
    const ui::SurfaceRect in = ui::DrawSurface(dst, r.x, r.y, r.w, r.h, st);
    // The strip is split into four equal cells, and the spans' fixed length of 4 makes a wrong
    // count fail to compile. Separators stand before the second, third and fourth cell, so none
    // lies on the strip's edge.
    const double cw = in.W / 4;
    for (int i = 0; i < 4; ++i) {
        const double cx = in.X + i * cw;
        if (i > 0) shapes::DrawLine(dst, fade(separatorColor, 160, o), cx, in.Y + 9, cx, in.Y + in.H - 9, 1);
        drawMetric(dst, labels[size_t(i)], values[size_t(i)], {cx, in.Y, cw, in.H}, {10, 5, 3, 9, 8, 15, 12, 10, 5},
                   fade(labelColor, 205, o), fade(c, 250, o), 1.2);
    }
}

// A share of a total in whole percent, halves away from zero.
int64_t percentOf(double part, double total) { return total > 0 ? int64_t(std::lround(part / total * 100)) : 0; }

// A type missing from the table is shown by its bare id in the caller's colour, so its row stays
// in the list.
std::pair<std::string_view, RGBA> towerStyle(std::string_view id, RGBA fallback) {
    const data::TowerDef* d = data::GetTower(id);
    return d != nullptr ? std::pair<std::string_view, RGBA>{d->Name, rgb(d->Color)} : std::pair{id, fallback};
}

RGBA enemyColor(std::string_view id) {
    const data::EnemyDef* d = data::GetEnemy(id);
    return d != nullptr ? rgb(d->Color) : dangerRed;
}

// The result may point into scratch, so it has to be used before the next call overwrites it; the
// caller appends it to its line at once. A mode outside 0 to 58 gives an empty text.
std::string_view modeText(int64_t mode, std::string& scratch) {
    if (mode == 0) return "DEFAULT";
    if (mode < 1 || mode > 58) return {};
    scratch.assign(TowerModeString(mode));
    for (char& ch : scratch)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return scratch;
}

// One master-ledger row's background, bar, outline and swatch, deeper by
// what its pitch grows past 48.
void masterRowBody(drovik::Image* dst, double x, double w, double top, double pitch, bool selected, RGBA c,
                   double barFraction, bool bar, double o) {
    // The row's parts are set for a pitch of 48, and the extra depth g goes into the fill, the
    // outline and the swatch. The bar is 3 high and starts at 43 + g, so it ends at 46 + g, level
    // with the foot of the fill.
    const double g = pitch - 48;
    shapes::DrawRect(dst, selected ? fade(divided(c, 6), 210, o) : fade(rowFace, 145, o), x + 5, top + 2, w - 10, 44 + g);
    if (bar) shapes::DrawRect(dst, fade(c, 190, o), x + 5, top + 43 + g, barFraction * (w - 10), 3);
    if (selected) outlineInside(dst, fade(c, 245, o), x + 5, top + 2, w - 10, 44 + g, 1.5);
    shapes::DrawRect(dst, fade(c, 230, o), x + 10, top + 8, 4, 32 + g);
}
// A master row's detail line under its size-12 name: it keeps its lower
// edge as it grows, as far as the name's foot leaves room.
double masterDetailY(double size = ui::ReadableBaseSize(9)) {
    // With a detail line grown by 4 and a name grown by 6, the first value is 28 - 4 + 3 = 27. The
    // name's foot lies at 5 + 20.4 = 25.4, so 27 stands. When the name reaches lower than that,
    // the detail starts at its foot instead.
    return std::max(28 - (ui::TextHeight(size) - 1.2 * 9) + 0.5 * masterNameGrowth(),
                    masterNameY() + ui::TextHeight(masterNameSize()));
}

}  // namespace

// Sums the types first, because the strip, the percentages in the list and the detail ledger are
// based on that total. The list comes before the detail pane, and without types a single empty
// ledger replaces both.
void endScreenDrawer::drawTowers(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o, const endScreenLayout& l) {
    const endScreenTabPanes p = s.endScreenTowerPanes(l);
    const endScreenState& e = s.endScreen();
    const endScreenTabbedState& t = e.tabs;
    const std::vector<TowerTypeStats>& types = s.getTowerStatsByType();
    double total = 0;
    int64_t kills = 0;
    for (const TowerTypeStats& r : types) total += r.TotalDamage, kills += r.TotalKills;
    {
        std::string& b = text.begin();
        appendLargeNumber(b, total);  // the towers' own: what the type rows share out
        const ui::FrameText dmg = text.finish();
        const std::array<std::string_view, 4> labels{"TOWERS PLACED", "TOWER TYPES", "TOTAL DAMAGE", "TOWER KILLS"};
        const std::array<std::string_view, 4> values{text.frameIntText("", e.finalTotalTowers, ""),
                                                     text.frameIntText("", int64_t(types.size()), ""), dmg,
                                                     text.frameIntText("", kills, "")};
        metricStrip(dst, accent, p.summary, o, surfaceTime, labels, values);
    }
    if (types.empty()) {
        // One frame across both panes, from the left edge of the master to the right edge of the
        // detail, and at most 220 high so that the message does not float in a very tall box.
        const endScreenRect r{p.master.x, p.master.y, p.detail.x + p.detail.w - p.master.x,
                              std::min(220.0, p.inner.y + p.inner.h - p.master.y)};
        ledgerFrame(dst, "TOWER PERFORMANCE", accent, r, o, surfaceTime);
        emptyState(dst, "NO TOWER DATA", "Place towers during the run to unlock a performance report.", r, accent, o);
        return;
    }

    // DAMAGE BY TYPE
    {
        const endScreenRect& m = p.master;
        ledgerFrame(dst, "DAMAGE BY TYPE", accent, m, o, surfaceTime);
        const int64_t n = int64_t(types.size());
        const double pitch = endScreenTypeRowHeight();
        // Settles the scroll in the scene's state before the loop; Y below is worked out from the
        // stored value.
        const ledgerWindow win = ledgerRows(s, endLedgerScroll::towerTypes, t.towerTypeScroll, m.h, 42, pitch, n);
        // The first row sets the scale of the bars and gets a full one. The list therefore has to
        // arrive with the largest damage first, or a later row's fraction would pass 1 and its bar
        // would run over the card's edge. With no damage in the first row no bars are drawn.
        const double top = types.front().TotalDamage;
        for (int64_t i = win.first; i < win.last; ++i) {
            const double Y = m.y + 42 + pitch * double(i) - t.towerTypeScroll;
            if (!rowWhollyVisible(Y, pitch, m.y, 42, win.viewport)) continue;
            const TowerTypeStats& r = types[size_t(i)];
            const auto [name, c] = towerStyle(r.TowerID, accent);
            // The row's own share of the leader fills the bar, while the percentage in its text is
            // a share of the total. With damages of 600 and 300 the second bar is half full and
            // its text says 33 %.
            masterRowBody(dst, m.x, m.w, Y, pitch, i == t.selectedTowerType, c, top > 0 ? r.TotalDamage / top : 0,
                          top > 0, o);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(name, m.w - 150, masterNameSize()), fade(white, 245, o),
                                  std::trunc(m.x + 24), std::trunc(Y + masterNameY()), masterNameSize());
            std::string& b = text.begin();
            hud::appendInt(b, r.Count);
            b += " placed";
            if (r.TotalDamage > 0 && total > 0) {
                b += "  //  ";
                hud::appendInt(b, percentOf(r.TotalDamage, total));
                b += "% output";
            } else {
                b += "  //  no damage recorded";
            }
            ui::drawUITextTwinned(dst, text.finish(), fade(mutedColor, 190, o), std::trunc(m.x + 24),
                                  std::trunc(Y + masterDetailY()), roomyLine(9));
            std::string& d = text.begin();
            appendLargeNumber(d, r.TotalDamage);
            const ui::FrameText dmg = text.finish();
            const double dw = ui::MeasureText(dmg, roomyLine(11)).first;
            ui::drawUITextTwinned(dst, dmg, r.TotalDamage > 0 ? fade(c, 245, o) : fade(mutedColor, 165, o),
                                  std::trunc(m.x + m.w - 18 - dw), std::trunc(Y + 10 - figureRise(11)), roomyLine(11));
        }
        showingLine(dst, text, win, n, m, o);
        ledgerScrollbar(dst, m.x + m.w - 5, m.y + 46, win.viewport - 8, t.towerTypeScroll, win);
    }

    drawTowerResultLedger(dst, s, types, accent, p.detail, total, o);
}

void endScreenDrawer::drawTowerResultLedger(drovik::Image* dst, const sceneOverlayView& s,
                                            std::span<const TowerTypeStats> types, RGBA accent, const endScreenRect& d,
                                            double total, double o) {
    if (types.empty()) {
        ledgerFrame(dst, "TOWER DETAILS", accent, d, o, surfaceTime);
        emptyState(dst, "NO TOWER DATA", "Place towers during the run to see performance details.", d, accent, o);
        return;
    }
    const endScreenTabbedState& t = s.endScreen().tabs;
    // Puts an index that no longer fits the list back to 0. This must stay ahead of the next line,
    // which uses it without a check, and of selectedEndTowerResults, whose rows belong to the
    // selected type.
    if (t.selectedTowerType < 0 || t.selectedTowerType >= int64_t(types.size())) s.selectEndTowerType(0);
    const TowerTypeStats& type = types[size_t(t.selectedTowerType)];
    const auto [name, c] = towerStyle(type.TowerID, accent);
    ledgerFrame(dst, name, c, d, o, surfaceTime);
    {
        std::string& b = text.begin();
        hud::appendInt(b, type.Count);
        b += " INSTANCES    ";
        appendLargeNumber(b, type.TotalDamage);
        b += " DAMAGE    ";
        hud::appendInt(b, type.TotalKills);
        b += " KILLS    ";
        hud::appendInt(b, percentOf(type.TotalDamage, total));
        b += "% OUTPUT";
        ui::drawUITextTwinned(dst, ui::TruncateUIText(text.finish(), d.w - 32, roomyLine(10)), fade(labelColor, 220, o),
                              std::trunc(d.x + 16), std::trunc(d.y + 45), roomyLine(10));
    }
    // The column starts, as fractions of the pane's width. The rows further down repeat the same
    // 0.42, 0.51, 0.68 and 0.80, so a column has to be moved in both places.
    const std::pair<std::string_view, double> headings[] = {
        {"INSTANCE", 16}, {"LV", 0.42 * d.w}, {"DAMAGE", 0.51 * d.w}, {"KILLS", 0.68 * d.w}, {"DPS / MODE", 0.80 * d.w}};
    // The headings rise as far as their grown line needs to stay off the
    // divider, which moves down where the summary line over them needs it.
    const double H = endScreenTowerResultHeader(), R = endScreenTowerResultRowHeight();
    // 70 is the place at 100 %. When the grown heading line would come within 2 of the divider at
    // H, the heading moves up by just as much as that needs.
    const double headY = std::min(70.0, H - 2 - ui::TextHeight(roomyLine(9)));
    for (const auto& [label, dx] : headings)
        ui::drawUITextTwinned(dst, label, fade(mutedColor, 190, o), std::trunc(d.x + dx), std::trunc(d.y + headY),
                              roomyLine(9));
    sectionDivider(dst, c, d.x, d.w, d.y + H, o);
    const auto rows = s.selectedEndTowerResults();
    if (rows.empty()) {
        emptyState(dst, "NO INSTANCE DATA", "No per-instance tower record was available.",
                   {d.x, d.y + H, d.w, d.h - H}, c, o);
        return;
    }
    const int64_t n = int64_t(rows.size());
    // The header here is H, which varies with the scale, and not the 42 of the master lists. The
    // rows, the visibility test and the scrollbar use the same H.
    const ledgerWindow win = ledgerRows(s, endLedgerScroll::towerResults, t.towerResultScroll, d.h, H, R, n);
    for (int64_t i = win.first; i < win.last; ++i) {
        const double Y = d.y + H + R * double(i) - t.towerResultScroll;
        if (!rowWhollyVisible(Y, R, d.y, H, win.viewport)) continue;
        const endTowerResult& r = rows[size_t(i)];
        // The selected row is marked just while the detail pane has the focus; otherwise it looks
        // like its neighbours and the master list shows where the selection is.
        const bool focused = t.detailFocused && i == t.selectedTowerRow;
        if (i % 2 == 0 || focused) shapes::DrawRect(dst, fade(rowFace, 145, o), d.x + 5, Y + 2, d.w - 10, R - 4);
        if (focused) outlineInside(dst, fade(c, 240, o), d.x + 5, Y + 2, d.w - 10, R - 4, 1.5);
        shapes::DrawRect(dst, fade(c, 220, o), d.x + 10, Y + 8, 4, R - 16);
        // The number rises by half what it grows, as a name does.
        const double idY = 8 - 0.5 * ui::ReadableBaseGrowth(11);
        ui::drawUITextTwinned(dst, text.frameIntText("#", int64_t(r.InstanceID), ""), fade(white, 245, o),
                              std::trunc(d.x + 24), std::trunc(Y + idY), roomyLine(11));
        // The state keeps its lower edge as it grows, and stays under the number.
        const double stateY = endScreenTowerResultStateY();
        ui::drawUITextTwinned(dst, r.Sold ? "SOLD" : "ACTIVE", fade(c, 210, o), std::trunc(d.x + 24),
                              std::trunc(Y + stateY), roomyLine(9));
        ui::drawUITextTwinned(dst, text.frameIntText("", r.Level, ""), fade(levelColor, 235, o),
                              std::trunc(d.x + 0.42 * d.w), std::trunc(Y + 16), roomyLine(11));
        std::string& dm = text.begin();
        appendLargeNumber(dm, r.Damage);
        ui::drawUITextTwinned(dst, text.finish(), fade(white, 245, o), std::trunc(d.x + 0.51 * d.w), std::trunc(Y + 16),
                              roomyLine(11));
        ui::drawUITextTwinned(dst, text.frameIntText("", r.Kills, ""), fade(white, 245, o), std::trunc(d.x + 0.68 * d.w),
                              std::trunc(Y + 16), roomyLine(11));
        std::string& dp = text.begin();
        appendLargeNumber(dp, r.DPS);
        dp += " / ";
        dp += modeText(r.Mode, modeScratch);
        const ui::FrameText dps = text.finish();
        // The last column is 0.19 of the width less 18: 96 in a pane 600 wide. The text first
        // tries its grown size, falls back towards 10 to fit, and is cut if even 10 is too wide.
        const double dpsW = 0.19 * d.w - 18, dpsSize = grownToWidth(dps, 10, dpsW);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(dps, dpsW, dpsSize), fade(mutedColor, 215, o),
                              std::trunc(d.x + 0.80 * d.w), std::trunc(Y + 16), dpsSize);
    }
    showingLine(dst, text, win, n, d, o);
    ledgerScrollbar(dst, d.x + d.w - 5, d.y + H + 4, win.viewport - 8, t.towerResultScroll, win);
}

// The accent is left unnamed because this page picks its own colours: green for a run without hits
// and losses, red otherwise, and the enemy's colour in the detail pane.
void endScreenDrawer::drawZizidues(drovik::Image* dst, const sceneOverlayView& s, RGBA, double o, const endScreenLayout& l) {
    const endScreenTabPanes p = s.endScreenZiziduPanes(l);
    const endScreenState& e = s.endScreen();
    const endScreenTabbedState& t = e.tabs;
    const World& w = s.world();
    // Hits come from the world until the final statistics are frozen, then from the frozen copy.
    // The list of types is read from the final statistics in both cases, so before that moment
    // hits may exist without any types, which the empty branch below deals with.
    const std::vector<coreZizidu>& hits = e.statsFinalized ? e.finalCoreZizidues : w.coreZizidues;
    const std::vector<ziziduStat>& types = e.finalZiziduStats;
    const int64_t lost = std::max<int64_t>(0, w.lives < 0 ? w.startingLives : w.startingLives - w.lives);
    const int64_t leaks = int64_t(hits.size());
    // Either sign of damage turns the page red: lives can be lost with no recorded hit, and a hit
    // can be recorded with no life lost in the balance.
    const RGBA c = leaks == 0 && lost == 0 ? successGreen : dangerRed;
    {
        const std::array<std::string_view, 4> labels{"CORE ZIZIDUES", "ENEMY TYPES", "LIVES LOST", "WAVE REACHED"};
        const std::array<std::string_view, 4> values{
            text.frameIntText("", leaks, ""), text.frameIntText("", int64_t(types.size()), ""),
            text.frameIntText("", lost, ""), text.frameIntText("", s.waveDirector().waveMgr.WaveNumber, "")};
        metricStrip(dst, c, p.summary, o, surfaceTime, labels, values);
    }
    if (types.empty()) {
        const endScreenRect r{p.master.x, p.master.y, p.detail.x + p.detail.w - p.master.x,
                              std::min(220.0, p.inner.y + p.inner.h - p.master.y)};
        // Without types the recorded hits and lost lives still decide what is said. A loss with
        // nothing to break down gets the red report; the praise for an intact core needs both
        // numbers to be 0.
        if (leaks > 0 || lost > 0) {
            ledgerFrame(dst, "ZIZIDU REPORT", dangerRed, r, o, surfaceTime);
            emptyState(dst, "NO ZIZIDU BREAKDOWN", "Life loss was recorded without a classified core-zizidu event.", r,
                       dangerRed, o);
        } else {
            ledgerFrame(dst, "CORE INTEGRITY", successGreen, r, o, surfaceTime);
            emptyState(dst, "NO CORE ZIZIDUES", "Your defenses stopped every enemy before it reached the core.", r,
                       successGreen, o);
        }
        return;
    }

    // ZIZIDUES BY TYPE
    {
        const endScreenRect& m = p.master;
        ledgerFrame(dst, "ZIZIDUES BY TYPE", dangerRed, m, o, surfaceTime);
        const int64_t n = int64_t(types.size());
        const double pitch = endScreenTypeRowHeight();
        const ledgerWindow win = ledgerRows(s, endLedgerScroll::ziziduTypes, t.ziziduTypeScroll, m.h, 42, pitch, n);
        // As with the towers, the first type sets the bars' scale and has to have the highest
        // count. A count of 0 is replaced by 1 so the fraction does not divide by zero.
        const double scale = types.front().Count > 0 ? double(types.front().Count) : 1;
        for (int64_t i = win.first; i < win.last; ++i) {
            const double Y = m.y + 42 + pitch * double(i) - t.ziziduTypeScroll;
            if (!rowWhollyVisible(Y, pitch, m.y, 42, win.viewport)) continue;
            const ziziduStat& z = types[size_t(i)];
            const RGBA rc = enemyColor(z.EnemyID);
            masterRowBody(dst, m.x, m.w, Y, pitch, i == t.selectedZizidu, rc, double(z.Count) / scale, true, o);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(z.Name, m.w - 100, masterNameSize()), fade(white, 245, o),
                                  std::trunc(m.x + 24), std::trunc(Y + masterNameY()), masterNameSize());
            // Finds the first and last wave in which this type got through. 0 in lo means that
            // nothing has been found yet. Hits in waves 4, 9 and 6 read "WAVES 4-9", hits in wave
            // 4 alone read "WAVE 4". The whole hit list is walked once for each visible row.
            int64_t lo = 0, hi = 0;
            for (const coreZizidu& h : hits) {
                if (h.EnemyID != z.EnemyID) continue;
                hi = std::max(hi, h.Wave);
                if (lo == 0 || h.Wave < lo) lo = h.Wave;
            }
            std::string& b = text.begin();
            if (lo == hi) {
                b += "WAVE ";
                hud::appendInt(b, hi);
            } else {
                b += "WAVES ";
                hud::appendInt(b, lo);
                b += "-";
                hud::appendInt(b, hi);
            }
            // The waves line keeps its lower edge as the floor lifts it.
            ui::drawUITextTwinned(dst, text.finish(), fade(mutedColor, 195, o), std::trunc(m.x + 24),
                                  std::trunc(Y + masterDetailY()), roomyLine(9));
            const ui::FrameText count = text.frameIntText("x", z.Count, "");
            const double cw = ui::MeasureText(count, 13).first;
            ui::drawUITextTwinned(dst, count, fade(rc, 245, o), std::trunc(m.x + m.w - 18 - cw), std::trunc(Y + 14), 13);
        }
        showingLine(dst, text, win, n, m, o);
        ledgerScrollbar(dst, m.x + m.w - 5, m.y + 46, win.viewport - 8, t.ziziduTypeScroll, win);
    }

    // The selected type's core hits, in recorded order.
    const endScreenRect& d = p.detail;
    // The same correction as in the tower ledger: an index outside the list goes back to the first
    // type before it is used below.
    if (t.selectedZizidu < 0 || t.selectedZizidu >= int64_t(types.size())) s.selectEndZizidu(0);
    const ziziduStat& z = types[size_t(t.selectedZizidu)];
    const RGBA zc = enemyColor(z.EnemyID);
    {
        std::string& b = text.begin();
        b += z.Name;
        b += " TIMELINE";
        ledgerFrame(dst, text.finish(), zc, d, o, surfaceTime);
    }
    ui::drawUITextTwinned(dst, text.frameIntText("", z.Count, " RECORDED CORE HITS"), fade(labelColor, 220, o),
                          std::trunc(d.x + 16), std::trunc(d.y + 44), roomyLine(10));
    const double header = endScreenZiziduDetailHeader();
    sectionDivider(dst, zc, d.x, d.w, d.y + header, o);
    int64_t n = 0;
    // Counts the hits of the selected type in the list that is drawn. The window is based on this
    // count and not on z.Count, so the scroll range matches the rows the loop below can find.
    for (const coreZizidu& h : hits) n += h.EnemyID == z.EnemyID ? 1 : 0;
    const ledgerWindow win = ledgerRows(s, endLedgerScroll::ziziduEvents, t.ziziduEventScroll, d.h, header, 44, n);
    // Numbers just the matching hits, starting from -1 because it is raised before use. The filter
    // has to be the same as in the count above, or the window would refer to other rows.
    int64_t i = -1;
    for (const coreZizidu& h : hits) {
        if (h.EnemyID != z.EnemyID) continue;
        ++i;
        if (i < win.first || i >= win.last) continue;
        const double Y = d.y + header + 44 * double(i) - t.ziziduEventScroll;
        if (!rowWhollyVisible(Y, 44, d.y, header, win.viewport)) continue;
        const bool focused = t.detailFocused && i == t.selectedZiziduRow;
        if (i % 2 == 0 || focused) shapes::DrawRect(dst, fade(rowFace, 145, o), d.x + 5, Y + 2, d.w - 10, 40);
        if (focused) outlineInside(dst, fade(zc, 240, o), d.x + 5, Y + 2, d.w - 10, 40, 1.5);
        shapes::DrawRect(dst, fade(zc, 220, o), d.x + 12, Y + 7, 3, 30);
        ui::DrawVaveText(dst, text.frameIntText("WAVE ", h.Wave, ""), fade(zc, 245, o), d.x + 26, Y + 11, 12, 1.1);
        // The hit's number counts within its type, not across the run: the third time this enemy
        // got through reads "CORE HIT 3", whatever else did so in between.
        const ui::FrameText hit = text.frameIntText("CORE HIT ", i + 1, "");
        ui::drawUITextTwinned(dst, hit, fade(labelColor, 210, o), std::trunc(d.x + 0.42 * d.w), std::trunc(Y + 13),
                              roomySize(hit, 10, 0.26 * d.w - 12, 27));
        ui::drawUITextTwinned(dst, h.Name, fade(white, 230, o), std::trunc(d.x + 0.68 * d.w), std::trunc(Y + 13),
                              roomySize(h.Name, 10, 0.32 * d.w - 18, 27));
    }
    showingLine(dst, text, win, n, d, o);
    ledgerScrollbar(dst, d.x + d.w - 5, d.y + header + 4, win.viewport - 8, t.ziziduEventScroll, win);
}


namespace {

constexpr RGBA outlineSteel{60, 100, 140, 255}, cyanColor{0, 255, 255, 255}, stripSeparator{60, 80, 100, 255},
    cardFace{30, 40, 50, 255};

// Used for damage as well as for times. Negative, infinite and undefined values become 0, so one
// bad sample cannot spoil a maximum, a position or a formatted time.
double safeTime(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// A type's name and colour; an id the table lacks shows trimmed (or as
// "UNKNOWN TOWER") in the caller's colour.
std::pair<std::string_view, RGBA> timelineTowerStyle(std::string_view id, RGBA fallback, bool* known = nullptr) {
    // The name is a view of the table's entry or of the id that was passed in, so the id has to
    // outlive its use. known, when given, tells the caller which of the two it got; just spaces
    // are trimmed, no other blanks.
    if (const data::TowerDef* d = data::GetTower(id)) {
        if (known != nullptr) *known = true;
        return {d->Name, {d->Color.R, d->Color.G, d->Color.B, 255}};
    }
    if (known != nullptr) *known = false;
    while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
    while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
    return {id.empty() ? std::string_view("UNKNOWN TOWER") : id, fallback};
}

}  // namespace

// Rounds up to 1, 2, 5 or 10 times a power of ten, so the axis has even figures and the curve
// stays inside it. 3400 has p = 1000 and x / p = 3.4, which gives 5000; 2000 stays 2000. Without a
// positive value the answer is 1, which can still be divided by.
double niceEndScreenTimelineAxisMax(double x) {
    if (!(std::isfinite(x) && x > 0)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (x / p <= m) return m * p;
    return 10 * p;
}

void formatEndScreenTimelineTime(std::string& out, double seconds) {
    // Rounded before it is split, so a carry goes into the minutes: 59.6 becomes 60 and reads
    // "01:00", not "00:60". 65 reads "01:05" and 3725 reads "1:02:05"; the hour has no leading
    // zero. The text is appended, so whatever out already holds stays.
    const int64_t t = int64_t(std::round(safeTime(seconds)));
    auto two = [&](int64_t v) {
        if (v < 10) out += '0';
        hud::appendInt(out, v);
    };
    if (t >= 3600) {
        hud::appendInt(out, t / 3600);
        out += ':';
        two(t / 60 % 60);
    } else {
        two(t / 60);
    }
    out += ':';
    two(t % 60);
}

// Averages from the moment the first tower of the type stood, not from the start of the run. 6000
// damage in a run of 300 seconds with the first tower at 60 gives 6000 / 240 = 25. Without such a
// moment, or with no time after it, the answer is 0.
double endScreenTimelineLifetimeDPS(bool found, double damage, double duration, double firstActive) {
    const double span = duration - firstActive;
    if (!found || !(std::isfinite(span) && span > 0)) return 0;
    return safeTime(damage) / span;
}

// Queues a line; a full batch is drawn and emptied first.
void endScreenDrawer::batchLine(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double w) {
    if (timelineBatch.Add(c, x1, y1, x2, y2, w)) return;
    timelineBatch.Draw(dst);
    timelineBatch.Reset();
    // The line that found no room is queued again after the batch has been emptied; without this
    // it would be lost. Lines keep their order, since the full batch is drawn before it.
    timelineBatch.Add(c, x1, y1, x2, y2, w);
}

// Draws cumulative damage as stairs: level at the old value up to the next sample's time, then
// straight up to the new value. Slanted lines would suggest damage between samples that was not
// recorded. The selected type gets a shadow and an end dot, the others a thin line.
void endScreenDrawer::drawTimelineStep(drovik::Image* dst, std::span<const endScreenTimelineSample> v,
                                       endScreenRect plot, double D, double A, double o, RGBA c, int lineAlpha,
                                       int shadowAlpha, double lineW, double shadowW, bool endDot) {
    // D and A are the divisors of the two mappings below, so neither may be 0 or undefined.
    if (v.empty() || !(D > 0) || !(A > 0)) return;
    auto px = [&](const endScreenTimelineSample& s) {
        // A sample at 90 seconds of 300 in a plot 600 wide lands 180 from its left edge. Samples
        // past the end of the axis are held at the edge and do not leave the plot.
        return plot.x + plot.w * std::clamp(safeTime(s.ElapsedSeconds) / D, 0.0, 1.0);
    };
    auto py = [&](const endScreenTimelineSample& s) {
        return plot.y + plot.h - plot.h * std::clamp(safeTime(s.CumulativeDamage) / A, 0.0, 1.0);
    };
    // The batch is shared with the markers, so it is emptied before use and again after drawing.
    // Lines left in it would be drawn a second time by the next user.
    timelineBatch.Reset();
    auto add = [&](RGBA col, double x1, double y1, double x2, double y2, double w) { batchLine(dst, col, x1, y1, x2, y2, w); };
    // n samples give n - 1 steps, so a single sample draws no line, just the dot when one is
    // wanted. The loop's test is written as i + 1 < size because size - 1 would wrap for an empty
    // span.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        const double x0 = px(v[i]), y0 = py(v[i]), x1 = px(v[i + 1]), y1 = py(v[i + 1]);
        if (shadowAlpha > 0 && shadowW > 0) {
            add(fade(c, shadowAlpha, o), x0, y0, x1, y0, shadowW);
            add(fade(c, shadowAlpha, o), x1, y0, x1, y1, shadowW);
        }
        add(fade(c, lineAlpha, o), x0, y0, x1, y0, lineW);
        add(fade(c, lineAlpha, o), x1, y0, x1, y1, lineW);
    }
    timelineBatch.Draw(dst);
    timelineBatch.Reset();
    // Drawn after the batch, so the dot lies over the end of the curve. The 64-sided polygons
    // stand in for a disc and a ring.
    if (endDot) {
        const double x = px(v.back()), y = py(v.back());
        shapes::DrawFilledPolygon(dst, fade(c, 250, o), x, y, 4, 64, 0);
        shapes::DrawPolygonOutline(dst, fade(c, 100, o), x, y, 7, 64, 0, 1.5);
    }
}

void endScreenDrawer::drawTimelineMarkers(drovik::Image* dst, std::span<const endScreenTimelinePlacement> ps,
                                          endScreenRect plot, double D, double o, RGBA c) {
    if (ps.empty() || !(D > 0) || !(plot.w > 0 && plot.h > 0)) return;
    auto frac = [&](const endScreenTimelinePlacement& p) { return std::clamp(safeTime(p.ElapsedSeconds) / D, 0.0, 1.0); };
    // Groups: following placements within 5 px of the group's first one join it.
    auto forEachGroup = [&](auto&& f) {
        // A group is measured from its first placement, not from its neighbour: at 0, 4 and 8 px
        // the first two join and the third starts a new one. The marker stands at the group's
        // mean, here 2 px. The first member always has distance 0, so a group is never empty and i
        // moves on. Just neighbours are compared, so the placements should come in order of time.
        for (size_t i = 0; i < ps.size();) {
            const double f0 = frac(ps[i]);
            size_t j = i;
            double sum = 0;
            while (j < ps.size() && std::abs(frac(ps[j]) * plot.w - f0 * plot.w) <= 5) sum += frac(ps[j++]);
            f(plot.x + sum / double(j - i) * plot.w, j - i);
            i = j;
        }
    };
    timelineBatch.Reset();
    auto add = [&](RGBA col, double x1, double y1, double x2, double y2, double w) { batchLine(dst, col, x1, y1, x2, y2, w); };
    const double bottom = plot.y + plot.h - 1;
    // Runs the grouping three times, for the dashes, the caps and the counts, and draws one kind
    // before the next. The labels therefore lie over the lines of all groups.
    forEachGroup([&](double x, size_t) {
        // Dashes of 3.5 repeat every 8.5. The last one is cut at the bottom, which is 1 above the
        // plot's foot, so it does not cross the frame.
        for (double y = plot.y + 3; y < bottom; y += 8.5) add(fade(c, 105, o), x, y, x, std::min(y + 3.5, bottom), 1.15);
    });
    timelineBatch.Draw(dst);
    timelineBatch.Reset();
    forEachGroup([&](double x, size_t) { add(fade(c, 185, o), x - 3, plot.y + 4, x + 3, plot.y + 4, 1.5); });
    timelineBatch.Draw(dst);
    timelineBatch.Reset();
    forEachGroup([&](double x, size_t n) {
        // A marker for a single placement needs no count, so labels start at "x2".
        if (n < 2) return;
        // Grown by the scale from what it reads at 100 %, into the plot below it.
        const ui::FrameText label = text.frameIntText("x", int64_t(n), "");
        const double size = roomyLine(8), w = ui::MeasureText(label, size).first;
        // The label stands to the right of its marker and changes to the left side when it would
        // come within 3 of the plot's right edge.
        double lx = x + 5;
        if (lx + w > plot.x + plot.w - 3) lx = x - 5 - w;
        ui::drawUITextTwinned(dst, label, fade(c, 205, o), std::trunc(lx), std::trunc(plot.y + 7), size);
    });
}

// Draws the key at the right of the chart's head and returns its left edge. The caller cuts the
// chart's title in front of that edge, so the legend has to be drawn first.
double endScreenDrawer::drawTimelineLegend(drovik::Image* dst, endScreenRect r, double m, bool phone, double o,
                                           RGBA c) {
    const std::string_view label = phone ? "TYPE DAMAGE" : "DAMAGE BY TYPE";
    const double size = roomyLine(phone ? 9 : 10);
    const double lw = ui::MeasureText(label, size).first, pw = ui::MeasureText("PLACED", size).first;
    // Above 100 % the labels grow from what they read at 100 %, centred as before.
    const double ly = r.y + m / 2 - 5 - 0.5 * ui::TextGrowth(size);
    // The sum in brackets is the legend's width: a line sample of 24, the label, the gaps and
    // "PLACED", which starts at L + lw + 82. In a narrow chart the left edge stops at 160, so the
    // title keeps some room.
    const double L = std::max(r.x + 160, r.x + r.w - 16 - (24 + lw + 50 + 8 + pw));
    const double g = r.y + m / 2;
    shapes::DrawLine(dst, fade(cyanColor, 110, o), L, g - 2, L + 24, g - 2, 1);
    shapes::DrawLine(dst, fade(c, 245, o), L, g + 2, L + 24, g + 2, 2.2);
    ui::drawUITextTwinned(dst, label, fade(white, 225, o), std::trunc(L + 32), std::trunc(ly), size);
    const double dx = L + lw + 62;
    for (double y = g - 8; y < g + 8; y += 5)
        shapes::DrawLine(dst, fade(c, 190, o), dx, y, dx, std::min(y + 2.5, g + 8), 1.25);
    ui::drawUITextTwinned(dst, "PLACED", fade(white, 225, o), std::trunc(L + lw + 82), std::trunc(ly), size);
    return L;
}

// Goes from the outside in: frame, legend, title, plot area, then grid, markers and curves. All
// types share one damage axis and one time axis, so their curves can be compared. The two empty
// cases return before the grid is drawn.
void endScreenDrawer::drawTimelineChart(drovik::Image* dst, const sceneOverlayView& s, endScreenRect r, std::string_view name,
                                        std::string_view selectedID, RGBA c, std::span<const TowerTypeStats> rows,
                                        double D, double o) {
    const bool phone = s.endScreenView().screenClass == game::ScreenClassPhone;
    const double m = phone ? 44 : 48;
    shapes::DrawRect(dst, fade(wellFace, 190, o), r.x, r.y, r.w, r.h);
    shapes::DrawRect(dst, fade(cardFace, 205, o), r.x, r.y, r.w, m);
    shapes::DrawLine(dst, fade(c, 125, o), r.x + 1, r.y + m, r.x + r.w - 1, r.y + m, 1);
    outlineInside(dst, fade(c, 150, o), r.x, r.y, r.w, r.h, 1.5);
    const double L = drawTimelineLegend(dst, r, m, phone, o, c);
    {
        std::string& b = text.begin();
        b.assign(name);
        hud::asciiUpperInPlace(b);
        b += " // TIMELINE";
        const ui::FrameText title = text.finish();
        ui::DrawVaveText(dst, ui::TruncateVaveText(title, std::max(0.0, L - (r.x + 16) - 14), 12), fade(c, 245, o),
                         r.x + 16, r.y + 14, 12, 1.2);
    }
    // The axes' labels grow above 100 % from what they read at 100 %: the
    // time labels and the caption under them take the plot's foot for it.
    const double axis = roomyLine(9), caption = roomyLine(8);
    const double axisGrowth = ui::TextGrowth(axis);
    // The time labels stand 13 under the plot and the caption 27, lower only
    // where the grown labels would reach it; the foot deepens for what passes
    // its 100 % room.
    const double captionAt = std::max(27.0, 13 + ui::TextHeight(axis) + 2);
    // The last time label, centred on the plot's right edge, keeps inside the chart as it widens.
    std::string& lb = text.begin();
    formatEndScreenTimelineTime(lb, D > 0 ? D : 1);
    const ui::FrameText lastTime = text.finish();
    const double edge = 16 + (phone ? 0 : 4);
    // The right margin is half the last time label plus 4, but at least its 100 % value. A label
    // 60 wide needs 34, more than the 20 of a wide chart or the 16 of a phone's.
    const double ml = phone ? 72 : 82, mr = std::max(edge, 0.5 * ui::MeasureText(lastTime, axis).first + 4),
                 gap = phone ? 9 : 12,
                 mb = (phone ? 36 : 40) + std::max(0.0, captionAt + ui::TextHeight(caption) - 39);
    // Width and height stop at 0 when the margins use up the chart. The test further down sends
    // such a plot to the empty message, before anything is measured against it.
    endScreenRect plot{r.x + ml, r.y + m + gap, std::max(0.0, r.w - ml - mr), std::max(0.0, r.h - m - gap - mb)};
    shapes::DrawRect(dst, fade(idleTabFace, 175, o), plot.x, plot.y, plot.w, plot.h);
    bool anySamples = false;
    double maxDamage = 0;
    // The highest value over all types, not just the selected one, sets the damage axis. Changing
    // the selection therefore does not rescale the chart.
    for (const TowerTypeStats& row : rows)
        for (const endScreenTimelineSample& x : s.endScreenTimelineForTowerType(row.TowerID)) {
            anySamples = true;
            maxDamage = std::max(maxDamage, safeTime(x.CumulativeDamage));
        }
    if (!anySamples || !(plot.w > 0 && plot.h > 0)) {
        outlineInside(dst, fade(outlineSteel, 155, o), plot.x, plot.y, plot.w, plot.h, 1);
        emptyState(dst, "NO TYPE HISTORY", "NO TOWER DAMAGE WAS RECORDED DURING THE RUN", plot, c, o);
        return;
    }
    // Samples without any damage would give a flat line on an invented axis, so a message stands
    // there instead. It names the number of deployments when the selected type has some.
    if (!(maxDamage > 0)) {
        outlineInside(dst, fade(outlineSteel, 155, o), plot.x, plot.y, plot.w, plot.h, 1);
        const size_t placed = s.endScreenTimelinePlacementsForTowerType(selectedID).size();
        ui::FrameText msg(std::string_view("DEPLOYMENT HISTORY EXISTS, BUT NO TOWER DAMAGE WAS RECORDED"));
        if (placed > 0) msg = text.frameIntText("", int64_t(placed), " DEPLOYMENTS RECORDED  //  NO TOWER DAMAGE");
        emptyState(dst, "NO DAMAGE RECORDED", msg, plot, c, o);
        return;
    }
    if (!(D > 0)) D = 1;
    const double A = niceEndScreenTimelineAxisMax(maxDamage);
    // One fraction serves both directions, which gives five lines each way. With D = 300 the line
    // at 0.25 is labelled "01:15". Labels are centred on their line, the damage figures ending 10
    // left of the plot.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double gy = plot.y + plot.h - f * plot.h, gx = plot.x + f * plot.w;
        shapes::DrawLine(dst, fade(stripSeparator, 95, o), plot.x, gy, plot.x + plot.w, gy, 1);
        shapes::DrawLine(dst, fade(stripSeparator, 95, o), gx, plot.y, gx, plot.y + plot.h, 1);
        std::string& b = text.begin();
        appendLargeNumber(b, f * A);
        const ui::FrameText dl = text.finish();
        ui::drawUITextTwinned(dst, dl, fade(cyanColor, 215, o), std::trunc(plot.x - 10 - ui::MeasureText(dl, axis).first),
                              std::trunc(gy - 5 - 0.5 * axisGrowth), axis);
        std::string& tb = text.begin();
        formatEndScreenTimelineTime(tb, f * D);
        const ui::FrameText tl = text.finish();
        ui::drawUITextTwinned(dst, tl, fade(mutedColor, 205, o), std::trunc(gx - ui::MeasureText(tl, axis).first / 2),
                              std::trunc(plot.y + plot.h + 13), axis);
    }
    const double cw = ui::MeasureText("COMBAT TIME", caption).first;
    ui::drawUITextTwinned(dst, "COMBAT TIME", fade(mutedColor, 155, o), std::trunc(plot.x + (plot.w - cw) / 2),
                          std::trunc(plot.y + plot.h + captionAt), caption);
    drawTimelineMarkers(dst, s.endScreenTimelinePlacementsForTowerType(selectedID), plot, D, o, c);
    // Drawn from the last row to the first, so the types at the top of the list lie over those
    // below them. The selected one is left out here and drawn after the loop, where no other curve
    // can cover it.
    for (size_t i = rows.size(); i-- > 0;) {
        if (rows[i].TowerID == selectedID) continue;
        auto v = s.endScreenTimelineForTowerType(rows[i].TowerID);
        if (v.empty()) continue;
        drawTimelineStep(dst, v, plot, D, A, o, timelineTowerStyle(rows[i].TowerID, c).second, 72, 0, 1.15, 0, false);
    }
    drawTimelineStep(dst, s.endScreenTimelineForTowerType(selectedID), plot, D, A, o, c, 245, 52, 2.35, 6, true);
    // The frame is drawn once more after the curves, which may run along the plot's edges and over
    // it.
    outlineInside(dst, fade(outlineSteel, 155, o), plot.x, plot.y, plot.w, plot.h, 1);
}

// Settles the rows and the selection first, then fills the strip and the list, and ends with the
// chart, which gets the selected type's name, id and colour from here. The strip and the chart
// take that colour, while the list's frame keeps the accent.
void endScreenDrawer::drawTimeline(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o, const endScreenLayout& l) {
    // A limit of 0 marks a batch that has not been made yet. It is made on the first visit to this
    // tab and then kept in the drawer, so it is not allocated again on later frames.
    if (timelineBatch.maxLines == 0) timelineBatch = shapes::NewLineBatch(2880);
    const endScreenTabPanes p = computeEndScreenTabPanes(endTabTimeline,
                                                         s.endScreenView().screenClass == game::ScreenClassPhone, l);
    const endScreenState& e = s.endScreen();
    const endScreenTabbedState& t = e.tabs;
    // Tests the capacity and not the size: a final list that was set up but holds no rows still
    // counts and is shown as empty, without falling back to the live statistics.
    std::span<const TowerTypeStats> rows = e.finalTimelineTypeStats.capacity() > 0
                                               ? std::span<const TowerTypeStats>(e.finalTimelineTypeStats)
                                               : std::span<const TowerTypeStats>(s.getTowerStatsByType());
    // An empty list is handled apart, because the clamp's upper bound would then be -1, below its
    // lower one. After this call the stored index fits the rows, and the code below uses it
    // without a further check.
    s.selectEndTimelineType(rows.empty() ? 0 : std::clamp<int64_t>(t.selectedTimelineType, 0, int64_t(rows.size()) - 1));
    const double D = s.endScreenTimelineRunDuration();
    double sum = 0;
    for (const TowerTypeStats& r : rows) sum += r.TotalDamage;

    // The metric strip, in the selected type's colour.
    std::array<ui::FrameText, 4> values{ui::FrameText(std::string_view("0")), ui::FrameText(std::string_view("0")),
                                        ui::FrameText(std::string_view("0")), ui::FrameText(std::string_view("0"))};
    RGBA c = accent;
    std::string_view name = "TOWER TYPE", selectedID;
    if (!rows.empty()) {
        const TowerTypeStats& row = rows[size_t(t.selectedTimelineType)];
        std::tie(name, c) = timelineTowerStyle(row.TowerID, accent);
        selectedID = row.TowerID;
        auto v = s.endScreenTimelineForTowerType(row.TowerID);
        int64_t peak = 0;
        double firstActive = 0;
        bool found = false;
        // One pass finds the highest number of towers standing at once and the time of the first
        // sample with a tower. found is needed beside the time, because 0 is a valid moment to
        // start.
        for (const endScreenTimelineSample& x : v) {
            peak = std::max(peak, x.TowerCount);
            if (!found && x.TowerCount > 0) found = true, firstActive = safeTime(x.ElapsedSeconds);
        }
        // The last sample holds the running total, so the figure agrees with the end of the curve.
        // The row's own total is used when the type has no samples.
        const double damage = v.empty() ? row.TotalDamage : v.back().CumulativeDamage;
        std::string& b0 = text.begin();
        appendLargeNumber(b0, damage);
        values[0] = text.finish();
        std::string& b1 = text.begin();
        appendLargeNumber(b1, endScreenTimelineLifetimeDPS(found, damage, D, firstActive));
        values[1] = text.finish();
        values[2] = text.frameIntText("", row.Count, "");
        values[3] = text.frameIntText("", peak, "");
    }
    {
        const std::array<std::string_view, 4> labels{"TYPE DAMAGE", "COMBAT DPS", "DEPLOYED", "PEAK ACTIVE"};
        const std::array<std::string_view, 4> shown{values[0].View(), values[1].View(), values[2].View(),
                                                    values[3].View()};
        metricStrip(dst, c, p.summary, o, surfaceTime, labels, shown);
    }

    // The ledger.
    const endScreenRect& m = p.master;
    const int64_t n = int64_t(rows.size());
    ledgerFrame(dst, "DAMAGE BY TYPE", accent, m, o, surfaceTime, showingReserve(text, n));
    const endScreenRect list = endScreenRectBelowHeader(m, 42);
    // Rows deepen as the TOWERS rows do, for the name over its grown detail line.
    const double pitch = endScreenTypeRowHeight(), g = pitch - 48;
    // Stores the clamped scroll, which the rows and the scrollbar below read back through t.
    const ledgerWindow win = ledgerRows(s, endLedgerScroll::timelineTypes, t.timelineTypeScroll, m.h, 42, pitch, n);
    for (int64_t j = win.first; j < win.last; ++j) {
        const size_t i = size_t(j);
        const double top = m.y + 42 + pitch * double(i) - t.timelineTypeScroll;
        if (!rowWhollyVisible(top, pitch, m.y, 42, win.viewport)) continue;
        const double x = list.x, w = list.w;
        bool known = false;
        auto [rowName, k] = timelineTowerStyle(rows[i].TowerID, accent, &known);
        const bool selected = int64_t(i) == t.selectedTimelineType;
        if (selected) {
            shapes::DrawRect(dst, fade(divided(k, 6), 210, o), x + 5, top + 2, w - 10, 44 + g);
            shapes::DrawRectOutline(dst, fade(k, 245, o), x + 5, top + 2, w - 10, 44 + g, 1.5);
        } else {
            shapes::DrawRect(dst, fade(idleTabFace, 145, o), x + 5, top + 2, w - 10, 44 + g);
        }
        shapes::DrawRect(dst, fade(k, 230, o), x + 10, top + 8, 4, 32 + g);
        std::string& db = text.begin();
        appendLargeNumber(db, rows[i].TotalDamage);
        const ui::FrameText dmg = text.finish();
        // The damage figure is measured first, because the name gets what it leaves: the width
        // less 24 at the left, 18 at the right, the figure and a gap of 12.
        const double dw = ui::MeasureText(dmg, roomyLine(11)).first;
        ui::drawUITextTwinned(dst, dmg, fade(k, 245, o), std::trunc(x + w - 18 - dw), std::trunc(top + 9 - figureRise(11)),
                              roomyLine(11));
        ui::drawUITextTwinned(dst, ui::TruncateUIText(rowName, std::max(0.0, w - 24 - 18 - dw - 12), masterNameSize()),
                              fade(white, 245, o), std::trunc(x + 24), std::trunc(top + masterNameY()), masterNameSize());
        auto v = s.endScreenTimelineForTowerType(rows[i].TowerID);
        int64_t peak = 0;
        // -1 means that no sample with a tower has been seen, since 0 is a real time. Such a row
        // shows "--:--" in place of a time.
        double first = -1;
        for (const endScreenTimelineSample& x2 : v) {
            peak = std::max(peak, x2.TowerCount);
            if (first < 0 && x2.TowerCount > 0) first = safeTime(x2.ElapsedSeconds);
        }
        std::string& b = text.begin();
        b += "FIRST ";
        if (first < 0) b += "--:--";
        else formatEndScreenTimelineTime(b, first);
        b += "  //  PEAK ";
        hud::appendInt(b, peak);
        b += "  //  ";
        hud::appendInt(b, sum > 0 ? int64_t(std::round(rows[i].TotalDamage / sum * 100)) : 0);
        b += "% OUTPUT";
        const ui::FrameText detail = text.finish();
        // The detail line is the longest of the row, so it grows just as far as the width holds
        // it. The size chosen is passed on to masterDetailY, so the line's place fits what is
        // drawn and not the fully grown size.
        const double ds = grownToWidth(detail, 9, w - 46);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(detail, w - 46, ds), fade(mutedColor, 195, o), std::trunc(x + 24),
                              std::trunc(top + masterDetailY(ds)), ds);
    }
    showingLine(dst, text, win, n, m, o);
    ledgerScrollbar(dst, m.x + m.w - 5, m.y + 46, win.viewport - 8, t.timelineTypeScroll, win);
    drawTimelineChart(dst, s, p.detail, name, selectedID, c, rows, D, o);
}

namespace {

constexpr RGBA masteryOrange{255, 90, 0, 255}, bonusGold{255, 190, 60, 255}, crystalGold{255, 200, 50, 255},
    seedCyan{0, 255, 255, 255};

// A raised card with its colour on the left edge and its title in heading text.
void progressCard(drovik::Image* dst, std::string_view title, RGBA c, endScreenRect r, double o, double time) {
    drawCard(dst, title, r, c, o, time);
}

// A card's room under its heading, by what the heading grows past its 100 % line.
endScreenRect underTitle(endScreenRect r, double grow) {
    // Moves the top down and takes the same amount off the height, so the lower edge stays put.
    // The cards themselves are drawn with the full rectangle; just their contents use the reduced
    // one.
    r.y += grow, r.h -= grow;
    return r;
}

// A card of rows; without any, one muted line says so.
void progressListCard(drovik::Image* dst, std::string_view title, RGBA c, endScreenRect r, double titleGrow, double o,
                      double time, bool empty, std::string_view emptyText) {
    progressCard(dst, title, c, r, o, time);
    if (empty)
        ui::drawUITextTwinned(dst, emptyText, fade(mutedColor, 200, o), std::trunc(r.x + 18),
                              std::trunc(r.y + titleGrow + 56), 11);
}

// Measures the text and starts it so that it ends at right. The start is cut to a whole number, so
// the end may fall up to one unit short of it.
void rightAligned(drovik::Image* dst, std::string_view t, RGBA c, double right, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(right - ui::MeasureText(t, size).first), std::trunc(y), size);
}

}  // namespace

// Works as the overview does: lay out unscrolled, clamp the scroll, lay out again, then draw into
// a clipped image. The layout decides which sections exist and how deep they are; the blocks below
// fill those that have a width.
void endScreenDrawer::drawProgress(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o, const endScreenLayout& l) {
    const endScreenTabPanes p = computeEndScreenTabPanes(endTabProgress,
                                                         s.endScreenView().screenClass == game::ScreenClassPhone, l);
    const endScreenTabbedState& t = s.endScreen().tabs;
    endScreenProgressOptions opts = s.endScreenProgressLayoutOptions(p.master.w);
    // The co-op card grows with the ranks the result unlocked.
    std::optional<coopProgressFeedbackView> coopFeedback;
    if (opts.coop) {
        coopFeedback = coopProgressFeedback(coopResultInputsOf(s));
        // Has to be set before the first layout. The card's depth depends on the number of
        // unlocked ranks, and through it the height of the content and the limit of the scroll.
        opts.coopRows = coopFeedback ? int(coopFeedback->unlocked.size()) : 0;
    }
    auto probe = computeEndScreenProgressLayout(p.master.x, p.master.y, p.master.w, p.master.h, 0, opts);
    // The second layout reads the scroll through t, so it works with the value that was just
    // clamped.
    s.setEndProgressScroll(clampScroll(t.progressScroll, p.master.h, probe.contentHeight));
    const auto r = computeEndScreenProgressLayout(p.master.x, p.master.y, p.master.w, p.master.h, t.progressScroll, opts);
    const sceneEndOfLevelState& end = s.endOfLevel();
    // Cards scrolled partly out of the pane are cut at its edges.
    drovik::Image* const full = dst;
    dst = endScreenClipImage(full, clipView, p.master);
    const World& w = s.world();
    // A section that the layout left out has no width. The blocks below skip it on that sign
    // instead of repeating the layout's conditions.
    auto has = [&](uint8_t k) { return r.sections[k].w > 0; };
    // What the cards and rows grew by above 100 %, their lines taking it.
    const endScreenProgressGrowth g = endScreenProgressGrowthNow();

    if (has(progressReward)) {
        const endScreenRect c = underTitle(r.sections[progressReward], g.title);
        // A won roguelike encounter pays credits, never crystals.
        const bool credits = w.gameMode == ModeRoguelike && s.modeStates().rogue.hasEncounterCfg && s.endScreenVictory();
        const RGBA rc = credits ? successGreen : crystalGold;
        const std::string_view label = credits ? "CREDITS" : "CRYSTALS";
        progressCard(dst, "REWARDS", rc, r.sections[progressReward], o, surfaceTime);
        ui::FrameText value;
        if (credits) {
            std::string& b = text.begin();
            b += '+';
            b += s.endScreenText("rogue_credits");
            value = text.finish();
        } else {
            value = text.frameIntText("+", end.crystalsAwarded, "");
        }
        const double iw = std::max(0.0, c.w - 36), ih = std::max(0.0, c.h - 42);
        // Lifted as the page's other small texts where the card holds it.
        const double ls = roomySize(label, ui::FitUIFontSize(label, 0.35 * iw, 11, 7), 0.35 * iw, ih);
        const auto [lw, lh] = ui::MeasureText(label, ls);
        // The value is fitted after the label, in the width that the label and a gap of 14 leave,
        // and may shrink from 22 down to 8.
        const double vs = fitVaveSize(value, std::max(0.0, iw - lw - 14), ih, 22, 8);
        const double vw = ui::MeasureVaveText(value, vs);
        // Value, gap and label are centred as a pair. In an inner width of 300 with a value of 100
        // and a label of 60, the spare 126 is halved and the value starts at 18 + 63 = 81.
        const double vx = c.x + 18 + (iw - (14 + vw + lw)) / 2;
        ui::DrawVaveTextGlow(dst, value, fade(rc, 255, o), vx, ui::VerticalCenterVaveY(c.y + 38, ih, vs), vs, 1.5,
                             fade(rc, 140, o));
        ui::drawUITextTwinned(dst, label, fade(labelColor, 220, o), std::trunc(vx + vw + 14),
                              std::trunc(c.y + 38 + (ih - lh) / 2), ls);
    }
    if (has(progressCoop)) drawCoopProgressionCard(dst, coopFeedback, r.sections[progressCoop], o, surfaceTime);
    if (has(progressMastery)) {
        const endScreenRect c = underTitle(r.sections[progressMastery], g.title);
        progressCard(dst, "STAGE PROGRESS", accent, r.sections[progressMastery], o, surfaceTime);
        const ui::FrameText stars = text.frameIntText("", end.starsAwarded, " / 3 STARS");
        const double ss = roomySize(stars, 12, 184, c.h - 51);
        ui::drawUITextTwinned(dst, stars, fade(starYellow, 245, o), std::trunc(c.x + 18), std::trunc(c.y + 45), ss);
        // The challenge line keeps a gap after the stars as they grow.
        const double lineX = std::max(210.0, 18 + ui::MeasureText(stars, ss).first + 26), lineW = c.w - 30 - lineX;
        const data::MasteryChallengeDef* m = data::GetMasteryChallenge(w.levelNum);
        std::string_view line = "NO MASTERY CHALLENGE";
        RGBA lc = mutedColor;
        // Three cases: earned, there but not earned, and no challenge for this level. The
        // definition is tested together with the flag, because the earned line prints its name.
        if (m != nullptr && w.match.masteryEarned) {
            std::string& b = text.begin();
            b += "MASTERY EARNED  //  ";
            b += m->Name;
            line = text.finish(), lc = masteryOrange;
        } else if (m != nullptr) {
            line = m->Name;
        }
        const double ls = roomySize(line, 11, lineW, c.h - 52);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(line, lineW, ls), fade(lc, 235, o), std::trunc(c.x + lineX),
                              std::trunc(c.y + 46), ls);
    }
    if (has(progressBonuses)) {
        const endScreenRect c = underTitle(r.sections[progressBonuses], g.title);
        const auto& bonuses = w.scoreSkill.endBreakdown;
        progressListCard(dst, "SCORE BONUSES", accent, r.sections[progressBonuses], g.title, o, surfaceTime, bonuses.empty(),
                         "No end-of-run score bonuses earned.");
        for (size_t i = 0; i < bonuses.size(); ++i) {
            const double R = c.y + 48 + (42 + g.bonusRow) * double(i);
            if (i % 2 == 0) shapes::DrawRect(dst, fade(rowFace, 130, o), c.x + 10, R, c.w - 20, 36 + g.bonusRow);
            const ui::FrameText amount = text.frameIntText("+", bonuses[i].Amount, "");
            // The amount is sized and measured first and may take its natural width; the label is
            // then cut to what remains, so the number itself is not shortened.
            const double as = roomySize(amount, 12, c.w / 3, 25 + g.bonusRow), aw = ui::MeasureText(amount, as).first;
            rightAligned(dst, amount, fade(bonusGold, 255, o), c.x + c.w - 20, R + 9, as);
            const double labelW = std::max(0.0, c.w - 18 - 20 - aw - 16);
            const double ls = roomySize(bonuses[i].Label, 11, labelW, 24 + g.bonusRow);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(bonuses[i].Label, labelW, ls), fade(white, 235, o),
                                  std::trunc(c.x + 18), std::trunc(R + 10), ls);
        }
    }
    if (has(progressSynergy)) {
        const endScreenRect c = underTitle(r.sections[progressSynergy], g.title);
        const auto& rows = end.endScreen.finalSynergyProgress;
        progressListCard(dst, "SYNERGY PROGRESS", successGreen, r.sections[progressSynergy], g.title, o, surfaceTime, rows.empty(),
                         "No synergy experience gained this run.");
        for (size_t i = 0; i < rows.size(); ++i) {
            // Hides the outer g: within this loop g is the synergy's row, not the page's growth.
            // These rows have a fixed pitch of 48 that does not grow, unlike those of the score
            // bonuses.
            const endSynergyProgress& g = rows[i];
            const RGBA gc{g.Color[0], g.Color[1], g.Color[2], 255};
            const double R = c.y + 48 + 48 * double(i);
            if (i % 2 == 0) shapes::DrawRect(dst, fade(rowFace, 130, o), c.x + 10, R, c.w - 20, 42);
            shapes::DrawRect(dst, fade(gc, 230, o), c.x + 14, R + 7, 4, 28);
            std::string& b = text.begin();
            // Unlocking the plus form takes the place of the level text. Otherwise a rise shows
            // both levels, as in "LV 3 TO 4", and a row without one shows just the level it has.
            if (g.PlusUnlocked) {
                b += "SYNERGY+ UNLOCKED";
            } else {
                b += "LV ";
                if (g.LevelAfter > g.LevelBefore) {
                    hud::appendInt(b, g.LevelBefore);
                    b += " TO ";
                }
                hud::appendInt(b, g.LevelAfter);
            }
            ui::drawUITextTwinned(dst, text.finish(), fade(labelColor, 215, o), std::trunc(c.x + 28), std::trunc(R + 26), 9);
            const ui::FrameText xp = text.frameIntText("+", g.XPDelta, " XP");
            const double xw = ui::MeasureText(xp, 12).first;
            rightAligned(dst, xp, fade(successGreen, 255, o), c.x + c.w - 20, R + 13, 12);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(g.Name, std::max(0.0, c.w - 48 - xw - 16), 12), fade(gc, 245, o),
                                  std::trunc(c.x + 28), std::trunc(R + 7), 12);
        }
    }
    if (has(progressObjectives)) {
        const endScreenRect c = underTitle(r.sections[progressObjectives], g.title);
        const auto& def = s.modeStates().challenge.def;
        // A missing definition counts as no objectives. The loop then does not run, which matters
        // because its body reads through the definition without another test.
        const size_t n = def ? def->Objectives.size() : 0;
        progressListCard(dst, "CHALLENGE OBJECTIVES", accent, r.sections[progressObjectives], g.title, o, surfaceTime, n == 0,
                         "No tracked objectives.");
        for (size_t i = 0; i < n; ++i) {
            const double R = c.y + 48 + 44 * double(i);
            if (i % 2 == 0) shapes::DrawRect(dst, fade(rowFace, 130, o), c.x + 10, R, c.w - 20, 38);
            // The scene is asked by index, so the state of the objectives has to follow the order
            // of the definition's list.
            const bool met = s.challengeObjectiveMet(i);
            // Lifted in a small window as the score bonuses' rows are, where the row has the room.
            const std::string_view status = met ? "COMPLETE" : "INCOMPLETE";
            ui::drawUITextTwinned(dst, status, fade(met ? successGreen : dangerRed, 245, o), std::trunc(c.x + 18),
                                  std::trunc(R + 11), roomySize(status, 10, 135 - 18 - 8, 38 - 11 - 3));
            const double labelW = std::max(0.0, c.w - 155);
            const double ls = roomySize(def->Objectives[i].Label, 11, labelW, 38 - 10 - 4);
            ui::drawUITextTwinned(dst, ui::TruncateUIText(def->Objectives[i].Label, labelW, ls), fade(white, 230, o),
                                  std::trunc(c.x + 135), std::trunc(R + 10), ls);
        }
    }
    if (has(progressHeroXP)) {
        const endScreenRect c = underTitle(r.sections[progressHeroXP], g.title);
        progressCard(dst, "HERO PROGRESS", accent, r.sections[progressHeroXP], o, surfaceTime);
        const Tower* hero = w.heroTower;
        // Both the hero and its definition may be missing. The name then falls back to "HERO", and
        // without a hero the experience reads +0.
        const data::TowerDef* def = hero != nullptr ? data::GetTower(hero->Def != nullptr ? hero->Def->ID : "") : nullptr;
        const ui::FrameText xp = text.frameIntText("+", hero != nullptr ? hero->HeroXPEarned : 0, " XP");
        // Both lines lifted as the page's others where the card holds them, 3 above its edge.
        const double xs = roomySize(xp, 13, c.w / 3, c.h - 46), xw = ui::MeasureText(xp, xs).first;
        rightAligned(dst, xp, fade(starYellow, 250, o), c.x + c.w - 20, c.y + 43, xs);
        const std::string_view name = def != nullptr ? std::string_view(def->Name) : std::string_view("HERO");
        const double nameW = std::max(0.0, c.w - 18 - 20 - xw - 16), ns = roomySize(name, 12, nameW, c.h - 47);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(name, nameW, ns), fade(white, 240, o), std::trunc(c.x + 18),
                              std::trunc(c.y + 44), ns);
    }
    if (has(progressNotes)) {
        const endScreenRect c = underTitle(r.sections[progressNotes], g.title);
        progressCard(dst, "RUN NOTES", accent, r.sections[progressNotes], o, surfaceTime);
        double y = c.y + 51;
        // Draws one line and moves y on, so the second note takes the first one's place when that
        // one is absent. Label and value may each use half the card less 24, which keeps them from
        // meeting in the middle.
        auto note = [&](std::string_view label, std::string_view value) {
            ui::drawUITextTwinned(dst, label, fade(labelColor, 205, o), std::trunc(c.x + 18), std::trunc(y),
                                  roomySize(label, 10, c.w / 2 - 24, 26 + g.noteRow));
            rightAligned(dst, value, fade(mutedColor, 205, o), c.x + c.w - 18, y,
                         roomySize(value, 10, c.w / 2 - 24, 26 + g.noteRow));
            y += 28 + g.noteRow;
        };
        if (r.noBonusNote) note("SCORE BONUSES", "NONE EARNED");
        if (r.noSynergyNote) note("SYNERGY XP", "NO XP GAINED");
    }
    // Drawn without a test for its width, unlike the sections above it: the run details are part
    // of the page in every mode.
    const endScreenRect d = underTitle(r.sections[progressRunDetails], g.title);
    progressCard(dst, "RUN DETAILS", accent, r.sections[progressRunDetails], o, surfaceTime);
    {
        // contextDetail opens and finishes a string in the shared builder, so it has to run before
        // the next line opens another one. Called between the pieces below, it would disturb the
        // line being built.
        const ui::FrameText detail = contextDetail(s);
        std::string& b = text.begin();
        b += modeName(w);
        b += "  //  ";
        b += detail.View();
        const ui::FrameText line = text.finish();
        const double ls = roomySize(line, 11, d.w - 36, 21 + g.detailsLine);
        ui::drawUITextTwinned(dst, ui::TruncateUIText(line, d.w - 36, ls), fade(white, 230, o), std::trunc(d.x + 18),
                              std::trunc(d.y + 45), ls);
    }
    // Seed 0 stands for a run without one, and the line is left out. While the copy timer runs,
    // the confirmation takes the place of the key hint; a phone screen does not show that hint.
    if (const int64_t seed = s.world().rules.waveSeed; seed != 0) {
        std::string& b = text.begin();
        b += "SEED ";
        hud::appendInt(b, seed);
        if (end.endScreen.seedCopiedTimer > 0) b += "  //  COPIED";
        else if (s.endScreenView().screenClass != game::ScreenClassPhone) b += "  //  C TO COPY";
        const ui::FrameText line = text.finish();
        // Below the first line by what it grows.
        const double seedY = d.y + 68 + g.detailsLine;
        ui::drawUITextTwinned(dst, line, fade(seedCyan, 220, o), std::trunc(d.x + 18), std::trunc(seedY),
                              roomySize(line, 10, d.w - 36, d.y + d.h - 6 - seedY));
    }
    // Drawn on the full image after the cards, so it lies over them at the pane's right edge, and
    // just when there is something to scroll.
    if (probe.contentHeight > p.master.h && p.master.h > 0)
        ui::DrawScrollbar(full, p.master.x + p.master.w - 5, p.master.y + 6, 3, p.master.h - 12, t.progressScroll,
                          probe.contentHeight - p.master.h, probe.contentHeight, p.master.h);
}

void prewarmEndScreenText() {
    // The sizes are those at which drawTabs and the header's chips start, 13 and 10, so the two
    // have to be changed together. Texts grown for a larger scale come out at other sizes than
    // these.
    for (std::string_view t : tabNames) ui::PrewarmUIText(t, 13);
    for (std::string_view t : {"SCORE", "WAVES", "TIME"}) ui::PrewarmUIText(t, 10);
}

}  // namespace hw::gameplay::endscreen
