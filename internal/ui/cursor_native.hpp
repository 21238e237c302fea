#pragma once

// The cursors rendered once on the CPU into 64 by 64 images that the host
// can install as the system's own mouse cursor.

#include <cstdint>
#include <vector>

#include "fork/drovik/internal/winsys/winsys.hpp"
#include "internal/ui/cursor_strokes.hpp"

namespace hw::input {

struct NativeCursor {
    const drovik::winsys::Image* Image = nullptr;  // non-premultiplied RGBA, 64 by 64
    int HotX = 0, HotY = 0;                         // in image pixels
    bool OK = false;
};

// Styles 1 to 5 (the selectable image when selectable is set); no image for
// any other style. The six images are built together on the first request.
NativeCursor PlatformCursorImage(int style, bool selectable);

// The CPU canvas of a native cursor: non-premultiplied RGBA of 256 by 256
// pixels, every reference coordinate, radius and width multiplied by 4.
class cursorRaster final : public cursorPen {
public:
    static constexpr int Size = 256;
    static constexpr double Scale = 4;

    cursorRaster() : pix(Size * Size * 4, 0) {}

    void line(RGBA c, double x1, double y1, double x2, double y2, double width) override;
    void ring(RGBA c, double cx, double cy, double radius, double width) override;
    void disc(RGBA c, double cx, double cy, double radius) override;
    void triangle(RGBA c, double x1, double y1, double x2, double y2, double x3, double y3) override;

    const std::vector<uint8_t>& Pixels() const { return pix; }
    RGBA At(int x, int y) const;

private:
    template <class Inside>
    void paint(RGBA c, double left, double top, double right, double bottom, Inside inside);

    std::vector<uint8_t> pix;
};

// Straight-alpha source-over in integers.
RGBA blendNRGBA(RGBA dst, RGBA src);
// Distance from p to the segment a-b (to a when the segment has no length).
double pointSegmentDistance(double px, double py, double ax, double ay, double bx, double by);
// The 256 by 256 raster reduced to 64 by 64 with a Catmull-Rom filter.
drovik::winsys::Image reduceCursorRaster(const cursorRaster& r);

}  // namespace hw::input
