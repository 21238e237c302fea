#pragma once

// Face sources (one parsed font with its caches) and the faces that callers
// describe over them.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/text/v2/text.hpp"
#include "internal/core/error.hpp"

namespace drovik::text {

struct Metadata {
    std::string Family;
    uint8_t Style = 0;  // 0 normal, 1 italic
    float Weight = 400;
    float Stretch = 1;
};

// One outline segment in font units, or in pixels once scaled.
struct segment {
    enum Op : uint8_t { MoveTo, LineTo, QuadTo, CubicTo } op = MoveTo;
    float pts[3][2] = {};
    int points() const { return op == QuadTo ? 2 : op == CubicTo ? 3 : 1; }
};

// Bounds in 26.6: min x, min y, max x, max y.
struct fixedBounds {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
fixedBounds segmentsToBounds(const std::vector<segment>& segs);

// The glyph's coverage at sub-pixel offset (sx, sy) in 26.6; null when the
// outline is empty or has no extent.
std::shared_ptr<const GlyphImage> segmentsToPixels(const std::vector<segment>& segs, fixedBounds b, int sx, int sy);
// The same coverage as an engine image.
std::shared_ptr<drovik::Image> segmentsToImage(const std::vector<segment>& segs, fixedBounds b, int sx, int sy);

// One shaped glyph, positions in 26.6 (y up, as the shaper gives them):
// what drawing a shaped line reads, in one cache line.
struct glyph {
    uint32_t gid = 0;
    int32_t xAdvance = 0, yAdvance = 0, xOffset = 0, yOffset = 0;
    fixedBounds bounds;
    // The glyph image entry this glyph was drawn with last and that
    // image's sub-pixel step (-1: none kept), so that drawing the line
    // again looks nothing up. Read and written under the source's
    // glyph-image lock; they count only while the line's imageGeneration
    // equals the source's.
    mutable int32_t imageStep = -1;
    mutable void* imageEntry = nullptr;
    int64_t startIndex = 0, endIndex = 0;
};
static_assert(sizeof(glyph) <= 64);

struct shapedRun {
    int32_t advance = 0;  // 26.6
    int32_t size = 0;     // the size it was shaped at, 26.6
    bool rightToLeft = false;
    size_t firstGlyph = 0, glyphCount = 0;
};

struct shapedOutput {
    std::vector<shapedRun> outputs;
    std::vector<glyph> glyphs;
    // Each glyph's outline in pixels (y down, from the glyph origin), or
    // null; read only when an image is rendered.
    std::vector<std::shared_ptr<const std::vector<segment>>> scaledSegments;
    // The source's image generation the glyphs' kept entries belong to
    // (under the glyph-image lock).
    mutable uint64_t imageGeneration = 0;
};

class FlowTextFace;

class FlowTextFaceSource : public std::enable_shared_from_this<FlowTextFaceSource> {
public:
    FlowTextFaceSource(const FlowTextFaceSource&) = delete;
    FlowTextFaceSource& operator=(const FlowTextFaceSource&) = delete;
    ~FlowTextFaceSource();

    text::Metadata Metadata() const;
    void* UnsafeInternal();  // the FreeType face

    // Package-internal.
    std::shared_ptr<const shapedOutput> shape(std::string_view text, FlowTextFace& face);
    text::Metrics unscaledMetrics(double& unitsPerEm);
    // Appends one Glyph per shaped glyph of a line shaped by this source for
    // face, the pen starting at the origin (pixels); the glyph images come
    // from the face size's cache, all under one hold of its lock.
    void appendGlyphs(std::vector<Glyph>& glyphs, const shapedOutput& line, FlowTextFace& face, int64_t indexOffset,
                      double originX, double originY);
    void trimMemory();
    size_t outputCacheSize();
    uint64_t id() const { return serial; }  // never shared by two sources of one run

    struct impl;

private:
    friend hw::Result<std::shared_ptr<FlowTextFaceSource>> NewFlowTextFaceSource(std::span<const uint8_t> data);
    FlowTextFaceSource();
    std::unique_ptr<impl> p;
    uint64_t serial = 0;
};

// Parses one font from its first byte. The bytes are copied.
hw::Result<std::shared_ptr<FlowTextFaceSource>> NewFlowTextFaceSource(std::span<const uint8_t> data);

// Empties every live source's caches; the graphics-memory trim hook.
void trimFlowTextFaceSourceMemory();

// Texts inside this buffer are short-lived and never keyed by reference.
void RegisterTransientStringArena(std::span<const char> arena);
bool isTransientString(std::string_view text);

class FlowTextFace final : public Face {
public:
    std::shared_ptr<FlowTextFaceSource> Source;
    text::Direction Direction = DirectionLeftToRight;
    double Size = 0;
    std::string Language;  // BCP 47
    std::string Script;    // ISO 15924; empty derives it from Language

    void SetVariation(Tag tag, float value);
    void RemoveVariation(Tag tag);
    void SetFeature(Tag tag, uint32_t value);
    void RemoveFeature(Tag tag);

    text::Metrics Metrics() override;
    double advance(std::string_view text) override;
    void appendGlyphsForLine(std::vector<Glyph>& glyphs, std::string_view line, int64_t indexOffset, double originX,
                             double originY) override;
    text::Direction direction() const override { return Direction; }

    // Package-internal.
    const std::string& variationsString();
    const std::string& featuresString();
    const std::vector<std::pair<Tag, float>>& variations() const { return vars; }
    const std::vector<std::pair<Tag, uint32_t>>& features() const { return feats; }
    int glyphVariationCount();

private:
    const shapedOutput& shaped(std::string_view text);

    std::vector<std::pair<Tag, float>> vars;
    std::vector<std::pair<Tag, uint32_t>> feats;
    std::string varsStr, featsStr;
    // The line shaped last: layout asks for a line's advance and then for
    // its glyphs. Reused only within the tick it was shaped in (the shaping
    // cache ages its entries by tick) and while every setting it was shaped
    // with holds; the variation and feature setters forget it.
    struct shapedLine {
        std::shared_ptr<const shapedOutput> out;
        bool reusable = false;
        uint64_t source = 0;
        int64_t tick = 0;
        text::Direction direction = 0;
        uint64_t sizeBits = 0;
        std::string language, script;
        uint16_t length = 0;
        std::array<char, 128> text{};
    } last;
};

uint64_t sizeKey(double size);
// The ISO 15924 code of a BCP 47 tag's script: the one it names, else its
// language's most likely one (by its region where that differs), else "Zzzz".
std::string likelyScript(std::string_view tag);
// The language tag the shaper is given for a face's Language, as the shaper
// reads it back; empty when it is given none.
std::string shapingLanguageForTesting(std::string_view language);

}  // namespace drovik::text
