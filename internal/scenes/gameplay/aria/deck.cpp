/*
 * Computes where ARIA's ability cards sit, which card a point hits, how a card's surface looks and
 * what the hint panel says. ariaHUDLayout holds the geometry, and hitTestARIAHUD rebuilds it for
 * each call, so it has to be given the same metrics, Reprise flag and panel edge as the drawn
 * deck. A tablet gets a side column or a bottom row; other screen classes get a centred row.
 */
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/game/layout.hpp"

#include <algorithm>

#include "internal/data/aria_onboarding.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"

namespace hw::gameplay {

ariaDeckLayout ariaHUDLayout(const layoutMetrics& m, bool hasReprise, double upgradePanelLeft) {
    ariaDeckLayout d;
    d.HasReprise = hasReprise;
    d.Count = hasReprise ? 5 : 4;
    const double n = double(d.Count);
    if (m.screenClass == game::ScreenClassTablet) {
        d.Slot = std::max(64.0, m.minTouchTarget);
        // The deck's length with its gaps: five cards of 64 with gaps of 8 take 5 * 64 + 4 * 8 =
        // 352.
        const double L = n * d.Slot + (n - 1) * d.Gap;
        double R = m.screenW - m.insetRight;
        if (upgradePanelLeft >= 0) R = upgradePanelLeft;
        // The width of the strip the column is centred in, measured left from R.
        const double F = std::max(80.0, 12 + m.minTouchTarget);
        const double T = m.insetTop + m.topBarHeight + 8;
        const double B = m.screenH - m.insetBottom - std::max(m.footerHeight, m.minTouchTarget) - 8;
        // The column is used only if it fits between the top bar and the footer. Otherwise the
        // deck lies along the bottom right, held 8 inside the left inset and no higher than T.
        if (L <= B - T) {
            d.X = R - F / 2 - d.Slot / 2, d.Y = T + (B - T - L) / 2, d.W = d.Slot, d.H = L, d.Vertical = true;
        } else {
            d.X = std::max(m.insetLeft + 8, R - L - 8), d.Y = std::max(T, B - d.Slot), d.W = L, d.H = d.Slot;
        }
        return d;
    }
    const double h = m.footerHeight;
    if (h > 0) {
        // A footer of 72 gives 64. One of 50 gives 42, which is raised to 44. One of 38 gives 30,
        // then 34, and being below 36 ends at 42, so the row stands out of a very low footer by 2
        // on both sides.
        d.Slot = std::min(64.0, h - 8);
        if (d.Slot < 44) d.Slot = std::min(44.0, std::max(0.0, h - 4));
        if (d.Slot < 36) d.Slot = 42;
    } else {
        d.Slot = 42;
    }
    const double L = n * d.Slot + (n - 1) * d.Gap;
    d.X = m.screenW / 2 - L / 2;
    d.Y = h > 0 ? (m.screenH - m.insetBottom - h) + (h - d.Slot) / 2 : m.screenH - m.insetBottom - d.Slot - 8;
    d.W = L, d.H = d.Slot;
    return d;
}

// Below 0 means there is no panel to avoid, and the layout then uses the screen's right inset.
double ariaDeckPanelLeft(const layoutMetrics& m, const selectionState& sel) {
    if (m.screenClass != game::ScreenClassTablet || !sel.showingUpgradeUI || !sel.placed) return -1;
    return phoneUpgradePanelRect(m).X;
}

int64_t hitTestARIAHUD(const ariaState& a, const layoutMetrics& m, bool hasReprise, double x, double y,
                       double upgradePanelLeft) {
    if (m.screenClass == game::ScreenClassPhone || (m.screenClass == game::ScreenClassDesktop && m.footerHeight <= 0)) return -1;
    const ariaDeckLayout d = ariaHUDLayout(m, hasReprise, upgradePanelLeft);
    // Both borders count as inside; the gap of 8 keeps neighbours from sharing one.
    auto inside = [&](int64_t i) {
        auto [cx, cy] = d.slotOrigin(i);
        return cx <= x && x <= cx + d.Slot && cy <= y && y <= cy + d.Slot;
    };
    // An empty slot keeps its place in the layout but is no hit.
    for (int64_t i = 0; i < 4; ++i)
        if (a.abilities[size_t(i)].Type != data::ARIAAbilityType::None && inside(i)) return i;
    if (d.HasReprise && inside(4)) return 4;
    return -1;
}

// The order decides: not ready wins over everything, and a press wins over the active look.
uint8_t ariaDeckSurfaceState(bool ready, bool active, bool pressed, bool hovered, bool mouseHeld) {
    if (!ready) return 5;
    if (pressed || (hovered && mouseHeld)) return 3;
    if (active) return 2;
    return hovered ? 1 : 0;
}

std::pair<std::string_view, std::string_view> ariaHintPanelCopy(ariaRoomView s, int64_t screenClass,
                                                                std::string& buf) {
    const ariaState& a = s.run().aria;
    if (a.targetingSlot >= 0 && a.targetingSlot <= 3) {
        const ARIAAbility& ab = a.abilities[size_t(a.targetingSlot)];
        const data::ARIAOnboardingDef* o = ab.Def != nullptr ? data::GetARIAOnboarding(ab.Type) : nullptr;
        if (o != nullptr) {
            std::string_view title = ab.Def->Name;
            std::string_view hint = screenClass == game::ScreenClassPhone ? o->PhoneTargetHint : o->DesktopTargetHint;
            const bool padCursor = gamepadCursorInUse(s);
            // With nothing to add or replace, the hint is returned as it stands and buf is left
            // alone.
            if (o->UseCase.empty() && !padCursor) return {title, hint};
            buf.clear();
            const size_t at = padCursor ? hint.find("Click ") : std::string_view::npos;
            // Only the first "Click " is replaced, and 6 is its length: "Click a lane" becomes
            // "Aim and press [...] on a lane". A hint without the word is kept whole.
            if (at != std::string_view::npos) {
                buf.append(hint.substr(0, at)).append("Aim and press [");
                appendGamepadActionLabel(s, buf, "confirm", "CONFIRM").append("] on ");
                buf.append(hint.substr(at + 6));
            } else {
                buf.append(hint);
            }
            if (!o->UseCase.empty()) buf.append(" ").append(o->UseCase);
            return {title, buf};
        }
    }
    // Also reached when the armed slot has no definition or no onboarding entry.
    return {a.hintTitle, a.hintText};
}

bool ariaDeckShown(const ariaState& a, const layoutMetrics& m, bool hasReprise) {
    if (m.screenClass == game::ScreenClassPhone || m.footerHeight <= 0 || !a.hudVisible) return false;
    if (hasReprise) return true;
    for (const ARIAAbility& ab : a.abilities)
        if (ab.Type != data::ARIAAbilityType::None) return true;
    return false;
}

}  // namespace hw::gameplay
