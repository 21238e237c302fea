#pragma once

// Integer rectangles in pixels: Min inclusive, Max exclusive.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

namespace drovik {

struct Point {
    int X = 0, Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rectangle {
    Point Min, Max;

    static constexpr Rectangle Rect(int x0, int y0, int x1, int y1) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        return Rectangle{{x0, y0}, {x1, y1}};
    }
    int Dx() const { return Max.X - Min.X; }
    int Dy() const { return Max.Y - Min.Y; }
    bool Empty() const { return Min.X >= Max.X || Min.Y >= Max.Y; }
    Rectangle Add(Point p) const { return {{Min.X + p.X, Min.Y + p.Y}, {Max.X + p.X, Max.Y + p.Y}}; }
    Rectangle Sub(Point p) const { return {{Min.X - p.X, Min.Y - p.Y}, {Max.X - p.X, Max.Y - p.Y}}; }
    // The intersection; the zero rectangle when they do not overlap.
    Rectangle Intersect(const Rectangle& s) const {
        Rectangle r{{std::max(Min.X, s.Min.X), std::max(Min.Y, s.Min.Y)},
                    {std::min(Max.X, s.Max.X), std::min(Max.Y, s.Max.Y)}};
        if (r.Empty()) return {};
        return r;
    }
    // The smallest rectangle holding both; an empty operand yields the other.
    Rectangle Union(const Rectangle& s) const {
        if (Empty()) return s;
        if (s.Empty()) return *this;
        return {{std::min(Min.X, s.Min.X), std::min(Min.Y, s.Min.Y)},
                {std::max(Max.X, s.Max.X), std::max(Max.Y, s.Max.Y)}};
    }
    // Whether every point of this lies in s (an empty rectangle lies anywhere).
    bool In(const Rectangle& s) const {
        if (Empty()) return true;
        return s.Min.X <= Min.X && Max.X <= s.Max.X && s.Min.Y <= Min.Y && Max.Y <= s.Max.Y;
    }
    bool Contains(Point p) const { return Min.X <= p.X && p.X < Max.X && Min.Y <= p.Y && p.Y < Max.Y; }
    // "(x0,y0)-(x1,y1)"
    std::string String() const {
        return "(" + std::to_string(Min.X) + "," + std::to_string(Min.Y) + ")-(" + std::to_string(Max.X) + "," +
               std::to_string(Max.Y) + ")";
    }
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

inline void PrintTo(const Rectangle& r, std::ostream* os) { *os << r.String(); }

}  // namespace drovik
