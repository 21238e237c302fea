#pragma once

// Wrapped UI text that is measured and drawn by one walk, line by line,
// skipping the lines outside a vertical band: the chips and tooltips of the
// selected tower draw their descriptions in clipped or scrolled areas and
// must measure them exactly as they draw them. Nothing is cached or built.

#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

// 1.2 x the scaled size.
double clippedLineHeight(double size);

// Wraps the text to the width at the size and calls line(text, index, more)
// for every produced line; more: text was left over after this line. A
// limit below 1 means no limit. Returns lines x line height.
template <class LineFn>
double walkWrappedText(std::string_view text, int maxLines, LineFn&& line, double width, double size);

// One line at (x, y), unless wholly outside [bandTop, bandBottom).
void drawUITextClipped(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y, double size,
                       double bandTop, double bandBottom);
double drawUITextWrappedClipped(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y,
                                double width, double size, double bandTop, double bandBottom);
// At most maxLines; the last followed by "..." when text was cut off.
double drawUITextWrappedMaxLinesClipped(drovik::Image* dst, std::string_view text, ui::RGBA c, int maxLines,
                                        double x, double y, double width, double size, double bandTop,
                                        double bandBottom);

template <class LineFn>
double walkWrappedText(std::string_view text, int maxLines, LineFn&& line, double width, double size) {
    if (text.empty() || width <= 0) return 0;
    const double space = ui::MeasureText(" ", size).first;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int emitted = 0;
    size_t lineStart = 0, lineEnd = 0;  // the current line's bytes; empty while lineEnd == lineStart
    bool lineHasWord = false;
    double lineW = 0;
    auto emit = [&](bool more) {
        line(text.substr(lineStart, lineEnd - lineStart), emitted, more);
        ++emitted;
        lineHasWord = false;
        lineW = 0;
        return maxLines >= 1 && emitted >= maxLines;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            ++i;
            if (lineHasWord && emit(i < text.size())) return emitted * clippedLineHeight(size);
            continue;
        }
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        const double w = ui::MeasureText(text.substr(start, i - start), size).first;
        if (lineHasWord && lineW + space + w > width) {
            if (emit(true)) return emitted * clippedLineHeight(size);
        }
        if (!lineHasWord) {
            lineStart = start;
            lineHasWord = true;
            lineW = w;
        } else {
            lineW += space + w;
        }
        lineEnd = i;
    }
    if (lineHasWord) emit(false);
    return emitted * clippedLineHeight(size);
}

}  // namespace hw::gameplay::hud
