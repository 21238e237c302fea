#include "internal/scenes/gameplay/ariadraw/highlight_draw.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::ariadraw {

namespace {

// ARIA's portrait beside the panel text, at half its full size.
constexpr double portraitScale = 0.5;
constexpr ui::RGBA accent{0, 255, 255, 255};

ui::SpotlightRect toSpot(const guidedRect& r) {
    ui::SpotlightRect o;
    o.X = r.X, o.Y = r.Y, o.W = r.W, o.H = r.H;
    o.BorderColor = {r.Border[0], r.Border[1], r.Border[2], r.Border[3]};
    o.NoPulseCircle = r.NoPulseCircle;
    o.NoBorderRect = r.NoBorderRect;
    return o;
}

}  // namespace

// The card keeps off the HUD's bars and the tower panel, whose labels it
// would hide: the top bar's controls, the footer with ARIA's deck. What it
// points at is framed, and kept clear by that already.
void guidedHighlights::keepHudClear(const guidedDrawInputs& in) {
    ui::SpotlightRect r;
    r.X = 0, r.Y = 0, r.W = in.screenW, r.H = in.topBarHeight;
    spot.AvoidRects.push_back(r);
    if (in.footerHeight > 0) {
        r.Y = in.screenH - in.footerHeight, r.H = in.footerHeight;
        spot.AvoidRects.push_back(r);
    }
    if (const auto& p = in.hud.towerPanel; p && p->W > 0 && p->H > 0) {
        r.X = p->X, r.Y = p->Y, r.W = p->W, r.H = p->H;
        spot.AvoidRects.push_back(r);
    }
}

// Without a native panel (the desktop) the panel is laid out freely, off the
// HUD's bars; a compact class's native panel keeps clear of its strips.
void guidedHighlights::prepareTutorialSpotlightLayout(const guidedDrawInputs& in) {
    const bool phone = in.screenClass == game::ScreenClassPhone;
    if (!(phone || in.screenClass == game::ScreenClassTablet) || !in.nativePanel) {
        spot.SetNativeLayout({}, 0);
        keepHudClear(in);
        return;
    }
    const guidedRect& p = in.panel;
    ui::SpotlightRect bounds;
    bounds.X = p.X, bounds.Y = p.Y, bounds.W = p.W, bounds.H = p.H;
    spot.SetNativeLayout(bounds, in.uiUnit);
    auto avoid = [&](double x, double y, double w, double h) {
        if (!(w > 0 && h > 0)) return;
        ui::SpotlightRect r;
        r.X = x, r.Y = y, r.W = w, r.H = h;
        spot.AvoidRects.push_back(r);
    };
    if (phone && in.towerRail) avoid(in.towerRail->X, in.towerRail->Y, in.towerRail->W, in.towerRail->H);
    const double top = phone ? in.phoneHudHeight : in.topBarHeight > 0 ? in.topBarHeight : 60;
    avoid(p.X, p.Y, p.W, top);
    const double bottom =
        phone ? in.actionBarTop : in.screenH - in.bottomSafeInset - std::max(in.footerHeight, in.minTouch);
    avoid(p.X, bottom, p.W, p.Y + p.H - bottom);
    if (const auto& u = in.singleUpgradePanel) avoid(u->X, u->Y, u->W, u->H);
}

// The caption and the line under it stand centred under the top bar; an open
// tower panel there keeps its text in sight: the lines step down past each
// panel their measured boxes meet, and stay put when that leaves no room.
double guidedHighlights::captionDrop(const guidedDrawInputs& in) const {
    if (in.openPanels.empty() || (plan.caption.empty() && plan.subCaption.empty())) return 0;
    constexpr double gap = 8;
    double left = in.screenW, right = 0, top = in.screenH, bottom = 0;
    auto take = [&](std::string_view text, double size, double cy) {
        if (text.empty()) return;
        const auto [w, h] = ui::MeasureText(text, size);
        const double cx = std::floor(in.screenW / 2);
        left = std::min(left, cx - w / 2), right = std::max(right, cx + w / 2);
        top = std::min(top, cy - h / 2), bottom = std::max(bottom, cy + h / 2);
    };
    take(plan.caption, plan.captionSize, std::floor(in.topBarHeight + 30));
    take(plan.subCaption, 15, std::floor(in.topBarHeight + 58));
    double drop = 0;
    // Each pass clears one more panel; a panel once passed is above the lines.
    for (size_t pass = 0; pass <= in.openPanels.size(); ++pass) {
        bool moved = false;
        for (const guidedRect& p : in.openPanels) {
            if (p.W <= 0 || p.H <= 0) continue;
            if (left < p.X + p.W && p.X < right && top + drop < p.Y + p.H + gap && p.Y - gap < bottom + drop) {
                drop = p.Y + p.H + gap - top;
                moved = true;
            }
        }
        if (!moved) break;
    }
    if (bottom + drop > in.screenH - in.footerHeight) return 0;
    return drop;
}

guidedHighlights::guidedHighlights() {
    plan.rects.reserve(64);
    plan.text.reserve(1024);
    plan.caption.reserve(256);
    plan.subCaption.reserve(128);
    rects.reserve(64);
    spot.Rects.reserve(64);
    spot.AvoidRects.reserve(8);
    spot.Text.reserve(1024);
    spot.PortraitW = 300 * portraitScale;
    spot.PortraitH = 450 * portraitScale;
    spot.PanelColor = accent;
    spot.DrawPortraitFunc = [this](drovik::Image* dst, double x, double y) {
        if (drovik::Image* pic = aria::Portrait(int(portraitEmotion)))
            aria::DrawPortraitTinted(dst, pic, spot.PanelColor.A == 0 ? accent : spot.PanelColor, x, y, portraitScale, 1);
    };
}

void guidedHighlights::releaseEncounter() {
    spot.Clear();
    spot.PanelColor = accent;
    plan.show = plan.noDim = plan.avoidTop = plan.framesOnly = false;
    plan.rects.clear();
    plan.text.clear();
    plan.caption.clear();
    plan.subCaption.clear();
    rects.clear();
}

ui::RGBA spotlightPanelColor(const sceneOverlayView& s, const data::TowerDef* profileHero) {
    ui::RGBA c = accent;
    if (const data::TowerDef* d = data::GetTower(s.modeStates().selectedHeroID)) c = toRGBA(d->Color);
    if (const Tower* h = s.world().heroTower; c == accent && h != nullptr && h->Def != nullptr) c = toRGBA(h->Def->Color);
    if (c == accent && profileHero != nullptr) c = toRGBA(profileHero->Color);
    return c;
}

void guidedHighlights::apply(drovik::Image* dst, const sceneOverlayView& s, const guidedDrawInputs& in) {
    if (!plan.rects.empty() || !plan.text.empty()) {
        rects.clear();
        for (const guidedRect& r : plan.rects) rects.push_back(toSpot(r));
        spot.SetHighlight(rects, plan.text);
        spot.NoDim = plan.noDim;
        spot.Emotion = int(plan.emotion);
        portraitEmotion = plan.emotion;
        aria::EnsureGPUUploaded();  // the portrait drawer finds the pictures once they are decoded
        if (plan.avoidTop) {
            ui::SpotlightRect top;
            top.X = in.screenW / 2 - 220, top.Y = in.topBarHeight, top.W = 440, top.H = 46;
            spot.AvoidRects.push_back(top);
        }
        prepareTutorialSpotlightLayout(in);
        s.markSpotlightShown();
        if (plan.framesOnly || plan.text.empty()) {
            spot.DrawBordersOnly(dst);
        } else {
            spot.DrawDimOnly(dst, in.screenW, in.screenH);
            s.setSpotlightPanelPending(true);
        }
    }
    const double drop = captionDrop(in);
    if (!plan.caption.empty()) {
        const auto& c = plan.captionColor;
        ui::DrawUITextCenteredSized(dst, plan.caption, int(in.screenW / 2), int(in.topBarHeight + 30 + drop),
                                    ui::RGBA{c[0], c[1], c[2], c[3]}, plan.captionSize);
    }
    if (!plan.subCaption.empty()) {
        const auto& c = plan.subCaptionColor;
        ui::DrawUITextCenteredSized(dst, plan.subCaption, int(in.screenW / 2), int(in.topBarHeight + 58 + drop),
                                    ui::RGBA{c[0], c[1], c[2], c[3]}, 15);
    }
}

void guidedHighlights::Draw(drovik::Image* dst, const sceneOverlayView& s, const guidedDrawInputs& in) {
    s.setSpotlightPanelPending(false);
    spot.Time = in.time;
    // The tick's hero colour once it set one, else the entry's choice.
    if (const auto& c = s.guided().spotlightPanelColor) spot.PanelColor = ui::RGBA{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
    else spot.PanelColor = spotlightPanelColor(s, in.profileHero);
    if (in.cleanCapture) return;
    if (towerShowcaseHighlight(s, plan)) apply(dst, s, in);
    if (missileTutorialHighlight(s, plan)) apply(dst, s, in);
    if (tutorialHighlight(s, in.hud, plan)) apply(dst, s, in);
    if (heroShowcaseHighlight(s, plan)) apply(dst, s, in);
    if (trainingAbilityHighlight(s, in.hud, plan)) apply(dst, s, in);
}

void guidedHighlights::DrawPanel(drovik::Image* dst, const sceneOverlayView& s, const guidedDrawInputs& in) {
    if (!s.guided().spotlightPanelPending) return;
    spot.Time = in.time;
    spot.DrawPanelOnly(dst, in.screenW, in.screenH);
    s.setSpotlightPanelPending(false);
}

}  // namespace hw::gameplay::ariadraw
