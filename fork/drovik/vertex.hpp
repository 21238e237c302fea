#pragma once

// The vertex of a triangle draw, shared by every image and driver.

namespace drovik {

// One vertex of a triangle draw.
struct Vertex {
    float DstX = 0, DstY = 0;
    float SrcX = 0, SrcY = 0;
    float ColorR = 0, ColorG = 0, ColorB = 0, ColorA = 0;
    float Custom0 = 0, Custom1 = 0, Custom2 = 0, Custom3 = 0;
};

}  // namespace drovik
