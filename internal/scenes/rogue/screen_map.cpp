// The map screen: the act's node graph with its heat status box, node
// tooltip, scrolling (intro, wheel, held arrows) and node entry.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/encounter/previews.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The screen's size and the map's margins, 200 beside each safe-area inset.
double screenMapScreenW() { return currentRogueScreen().W; }
double screenMapScreenH() { return currentRogueScreen().H; }
// The map's left and right margins: 200 and the safe inset on each side.
struct margins {
    double left = 0, right = 0;
};
margins mapMargins() {
    const rogueScreen sc = currentRogueScreen();
    return {rs::mapMarginLeft + sc.L, rs::mapMarginRight + sc.R};
}
double mapLeft() { return mapMargins().left; }
// The insets count twice here, once in each margin's sum: with 60 on the left and 20 on the right
// the margins are 260 and 220, and a 1920 wide screen leaves 1440 for the graph.
double mapWidth() {
    const margins m = mapMargins();
    return currentRogueScreen().W - m.left - m.right;
}
// Opaque only as a base: the heat box, the tooltips and the role chips each lay their own alpha
// over it.
constexpr ui::RGBA screenMapPanelRGB{10, 15, 25, 255};

constexpr std::string_view heatExplanation =
    "Heat is run pressure. It rises with every victory — more for clean clears, elite directives, bosses, and a "
    "snowballing build. Higher Heat makes future enemies tougher but raises final score and data shard rewards. "
    "Rest nodes and some events vent Heat.";

using roguescreens::withAlpha;

// The map's node radius, row pitch and pointer reach on the current screen
// class: larger on the tablet, and never a reach below half a touch target.
double nodeRadius() { return game::IsPhone() ? 34 : game::IsTablet() ? 28 : rs::rogueNodeRadius; }
// Drawing, the pointer test and the scroll range all take the row pitch from here. A second source
// for it would put the nodes somewhere other than where they react.
double rowHeight() { return game::IsPhone() ? 104 : game::IsTablet() ? 130 : rs::rogueRowHeight; }

// From the heat box's foot to the first row.
constexpr double mapContentGap = 48;

// The inventory prompt's middle at the map's foot, and its top as its key
// cap stands.
double mapPromptLine() { return screenMapScreenH() - 24; }
double mapPromptTop() { return mapPromptLine() - prompts::InlineHeight(27) / 2; }
constexpr std::string_view scrollNote = "Scroll to see more";

// The rows overflow when they do not end at least 50 above the foot. With a height of 1080 and a
// content top of 300 the room is 730, so five rows of 130 (650) fit and six (780) do not.
bool mapRowsOverflow(size_t rows, double contentTop) {
    return rowHeight() * double(rows) > screenMapScreenH() - contentTop - 50;
}

// The scroll note's top: centred on 40 above the foot while it clears the
// prompt under it, which at 40 its lower half overlapped.
double mapScrollNoteTop() {
    // The height is measured at the current text size, so larger text lifts the note. With a
    // height of 1080, a note 18 high and a prompt top at 1041, centring gives 1031 but clearing
    // the prompt gives 1020, and the smaller wins.
    const double h = ui::MeasureText(scrollNote, 15).second;
    return std::min(screenMapScreenH() - 40 - h / 2, mapPromptTop() - 3 - h);
}
// A node of radius 28 reaches 35, which is more than half of a 44 touch target; a smaller node
// would get the 22 instead.
double nodeHitRadius() { return std::max(0.5 * double(game::Layout().MinTouchSize), 1.25 * nodeRadius()); }

// The foot's ground under the hints: while the rows overflow, nodes scroll
// under the hints, so the hints get the backdrop's own ground above them and
// the pointer does not reach the nodes beneath it. The screen's foot when the
// rows fit.
double mapFootGroundTop(size_t rows, double contentTop) {
    // Returning the screen's full height when the rows fit switches the ground off for both users:
    // drawMap paints it only when it starts above the foot, and the pointer test compares against
    // the same line.
    return mapRowsOverflow(rows, contentTop) ? mapScrollNoteTop() - 6 : screenMapScreenH();
}

}  // namespace

// The hover, entry, edge colours, node highlights and tooltip status ask this one method, so they
// agree on what can be entered. Without a run or a map nothing is reachable.
bool Scene::isReachable(int64_t id) const {
    if (!runState || !runState->Map) return false;
    return rs::isReachableNode(*runState->Map, runState->CurrentNodeID, runState->Act, id);
}

bool Scene::agentReachable(const rogue::Node& n) const {
    // This check also guarantees a run for the line below, which reads runState without testing it
    // again.
    if (!isReachable(n.ID)) return false;
    // Before the first node only the current act's first row: entering a
    // later act's first would skip the acts before it.
    return runState->CurrentNodeID >= 0 || n.Act == std::clamp<int64_t>(runState->Act, 0, 3);
}

// Wraps and measures the heat box and its tooltip once and reuses the result until an input
// changes. The pointer returned is to the scene's own cache, so a later call may change what it
// points to; it is null only without a run. The title's top is part of the key, so a stats panel
// that grows moves the box as well.
const Scene::mapHeatPresentationCache* Scene::mapHeatPresentationForCurrentLayout() {
    if (!runState) return nullptr;
    const bool phone = game::IsPhone();
    // Whatever the measurements below depend on has to be in this key, or the box keeps an old
    // shape. The effective size of 13 is there because a small window can enlarge the text while
    // the scale percentage stays the same.
    mapHeatPresentationKey key{runState->Heat, int64_t(screenMapScreenW()), ui::UIScalePercent(), 18, mapTitleTop(), phone,
                               !rs::RogueActSubtitle(runState->Act).empty(), ui::EffectiveTextSize(13)};
    mapHeatPresentationCache& c = mapHeatDisplay;
    if (c.initialized && c.key == key) return &c;
    c.key = key;
    c.statusText = rogue::HeatShortStatus(key.heat);
    c.impactText = rogue::HeatImpactSummary(key.heat);
    const double W = screenMapScreenW();
    // The limit grows by what the lines grow above 100 % (or in a small
    // window), so a line that fits it at 100 % keeps to one line.
    const double grown = std::max(ui::TextWidthGrowth(c.statusText, 15), ui::TextWidthGrowth(c.impactText, 13));
    // On a 1920 wide desktop at 100 % the limit is 620. Growth raises it, but it stays 80 inside
    // the screen, or 40 on the phone.
    const double M = phone ? std::min(430.0 + grown, W - 40) : std::min(620.0 + grown, W - 80);
    double w = std::min(M, std::max(ui::MeasureText(c.statusText, 15).first, ui::MeasureText(c.impactText, 13).first) + 24);
    if (w < 320) w = std::min(M, 320.0);
    c.statusImpactLines = rs::wrapMapUIText(c.impactText, w - 24, 13);
    c.statusImpactLineOffsets.clear();
    for (const std::string& l : c.statusImpactLines)
        c.statusImpactLineOffsets.push_back(12 + 0.5 * (w - 24 - ui::MeasureText(l, 13).first));
    // The 19 is 8 above the status line, 3 between it and the impact text and 8 below, the same
    // steps drawMapHeatStatus draws with.
    const double h = c.statusImpactLines.size() < 2
                         ? ui::TextHeight(15) + ui::TextHeight(13) + 19
                         : ui::TextHeight(15) + rs::measureMapUITextLines(c.statusImpactLines, 13) + 19;
    // The box follows the title and, if the act has one, the subtitle, which drawMap sets 4 below
    // the title. That is why the key records whether there is a subtitle.
    double y = key.titleTop + ui::VaveTextHeight(22) + 24;
    if (key.hasSubtitle) y += ui::TextHeight(17) + 4;
    c.bounds = {0.5 * (W - w), y, w, h};
    c.tooltipWidth = phone ? std::min(560.0, W - 24) : std::min(640.0, W - 40);
    c.tooltipImpactLines = rs::wrapMapUIText(c.impactText, c.tooltipWidth - 24, 15);
    c.tooltipSystemLines = rs::wrapMapUIText(heatExplanation, c.tooltipWidth - 24, 15);
    // drawMapHeatTooltip starts its heading 10 below the top and leaves 8 before each text, so
    // this sum leaves 22 under the last line. A change to those steps has to be made in both
    // places.
    c.tooltipHeight = 18 + ui::TextHeight(17) + 8 + rs::measureMapUITextLines(c.tooltipImpactLines, 15) + 8 +
                      rs::measureMapUITextLines(c.tooltipSystemLines, 15) + 14;
    c.initialized = true;
    return &c;
}

// The map's vertical layout starts here: the heat box hangs under this title, and the rows under
// the box. The value is kept until the key changes, because several methods ask for it in a frame.
double Scene::mapTitleTop() {
    if (!runState) return 40;
    const rogue::RunState& r = *runState;
    const rogue::EventMods& m = r.EventMods;
    const game::UILayoutMetrics lm = game::CurrentLayoutMetrics();
    // Everything the stats panel's height depends on.
    const std::array<double, 18> key{double(r.Act), double(r.Heat), double(r.Lives), double(r.Currency),
                                     double(r.Score), m.DamageMult, m.RangeMult, m.FireRateMult, m.CooldownMult,
                                     double(m.ExtraReprise), double(m.BonusCurrency), double(r.EventRerollsLeft),
                                     double(r.EmergencyShieldCharges), double(lm.ScreenWidth), double(lm.SafeX),
                                     double(lm.SafeY), double(lm.SafeWidth), double(ui::UIScalePercent())};
    if (!mapTitleValid || key != mapTitleKey) {
        mapTitleKey = key;
        // Below the run HUD's stats panel: at 40 the panel, drawn over the
        // screen, covered the title's top.
        mapTitleY = std::max(40.0, runHUDStatsBottom(r) + 12);
        mapTitleValid = true;
    }
    return mapTitleY;
}

// With the heat box at 120 and 55 high, the rows start at 120 + 55 + 48 = 223. Input and drawing
// both begin from this value, less the scroll.
double Scene::mapContentTop() {
    const mapHeatPresentationCache* l = mapHeatPresentationForCurrentLayout();
    return l ? l->bounds.y + l->bounds.h + mapContentGap : 100;
}

// The range is what the rows need beyond the screen plus 100, which lets the last row rise clear
// of the hints at the foot. Six rows of 130 from a top of 300 on a height of 1080 give 780 + 300 -
// 1080 + 100 = 100; five give a negative sum and so no scroll.
double Scene::maxMapScroll() {
    if (!runState || !runState->Map || runState->Act < 0 || runState->Act >= 4) return 0;
    const auto& rows = runState->Map->Acts[size_t(runState->Act)].Rows;
    return std::max(0.0, double(rows.size()) * rowHeight() + mapContentTop() - screenMapScreenH() + 100);
}

// std::clamp requires an upper bound no lower than the lower one, so the bound is held at 0 or
// more.
void Scene::clampMapScroll() { mapScrollY = std::clamp(mapScrollY, 0.0, std::max(0.0, maxMapScroll())); }

// The intro runs from wherever the scroll stands now back to 0, so the starting scroll has to be
// set before this call. When nothing can scroll, position and start are both 0 and
// updateMapIntroScroll then ends the intro at its next step.
void Scene::startMapIntroScroll() {
    if (maxMapScroll() <= 0) {
        mapScrollY = mapIntroTimer = mapIntroFrom = 0;
        return;
    }
    mapIntroFrom = mapScrollY;
    mapIntroTimer = 0;
}

// Returns true while the intro still sets the scroll. A timer of 3 or more means finished, and
// cancelMapIntroScroll relies on that same mark.
bool Scene::updateMapIntroScroll() {
    if (mapIntroTimer >= 3) return false;
    if (mapIntroFrom <= 0) {
        mapIntroTimer = 3;
        return false;
    }
    // One tick is 1/60 s, so the intro lasts about 180 ticks.
    mapIntroTimer += 1.0 / 60;
    if (mapIntroTimer >= 3) {
        // The last step writes 0 outright, so the map comes to rest exactly at its top whatever
        // the easing left over.
        mapScrollY = 0;
        return false;
    }
    // The position is worked out afresh from the start each tick, not added up: a remaining share
    // of 0.25 from a start of 400 puts the scroll at 100.
    mapScrollY = rs::mapIntroRemaining(mapIntroTimer) * mapIntroFrom;
    return true;
}

// Only the timer is moved to its end. The scroll stays where it is, so the player takes over from
// that point without a jump.
void Scene::cancelMapIntroScroll() {
    if (mapIntroTimer < 3) mapIntroTimer = 3;
}

void Scene::updateMapInput() {
    if (!runState || !runState->Map || runState->Act < 0 || runState->Act >= 4) return;
    // The request is read and cleared in one go, so an intro starts once. It is taken only after
    // the checks above and thus waits until there is a valid act to measure.
    if (std::exchange(pendingMapIntro, false)) startMapIntroScroll();
    const rogue::NodeMap& m = *runState->Map;
    const auto& rows = m.Acts[size_t(runState->Act)].Rows;
    // The intro moves first and the player's scrolling follows, so wheel and arrows act on this
    // tick's position and then end the intro.
    updateMapIntroScroll();
    if (const double d = wheelY(); d != 0) {
        // A positive wheel value lowers the scroll and so shows rows further up; one unit is 40.
        mapScrollY -= 40 * d;
        cancelMapIntroScroll();
        clampMapScroll();
    }
    // Held arrows scroll 5 a tick, 300 a second. The first tick of the press also moves the node
    // focus, as updateMapInputDesktop looks at the same keys.
    if (keyHeld(keyCode.arrowUp)) {
        mapScrollY -= 5;
        cancelMapIntroScroll();
        clampMapScroll();
    }
    if (keyHeld(keyCode.arrowDown)) {
        mapScrollY += 5;
        cancelMapIntroScroll();
        clampMapScroll();
    }
    // Hover comes after all scrolling, so the pointer is tested against the nodes where this
    // tick's drawing will show them.
    updateMapInputDesktop(m, rows);
}

// Hover (the keys' and pad's focus, else the pointer's node) and entry.
void Scene::updateMapInputDesktop(const rogue::NodeMap& m, const std::vector<std::vector<int64_t>>& rows) {
    const bool navL = keyPressed(keyCode.arrowLeft) || actionsJustPressed(input::ActionNavLeft),
               navR = keyPressed(keyCode.arrowRight) || actionsJustPressed(input::ActionNavRight),
               navU = keyPressed(keyCode.arrowUp) || actionsJustPressed(input::ActionNavUp),
               navD = keyPressed(keyCode.arrowDown) || actionsJustPressed(input::ActionNavDown);
    // In the pad's navigation mode the focus is held on every tick, even with no direction
    // pressed, so a resting pointer cannot take it back.
    const bool padNav = gamepad != nullptr && gamepad->Connected && gamepad->NavMode;
    const std::pair<double, double> pointer = hoverPos();
    // The keyboard's focus stays until the pointer moves: decided by a still
    // pointer again the next tick, it was gone before Enter could take it.
    const bool keyFocusBefore = mapKeyFocus;
    if (navL || navR || navU || navD || padNav) {
        mapKeyFocus = true;
        // Saved again on every tick of navigation: the pointer has to move away from where it was
        // at the last key press to win the hover back.
        mapKeyFocusPointer = pointer;
    } else if (mapKeyFocus && pointer != mapKeyFocusPointer) {
        mapKeyFocus = false;
    }
    if (navL || navR || navU || navD || padNav) {
        // Focus taken over from the pointer, or left on a past node, starts at
        // the first reachable node; once the keys hold it, it walks across
        // nodes that cannot be entered, or a lone reachable node between two
        // others could never be reached.
        const rogue::Node* at = mapHoverNode >= 0 ? m.Find(mapHoverNode) : nullptr;
        // Three cases reset the focus: no node, a locked or visited one found by the pointer, and
        // a visited one that cannot be entered under key focus. A locked, unvisited node reached
        // with the keys stays, so the walk can go on through it.
        if (!at || (!isReachable(mapHoverNode) && (!keyFocusBefore || at->Visited)))
            mapHoverNode = rs::firstReachableMapNode(m, rows, runState->CurrentNodeID, runState->Act);
        // The step is taken after any reset, so a first press lands on a neighbour of the first
        // reachable node, or wherever mapNodeNeighbor leaves it.
        if (navL) mapHoverNode = rs::mapNodeNeighbor(rows, mapHoverNode, -1, 0);
        if (navR) mapHoverNode = rs::mapNodeNeighbor(rows, mapHoverNode, 1, 0);
        if (navU) mapHoverNode = rs::mapNodeNeighbor(rows, mapHoverNode, 0, -1);
        if (navD) mapHoverNode = rs::mapNodeNeighbor(rows, mapHoverNode, 0, 1);
    } else if (!mapKeyFocus) {
        // The pointer's hover is decided anew each tick. It takes locked and visited nodes too,
        // since their tooltip is still shown; tryEnter sorts them out later.
        mapHoverNode = -1;
        const double originY = mapContentTop() - mapScrollY;
        auto [px, py] = pointer;
        // Two bands give no hover: the ground under the hints, and everything above the heat box's
        // foot, where the graph is clipped. Nodes that have scrolled there are hidden or covered
        // and must not react.
        const bool overGround =
            py >= mapFootGroundTop(rows.size(), mapContentTop()) || py < mapContentTop() - mapContentGap;
        for (const auto& row : rows) {
            if (overGround) break;
            for (int64_t id : row) {
                const rogue::Node* n = m.Find(id);
                if (!n) continue;
                const rs::MapPoint p = rs::nodeScreenPos(*n, rows, mapWidth(), originY, rowHeight(), mapLeft());
                // The first node within reach wins, in row order. The reach is wider than the
                // drawn circle, so a tap just beside a node still counts.
                if (std::hypot(px - p.x, py - p.y) <= nodeHitRadius()) {
                    mapHoverNode = id;
                    break;
                }
            }
            // The inner break leaves only its own row; this one stops the remaining rows from
            // replacing the node found.
            if (mapHoverNode >= 0) break;
        }
    }
    // The one gate to entering a node: it must be focused, reachable, present in the map and not
    // yet visited. The result says whether a node was entered.
    auto tryEnter = [&] {
        if (mapHoverNode < 0 || !isReachable(mapHoverNode)) return false;
        const rogue::Node* n = m.Find(mapHoverNode);
        if (!n || n->Visited) return false;
        enterNode(mapHoverNode);
        return true;
    };
    double tx = 0, ty = 0;
    // A tap that enters a node ends the method, so Enter or the pad's confirm in the same tick
    // cannot enter a second time.
    if (justTapped(tx, ty) && tryEnter()) return;
    if (keyPressed(keyCode.enter) || actionsJustPressed(input::ActionConfirm)) tryEnter();
}

void Scene::drawMapHeatStatus(drovik::Image* dst) {
    const mapHeatPresentationCache* l = mapHeatPresentationForCurrentLayout();
    if (!l) return;
    const ui::RGBA H = rs::heatColor(runState->Heat);
    const auto& b = l->bounds;
    const bool hot = hovered(b.x, b.y, b.w, b.h);
    // Tints the panel with 3.5 % of the heat colour: a panel value of 10 and a heat value of 255
    // give 9.65 + 8.925, cut to 18. The weights add up to 1, so the result stays within a byte.
    auto mix = [](uint8_t p, uint8_t h) { return uint8_t(0.965 * p + 0.035 * h); };
    ui::SurfaceStyle st;
    st.Accent = withAlpha(H, 190);
    st.Fill = {mix(screenMapPanelRGB.R, H.R), mix(screenMapPanelRGB.G, H.G), mix(screenMapPanelRGB.B, H.B), 205};
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    st.State = hot ? ui::StateHover : ui::StateIdle;
    st.Time = time;
    const ui::SurfaceRect in = ui::DrawSurface(dst, b.x, b.y, b.w, b.h, st);
    // The centred call takes the middle of the line, hence half the text height on top of the 8 of
    // padding.
    ui::DrawUITextCenteredSized(dst, l->statusText, int(in.X + in.W / 2), int(in.Y + 8 + ui::TextHeight(15) / 2), H, 15);
    rs::drawMapUITextLinesAtOffsets(dst, l->statusImpactLines, l->statusImpactLineOffsets, in.X,
                                    in.Y + 8 + ui::TextHeight(15) + 3, 13, rs::white);
}

// The anchor is the box's top middle. The cached width is at most the screen less 24, so both side
// margins of 12 can be kept: anchored at 1900 on a 1920 wide screen, a box of 640 moves to 1268.
void Scene::drawMapHeatTooltip(drovik::Image* dst, const mapHeatPresentationCache& l, double ax, double ay) {
    const double T = l.tooltipWidth, V = l.tooltipHeight;
    double x = ax - T / 2;
    if (x < 12) x = 12;
    if (x + T > screenMapScreenW() - 12) x = screenMapScreenW() - T - 12;
    double y = ay;
    if (y + V > screenMapScreenH() - 12) y = screenMapScreenH() - V - 12;
    // The top is checked last and wins over the foot, so a box taller than the screen loses its
    // end and not its heading.
    if (y < 12) y = 12;
    // The region is flushed before the box is drawn over it, and reaches 5 beyond the box at the
    // left and top and 10 at the right and bottom.
    ui::FlushReadableRegion(dst, x - 5, y - 5, T + 15, V + 15);
    const ui::RGBA H = rs::heatColor(runState->Heat);
    ui::SurfaceStyle st;
    st.Accent = H;
    st.Fill = withAlpha(screenMapPanelRGB, 245);
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Fixed = true;
    ui::DrawSurface(dst, x, y, T, V, st);
    ui::DrawUITextSized(dst, "RUN HEAT", int(x + 12), int(y + 10), 17, H);
    const double iy = y + 10 + ui::TextHeight(17) + 8;
    // The height drawn by the first text places the second, so the two stay apart however many
    // lines the impact text wraps to.
    const double used = rs::drawMapUITextLinesAtOffsets(dst, l.tooltipImpactLines, {}, x + 12, iy, 15, rs::amber);
    rs::drawMapUITextLinesAtOffsets(dst, l.tooltipSystemLines, {}, x + 12, iy + used + 8, 15, rs::white);
}

// May be called again at no cost once the shader exists. After a failure the pointer stays null,
// so the next call tries again, and drawMapBackdrop leaves the band out until then.
void Scene::initMapWaveform() {
    if (mapWaveform) return;
    auto w = shapes::NewWaveformShader();
    if (!w) return;  // the map keeps its plain backdrop
    (*w)->SetEdgeBrightness(0.72f);
    (*w)->SetBackdropAlpha(0);
    mapWaveform = std::move(*w);
}

void Scene::drawMapBackdrop(drovik::Image* dst) {
    // The desktop screens (the tablet's too) draw on the reference canvas; the phone pages on their own.
    const game::UILayoutMetrics lm = game::CurrentLayoutMetrics();
    const bool phone = lm.Class == game::ScreenClassPhone;
    const double W = phone ? lm.ScreenWidth : screenMapScreenW(), H = phone ? lm.ScreenHeight : screenMapScreenH();
    shapes::DrawRect(dst, {5, 10, 20, 235}, 0, 0, W, H);
    // The band needs both the shader and an audio source; without either the plain ground drawn
    // above remains.
    if (shapes::AudioManager* band = audioManager ? audioManager->Waveform() : nullptr; mapWaveform && band)
        mapWaveform->Draw(dst, band, time);
    // The middle column covers the band again: it shows in the side strips only.
    const double e = rs::mapWaveformSideWidth(W, phone);
    // The column is covered only if it has a width of its own. With strips of 200 on a 1920 wide
    // screen it runs from 200 to 1720, with a thin line on each edge.
    if (e > 0 && W > 2 * e) {
        shapes::DrawRect(dst, {5, 10, 20, 224}, e, 0, W - 2 * e, H);
        shapes::DrawLine(dst, {0, 255, 255, 46}, e, 0, e, H, 1);
        shapes::DrawLine(dst, {0, 255, 255, 46}, W - e, 0, W - e, H, 1);
    }
}

// Draws from back to front: backdrop, headings and heat box, then the clipped graph with edges
// under nodes, and last the foot's ground with the hints on it. The graph's own order matters too,
// since the nodes cover the ends of the edges.
void Scene::drawMap(drovik::Image* dst) {
    if (!runState || !runState->Map || runState->Act < 0 || runState->Act >= 4) return;
    const rogue::NodeMap& m = *runState->Map;
    const int64_t act = runState->Act;
    const auto& rows = m.Acts[size_t(act)].Rows;
    drawMapBackdrop(dst);
    // Composed on the stack: the title costs no allocation a frame.
    char titleBuf[64];
    const std::string_view actName = rs::RogueActName(act);
    // Acts count from 0 in the run and from 1 on screen. The name is a string_view, which need not
    // end in a null, so its length is passed along with it.
    const ui::FrameText title = ui::FrameString(
        formatInto(titleBuf, "ACT %lld — %.*s", static_cast<long long>(act + 1), int(actName.size()), actName.data()));
    const double titleTop = mapTitleTop();
    ui::DrawVaveText(dst, title, rs::cyan, 0.5 * (screenMapScreenW() - ui::MeasureVaveText(title, 22)), titleTop, 22, 2);
    if (const std::string_view sub = rs::RogueActSubtitle(act); !sub.empty()) {
        const int y = int(titleTop + ui::VaveTextHeight(22) + 4);
        ui::DrawUITextSized(dst, sub, int(0.5 * (screenMapScreenW() - ui::MeasureText(sub, 17).first)), y, 17, rs::cyan);
    }
    drawMapHeatStatus(dst);
    const double top = mapContentTop();
    shapes::DrawLine(dst, {0, 255, 255, 64}, 18, top - 20.16, screenMapScreenW() - 18, top - 20.16, 1);
    // While the map scrolls, its upper rows would pass under the title and the
    // heat box: the graph is cut at the box's foot, which at rest nothing of
    // the top row reaches.
    const double graphTop = top - mapContentGap;
    drovik::Image* graph =
        clipView.Clip(dst, 0, graphTop, screenMapScreenW(), screenMapScreenH() - graphTop, shapes::LayoutScale());
    // Without a clipped image only the graph is left out; the foot and its hints are still drawn.
    if (graph != nullptr) {
        // The same origin, pitch, width and left margin as in updateMapInputDesktop. If one of
        // them changes here alone, the nodes are drawn away from where the pointer finds them.
        const double originY = top - mapScrollY;
        auto pos = [&](const rogue::Node& n) { return rs::nodeScreenPos(n, rows, mapWidth(), originY, rowHeight(), mapLeft()); };
        for (const auto& row : rows)
            for (int64_t id : row) {
                const rogue::Node* p = m.Find(id);
                if (!p) continue;
                // Edges are walked from parent to child only, so a link is not drawn again from
                // its other end. An id the map does not hold is skipped.
                for (int64_t cid : p->Children) {
                    const rogue::Node* c = m.Find(cid);
                    if (!c) continue;
                    const ui::RGBA col =
                        rs::mapEdgeColor(rs::nodeTypeColor(p->Type), rs::nodeTypeColor(c->Type), p->Visited, isReachable(cid));
                    const rs::MapPoint a = pos(*p), b = pos(*c);
                    rs::drawCurvedEdge(graph, col, a.x, a.y, b.x, b.y, 1.5, nodeRadius());
                }
            }
        // The focused node's links to both its children and its parents are drawn again, twice as
        // wide. A focus left on another act's node is ignored, as its place would be worked out
        // from the wrong rows.
        if (const rogue::Node* h = mapHoverNode >= 0 ? m.Find(mapHoverNode) : nullptr; h && h->Act == act) {
            // A pulse of 1 gives 140 + 115 = 255, the most the alpha byte holds.
            const ui::RGBA w{255, 255, 255, uint8_t(140 + 115 * ui::GlowPulse(time, 5))};
            const rs::MapPoint hp = pos(*h);
            for (int64_t cid : h->Children)
                if (const rogue::Node* c = m.Find(cid)) {
                    const rs::MapPoint cp = pos(*c);
                    rs::drawCurvedEdge(graph, w, hp.x, hp.y, cp.x, cp.y, 3, nodeRadius());
                }
            for (int64_t pid : h->Parents)
                if (const rogue::Node* p = m.Find(pid)) {
                    const rs::MapPoint pp = pos(*p);
                    rs::drawCurvedEdge(graph, w, pp.x, pp.y, hp.x, hp.y, 3, nodeRadius());
                }
        }
        constexpr double pi = std::numbers::pi;
        const double r = nodeRadius();
        for (const auto& row : rows)
            for (int64_t id : row) {
                const rogue::Node* n = m.Find(id);
                if (!n) continue;
                const rs::MapPoint p = pos(*n);
                const ui::RGBA T = rs::nodeTypeColor(n->Type);
                // Locked and visited nodes keep this dimmed colour. An unvisited node that can be
                // entered gets the full colour and an outline that swells from 2.3 to 3.5 as the
                // pulse goes from 0 to 1.
                ui::RGBA B = rs::dimColor(T, 3);
                double w = 2;
                if (!n->Visited && isReachable(id)) {
                    B = T;
                    w = 2 + (0.2 + 0.8 * ui::GlowPulse(time, 3)) * 1.5;
                }
                if (id == mapHoverNode)
                    shapes::DrawCircleFilled(graph, withAlpha(B, int(60 * (0.4 + 0.6 * ui::GlowPulse(time, 4)))), p.x, p.y, r + 8);
                if (id == mapSelectedNode) shapes::DrawCircleOutline(graph, rs::white, p.x, p.y, r + 5, 1.5);
                if (n->Visited) {
                    shapes::DrawCircleFilled(graph, B, p.x, p.y, r);
                    shapes::DrawCircleOutline(graph, withAlpha(T, 100), p.x, p.y, r, 1.5);
                } else {
                    shapes::DrawCircleOutline(graph, B, p.x, p.y, r, w);
                }
                if (n->Type == rogue::NodeType::BOSS) shapes::DrawCircleOutline(graph, B, p.x, p.y, r + 4, 1);
                rs::drawNodeIconSized(graph, n->Type, n->Visited ? withAlpha(T, 180) : B, p.x, p.y, r);
                // The anomaly mark sits at the upper right and the contract mark at the lower
                // left, so a node can show both. Visited nodes show neither.
                if (const rogue::AnomalyInstance* an = nodeFirstAnomaly(*n); !n->Visited && an != nullptr) {
                    const ui::RGBA ac = rs::anomalyColor(an->ID);
                    shapes::DrawFilledPolygon(graph, ac, p.x + 0.62 * r, p.y - 0.62 * r, 0.22 * r, 4, pi / 4);
                    shapes::DrawCircleOutline(graph, withAlpha(ac, 180), p.x + 0.62 * r, p.y - 0.62 * r, 0.3 * r, 1);
                }
                if (!n->Visited && !n->Contracts.empty()) {
                    shapes::DrawFilledPolygon(graph, rs::amber, p.x - 0.62 * r, p.y + 0.62 * r, 0.24 * r, 3, -pi / 2);
                    shapes::DrawCircleOutline(graph, withAlpha(rs::amber, 180), p.x - 0.62 * r, p.y + 0.62 * r, 0.3 * r, 1);
                }
                if (!n->Visited && n->Type == rogue::NodeType::COMBAT) {
                    const std::string role = rs::NormalizeNodePathRole(*n);
                    // Only a role that differs from the standard one gets a chip, which keeps
                    // ordinary fights free of labels.
                    if (role != rogue::RoleStandard) {
                        const std::string_view label = rs::PathRoleShortLabel(role);
                        // Above 100 % the chip's label grows from what it reads at 100 %, its chip with it.
                        const double ls = ui::ReadableBaseSize(11);
                        const double W = ui::MeasureText(label, ls).first, s = ui::EffectiveTextSize(ls);
                        const ui::RGBA rc = rs::pathRoleColor(role);
                        // The chip hangs 5 below the node's circle, with 4 on each side of its
                        // text and 2 above it, and is sized from the measured label so that it
                        // grows along with it.
                        shapes::DrawRect(graph, withAlpha(screenMapPanelRGB, 180), p.x - W / 2 - 4, p.y + r + 5, W + 8, 1.2 * s + 4);
                        shapes::DrawRectOutline(graph, withAlpha(rc, 140), p.x - W / 2 - 4, p.y + r + 5, W + 8, 1.2 * s + 4, 1);
                        ui::DrawUITextSized(graph, label, int(p.x - W / 2), int(p.y + r + 7), ls, rc);
                    }
                }
                if (n->Visited) {
                    // The check mark lies in the node's lower right quarter, in strokes of fixed
                    // length: down 3 to its corner, then up 6 to the right.
                    const double cx = p.x + r / 2, cy = p.y + r / 2;
                    const ui::RGBA g{0, 255, 100, 200};
                    shapes::DrawLine(graph, g, cx - 3, cy, cx, cy + 3, 1.5);
                    shapes::DrawLine(graph, g, cx, cy + 3, cx + 4, cy - 3, 1.5);
                }
            }
    }
    if (const double g = mapFootGroundTop(rows.size(), top); g < screenMapScreenH()) {
        const double e = rs::mapWaveformSideWidth(screenMapScreenW(), false);
        // The ground leaves the waveform's side strips open, using the same width test as the
        // backdrop. Without strips it spans the whole screen.
        const double gx = e > 0 && screenMapScreenW() > 2 * e ? e : 0;
        shapes::DrawRect(dst, {5, 10, 20, 235}, gx, g, screenMapScreenW() - 2 * gx, screenMapScreenH() - g);
        shapes::DrawLine(dst, {0, 255, 255, 64}, 18, g, screenMapScreenW() - 18, g, 1);
    }
    const ui::RGBA hint = rs::dimColor(rs::white, 3);
    // The prompt's width depends on the input device whose key cap it shows, so it is measured
    // before it is centred.
    const double iw = prompts::InlineWidth(prompts::ActionInventory, "Inventory", promptSource().first, promptSource().second, 27);
    prompts::DrawInline(dst, prompts::ActionInventory, "Inventory", promptSource().first, promptSource().second, screenMapScreenW() / 2 - iw / 2,
                        mapPromptLine() - 13.5, 27, hint);
    if (mapRowsOverflow(rows.size(), top)) {
        const double noteTop = mapScrollNoteTop();
        ui::DrawUITextCenteredSized(dst, scrollNote, int(screenMapScreenW() / 2),
                                    int(noteTop + ui::MeasureText(scrollNote, 15).second / 2), hint, 15);
    }
}

// The highest point of the hints at the foot: the scroll note's top while the rows overflow,
// otherwise that of the prompt. Without a valid act there are no rows to count and the prompt
// alone decides.
double Scene::mapFootTop() {
    if (!runState || !runState->Map || runState->Act < 0 || runState->Act >= 4) return mapPromptTop();
    const size_t rows = runState->Map->Acts[size_t(runState->Act)].Rows.size();
    return mapRowsOverflow(rows, mapContentTop()) ? mapScrollNoteTop() : mapPromptTop();
}

// Works in two passes: the first adds up the width L and height P of all sections, the second
// draws them from a moving pen. The box is drawn before its texts, so a section added to one pass
// has to be added to the other. S is the heading size, and the other sizes are taken from it: at
// 18 the body text is 14.
void Scene::drawNodeTooltip(drovik::Image* dst, const rogue::Node& n, double S) {
    const bool fight =
        n.Type == rogue::NodeType::COMBAT || n.Type == rogue::NodeType::ELITE || n.Type == rogue::NodeType::BOSS;
    const std::string role = rs::NormalizeNodePathRole(n);
    const double body = S - 4;
    auto wrappedH = [&](std::string_view t, double L) { return ui::MeasureUITextWrapped(t, L - 20, body); };
    // The fixed steps between lines are those of 100 %; a larger UI scale
    // stretches the part of each step its text fills, so no line meets the next.
    const double k = std::max(1.0, double(ui::UIScalePercent()) / 100);
    const double statusY = 10 + 25 * k, ratingY = 10 + 45 * k, step = 8 + 20 * k;
    // A fight has one line more than other nodes, its difficulty rating, so its sections start at
    // 78 instead of 58 at 100 %.
    const double pen0 = fight && runState ? 10 + 68 * k : 10 + 48 * k;
    // Its widths are those of 100 %, widened with the text at a larger UI scale.
    double L = (fight ? 280 : 200) * k, P = (fight ? 10 + 68 * k : 10 + 48 * k) + 12;
    if (fight && !rs::PathRoleDescription(role).empty()) P += step + wrappedH(rs::PathRoleDescription(role), L);
    const rogue::EliteDirectiveInstance* elite = nodeEliteDirective(n);
    const rogue::AnomalyInstance* anomaly = nodeFirstAnomaly(n);
    const rogue::ContractInstance* contract = nodeFirstContract(n);
    const std::string directive = elite ? elite->ID : std::string();
    const std::string anomalyText = anomaly ? rogue::AnomalyDetail(anomaly->ID, anomaly->Intensity) : std::string();
    const std::string contractText = contract ? rs::contractRewardDetail(*contract) : std::string();
    if (elite) {
        // The box is widened before its text is wrapped. A later section may widen it further; the
        // texts counted so far then need no more lines than before.
        L = std::max(L, 285 * k);
        P += wrappedH(rs::eliteDirectiveDetail(directive), L) + step;
    }
    if (anomaly) {
        L = std::max(L, 275 * k);
        P += wrappedH(anomalyText, L) + step - 4;
    }
    if (contract) {
        L = std::max(L, 285 * k);
        P += wrappedH(contractText, L) + step;
    }
    // A heading the readable floor keeps from shrinking to the box widens it;
    // the texts below then wrap in no more lines than were counted.
    auto widen = [&](const std::string& label) {
        // The heading may shrink from S - 3 down to 8 to fit. If its measured width still exceeds
        // the box, the box takes that width plus 10 of padding on each side.
        L = std::max(L, ui::MeasureText(label, ui::FitUIFontSize(label, L - 20, S - 3, 8)).first + 20);
    };
    if (fight && runState && !rs::PathRoleName(role).empty()) widen("ROUTE: " + std::string(rs::PathRoleName(role)));
    if (elite) widen("ELITE DIRECTIVE: " + std::string(rs::eliteDirectiveName(directive)));
    if (anomaly) widen("ANOMALY: " + std::string(rs::anomalyName(anomaly->ID)));
    if (contract) widen("CONTRACT: " + std::string(rs::contractName(contract->ID)));
    auto [px, py] = hoverPos();
    // The box prefers the right of the pointer and 60 above it. With L at 280 and the pointer at
    // 1700 it would end at 2000, past a width of 1920, so it flips to 1700 - 280 - 10 = 1410.
    double x = px + 20, y = py - 60;
    if (x + L > screenMapScreenW()) x = px - L - 10;
    if (y < 0) y = py + 20;
    // Over a node near the window's foot it rises until its last line shows.
    if (y + P > screenMapScreenH() - 12) y = std::max(0.0, screenMapScreenH() - 12 - P);
    ui::FlushReadableRegion(dst, x - 5, y - 5, L + 15, P + 15);
    const ui::RGBA T = rs::nodeTypeColor(n.Type);
    ui::SurfaceStyle st;
    st.Accent = T;
    st.Fill = withAlpha(screenMapPanelRGB, 240);
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Fixed = true;
    ui::DrawSurface(dst, x, y, L, P, st);
    const int tx = int(x + 10);
    ui::DrawUITextSized(dst, rs::nodeTypeLabel(n.Type), tx, int(y + 10), S, T);
    // Visited is asked first, so a completed node says so whatever its reachability.
    if (n.Visited) ui::DrawUITextSized(dst, "Completed", tx, int(y + statusY), S - 2, rs::dimColor(rs::white, 2));
    else if (isReachable(n.ID)) ui::DrawUITextSized(dst, "Available", tx, int(y + statusY), S - 2, rs::green);
    else ui::DrawUITextSized(dst, "Locked", tx, int(y + statusY), S - 2, rs::dimColor(rs::white, 3));
    double pen = y + 10 + 48 * k;
    // Draws a heading with its wrapped text beneath and returns the text's height. The text starts
    // 20 below the heading at 100 %, and the remaining 8 of the step are the gap to the next
    // section. It draws at the pen as it stands; the caller moves the pen afterwards by the step
    // and the returned height.
    auto section = [&](std::string_view label, ui::RGBA c, std::string_view text) {
        // A long heading shrinks to the box: its width is set by the texts below it.
        ui::DrawUITextSized(dst, ui::FrameString(label), tx, int(pen), ui::FitUIFontSize(label, L - 20, S - 3, 8), c);
        return ui::DrawUITextWrapped(dst, text, rs::white, tx, pen + step - 8, L - 20, body);
    };
    if (fight && runState) {
        double est = rogue::encounter::EstimateDifficultyForPathRole(runState->Act, n.Type, role, n.Progress);
        // Heat scales the estimate by the enemies' health factor, so the same node can read as
        // harder later in a hot run.
        if (runState->Heat > 0) est *= rogue::GetHeatMods(runState->Heat).EnemyHPMult;
        const std::string_view rating = rs::DifficultyRating(est);
        ui::DrawUITextSized(dst, rating, tx, int(y + ratingY), S - 2, rs::difficultyColor(rating));
        pen = y + pen0;
        if (!rs::PathRoleName(role).empty())
            pen += step + section("ROUTE: " + std::string(rs::PathRoleName(role)), rs::pathRoleColor(role),
                                rs::PathRoleDescription(role));
    }
    if (elite)
        pen += step + section("ELITE DIRECTIVE: " + std::string(rs::eliteDirectiveName(directive)),
                            rs::eliteDirectiveColor(directive), rs::eliteDirectiveDetail(directive));
    if (anomaly) {
        const std::string heading = "ANOMALY: " + std::string(rs::anomalyName(anomaly->ID));
        const double h = section(heading, rs::anomalyColor(anomaly->ID), anomalyText);
        // The pen moves on only if a contract follows, as nothing else is drawn below an anomaly.
        if (contract) pen += step + h;
    }
    if (contract) section("CONTRACT: " + std::string(rs::contractName(contract->ID)), rs::amber, contractText);
}

void Scene::drawMapOverlays(drovik::Image* dst) {
    if (!runState || !runState->Map) return;
    // The focus can still name a node of another act, so the act is compared before a tooltip is
    // shown.
    if (const rogue::Node* n = mapHoverNode >= 0 ? runState->Map->Find(mapHoverNode) : nullptr;
        n && n->Act == runState->Act)
        drawNodeTooltip(dst, *n, 18);
    // The heat tooltip is drawn last and lies over the node's if the two meet.
    drawMapHeatTooltipOverlay(dst);
}

void Scene::drawMapHeatTooltipOverlay(drovik::Image* dst) {
    if (const mapHeatPresentationCache* l = mapHeatPresentationForCurrentLayout()) {
        const auto& b = l->bounds;
        // The tooltip hangs 8 below the box, centred on it; drawMapHeatTooltip then moves it
        // inside the screen where needed.
        if (hovered(b.x, b.y, b.w, b.h)) drawMapHeatTooltip(dst, *l, b.x + b.w / 2, b.y + b.h + 8);
    }
}

}  // namespace hw::roguescene
