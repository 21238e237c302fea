#pragma once

// The vertex layout every layer of the draw pipeline agrees on, the quad
// builders with destination snapping, and texture sizes.

#include <array>
#include <concepts>
#include <cstddef>
#include <ranges>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <emmintrin.h>

namespace drovik::graphics {

// Destination x, y; source x, y; colour r, g, b, a; four custom values.
inline constexpr int VertexFloatCount = 12;
// The same without the custom values, for draws whose shader never reads
// them: a third fewer bytes to write and to hand to the device.
inline constexpr int ShortVertexFloatCount = 8;
inline constexpr std::int64_t MaxVerticesCount = 4294967295LL;
inline constexpr std::int64_t MaxVertexFloatsCount = VertexFloatCount * MaxVerticesCount;
inline constexpr int ShaderSrcImageCount = 4;
inline constexpr int PreservedUniformDwordCount = 46;

inline constexpr std::array<std::uint32_t, 6> QuadIndicesArray{0, 1, 2, 1, 2, 3};
inline constexpr std::span<const std::uint32_t> QuadIndices{QuadIndicesArray};

// The vertices of a draw: a caller's array, or a writer that puts them
// where the draw is recorded. A batch that keeps each item small writes its
// vertices once, into the recorded frame, instead of into an array of its
// own that is then read back from memory.
// One vertex's three lanes of four floats; streamed stores go around the
// caches (the caller fences).
// A short vertex drops the custom lane.
template <bool Stream, bool Short = false>
inline void StoreVertex(float* out, __m128 p, __m128 c, __m128 u) {
    if constexpr (Stream) {
        _mm_stream_ps(out, p);
        _mm_stream_ps(out + 4, c);
        if constexpr (!Short) _mm_stream_ps(out + 8, u);
    } else {
        _mm_storeu_ps(out, p);
        _mm_storeu_ps(out + 4, c);
        if constexpr (!Short) _mm_storeu_ps(out + 8, u);
    }
}

// A vertex colour's r, g, b lanes multiplied by its alpha where premultiply
// is set, then the whole colour by scale.
inline __m128 ScaleVertexColour(__m128 c, __m128 premultiply, __m128 scale) {
    const __m128 a = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
    c = _mm_or_ps(_mm_and_ps(premultiply, _mm_mul_ps(a, c)), _mm_andnot_ps(premultiply, c));
    return _mm_mul_ps(c, scale);
}

// The shift added to the lanes it moves. Masked, not added as zero: adding
// zero would turn -0 into +0.
inline __m128 MoveVertexLanes(__m128 p, __m128 lanes, __m128 move) {
    return _mm_or_ps(_mm_and_ps(lanes, _mm_add_ps(p, move)), _mm_andnot_ps(lanes, p));
}

// What the layer that records a draw still does to each vertex, applied by
// the writer as it puts the vertex down, so a batch's vertices are written
// once, finished, instead of written and then read back to be finished.
// Each step is the same float operation in the same order as the recording
// layer's own pass over an array, so the result is bit for bit the same;
// the default finish leaves a vertex as it was written.
struct VertexFinish {
    __m128 origin = _mm_setzero_ps();       // taken from destination and source
    __m128 premultiply = _mm_setzero_ps();  // r, g, b lanes multiplied by alpha
    __m128 scale = _mm_set1_ps(1);          // colour factor
    __m128 keepCustom = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 moveLanes = _mm_setzero_ps();  // the lanes the shift adds to
    __m128 move = _mm_setzero_ps();
    __m128 texels = _mm_set1_ps(1);  // divides position and source
    // The steps that would change something; the others are skipped.
    bool subtractOrigin = false, scaleColour = false, moved = false, divide = false;
    bool stream = false;  // stores go around the caches; the caller fences
    // Floats from one vertex to the next: VertexFloatCount, or
    // ShortVertexFloatCount where the custom lane is left out.
    size_t stride = VertexFloatCount;
    // The draw's other work, for a writer that spreads its vertices to run
    // on the calling thread meanwhile; set only for a source that takes it.
    void (*alongside)(void*) = nullptr;
    void* alongsideJob = nullptr;

    // One vertex: position and source, colour, custom values.
    void put(float* out, __m128 p, __m128 c, __m128 u) const { putColoured(out, p, colour(c), u); }

    // The colour step alone: vertices that share a colour have it finished
    // once and go down through putColoured.
    __m128 colour(__m128 c) const { return scaleColour ? ScaleVertexColour(c, premultiply, scale) : c; }
    // put for a colour that colour() has finished.
    void putColoured(float* out, __m128 p, __m128 c, __m128 u) const {
        if (subtractOrigin) p = _mm_sub_ps(p, origin);
        u = _mm_and_ps(u, keepCustom);
        if (moved) p = MoveVertexLanes(p, moveLanes, move);
        if (divide) p = _mm_div_ps(p, texels);
        const bool full = stride == VertexFloatCount;
        if (stream)
            full ? StoreVertex<true>(out, p, c, u) : StoreVertex<true, true>(out, p, c, u);
        else
            full ? StoreVertex<false>(out, p, c, u) : StoreVertex<false, true>(out, p, c, u);
    }
    // putColoured for a vertex whose source lanes are never -0 or NaN (a
    // texel's 1, a texture size, +0). A fixed finish then adds the shift to
    // every lane, +0 where it moves none, which leaves such a value as it was.
    void putColouredPlainSource(float* out, __m128 p, __m128 c, __m128 u) const { putColoured(out, p, c, u); }

    // Calls body with this finish, or with one whose steps are fixed when it
    // is built, so a writer's loop over thousands of vertices does not test
    // them at each one. A finish that takes the origin is rare and keeps its
    // tests.
    template <class Body>
    void dispatch(Body&& body) const;
};

// A finish with no origin, its other steps fixed: the same float operations
// as VertexFinish::put, in the same order.
template <bool Scale, bool Moved, bool Divide, bool Stream, bool Short = false>
struct FixedVertexFinish {
    static constexpr size_t stride = Short ? ShortVertexFloatCount : VertexFloatCount;
    __m128 premultiply, scale, keepCustom, moveLanes, move, texels;

    __m128 laneMove;  // the shift where it moves, +0 elsewhere

    explicit FixedVertexFinish(const VertexFinish& f)
        : premultiply(f.premultiply),
          scale(f.scale),
          keepCustom(f.keepCustom),
          moveLanes(f.moveLanes),
          move(f.move),
          texels(f.texels),
          laneMove(_mm_and_ps(f.moveLanes, f.move)) {}

    void put(float* out, __m128 p, __m128 c, __m128 u) const { putColoured(out, p, colour(c), u); }
    __m128 colour(__m128 c) const {
        if constexpr (Scale) c = ScaleVertexColour(c, premultiply, scale);
        return c;
    }
    void putColoured(float* out, __m128 p, __m128 c, __m128 u) const {
        u = _mm_and_ps(u, keepCustom);
        if constexpr (Moved) p = MoveVertexLanes(p, moveLanes, move);
        if constexpr (Divide) p = _mm_div_ps(p, texels);
        StoreVertex<Stream, Short>(out, p, c, u);
    }
    void putColouredPlainSource(float* out, __m128 p, __m128 c, __m128 u) const {
        u = _mm_and_ps(u, keepCustom);
        if constexpr (Moved) p = _mm_add_ps(p, laneMove);
        if constexpr (Divide) p = _mm_div_ps(p, texels);
        StoreVertex<Stream, Short>(out, p, c, u);
    }
};

template <class Body>
void VertexFinish::dispatch(Body&& body) const {
    // A division without the shift never comes from the queue.
    if (subtractOrigin || (divide && !moved)) return body(*this);
    auto fixed = [&]<bool Moved, bool Divide>() {
        auto go = [&]<bool Scale>() {
            const bool full = stride == VertexFloatCount;
            if (stream && full)
                body(FixedVertexFinish<Scale, Moved, Divide, true>(*this));
            else if (full)
                body(FixedVertexFinish<Scale, Moved, Divide, false>(*this));
            else if (stream)
                body(FixedVertexFinish<Scale, Moved, Divide, true, true>(*this));
            else
                body(FixedVertexFinish<Scale, Moved, Divide, false, true>(*this));
        };
        if (scaleColour)
            go.template operator()<true>();
        else
            go.template operator()<false>();
    };
    if (divide)
        fixed.template operator()<true, true>();
    else if (moved)
        fixed.template operator()<true, false>();
    else
        fixed.template operator()<false, false>();
}

struct VertexSource {
    // Writes the whole vertices [first, first + n) to out, finish.stride
    // floats each, every one through finish.put.
    using Writer = void (*)(const void* ctx, size_t first, size_t n, float* out, const VertexFinish& finish);

    VertexSource() = default;
    // Any array of floats: a span, a vector, a std::array.
    template <class R>
        requires std::ranges::contiguous_range<const R&> &&
                 std::same_as<std::ranges::range_value_t<const R&>, float>
    VertexSource(const R& vs) : data(std::ranges::data(vs)), floats(std::ranges::size(vs)) {}
    VertexSource(size_t vertices, Writer w, const void* c)
        : floats(vertices * VertexFloatCount), writer(w), ctx(c) {}

    size_t size() const { return floats; }
    bool empty() const { return floats == 0; }
    // Writes all of them to out (floats long); an array is copied.
    void writeTo(float* out) const;

    const float* data = nullptr;  // the array, when there is one
    size_t floats = 0;
    Writer writer = nullptr;
    const void* ctx = nullptr;
    // The writer runs finish.alongside, once, on the calling thread, as the
    // other threads start on the vertices.
    bool takesAlongside = false;
};

// The indices of a draw. Where they are the first runs of a RepeatedIndices
// table, the pattern's length and step come along, so the layer that
// records the draw writes the pattern on from registers instead of reading
// the whole table.
struct IndexSource : std::span<const std::uint32_t> {
    IndexSource() = default;
    template <class... A>
        requires std::constructible_from<std::span<const std::uint32_t>, A&&...>
    IndexSource(A&&... a) : std::span<const std::uint32_t>(std::forward<A>(a)...) {}
    IndexSource(std::span<const std::uint32_t> is, size_t period, std::uint32_t step)
        : std::span<const std::uint32_t>(is), period(period), step(step) {}

    // Index i + period is index i + step; 0 when nothing is known.
    size_t period = 0;
    std::uint32_t step = 0;
};

// A table of indices that repeats one pattern over runs of vertices: run r
// holds the pattern plus r * stride. It is written once and never changed,
// so a draw of its first runs is checked against its vertices from the
// pattern alone, not index by index.
class RepeatedIndices {
public:
    RepeatedIndices() = default;
    RepeatedIndices(std::span<const std::uint32_t> pattern, std::uint32_t stride, size_t runs);

    size_t runs() const { return runCount; }
    size_t patternSize() const { return period; }
    size_t size() const { return table.size(); }
    // The indices of the first n runs (at most runs()).
    std::span<const std::uint32_t> first(size_t n) const { return std::span(table).first(n * period); }
    // The same, telling the pattern.
    IndexSource source(size_t n) const { return {first(n), period, step}; }
    // The largest index of the first n runs, n > 0.
    std::uint64_t top(size_t n) const { return std::uint64_t(n - 1) * step + patternTop; }

private:
    std::vector<std::uint32_t> table;
    size_t period = 0, runCount = 0;
    std::uint32_t step = 0, patternTop = 0;
};

// Snaps a destination coordinate to a pixel edge, 5/16 or 11/16 across, or
// the next edge, never the pixel centre, so sprite edges stay stable.
float adjustDestinationPixel(float x);

void QuadVerticesFromSrcAndMatrix(std::span<float> dst, float sx0, float sy0, float sx1, float sy1, float a,
                                  float b, float c, float d, float tx, float ty, float cr, float cg, float cb,
                                  float ca);
void QuadVerticesFromDstAndSrc(std::span<float> dst, float dx0, float dy0, float dx1, float dy1, float sx0,
                               float sy0, float sx1, float sy1, float cr, float cg, float cb, float ca);

// 16 below 16, else the next power of two.
int InternalImageSize(int x);

}  // namespace drovik::graphics
