#include "internal/draw/vertex_spread.hpp"

#include <emmintrin.h>

namespace hw::shapes {

namespace {

struct spreadJob {
    const spreadSource* source;
    size_t first;
    float* out;
    const drovik::VertexFinish* finish;
};

void writeBlock(void* job, int64_t start, int64_t end) {
    const auto& j = *static_cast<const spreadJob*>(job);
    j.source->writer(j.source->ctx, j.first + size_t(start), size_t(end - start), j.out + size_t(start) * j.finish->stride,
                     *j.finish);
    // A block's streamed stores are ordered before it counts as done, as the
    // caller orders its own before the draw goes on.
    if (j.finish->stream) _mm_sfence();
}

}  // namespace

void writeSpreadVertices(const void* source, size_t first, size_t n, float* out, const drovik::VertexFinish& finish) {
    const auto& s = *static_cast<const spreadSource*>(source);
    spreadJob job{&s, first, out, &finish};
    s.spread.run(s.spread.pool, int64_t(n), &writeBlock, &job, finish.alongside, finish.alongsideJob);
}

}  // namespace hw::shapes
