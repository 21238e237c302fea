#pragma once

// The Direct3D 12 driver's bookkeeping that needs no platform: frames in
// flight, the descriptor layout of a draw, constant-buffer sizes, pooled
// slots, tracked resource states and the staging layout of pixel uploads.
// The driver itself is in graphics12_*_win32.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/directx/directx.hpp"

namespace drovik::directx {

inline constexpr int frameCount12 = 2;
inline constexpr int maxConstantBuffers12 = 32;
inline constexpr int descriptorsPerDraw12 = 5;  // one constant-buffer view, four source views
inline constexpr int shaderDescriptorCount12 = frameCount12 * maxConstantBuffers12 * descriptorsPerDraw12;
// A frame that fills this many vertex slots drops its pool at its End.
inline constexpr std::size_t vertexSlotLimit12 = 16;
inline constexpr int maxImageSize12 = 16384;
inline constexpr std::uint32_t vertexStride12 = 12 * sizeof(float);

// D3D12_RESOURCE_STATES the driver moves images through.
inline constexpr std::uint32_t statePresent = 0, stateRenderTarget = 0x4, statePixelShaderResource = 0x80,
                               stateCopyDest = 0x400, stateCopySource = 0x800, stateGenericRead = 0xAC3;

// The first of the five descriptors of the draw in slot of frameIndex.
constexpr int drawDescriptorIndex(int frameIndex, int slot) {
    return frameIndex * maxConstantBuffers12 * descriptorsPerDraw12 + slot * descriptorsPerDraw12;
}

// Bytes of a draw's constant buffer: 4 a word, in whole 256-byte units.
constexpr std::uint32_t constantBufferBytes12(std::size_t words) {
    return static_cast<std::uint32_t>((words * 4 + 255) / 256 * 256);
}

// A list whose used length restarts while entries past it keep what they
// hold for the next use: a pool of buffers reused frame after frame.
template <class T>
class slotList {
public:
    // The next slot; an entry left from earlier use when there is one.
    T& next() {
        if (length == slots.size()) slots.emplace_back();
        return slots[length++];
    }
    void reset() { length = 0; }
    std::size_t size() const { return length; }
    T& back() { return slots[length - 1]; }
    std::span<T> used() { return std::span<T>(slots).first(length); }
    // Every entry, also those past the length.
    std::span<T> all() { return slots; }

private:
    std::vector<T> slots;
    std::size_t length = 0;
};

struct stateTransition {
    std::uint32_t before = 0, after = 0;
    friend bool operator==(const stateTransition&, const stateTransition&) = default;
};

// The resource state of an image as the GPU will see it: one entry for a
// texture, one per frame index for the screen, whose buffers alternate.
class trackedState {
public:
    explicit trackedState(std::uint32_t initial) : states{initial, initial} {}
    std::uint32_t state(int entry) const { return states[entry]; }
    // The barrier to record for moving to next, none when already there.
    std::optional<stateTransition> transite(int entry, std::uint32_t next) {
        if (states[entry] == next) return std::nullopt;
        stateTransition t{states[entry], next};
        states[entry] = next;
        return t;
    }

private:
    std::uint32_t states[frameCount12];
};

// A copy box relative to the union of an upload or read-back.
struct copyBox {
    std::uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 1;
    friend bool operator==(const copyBox&, const copyBox&) = default;
};
copyBox boxInUnion(const Rectangle& r, const Rectangle& unionRect);

// Copies each argument's rows into a staging buffer laid out as the union's
// placed footprint (rows rowPitch apart), never past total bytes.
void copyPixelsToStaging(std::span<const gd::PixelsArgs> args, const Rectangle& unionRect, std::size_t rowPitch,
                         std::size_t total, std::uint8_t* staging);

}  // namespace drovik::directx
