/*
 * Holds a page move back while a veil darkens the page, runs it in the tick the veil closes, and
 * caches card status texts by tab, sub-tab and revision.
 */
#include "internal/scenes/stageselect/hub_grids.hpp"

#include <algorithm>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::stageselect {

void gridDrill::arm(std::function<void()> move) {
    timer = 0.2;
    pending = std::move(move);
}

bool gridDrill::tick() {
    if (timer <= 0) return false;
    timer -= 1.0 / 60;
    if (timer <= 0) {
        timer = 0;
        // Timer and pending are cleared before the call, so a move that arms another fade keeps
        // it.
        auto move = std::move(pending);
        pending = nullptr;
        if (move) move();
    }
    return true;
}

void gridDrill::draw(drovik::Image* dst, double left) const {
    if (timer <= 0) return;
    double f = timer / 0.2;
    // The cards' queued text darkens with them.
    ui::FlushReadableRegion(dst, left, 0, screenW() - left, screenH());
    // f falls from 1 to 0 and is cubed, so the veil closes fast at first: at half time alpha is
    // 255 * (1 - 0.125), about 223.
    shapes::DrawRect(dst, {10, 12, 20, uint8_t(std::clamp(255 * (1 - f * f * f), 0.0, 255.0))}, left, 0,
                     screenW() - left, screenH());
}

const std::string& gridStatusLines::line(Tab tab, int sub, std::optional<uint64_t> revision,
                                         const std::function<std::string()>& make) {
    if (revision) {
        auto& e = lines[{tab, sub}];
        if (e.valid && e.revision == *revision) return e.text;
        e.text = make();
        e.revision = *revision, e.valid = true;
        return e.text;
    }
    // The returned reference holds this text only until the next call without a revision
    // overwrites scratch.
    scratch = make();
    return scratch;
}

}  // namespace hw::stageselect
