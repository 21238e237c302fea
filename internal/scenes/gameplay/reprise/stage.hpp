#pragma once

// What the Reprise asks of the shell beyond its parts: the introduction's
// steps that belong to the companion and the build roster.

#include <string_view>

#include "internal/data/narrative.hpp"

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

protected:
    ~repriseStage() = default;
};

}  // namespace hw::gameplay
