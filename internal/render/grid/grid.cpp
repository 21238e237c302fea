/*
 * Simulates a lattice of damped springs and draws it as line segments. Impulses change velocities
 * alone; Update turns those into movement and clears the active flag once every point has snapped
 * home, after which it returns at once. Draw shows the displaced points, while DrawSimple uses
 * just the lattice size and ignores the simulation. Spacing must be positive, since the
 * constructor divides by it.
 */
#include "internal/render/grid/grid.hpp"

#include <algorithm>
#include <cmath>

namespace hw::grid {

// The two extra lines reach past the far edges: 1080 / 60 gives 18 + 2 = 20 rows, the last resting
// at 1140, so it still lies below 1080 when Draw raises it by less than 60.
WarpGrid::WarpGrid(int64_t width, int64_t height, double spacing)
    : cols(int(std::trunc(double(width) / spacing)) + 2),
      rows(int(std::trunc(double(height) / spacing)) + 2),
      spacing(spacing),
      invSpacing(1 / spacing) {
    points.resize(size_t(rows) * size_t(cols));
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < cols; j++) {
            SpringPoint& p = At(i, j);
            p.RestX = p.X = j * spacing;
            p.RestY = p.Y = i * spacing;
        }
    }
}

void WarpGrid::Reset() {
    for (SpringPoint& p : points) {
        p.X = p.RestX;
        p.Y = p.RestY;
        p.VelX = p.VelY = 0;
    }
    isActive = false;
}

void WarpGrid::ApplyImpulse(double x, double y, double strength, double radius) {
    isActive = true;
    // Limits the work to the box around the circle, clipped to the lattice. When the blast lies
    // far outside, the lower bound exceeds the upper and the loops run zero times: x = 1000 with
    // radius 200 on 4 columns of 60 gives 13 to 3.
    const int j0 = std::max(0, int(std::trunc((x - radius) * invSpacing)));
    const int j1 = std::min(int(std::trunc((x + radius) * invSpacing)) + 1, cols - 1);
    const int i0 = std::max(0, int(std::trunc((y - radius) * invSpacing)));
    const int i1 = std::min(int(std::trunc((y + radius) * invSpacing)) + 1, rows - 1);
    const double r2 = radius * radius;
    for (int i = i0; i <= i1; i++) {
        for (int j = j0; j <= j1; j++) {
            SpringPoint& p = At(i, j);
            // Direction and falloff from the rest position, so a pushed point
            // keeps its share of the next blast.
            const double dx = p.RestX - x, dy = p.RestY - y;
            const double q = dx * dx + dy * dy;
            // A point exactly at the centre has no direction, and letting it through would divide
            // by zero.
            if (q <= 0 || q >= r2) continue;
            const double d = std::sqrt(q);
            // Falls off with the square: at 30 from the centre of radius 120, f is 0.75 and the
            // push is 0.5625 of the strength.
            const double f = 1 - d / radius;
            p.VelX += dx / d * f * f * strength;
            p.VelY += dy / d * f * f * strength;
        }
    }
}

void WarpGrid::Update(double dt) {
    if (!isActive) return;
    bool moving = false;
    for (SpringPoint& p : points) {
        const double a = p.RestX - p.X, b = p.RestY - p.Y;
        // Velocity is updated first and the position then uses the new value. A still point 6 from
        // rest at dt = 1/60 gains a speed of 30 and moves back by 0.5.
        p.VelX += a * stiffness * dt - p.VelX * damping * dt;
        p.VelY += b * stiffness * dt - p.VelY * damping * dt;
        p.X += p.VelX * dt;
        p.Y += p.VelY * dt;
        // Both bounds are needed: a point crossing its rest position is fast, and one at the end
        // of its swing is slow but displaced. Snapping makes the rest exact, so the grid can go
        // inactive.
        if (p.VelX * p.VelX + p.VelY * p.VelY < 0.0001 && a * a + b * b < 0.01) {
            p.X = p.RestX;
            p.Y = p.RestY;
            p.VelX = p.VelY = 0;
        } else {
            moving = true;
        }
    }
    isActive = moving;
}

void WarpGrid::Draw(drovik::Image* dst, shapes::RGBA c, double scroll) const {
    const double m = std::fmod(scroll, spacing);
    const int s = int(std::trunc(scroll / spacing));
    // A point drawn at its rest position plus twice its displacement, raised by m.
    auto px = [&](const SpringPoint& p) { return p.RestX + 2 * (p.X - p.RestX); };
    auto py = [&](const SpringPoint& p) { return p.RestY + 2 * (p.Y - p.RestY) - m; };
    for (int k = 0; k < rows; k++) {
        // The double remainder keeps the row in range for a negative scroll too: s = -1 with 20
        // rows gives 19.
        const int i = ((s + k) % rows + rows) % rows;
        for (int j = 0; j < cols; j++) {
            const SpringPoint& p = At(i, j);
            // Each point draws just its right and lower segments, so shared ones are not drawn
            // twice.
            if (j + 1 < cols) {
                const SpringPoint& q = At(i, j + 1);
                shapes::DrawLine(dst, c, px(p), py(p), px(q), py(q), 1);
            }
            if (k + 1 < rows) {
                const SpringPoint& q = At(((s + k + 1) % rows + rows) % rows, j);
                // Ends one spacing below the upper point's rest row, so the
                // segment into a wrapped row still runs downwards.
                shapes::DrawLine(dst, c, px(p), py(p), px(q), p.RestY + spacing + 2 * (q.Y - q.RestY) - m, 1);
            }
        }
    }
}

void WarpGrid::DrawWithPulse(drovik::Image* dst, shapes::RGBA c, double scroll, double pulse) const {
    if (pulse > 0.01) {
        // Capped before the cast so that bright channels do not wrap: at pulse 1, 230 becomes 255.
        // Alpha is left alone.
        auto lift = [&](uint8_t ch) { return uint8_t(std::min(255.0, std::trunc(ch + 50 * pulse))); };
        c = shapes::RGBA{lift(c.R), lift(c.G), lift(c.B), c.A};
    }
    Draw(dst, c, scroll);
}

void WarpGrid::DrawSimple(drovik::Image* dst, shapes::RGBA c, double scroll) const {
    const double w = cols * spacing, h = rows * spacing;
    for (double x = 0; x < w; x += spacing) shapes::DrawLine(dst, c, x, 0, x, h, 1);
    for (int k = 0;; k++) {
        // Rows scrolled off the top are skipped: at scroll 130 and spacing 60, k = 0 to 2 give
        // negative y and the first line drawn is k = 3 at 50.
        const double y = -scroll + k * spacing;
        if (y >= h) break;
        if (y >= 0) shapes::DrawLine(dst, c, 0, y, w, y, 1);
    }
}

}  // namespace hw::grid
