#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

std::string UserInterface::GPUName() {
    if (auto* p = dynamic_cast<GPUNameProvider*>(driver.get())) return p->GPUName();
    return "";
}

double UserInterface::GPUFrameTime() {
    if (auto* p = dynamic_cast<GPUTimer*>(driver.get())) return p->GPUFrameTime();
    return 0;
}

void UserInterface::SetLowLatency(bool enabled) {
    if (auto* p = dynamic_cast<LowLatencyProvider*>(driver.get())) p->SetLowLatency(enabled);
}

void UserInterface::ReserveMetalFXSpatial(std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0 || w > 4294967295LL || h > 4294967295LL) return;
    std::lock_guard l(metalfxReservationMu);
    if (metalfxReservedWidth >= w && metalfxReservedHeight >= h) return;
    metalfxReservedWidth = std::max(metalfxReservedWidth, w);
    metalfxReservedHeight = std::max(metalfxReservedHeight, h);
}

std::pair<std::int64_t, std::int64_t> UserInterface::MetalFXReservationForTesting() {
    std::lock_guard l(metalfxReservationMu);
    return {metalfxReservedWidth, metalfxReservedHeight};
}

void UserInterface::RunInFrame(std::function<void()> f) {
    std::unique_lock l(funcsM);
    std::uint64_t seq = ++funcsSeq;
    funcsInFrame.emplace_back(std::move(f), seq);
    funcsCV.wait(l, [&] { return funcsDone >= seq || terminated.load(); });
}

}  // namespace drovik::ui
