#pragma once

// Every tower, enemy, hero, particle and ARIA ability is drawn as one of
// the numbered shapes of shapetype, filled or as an outline.

#include <span>

#include "internal/draw/primitives.hpp"
#include "internal/shapetype/shapetype.hpp"

namespace hw::shapes {

using shapetype::ShapeType;

// Draws the shape centred at (x, y) with size (radius) r; the filled form
// ignores width, the icons use it as their stroke. Unknown types draw nothing.
void DrawShape(drovik::Image* dst, ShapeType t, RGBA c, bool filled, double x, double y, double r,
               double rotation, double width);

// One layer of a shape drawn several times over at one turn.
struct ShapeLayer {
    RGBA c;
    bool filled = false;
    double r = 0, width = 0;
};
// The layers in order, each as DrawShape draws it; a polygon's or a star's
// corners are worked out once for them all.
void DrawShapeLayers(drovik::Image* dst, ShapeType t, double x, double y, double rotation,
                     std::span<const ShapeLayer> layers);

// Three layers, outermost first: the glow colour at alpha 35 and 60, then the
// core colour. The glow colour's own alpha is not used.
void DrawGlowShape(drovik::Image* dst, ShapeType t, RGBA core, bool filled, double x, double y, double r,
                   double rotation, RGBA glow);

#define HW_SHAPES_NAMED(Name)                                                                                 \
    void Draw##Name##Filled(drovik::Image* dst, RGBA c, double x, double y, double r, double rotation);     \
    void Draw##Name##Outline(drovik::Image* dst, RGBA c, double x, double y, double r, double rotation,     \
                             double width);
HW_SHAPES_NAMED(Airfoil)
HW_SHAPES_NAMED(Cross)
HW_SHAPES_NAMED(TeslaCoil)
HW_SHAPES_NAMED(Lens)
HW_SHAPES_NAMED(WaveEmitter)
HW_SHAPES_NAMED(Fang)
HW_SHAPES_NAMED(Hangar)
HW_SHAPES_NAMED(Crescent)
HW_SHAPES_NAMED(Bomber)
HW_SHAPES_NAMED(Blimp)
HW_SHAPES_NAMED(Hive)
HW_SHAPES_NAMED(Chevron)
HW_SHAPES_NAMED(Sentinel)
HW_SHAPES_NAMED(Baton)
HW_SHAPES_NAMED(Snowflake)
HW_SHAPES_NAMED(Crosshair)
HW_SHAPES_NAMED(Amplifier)
HW_SHAPES_NAMED(Maelstrom)
#undef HW_SHAPES_NAMED

}  // namespace hw::shapes
