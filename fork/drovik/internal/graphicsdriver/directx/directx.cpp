/*
 * Holds the platform-independent arithmetic of the Direct3D drivers: option parsing, constant
 * buffer packing, state mappings, vertex buffer layout and pixel read-back. The functions share no
 * mutable state, but several work in pairs that have to agree. constantBufferSize predicts the
 * word count appendAdjustedUniforms produces, layOutVertexRuns measures the buffer writeVertexRuns
 * fills, and regionsUnion gives the rectangle copyMappedPixels takes its offsets from. A change to
 * one side of a pair needs the same change on the other. Values outside a mapping's table end in a
 * panic, while unknown environment items are skipped.
 */
#include "fork/drovik/internal/graphicsdriver/directx/directx.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "internal/core/panic.hpp"

namespace drovik::directx {
namespace {

using shaderir::BasicType;
using shaderir::Type;

struct namedLevel {
    std::string_view text;
    std::uint32_t code;
};
// Matching is exact, so a level that is not listed, such as "10_0", counts as unknown and leaves
// the option as it was.
constexpr std::array<namedLevel, 5> namedLevels = {{{"11_0", featureLevel11_0},
                                                    {"11_1", featureLevel11_1},
                                                    {"12_0", featureLevel12_0},
                                                    {"12_1", featureLevel12_1},
                                                    {"12_2", featureLevel12_2}}};

// On a miss out is left untouched, so callers may read it only after a true result.
bool levelByName(std::string_view s, std::uint32_t& out) {
    for (const auto& l : namedLevels) {
        if (l.text == s) {
            out = l.code;
            return true;
        }
    }
    return false;
}

// Returns a view into the caller's text, which has to outlive it.
std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer with an optional sign, the whole text and nothing else.
bool parseInt(std::string_view s, int& out) {
    // std::from_chars accepts a leading minus but not a plus, so a single plus is taken off here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end check refuses trailing text such as "12x"; a number too large for int is refused
    // through ec.
    return ec == std::errc() && end == s.data() + s.size();
}

[[noreturn]] void unsupported(const Type& t) {
    hw::panicf("directx: not implemented type for uniform variables: %s", t.String());
}

// Words of one array element or plain value in the constant buffer, and the
// padding to the next register after an element.
struct cbShape {
    int words;
    int pad;
};
// Matrices count the padding inside them but not after the last row: a Mat3 is 4 + 4 + 3 = 11
// words with 1 to pad. `reported` is the type the panic names, so an unsupported element is
// reported as its whole array.
cbShape shapeOf(const Type& t, const Type& reported) {
    switch (t.Main) {
        case BasicType::Bool:
        case BasicType::Int:
        case BasicType::Float: return {1, 3};
        case BasicType::Vec2:
        case BasicType::IVec2: return {2, 2};
        case BasicType::Vec3:
        case BasicType::IVec3: return {3, 1};
        case BasicType::Vec4:
        case BasicType::IVec4: return {4, 0};
        case BasicType::Mat2: return {6, 2};
        case BasicType::Mat3: return {11, 1};
        case BasicType::Mat4: return {16, 0};
        default: unsupported(reported);
    }
}

// The last element of an array gets no padding, so the next uniform may share its register. Three
// floats take (1 + 3) * 3 - 3 = 9 words.
int cbWords(const Type& t) {
    if (t.Main == BasicType::Array) {
        if (t.Sub.empty()) unsupported(t);
        cbShape e = shapeOf(t.Sub[0], t);
        return (e.words + e.pad) * t.Length - e.pad;
    }
    return shapeOf(t, t).words;
}

// Appends one value of a non-array type from src.
void appendValue(std::vector<std::uint32_t>& dst, const Type& t, const std::uint32_t* a, bool projection) {
    switch (t.Main) {
        // The source holds columns and the buffer wants rows: 1 2 3 4 becomes 1 3 0 0 2 4, with
        // the first row padded to a full register.
        case BasicType::Mat2: dst.insert(dst.end(), {a[0], a[2], 0, 0, a[1], a[3]}); return;
        case BasicType::Mat3:
            dst.insert(dst.end(), {a[0], a[3], a[6], 0, a[1], a[4], a[7], 0, a[2], a[5], a[8]});
            return;
        case BasicType::Mat4: {
            // Toggles the IEEE sign bit of the second row, which negates Y without float
            // arithmetic. A 0 in that row becomes -0.
            const std::uint32_t flip = projection ? 0x80000000u : 0;
            dst.insert(dst.end(), {a[0], a[4], a[8], a[12], a[1] ^ flip, a[5] ^ flip, a[9] ^ flip, a[13] ^ flip, a[2],
                                   a[6], a[10], a[14], a[3], a[7], a[11], a[15]});
            return;
        }
        default: dst.insert(dst.end(), a, a + t.DwordCount()); return;
    }
}

}  // namespace

// The level variable is read first and the list after it, so a featurelevel item overrides the
// variable, and a later item overrides an earlier one. Items that are unknown or do not parse
// change nothing.
options readOptions(const envFunc& env) {
    options o;
    if (std::uint32_t l; levelByName(env("DROVIKCORE_DIRECTX_FEATURE_LEVEL"), l)) o.featureLevel = l;
    std::string list = env("DROVIKCORE_DIRECTX");
    // An empty primary list counts as unset. A non-empty one hides the fallback completely; the
    // two are not merged.
    if (list.empty()) list = env("DROVIK_DIRECTX");
    std::string_view rest = list;
    while (true) {
        std::size_t comma = rest.find(',');
        // Without a comma substr takes the whole rest, so the last item goes through the same
        // path. An empty list makes one pass with an empty item that matches nothing.
        std::string_view item = trim(rest.substr(0, comma));
        constexpr std::string_view version = "version=", level = "featurelevel=";
        if (item == "warp") {
            o.warp = true;
        } else if (item == "debug") {
            o.debug = true;
        } else if (item.size() >= version.size() && item.starts_with(version)) {
            if (int v; parseInt(item.substr(version.size()), v)) o.version = v;
        } else if (item.size() >= level.size() && item.starts_with(level)) {
            if (std::uint32_t l; item.size() == level.size() + 4 && levelByName(item.substr(level.size()), l)) {
                o.featureLevel = l;
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return o;
}

// Offsets are in words. A uniform starts at its offset or at the end of the previous one,
// whichever is further: a Vec3 at 0 and a Vec2 at 4 give max(3, 4) + 2 = 6.
int constantBufferSize(std::span<const shaderir::Type> types, std::span<const int> offsets) {
    int end = 0;
    for (std::size_t i = 0; i < types.size(); ++i) end = std::max(end, offsets[i]) + cbWords(types[i]);
    return end;
}

// Offsets are compared with dst.size(), so dst has to be empty on entry for them to count from the
// buffer's start. uniforms must hold the DwordCount of every type in sequence, as the reads are
// not checked against its size.
void appendAdjustedUniforms(std::vector<std::uint32_t>& dst, std::span<const shaderir::Type> types,
                            std::span<const int> offsets, std::span<const std::uint32_t> uniforms) {
    // The read position in the packed source. It moves by DwordCount and knows nothing of the
    // padding written to dst.
    std::size_t r = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Type& t = types[i];
        // Zero-fills the gap up to the offset. It only grows dst, so words already written are not
        // cut off.
        if (dst.size() < static_cast<std::size_t>(offsets[i])) dst.resize(static_cast<std::size_t>(offsets[i]), 0);
        const std::uint32_t* src = uniforms.data() + r;
        if (t.Main == BasicType::Array) {
            if (t.Sub.empty()) unsupported(t);
            const Type& e = t.Sub[0];
            cbShape s = shapeOf(e, t);
            const int step = e.DwordCount();
            for (int k = 0; k < t.Length; ++k) {
                appendValue(dst, e, src + static_cast<std::size_t>(k) * step, false);
                // Pads between elements only, matching the size cbWords computes.
                if (k + 1 < t.Length) dst.resize(dst.size() + static_cast<std::size_t>(s.pad), 0);
            }
        } else {
            (void)shapeOf(t, t);
            // The shapeOf call above is there for its panic: an unsupported type stops before any
            // of its words are read.
            appendValue(dst, t, src, i == 6);
        }
        r += static_cast<std::size_t>(t.DwordCount());
    }
}

// Direct3D 11 does not accept the colour factors in the alpha slots, so for alpha each one becomes
// its alpha counterpart: source colour is 3 for colour and 5 for alpha.
int blendFactor11(gd::BlendFactor f, bool alpha) {
    switch (f) {
        case gd::BlendFactorZero: return 1;
        case gd::BlendFactorOne: return 2;
        case gd::BlendFactorSourceColor: return alpha ? 5 : 3;
        case gd::BlendFactorOneMinusSourceColor: return alpha ? 6 : 4;
        case gd::BlendFactorSourceAlpha: return 5;
        case gd::BlendFactorOneMinusSourceAlpha: return 6;
        case gd::BlendFactorDestinationColor: return alpha ? 7 : 9;
        case gd::BlendFactorOneMinusDestinationColor: return alpha ? 8 : 10;
        case gd::BlendFactorDestinationAlpha: return 7;
        case gd::BlendFactorOneMinusDestinationAlpha: return 8;
        case gd::BlendFactorSourceAlphaSaturated: return 11;
        default: hw::panicf("directx: invalid blend factor: %d", static_cast<int>(f));
    }
}

int blendOperation11(gd::BlendOperation o) {
    if (o > gd::BlendOperationMax) hw::panicf("directx: invalid blend operation: %d", static_cast<int>(o));
    // The platform's values start at 1, and the driver's operations follow the same order from 0.
    return static_cast<int>(o) + 1;
}

int maxImageSize11(std::uint32_t featureLevel) {
    switch (featureLevel) {
        case featureLevel10_0:
        case featureLevel10_1: return 8192;
        case featureLevel11_0: return 16384;
        default: hw::panicf("directx: invalid feature level: 0x%x", featureLevel);
    }
}

std::uint32_t bufferSize(std::uint64_t bytes) {
    // Has to come before the loop: past 2^31 the shift would wrap size to 0 and the loop would not
    // end.
    if (bytes > (std::uint64_t{1} << 31)) return 0xFFFFFFFFu;
    std::uint32_t size = 1;
    while (size < bytes) size <<= 1;
    return size;
}

// Both spans are counted in floats, and a short run's incomplete last vertex is dropped by the
// division. Without short vertices the full run keeps its exact length, with no rounding.
vertexRuns layOutVertexRuns(std::span<const float> vertices, std::span<const float> shortVertices) {
    constexpr std::size_t full = graphics::VertexFloatCount, part = graphics::ShortVertexFloatCount;
    const std::size_t shorts = shortVertices.size() / part;
    if (shorts == 0) return {0, vertices.size()};
    // Rounds up to a whole vertex. With 12 floats per full vertex and 8 per short one, 13 full
    // floats and 8 short ones give base 2 and (2 + 1) * 12 = 36 floats.
    const std::size_t base = (vertices.size() + full - 1) / full;
    return {base, (base + shorts) * full};
}

void writeVertexRuns(float* out, const vertexRuns& runs, std::span<const float> vertices,
                     std::span<const float> shortVertices) {
    constexpr std::size_t full = graphics::VertexFloatCount, part = graphics::ShortVertexFloatCount;
    if (!vertices.empty()) std::memcpy(out, vertices.data(), vertices.size_bytes());
    // Equal sizes mean there is no short run, since even one short vertex makes the buffer longer
    // than the full run.
    if (runs.floats == vertices.size()) return;
    float* o = out + vertices.size();
    // Clears what is left of a partly filled last vertex, so that no stale floats remain between
    // the runs.
    std::memset(o, 0, (runs.shortBase * full - vertices.size()) * sizeof(float));
    o = out + runs.shortBase * full;
    const std::size_t shorts = shortVertices.size() / part;
    for (std::size_t i = 0; i < shorts; ++i, o += full) {
        std::memcpy(o, shortVertices.data() + i * part, part * sizeof(float));
        std::memset(o + part, 0, (full - part) * sizeof(float));
    }
}

// The order of the tests is the priority. Occlusion wins, so nothing is shown and the state is
// only probed; vsync comes before tearing because DXGI allows the tearing flag only with a sync
// interval of 0.
presentMode choosePresentMode(bool occluded, bool vsync, bool allowTearing) {
    if (occluded) return {0, presentTest};
    if (vsync) return {1, 0};
    return {0, allowTearing ? presentAllowTearing : 0u};
}

Rectangle regionsUnion(std::span<const gd::PixelsArgs> args) {
    Rectangle u;
    for (const auto& a : args) {
        if (!a.Region.Empty()) u = u.Union(a.Region);
    }
    return u;
}

// `mapped` points at the union's top-left pixel, 4 bytes per pixel, with rows rowPitch bytes
// apart. Every region has to lie inside u, or the offsets below would go negative.
void copyMappedPixels(std::span<const gd::PixelsArgs> args, const Rectangle& u, const std::uint8_t* mapped,
                      std::size_t rowPitch) {
    const std::size_t unionRow = static_cast<std::size_t>(u.Dx()) * 4;
    const std::size_t mappedSize = static_cast<std::size_t>(u.Dy()) * rowPitch;
    for (const auto& a : args) {
        // One copy is right only when the mapped rows have no padding; otherwise the padding would
        // end up among the pixels.
        if (a.Region == u && rowPitch == unionRow) {
            std::memcpy(a.Pixels.data(), mapped, std::min(a.Pixels.size(), mappedSize));
            continue;
        }
        const std::size_t row = static_cast<std::size_t>(a.Region.Dx()) * 4;
        for (int k = 0; k < a.Region.Dy(); ++k) {
            // Moves the region's row into the union's coordinates. Region (4,4)-(6,6) in a union
            // from (0,0) with pitch 32 starts at 4 * 32 + 4 * 4 = 144.
            std::size_t from = static_cast<std::size_t>(a.Region.Min.Y - u.Min.Y + k) * rowPitch +
                               static_cast<std::size_t>(a.Region.Min.X - u.Min.X) * 4;
            std::size_t to = static_cast<std::size_t>(k) * row;
            // Stops once either side is used up, which also keeps the unsigned subtractions in the
            // next copy from wrapping.
            if (from >= mappedSize || to >= a.Pixels.size()) break;
            std::memcpy(a.Pixels.data() + to, mapped + from, std::min({row, mappedSize - from, a.Pixels.size() - to}));
        }
    }
}

}  // namespace drovik::directx
