#pragma once

// Tells the player, with a toast, when saves start failing and when they
// work again; the reason is the save manager's own log line.

#include <cstdint>
#include <functional>
#include <string>

#include "internal/game/host.hpp"
#include "internal/save/manager.hpp"

namespace desktop {

class saveNotice final : public hw::game::TickService {
public:
    using troubleSource = std::function<hw::save::SaveTrouble()>;
    // The settings members the load put back to their defaults, once (empty: none).
    using repairSource = std::function<std::string()>;
    saveNotice(troubleSource source, hw::game::ToastQueue*& toasts, repairSource repairs = {})
        : source(std::move(source)), repairs(std::move(repairs)), toasts(toasts) {}
    void Update(double step) override;

private:
    troubleSource source;
    repairSource repairs;
    hw::game::ToastQueue*& toasts;  // the host's, set once its scenes are built
    int ticks = 0;
    uint64_t shownSerial = 0;
    bool showingFailure = false;
};

}  // namespace desktop
