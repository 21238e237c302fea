#pragma once

// A batch's vertices written on several threads as its draw is recorded:
// its own writer runs over blocks of the range, each block writing only its
// own vertices where they go, so the buffer holds what one thread writes.

#include <cstddef>
#include <cstdint>

#include "fork/drovik/image.hpp"

namespace hw::shapes {

// The threads a batch may spread its vertices over; none set: the caller's alone.
struct vertexSpread {
    using body = void (*)(void* job, int64_t start, int64_t end);
    // Runs b over [0, n) on the pool's threads and returns once all is done;
    // first(firstJob), when given, runs once on the calling thread meanwhile.
    void (*run)(void* pool, int64_t n, body b, void* job, void (*first)(void*), void* firstJob) = nullptr;
    void* pool = nullptr;
    // Fewer vertices than this are written by the caller alone: handing
    // them out would cost more than it spreads.
    static constexpr size_t fromVertices = 16384;
};

// What a spread draw's writer reads: the batch's writer and records. Held
// by the drawing call until its draw is recorded.
struct spreadSource {
    drovik::VertexSource::Writer writer = nullptr;
    const void* ctx = nullptr;
    vertexSpread spread;
};
void writeSpreadVertices(const void* source, size_t first, size_t n, float* out, const drovik::VertexFinish& finish);

// The source of `vertices` vertices that w writes from ctx, spread where it pays.
inline drovik::VertexSource spreadVertices(size_t vertices, drovik::VertexSource::Writer w, const void* ctx,
                                           const vertexSpread& s, spreadSource& held) {
    if (s.run == nullptr || vertices < vertexSpread::fromVertices) return drovik::VertexSource(vertices, w, ctx);
    held = {w, ctx, s};
    drovik::VertexSource source(vertices, writeSpreadVertices, &held);
    // The draw's indices are written on the calling thread as the helpers start.
    source.takesAlongside = true;
    return source;
}

}  // namespace hw::shapes
