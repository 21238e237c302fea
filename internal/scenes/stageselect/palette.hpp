#pragma once

// The hub's colours. Its pages name each colour once here, so that their
// sources can share a unity unit.

#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

using RGBA = shapes::RGBA;

inline constexpr RGBA white{255, 255, 255, 255}, whiteC{255, 255, 255, 255}, cyan{0, 255, 255, 255},
    cyanC{0, 255, 255, 255}, magenta{255, 0, 255, 255}, magentaC{255, 0, 255, 255}, green{0, 255, 100, 255},
    greenC{0, 255, 100, 255}, orange{255, 150, 0, 255}, orangeC{255, 150, 0, 255}, red{255, 50, 50, 255},
    deleteRed{255, 50, 50, 255}, amber{255, 190, 60, 255}, yellow{255, 255, 0, 255}, lavender{180, 130, 255, 255},
    ariaBlue{80, 180, 255, 255}, crystalText{185, 240, 255, 255};

// The ROGUE pages' set, which they take with a using-directive; the colours
// it shares with the names above are the same objects, so both stay unambiguous.
namespace palette {
using stageselect::cyan, stageselect::magenta, stageselect::green, stageselect::yellow, stageselect::orange,
    stageselect::red, stageselect::lavender;
inline constexpr RGBA text{255, 255, 255, 255}, muted{255, 255, 255, 255}, deepOrange{255, 90, 0, 255},
    gold{255, 190, 60, 255}, violet{180, 100, 255, 255}, pink{255, 100, 200, 255};
}  // namespace palette

}  // namespace hw::stageselect
