#pragma once

// All full-screen renderers made at once at start-up, their ten programs
// compiled on a background task so the window opens without waiting.

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "internal/core/error.hpp"
#include "internal/render/postprocess/bloom.hpp"
#include "internal/render/postprocess/filters.hpp"

namespace hw::postprocess {

class Preparation {
public:
    ~Preparation();

    std::shared_ptr<FXAARenderer> FXAA;
    std::shared_ptr<BloomRenderer> Bloom;
    std::shared_ptr<EASURenderer> EASU;
    std::shared_ptr<NISRenderer> NIS;
    std::shared_ptr<PostFXRenderer> PostFX;
    std::shared_ptr<ColorblindRenderer> Colorblind;

    // Polls the compile task without waiting: (false, none) while it runs,
    // then (true, the first error or none) every time.
    std::pair<bool, std::optional<hw::Error>> Ready() const;

private:
    friend std::unique_ptr<Preparation> NewDeferredRenderers(int width, int height);
    void prepare();

    std::atomic<bool> done{false};
    std::optional<hw::Error> err;
    std::jthread task;
};

std::unique_ptr<Preparation> NewDeferredRenderers(int width, int height);

}  // namespace hw::postprocess
