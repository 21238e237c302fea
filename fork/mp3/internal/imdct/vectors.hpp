#pragma once

// The MP3 decoder's small float vectors, for the IMDCT and synthesis loops.

#include <cstring>

namespace mp3::vec {

// Vectors of 8 and 4 floats (the plain build splits the wide ones in two),
// moved through memcpy as the decoder's rows sit at any alignment.
using V8 = float __attribute__((vector_size(32)));
using V4 = float __attribute__((vector_size(16)));

template <class V>
[[gnu::always_inline]] inline void loadv(V& v, const float* p) {
    std::memcpy(&v, p, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void storev(float* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace mp3::vec
