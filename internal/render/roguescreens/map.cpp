/*
 * Turns the state of a run's node map into what the map screen shows: names, descriptions,
 * colours, node positions, icons, edges and wrapped text. The lookups map an ID, role or type to
 * text or a colour and have a fallback for unknown input. The selection helpers work on rows of
 * node IDs, with isReachableNode deciding where the run may go next and firstReachableMapNode
 * building on it. Text is wrapped into lines first, then measured or drawn with the same line
 * height. Nothing here keeps state between calls; the drawing functions write straight to the
 * image they are given.
 */
#include "internal/render/roguescreens/map.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/core/format.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/utf8util.hpp"

namespace hw::roguescreens {

// Acts count from 0, so 3 is RECKONING. A negative act reads EPILOGUE just as 4 and above do.
std::string_view RogueActName(int64_t act) {
    static constexpr std::string_view names[] = {"INCURSION", "ADAPTATION", "COLLAPSE", "RECKONING"};
    return act >= 0 && act < 4 ? names[act] : "EPILOGUE";
}

// Covers the same acts as RogueActName; outside them the view is empty, so EPILOGUE has no
// subtitle.
std::string_view RogueActSubtitle(int64_t act) {
    static constexpr std::string_view subs[] = {"Find a way into the grid.", "The old plan needs another look.",
                                                "Keep a route open through the damage.",
                                                "Bring what we've learned to the core."};
    return act >= 0 && act < 4 ? subs[act] : "";
}

namespace {

struct roleText {
    std::string_view role, name, shortLabel, description;
};
// The role keys are also compared as plain strings in pathRoleColor, so a new role needs an entry
// in both places. There "standard" has no case of its own and takes the white fallback.
constexpr roleText roles[] = {
    {"air", "Air Corridor", "AIR",
     "Flying waves are guaranteed and arrive earlier than normal. Bring towers or modes that can explicitly hit air."},
    {"elite", "Elite Route", "ELITE",
     "Heavy escorts and support enemies arrive in coordinated packs. Prioritize target modes and support removal."},
    {"flood", "Flood Route", "FLOOD",
     "Larger overlapping swarms push broad lanes. Coverage and splash matter more than single-lane burst."},
    {"zizidu", "Zizidu Route", "BRCH",
     "Compressed fast and armored waves pressure the core early. Expect fewer safe chokepoints and short reaction "
     "windows."},
    {"standard", "Standard Route", "STD", "Balanced enemy pressure with normal rogue wave composition."},
};

// Matches the key exactly, case included. The pointer refers to the static table and stays valid
// for the whole program; an unknown role gives null, which the three callers below turn into an
// empty view.
const roleText* findRole(std::string_view r) {
    for (const roleText& t : roles)
        if (t.role == r) return &t;
    return nullptr;
}

}  // namespace

std::string_view PathRoleName(std::string_view role) {
    const roleText* t = findRole(role);
    return t ? t->name : "";
}
std::string_view PathRoleShortLabel(std::string_view role) {
    const roleText* t = findRole(role);
    return t ? t->shortLabel : "";
}
std::string_view PathRoleDescription(std::string_view role) {
    const roleText* t = findRole(role);
    return t ? t->description : "";
}

// The upper bounds are exclusive: 2 is already Medium, 6.5 Extreme and 9 Lethal. difficultyColor
// matches these words literally, so a renamed rating would turn white there.
std::string_view DifficultyRating(double e) {
    if (e < 2) return "Easy";
    if (e < 4) return "Medium";
    if (e < 6.5) return "Hard";
    if (e < 9) return "Extreme";
    return "Lethal";
}

// The node's type goes in along with its stored role, so the result can depend on both.
std::string NormalizeNodePathRole(const rogue::Node& n) { return rogue::NormalizePathRole(n.Type, n.PathRole); }

std::string_view nodeTypeLabel(rogue::NodeType t) { return rogue::NodeTypeName(t); }

RGBA nodeTypeColor(rogue::NodeType t) {
    switch (t) {
        case rogue::NodeType::COMBAT: return cyan;
        case rogue::NodeType::ELITE: return amber;
        case rogue::NodeType::BOSS: return {255, 60, 60, 255};
        case rogue::NodeType::SHOP: return green;
        case rogue::NodeType::REST: return {100, 255, 180, 255};
        case rogue::NodeType::EVENT: return purple;
        case rogue::NodeType::UPGRADE: return magenta;
    }
    // Reached only by a value outside the cases above.
    return white;
}

std::string_view anomalyName(std::string_view id) {
    const rogue::Anomaly* a = rogue::FindAnomaly(id);
    return a ? a->Name : "Unknown Anomaly";
}

// An unknown ID shares red with family 4. Family 2 has no case and gets cyan with any other
// unlisted number.
RGBA anomalyColor(std::string_view id) {
    const rogue::Anomaly* a = rogue::FindAnomaly(id);
    if (!a) return red;
    switch (int64_t(a->Family)) {
        case 0: return amber;
        case 1: return magenta;
        case 3: return green;
        case 4: return red;
        default: return cyan;
    }
}

std::string_view contractName(std::string_view id) {
    const rogue::Contract* c = rogue::FindContract(id);
    return c ? c->Name : "Unknown Contract";
}

std::string_view eliteDirectiveName(std::string_view id) {
    const rogue::EliteDirective* d = rogue::FindEliteDirective(id);
    return d ? d->Name : "Unknown Directive";
}

std::string_view eliteDirectiveDetail(std::string_view id) {
    const rogue::EliteDirective* d = rogue::FindEliteDirective(id);
    return d ? d->Description : "";
}

// Amber stands both for the remaining directives and for an ID that is not known at all.
RGBA eliteDirectiveColor(std::string_view id) {
    if (id == "command_stack") return magenta;
    if (id == "overload_gate") return red;
    if (id == "pursuit_vector") return cyan;
    return amber;
}

RGBA pathRoleColor(std::string_view role) {
    if (role == "air") return cyan;
    if (role == "elite") return amber;
    if (role == "flood") return green;
    if (role == "zizidu") return red;
    return white;
}

RGBA difficultyColor(std::string_view r) {
    if (r == "Easy") return green;
    if (r == "Medium") return cyan;
    if (r == "Hard") return amber;
    if (r == "Extreme" || r == "Lethal") return red;
    return white;
}

// The halves are added as doubles and truncated once, so 255 with 255 stays 255, where halving as
// integers first would give 254. Alpha is averaged too.
RGBA blendColors(RGBA a, RGBA b) {
    auto h = [](uint8_t x, uint8_t y) { return uint8_t(0.5 * x + 0.5 * y); };
    return {h(a.R, b.R), h(a.G, b.G), h(a.B, b.B), h(a.A, b.A)};
}

// Divides the colour channels and keeps alpha, so the result gets darker but no more transparent:
// 200 with n = 3 becomes 66. The early return also keeps a zero n out of the division.
RGBA dimColor(RGBA c, int n) {
    if (n <= 0) return c;
    return {uint8_t(c.R / n), uint8_t(c.G / n), uint8_t(c.B / n), c.A};
}

// The clamp comes before the narrowing, since 300 would otherwise wrap to 44.
RGBA withAlpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
RGBA toRGBA(const data::Color& c) { return {c.R, c.G, c.B, c.A}; }
RGBA toRGBA(const rogue::RGBA& c) { return {c.R, c.G, c.B, c.A}; }

std::string contractRewardDetail(const rogue::ContractInstance& c) {
    return rogue::ContractDetail(c.ID, c.RewardCredits, c.Intensity) + " " +
           Sprintf("+%d credits on victory.", static_cast<long long>(c.RewardCredits));
}

// Codes without a case, such as 3, 6, 8 and 9, are hexagons.
int towerShapeSides(int64_t shape) {
    switch (shape) {
        case 0: return 3;
        case 1:
        case 7: return 4;
        case 2:
        case 5: return 5;
        case 4: return 7;
        case 10: return 8;
        default: return 6;
    }
}

// A row of count nodes is spread over count + 1 equal gaps, so no node sits on the edge: three
// nodes in a width of 800 land at 200, 400 and 600 from the left. A lone node is centred whatever
// its Col. A row outside the list gives a point far off the screen, and the test must precede the
// indexing of rows.
MapPoint nodeScreenPos(const rogue::Node& n, const std::vector<std::vector<int64_t>>& rows, double width,
                       double originY, double rowHeight, double left) {
    if (n.Row < 0 || n.Row >= int64_t(rows.size())) return {-1000, -1000};
    const double count = double(rows[size_t(n.Row)].size());
    const double x = count == 1 ? left + 0.5 * width : left + double(n.Col + 1) * width / (count + 1);
    return {x, originY + rowHeight * double(n.Row)};
}

// Tells whether the run may step to the node now. It does not look at the target's Visited flag; a
// caller that cares, as firstReachableMapNode does, tests that itself.
bool isReachableNode(const rogue::NodeMap& m, int64_t currentNodeID, int64_t runAct, int64_t id) {
    const rogue::Node* target = m.Find(id);
    // A negative current ID means no node has been entered yet, so the first row is open, without
    // a check of the act.
    if (currentNodeID < 0) return target != nullptr && target->Row == 0;
    const rogue::Node* cur = m.Find(currentNodeID);
    if (cur == nullptr) return false;
    // A current node from an earlier act, or a visited boss, has no onward children that count.
    // The way on is the first row of the run's act.
    if (cur->Act < runAct || (cur->Type == rogue::NodeType::BOSS && cur->Visited))
        return target != nullptr && target->Row == 0 && target->Act == runAct;
    return std::find(cur->Children.begin(), cur->Children.end(), id) != cur->Children.end();
}

// An edge to a reachable child keeps full colours. From a visited parent to an unreachable child
// they are halved, and with neither they drop to a third: a channel of 240 on both ends becomes
// 240, 120 or 80.
RGBA mapEdgeColor(RGBA parent, RGBA child, bool parentVisited, bool childReachable) {
    if (!parentVisited && !childReachable) parent = dimColor(parent, 3), child = dimColor(child, 3);
    else if (parentVisited && !childReachable) parent = dimColor(parent, 2), child = dimColor(child, 2);
    return blendColors(child, parent);
}

// Picks the starting selection in row order. If no unvisited node is reachable, the second pass
// takes the first node the map contains, visited or not, so that a selection exists. The result is
// -1 only if no listed ID is found.
int64_t firstReachableMapNode(const rogue::NodeMap& m, const std::vector<std::vector<int64_t>>& rows,
                              int64_t currentNodeID, int64_t runAct) {
    for (const auto& row : rows)
        for (int64_t id : row)
            if (const rogue::Node* n = m.Find(id); n && !n->Visited && isReachableNode(m, currentNodeID, runAct, id))
                return id;
    for (const auto& row : rows)
        for (int64_t id : row)
            if (m.Find(id)) return id;
    return -1;
}

// Moves a selection by one step and returns the same ID when the step is impossible, so the
// selection is never lost. A nonzero dy takes precedence and dx is then ignored.
int64_t mapNodeNeighbor(const std::vector<std::vector<int64_t>>& rows, int64_t id, int dx, int dy) {
    if (id < 0) return id;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c] != id) continue;
            const int64_t r2 = int64_t(r) + dy;
            if (r2 < 0 || r2 >= int64_t(rows.size())) return id;
            const auto& next = rows[size_t(r2)];
            // With an empty row the clamp below would get an upper bound of -1 under its lower
            // bound of 0, which std::clamp does not allow.
            if (next.empty()) return id;
            // The column index is kept and cut to the new row's length: from column 3 into a row
            // of two it goes to column 1. Sideways moves stop at the ends and do not wrap.
            if (dy != 0) return next[size_t(std::clamp<int64_t>(int64_t(c), 0, int64_t(next.size()) - 1))];
            const int64_t c2 = int64_t(c) + dx;
            return c2 >= 0 && c2 < int64_t(row.size()) ? row[size_t(c2)] : id;
        }
    }
    return id;
}

// The share of the intro still to run, falling from 1 to 0 over a timer of 3 with a cubic ease at
// both ends: 0.75 leaves 0.9375, 1.5 leaves 0.5. The timer is expected to be non-negative, as a
// value below 0 gives more than 1.
double mapIntroRemaining(double timer) {
    if (timer >= 3) return 0;
    const double a = timer / 3;
    const double e = a < 0.5 ? 4 * a * a * a : 1 - std::pow(2 - 2 * a, 3) / 2;
    return 1 - e;
}

// Draws a quadratic curve as short straight lines, from the rim of one node to the rim of the
// other so that the line does not run under the icons.
void drawCurvedEdge(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double width,
                    double nodeRadius) {
    const double o = nodeRadius;
    const double d = std::hypot(x2 - x1, y2 - y1);
    // Nodes this close leave no visible gap between their rims. The return also keeps coinciding
    // points away from the division by d.
    if (d <= 2 * o + 1) return;
    const double ux = (x2 - x1) / d, uy = (y2 - y1) / d;
    const double sx = x1 + ux * o, sy = y1 + uy * o, ex = x2 - ux * o, ey = y2 - uy * o;
    const double dx = ex - sx, dy = ey - sy, L = std::hypot(dx, dy);
    if (L < 1) return;
    // The control point's distance from the chord, so even a vertical edge bows a little. The
    // curve itself reaches half of it, 5 to 30.
    const double A = std::clamp(0.15 * std::abs(dx), 10.0, 60.0);
    // Flips the normal for edges running left, which makes left and right edges mirror images of
    // one another.
    const double D = ex < sx ? -1 : 1;
    const double cx = (sx + ex) / 2 + A * D * (-dy / L), cy = (sy + ey) / 2 + A * D * (dx / L);
    // About one segment per 15 units of length: 150 gives 10, while 400 would give 26 and is held
    // to 20.
    const int k = std::clamp(int(L / 15), 4, 20);
    double px = sx, py = sy;
    for (int i = 1; i <= k; ++i) {
        const double t = double(i) / k, u = 1 - t;
        const double qx = u * u * sx + 2 * u * t * cx + t * t * ex, qy = u * u * sy + 2 * u * t * cy + t * t * ey;
        shapes::DrawLine(dst, c, px, py, qx, qy, width);
        px = qx, py = qy;
    }
}

// A width of 1920 gives 268.8, which the phone's cap cuts to 190; a width of 400 gives 56, which
// is raised to 72.
double mapWaveformSideWidth(double screenWidth, bool phone) {
    const double e = std::clamp(0.14 * screenWidth, 72.0, 290.0);
    return phone ? std::min(e, 190.0) : e;
}

// Places the parts along an axis through the centre at angle a, in fractions of the length g:
// pommel at -0.6, guard at -0.18, tip at 0.64. The blade line stops short of the tip, where the
// small triangle takes over.
void drawMapSwordIcon(drovik::Image* dst, RGBA col, double cx, double cy, double g, double a, double l) {
    const double ux = std::cos(a) * g, uy = std::sin(a) * g;
    const double mx = cx - 0.18 * ux, my = cy - 0.18 * uy, tx = cx + 0.64 * ux, ty = cy + 0.64 * uy;
    shapes::DrawLine(dst, col, mx + 0.08 * ux, my + 0.08 * uy, tx - 0.12 * ux, ty - 0.12 * uy, l + 0.35);
    shapes::DrawFilledPolygon(dst, col, tx, ty, 0.09 * g, 3, a);
    // This vector is perpendicular to the axis and spans the guard, 0.17 of the length to either
    // side.
    const double gx = 0.17 * g * std::sin(a), gy = -0.17 * g * std::cos(a);
    shapes::DrawLine(dst, col, mx + gx, my + gy, mx - gx, my - gy, l + 0.2);
    const double px = cx - 0.6 * ux, py = cy - 0.6 * uy;
    shapes::DrawLine(dst, col, mx - 0.02 * ux, my - 0.02 * uy, px, py, l);
    shapes::DrawCircleFilled(dst, col, px, py, 0.045 * g);
}

namespace {

// The swords cross at the centre. Screen y grows downwards, so the negative angles point the
// blades up to the right and up to the left.
void combatIcon(drovik::Image* dst, RGBA c, double x, double y, double s, double w) {
    constexpr double pi = std::numbers::pi;
    drawMapSwordIcon(dst, c, x, y, 1.14 * s, -pi / 4, w);
    drawMapSwordIcon(dst, c, x, y, 1.14 * s, -3 * pi / 4, w);
}

}  // namespace

void drawNodeIconSized(drovik::Image* dst, rogue::NodeType t, RGBA c, double x, double y, double size) {
    constexpr double pi = std::numbers::pi;
    // The stroke stops thinning at 1.4, which takes effect for sizes below about 18.7.
    const double w = std::max(1.4, 0.075 * size), s = 0.78 * size;
    // Coordinates are fractions of s around the centre and scale with the icon, but the line width
    // lw is absolute.
    auto L = [&](double ax, double ay, double bx, double by, double lw) {
        shapes::DrawLine(dst, c, x + ax * s, y + ay * s, x + bx * s, y + by * s, lw);
    };
    switch (t) {
        case rogue::NodeType::COMBAT: combatIcon(dst, c, x, y, s, w); break;
        case rogue::NodeType::ELITE:
            // The crossed pair is shrunk to make room for the third, upright sword, which is drawn
            // last and lies on top.
            combatIcon(dst, c, x, y, 0.88 * s, w);
            drawMapSwordIcon(dst, c, x, y + 0.06 * s, 1.08 * s, -pi / 2, w + 0.2);
            break;
        case rogue::NodeType::BOSS: {
            shapes::DrawCircleOutline(dst, c, x, y - 0.08 * s, 0.52 * s, w);
            shapes::DrawRectOutline(dst, c, x - 0.32 * s, y + 0.15 * s, 0.64 * s, 0.34 * s, w);
            shapes::DrawCircleFilled(dst, c, x - 0.18 * s, y - 0.1 * s, 0.08 * s);
            shapes::DrawCircleFilled(dst, c, x + 0.18 * s, y - 0.1 * s, 0.08 * s);
            shapes::DrawFilledPolygon(dst, c, x, y + 0.1 * s, 0.08 * s, 3, pi);
            const double tw = std::max(1.0, 0.75 * w);
            for (double tx : {-0.16, 0.0, 0.16}) L(tx, 0.18, tx, 0.42, tw);
            L(-0.68, -0.08, -0.48, -0.08, w);
            L(0.48, -0.08, 0.68, -0.08, w);
            break;
        }
        case rogue::NodeType::SHOP: {
            shapes::DrawRectOutline(dst, c, x - 0.46 * s, y - 0.18 * s, 0.92 * s, 0.62 * s, w);
            L(-0.28, -0.18, -0.18, -0.48, w);
            L(-0.18, -0.48, 0.18, -0.48, w);
            L(0.18, -0.48, 0.28, -0.18, w);
            shapes::DrawFilledPolygon(dst, c, x, y + 0.13 * s, 0.18 * s, 4, pi / 4);
            // A fixed dark colour draws a slot across the diamond, so it must come after it. It
            // borrows the icon's alpha in order to fade along with it.
            const RGBA panel{10, 15, 25, c.A};
            shapes::DrawLine(dst, panel, x - 0.18 * s, y + 0.13 * s, x + 0.18 * s, y + 0.13 * s,
                             std::max(1.0, 0.75 * w));
            break;
        }
        case rogue::NodeType::REST:
            L(-0.62, -0.4, -0.62, 0.54, w);
            L(-0.62, -0.22, 0.62, -0.22, w);
            L(-0.62, 0.34, 0.62, 0.34, w + 0.3);
            L(0.62, -0.22, 0.62, 0.54, w);
            L(-0.5, 0.04, 0.5, 0.04, w);
            L(-0.46, 0.34, -0.46, 0.58, w);
            L(0.46, 0.34, 0.46, 0.58, w);
            break;
        case rogue::NodeType::EVENT:
            L(-0.46, -0.44, -0.46, 0.44, w);
            L(0.46, -0.44, 0.46, 0.44, w);
            L(-0.46, -0.44, -0.18, -0.56, w);
            L(0.46, -0.44, 0.18, -0.56, w);
            L(-0.46, 0.44, -0.18, 0.56, w);
            L(0.46, 0.44, 0.18, 0.56, w);
            shapes::DrawFilledPolygon(dst, c, x, y, 0.16 * s, 4, pi / 4);
            L(0, -0.38, 0, -0.18, w);
            L(0, 0.18, 0, 0.38, w);
            L(-0.38, 0, -0.18, 0, w);
            L(0.18, 0, 0.38, 0, w);
            break;
        case rogue::NodeType::UPGRADE:
            L(0, 0.42, 0, -0.38, w + 0.6);
            L(-0.39, -0.1, 0, -0.56, w + 0.6);
            L(0, -0.56, 0.39, -0.1, w + 0.6);
            L(-0.15, 0.42, 0.15, 0.42, w);
            L(-0.15, 0.24, 0.15, 0.24, w);
            shapes::DrawCircleOutline(dst, c, x + 0.48 * s, y + 0.34 * s, 0.18 * s, w);
            // The plus sign's arms of 0.099 stay inside the badge circle's radius of 0.18.
            L(0.48 - 0.099, 0.34, 0.48 + 0.099, 0.34, w);
            L(0.48, 0.34 - 0.099, 0.48, 0.34 + 0.099, w);
            break;
    }
}

// Cuts a word into the longest pieces that fit, at character boundaries so that no UTF-8 sequence
// is split. A piece takes its first character without measuring it: even a width too small for one
// character moves the loop forward, at the price of a piece wider than asked.
std::vector<std::string> splitMapUITextWord(std::string_view word, double width, double size) {
    std::vector<std::string> out;
    size_t s = 0;
    while (s < word.size()) {
        size_t e = s + ui::runeLenAt(word, s);
        for (size_t next = e; next < word.size();) {
            next += ui::runeLenAt(word, next);
            // Measures the piece anew from its start instead of adding up single characters.
            if (ui::MeasureText(word.substr(s, next - s), size).first > width) break;
            e = next;
        }
        out.emplace_back(word.substr(s, e - s));
        s = e;
    }
    return out;
}

// Fills lines greedily. Runs of spaces, tabs and line breaks count as one gap, so a newline in the
// text does not force a new line, and blank text gives no lines.
std::vector<std::string> wrapMapUIText(std::string_view text, double width, double size) {
    std::vector<std::string> out;
    const double space = ui::MeasureText(" ", size).first;
    std::string line;
    double lineW = 0;
    size_t i = 0;
    auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !isSpace(text[j])) ++j;
        // Only trailing whitespace was left; without this an empty word would be handled.
        if (j == i) break;
        const std::string_view word = text.substr(i, j - i);
        i = j;
        const double ww = ui::MeasureText(word, size).first;
        // A word too wide for a line of its own first closes the current line, then goes out in
        // pieces. Its last piece is a finished line, and the next word starts a fresh one.
        if (ww > width) {
            if (!line.empty()) out.push_back(std::move(line));
            for (std::string& piece : splitMapUITextWord(word, width, size)) out.push_back(std::move(piece));
            // A moved-from string has no guaranteed content, so it is emptied before the next word
            // tests it.
            line.clear();
            lineW = 0;
        } else if (!line.empty()) {
            // An exact fit stays on the line: at a width of 100, 60 + 5 + 35 is kept and 60 + 5 +
            // 36 wraps.
            if (lineW + space + ww > width) {
                out.push_back(std::move(line));
                line = std::string(word);
                lineW = ww;
            } else {
                line += ' ';
                line += word;
                lineW += space + ww;
            }
        } else {
            line = std::string(word);
            lineW = ww;
        }
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
}

// Uses the line height the drawing below advances by, so a box sized with this fits the drawn
// block. No lines give 0.
double measureMapUITextLines(const std::vector<std::string>& lines, double size) {
    return double(lines.size()) * ui::TextHeight(size);
}

// Draws the lines downwards from y and returns the height used. offsets shifts single lines
// sideways and may be shorter than lines.
double drawMapUITextLinesAtOffsets(drovik::Image* dst, const std::vector<std::string>& lines,
                                   const std::vector<double>& offsets, double x, double y, double size, RGBA c) {
    const double start = y;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double off = i < offsets.size() ? offsets[i] : 0;
        // Truncation happens only here while y keeps its fraction, so rounding does not add up:
        // with a height of 14.4 the fourth line sits at 43, not 42.
        ui::DrawUITextSized(dst, lines[i], int(x + off), int(y), size, c);
        y += ui::TextHeight(size);
    }
    return y - start;
}

}  // namespace hw::roguescreens
