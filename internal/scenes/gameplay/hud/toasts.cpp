#include "internal/scenes/gameplay/hud/toasts.hpp"

#include <algorithm>

namespace hw::gameplay::hud {

achievementToastPlaces placeAchievementToasts(std::span<const Scene::AchievementToast> toasts, ui::ToastAnchor first) {
    achievementToastPlaces out;
    auto place = [&](size_t i, size_t slot, ui::ToastAnchor at) { out.places[out.count++] = {i, slot, at}; };
    const bool header = first.Right > 0;
    ui::ToastAnchor at = first;
    for (size_t i = 0; i < std::min(ui::toastSlots, toasts.size()); ++i) {
        if (!header) {
            place(i, i, first);
            continue;
        }
        const auto& t = toasts[i];
        const double w = std::min(ui::ToastWidth(t.title, t.message, t.desc), at.Right - first.Left);
        if (w >= ui::toastLeastWidth) {
            place(i, 0, at);
            at.Right -= w + 10;
        } else {
            // None yet: the first stands in the header's row all the same,
            // at its least width, rather than below it over the tabs.
            if (out.count == 0) place(i, 0, first);
            break;
        }
    }
    return out;
}

}  // namespace hw::gameplay::hud
