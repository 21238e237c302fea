// The phone's header band and the layout watch.

#include "internal/scenes/stageselect/phone/phone_chrome.hpp"

#include <charconv>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

// Compares the layout with the one seen by the previous call, and paints the header band with its
// crystal total. The watch keeps state: each look replaces the stored snapshot, so one change is
// reported by one call only, while the hold on input that it raises stays up until released() is
// called. The band keeps its text between frames.
phoneLayoutWatch::look phoneLayoutWatch::at(bool compact) {
    const auto& l = game::Layout();
    auto [canvasW, canvasH] = game::GameplayCanvasSize();
    std::array<int64_t, 9> snap{l.ScreenWidth,     l.ScreenHeight, l.SafeInsetLeft,  l.SafeInsetTop,  l.SafeInsetRight,
                                l.SafeInsetBottom, l.MinTouchSize, int64_t(canvasW), int64_t(canvasH)};
    uint64_t rev = game::CurrentLayoutMetrics().Revision;
    look out;
    // The first look has nothing to compare with: it stores its snapshot and reports no change.
    out.changed = valid && (snap != snapshot || rev != revision);
    out.enteredCompact = out.changed && compact && !wasCompact;
    revision = rev;
    if (out.changed) awaitRelease = true;
    snapshot = snap;
    valid = true;
    wasCompact = compact;
    return out;
}

void phoneHeaderBand::draw(hubServices& hub, drovik::Image* dst) {
    const auto& l = game::Layout();
    double W = screenW(), top = double(l.SafeInsetTop), right = double(l.SafeInsetRight);
    shapes::DrawRect(dst, {8, 12, 20, 255}, 0, 0, W, top + 40);
    shapes::DrawLine(dst, {40, 60, 90, 200}, 0, top + 40, W, top + 40, 1);
    SaveManager* save = hub.save();
    int64_t count = save != nullptr ? save->GetCrystals() : 0;
    // The desktop sidebar keeps its own number text; this one has the prefix.
    if (count != crystals || text.empty()) {
        crystals = count;
        // The longest int64_t takes 20 characters with its sign, so to_chars has room for any
        // count and its error code isn't needed.
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
        text.assign("CRYSTALS: ");
        text.append(digits, end);
    }
    double x0 = W - right - 180;
    ui::DrawCrystalIconAlpha(dst, 255, x0, top + 20, 8);
    ui::drawUITextTwinned(dst, text, {185, 240, 255, 255}, double(int(x0) + 14), double(int(top + 20) - 6), 18);
}

}  // namespace hw::stageselect
