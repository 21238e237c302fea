// The compact-screen detail overlays of the achievements and transmissions
// pages: a veiled panel over the phone content panel with BACK and a title.

#include <algorithm>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/narrative.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Draws the compact-screen detail panel for the selected achievement or transmission. Both drawers
// start with the shared frame routine, which paints the veil, the surface, BACK and the title and
// returns the y at which the body may begin; the body then takes the space from there to the
// panel's bottom. The tap test reads the same panel and BACK rectangles as the drawing, so the
// areas that close an overlay match what is on screen.
constexpr RGBA phoneCodexOverlaysGold{255, 215, 0, 255}, phoneCodexOverlaysFace{10, 15, 25, 230};

}  // namespace

// Insets the content panel by 8 at the top and bottom. The height stops at zero, so a panel only
// 10 high gives 0 and not -6.
UIRect Scene::phoneCodexDetailPanel() const {
    auto P = phoneContentPanelBounds();
    return {P.X, P.Y + 8, P.W, std::max(0.0, P.H - 16)};
}

// BACK is tested on its own because it closes the overlay even where it lies inside the panel;
// elsewhere, only a tap outside the panel closes it.
bool Scene::phoneCodexDetailTapCloses(double x, double y) const {
    auto b = phoneOverlayBackButton();
    bool back = x >= b.X && x <= b.Right() && y >= b.Y && y <= b.Bottom();
    return back || !phoneCodexDetailPanel().Contains(x, y);
}

// The veil, the panel, BACK and the title; the body's top.
double Scene::drawPhoneCodexDetailFrame(drovik::Image* dst, std::string_view title, RGBA accent) {
    const auto p = phoneCodexDetailPanel();
    ui::FlushReadableRegion(dst, p.X, p.Y, p.W, p.H);
    shapes::DrawRect(dst, {0, 0, 0, 180}, p.X, p.Y, p.W, p.H);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = phoneCodexOverlaysFace, st.Elevation = ui::SurfaceRaised, st.State = ui::StateIdle, st.Time = time;
    ui::DrawSurface(dst, p.X, p.Y, p.W, p.H, st);
    const auto b = phoneOverlayBackButton();
    auto bi = ui::DrawControlSurface(dst, b.X, b.Y, b.W, b.H, {150, 150, 150, 255}, pointerState(b), time);
    ui::DrawUITextInBoxSized(dst, "BACK", white, bi.X, bi.Y, bi.W, bi.H, 16);
    ui::DrawVaveText(dst, title, accent, b.Right() + 16, b.Y + b.H / 2 - 14, 24, 1.2);
    // The header takes 72, or more once minTouch() passes 62. With a minTouch() of 48 the body
    // starts 78 below the panel's top.
    return p.Y + std::max(72.0, minTouch() + 10) + 6;
}

void Scene::drawPhoneAchievementDetail(drovik::Image* dst) {
    const auto p = phoneCodexDetailPanel();
    double top = drawPhoneCodexDetailFrame(dst, "ACHIEVEMENT", phoneCodexOverlaysGold);
    achievementsTab.drawDetailBody(dst, achBook, phoneCodexOverlaysGold, {p.X, top, p.W, std::max(0.0, p.Bottom() - top)}, rgb(phoneCodexOverlaysGold, 120));
}

void Scene::drawPhoneTransmissionDetail(drovik::Image* dst) {
    const auto p = phoneCodexDetailPanel();
    double top = drawPhoneCodexDetailFrame(dst, "TRANSMISSION", ariaBlue);
    const auto all = data::AllTransmissions();
    const int sel = transmissionsTab.selected();
    // An index outside the list, such as -1, leaves the frame with its title and an empty body.
    if (sel < 0 || sel >= int(all.size())) return;
    const data::Transmission& tr = *all[size_t(sel)];
    // With no save manager a transmission counts as unseen, so its label and text stay hidden.
    if (saveManager == nullptr || !saveManager->IsTransmissionSeen(tr.ID)) {
        constexpr std::string_view title = "SIGNAL NOT RECEIVED", hint = "Complete this stage to receive transmission";
        const double ty = top + (p.Bottom() - top) / 2 - 20, cx = p.X + p.W / 2;
        ui::DrawVaveText(dst, title, rgb(ariaBlue, 80), cx - ui::MeasureVaveText(title, 16) / 2, ty, 16, 1);
        ui::DrawUITextSized(dst, hint, int(cx - ui::MeasureText(hint, 12).first / 2), int(ty + 30), 12, white);
        return;
    }
    ui::DrawUITextSized(dst, tr.Label, int(p.X + 16), int(top), 15, rgb(ariaBlue, 180));
    std::string body =
        data::RenderBriefingForHero(&tr, saveManager != nullptr ? saveManager->GetSelectedHero() : std::string());
    ui::DrawUITextWrapped(dst, body, rgb(white, 220), p.X + 16, top + 24, p.W - 32, 15);
}

}  // namespace hw::stageselect
