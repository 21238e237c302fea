#pragma once

// The placement preview's synergy lines: which towers a tower of a type would
// join at a point, as the lines the battlefield draws. Reads the World only
// and writes into the caller's storage, so a frame allocates nothing.

#include <cstddef>
#include <span>
#include <string_view>

#include "internal/data/ids.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

struct World;

struct synergyPreviewLine {
    geom::Vec2 From, To;
    data::Color Color;  // the synergy's colour at alpha 40
};

// Pairs give one line to each partner in reach, trios the triangle of each
// partner pair in reach of the point and of each other; groups none. In the
// maze the point snaps to its cell's centre first. Lines beyond the storage
// are left out. Returns the number written.
size_t synergyPreviewLines(const World& s, std::string_view type, geom::Vec2 at, std::span<synergyPreviewLine> out);

}  // namespace hw::gameplay
