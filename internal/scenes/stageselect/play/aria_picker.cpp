// The ARIA ability picker: a full-screen page listing the combat abilities
// with an unlocked tier, to equip one in a combat slot, empty the slot, or
// practise aiming in a training lesson.

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/aria_onboarding.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/training.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/game/scene.hpp"
#include "internal/scenes/stageselect/play/aria_picker.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/scenes/stageselect/phone/phone_stages.hpp"
#include "internal/scenes/stageselect/armory/upgrades.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Lets the player assign an unlocked combat ability to one of four slots, clear the slot, or start
// an aiming lesson. One layout pass turns the save and the small picker state into rectangles,
// texts and enabled flags; update, tap handling, drawing and reporting all use it, so they agree
// on where things are. Because it is a snapshot, it has to be taken again after the selection or
// scroll changes. Keys, pad and taps all end in the same commit and practice methods, which check
// their own conditions and close the picker on success.
constexpr RGBA backdrop{10, 15, 25, 255}, panelFill{10, 15, 25, 230};

constexpr std::string_view hintText = "Permanent unlocks use stars. Equip up to four combat abilities. Practice: Fortissimo.";
constexpr std::string_view emptyHintText =
    "Unlock a combat ability in the ARIA tracks to equip it here. PRACTICE teaches aiming without spending stars.";
constexpr int keyPageDownCode = 105, keyPageUpCode = 106;

// Hit tests include the rectangle's edges.
bool within(const UIRect& r, double x, double y) { return x >= r.X && x <= r.Right() && y >= r.Y && y <= r.Bottom(); }

std::string_view abilityName(int64_t t) { return data::ARIAAbilityName(data::ARIAAbilityType(t)); }

// Null when there is no save or when it lacks the star-upgrade operations.
starUpgradeStore* pickerStore(hubServices& hub) { return dynamic_cast<starUpgradeStore*>(hub.save()); }
// The slots may be kept without the star-upgrade operations: CLEAR needs only them.
ariaSlotStore* slotStore(hubServices& hub) { return dynamic_cast<ariaSlotStore*>(hub.save()); }

}  // namespace

// Abilities without a case give an empty string, so callers can append the result without testing
// it.
std::string_view ariaCastingHint(int64_t ability) {
    switch (ability) {
    case 1: return "Place its gate on a ground path.";
    case 2: return "Place its barrier across a ground path.";
    case 3: return "Aim at your tower cluster.";
    case 5: return "Activates instantly across the battlefield.";
    case 6: return "Choose a priority enemy.";
    default: return "";
    }
}

ariaPickerLayout ariaPickerPage::layout(hubServices& hub) const {
    ariaPickerLayout l;
    const auto& m = game::Layout();
    const bool compact = m.screenClass == game::ScreenClassTablet || m.screenClass == game::ScreenClassPhone;
    // The unit scales text and spacing alike. It is 1 on larger screens, the native scale with
    // native panels, and the stage detail unit in the phone layout.
    l.unit = !compact ? 1 : m.nativePanels ? m.nativeUIScale : stageSelectUsesPhoneLayout() ? phoneStageDetailUnit() : 1;
    const double u = l.unit;
    l.titleSize = 18 * u, l.bodySize = 15 * u, l.smallSize = 12 * u, l.controlSize = 15 * u;
    l.panel = game::PanelRect();
    if (!stageSelectUsesPhoneLayout()) {
        // Outside the phone layout the panel is capped at 1000 by 680 units and stays centred. At
        // unit 1, a width of 1200 moves X by 100 and leaves 1000.
        if (l.panel.W > 1000 * u) l.panel.X += (l.panel.W - 1000 * u) / 2, l.panel.W = 1000 * u;
        if (l.panel.H > 680 * u) l.panel.Y += (l.panel.H - 680 * u) / 2, l.panel.H = 680 * u;
    }
    const UIRect& P = l.panel;
    const double cx = P.X + 12 * u, cw = P.W - 24 * u;
    // Controls must satisfy the touch minimum, 44 units and the scaled label with its padding. At
    // unit 1 and a UI scale of 200 per cent the label needs 16 + 1.2 * 15 * 2 = 52, which then
    // exceeds the 44.
    const double hc = std::max({minTouch(), 44 * u, 16 * u + 1.2 * l.controlSize * ui::UIScalePercent() / 100});
    l.controlH = hc;
    l.back = {cx, P.Y + 6 * u, std::max(64 * u, 20 * u + ui::MeasureVaveText("BACK", l.controlSize)), hc};
    l.titleLine = Sprintf("COMBAT ABILITIES / SLOT %d", st.slot + 1);
    const double tw = cw - l.back.W - 8 * u;
    l.title = {l.back.Right() + 8 * u, l.back.Y, tw, ui::MeasureUITextWrapped(l.titleLine, tw, l.titleSize)};
    // The hint's wrapped height decides where the list starts, while the buttons are fixed to the
    // panel's bottom; the list gets what is left, but at least 1. Three buttons share the width
    // with two gaps of 8 units, so 316 at unit 1 gives 100 each.
    auto placeHint = [&](std::string_view hint) {
        l.hintLine = hint;
        l.hint = {cx, std::max(l.back.Bottom(), l.title.Bottom()) + 6 * u, cw, ui::MeasureUITextWrapped(hint, cw, l.smallSize)};
        const double by = P.Bottom() - 12 * u - hc;
        const double bw = (cw - 16 * u) / 3;
        l.clear = {cx, by, bw, hc};
        l.practice = {cx + bw + 8 * u, by, bw, hc};
        l.equip = {cx + 2 * (bw + 8 * u), by, bw, hc};
        l.list = {cx, l.hint.Bottom() + 8 * u, cw, std::max(1.0, by - 8 * u - (l.hint.Bottom() + 8 * u))};
    };
    placeHint(hintText);
    // Without a save the frame and buttons are still placed, but there are no rows.
    if (hub.save() == nullptr) return l;
    auto* store = pickerStore(hub);
    std::array<int64_t, 4> slots{};
    if (auto* kept = slotStore(hub)) slots = kept->GetARIASlots();
    // An empty slot holds 0, which is also what every slot reads as when the save has no slot
    // store.
    const int64_t own = slots[size_t(std::clamp(st.slot, 0, 3))];
    l.canClear = own != 0;
    double y = l.list.Y;
    for (int64_t a : ariaPickerAbilities) {
        const auto* up = highestUnlockedARIAUpgrade(store, a);
        if (up == nullptr) continue;
        ariaPickerRow r;
        r.ability = a;
        r.titleText = Sprintf("%s / Tier %d", abilityName(a), up->Tier);
        r.descriptionText = up->Description;
        if (const auto* ob = data::GetARIAOnboarding(data::ARIAAbilityType(a)); ob && !ob->UseCase.empty())
            r.descriptionText += "\n" + std::string(ariaCastingHint(a)) + " " + ob->UseCase;
        r.statusText = Sprintf("Base cooldown: %.0fs", up->Cooldown);
        for (int i = 0; i < 4; ++i) {
            // An ability may sit in one slot only. When picking for the first slot, an ability
            // held by the third reads "In slot 3" and becomes unavailable, while one already in
            // this slot stays available.
            if (slots[size_t(i)] != a) continue;
            if (i == st.slot) {
                r.statusText += " / Equipped here";
            } else {
                r.statusText += Sprintf(" / In slot %d", i + 1);
                r.available = false;
            }
            break;
        }
        const double bx = l.list.X + 10 * u, bw = l.list.W - 28 * u;
        r.title = {bx, y + 10 * u, bw, ui::MeasureUITextWrapped(r.titleText, bw, l.titleSize)};
        const double dh = ui::MeasureUITextWrapped(r.descriptionText, bw, l.bodySize);
        const double sh = ui::MeasureUITextWrapped(r.statusText, bw, l.smallSize);
        double bottom;
        if (r.available) {
            r.description = {bx, r.title.Bottom() + 4 * u, bw, dh};
            r.status = {bx, r.description.Bottom() + 6 * u, bw, sh};
            bottom = r.status.Bottom();
        } else {
            r.status = {bx, r.title.Bottom() + 4 * u, bw, sh};
            r.description = {bx, r.status.Bottom() + 6 * u, bw, dh};
            bottom = r.description.Bottom();
        }
        // A short row is still as tall as a control, so it can be tapped. The 6 units left free at
        // the right hold the scrollbar.
        r.rect = {l.list.X, y, l.list.W - 6 * u, std::max(hc, bottom + 10 * u - y)};
        y = r.rect.Bottom() + 8 * u;
        l.rows.push_back(std::move(r));
    }
    // The second placement can move the list, which is harmless only because no row has been
    // positioned against it yet.
    if (l.rows.empty()) placeHint(emptyHintText);
    // This has to come before the scroll is subtracted, as it needs the unscrolled bottom: a last
    // row ending at 900 in a list ending at 600 gives 300.
    l.maxScroll = l.rows.empty() ? 0 : std::max(0.0, l.rows.back().rect.Bottom() - l.list.Bottom());
    // The method is const and clamps only a local copy, so st.scroll itself may still be out of
    // range for the caller.
    const double s = std::clamp(st.scroll, 0.0, l.maxScroll);
    for (auto& r : l.rows)
        for (UIRect* q : {&r.rect, &r.title, &r.description, &r.status}) q->Y -= s;
    const int sel = st.selected;
    if (sel >= 0 && sel < int(l.rows.size())) {
        const auto& r = l.rows[size_t(sel)];
        // Putting the slot's own ability in again would change nothing, so it is refused just like
        // one held by another slot.
        l.canEquip = r.available && own != r.ability;
        l.equipLabel = !r.available ? "IN USE" : own == r.ability ? "EQUIPPED" : "EQUIP";
    }
    return l;
}

void ariaPickerPage::close(hubServices& hub) {
    st.open = false;
    hub.endDrag();
}

void ariaPickerPage::open(hubServices& hub, int slot) {
    if (hub.save() == nullptr || slot < 0 || slot > 3) return;
    // The layout below reads the slot from this state, so it is set first. A selection of -1 means
    // none yet and keeps the two searches going.
    st = {true, slot, -1, 0, 0};
    hub.endDrag();
    const auto l = layout(hub);
    auto* store = slotStore(hub);
    const int64_t own = store ? store->GetARIASlots()[size_t(slot)] : 0;
    // The slot's current ability is selected if it is listed; failing that, the first available
    // row. If neither exists the selection stays at -1 and EQUIP remains disabled.
    for (size_t i = 0; i < l.rows.size() && st.selected < 0; ++i)
        if (own != 0 && l.rows[i].ability == own) st.selected = int(i);
    for (size_t i = 0; i < l.rows.size() && st.selected < 0; ++i)
        if (l.rows[i].available) st.selected = int(i);
    revealSelection(hub);
}

// Scrolls just far enough to show the whole selected row. In a list from 100 to 500, a row from
// 480 to 560 adds 60. A row taller than the list is aligned to the top instead, since it can't
// fit.
void ariaPickerPage::revealSelection(hubServices& hub) {
    const auto l = layout(hub);
    const int sel = st.selected;
    if (sel < 0 || sel >= int(l.rows.size())) return;
    const UIRect& r = l.rows[size_t(sel)].rect;
    double& s = st.scroll;
    s = std::clamp(s, 0.0, l.maxScroll);  // the rows were placed with the clamped scroll
    if (r.H > l.list.H) {
        s += r.Y - l.list.Y;
    } else if (r.Y < l.list.Y) {
        s -= l.list.Y - r.Y;
    } else if (r.Bottom() > l.list.Bottom()) {
        s += r.Bottom() - l.list.Bottom();
    }
    s = std::clamp(s, 0.0, l.maxScroll);
}

void ariaPickerPage::selectRow(hubServices& hub, int index) {
    const auto l = layout(hub);
    if (index < 0 || index >= int(l.rows.size())) return;
    st.selected = index;
    st.focus = 0;
    revealSelection(hub);
}

// Equips the selected ability, or empties the slot when clear is set. Callers don't check whether
// the button is enabled, so a fresh layout decides here, and false means nothing was changed.
bool ariaPickerPage::commit(hubServices& hub, bool clear) {
    auto* store = slotStore(hub);
    if (!st.open || store == nullptr) return false;
    const auto l = layout(hub);
    const int sel = st.selected;
    if (clear ? !l.canClear : !l.canEquip || sel < 0 || sel >= int(l.rows.size())) return false;
    const int64_t ability = clear ? 0 : l.rows[size_t(sel)].ability;
    store->SetARIASlot(st.slot, ability);
    hub.showUpgradeNotice(clear ? Sprintf("Combat slot %d cleared.", st.slot + 1)
                                      : Sprintf("%s equipped in combat slot %d. %s", abilityName(ability),
                                                st.slot + 1, ariaCastingHint(ability)));
    hub.playSound(SoundConfirm);
    close(hub);
    return true;
}

// Finds the lesson by its id, so the order of the lessons doesn't matter. The picker closes only
// if the hub accepts the lesson.
bool ariaPickerPage::practice(hubServices& hub) {
    const auto& lessons = data::TrainingLessons();
    for (size_t i = 0; i < lessons.size(); ++i) {
        if (lessons[i].ID != "ability_fortissimo") continue;
        if (!hub.startLesson(int(i))) return false;
        close(hub);
        return true;
    }
    return false;
}

// The layout passed in must match what is on screen. Rows are tried only after the list area
// itself is hit, because a row scrolled out of view keeps a rectangle that may lie under the
// buttons or the title.
void ariaPickerPage::handleTap(hubServices& hub, double x, double y, const ariaPickerLayout& l) {
    if (within(l.back, x, y)) {
        close(hub);
    } else if (within(l.clear, x, y)) {
        commit(hub, true);
    } else if (within(l.equip, x, y)) {
        commit(hub, false);
    } else if (within(l.practice, x, y)) {
        practice(hub);
    } else if (within(l.list, x, y)) {
        for (size_t i = 0; i < l.rows.size(); ++i) {
            if (within(l.rows[i].rect, x, y)) {
                selectRow(hub, int(i));
                break;
            }
        }
    }
}

void ariaPickerPage::update(hubServices& hub) {
    auto& p = st;
    if (!p.open) return;
    auto pressed = [&](int a) { return hub.justPressed(a); };
    if (pressed(ActionCancel)) {
        close(hub);
        // Claimed so that the same press isn't also taken as a cancel for the page behind the
        // picker.
        hub.claimCancel();
        return;
    }
    auto l = layout(hub);
    const int n = int(l.rows.size());
    const bool up = pressed(ActionNavUp), down = pressed(ActionNavDown);
    // Up and down together cancel out. With focus on the list the selection wraps, so in five rows
    // a step down from 4 gives 0 and a step up from 0 gives 4; otherwise the keys scroll by 36
    // units.
    if (int step = up == down ? 0 : up ? -1 : 1; step != 0) {
        if (p.focus == 0 && n > 0) {
            selectRow(hub, ((p.selected + step) % n + n) % n);
        } else {
            p.scroll += 36 * l.unit * step;
        }
    }
    const bool left = pressed(ActionNavLeft) || pressed(ActionTabPrev), right = pressed(ActionNavRight) || pressed(ActionTabNext);
    // Focus cycles through 0 for the list, 1 for CLEAR, 2 for PRACTICE and 3 for EQUIP.
    if (int step = left == right ? 0 : left ? -1 : 1; step != 0) p.focus = (p.focus + step + 4) % 4;
    input::Gamepad* pad = hub.gamepad();
    const bool padCursor = pad != nullptr && pad->Connected && pad->CursorActive && !pad->NavMode;
    if (pressed(ActionConfirm)) {
        // Only the pad's own confirm is a tap at its cursor; Enter acts on the focus.
        if (padCursor && pad->Confirm) {
            handleTap(hub, pad->CursorX, pad->CursorY, l);
            return;
        }
        switch (p.focus) {
        // Confirming a row only moves the focus to EQUIP, so equipping from the list takes a
        // second confirm.
        case 0: p.focus = 3; break;
        case 1: commit(hub, true); break;
        case 2: practice(hub); break;
        default: commit(hub, false); break;
        }
        // The action may have closed the picker, so scrolling and taps are skipped for this tick.
        return;
    }
    p.scroll -= hub.wheelY() * 36 * l.unit;
    // A page step of 0.8 of the height keeps a fifth of the previous view visible.
    if (hub.keyJustPressed(keyPageDownCode)) p.scroll += 0.8 * l.list.H;
    if (hub.keyJustPressed(keyPageUpCode)) p.scroll -= 0.8 * l.list.H;
    hub.dragScroll(p.scroll, l.maxScroll, l.list.X, l.list.Y, l.list.Right(), l.list.Bottom());
    if (pad != nullptr && pad->Connected && pad->CursorActive && pad->RightY != 0) p.scroll += 600 * pad->RightY / 60;
    // The wheel, keys, drag and stick all add to the scroll freely and are limited once here.
    p.scroll = std::clamp(p.scroll, 0.0, l.maxScroll);
    // The selection and scroll may have changed since the first layout, and a tap has to be tested
    // against the rows' new positions.
    l = layout(hub);
    if (auto t = hub.overlayTap(nullptr); t.happened) handleTap(hub, t.x, t.y, l);
}

// The first matching state wins: disabled, focused, pressed, then hover. A focused control
// therefore never looks pressed, and with hover interactions suppressed a held button shows as
// hovered at most.
uint8_t modalControlState(bool enabled, bool focused, bool hovered, bool held, bool pressable) {
    if (!enabled) return ui::StateDisabled;
    if (focused) return ui::StateFocused;
    if (pressable && hovered && held && !ui::HoverInteractionsSuppressed()) return ui::StatePressed;
    return hovered ? ui::StateHover : ui::StateIdle;
}

void drawModalControl(drovik::Image* dst, hubServices& hub, const UIRect& r, std::string_view label, RGBA accent,
                      bool enabled, bool focused, double size, bool pressable) {
    const uint8_t state =
        modalControlState(enabled, focused, enabled && ui::IsHovered(r.X, r.Y, r.W, r.H), hub.leftDown(), pressable);
    const RGBA c = enabled ? accent : white;
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                              {c, backdrop, ui::SurfaceRaised, state, ui::AccentNone, 4, hub.clock()});
    ui::DrawUITextWrappedCentered(dst, label, c, in.X, in.Y, in.W, in.H, size);
}

void ariaPickerPage::draw(drovik::Image* dst, hubServices& hub) {
    if (!st.open) return;
    const double W = screenW(), H = screenH();
    ui::FlushReadableRegion(dst, 0, 0, W, H);
    shapes::DrawRect(dst, backdrop, 0, 0, W, H);
    const auto l = layout(hub);
    const double u = l.unit, time = hub.clock();
    ui::DrawSurface(dst, l.panel.X, l.panel.Y, l.panel.W, l.panel.H,
                    {magenta, panelFill, ui::SurfaceRaised, ui::StateIdle, ui::AccentNone, 4, time});
    drawModalControl(dst, hub, l.back, "BACK", cyan, true, false, l.controlSize);
    ui::DrawUITextWrapped(dst, l.titleLine, magenta, l.title.X, l.title.Y, l.title.W, l.titleSize);
    ui::DrawUITextWrapped(dst, l.hintLine, white, l.hint.X, l.hint.Y, l.hint.W, l.smallSize);
    drovik::Image* view = clipPhoneContent(dst, l.list, listView);
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const auto& r = l.rows[i];
        // Rows wholly outside the list are skipped; those cut by its edge are drawn into the
        // clipped view.
        if (r.rect.Y >= l.list.Bottom() || r.rect.Bottom() <= l.list.Y) continue;
        // The selected style comes first, so a selected row that is in use elsewhere shows that
        // only through its amber status.
        const int style = int(i) == st.selected ? 2 : !r.available ? 3 : 0;
        ui::DrawCardAnimated(view, r.rect.X, r.rect.Y, r.rect.W, r.rect.H, magenta, style, time);
        ui::DrawUITextWrapped(view, r.titleText, magenta, r.title.X, r.title.Y, r.title.W, l.titleSize);
        ui::DrawUITextWrapped(view, r.descriptionText, white, r.description.X, r.description.Y, r.description.W, l.bodySize);
        ui::DrawUITextWrapped(view, r.statusText, r.available ? green : amber, r.status.X, r.status.Y, r.status.W,
                              l.smallSize);
    }
    if (l.maxScroll > 0)
        ui::DrawScrollbar(dst, l.list.Right() - 4 * u, l.list.Y, 3 * u, l.list.H, st.scroll, l.maxScroll,
                          l.list.H + l.maxScroll, l.list.H);
    ui::FlushReadableRegion(dst, l.clear.X, l.clear.Y, l.panel.W, l.controlH);
    drawModalControl(dst, hub, l.clear, "CLEAR", amber, l.canClear, st.focus == 1, l.controlSize);
    drawModalControl(dst, hub, l.practice, "PRACTICE", cyan, true, st.focus == 2, l.controlSize);
    drawModalControl(dst, hub, l.equip, l.equipLabel, green, l.canEquip, st.focus == 3, l.controlSize);
}

// Stores the rectangle as fractions of the screen: an X of 320 on a screen 1280 wide becomes 0.25.
void reportItem(game::MCPUIState& s, std::string_view label, std::string_view kind, const UIRect& r, bool focused) {
    const double W = screenW(), H = screenH();
    s.Items.push_back({std::string(label), std::string(kind), r.X / W, r.Y / H, r.W / W, r.H / H, focused});
}

// Replaces the items already in the state, so only the picker's remain. All rows are reported,
// including those scrolled out of view, whose positions may fall outside the list.
void ariaPickerPage::report(hubServices& hub, game::MCPUIState& s) const {
    auto item = [&](std::string_view label, std::string_view kind, const UIRect& r, bool focused) {
        reportItem(s, label, kind, r, focused);
    };
    const auto l = layout(hub);
    s.View = "ARIA_PICKER/" + l.titleLine;
    s.Focus = st.focus == 0 ? "list" : st.focus == 1 ? "CLEAR" : st.focus == 2 ? "PRACTICE" : "EQUIP";
    s.Items.clear();
    item("BACK", "button", l.back, false);
    for (size_t i = 0; i < l.rows.size(); ++i) item(l.rows[i].titleText, "row", l.rows[i].rect, int(i) == st.selected);
    item("CLEAR", l.canClear ? "button" : "button_disabled", l.clear, st.focus == 1);
    item("PRACTICE", "button", l.practice, st.focus == 2);
    item(l.equipLabel, l.canEquip ? "button" : "button_disabled", l.equip, st.focus == 3);
}

}  // namespace hw::stageselect
