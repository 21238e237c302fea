#include "cmd/desktop/background_shaders.hpp"

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace desktop {

void backgroundShaders::Start(std::vector<Step> list, std::function<void(size_t)> onDone) {
    steps = std::move(list);
    done = std::move(onDone);
    next = 0;
    wait = 2;
    if (steps.empty() && done) std::exchange(done, nullptr)(0);
}

void backgroundShaders::Draw(drovik::Image*) {
    if (Finished()) return;
    if (wait > 0) {
        --wait;
        return;
    }
    auto [compiled, err] = steps[next]();
    if (!compiled) return;
    // As in the start-up warm-up: a shader the driver cannot build loses its
    // effect, not the game.
    if (!err) hw::log::Printf("[STARTUP] effect skipped: %v", hw::Wrap(err.error(), "background shader %d", next));
    if (++next < steps.size()) return;
    const size_t count = steps.size();
    steps.clear();
    next = 0;
    if (done) std::exchange(done, nullptr)(count);
}

}  // namespace desktop
