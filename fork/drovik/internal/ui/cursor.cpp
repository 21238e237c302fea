/*
 * Keeps the cursor's mode, shape and custom image, and applies them to the window on the main
 * thread through onMain. Before the run loop starts, mode and shape are only stored, and a custom
 * image is refused. The mutex m guards the stored mode and shape and is released before window
 * calls, while the custom cursor and its cache are touched only by the functions that run on the
 * main thread. A custom image takes precedence over the shape until it is cleared.
 */
#include <array>
#include <cstring>

#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {
namespace {

// SHA-256 of the cursor pixels, the cache key's digest.
std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, size_t len) {
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The counts used here lie between 2 and 25, so neither shift reaches 0 or 32, where the
    // second one would be undefined.
    auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    std::vector<std::uint8_t> msg(data, data + len);
    // Padding brings the message to a multiple of 64 bytes with the bit length in the last 8. For
    // 3 bytes, the marker and 52 zeros reach 56 and the length fills one block; 56 bytes already
    // spill into a second block.
    msg.push_back(0x80);
    while (msg.size() % 64 != 56) msg.push_back(0);
    std::uint64_t bits = static_cast<std::uint64_t>(len) * 8;
    for (int i = 7; i >= 0; i--) msg.push_back(static_cast<std::uint8_t>(bits >> (i * 8)));
    for (size_t off = 0; off < msg.size(); off += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; i++)
            w[i] = (std::uint32_t(msg[off + 4 * i]) << 24) | (std::uint32_t(msg[off + 4 * i + 1]) << 16) |
                   (std::uint32_t(msg[off + 4 * i + 2]) << 8) | msg[off + 4 * i + 3];
        for (int i = 16; i < 64; i++) {
            std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; i++) {
            std::uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            std::uint32_t ch = (e & f) ^ (~e & g);
            std::uint32_t t1 = hh + S1 + ch + k[i] + w[i];
            std::uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            std::uint32_t mj = (a & b) ^ (a & c) ^ (b & c);
            std::uint32_t t2 = S0 + mj;
            // The order matters: each variable is copied to its neighbour before it is
            // overwritten, and e must take d + t1 before d receives c.
            hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    std::array<std::uint8_t, 32> out{};
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 4; j++) out[i * 4 + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
    return out;
}

}  // namespace


// Translates to the window system's value and panics on a mode outside the three; cursorModeOfPort
// is the inverse and must stay in step with it.
int portCursorMode(CursorMode mode) {
    switch (mode) {
        case CursorModeVisible: return winsys::CursorNormal;
        case CursorModeHidden: return winsys::CursorHidden;
        case CursorModeCaptured: return winsys::CursorDisabled;
        default: hw::panicf("ui: invalid CursorMode: %d", mode);
    }
}

CursorMode cursorModeOfPort(int mode) {
    switch (mode) {
        case winsys::CursorNormal: return CursorModeVisible;
        case winsys::CursorHidden: return CursorModeHidden;
        case winsys::CursorDisabled: return CursorModeCaptured;
        default: hw::panicf("ui: invalid winsys cursor mode: %d", mode);
    }
}

winsys::Cursor* UserInterface::standardCursor(CursorShape shape) {
    // Shapes count from 1, so shape 1 is element 0 of the table; 0 and values past its end give
    // null.
    if (shape <= 0 || shape > static_cast<CursorShape>(standardCursors.size())) return nullptr;
    return standardCursors[shape - 1];
}

CursorMode UserInterface::GetCursorMode() {
    if (terminated.load()) return 0;
    if (!running.load()) {
        std::shared_lock l(m);
        return initCursorMode;
    }
    CursorMode out = 0;
    // Stays false when the window reports an error, and the last stored mode is returned instead.
    bool asked = false;
    onMain([&] {
        auto r = window->GetInputMode(winsys::CursorMode);
        if (!r) {
            setError(r.error());
            return;
        }
        out = cursorModeOfPort(*r);
        asked = true;
    });
    if (!asked) {
        std::shared_lock l(m);
        return initCursorMode;
    }
    std::unique_lock l(m);
    // Stores what the window reported, so that SetCursorMode compares its next request with the
    // real mode.
    initCursorMode = out;
    return out;
}

void UserInterface::SetCursorMode(CursorMode mode) {
    if (terminated.load()) return;
    if (!running.load()) {
        std::unique_lock l(m);
        initCursorMode = mode;
        return;
    }
    {
        std::shared_lock l(m);
        if (mode == initCursorMode) return;
    }
    onMain([&] { setCursorModeMain(mode); });
}

void UserInterface::setCursorModeMain(CursorMode mode) {
    {
        std::shared_lock l(m);
        // Checked again on the main thread, since another caller may have changed the mode after
        // the check in SetCursorMode.
        if (mode == initCursorMode) return;
    }
    if (auto r = window->SetInputMode(winsys::CursorMode, portCursorMode(mode)); !r) {
        setError(r.error());
        return;
    }
    // Becoming visible sets the cursor image again, a custom one before the stored shape.
    if (mode == CursorModeVisible) {
        CursorShape shape;
        {
            std::shared_lock l(m);
            shape = cursorShape;
        }
        if (auto r = window->SetCursor(customCursor != nullptr ? customCursor : standardCursor(shape)); !r) {
            setError(r.error());
            return;
        }
    }
    std::unique_lock l(m);
    // Recorded only after the window calls succeeded, so a failed change can be requested again.
    initCursorMode = mode;
}

CursorShape UserInterface::GetCursorShape() {
    std::shared_lock l(m);
    return cursorShape;
}

void UserInterface::SetCursorShape(CursorShape shape) {
    if (terminated.load()) return;
    CursorShape old;
    {
        std::unique_lock l(m);
        old = cursorShape;
        cursorShape = shape;
    }
    // Before the loop runs, storing the shape is all there is to do.
    if (!running.load() || old == shape) return;
    onMain([&] { setCursorShapeMain(shape); });
}

void UserInterface::setCursorShapeMain(CursorShape shape) {
    // The new shape is already stored, and SetCursorImage applies it once the custom image is
    // cleared.
    if (customCursor != nullptr) return;
    if (auto r = window->SetCursor(standardCursor(shape)); !r) setError(r.error());
}

bool UserInterface::SetCursorImage(const winsys::Image* image, int hx, int hy) {
    if (terminated.load()) return false;
    // Without a running window only clearing the image succeeds, as there is nothing to clear.
    if (!running.load()) return image == nullptr;
    std::string key;
    winsys::Image copy;
    if (image != nullptr) {
        int w = image->Width, h = image->Height;
        // The hot spot must lie inside the image: for a width of 16, hx runs from 0 to 15.
        if (w < 1 || h < 1 || hx < 0 || hy < 0 || hx >= w || hy >= h) return false;
        copy.Width = w;
        copy.Height = h;
        // Takes four bytes per pixel, so Pixels must hold at least w * h * 4 of them; the cast
        // keeps the product out of int arithmetic.
        copy.Pixels.assign(image->Pixels.begin(), image->Pixels.begin() + static_cast<size_t>(w) * h * 4);
        auto d = sha256(copy.Pixels.data(), copy.Pixels.size());
        key.assign(reinterpret_cast<const char*>(d.data()), d.size());
        // Size and hot spot belong in the key because the digest covers only pixel bytes: a 4x1
        // and a 2x2 image of the same 16 bytes hash alike but need different cursors.
        key += std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(hx) + "," + std::to_string(hy);
    }
    bool answer = false;
    // Works on locals of this call by reference, so it must have finished before onMain returns.
    onMain([&] {
        winsys::Cursor* shown = nullptr;
        if (image != nullptr) {
            bool created = false;
            auto it = customCursors.find(key);
            if (it != customCursors.end()) {
                shown = it->second;
            } else {
                auto c = winsys::CreateCursor(&copy, hx, hy);
                if (!c) return;
                shown = *c;
                created = true;
            }
            if (auto r = window->SetCursor(shown); !r) {
                // A cursor made just now is not in the cache yet and would leak if it were not
                // destroyed here.
                if (created) (void)shown->Destroy();
                return;
            }
            if (created) {
                // The cache holds at most 32 cursors. Eviction comes after the window has switched
                // to the new cursor and before that one is inserted, so the victim is never the
                // cursor being shown. The victim is whichever entry iterates first, not the least
                // recently used.
                if (customCursors.size() >= 32) {
                    auto victim = customCursors.begin();
                    (void)victim->second->Destroy();
                    customCursors.erase(victim);
                }
                customCursors[key] = shown;
            }
        } else {
            CursorShape shape;
            {
                std::shared_lock l(m);
                shape = cursorShape;
            }
            if (auto r = window->SetCursor(standardCursor(shape)); !r) return;
        }
        // Reached only on success; the failures above return early and leave the previous custom
        // cursor recorded and the answer false.
        customCursor = shown;
        answer = true;
    });
    return answer;
}

}  // namespace drovik::ui
