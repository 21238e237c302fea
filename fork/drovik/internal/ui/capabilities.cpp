/*
 * Finds out once, when a driver is installed, which optional interfaces it implements, and
 * publishes the answers as one snapshot. The methods load that snapshot and forward to the
 * matching interface, or fall back to a neutral answer when there is no driver or it lacks the
 * feature. MetalFX reservations are also remembered here, so they can be made before a driver
 * exists. RunInFrame stands apart and queues work for the frame loop.
 */
#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

void UserInterface::setGraphicsDriver(std::shared_ptr<GraphicsDriver> d) {
    // ReserveMetalFXSpatial takes the same lock. A reservation therefore either comes first and is
    // handed on below, or comes later and finds the new snapshot; none falls between the two.
    std::lock_guard l(metalfxReservationMu);
    driver = d;
    auto c = std::make_shared<graphicsCapabilities>();
    // The snapshot shares ownership of the driver, which keeps the raw interface pointers below
    // valid for as long as a caller holds it.
    c->driver = d;
    GraphicsDriver* g = d.get();
    c->metalFX = dynamic_cast<MetalFXProvider*>(g);
    c->metalFXReservation = dynamic_cast<MetalFXReservationProvider*>(g);
    // A reservation made before the driver came is handed on to it.
    if (c->metalFXReservation != nullptr && metalfxReservedWidth > 0 && metalfxReservedHeight > 0)
        c->metalFXReservation->ReserveMetalFXSpatial(metalfxReservedWidth, metalfxReservedHeight);
    c->float16 = dynamic_cast<Float16ImageCreator*>(g);
    c->gpuTimer = dynamic_cast<GPUTimer*>(g);
    c->gpuTiming = dynamic_cast<GPUTimingReporter*>(g);
    c->drawCalls = dynamic_cast<DrawCallReporter*>(g);
    c->mpsBlur = dynamic_cast<MPSBlurProvider*>(g);
    // Stored only once fully filled in, as readers load it without the lock.
    capabilities.store(std::move(c));
}

hw::Result<void> UserInterface::SetHDREnabled(bool enabled) {
    auto c = capabilities.load();
    if (c && c->float16) return c->float16->SetHDREnabled(enabled);
    // Without support the request is dropped and still reported as a success.
    return hw::Ok();
}

bool UserInterface::IsHDREnabled() {
    auto c = capabilities.load();
    return c && c->float16 && c->float16->IsHDREnabled();
}

bool UserInterface::MetalFXSpatialAvailable() {
    auto c = capabilities.load();
    return c && c->metalFX && c->metalFX->MetalFXSpatialAvailable();
}

void UserInterface::SetMetalFXSpatialEnabled(bool enabled) {
    if (auto c = capabilities.load(); c && c->metalFX) c->metalFX->SetMetalFXSpatialEnabled(enabled);
}

bool UserInterface::IsMetalFXSpatialEnabled() {
    auto c = capabilities.load();
    return c && c->metalFX && c->metalFX->IsMetalFXSpatialEnabled();
}

void UserInterface::ReleaseMetalFXResources() {
    if (auto c = capabilities.load(); c && c->metalFX) c->metalFX->ReleaseMetalFXResources();
}

void UserInterface::ReserveMetalFXSpatial(std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0 || w > 4294967295LL || h > 4294967295LL) return;
    std::lock_guard l(metalfxReservationMu);
    // The reservation only grows, each side on its own: with 100x50 held, 90x40 changes nothing,
    // while 80x60 raises it to 100x60 and the driver is given that merged size.
    if (metalfxReservedWidth >= w && metalfxReservedHeight >= h) return;
    metalfxReservedWidth = std::max(metalfxReservedWidth, w);
    metalfxReservedHeight = std::max(metalfxReservedHeight, h);
    if (auto c = capabilities.load(); c && c->metalFXReservation)
        c->metalFXReservation->ReserveMetalFXSpatial(metalfxReservedWidth, metalfxReservedHeight);
}

MetalFXResourceStats UserInterface::ReadMetalFXResourceStats() {
    auto c = capabilities.load();
    if (c && c->metalFXReservation) return c->metalFXReservation->ReadMetalFXResourceStats();
    return {};
}

std::pair<std::int64_t, std::int64_t> UserInterface::MetalFXReservationForTesting() {
    std::lock_guard l(metalfxReservationMu);
    return {metalfxReservedWidth, metalfxReservedHeight};
}

// The driver's name and low latency are asked of the driver itself at each call.
std::string UserInterface::GPUName() {
    auto c = capabilities.load();
    if (auto* p = c ? dynamic_cast<GPUNameProvider*>(c->driver.get()) : nullptr) return p->GPUName();
    return "";
}

void UserInterface::SetLowLatency(bool enabled) {
    auto c = capabilities.load();
    if (auto* p = c ? dynamic_cast<LowLatencyProvider*>(c->driver.get()) : nullptr) p->SetLowLatency(enabled);
}

bool UserInterface::MPSBlurAvailable() {
    auto c = capabilities.load();
    return c && c->mpsBlur && c->mpsBlur->MPSBlurAvailable();
}

double UserInterface::GPUFrameTime() {
    auto c = capabilities.load();
    return c && c->gpuTimer ? c->gpuTimer->GPUFrameTime() : 0;
}

ui::GPUFrameTiming UserInterface::GPUFrameTiming() {
    auto c = capabilities.load();
    if (c && c->gpuTiming) return c->gpuTiming->GPUFrameTiming();
    return {};
}

std::pair<std::uint64_t, std::uint64_t> UserInterface::DrawCallStats() {
    auto c = capabilities.load();
    if (c && c->drawCalls) return c->drawCalls->DrawCallStats();
    return {0, 0};
}

void UserInterface::RunInFrame(std::function<void()> f) {
    std::unique_lock l(funcsM);
    // Numbered under the same lock that guards the queue, so queue order and sequence order agree.
    std::uint64_t seq = ++funcsSeq;
    funcsInFrame.emplace_back(std::move(f), seq);
    // Termination also ends the wait, so the caller may return without f having run.
    funcsCV.wait(l, [&] { return funcsDone >= seq || terminated.load(); });
}

}  // namespace drovik::ui
