#pragma once

// Test support: a frame composed as the host composes it — the scene image
// with its crisp text layer, replayed or composited into one final image.

#include <functional>

#include "fork/drovik/image.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::rendertesting {

// Fills scene with bg, runs draw inside a crisp frame on it (layer prepared
// with ui::PrepareCrispUIResources), then composes finalImg. Call inside the
// GL test frame.
inline void composeCrispFrame(drovik::Image* scene, drovik::Image* layer, drovik::Image* finalImg, drovik::Color bg,
                              const std::function<void()>& draw) {
    scene->Fill(bg);
    ui::BeginCrispUIFrame(scene, layer);
    draw();
    auto [regions, doReplay] = ui::FinishCrispUIFrameForDirectReplay(true);
    finalImg->Clear();
    finalImg->DrawImage(scene, nullptr);
    if (doReplay) ui::ReplayCrispUICommands(finalImg);
    ui::CompositeCrispUIRegions(finalImg, layer, regions, nullptr);
}

}  // namespace hw::rendertesting
