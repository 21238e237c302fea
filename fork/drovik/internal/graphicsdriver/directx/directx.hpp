#pragma once

// The Direct3D back ends: what both drivers share and what does not need the
// platform (the environment's options, the uniform packing into the HLSL
// constant buffer, the state mappings), so that it is testable everywhere.
// The drivers themselves live in the *_win32.cpp files.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"
#include "internal/core/error.hpp"

namespace drovik::directx {

namespace gd = drovik::graphicsdriver;

// Direct3D feature levels, in the platform's numbering.
inline constexpr std::uint32_t featureLevel10_0 = 0xA000, featureLevel10_1 = 0xA100, featureLevel11_0 = 0xB000,
                               featureLevel11_1 = 0xB100, featureLevel12_0 = 0xC000, featureLevel12_1 = 0xC100,
                               featureLevel12_2 = 0xC200;

// What the environment asks of the Direct3D driver.
struct options {
    bool warp = false;
    bool debug = false;
    int version = 11;
    std::uint32_t featureLevel = featureLevel11_0;
    friend bool operator==(const options&, const options&) = default;
};

// Reads one environment variable; empty when unset.
using envFunc = std::function<std::string(const char* name)>;
options readOptions(const envFunc& env);

// The HLSL constant buffer's size in 32-bit words for a shader's uniforms.
int constantBufferSize(std::span<const shaderir::Type> types, std::span<const int> offsets);
// Appends the draw's tightly packed uniform words to dst in the constant
// buffer's layout: register padding, matrices row by row, the projection
// matrix (uniform 6) mirrored in Y.
void appendAdjustedUniforms(std::vector<std::uint32_t>& dst, std::span<const shaderir::Type> types,
                            std::span<const int> offsets, std::span<const std::uint32_t> uniforms);

// The D3D11_BLEND value of a driver blend factor, as a colour or an alpha factor.
int blendFactor11(gd::BlendFactor f, bool alpha);
// The D3D11_BLEND_OP value of a driver blend operation.
int blendOperation11(gd::BlendOperation o);
// The largest image side of a Direct3D 11 device at its feature level.
int maxImageSize11(std::uint32_t featureLevel);

// The smallest power of two that holds the bytes (at least 1); 0xFFFFFFFF
// past 2^31.
std::uint32_t bufferSize(std::uint64_t bytes);

// One vertex buffer for both runs of a flush: the full vertices, then the
// short ones widened to full vertices with custom values of 0. The short
// run starts at a whole vertex, which a short draw's base vertex names.
struct vertexRuns {
    std::size_t shortBase = 0;  // the short run's first vertex
    std::size_t floats = 0;     // the floats of the whole buffer
};
vertexRuns layOutVertexRuns(std::span<const float> vertices, std::span<const float> shortVertices);
// Writes the buffer layOutVertexRuns measured to out.
void writeVertexRuns(float* out, const vertexRuns& runs, std::span<const float> vertices,
                     std::span<const float> shortVertices);

// Present's sync interval and flags.
struct presentMode {
    unsigned interval = 0;
    unsigned flags = 0;
    friend bool operator==(const presentMode&, const presentMode&) = default;
};
inline constexpr unsigned presentTest = 0x1, presentAllowTearing = 0x200;
presentMode choosePresentMode(bool occluded, bool vsync, bool allowTearing);

// The smallest rectangle holding every non-empty region of the list.
Rectangle regionsUnion(std::span<const gd::PixelsArgs> args);

// Copies a mapped read-back of the union into each argument's bytes.
void copyMappedPixels(std::span<const gd::PixelsArgs> args, const Rectangle& unionRect, const std::uint8_t* mapped,
                      std::size_t rowPitch);

// The error every compile or driver creation answers when no HLSL compiler library loads.
inline constexpr const char* compilerMissing = "directx: d3dcompiler_*.dll is missing in this environment";

// Makes the Direct3D driver the environment asks for (Windows only).
hw::Result<std::unique_ptr<gd::Graphics>> NewGraphics();

}  // namespace drovik::directx
