#pragma once

// Test support: the whole drawing stack on the OpenGL driver in a hidden
// window of the window-system port (Mesa under SDL's offscreen video driver on
// Linux, WGL on Windows), started once per process.
// Nothing is shown: an own framebuffer bound before the driver starts stands
// for the screen, so the "screen" reads back like any other image.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"

namespace drovik::testgl {

class host final : public ImageHost {
public:
    std::int64_t Tick() override { return tick; }
    bool RunGameEnded() override { return false; }
    const std::atomic<bool>* DrawDiscardSwitch() override { return &discard; }
    std::int64_t tick = 0;
    std::atomic<bool> discard{false};  // a frame drawn for no picture
};

struct stack {
    std::string failure;  // empty when the stack runs
    std::unique_ptr<opengl::Graphics> g;
    host h;
};

// Starts the stack on first use; later calls return the same one.
stack& start();

// Runs f inside one frame and presents it; false when the frame failed.
bool frame(const std::function<void()>& f);

// The image's premultiplied RGBA bytes, rows top first.
std::vector<std::uint8_t> pixels(Image* img);

}  // namespace drovik::testgl
