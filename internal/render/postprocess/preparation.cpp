/*
 * Creates all full-screen renderers with their default settings and compiles their programs on one
 * background thread. The caller gets the object at once and polls Ready until the task has ended.
 * The atomic flag done guards err: the task writes err first and sets the flag last, and Ready
 * reads err only after it has seen the flag.
 */
#include "internal/render/postprocess/preparation.hpp"

#include <chrono>
#include <functional>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace hw::postprocess {

std::unique_ptr<Preparation> NewDeferredRenderers(int width, int height) {
    auto p = std::unique_ptr<Preparation>(new Preparation());
    p->FXAA = std::make_shared<FXAARenderer>(width, height);
    p->Bloom = std::make_shared<BloomRenderer>(width, height);
    p->EASU = std::make_shared<EASURenderer>(width, height);
    p->NIS = std::make_shared<NISRenderer>(width, height);
    p->NIS->Sharpness = 0.5f;
    p->PostFX = std::make_shared<PostFXRenderer>(width, height);
    p->PostFX->Sharpness = 0.4f;
    p->PostFX->ChromaticStrength = 1.0f;
    p->PostFX->ScanlineDensity = 3.0f;
    p->PostFX->ScanlineOpacity = 0.25f;
    p->Colorblind = std::make_shared<ColorblindRenderer>(width, height);
    // The object lives on the heap, so this pointer stays good when the unique_ptr moves.
    Preparation* raw = p.get();
    p->task = std::jthread([raw] { raw->prepare(); });
    return p;
}

// The task uses the renderers, so it has to end before the members are destroyed.
Preparation::~Preparation() {
    if (task.joinable()) task.join();
}

void Preparation::prepare() {
    auto start = std::chrono::steady_clock::now();
    // Its destructor sets done on both ways out, after a failed step as well as after the last
    // one.
    struct signal {
        std::atomic<bool>& done;
        ~signal() { done.store(true, std::memory_order_release); }
    } s{done};
    const std::pair<const char*, std::function<hw::Result<void>()>> steps[] = {
        {"FXAA", [this] { return FXAA->prepareShaders(); }},
        {"Bloom", [this] { return Bloom->prepareShaders(); }},
        {"EASU", [this] { return EASU->prepareShaders(); }},
        {"NIS", [this] { return NIS->prepareShaders(); }},
        {"PostFX", [this] { return PostFX->prepareShaders(); }},
        {"Colorblind", [this] { return Colorblind->prepareShaders(); }},
    };
    for (const auto& [name, step] : steps) {
        if (auto r = step(); !r) {
            // The first failure ends the run, so later renderers stay without programs.
            err = hw::Errorf("postprocess %s: %w", name, r.error());
            return;
        }
    }
    hw::log::Printf("[SHADERS] Background postprocess compilation complete: 10 shaders in %v",
                    std::chrono::steady_clock::now() - start);
}

std::pair<bool, std::optional<hw::Error>> Preparation::Ready() const {
    if (!done.load(std::memory_order_acquire)) return {false, std::nullopt};
    return {true, err};
}

}  // namespace hw::postprocess
