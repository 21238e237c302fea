/*
 * Draws interface text but leaves out lines wholly outside a vertical band. The wrapped variants
 * hand walkWrappedText a callback that places line i at y + i * lh, and return the height it
 * reports. Skipped lines count in that height, so scrolling does not change it.
 */
#include "internal/scenes/gameplay/hud/clipped_text.hpp"

#include <algorithm>

namespace hw::gameplay::hud {

double clippedLineHeight(double size) { return size > 0 ? ui::TextHeight(size) : 1.2 * size; }

void drawUITextClipped(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y, double size,
                       double bandTop, double bandBottom) {
    // Tests whole lines: with a height of 12 and a band starting at 100, y = 88 is skipped and y =
    // 89 is drawn in full.
    if (dst == nullptr || bandTop >= y + clippedLineHeight(size) || y >= bandBottom) return;
    ui::drawUITextTwinned(dst, text, c, double(int64_t(x)), double(int64_t(y)), size);
}

double drawUITextWrappedClipped(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y,
                                double width, double size, double bandTop, double bandBottom) {
    const double lh = clippedLineHeight(size);
    return walkWrappedText(
        text, 0,
        [&](std::string_view l, int i, bool) { drawUITextClipped(dst, l, c, x, y + i * lh, size, bandTop, bandBottom); },
        width, size);
}

double drawUITextWrappedMaxLinesClipped(drovik::Image* dst, std::string_view text, ui::RGBA c, int maxLines,
                                        double x, double y, double width, double size, double bandTop,
                                        double bandBottom) {
    if (text.empty() || maxLines < 1) return 0;
    const double lh = clippedLineHeight(size);
    return walkWrappedText(
        text, maxLines,
        [&](std::string_view l, int i, bool more) {
            const double ly = y + i * lh;
            drawUITextClipped(dst, l, c, x, ly, size, bandTop, bandBottom);
            if (i == maxLines - 1 && more) {
                const double dots = ui::MeasureText("...", size).first;
                // Dots that would pass the right edge move left over the line's end: at width 200,
                // a line of 195 and dots of 10 give x + 190, not x + 198.
                const double ex = std::min(x + ui::MeasureText(l, size).first + 3, x + width - dots);
                drawUITextClipped(dst, "...", c, ex, ly, size, bandTop, bandBottom);
            }
        },
        width, size);
}

}  // namespace hw::gameplay::hud
