#pragma once

// Text faces, shaping results and multi-line layout. The package draws
// nothing itself: callers draw each glyph image where layout puts it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drovik {
class Image;
}

namespace drovik::text {

using Direction = int;
inline constexpr Direction DirectionLeftToRight = 0;
inline constexpr Direction DirectionRightToLeft = 1;
inline constexpr Direction DirectionTopToBottomAndLeftToRight = 2;
inline constexpr Direction DirectionTopToBottomAndRightToLeft = 3;
inline bool isHorizontal(Direction d) { return d == 0 || d == 1; }

// Descents are positive distances.
struct Metrics {
    double HLineGap = 0, HAscent = 0, HDescent = 0;
    double VLineGap = 0, VAscent = 0, VDescent = 0;
    double XHeight = 0, CapHeight = 0;
};

// An OpenType tag, first letter in the highest byte.
struct Tag {
    uint32_t v = 0;
    static constexpr Tag Make(char a, char b, char c, char d) {
        return Tag{(uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                   uint32_t(uint8_t(d))};
    }
    std::string String() const {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    friend bool operator==(Tag, Tag) = default;
};

// Anti-aliased white coverage of one glyph, premultiplied RGBA, as rendered
// before it becomes an engine image.
struct GlyphImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pix;
};

struct Glyph {
    int64_t StartIndexInBytes = 0;
    int64_t EndIndexInBytes = 0;
    uint32_t GID = 0;
    std::shared_ptr<drovik::Image> Image;  // empty for a glyph without a visible outline
    double X = 0, Y = 0;
    double OriginX = 0, OriginY = 0;
    double OriginOffsetX = 0, OriginOffsetY = 0;
};

class Face {
public:
    virtual ~Face() = default;
    virtual text::Metrics Metrics() = 0;
    virtual double advance(std::string_view text) = 0;
    virtual void appendGlyphsForLine(std::vector<Glyph>& glyphs, std::string_view line, int64_t indexOffset,
                                     double originX, double originY) = 0;
    virtual Direction direction() const = 0;
};

using Align = int;
inline constexpr Align AlignStart = 0;
inline constexpr Align AlignCenter = 1;
inline constexpr Align AlignEnd = 2;

struct LayoutOptions {
    double LineSpacing = 0;
    Align PrimaryAlign = AlignStart;
    Align SecondaryAlign = AlignStart;
};

void AppendGlyphs(std::vector<Glyph>& glyphs, std::string_view text, Face& face, const LayoutOptions* options);
std::pair<double, double> Measure(std::string_view text, Face& face, double lineSpacing);
double Advance(std::string_view text, Face& face);
std::string_view TrimTailingLineBreak(std::string_view text);
// Each line keeps its line break.
std::vector<std::string_view> Lines(std::string_view text);

// The engine's update tick, the clock of the caches; the host installs it.
using TickFunc = int64_t (*)();
void SetTickSource(TickFunc f);
int64_t currentTick();

}  // namespace drovik::text
