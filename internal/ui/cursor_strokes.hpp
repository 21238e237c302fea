#pragma once

// The strokes of every cursor, written once against a pen: the software
// cursors hand in a pen over the shape primitives, the native images one
// over the CPU raster.

#include "internal/draw/primitives.hpp"

namespace hw::input {

using RGBA = shapes::RGBA;

class cursorPen {
public:
    virtual ~cursorPen() = default;
    virtual void line(RGBA c, double x1, double y1, double x2, double y2, double width) = 0;
    virtual void ring(RGBA c, double cx, double cy, double radius, double width) = 0;
    virtual void disc(RGBA c, double cx, double cy, double radius) = 0;
    virtual void triangle(RGBA c, double x1, double y1, double x2, double y2, double x3, double y3) = 0;
};

// Styles 1 to 5 with their hot spot at (x, y); other styles draw nothing.
void drawCursorStyle(cursorPen& pen, int style, double x, double y, double pulse);

struct selectableCursorVisual {
    double alpha;
    double halfSize;
};
// The pulse clamped into 0 to 1: alpha 205 to 255, half size 17 to 15.
selectableCursorVisual selectableCursorVisualState(double pulse);
void drawSelectableCursorState(cursorPen& pen, double x, double y, double pulse, bool centreMarker);

}  // namespace hw::input
