/*
 * Runs the missile launcher lesson: it picks up to six free spots, holds the game at speed 0 until
 * launchers cover them, then gives the speed back. initMissileTutorial finds the markers and
 * queues the intro, and updateMissileTutorial then moves the step from 0 (intro) through 1
 * (placing) and 2 (tip) to 3 (done). The state lives in the run, where the queries for placement,
 * waves and panel text read it without changing it. Search, cover check and placement block have
 * to agree on the same distances, or a marker could become impossible to fill.
 */
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <charconv>
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/highlight_layout.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::gameplay {

namespace {

// A marker is covered by a Missile Launcher within 80 units.
constexpr double coverRadiusSq = 80.0 * 80.0;

missileTutorialState& mt(ariaRoom s) { return s.run().missileTutorial; }
const missileTutorialState& mt(ariaRoomView s) { return s.run().missileTutorial; }

// Reads the general overlay flag, so whichever overlay is up holds steps 0 and 2.
bool ariaMissileTutorialOverlayShown(ariaRoomView s) { return s.run().aria.overlayActive; }

double dist2(geom::Vec2 a, double x, double y) { return (a.X - x) * (a.X - x) + (a.Y - y) * (a.Y - y); }

}  // namespace

bool missileTutorialActive(ariaRoomView s) { return mt(s).active; }

playableBounds tutorialPlayableBounds(ariaRoomView s) {
    const layoutMetrics m = guidedMetrics(s);
    const guidedArea a = guidedGameArea(m);
    playableBounds b{a.X, a.Y, a.W, a.H};
    // Keeps markers out of a strip along the right edge. With no inset and a touch target of 44
    // the strip is 80 + 8 = 88, leaving 1620 - 88 = 1532; the max stops the width from going
    // negative.
    if (m.tablet()) b.W = std::max(0.0, b.W - (m.insetRight + std::max(80.0, 12 + m.minTouchTarget) + 8));
    return b;
}

bool positionObscuredByOverlay(ariaRoomView s, double x, double y) {
    const layoutMetrics m = guidedMetrics(s);
    if (!m.tablet()) return false;
    const RepriseState* r = s.repriseView().repriseState;
    const ariaDeckLayout d = ariaHUDLayout(m, r != nullptr && !r->Hidden, ariaDeckPanelLeft(m, s.inputView().sel));
    // The 18 units on each side keep a marker from touching the deck's edge; a layout with no slot
    // size covers nothing.
    if (d.Slot > 0 && x >= d.X - 18 && x <= d.X + d.W + 18 && y >= d.Y - 18 && y <= d.Y + d.H + 18) return true;
    // The phone upgrade panel stands against the right edge while a placed tower's panel is open.
    const selectionState& sel = s.inputView().sel;
    if (sel.showingUpgradeUI && bool(sel.placed)) {
        const guidedRect p = phoneUpgradePanelBounds(m);
        if (x >= p.X - 18 && x <= p.X + p.W + 18 && y >= p.Y - 18 && y <= p.Y + p.H + 18) return true;
    }
    return false;
}

// A spot counts when the player could build there, no overlay hides it and it lies at least
// spacing away from each marker in found.
bool isValidMissilePosition(ariaRoom s, std::span<const geom::Vec2> found, double x, double y, double spacing) {
    if (!canPlaceTowerForPlayer(s.world(), uint8_t(s.modes().localPlayerID), x, y)) return false;
    if (positionObscuredByOverlay(s, x, y)) return false;
    for (const geom::Vec2& p : found)
        if (dist2(p, x, y) < spacing * spacing) return false;
    return true;
}

std::optional<geom::Vec2> findValidPositionNear(ariaRoom s, std::span<const geom::Vec2> found, double x, double y,
                                                double radius, double ringStep, double spacing) {
    if (isValidMissilePosition(s, found, x, y, spacing)) return geom::Vec2{x, y};
    // A zero, negative or NaN step would never get the ring loop to its end, so only the centre is
    // tried.
    if (!(ringStep > 0)) return std::nullopt;
    for (double r = ringStep; r <= radius; r += ringStep) {
        // Keeps neighbours on a ring about one step apart, with at least eight points: at step 25
        // the ring at 25 gets 8, the one at 50 gets 12 and the one at 75 gets 18. Rings grow
        // outwards, so the first hit is on the nearest ring that has one.
        const int64_t n = std::max<int64_t>(8, int64_t(2 * std::numbers::pi * r / ringStep));
        for (int64_t k = 0; k < n; ++k) {
            const double a = double(k) * 2 * std::numbers::pi / double(n);
            double c = 0, sn = 0;
            pmath::SinCos(a, sn, c);
            const double px = x + r * c, py = y + r * sn;
            if (isValidMissilePosition(s, found, px, py, spacing)) return geom::Vec2{px, py};
        }
    }
    return std::nullopt;
}

// Fills out from the front and returns how many entries are valid, 0 to 6; the rest stay as they
// were. Each search sees the markers already found, which keeps them apart.
int64_t findMissileTutorialPositions(ariaRoom s, std::array<geom::Vec2, 6>& out) {
    const playableBounds b = tutorialPlayableBounds(s);
    if (!(b.W > 0) || !(b.H > 0)) return 0;
    const data::TowerDef* def = data::GetTower("missile");
    const double spacing = 60 + (def != nullptr ? def->Size : 20);
    // On the desktop a cell is 533.3 by 495, so the radius is 0.55 * 495 = 272.25 and the search
    // stays near its own cell.
    const double radius = 0.55 * std::min(b.W / 3, b.H / 2);
    int64_t n = 0;
    // One anchor in the middle of each cell of a 3 by 2 grid, rightmost column first: on the
    // desktop it starts at (1633.3, 317.5), then (1633.3, 812.5).
    for (int c = 2; c >= 0 && n < 6; --c) {
        for (int r = 0; r < 2 && n < 6; ++r) {
            const double ax = b.X + (c + 0.5) * b.W / 3, ay = b.Y + (r + 0.5) * b.H / 2;
            if (auto p = findValidPositionNear(s, std::span(out.data(), size_t(n)), ax, ay, radius, 25, spacing))
                out[size_t(n++)] = *p;
        }
    }
    // Cells without a free spot leave gaps, which a plain scan of the whole area fills, 60 units
    // in from its edges. A spacing of 80 gives a step of 88.
    const double step = std::max(80.0, 1.1 * spacing);
    for (double y = b.Y + 60; y <= b.Y + b.H - 60 && n < 6; y += step) {
        for (double x = b.X + 60; x <= b.X + b.W - 60 && n < 6; x += step) {
            if (isValidMissilePosition(s, std::span(out.data(), size_t(n)), x, y, spacing)) out[size_t(n++)] = {x, y};
        }
    }
    return n;
}

namespace {

// A tower built after the search (another kind, or one the development
// tools placed) may stand on a marker no launcher can then take, which
// would hold the game for good: the marker moves to the nearest free spot
// the search would take, clear of the other markers, or, with none left
// anywhere, counts as covered.
void moveBlockedMarkers(ariaRoom s) {
    missileTutorialState& m = mt(s);
    const World& w = s.world();
    const uint8_t seat = uint8_t(s.modes().localPlayerID);
    for (int64_t i = 0; i < m.numPositions; ++i) {
        const geom::Vec2 p = m.positions[size_t(i)];
        if (m.placed[size_t(i)] || canPlaceTowerForPlayer(w, seat, p.X, p.Y)) continue;
        bool launcherNear = false;
        for (const Tower* t : w.towers) {
            const data::TowerDef* d = towerDef(t);
            launcherNear = launcherNear || (d != nullptr && d->ID == "missile" && dist2(p, t->Pos.X, t->Pos.Y) <= coverRadiusSq);
        }
        // Must come before the move: a launcher standing here can itself be what blocks the spot,
        // and moving the marker would take away the player's credit.
        if (launcherNear) continue;  // the cover check takes it
        std::array<geom::Vec2, 6> others{};
        size_t n = 0;
        for (int64_t k = 0; k < m.numPositions; ++k)
            if (k != i) others[n++] = m.positions[size_t(k)];
        const playableBounds b = tutorialPlayableBounds(s);
        const data::TowerDef* def = data::GetTower("missile");
        const double spacing = 60 + (def != nullptr ? def->Size : 20);
        // Unlike the first search, this one reaches across the whole area, 1600 units on the
        // desktop.
        const double radius = std::max(b.W, b.H);
        if (auto q = findValidPositionNear(s, std::span(others.data(), n), p.X, p.Y, radius, 25, spacing))
            m.positions[size_t(i)] = *q;
        else
            m.placed[size_t(i)] = true;
    }
}

}  // namespace

void initMissileTutorial(ariaRoom s) {
    // Also in playback: its stop and its hold of the next wave are part of the
    // encounter the replay recorded.
    missileTutorialState& m = mt(s);
    m.active = true;
    m.step = 0;
    m.pulse = 0;
    m.placedCount = 0;
    m.placed = {};
    m.numPositions = findMissileTutorialPositions(s, m.positions);
    // With nowhere to build, the lesson ends before the speed is touched; otherwise the game would
    // stand still with no marker to fill.
    if (m.numPositions == 0) {
        m.active = false;
        m.step = 3;
        return;
    }
    s.player().chooseBuildTower("missile");
    ++s.presentation().uiAnim.towerSidebarRevision;
    sceneShellState& shell = s.shell();
    // Saved before the speed is set to 0, since step 2 restores it from here.
    m.preSpeed = shell.gameSpeed;
    shell.gameSpeed = 0;
    queueNarrativeOverlay(s, "missile_tutorial_intro");
}

void updateMissileTutorial(ariaRoom s, double dt) {
    missileTutorialState& m = mt(s);
    if (!m.active || m.step == 3) return;
    m.pulse += 4 * dt;
    switch (m.step) {
        case 0:
            if (!ariaMissileTutorialOverlayShown(s)) m.step = 1;
            break;
        case 1: {
            // Runs before the count, so a marker given up as covered is counted in the same
            // update.
            moveBlockedMarkers(s);
            int64_t count = 0;
            for (int64_t i = 0; i < m.numPositions; ++i) {
                if (!m.placed[size_t(i)]) {
                    for (const Tower* t : s.world().towers) {
                        const data::TowerDef* d = towerDef(t);
                        if (d != nullptr && d->ID == "missile" &&
                            dist2(m.positions[size_t(i)], t->Pos.X, t->Pos.Y) <= coverRadiusSq) {
                            // Stays set for the rest of the lesson, even if the launcher goes
                            // away. One launcher may cover two markers when it is within 80 units
                            // of both.
                            m.placed[size_t(i)] = true;
                            break;
                        }
                    }
                }
                if (m.placed[size_t(i)]) ++count;
            }
            m.placedCount = count;
            if (count >= m.numPositions) {
                m.step = 2;
                queueNarrativeOverlay(s, "missile_tutorial_tip");
            }
            break;
        }
        case 2:
            if (!ariaMissileTutorialOverlayShown(s)) {
                m.step = 3;
                m.active = false;
                // A game that was paused when the lesson began resumes at speed 1, not 0.
                s.shell().gameSpeed = m.preSpeed > 0 ? m.preSpeed : 1;
            }
            break;
        default: break;
    }
}

// True between building a launcher at an open marker and the next update, which sets the marker's
// placed flag.
bool missileTutorialHasUncountedLauncher(ariaRoomView s) {
    const missileTutorialState& m = mt(s);
    if (!m.active || m.step != 1) return false;
    for (int64_t i = 0; i < m.numPositions; ++i) {
        if (m.placed[size_t(i)]) continue;
        for (const Tower* t : s.world().towers) {
            const data::TowerDef* d = towerDef(t);
            if (d != nullptr && d->ID == "missile" && dist2(m.positions[size_t(i)], t->Pos.X, t->Pos.Y) <= coverRadiusSq)
                return true;
        }
    }
    return false;
}

// Limits only the launcher, and only in step 1. It must land within 80 units of an open marker: an
// offset of (48, 64) is exactly 80 and passes, while a covered marker no longer lets one in.
bool missileTutorialBlocksPlacement(ariaRoomView s, double x, double y) {
    const missileTutorialState& m = mt(s);
    if (!m.active || m.step != 1 || s.inputView().sel.tower != "missile") return false;
    for (int64_t i = 0; i < m.numPositions; ++i)
        if (!m.placed[size_t(i)] && dist2(m.positions[size_t(i)], x, y) <= coverRadiusSq) return false;
    return true;
}

bool missileTutorialHoldsWave(ariaRoomView s) {
    const missileTutorialState& m = mt(s);
    // The closing tip in step 2 no longer holds the wave, though the speed is still 0 until it
    // closes.
    return m.active && (m.step == 0 || m.step == 1);
}

void missileTutorialPanelText(const missileTutorialState& m, std::string& out) {
    out.clear();
    auto number = [&out](int64_t v) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    };
    // With two of six covered the text counts the next one, "(3 of 6)"; with five covered it shows
    // those done, "(5/6)". With none left the text stays empty.
    const int64_t left = m.numPositions - m.placedCount;
    if (left > 1) {
        out += "Place a Missile Launcher at this marker (";
        number(m.placedCount + 1);
        out += " of ";
        number(m.numPositions);
        out += ")";
    } else if (left == 1) {
        out += "One more position to cover (";
        number(m.placedCount);
        out += "/";
        number(m.numPositions);
        out += ")";
    }
}

}  // namespace hw::gameplay
