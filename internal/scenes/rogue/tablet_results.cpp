// The tablet's way out of a finished run: a touch footer of RETURN (and
// CONTINUE at the next ascension when offered) in place of the prompts,
// also driven by keys and the pad with a visible focus.

#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::roguescene {

namespace {

constexpr ui::RGBA tabletResultsCyan{0, 255, 255, 255}, tabletResultsAmber{255, 190, 60, 255};

}  // namespace

// Builds the footer and button rectangles from the current layout on every call. Updating and
// drawing both use it, so the touch targets match what is drawn.
phoneRunGeometry Scene::tabletRunResultsGeometry() {
    ensurePhoneRunPage();
    const auto& l = game::Layout();
    const double s = phoneRunUnit();
    const double left = double(l.SafeInsetLeft), top = double(l.SafeInsetTop);
    const double sw = std::max(0.0, double(l.ScreenWidth) - left - double(l.SafeInsetRight));
    const double sh = std::max(0.0, double(l.ScreenHeight) - top - double(l.SafeInsetBottom));
    const double pad = 12 * s, gap = 10 * s;
    phoneRunGeometry g;
    if (ouroborosAvailable) g.buttons.push_back(phoneAction("CONTINUE (+1 ASC)", phoneRunActionOuroboros, true));
    g.buttons.push_back(phoneAction("RETURN", phoneRunActionRogueMenu, true));
    const double count = double(g.buttons.size());
    // Buttons share the width inside the padding, up to 260 units. At s = 1 and 1000 wide, two
    // could take (976 - 10) / 2 = 483 and so get 260.
    const double bw = std::min(260 * s, (std::max(1.0, sw - 2 * pad) - (count - 1) * gap) / count);
    double bh = double(l.MinTouchSize);
    // The tallest wrapped label sets one height for the whole row, never below the minimum touch
    // size.
    for (const phoneRunButton& b : g.buttons)
        bh = std::max(bh, ui::getWrappedTextLayout(b.label, bw - 16 * s, 15 * s).totalHeight + 16 * s);
    // Sits on the bottom of the safe area, but not above its top when the screen is too short.
    const double fh = 2 * pad + bh, fy = std::max(top, top + sh - fh);
    g.footer = {left, fy, sw, fh};
    const double x = left + (sw - count * bw - (count - 1) * gap) / 2;
    for (size_t j = 0; j < g.buttons.size(); ++j) g.buttons[j].rect = {x + double(j) * (bw + gap), fy + pad, bw, bh};
    return g;
}

void Scene::updateTabletRunResults() {
    const phoneRunGeometry g = tabletRunResultsGeometry();
    // Noted before the pointer is handled, since a tap may leave this screen or change the run;
    // the check below then keeps the same tick's keys from acting on what follows. 0 stands for no
    // run.
    const uint64_t run = runState ? runSerial : 0;
    dispatchPhoneRunPointer(pollPhoneRunInput(), g);
    if (phoneExitPending || state != StateRunComplete || (runState ? runSerial : 0) != run) return;
    auto act = [&](int a) { return actions != nullptr && actionsJustPressed(a); };
    applyTabletRunResultNavigation(act(input::ActionNavLeft) || act(input::ActionNavUp),
                                   act(input::ActionNavRight) || act(input::ActionNavDown),
                                   act(input::ActionConfirm) || keyPressed(keyCode.enter) || keyPressed(keyCode.space),
                                   act(input::ActionCancel) || keyPressed(keyCode.escape),
                                   keyPressed(keyCode.keyO) || keyPressed(keyCode.space),
                                   keyPressed(keyCode.enter));
}

// Order decides what shared keys do. Enter arrives as both confirm and enter, Space as both
// confirm and quickContinue. With the focus visible, either activates the focused button; with it
// hidden, Enter returns and Space continues if that is offered. Back wins over everything.
void Scene::applyTabletRunResultNavigation(bool previous, bool next, bool confirm, bool back, bool quickContinue,
                                           bool enter) {
    if (phoneExitPending || state != StateRunComplete) return;
    if (back) return phoneRunActivate(phoneRunActionRogueMenu);
    // Focus on CONTINUE is valid only while it is offered; any other value falls back to RETURN.
    if (!(tabletResultFocus == phoneRunActionOuroboros && ouroborosAvailable)) tabletResultFocus = phoneRunActionRogueMenu;
    if (previous || next) {
        // With two buttons, both directions simply toggle. With RETURN alone the focus stays
        // there, but its frame becomes visible.
        tabletResultFocus = ouroborosAvailable && tabletResultFocus == phoneRunActionRogueMenu ? phoneRunActionOuroboros
                                                                                               : phoneRunActionRogueMenu;
        tabletResultFocusVisible = true;
    }
    if (confirm && tabletResultFocusVisible) return phoneRunActivate(tabletResultFocus);
    if (enter) return phoneRunActivate(phoneRunActionRogueMenu);
    if (quickContinue && ouroborosAvailable) return phoneRunActivate(phoneRunActionOuroboros);
    // Left for a confirm with hidden focus that neither shortcut took, such as the pad's button.
    if (confirm) phoneRunActivate(tabletResultFocus);
}

void Scene::drawTabletRunResultActions(drovik::Image* dst) {
    const phoneRunGeometry g = tabletRunResultsGeometry();
    ui::FlushReadableLayer(dst);
    phoneRunSurface(dst, tabletResultsCyan, false, g.footer, time);
    for (const phoneRunButton& b : g.buttons) {
        const ui::RGBA c = b.action == phoneRunActionOuroboros ? tabletResultsAmber : tabletResultsCyan;
        phoneRunButtonDraw(dst, b.label, b.enabled, c, b.rect, time);
        if (tabletResultFocusVisible && tabletResultFocus == b.action)
            ui::DrawFocusFrame(dst, c, b.rect.x, b.rect.y, b.rect.w, b.rect.h, time);
    }
}

}  // namespace hw::roguescene
