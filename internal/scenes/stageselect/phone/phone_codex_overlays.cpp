// The compact-screen detail overlays of the achievements and transmissions
// pages: a veiled panel over the phone content panel with BACK and a title.

#include <algorithm>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/narrative.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/codex/achievements_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/codex/transmissions_page.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Draws the detail panel that lies over the phone content panel for one achievement or one
// transmission, and decides which taps close it. Both overlays start from the same frame, which
// paints the veil, surface, BACK and title and returns the height at which the body may begin. The
// tap test takes its rectangles from the same helpers as the drawing, so what closes the overlay
// stays in step with what is seen. The selection stays in the page objects and the save comes from
// the hub on each draw.
constexpr RGBA phoneCodexOverlaysGold{255, 215, 0, 255}, phoneCodexOverlaysFace{10, 15, 25, 230};

}  // namespace

// Insets the content panel by 8 at the top and bottom and keeps its full width: Y 100 and H 600
// become Y 108 and H 584. A panel lower than 16 gets height zero, not a negative one.
UIRect phoneCodexOverlayPanel(const UIRect& P) {
    return {P.X, P.Y + 8, P.W, std::max(0.0, P.H - 16)};
}

// Expects the whole content panel, not the inset one, because it applies the inset itself. BACK is
// tested by its own rectangle, edges included, and the 8-high strips above and below the inset
// panel count as outside.
bool phoneCodexOverlayTapCloses(const UIRect& panel, double x, double y) {
    auto b = phoneOverlayBack(panel);
    bool back = x >= b.X && x <= b.Right() && y >= b.Y && y <= b.Bottom();
    return back || !phoneCodexOverlayPanel(panel).Contains(x, y);
}

// The veil, the panel, BACK and the title; the body's top.
double drawPhoneCodexOverlayFrame(drovik::Image* dst, hubServices& hub, std::string_view title, RGBA accent) {
    const UIRect panel = hub.phonePanel();
    const double time = hub.clock();
    const auto p = phoneCodexOverlayPanel(panel);
    ui::FlushReadableRegion(dst, p.X, p.Y, p.W, p.H);
    shapes::DrawRect(dst, {0, 0, 0, 180}, p.X, p.Y, p.W, p.H);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = phoneCodexOverlaysFace, st.Elevation = ui::SurfaceRaised, st.State = ui::StateIdle, st.Time = time;
    ui::DrawSurface(dst, p.X, p.Y, p.W, p.H, st);
    const auto b = phoneOverlayBack(panel);
    auto bi = ui::DrawControlSurface(dst, b.X, b.Y, b.W, b.H, {150, 150, 150, 255}, phonePointerState(hub.leftDown(), b),
                                     time);
    ui::DrawUITextInBoxSized(dst, "BACK", white, bi.X, bi.Y, bi.W, bi.H, 16);
    ui::DrawVaveText(dst, title, accent, b.Right() + 16, b.Y + b.H / 2 - 14, 24, 1.2);
    // The header takes at least 72, or the touch size plus 10 once that size passes 62, and then a
    // gap of 6. A touch size of 44 puts the body 78 below the panel top, one of 80 puts it 96
    // below.
    return p.Y + std::max(72.0, minTouch() + 10) + 6;
}

void drawPhoneAchievementOverlay(drovik::Image* dst, hubServices& hub, achievementsPage& achievementsTab) {
    const auto p = phoneCodexOverlayPanel(hub.phonePanel());
    double top = drawPhoneCodexOverlayFrame(dst, hub, "ACHIEVEMENT", phoneCodexOverlaysGold);
    achievementsTab.drawDetailBody(dst, hub.achievements(), phoneCodexOverlaysGold, {p.X, top, p.W, std::max(0.0, p.Bottom() - top)}, rgb(phoneCodexOverlaysGold, 120));
}

void drawPhoneTransmissionOverlay(drovik::Image* dst, hubServices& hub, const transmissionsPage& transmissionsTab) {
    const auto p = phoneCodexOverlayPanel(hub.phonePanel());
    double top = drawPhoneCodexOverlayFrame(dst, hub, "TRANSMISSION", ariaBlue);
    SaveManager* saveManager = hub.save();
    const auto all = data::AllTransmissions();
    const int sel = transmissionsTab.selected();
    // With no valid selection the empty frame stays on screen, and BACK is still drawn.
    if (sel < 0 || sel >= int(all.size())) return;
    const data::Transmission& tr = *all[size_t(sel)];
    // Having no save manager counts as not received, so the placeholder is shown and the
    // transmission's text stays hidden.
    if (saveManager == nullptr || !saveManager->IsTransmissionSeen(tr.ID)) {
        constexpr std::string_view title = "SIGNAL NOT RECEIVED", hint = "Complete this stage to receive transmission";
        const double ty = top + (p.Bottom() - top) / 2 - 20, cx = p.X + p.W / 2;
        ui::DrawVaveText(dst, title, rgb(ariaBlue, 80), cx - ui::MeasureVaveText(title, 16) / 2, ty, 16, 1);
        ui::DrawUITextSized(dst, hint, int(cx - ui::MeasureText(hint, 12).first / 2), int(ty + 30), 12, white);
        return;
    }
    ui::DrawUITextSized(dst, tr.Label, int(p.X + 16), int(top), 15, rgb(ariaBlue, 180));
    // ARIA's portrait, 165 wide, centred across the panel under the label;
    // the body follows below it.
    double bodyTop = top + 24;
    aria::EnsureGPUUploaded();
    if (drovik::Image* pic = aria::Portrait(aria::AriaEmotion(tr.Emotion)); pic != nullptr) {
        constexpr double portraitW = 165, scale = portraitW / 300;
        aria::DrawPortraitTinted(dst, pic, {0, 0, 0, 0}, p.X + (p.W - portraitW) / 2, bodyTop, scale, 1);
        // The portrait pushes the body down by a fixed 259.5, to 283.5 below the label. Without a
        // portrait the body starts 24 below it.
        bodyTop += 259.5;
    }
    std::string body =
        data::RenderBriefingForHero(&tr, saveManager != nullptr ? saveManager->GetSelectedHero() : std::string());
    // The picture test finds the body by its alpha of 220, so a change here must be made there
    // too.
    ui::DrawUITextWrapped(dst, body, rgb(white, 220), p.X + 16, bodyTop, p.W - 32, 15);
}

}  // namespace hw::stageselect
