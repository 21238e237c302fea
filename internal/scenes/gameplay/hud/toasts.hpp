#pragma once

// Where the frame draws the achievement toasts granted in play: over every
// layer at the top right, or on the end screen in its header's free room.

#include <array>
#include <cstddef>
#include <span>

#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/toast.hpp"

namespace hw::gameplay::hud {

struct achievementToastPlace {
    size_t toast = 0;  // its index in the scene's list
    size_t slot = 0;   // its slot down from the anchor
    ui::ToastAnchor at;
};
struct achievementToastPlaces {
    std::array<achievementToastPlace, ui::toastSlots> places{};
    size_t count = 0;
    std::span<const achievementToastPlace> shown() const& { return {places.data(), count}; }
    // A span into a temporary would outlive it (a range-for over a call's result).
    std::span<const achievementToastPlace> shown() const&& = delete;
};

// first: the end screen's header room (Right 0: none, the screen's corner).
// In the header the toasts go side by side leftwards while the room holds
// them; one the room no longer holds waits, unseen and ageing, until an
// earlier one has gone, so none covers the tabs under the header. The first
// toast of a room too narrow for any takes the room's row at its least width.
achievementToastPlaces placeAchievementToasts(std::span<const Scene::AchievementToast> toasts, ui::ToastAnchor first);

}  // namespace hw::gameplay::hud
