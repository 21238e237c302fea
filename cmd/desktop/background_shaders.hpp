#pragma once

// Builds the shaders that the first scene frame does not draw behind the
// running scenes, one at a time: each is asked whether it is compiled (the
// first asking starts its compilation), and the next is asked only once it
// is, so no frame builds more than one program. A shader not reached yet
// when a scene first draws it is simply built then.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/game/host.hpp"

namespace desktop {

class backgroundShaders final : public hw::game::FrameOverlay {
public:
    // Whether one shader is compiled, and its error; never blocks.
    using Step = std::function<std::pair<bool, hw::Result<void>>()>;

    // Asks from the third frame that shown() says a scene is on screen, so
    // the first scene frames are shown before any of them is built (the
    // frames of the fade that brings the first scene in are not theirs);
    // done gets the count of steps, and has run by the time ReadyForPlay
    // first says yes.
    void Start(std::vector<Step> steps, std::function<void(size_t)> done, std::function<bool()> shown = nullptr);
    void Draw(drovik::Image*) override;
    bool Finished() const { return next >= steps.size(); }

    // Whether play may start: a battlefield entered with shaders still to
    // build would pay for them in its first frames, and play would see
    // fewer ticks there than on a machine that had built them. Asking turns
    // the pace to as many as compile in a frame; a driver that never
    // reports a program built lets play start after a bounded wait.
    bool ReadyForPlay();

private:
    // About ten seconds of frames.
    static constexpr int hurriedFrameLimit = 600;

    bool askNext();
    void finish();

    std::vector<Step> steps;
    std::function<void(size_t)> done;
    std::function<bool()> shown;
    size_t next = 0;
    int wait = 0;
    bool hurried = false;
    int hurriedFrames = 0;
};

}  // namespace desktop
