// The phone map page: the current act as a vertical list of node rows in
// the page's list area, the curved routes between them, node selection by
// tap or direction, and the dock with its summary of the selected node.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "internal/game/layout.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace {

namespace rs = roguescreens;

constexpr ui::RGBA phoneMapCyan{0, 255, 255, 255}, phoneMapAmber{255, 190, 60, 255}, phoneMapGreen{0, 255, 100, 255}, phoneMapRed{255, 50, 50, 255},
    phoneMapMagenta{255, 0, 255, 255}, phoneMapWhite{255, 255, 255, 255};

// The view's scale: s, the touch radius R and the edge margin M.
struct mapMetrics {
    // r is the drawn radius, smaller than the touch radius R. B is the badge text size with the UI
    // scale already applied, and 1.2 * B stands for one line of it.
    double s, r, R, M, B;
};
mapMetrics metrics() {
    const double s = phoneRunUnit();
    // The minimum touch size is a full width, so half of it is a radius. With s at 1 and a minimum
    // of 62, R is 31 and the margin M is 12 + 31 = 43.
    const double R = std::max(24 * s, double(game::Layout().MinTouchSize) / 2);
    return {s, 23 * s, R, 12 * s + R, 13 * s * ui::UIScalePercent() / 100.0};
}

// Empty text takes no height at all, and the width is held at 1 or more so that a very narrow list
// never passes zero or a negative width to the measuring call.
double phoneMapWrappedH(std::string_view text, double width, double size) {
    return text.empty() ? 0 : ui::MeasureUITextWrapped(text, std::max(width, 1.0), size);
}

// The clamp comes before the narrowing cast, since 300 cast straight to uint8_t would wrap to 44.
ui::RGBA withA(ui::RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }

// Picks the mark's colour from the anomaly's family number. An ID that is not found gets red, and
// a family without its own case gets cyan.
ui::RGBA anomalyMark(const rogue::AnomalyInstance& a) {
    const rogue::Anomaly* an = rogue::FindAnomaly(a.ID);
    if (an == nullptr) return phoneMapRed;
    switch (int(an->Family)) {
        case 0: return phoneMapAmber;
        case 1: return phoneMapMagenta;
        case 3: return phoneMapGreen;
        case 4: return phoneMapRed;
        default: return phoneMapCyan;
    }
}

}  // namespace

// The common guard of the map methods. A non-null result also proves that runState and its Map
// exist, so callers dereference both without testing again. The pointer reaches into the run's own
// map and must not be kept after that map is replaced.
const std::vector<std::vector<int64_t>>* Scene::phoneMapRows() const {
    if (!runState || !runState->Map || runState->Act < 0 || runState->Act >= 4) return nullptr;
    return &runState->Map->Acts[size_t(runState->Act)].Rows;
}

// Distance from the list's top to the centre of row 0. The subtitle is measured here with the same
// text, width and size that drawPhoneMap draws it with, so a change to one must be made in the
// other or a wrapped subtitle will run into the first row.
double Scene::phoneMapTopPadding(const phoneRunGeometry& g) const {
    const mapMetrics m = metrics();
    double pad = m.M;
    if (runState && runState->Act >= 0 && runState->Act < 4)
        pad += 18 * m.s + phoneMapWrappedH(rs::RogueActSubtitle(runState->Act), std::max(1.0, g.list.w - 32 * m.s), 14 * m.s);
    return pad;
}

// The scroll range is the content height less the list height, never below zero. The extra 1.2 * B
// under the last row leaves room for a badge line.
double Scene::phoneMapMaxScroll(const phoneRunGeometry& g) const {
    const auto* rows = phoneMapRows();
    if (rows == nullptr || g.list.h <= 0) return 0;
    const mapMetrics m = metrics();
    const double n = double(rows->size());
    // Rows are 104 units apart, so three rows add 208. The inner max keeps an act without rows
    // from adding a negative height.
    return std::max(0.0, phoneMapTopPadding(g) + 104 * m.s * std::max(0.0, n - 1) + m.M + 1.2 * m.B - g.list.h);
}

// Gives the node's centre in screen coordinates with the current scroll already taken off. A node
// that cannot be placed gets (-1000, -1000), a point meant to fall outside the list, so callers
// test positions and not an error value.
std::pair<double, double> Scene::phoneMapNodePos(int64_t id, const phoneRunGeometry& g) const {
    const auto* rows = phoneMapRows();
    const rogue::Node* n = rows != nullptr ? runState->Map->Find(id) : nullptr;
    if (n == nullptr || n->Row < 0 || size_t(n->Row) >= rows->size()) return {-1000, -1000};
    const std::vector<int64_t>& row = (*rows)[size_t(n->Row)];
    // A node may name a valid row without being listed in it, and such a node has no place on the
    // page.
    if (std::find(row.begin(), row.end(), id) == row.end()) return {-1000, -1000};
    const mapMetrics m = metrics();
    const int64_t c = int64_t(row.size());
    // The column count is the row's size or its highest Col plus one, whichever is larger. Two
    // nodes in columns 0 and 2 are therefore spaced as in a row of three, and neither passes the
    // margin.
    int64_t cols = c;
    for (const int64_t other : row)
        if (const rogue::Node* o = runState->Map->Find(other)) cols = std::max(cols, o->Col + 1);
    // A lone node is centred whatever its Col. Otherwise the width inside the margins is cut into
    // cols + 1 equal gaps: a list 400 wide with M at 43 and three columns gives 314 / 4 = 78.5 per
    // gap.
    const double x = c < 2 ? g.list.x + 0.5 * g.list.w
                           : g.list.x + m.M + double(n->Col + 1) * (g.list.w - 2 * m.M) / double(cols + 1);
    const double y = g.list.y + phoneMapTopPadding(g) + 104 * m.s * double(n->Row) - mapScrollY;
    return {x, y};
}

// Selects the first reachable node and scrolls to it. A negative id clears the selection and
// leaves the scroll alone, because the visibility call below then returns early.
void Scene::phoneFocusCurrent(const phoneRunGeometry& g) {
    const auto* rows = phoneMapRows();
    if (rows == nullptr || g.list.h <= 0) return;
    const int64_t id = rs::firstReachableMapNode(*runState->Map, *rows, runState->CurrentNodeID, runState->Act);
    mapSelectedNode = mapHoverNode = id;
    if (const rogue::Node* n = id >= 0 ? runState->Map->Find(id) : nullptr) {
        mapScrollY = 0;
        // Row 0 keeps scroll 0, which leaves the subtitle in view. A later row is aimed at 30
        // percent of the list's height, 180 units down in a list of 600, within the scroll range.
        if (n->Row > 0)
            mapScrollY = std::clamp(phoneMapTopPadding(g) + 104 * metrics().s * double(n->Row) - 0.3 * g.list.h, 0.0,
                                    phoneMapMaxScroll(g));
    }
    // In a short list the 30 percent mark can lie closer to the top edge than the node's radius
    // and halo need, so the scroll is corrected once more.
    phoneEnsureSelectedMapVisible(g);
}

// Moves the scroll by the smallest amount that shows the selected node whole. A node of another
// act is ignored, since its row number means nothing in the rows shown.
void Scene::phoneEnsureSelectedMapVisible(const phoneRunGeometry& g) {
    const auto* rows = phoneMapRows();
    if (rows == nullptr || g.list.h <= 0) return;
    const rogue::Node* n = mapSelectedNode >= 0 ? runState->Map->Find(mapSelectedNode) : nullptr;
    if (n == nullptr || n->Act != runState->Act) return;
    const mapMetrics m = metrics();
    // a is the space wanted above the centre and b the space below it, where the badge line needs
    // more.
    double a = m.R + 8 * m.s, b = m.R + 16 * m.s + 1.2 * m.B;
    // When both do not fit, the spare height beyond the touch circle is shared out. For a list 80
    // high with R at 31, a becomes 31 + 18 / 3 = 37 and b becomes 43, which together fill the list
    // exactly.
    if (g.list.h < a + b) {
        a = m.R + std::min(8 * m.s, std::max(0.0, g.list.h - 2 * m.R) / 3);
        b = std::max(m.R, g.list.h - a);
    }
    // The position already contains the present scroll, so the overshoot can be added to or taken
    // from mapScrollY directly. The top edge is tested first and wins when both edges are crossed.
    const double y = phoneMapNodePos(mapSelectedNode, g).second;
    if (g.list.y > y - a) mapScrollY -= g.list.y - (y - a);
    else if (y + b > g.list.y + g.list.h) mapScrollY += (y + b) - (g.list.y + g.list.h);
    mapScrollY = std::clamp(mapScrollY, 0.0, phoneMapMaxScroll(g));
}

// Picks the nearest node whose centre is within R of the tap. A tap that hits no node keeps the
// old selection.
void Scene::phoneSelectMapNode(double x, double y, const phoneRunGeometry& g) {
    const auto* rows = phoneMapRows();
    if (rows == nullptr || !g.list.contains(x, y)) return;
    const double R = metrics().R;
    int64_t best = -1;
    double bestD = 0;
    for (const auto& row : *rows)
        for (const int64_t id : row) {
            if (runState->Map->Find(id) == nullptr) continue;
            const auto [cx, cy] = phoneMapNodePos(id, g);
            // A node whose centre has scrolled out of the list cannot be hit, even if part of its
            // circle still shows.
            if (!g.list.contains(cx, cy)) continue;
            const double d = std::hypot(x - cx, y - cy);
            // The radius itself counts as a hit, and the strict comparison leaves a tie with the
            // node met first in row order.
            if (d <= R && (best < 0 || d < bestD)) best = id, bestD = d;
        }
    if (best < 0) return;
    mapSelectedNode = mapHoverNode = best;
    // The detail text belongs to the newly selected node, so it starts again from its top.
    phoneCursor().detailScroll = 0;
    // The page key does not hold the selected node. Without this call ensurePhoneRunPage would
    // find the key unchanged and keep the old page.
    phone.invalidate();
}

void Scene::phoneNavigateMap(int dx, int dy, const phoneRunGeometry& g) {
    const auto* rows = phoneMapRows();
    // While the detail view is open, directions do not move the selection behind it.
    if (rows == nullptr || phoneCursor().detail) return;
    // With nothing selected, the first press only picks a starting node and its direction is
    // ignored.
    if (mapSelectedNode < 0)
        mapSelectedNode = rs::firstReachableMapNode(*runState->Map, *rows, runState->CurrentNodeID, runState->Act);
    else
        mapSelectedNode = rs::mapNodeNeighbor(*rows, mapSelectedNode, dx, dy);
    mapHoverNode = mapSelectedNode;
    phoneEnsureSelectedMapVisible(g);
    phone.invalidate();
}

// Entry needs a selected node of the current act that is unvisited and reachable. A node can be
// selected and read without passing this test.
bool Scene::phoneMapCanEnter() const {
    const auto* rows = phoneMapRows();
    if (rows == nullptr || mapSelectedNode < 0) return false;
    const rogue::Node* n = runState->Map->Find(mapSelectedNode);
    return n != nullptr && n->Act == runState->Act && !n->Visited && isReachable(mapSelectedNode);
}

// ---- Routes ----

int Scene::phoneMapRouteState(int64_t from, int64_t to) const {
    // The result is 0 for a route still ahead or unknown, 1 for travelled, 2 for open from the
    // current node and 3 for passed by. drawPhoneMapRoute turns these numbers into brightness and
    // width.
    if (!runState || !runState->Map) return 0;
    const rogue::Node* a = runState->Map->Find(from);
    const rogue::Node* b = runState->Map->Find(to);
    if (a == nullptr || b == nullptr) return 0;
    // The order of the tests matters. A travelled route also starts at or above the current row,
    // so it would come out as passed by if the row test ran first.
    if (a->Visited && b->Visited) return 1;
    if (from == runState->CurrentNodeID && !b->Visited && isReachable(to)) return 2;
    const rogue::Node* cur = runState->Map->Find(runState->CurrentNodeID);
    // Rows are compared with >=, so a route leaving an unchosen neighbour in the current node's
    // own row counts as passed by too.
    if (cur != nullptr && cur->Act == a->Act && cur->Row >= a->Row) return 3;
    return 0;
}

// Builds a quadratic curve between two node centres, pulled in 25 units at each end so that it
// starts just outside the drawn radius of 23.
phoneMapCurve phoneMapRouteCurve(double x1, double y1, double x2, double y2) {
    const double s = phoneRunUnit();
    const double d = std::hypot(x2 - x1, y2 - y1), inset = 25 * s;
    phoneMapCurve c;
    // Nodes too close for both insets give a curve with ok unset. At unit 1 a distance of 51 is
    // still refused.
    if (d <= 1 + 2 * inset) return c;
    const double ux = (x2 - x1) / d, uy = (y2 - y1) / d;
    c.ok = true;
    c.sx = x1 + inset * ux, c.sy = y1 + inset * uy;
    c.ex = x2 - inset * ux, c.ey = y2 - inset * uy;
    // The bow is 15 percent of the horizontal span, held between 10 and 60 units. A vertical route
    // has no span and so bows by 10.
    const double bend = std::clamp(std::abs(c.ex - c.sx) * 0.15, 10 * s, 60 * s);
    // (-uy, ux) is the normal to the route. Its sign is flipped for routes going left, so a left
    // and a right route mirror each other and both sag downwards.
    const double side = c.ex < c.sx ? -1 : 1;
    c.cx = (c.sx + c.ex) / 2 + side * bend * -uy;
    c.cy = (c.sy + c.ey) / 2 + side * bend * ux;
    return c;
}

// Draws the curve as short straight pieces whose colour runs from one node's type colour to the
// other's. The caller must already have checked that the run and its map exist.
void Scene::drawPhoneMapRoute(drovik::Image* dst, int64_t from, int64_t to, double x1, double y1, double x2,
                              double y2) {
    const phoneMapCurve c = phoneMapRouteCurve(x1, y1, x2, y2);
    if (!c.ok) return;
    const rogue::Node* a = runState->Map->Find(from);
    const rogue::Node* b = runState->Map->Find(to);
    if (a == nullptr || b == nullptr) return;
    const double s = phoneRunUnit();
    const bool selected = mapSelectedNode == from || mapSelectedNode == to;
    const int st = phoneMapRouteState(from, to);
    // g divides the colour channels: 1 is full brightness, 2 is half for routes ahead, and 4 is a
    // quarter for routes passed by.
    int g = 2;
    double width = 1.5 * s;
    if (st == 1) g = 1, width = 2 * s;
    else if (st == 2) g = 1, width = 2.25 * s;
    else if (st == 3) g = 4, width = s;
    // Being selected overrides the width chosen by the state, so this line has to follow the state
    // tests.
    if (selected) width = 2.5 * s;
    // One piece for each 12 units, from 8 to 40 in all. Centres 225 units apart get 18 pieces.
    int n = std::min(40, int(std::hypot(x2 - x1, y2 - y1) / (12 * s)));
    if (n <= 8) n = 8;
    const ui::RGBA ca = rs::nodeTypeColor(a->Type), cb = rs::nodeTypeColor(b->Type);
    const double w = 0.55 + 0.15 * ui::GlowPulse(time, 5);
    // Evaluates the quadratic curve at t, from 0 at the start to 1 at the end.
    auto at = [&](double t) {
        const double k = 1 - t;
        return std::pair<double, double>{k * k * c.sx + 2 * k * t * c.cx + t * t * c.ex,
                                         k * k * c.sy + 2 * k * t * c.cy + t * t * c.ey};
    };
    auto blend = [&](double t, int ch) {
        const uint8_t va[] = {ca.R, ca.G, ca.B, ca.A}, vb[] = {cb.R, cb.G, cb.B, cb.A};
        // The byte operands are promoted to int, so the difference may be negative. Going from 200
        // to 100 at t = 0.25 gives 175.
        return double(uint8_t(va[ch] + (vb[ch] - va[ch]) * t));
    };
    double px = c.sx, py = c.sy;
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n;
        double ch[4];
        // Colour is divided as whole numbers, 175 / 4 becoming 43, while alpha in channel 3 stays
        // undivided.
        for (int i = 0; i < 3; ++i) ch[i] = double(int(blend(t, i)) / g);
        ch[3] = blend(t, 3);
        // A selected route is mixed towards white by the pulsing share w. At w = 0.55 a channel of
        // 100 becomes trunc(140.25 + 45) = 185.
        if (selected)
            for (int i = 0; i < 4; ++i)
                ch[i] = std::trunc(255 * w + (i == 3 ? blend(t, 3) : ch[i]) * (1 - w));
        const auto [qx, qy] = at(t);
        shapes::DrawLine(dst, {uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]), uint8_t(ch[3])}, px, py, qx, qy,
                         width);
        px = qx, py = qy;
    }
    // The travelling dot marks selected and open routes, and is left out when reduced motion is
    // set.
    if ((selected || st == 2) && !ui::ReducedMotion()) {
        // The phase depends on the starting node, so dots from different nodes are staggered: node
        // 9 starts at 2 * 0.11 = 0.22 of the way.
        const double f = std::fmod(0.35 * time + double(from % 7) * 0.11, 1.0);
        const auto [fx, fy] = at(f < 0 ? f + 1 : f);
        shapes::DrawFilledPolygon(dst, {uint8_t(blend(f, 0)), uint8_t(blend(f, 1)), uint8_t(blend(f, 2)), 65}, fx, fy,
                                  4 * s, 64, 0);
        shapes::DrawFilledPolygon(dst, {255, 255, 255, 210}, fx, fy, 1.6 * s, 64, 0);
    }
}

// ---- Nodes ----

void Scene::drawPhoneMap(drovik::Image* dst, const phoneRunGeometry& g) {
    const auto* rows = phoneMapRows();
    if (rows == nullptr || g.list.w <= 0 || g.list.h <= 0) return;
    drawMapBackdrop(dst);
    drovik::Image* clip = clipView.Clip(dst, g.list.x, g.list.y, g.list.w, g.list.h, 1);
    const double maxScroll = phoneMapMaxScroll(g);
    // The list's size or the text scale may have changed since the scroll was set. It is clamped
    // before any position is worked out, because phoneMapNodePos reads it.
    mapScrollY = std::clamp(mapScrollY, 0.0, maxScroll);
    // Without a clip view the map's contents are skipped, but the scrollbar is still drawn.
    if (clip != nullptr) {
        const mapMetrics m = metrics();
        const double s = m.s, r = m.r;
        ui::DrawUITextWrapped(clip, rs::RogueActSubtitle(runState->Act), phoneMapCyan, g.list.x + 16 * s,
                              g.list.y + 8 * s - mapScrollY, std::max(1.0, g.list.w - 32 * s), 14 * s);
        const double top = g.list.y, bottom = g.list.y + g.list.h;
        // Routes get a pass of their own before the nodes, so that no route is painted over a
        // node.
        for (const auto& row : *rows)
            for (const int64_t id : row) {
                const rogue::Node* n = runState->Map->Find(id);
                if (n == nullptr) continue;
                const auto [x1, y1] = phoneMapNodePos(id, g);
                for (const int64_t child : n->Children) {
                    const rogue::Node* cn = runState->Map->Find(child);
                    if (cn == nullptr || cn->Act != runState->Act) continue;
                    const auto [x2, y2] = phoneMapNodePos(child, g);
                    // A route is skipped only when both ends lie beyond the same edge. One that
                    // starts above the list and ends below it still crosses the view.
                    if ((y1 < top && y2 < top) || (y1 > bottom && y2 > bottom)) continue;
                    drawPhoneMapRoute(clip, id, child, x1, y1, x2, y2);
                }
            }
        // Both pulses are taken once per frame, which keeps the nodes in step with each other.
        const double pulse3 = ui::GlowPulse(time, 3), pulse4 = ui::GlowPulse(time, 4);
        for (const auto& row : *rows)
            for (const int64_t id : row) {
                const rogue::Node* n = runState->Map->Find(id);
                if (n == nullptr) continue;
                const auto [x, y] = phoneMapNodePos(id, g);
                // The lower bound reaches past the badge, whose box ends at r + 9 * s + 1.2 * B,
                // and the upper bound covers the halo of radius r + 8 * s.
                if (top > y + r + 1.2 * m.B + 12 * s || y - r - 8 * s > bottom) continue;
                const ui::RGBA C = rs::nodeTypeColor(n->Type);
                const bool dim = n->Visited || !isReachable(id);
                // A third of each colour channel with alpha unchanged, so 255 becomes 85.
                const ui::RGBA dimC{uint8_t(C.R / 3), uint8_t(C.G / 3), uint8_t(C.B / 3), C.A};
                const ui::RGBA own = dim ? dimC : C;
                const double ow = dim ? 2 * s : 2 * s + 1.5 * s * (0.2 + 0.8 * pulse3);
                const bool sel = id == mapSelectedNode;
                // The halo comes first so that the node's disc and ring lie on top of it.
                if (sel) {
                    shapes::DrawCircleFilled(clip, withA(C, int(24 + 36 * pulse4)), x, y, r + 8 * s);
                    shapes::DrawCircleOutline(clip, phoneMapWhite, x, y, r + 5 * s, 1.5 * s);
                }
                if (n->Visited) {
                    shapes::DrawCircleFilled(clip, dimC, x, y, r);
                    shapes::DrawCircleOutline(clip, withA(C, 100), x, y, r, 1.5 * s);
                } else {
                    shapes::DrawCircleOutline(clip, own, x, y, r, ow);
                }
                if (n->Type == rogue::NodeType::BOSS) shapes::DrawCircleOutline(clip, own, x, y, r + 4 * s, s);
                // A selected node shows its icon in full colour even when it is out of reach and
                // its ring is dimmed.
                rs::drawNodeIconSized(clip, n->Type, n->Visited ? withA(C, 180) : sel ? C : own, x, y, r);
                // The first anomaly alone sets the colour, however many there are. The mark sits
                // at the upper right, the contract mark at the lower left, and the badge below the
                // ring, so the three keep apart.
                if (!n->Visited && !n->Anomalies.empty()) {
                    const ui::RGBA ac = anomalyMark(n->Anomalies.front());
                    const double ax = x + 0.62 * r, ay = y - 0.62 * r;
                    shapes::DrawFilledPolygon(clip, ac, ax, ay, 0.22 * r, 4, std::numbers::pi / 4);
                    shapes::DrawCircleOutline(clip, withA(ac, 180), ax, ay, 0.3 * r, s);
                }
                if (!n->Visited && !n->Contracts.empty()) {
                    const double kx = x - 0.62 * r, ky = y + 0.62 * r;
                    shapes::DrawFilledPolygon(clip, phoneMapAmber, kx, ky, 0.24 * r, 3, -std::numbers::pi / 2);
                    shapes::DrawCircleOutline(clip, withA(phoneMapAmber, 180), kx, ky, 0.3 * r, s);
                }
                // A path role without a case here leaves the label empty and draws no badge.
                if (!n->Visited && n->Type == rogue::NodeType::COMBAT) {
                    std::string_view label;
                    ui::RGBA lc = phoneMapCyan;
                    if (n->PathRole == "air") label = "AIR";
                    else if (n->PathRole == "elite") label = "ELITE", lc = phoneMapAmber;
                    else if (n->PathRole == "flood") label = "FLOOD", lc = phoneMapGreen;
                    else if (n->PathRole == "zizidu") label = "BRCH", lc = phoneMapRed;
                    if (!label.empty()) {
                        // The box is 8 * s wider than the text, so a label 30 wide at unit 1 gets
                        // a box 38 wide starting 19 left of the centre. Its height uses B and
                        // grows with the UI scale.
                        const double lw = ui::MeasureText(label, 13 * s).first;
                        const double bx = x - lw / 2 - 4 * s, by = y + r + 5 * s;
                        shapes::DrawRect(clip, {10, 15, 25, 220}, bx, by, lw + 8 * s, 4 * s + 1.2 * m.B);
                        shapes::DrawRectOutline(clip, withA(lc, 140), bx, by, lw + 8 * s, 4 * s + 1.2 * m.B, s);
                        ui::drawUITextTwinned(clip, label, lc, std::floor(x - lw / 2), std::floor(y + r + 7 * s),
                                              13 * s);
                    }
                }
                if (n->Visited) {
                    // Two strokes meeting at (cx, cy + 3 * s) form the tick at the lower right.
                    const double cx = x + 0.5 * r, cy = y + 0.5 * r;
                    shapes::DrawLine(clip, phoneMapGreen, cx - 3 * s, cy, cx, cy + 3 * s, 1.5 * s);
                    shapes::DrawLine(clip, phoneMapGreen, cx, cy + 3 * s, cx + 4 * s, cy - 3 * s, 1.5 * s);
                }
            }
    }
    phoneRunScrollbar(dst, g.list, mapScrollY, maxScroll);
}

// ---- Dock ----

phoneMapDock Scene::phoneMapDockText() const {
    phoneMapDock d;
    const rogue::Node* n = runState && runState->Map && mapSelectedNode >= 0 ? runState->Map->Find(mapSelectedNode)
                                                                             : nullptr;
    // Covers a missing run or map as well as an empty selection, so the dock has text to measure
    // in each of these cases.
    if (n == nullptr) {
        d.title = "SELECT A NODE", d.color = phoneMapCyan;
        std::snprintf(d.status, sizeof d.status, "Explore the route");
        return d;
    }
    d.title = rs::nodeTypeLabel(n->Type), d.color = rs::nodeTypeColor(n->Type);
    const char* base = n->Visited ? "COMPLETED" : isReachable(n->ID) ? "READY" : "NOT CONNECTED";
    // An elite directive counts as one more rule: two anomalies and a directive read "3 RULES".
    // Rules take precedence over a contract, which is named only when there are none.
    const int64_t k = int64_t(n->Anomalies.size()) + (n->EliteDirective ? 1 : 0);
    if (k > 0) std::snprintf(d.status, sizeof d.status, "%s / %lld RULES", base, (long long)k);
    else if (!n->Contracts.empty()) std::snprintf(d.status, sizeof d.status, "%s / CONTRACT", base);
    else std::snprintf(d.status, sizeof d.status, "%s", base);
    return d;
}

// Lays out the dock along the bottom of the given box: the first button, the summary, then the
// remaining buttons. Button widths are settled first because the summary takes what is left.
void Scene::measurePhoneMapDock(phoneRunGeometry& g, double x, double y, double w, double h, double minH) const {
    const double s = phoneRunUnit(), e = 8 * s;
    double sum = 0;
    for (phoneRunButton& b : g.buttons) {
        b.rect.w = std::max(ui::MeasureText(b.label, 15 * s).first + 20 * s, minH);
        sum += b.rect.w;
    }
    // With three buttons there are four gaps of e: two before the summary, one after it and one
    // between the last buttons. The lower limit keeps the width positive when the buttons alone
    // fill the row.
    const double u = std::max(s, w - sum - double(g.buttons.size() + 1) * e);
    const phoneMapDock d = phoneMapDockText();
    double H;
    g.mapSummaryInline = false;
    // Title and status share a line only if both fit with 12 units between them. Otherwise they
    // are stacked, each wrapped to u, and the dock grows upwards.
    if (u >= ui::MeasureText(d.status, 14 * s).first + ui::MeasureText(d.title, 17 * s).first + 12 * s) {
        g.mapSummaryInline = true;
        H = std::max(minH, 10 * s + std::max(ui::TextHeight(17 * s), ui::TextHeight(14 * s)));
    } else {
        H = std::max(minH, phoneMapWrappedH(d.title, u, 17 * s) + phoneMapWrappedH(d.status, u, 14 * s) + 10 * s);
    }
    g.footer = {x, y + h - H, w, H};
    // Cleared first, so a page without buttons leaves an empty summary that drawPhoneMapDock
    // skips.
    g.mapSummary = {};
    double cx = x;
    for (size_t i = 0; i < g.buttons.size(); ++i) {
        phoneRunButton& b = g.buttons[i];
        b.rect = {cx, g.footer.y, b.rect.w, H};
        cx += b.rect.w + e;
        if (i == 0) {
            g.mapSummary = {cx + e, g.footer.y, u, H};
            // cx already stood one gap past the first button, so the next button starts one gap
            // after the summary's right edge.
            cx += u + 2 * e;
        }
    }
}

void Scene::drawPhoneMapDock(drovik::Image* dst, const phoneRunGeometry& g) {
    if (g.mapSummary.w <= 0) return;
    const double s = phoneRunUnit();
    // The text is derived again and not stored, so the geometry must have been measured for the
    // same selection or the inline choice may no longer fit.
    const phoneMapDock d = phoneMapDockText();
    const phoneRunRect& r = g.mapSummary;
    if (g.mapSummaryInline) {
        ui::drawUITextTwinned(dst, d.title, d.color, std::trunc(r.x),
                              std::trunc(r.y + (r.h - ui::TextHeight(17 * s)) / 2), 17 * s);
        ui::drawUITextTwinned(dst, d.status, phoneMapWhite, r.x + ui::MeasureText(d.title, 17 * s).first + 12 * s,
                              r.y + (r.h - ui::TextHeight(14 * s)) / 2, 14 * s);
        return;
    }
    const double a1 = phoneMapWrappedH(d.title, r.w, 17 * s), a2 = phoneMapWrappedH(d.status, r.w, 14 * s);
    // The stacked lines are centred with 2 units between them. The second starts below the height
    // the first actually took when drawn.
    const double top = r.y + (r.h - (a1 + a2 + 2 * s)) / 2;
    const double drawn = ui::DrawUITextWrapped(dst, d.title, d.color, r.x, top, std::max(r.w, 1.0), 17 * s);
    ui::DrawUITextWrapped(dst, d.status, phoneMapWhite, r.x, top + drawn + 2 * s, std::max(r.w, 1.0), 14 * s);
}

}  // namespace hw::roguescene
