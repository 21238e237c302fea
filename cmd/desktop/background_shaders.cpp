/*
 * Works through a list of shader steps from the per-frame Draw, keeping its place in `next`.
 * Normally it asks one step a frame; once ReadyForPlay has been called, it asks on until one is
 * not yet compiled.
 */
#include "cmd/desktop/background_shaders.hpp"

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace desktop {

void backgroundShaders::Start(std::vector<Step> list, std::function<void(size_t)> onDone,
                              std::function<bool()> sceneShown) {
    steps = std::move(list);
    done = std::move(onDone);
    shown = std::move(sceneShown);
    next = 0;
    wait = 2;
    hurried = false;
    hurriedFrames = 0;
    if (steps.empty() && done) std::exchange(done, nullptr)(0);
}

bool backgroundShaders::ReadyForPlay() {
    if (Finished()) return true;
    hurried = true;
    // Only Draw advances this count, so the wait is measured in drawn frames.
    if (hurriedFrames < hurriedFrameLimit) return false;
    hw::log::Printf("[STARTUP] %d effect shaders still building as play starts", steps.size() - next);
    finish();
    return true;
}

bool backgroundShaders::askNext() {
    auto [compiled, err] = steps[next]();
    // `next` stays put, so a later frame asks the same step again.
    if (!compiled) return false;
    // As in the start-up warm-up: a shader the driver cannot build loses its
    // effect, not the game.
    if (!err) hw::log::Printf("[STARTUP] effect skipped: %v", hw::Wrap(err.error(), "background shader %d", next));
    ++next;
    return true;
}

void backgroundShaders::finish() {
    const size_t count = steps.size();
    steps.clear();
    next = 0;
    // The callback is moved out before it runs, so it is called at most once.
    if (done) std::exchange(done, nullptr)(count);
}

void backgroundShaders::Draw(drovik::Image*) {
    if (Finished()) return;
    if (hurried) {
        ++hurriedFrames;
        while (!Finished() && askNext()) {
        }
    } else {
        // Frames without a scene do not use up the wait either.
        if (shown && !shown()) return;
        if (wait > 0) {
            --wait;
            return;
        }
        askNext();
    }
    if (Finished()) finish();
}

}  // namespace desktop
