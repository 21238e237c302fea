#include "cmd/desktop/gameplay_host.hpp"

#include <chrono>

namespace desktop {

gameplayScene::gameplayScene(hw::gameplay::Scene& s) : s(s) { s.SetTickObserver(this); }

void gameplayScene::Draw(drovik::Image* screen) { renderer.drawProductionFrame(screen, s.world(), s.presentation(), {}); }

void gameplayScene::OnEnter() {
    s.OnEnter();
    renderer.prepareEncounter(s.world());
}

void gameplayScene::OnExit() { s.OnExit(); }

hw::Result<void> gameplayScene::Update() { return s.Update(); }

void gameplayScene::TickStarting(hw::gameplay::World& w) {
    hw::gameplay::render::snapshotInterpolationState(w, renderer.interp, std::chrono::steady_clock::now());
}

std::pair<double, double> gameplayScene::ScreenShakeOffset() { return renderer.screenShakeOffset(s.presentation()); }

uint64_t gameplayScene::RenderTargetAllocations() { return s.RenderTargetAllocations(); }

uint64_t gameplayScene::RenderTargetBytes() { return s.RenderTargetBytes(); }

}  // namespace desktop
