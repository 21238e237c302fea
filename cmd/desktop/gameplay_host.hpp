#pragma once

// The gameplay scene as the host runs it: the scene's view of the host, and
// the entry in the host's scene table that updates the scene and draws it.

#include "internal/game/host.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace desktop {

// The host as the gameplay scene sees it.
class gameplayHost final : public hw::gameplay::SceneSetter, public hw::gameplay::AdaptiveRenderController {
public:
    explicit gameplayHost(hw::game::Game& g) : g(g) {}
    void SetScene(hw::gameplay::SceneID id) override { g.SetScene(id); }
    int64_t AdaptiveRenderCapacity() override { return g.AdaptiveRenderCapacity(); }
    void CaptureAdaptiveRenderBaseline() override { g.CaptureAdaptiveRenderBaseline(); }
    void RestoreAdaptiveRenderBaseline() override { g.RestoreAdaptiveRenderBaseline(); }
    void SetAdaptiveRenderTier(int64_t t) override { g.SetAdaptiveRenderTier(t); }

private:
    hw::game::Game& g;
};

// The gameplay scene in the host's scene table, drawn by the battlefield
// renderer, which keeps the previous positions it draws between ticks.
class gameplayScene final : public hw::game::Scene,
                            public hw::game::ScreenShakeProvider,
                            public hw::game::RenderTargetMetricsProvider,
                            public hw::gameplay::TickObserver {
public:
    explicit gameplayScene(hw::gameplay::Scene& s);
    void Draw(drovik::Image* screen) override;
    void OnEnter() override;
    void OnExit() override;
    hw::Result<void> Update() override;
    void TickStarting(hw::gameplay::World& w) override;
    std::pair<double, double> ScreenShakeOffset() override;
    uint64_t RenderTargetAllocations() override;
    uint64_t RenderTargetBytes() override;

private:
    hw::gameplay::Scene& s;
    hw::gameplay::render::battlefieldRenderer renderer;
};

}  // namespace desktop
