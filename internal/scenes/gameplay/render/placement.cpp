/*
 * Decides whether a tower may stand at a point and draws the answer. placementPreviewInfo reduces
 * the rules to one code, withGuidedPlacement may replace it, and placementPreviewVisualState turns
 * it into the colours both drawing functions use. The preview draws the range, the ghost and, when
 * nothing blocks, the maze cell; the overlay draws the selection or refusal marks with the reason.
 * The two agree only when given the same placementResult.
 */
#include <array>
#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/geom/segment.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy_preview.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::render {

// Code 0 is a free place and keeps the tower's own colours, 1 offers the tower under the pointer
// for selection, and every other code is a refusal. For 1 only the marker is set, since the
// drawing functions skip the ghost and range when selectOnly is set.
placementVisual placementPreviewVisualState(int64_t code, RGBA color, RGBA glow) {
    placementVisual v;
    if (code == 0) {
        v.ghost = withAlpha(color, 100);
        v.ghostGlow = withAlpha(glow, 80);
        v.rangeFill = rgba(0, 80, 80, 40);
        v.rangeOutline = rgba(0, 150, 150, 100);
        v.marker = rgba(0, 255, 255, 150);
        return v;
    }
    if (code == 1) {
        v.marker = rgba(0, 255, 255, 230);
        v.selectOnly = true;
        return v;
    }
    // Lack of credits is yellow, apart from the red of the other refusals.
    const RGBA x = code == 9 ? rgba(255, 255, 0, 255) : rgba(255, 50, 50, 255);
    v.ghost = withAlpha(x, 125);
    v.ghostGlow = withAlpha(x, 82);
    v.rangeFill = withAlpha(x, 12);
    v.rangeOutline = withAlpha(x, 105);
    v.marker = withAlpha(x, 220);
    v.blocked = true;
    return v;
}

// The codes are those placementPreviewInfo and withGuidedPlacement return. Code 0 and unknown
// codes give an empty label.
std::string_view placementBlockerLabel(int64_t code) {
    switch (code) {
    case 1: return "SELECT TOWER";
    case 2: return "OUTSIDE DEPLOY ZONE";
    case 3: return "PATH / CORE BLOCKED";
    case 4: return "TOWER TOO CLOSE";
    case 5: return "ROUTE MUST STAY OPEN";
    case 6: return "HERO ALREADY DEPLOYED";
    case 7: return "DEPLOYMENT LOCKED";
    case 8: return "USE HIGHLIGHTED POSITION";
    case 9: return "INSUFFICIENT CREDITS";
    case 10: return "POSITION BLOCKED";
    default: return "";
    }
}

// All four edges count as inside.
bool placementPreviewSurfaceContains(const gameArea& a, double x, double y) {
    return x >= a.x && x <= a.x + a.w && y >= a.y && y <= a.y + a.h;
}

// Two strokes for each corner of a square, both starting at the corner and running inward. The arm
// is held to 0..half, so strokes from neighbouring corners can meet but not cross. With centre (0,
// 0), half 10 and arm 4, the first corner is (-10, -10) and its strokes end at (-6, -10) and (-10,
// -6).
std::array<segment, 8> cornerBracketSegments(double cx, double cy, double half, double arm) {
    const double a = std::max(half, 0.0), b = std::clamp(arm, 0.0, a);
    std::array<segment, 8> out{};
    size_t k = 0;
    for (double sx : {-1.0, 1.0}) {
        for (double sy : {-1.0, 1.0}) {
            const double x = cx + sx * a, y = cy + sy * a;
            out[k++] = {x, y, x - sx * b, y};
            out[k++] = {x, y, x, y - sy * b};
        }
    }
    return out;
}

namespace {

// The maze cell under a point, clamped into the grid.
void mazeCellOutline(frameCtx& f, RGBA c, double x, double y) {
    const maze::MazeGrid* g = f.w.gameMode == ModeMaze ? f.w.enemySide.maze.grid.get() : nullptr;
    // The clamps below need at least one column and row, and the divisions a positive cell size.
    if (g == nullptr || !(g->CellSize > 0) || g->Cols < 1 || g->Rows < 1) return;
    // With OriginX 100 and CellSize 40, x = 190 gives 2.25 and so column 2. A point outside the
    // grid marks the nearest edge cell.
    const int64_t col = std::clamp<int64_t>(int64_t((x - g->OriginX) / g->CellSize), 0, g->Cols - 1);
    const int64_t row = std::clamp<int64_t>(int64_t((y - g->OriginY) / g->CellSize), 0, g->Rows - 1);
    shapes::DrawRectOutline(f.dst, c, g->OriginX + double(col) * g->CellSize, g->OriginY + double(row) * g->CellSize,
                            g->CellSize, g->CellSize, 2);
}

// True within distance of a route segment or within 80 world-scaled units of a core. The distance
// argument applies to routes alone, and a route of fewer than two points has no segment to test.
bool onRouteOrCore(const World& w, double x, double y, double distance) {
    const geom::Vec2 p{x, y};
    for (const auto& route : w.paths)
        for (size_t i = 1; i < route.size(); ++i)
            if (geom::DistToSegment(p, route[i - 1], route[i]) < distance) return true;
    const double core = 80 * w.worldScale;
    for (const auto& c : w.corePositions) {
        const double dx = c.X - x, dy = c.Y - y;
        if (dx * dx + dy * dy < core * core) return true;
    }
    return false;
}

}  // namespace

// The checks run in order of precedence and the first that fails names the reason: selecting a
// tower comes before any refusal but a missing definition, and price comes last, so code 9 means
// the place itself is free. The tower in the result is set for codes 1 and 4 only.
placementResult placementPreviewInfo(const World& w, const gameArea& a, const data::TowerDef* def, int64_t cost,
                                     double x, double y, uint8_t seat, placementSelectRule select,
                                     std::optional<geom::Vec2> cursor) {
    if (def == nullptr) return {10, nullptr};
    // The tower a click would select is the one under the pointer, not under
    // the maze cell's centre the placement snaps to.
    const geom::Vec2 at = cursor.value_or(geom::Vec2{x, y});
    for (const Tower* t : w.towers) {
        const auto* d = towerDef(t);
        if (select.blocked || d == nullptr) continue;
        const double dx = t->Pos.X - at.X, dy = t->Pos.Y - at.Y;
        // Squared distances avoid the root. A pointer exactly on the tower's rim does not select
        // it.
        if (dx * dx + dy * dy >= d->Size * d->Size) continue;
        // In two-seat play the other seat's tower is not the acting seat's to select.
        if (select.seated && (seat > 1 || t->OwnerID != seat)) break;
        return {1, t};
    }
    const bool coop = w.gameMode == ModeCoop;
    // Outside co-op only seat 0 has a hero to look up; in co-op seats 0 and 1 each have their own,
    // and the bound keeps the index inside that pair.
    const Tower* hero = !coop ? (seat == 0 ? w.heroTower : nullptr) : seat < 2 ? w.coopHeroTowers[seat] : nullptr;
    if (def->IsHero && hero != nullptr) return {6, nullptr};
    // A maze cell is free or not, and a tower there must leave every route open.
    if (w.gameMode == ModeMaze) {
        if (!canPlaceTowerMaze(w, x, y).Allowed) return {5, nullptr};
    } else {
        if (!placementPreviewSurfaceContains(a, x, y)) return {2, nullptr};
        const double ws = w.worldScale;
        if (onRouteOrCore(w, x, y, 45 * ws)) return {3, nullptr};
        for (const Tower* t : w.towers) {
            const auto* d = towerDef(t);
            if (d == nullptr) continue;
            // The gap comes from the standing tower's size, not the new one's: a size of 20 at
            // world scale 1 keeps centres 40 apart.
            const double gap = d->Size + 20 * ws, dx = t->Pos.X - x, dy = t->Pos.Y - y;
            if (dx * dx + dy * dy < gap * gap) return {4, t};
        }
    }
    // Whatever else refuses the seat (its build zones, a versus seat's tower cap) shows as blocked.
    if (!canPlaceTowerForPlayer(w, seat, x, y)) return {10, nullptr};
    return {w.currency < cost ? 9 : 0, nullptr};
}

// Guidance never hides a tower selection. A locked deployment (7) replaces every other result,
// while a prescribed position (8) leaves the deployed hero's refusal standing: 9 with guidance 8
// becomes 8, but 6 stays 6.
placementResult withGuidedPlacement(placementResult pr, int64_t guided) {
    if (pr.code == 1) return pr;
    if (guided == 7) return {7, nullptr};
    if (guided == 8 && pr.code != 6) return {8, nullptr};
    return pr;
}

void drawTowerPlacementPreview(frameCtx& f, const data::TowerDef& def, const placementResult& pr, double x,
                               double y) {
    const auto v = placementPreviewVisualState(pr.code, fromData(def.Color), fromData(def.GlowColor));
    if (v.selectOnly) return;
    const double range = f.w.worldScale * def.Range;
    shapes::DrawFilledPolygon(f.dst, v.rangeFill, x, y, range, 64, 0);
    shapes::DrawPolygonOutline(f.dst, v.rangeOutline, x, y, range, 64, 0, 1);
    // A hero's ghost is sized from its definition, so Size 20 gives 140; other towers share one
    // fixed size.
    const int ghost = def.IsHero ? int(roundHalfAway(7 * def.Size)) : 120;
    auto* wire = shapes::Wireframes();
    // The flat glow shape stands in when there is no wireframe renderer or it reports that it drew
    // nothing.
    if (wire == nullptr || !wire->DrawHero3DSized(f.dst, def.ID, x, y, f.t, v.ghost, ghost))
        shapes::DrawGlowShape(f.dst, shapes::ShapeType(def.Shape), v.ghost, false, x, y, def.Size, 0, v.ghostGlow);
    // A blocked cell is left to the overlay, which outlines it in the refusal colour.
    if (!v.blocked) mazeCellOutline(f, v.marker, x, y);
}

void drawSynergyPreview(frameCtx& f, const data::TowerDef& def, double x, double y) {
    // A fixed buffer avoids an allocation on each draw; only the first n entries are filled.
    std::array<synergyPreviewLine, 96> lines;
    const size_t n = synergyPreviewLines(f.w, def.ID, {x, y}, lines);
    for (size_t i = 0; i < n; ++i) {
        const auto& l = lines[i];
        shapes::DrawLine(f.dst, fromData(l.Color), l.From.X, l.From.Y, l.To.X, l.To.Y, 1);
    }
}

namespace {

void brackets(frameCtx& f, RGBA c, double x, double y, double half, double arm, double width) {
    for (const auto& s : cornerBracketSegments(x, y, half, arm)) shapes::DrawLine(f.dst, c, s.x1, s.y1, s.x2, s.y2, width);
}

// The reason stands inside the range's tinted disc, in the disc's own
// colour: a dark ground under it keeps it apart from the fill and from the
// field. Drawn from the size it reads at in this window, it grows with the
// UI scale from there.
void label(frameCtx& f, std::string_view text, RGBA c, double x, double y) {
    const auto& a = f.area;
    // Keeps the label's centre 100 from the sides and 16 from the top and bottom. The clamp needs
    // an area at least 200 wide and 32 high.
    const double lx = std::clamp(x, a.x + 100, a.x + a.w - 100), ly = std::clamp(y, a.y + 16, a.y + a.h - 16);
    const double size = ui::ReadableBaseSize(11.16);
    // The ground is cut from the measured text, so the same size must go to the measuring and the
    // drawing.
    const auto [tw, th] = ui::MeasureText(text, size);
    const int cx = int(lx), cy = int(ly);
    shapes::DrawRect(f.dst, rgba(5, 10, 20, 200), cx - tw / 2 - 4, cy - th / 2 - 2, tw + 8, th + 4);
    ui::DrawUITextCenteredSized(f.dst, text, cx, cy, c, size);
}

}  // namespace

void drawTowerPlacementOverlay(frameCtx& f, const data::TowerDef& def, const placementResult& pr, double x,
                               double y) {
    const auto v = placementPreviewVisualState(pr.code, fromData(def.Color), fromData(def.GlowColor));
    const RGBA m = v.marker;
    if (v.selectOnly) {
        const auto* td = towerDef(pr.tower);
        if (td == nullptr) return;
        // The marks follow the selected tower's own position and size, not the point being tried.
        const double tx = pr.tower->Pos.X, ty = pr.tower->Pos.Y, h = std::max(td->Size + 10, 18.0);
        shapes::DrawPolygonOutline(f.dst, withAlpha(m, 155), tx, ty, h, 64, 0, 1.5);
        brackets(f, m, tx, ty, h + 5, std::min(0.4 * h, 10.0), 2);
        label(f, placementBlockerLabel(1), m, tx, ty + h + 18);
        return;
    }
    // A free place needs no marks here.
    if (!v.blocked) return;
    mazeCellOutline(f, m, x, y);
    // The floors keep the marks visible on small towers. Size 20 gives a ring of 28, brackets at
    // 35 with arms of 10, and a cross reaching 14.4 each way.
    const double s = def.Size, h = std::max(s + 8, 18.0);
    shapes::DrawFilledPolygon(f.dst, withAlpha(m, 20), x, y, h, 64, 0);
    shapes::DrawPolygonOutline(f.dst, m, x, y, h, 64, 0, 2);
    brackets(f, m, x, y, h + 7, std::min(0.4 * h, 10.0), 2);
    const double c = std::max(0.72 * s, 10.0);
    shapes::DrawLine(f.dst, m, x - c, y - c, x + c, y + c, 2.5);
    shapes::DrawLine(f.dst, m, x - c, y + c, x + c, y - c, 2.5);
    // For a tower too close, the ring has the radius of the gap test, so it shows the circle the
    // new centre must stay out of, and a line ties it to the attempted point.
    if (const auto* td = towerDef(pr.tower); td != nullptr) {
        shapes::DrawPolygonOutline(f.dst, withAlpha(m, 160), pr.tower->Pos.X, pr.tower->Pos.Y,
                                   20 * f.w.worldScale + td->Size, 64, 0, 2);
        shapes::DrawLine(f.dst, withAlpha(m, 75), x, y, pr.tower->Pos.X, pr.tower->Pos.Y, 1);
    }
    label(f, placementBlockerLabel(pr.code), m, x, y + h + 18);
}

}  // namespace hw::gameplay::render
