// The ARIA TRANSMISSIONS tab: every transmission in story order, the
// received ones by title, and the selected one in full for the player's hero.

#include <algorithm>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/narrative.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA transmissionsPanelFace{15, 25, 40, 220};
constexpr std::string_view notReceived = "??? - SIGNAL NOT RECEIVED";

// An 18 pixel line with a fifth added for spacing, 21.6 at 100 percent scale.
double transmissionsLineH() { return 18.0 * ui::UIScalePercent() / 100 * 1.2; }
// Two lines plus 24, so 67.2 at 100 percent. Input and drawing both take the pitch from here,
// which keeps the tapped row the same as the drawn one; cards are 4 shorter than the pitch to
// leave a gap.
double transmissionsRowPitch() { return 2 * transmissionsLineH() + 24; }

}  // namespace

UIRect Scene::transmissionListBounds() const { return {desktopContentMargin(), listTop, 400, getLevelListHeight()}; }

// Without a save the hero is passed as an empty string.
std::string Scene::transmissionBodyText(const data::Transmission& t) {
    return data::RenderBriefingForHero(&t, saveManager != nullptr ? saveManager->GetSelectedHero() : std::string());
}

// Returns true for as long as the overlay was open at the start of the tick, even when this tick
// closes it. The press that closes it therefore never reaches the list underneath.
bool Scene::handlePhoneTransmissionOverlayInput() {
    if (!transmissions.phoneTransmissionDetailOpen) return false;
    const bool cancel = (actions != nullptr && actions->JustPressed(ActionCancel)) || in->KeyJustPressed(keyEscape);
    const tap t = justTapped();
    if (cancel || (t.happened && phoneCodexDetailTapCloses(t.x, t.y))) transmissions.phoneTransmissionDetailOpen = false;
    return true;
}

// The phone codex page and then the open overlay take the tick whole. After them the order is
// selection by action, taps, free scrolling, bringing a moved selection into view, and one final
// clamp.
void Scene::updateTransmissionsTab() {
    if (phoneCodexPageActive()) {
        updatePhoneCodexTab();
        return;
    }
    if (handlePhoneTransmissionOverlayInput()) return;
    const size_t count = data::AllTransmissions().size();
    if (count == 0) return;
    const int n = int(count);
    transmissionsTabState& t = transmissions;
    const int before = t.selectedTransmission;
    // Selection wraps at both ends: with 5 entries, down from index 4 gives 0 and up from 0 gives
    // 4.
    if (actions != nullptr && actions->JustPressed(ActionNavDown))
        t.selectedTransmission = t.selectedTransmission + 1 >= n ? 0 : t.selectedTransmission + 1;
    if (actions != nullptr && actions->JustPressed(ActionNavUp))
        t.selectedTransmission = t.selectedTransmission - 1 < 0 ? n - 1 : t.selectedTransmission - 1;
    // Pulls back an index left past the end of the list.
    t.selectedTransmission = std::min(t.selectedTransmission, n - 1);
    // Taken before taps are read, so tapping a row does not by itself make the list scroll to it.
    const bool navigated = t.selectedTransmission != before;

    const UIRect list = transmissionListBounds();
    const double top = list.Y, height = list.H, P = transmissionsRowPitch();
    // The tabs get the tap first, and a tap they take ends the tick before any scrolling.
    if (const tap tp = justTapped(); tp.happened) {
        if (handleTabClick(tp.x, tp.y)) return;
        if (tp.x >= list.X && tp.x <= list.X + list.W && tp.y >= top + 40 && tp.y <= top + height) {
            for (int i = 0; i < n; ++i) {
                const double rowTop = top + 40 + i * P - t.transmissionScroll;
                // Passes over taps in the 4 pixel gap between cards, and rows that reach past the
                // panel's bottom, which the drawing leaves out as well. The extra pixel allows for
                // rounding.
                if (tp.y < rowTop || tp.y > rowTop + P - 4 || rowTop + P - 4 > top + height + 1) continue;
                t.selectedTransmission = i;
                if (stageSelectUsesPhoneLayout()) t.phoneTransmissionDetailOpen = true;
                break;
            }
        }
    }
    t.transmissionScroll -= 40 * in->WheelY();
    if (gamepad != nullptr && gamepad->Connected && gamepad->CursorActive) t.transmissionScroll += 10 * gamepad->RightY;
    // How far the rows overrun the 40 pixel header's remainder: 10 rows at 67.2 are 672, and a 600
    // high panel shows 560, so the list can scroll 112. It is negative when all rows fit, hence
    // the max with 0 wherever it is used.
    const double M = n * P - (height - 40);
    handleDragScrollInRect(t.transmissionScroll, std::max(M, 0.0), 50, top + 40, screenW(), top + height);
    // A selection moved by any binding of the two actions, the pad's
    // included, is kept in view, as the arrow keys keep it.
    if (navigated || in->KeyJustPressed(keyArrowDown) || in->KeyJustPressed(keyArrowUp)) {
        // R is the selected row's top within the list's content and V the visible height. For
        // index 9 at a pitch of 67.2, R is 604.8 and the card ends at 668; with V at 560 the
        // scroll becomes 108, just enough to show it whole.
        const double R = t.selectedTransmission * P, V = height - 40;
        if (t.transmissionScroll > R) {
            t.transmissionScroll = R;
        } else if (R + P - 4 > t.transmissionScroll + V) {
            t.transmissionScroll = R + P - 4 - V;
        }
    }
    // Comes last because the wheel, the stick and the reveal above can each leave the scroll out
    // of range.
    t.transmissionScroll = std::clamp(t.transmissionScroll, 0.0, std::max(M, 0.0));
}

void Scene::drawTransmissionsContent(drovik::Image* dst) {
    if (phoneCodexPageActive()) {
        drawPhoneCodexTab(dst);
        return;
    }
    const std::vector<const data::Transmission*> all = data::AllTransmissions();
    const int n = int(all.size());
    transmissionsTabState& t = transmissions;
    // An empty list makes this -1, which the detail panel checks for before indexing; the next
    // line restores 0 once there are entries.
    t.selectedTransmission = std::min(t.selectedTransmission, n - 1);
    if (t.selectedTransmission < 0 && n > 0) t.selectedTransmission = 0;
    // Without a save every transmission counts as not received.
    const auto received = [&](const data::Transmission& tr) {
        return saveManager != nullptr && saveManager->IsTransmissionSeen(tr.ID);
    };

    const UIRect b = transmissionListBounds();
    const double x = b.X, y = b.Y, w = b.W, h = b.H, P = transmissionsRowPitch();
    const bool phone = stageSelectUsesPhoneLayout();
    ui::DrawSurface(dst, x, y, w, h, {.Accent = ariaBlue, .Fill = transmissionsPanelFace, .Elevation = ui::SurfaceRecessed, .Time = time});
    // The heading starts at 16 and shrinks a step at a time until it fits the panel less 20,
    // stopping at 9 even if it is still too wide.
    double hs = 16;
    while (hs > 9 && ui::MeasureVaveText("ARIA TRANSMISSIONS", hs) > w - 20) hs -= 1;
    ui::DrawVaveText(dst, "ARIA TRANSMISSIONS", ariaBlue, x + 10, y + 10, hs, 1.2);
    if (!phone) {
        const double content = n * P, visible = h - 40;
        ui::DrawScrollbar(dst, x + w + 4, y + 40, 6, visible, t.transmissionScroll, std::max(0.0, content - visible),
                          content, visible);
    }
    for (int i = 0; i < n; ++i) {
        const double top = y + 40 + i * P - t.transmissionScroll;
        // Only rows the panel shows whole: one reaching past its bottom would run under the footer.
        if (top < y + 40 - 1 || top + P - 4 > y + h + 1) continue;
        // Selection outranks hover, so the selected card keeps its style under the cursor.
        const int style = i == t.selectedTransmission ? 2 : ui::IsHovered(x + 6, top, w - 12, P - 4) ? 1 : 0;
        ui::DrawCardAnimated(dst, x + 6, top, w - 12, P - 4, ariaBlue, style, time);
        const data::Transmission& tr = *all[size_t(i)];
        if (!received(tr)) {
            ui::DrawUITextSized(dst, notReceived, int(x + 14), int(top + 6), ui::FitUIFontSize(notReceived, w - 28, 18, 10), white);
        } else if (phone) {
            ui::DrawUITextSized(dst, ui::TruncateUIText(tr.Label, w - 40, 18).View(), int(x + 14), int(top + 6), 18, white);
        } else {
            ui::DrawUITextSized(dst, tr.Label, int(x + 14), int(top + 6), 18, white);
        }
    }
    if (phone) {  // no side panel: the compact overlay instead
        if (t.phoneTransmissionDetailOpen) drawPhoneTransmissionDetail(dst);
        return;
    }

    const double Dx = x + w + 20, Dw = screenW() - 50 - Dx;
    ui::DrawSurface(dst, Dx, y, Dw, h, {.Accent = ariaBlue, .Fill = transmissionsPanelFace, .Elevation = ui::SurfaceRecessed, .Time = time});
    ui::DrawVaveText(dst, "TRANSMISSION", ariaBlue, Dx + 10, y + 10, 16, 1.2);
    if (t.selectedTransmission < 0 || t.selectedTransmission >= n) return;
    const data::Transmission& tr = *all[size_t(t.selectedTransmission)];
    if (!received(tr)) {
        constexpr std::string_view title = "SIGNAL NOT RECEIVED", hint = "Complete this stage to receive transmission";
        const double ty = y + h / 2 - 20, cx = Dx + Dw / 2;
        ui::DrawVaveText(dst, title, rgb(ariaBlue, 80), cx - ui::MeasureVaveText(title, 16) / 2, ty, 16, 1);
        ui::DrawUITextSized(dst, hint, int(cx - ui::MeasureText(hint, 12).first / 2), int(ty + 30), 12, white);
        return;
    }
    const double E = y + 45;
    ui::DrawVaveText(dst, "ARIA", ariaBlue, Dx + 10, E, 16, 1);
    ui::DrawUITextSized(dst, tr.Label, int(Dx + 10), int(E + 26), 16, rgb(ariaBlue, 160));
    aria::EnsureGPUUploaded();
    const bool portrait = aria::Portrait(int(tr.Emotion)) != nullptr;
    // The portrait starts 320 in from the panel's right edge. The divider stops at 350 and the
    // body text at 355, so neither runs under it.
    const double dividerEnd = portrait ? Dx + Dw - 350 : Dx + Dw - 10;
    shapes::DrawRect(dst, rgb(ariaBlue, 60), Dx + 10, E + 50, dividerEnd - (Dx + 10), 1);
    ui::DrawUITextWrapped(dst, transmissionBodyText(tr), rgb(white, 200), Dx + 15, E + 62, portrait ? Dw - 370 : Dw - 30, 17);
    if (portrait) {
        portraitX = Dx + Dw - 320;
        // Centres a 450 high portrait between the ARIA heading and 20 above the panel's bottom.
        // With y 100 and h 700, E is 145, the spare height is 185, and the portrait starts at 145
        // + 92.5 = 237.5.
        portraitY = E + (y + h - 20 - E - 450) / 2;
        portraitEmotion = int64_t(tr.Emotion);
        // Only a request: position and emotion are stored for drawRequestedPortrait to paint in
        // its own call. This function raises the flag and never lowers it.
        portraitVisible = true;
    }
}

// The phone layout is refused here too, since a request may still be standing and that layout has
// no side panel. An emotion without a picture draws nothing.
void Scene::drawRequestedPortrait(drovik::Image* dst) {
    if (!portraitVisible || stageSelectUsesPhoneLayout()) return;
    // Untinted: a zero tint keeps the portrait's own colours.
    if (drovik::Image* pic = aria::Portrait(aria::AriaEmotion(portraitEmotion)))
        aria::DrawPortraitTinted(dst, pic, {0, 0, 0, 0}, portraitX, portraitY, 1, 1);
}

}  // namespace hw::stageselect
