#pragma once

// The shape numbers that tower and enemy definitions, particles and ARIA
// abilities store; the whole game draws its bodies and icons by them.

namespace hw::shapetype {

using ShapeType = int;

inline constexpr ShapeType Triangle = 0, Square = 1, Pentagon = 2, Hexagon = 3, Heptagon = 4, Star = 5,
                           Circle = 6, Diamond = 7, Rectangle = 8, Airfoil = 9, Octagon = 10, Cross = 11,
                           TeslaCoil = 12, Lens = 13, WaveEmitter = 14, Fang = 15, Hangar = 16, Crescent = 17,
                           Bomber = 18, Blimp = 19, Hive = 20, Chevron = 21, Sentinel = 22,
                           // Hero shapes.
                           Baton = 23, Snowflake = 24, Crosshair = 25, Amplifier = 26, Maelstrom = 27,
                           // ARIA ability icons.
                           IconFortissimo = 28, IconDaCapo = 29, IconFermata = 30, IconSforzando = 31,
                           IconDissonance = 32, IconReprise = 33;

}  // namespace hw::shapetype
