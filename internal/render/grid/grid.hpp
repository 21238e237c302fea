#pragma once

// The battlefield's warp grid: a lattice of spring points that blasts, hits,
// beams and boss deaths push outwards and that springs back to rest. A calm
// grid is inactive and its update costs nothing.

#include <cstdint>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::grid {

struct SpringPoint {
    double X = 0, Y = 0;
    double RestX = 0, RestY = 0;
    double VelX = 0, VelY = 0;  // per second
};

class WarpGrid {
public:
    static constexpr double stiffness = 300;
    static constexpr double damping = 5;

    // The lattice at rest and inactive: width / spacing + 2 columns by
    // height / spacing + 2 rows, allocated once.
    WarpGrid(int64_t width, int64_t height, double spacing);

    void Reset();
    // Pushes the points whose rest position lies strictly within the radius
    // away from (x, y); activates the grid even when none does.
    void ApplyImpulse(double x, double y, double strength, double radius);
    void Update(double dt);

    void Draw(drovik::Image* dst, shapes::RGBA c, double scroll) const;
    void DrawWithPulse(drovik::Image* dst, shapes::RGBA c, double scroll, double pulse) const;
    void DrawSimple(drovik::Image* dst, shapes::RGBA c, double scroll) const;

    int Cols() const { return cols; }
    int Rows() const { return rows; }
    bool IsActive() const { return isActive; }
    const SpringPoint& At(int row, int col) const { return points[index(row, col)]; }
    SpringPoint& At(int row, int col) { return points[index(row, col)]; }

private:
    size_t index(int row, int col) const { return size_t(row) * size_t(cols) + size_t(col); }

    std::vector<SpringPoint> points;  // rows of cols points
    int cols = 0;
    int rows = 0;
    double spacing = 0;
    double invSpacing = 0;
    bool isActive = false;
};

}  // namespace hw::grid
