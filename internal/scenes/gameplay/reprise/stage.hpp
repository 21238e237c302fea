#pragma once

// What the Reprise asks of the shell beyond its parts: the introduction's
// steps that belong to the companion and the build roster.

#include <array>
#include <span>
#include <string_view>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {

class repriseStage {
public:
    // The build roster's unlocked towers taken again (the introduction grants missiles).
    virtual void refreshUnlockedTowers() = 0;
    // The companion's line queued on its channel.
    virtual void queueAriaOverlay(std::string_view id, std::string_view text, data::AriaEmotion emotion) = 0;
    // Whether the profile keeps the transmissions seen in this encounter.
    virtual bool mayMarkTransmissionSeen() const = 0;
    // The missile lesson that follows the introduction.
    virtual void initMissileTutorial() = 0;
    // The companion's next overlay shows at once and stays until answered.
    virtual void keepNextOverlayUnfaded() = 0;
    // The player's selection ends: the towers and enemies it named may be gone.
    virtual void clearSelection() = 0;
    // The companion's ability targeting ends (a restore puts the field back).
    virtual void dropCompanionTargeting() = 0;
    // The companion's cooldowns (the Reprise's own slot keeps its), firewalls
    // and gates as a snapshot held them.
    virtual void restoreCompanionSlots(const std::array<double, 4>& cooldowns, std::span<const ARIAFirewall> firewalls,
                                       std::span<const ARIADaCapoGate> gates) = 0;

protected:
    ~repriseStage() = default;
};

}  // namespace hw::gameplay
