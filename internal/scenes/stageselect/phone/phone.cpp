// The phone layout of the stages tab: the content panel, the stage,
// challenge and gauntlet previews that cover it, and the controls of a
// campaign card in the phone list.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/data/challenges.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/gauntlet_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_stage_overlays.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/play/stage_overlays.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
namespace {

// Rectangle functions compute positions from a panel or card box, and drawing and hit testing both
// call them, so a control is tapped where it is drawn. The overlay object keeps flags for the open
// preview plus one scroll offset and limit shared by the stage, challenge and gauntlet bodies.
// Input handles keys first, then scrolling, then taps, and reports whether the overlay took the
// frame's input. The draw methods measure the content and refresh the scroll limit, which the next
// input pass relies on for challenges and gauntlets. On a phone, the stage preview is handed to a
// separate detail object for both drawing and input.
constexpr RGBA phoneSteel{60, 100, 140, 255}, phoneDarkFace{10, 15, 25, 230}, phonePanelFill{15, 25, 40, 220},
    divider{100, 150, 200, 255};

// Edges count as inside.
bool phoneInRect(const UIRect& r, double x, double y) { return x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; }

// Line height in layout units with the user's text scale applied: size 10 gives 12 at 100 percent
// and 18 at 150 percent.
double phoneLineH(double s) { return s * ui::UIScalePercent() / 100 * 1.2; }

// Clamped lines at line(size) steps, or the drawn text's own height where
// the readable floor grows it (else the lines would touch). A lone word
// wider than the box is cut at its edge, where whole it would run over the
// panel's border.
void drawClampedLines(drovik::Image* dst, const std::vector<std::string>& lines, RGBA c, double x, double y, double w,
                      double size) {
    const double step = std::max(phoneLineH(size), ui::TextHeight(size));
    for (size_t j = 0; j < lines.size(); ++j) {
        const ui::FrameText cut = ui::TruncateUIText(lines[j], w, size);
        if (!cut.View().empty())
            ui::drawUITextTwinned(dst, cut.View(), c, std::trunc(x), std::trunc(y + double(j) * step), size);
    }
}

// The position is truncated to whole units, so a label under a fractional scroll offset moves in
// whole steps.
void label(drovik::Image* dst, std::string_view t, double x, double y, double size, RGBA c = palette::muted) {
    ui::DrawUITextSized(dst, t, int(x), int(y), size, c);
}

ui::SurfaceStyle phoneSurface(RGBA accent, RGBA face, uint8_t elevation, uint8_t state, double time) {
    ui::SurfaceStyle s;
    s.Accent = accent, s.Fill = face, s.Elevation = elevation, s.State = state, s.Time = time;
    return s;
}

// Applies a scroll offset: a positive dy moves the rectangle up, so Y 100 with a scroll of 30 is
// drawn at 70.
UIRect moved(UIRect r, double dy) { return {r.X, r.Y - dy, r.W, r.H}; }

// The overlay surface over the content panel.
void drawOverlayFrame(drovik::Image* dst, const UIRect& P, RGBA accent, double time) {
    // The frame leaves 8 units free above and below. The same 8 and 16 are repeated in the action
    // row, the stage layout and the outside-tap test in input(), so they have to change together.
    // A panel lower than 16 gives a frame of height 0, not a negative one.
    ui::DrawSurface(dst, P.X, P.Y + 8, P.W, std::max(0.0, P.H - 16),
                    phoneSurface(accent, phoneDarkFace, ui::SurfaceRaised, ui::StateIdle, time));
}

}  // namespace

// Phones always take this layout and classes other than tablet never do. A tablet takes it when
// its safe area fails one of the three size tests below.
bool stageSelectUsesPhoneLayout() {
    const auto& l = game::Layout();
    if (l.screenClass == game::ScreenClassPhone) return true;
    if (l.screenClass != game::ScreenClassTablet) return false;
    auto safe = game::SafeRect();
    // Compares the safe area in native units: a safe width of 1600 at a native scale of 2 counts
    // as 800, which is below 850. The check for a positive scale has to come first, as it guards
    // the divisions.
    if (l.nativeScaleValid && l.nativeUIScale > 0 &&
        (safe.W / l.nativeUIScale < 850 || safe.H / l.nativeUIScale < 480))
        return true;
    if (safe.H < 620) return true;
    // The fixed parts add up to 1350 and the sidebar and two touch targets come on top. With a
    // touch size of 44, a safe width below 1438 plus the sidebar selects the phone layout.
    return safe.W < 4 * 16 + sidebarBaseWidth() + 620 + 656 + 2 * minTouch() + 10;
}

// Callers keep drawing into the result with the same panel coordinates they use for dst, which is
// why drawStage can swap one for the other. A null target gives null, and callers test for that
// before drawing.
drovik::Image* clipPhoneContent(drovik::Image* dst, const UIRect& r, drovik::ImageView& view) {
    if (dst == nullptr) return nullptr;
    // Inward rounding: nothing drawn through the view leaks past the rectangle.
    double s = game::LayoutScale();
    // Layout units become pixels here. At scale 1.5, X 11 and W 20 span 16.5 to 46.5 and are
    // clipped to pixels 17 to 46.
    int x0 = int(std::ceil(s * r.X)), y0 = int(std::ceil(s * r.Y));
    int x1 = int(std::floor(s * (r.X + std::max(0.0, r.W)))), y1 = int(std::floor(s * (r.Y + std::max(0.0, r.H))));
    // A rectangle thinner than a pixel can round to a start past its end: 10.2 to 10.8 becomes 11
    // and 10. Sorting the corners keeps the minimum at or below the maximum.
    drovik::Rectangle rect{{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}};
    return dst->SubImageInto(&view, rect);
}

// ---- The panel and the overlays' shared frame ----

UIRect phoneContentPanel(double top, double height) {
    // Only the horizontal extent is worked out here, with a margin of 16 on both sides; top and
    // height are passed through unchanged. Phones measure from the panel rectangle, other classes
    // from the left safe inset.
    const auto& l = game::Layout();
    double x, w;
    if (l.screenClass == game::ScreenClassPhone) {
        auto p = game::PanelRect();
        x = p.X, w = p.W;
    } else {
        x = double(l.SafeInsetLeft), w = game::SafeRect().W;
    }
    return {x + 16, top, std::max(0.0, w - 32), height};
}

// At least 88 by 62, and larger where the touch minimum asks for more. Drawing and the tap test
// both take the button from here.
UIRect phoneOverlayBack(const UIRect& P) {
    double t = minTouch();
    return {P.X + 12, P.Y + 16, std::max(88.0, t), std::max(62.0, t)};
}

// Sits 16 above the bottom of the frame, not of the panel. For a panel at Y 0 with height 500 and
// a touch size of 44, the frame ends at 492 and the row starts at 432.
UIRect phoneOverlayActionRow(const UIRect& P) {
    double t = minTouch(), B = P.Y + 8 + std::max(0.0, P.H - 16), h = std::max(40.0, t);
    return {P.X + 16, B - 16 - h, P.W - 32, h};
}

// The scrolling area between the header and the action row. With the same panel of height 500 and
// a touch size of 44 it starts at 88 and ends at 420, 12 above the row. A panel too low for both
// gets a height of 0.
UIRect phoneOverlayBody(const UIRect& P) {
    double y = P.Y + 16 + std::max(72.0, minTouch() + 10);
    return {P.X + 16, y, std::max(0.0, P.W - 32), std::max(0.0, phoneOverlayActionRow(P).Y - 12 - y)};
}

void drawPhoneOverlayBacking(drovik::Image* dst, const UIRect& P) {
    // Text queued under the panel is drawn first, so the panel covers it.
    ui::FlushReadableRegion(dst, P.X, P.Y, P.W, P.H);
    // The fill has to be opaque, because the frame drawn over it uses a face with alpha 230 and
    // the list would show through.
    shapes::DrawRect(dst, {10, 15, 25, 255}, P.X, P.Y, P.W, P.H);
}

// Pressed needs the pointer over the rectangle, the button held and hover interactions not
// suppressed. With suppression on, a held pointer that still counts as hovering gets the hover
// look.
uint8_t phonePointerState(bool leftDown, const UIRect& r) {
    bool hov = ui::IsHovered(r.X, r.Y, r.W, r.H);
    return hov && leftDown && !ui::HoverInteractionsSuppressed() ? ui::StatePressed
           : hov                                                 ? ui::StateHover
                                                                 : ui::StateIdle;
}

// Draws only; the tap tests live in input() and tapCard(). The disabled look therefore blocks
// nothing by itself, and those methods have to check the lock state on their own. Disabled takes
// precedence over the pointer state, and the label goes into the inner box that the surface
// returns.
void drawPhoneActionButton(drovik::Image* dst, hubServices& hub, std::string_view text, RGBA fill, const UIRect& r,
                           RGBA accent, RGBA labelColor, bool disabled) {
    uint8_t state = disabled ? ui::StateDisabled : phonePointerState(hub.leftDown(), r);
    auto inner =
        ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, phoneSurface(accent, fill, ui::SurfaceRaised, state, hub.clock()));
    ui::DrawUITextInBoxSized(dst, text, labelColor, inner.X, inner.Y, inner.W, inner.H, 18);
}

// Prepares a preview for a fresh opening: scroll at the top, no drag carried over from the list.
// The limit stays 0 until input or drawing computes it. The three open flags are left alone.
void phoneStageOverlays::reset(hubServices& hub) {
    detail.reset();
    bodyScroll = bodyScrollLimit = 0;
    hub.endDrag();
}

// Stores no level: input() and detailActive() read the selected level from the stage services
// every time.
void phoneStageOverlays::openStage(hubServices& hub) {
    reset(hub);
    stage = true;
}

// The index is not checked here. The methods that use the selection compare it with the gauntlet
// list before they index anything.
void phoneStageOverlays::openGauntlet(hubServices& hub, int i) {
    gauntlets.select(i);
    reset(hub);
    gauntlet = true;
}

// Serves all three previews, so it clears every flag, whichever preview was open. The selected
// level and gauntlet are not touched.
void phoneStageOverlays::close(hubServices& hub) {
    hub.claimCancel();
    detail.reset();
    stage = challenge = gauntlet = false;
    bodyScroll = bodyScrollLimit = 0;
    // The press that closed the overlay is no tap on the list when it is released.
    hub.cancelPress();
}

// A positive wheel value takes 40 units per step off the offset, which moves the content down. The
// limit has to be current before this call, since it is handed to the drag handling together with
// the offset.
void phoneStageOverlays::updateScroll(hubServices& hub, const UIRect& r) {
    double wheel = hub.wheelY();
    if (wheel != 0) bodyScroll -= 40 * wheel;
    hub.dragScroll(bodyScroll, bodyScrollLimit, r.X, r.Y, r.Right(), r.Bottom());
}

// ---- Input ----

bool phoneStageOverlays::detailActive(stageServices& stages) const {
    // The selection can be out of range, for example negative, so it is checked here before
    // input() uses it as an index.
    const int sel = stages.selectedLevel();
    return game::IsPhone() && stage && sel >= 0 && sel < int(stages.levels().size());
}

// Returns true when a preview took the frame's input, and that includes frames without any tap, so
// the list beneath must not react. The order matters: the phone detail comes first, then confirm
// and endless keys, then cancel, scrolling and at last the tap.
bool phoneStageOverlays::input(hubServices& hub, stageServices& stages) {
    if (detailActive(stages)) {
        detail.input(hub, stages, stages.levels()[size_t(stages.selectedLevel())]);
        return true;
    }
    if (!stageSelectUsesPhoneLayout() || !anyOpen()) return false;
    const int sel = stages.selectedLevel();
    const LevelInfo* level =
        stage && sel >= 0 && sel < int(stages.levels().size()) ? &stages.levels()[size_t(sel)] : nullptr;
    // A locked stage is treated like no stage: keys, difficulty buttons and action buttons are all
    // skipped below. Scrolling and closing still work, because they depend on the stage flag and
    // not on this pointer.
    if (level != nullptr && !level->Unlocked) level = nullptr;
    const auto& all = data::AllGauntlets();
    const int g = gauntlets.selected();
    // The unlock check is part of this flag, so neither the confirm key nor a tap on the action
    // row can launch a locked gauntlet.
    bool gauntletShown = gauntlet && g >= 0 && size_t(g) < all.size() && gauntletPage::unlocked(hub.save(), size_t(g));
    bool confirm = hub.justPressed(ActionConfirm);

    if (level != nullptr) {
        if (confirm) {
            stages.startLevel(level->ID, ModeCampaign);
            return true;
        }
        if (level->EndlessOpen && hub.keyJustPressed(keyE)) {
            stages.startLevel(level->ID, ModeEndless);
            return true;
        }
    }
    if (gauntletShown && confirm) {
        gauntlets.launch(hub, stages, size_t(gauntlets.selected()));
        return true;
    }
    if (hub.keyJustPressed(keyEscape) || hub.justPressed(ActionCancel)) {
        close(hub);
        return true;
    }
    if (stage) {
        auto lay = phoneStagePreviewIn(hub.phonePanel());
        // Recomputed before scrolling, as the panel may have changed size since the last draw.
        bodyScrollLimit = lay.scrollLimit();
        updateScroll(hub, lay.column);
    } else {
        // Challenge and gauntlet previews use the limit left by their last draw, because it comes
        // from text that is measured there.
        updateScroll(hub, phoneOverlayBody(hub.phonePanel()));
    }
    auto t = hub.overlayTap(nullptr);
    // Without a tap the answer is still true, which keeps the open preview in control of the
    // input.
    if (!t.happened) return true;
    double x = t.x, y = t.y;
    auto P = hub.phonePanel();
    double B = P.Y + 8 + std::max(0.0, P.H - 16);
    // Besides the BACK button, a tap outside the frame closes the preview. The frame is 8 units
    // smaller than the panel at the top and bottom, so those two strips count as outside as well.
    if (phoneInRect(phoneOverlayBack(hub.phonePanel()), x, y) || x < P.X || x > P.X + P.W || y < P.Y + 8 || y > B) {
        close(hub);
        return true;
    }
    if (level != nullptr) {
        // Difficulty buttons are tested at their scrolled position. A tap on a tier that is not
        // unlocked, or with no save loaded, is used up here without changing the choice.
        for (int tier = 0; tier < 4; ++tier) {
            auto [visible, r] = difficultyHitBounds(hub, tier, *level);
            if (!visible || !phoneInRect(r, x, y)) continue;
            if (hub.save() != nullptr && hub.save()->IsDifficultyUnlocked(level->ID, tier))
                stages.chooseDifficulty(level->ID, tier);
            return true;
        }
        // The action buttons do not scroll in either arrangement, so they are tested at their
        // layout position without the scroll offset.
        auto b = phoneStageActions(phoneStagePreviewIn(hub.phonePanel()), *level);
        if (phoneInRect(b.primary, x, y)) {
            stages.startLevel(level->ID, ModeCampaign);
        } else if (b.hasSecondary && phoneInRect(b.secondary, x, y)) {
            stages.startLevel(level->ID, ModeEndless);
        }
        return true;
    }
    if (gauntletShown) {
        if (phoneInRect(phoneOverlayActionRow(hub.phonePanel()), x, y))
            gauntlets.launch(hub, stages, size_t(gauntlets.selected()));
        return true;
    }
    // Taken as an own string, so the ID keeps its value whatever starting the challenge does to
    // the selection.
    const std::string chosen(stages.challenge());
    if (challenge && !chosen.empty() && data::GetChallenge(chosen)) {
        // Must stay the same rectangle as the START button in drawChallenge: 20 in from the sides
        // of the panel and 20 above the bottom of the frame.
        double h = std::max(50.0, minTouch());
        if (phoneInRect({P.X + 20, B - h - 20, P.W - 40, h}, x, y)) {
            hub.startChallenge(chosen);
            challenge = false;
        }
    }
    return true;
}

// ---- The stage overlay ----

double phoneStagePreviewLayout::scrollLimit() const {
    // The lowest box in the scrolling column decides. Side by side that is the enemy box; stacked,
    // the map and the key numbers follow it in the same column. Content that fits gives 0.
    double bottom = stacked ? stats.Bottom() : enemies.Bottom();
    return std::max(0.0, bottom - column.Bottom());
}

// Splits the panel into a left column and a map side, or stacks everything when the map side gets
// too narrow. For a panel of 900 by 500 at the origin and a touch size of 44, the content is 876
// wide and 396 high, the column is about 272 wide and the map side about 594. All rectangles are
// returned without scroll.
phoneStagePreviewLayout phoneStagePreviewIn(const UIRect& P) {
    phoneStagePreviewLayout o;
    double t = minTouch();
    double f = std::max(0.0, P.H - 16);
    o.panel = {P.X, P.Y + 8, P.W, f};
    o.headerHeight = std::max(72.0, t + 10);
    o.contentX = P.X + 12;
    o.contentY = P.Y + 8 + o.headerHeight + 8;
    double W = P.W - 24, g = f - o.headerHeight - 16;
    o.contentW = W;
    double r = std::max(128 + 2 * t, std::clamp(0.31 * W, 250.0, 340.0));
    double R = W - r - 10;
    // The map side needs 280 plus two touch targets. With a touch size of 44 that is 368: a
    // content width of 600 leaves 600 - 250 - 10 = 340, so the boxes are stacked and the column
    // takes the full width.
    o.stacked = R < 280 + 2 * t;
    if (o.stacked) r = W;
    // The difficulty box holds two button rows with 8 between them, 10 above and 8 below. Touch
    // size 44 makes that 2 * 44 + 26 = 114.
    double u = std::max(28.0, t), v = 2 * u + 8 + 18, a = std::max(60.0, t), A = std::max(0.0, g - a - 10);
    // The enemy box gets what remains after progress, notes, difficulty and three gaps of 10. A
    // content height of 396 leaves 396 - 58 - 108 - 114 - 30 = 86.
    double N = 108, E = g - 58 - 108 - v - 30;
    // The enemy box keeps at least 90 and the notes give way, down to 64. In the example the notes
    // shrink to 104 and the column fits exactly. At a content height of 336 the notes stop at 64,
    // the boxes end at 356 and the column scrolls by 20.
    if (E < 90) E = 90, N = std::max(64.0, g - 58 - v - 90 - 30);
    double S = std::max(260.0, 0.54 * R);
    double x0 = o.contentX, y0 = o.contentY;
    o.column = {x0, y0, r, g};
    o.progress = {x0, y0, r, 58};
    o.notes = {x0, y0 + 68, r, N};
    o.difficultyX = x0 + 108, o.difficultyY = y0 + 68 + N + 20;
    // Subtracts the label, 12 on either side and the gap, so the second button of a row ends 12
    // before the edge of the column.
    o.difficultyLabelWidth = 96, o.difficultyButtonWidth = (r - 96 - 24 - 8) / 2;
    o.difficultyButtonHeight = u, o.difficultyGap = 8;
    o.enemies = {x0, y0 + 68 + N + 10 + v + 10, r, E};
    if (!o.stacked) {
        o.mapPreview = {x0 + r + 10, y0, R, A};
        o.stats = {x0 + r + 10, y0 + A + 10, S, a};
        o.actions = {x0 + r + 10 + S + 10, y0 + A + 10, R - S - 10, a};
    } else {
        // The column is cut short so that its scrolled content ends above the action row, which
        // stays fixed at the bottom.
        o.column.H = A;
        o.mapPreview = {x0, o.enemies.Bottom() + 10, W, 180};
        o.stats = {x0, o.mapPreview.Bottom() + 10, W, a};
        o.actions = {x0, P.Y + 8 + f - 16 - a, W, a};
    }
    return o;
}

// Tiers 0 to 3 fill a grid of two by two: tier 3 is the second button of the second row. A locked
// stage has no buttons. The rectangle is unscrolled, so callers subtract the scroll offset
// themselves.
std::pair<bool, UIRect> phoneStageDifficultyButton(const phoneStagePreviewLayout& o, int tier, const LevelInfo& l) {
    if (!l.Unlocked || tier < 0 || tier > 3) return {false, {}};
    double w = o.difficultyButtonWidth, h = o.difficultyButtonHeight;
    return {true, {o.difficultyX + (tier % 2) * (w + 8), o.difficultyY + (tier / 2) * (h + 8), w, h}};
}

std::pair<bool, UIRect> phoneStageOverlays::difficultyHitBounds(hubServices& hub, int tier, const LevelInfo& l) const {
    auto [valid, r] = phoneStageDifficultyButton(phoneStagePreviewIn(hub.phonePanel()), tier, l);
    if (!valid) return {false, {}};
    r.Y -= bodyScroll;
    auto c = phoneStagePreviewIn(hub.phonePanel()).column;
    // A button counts only when it lies wholly inside the column. One that is partly scrolled out
    // of the clip cannot be tapped, even on its visible part.
    return {r.Y >= c.Y && r.Bottom() <= c.Bottom(), r};
}

// START takes the whole row until endless mode is open, then the row is halved around a gap of 10:
// a width of 270 gives two buttons of 130. Drawing and input share this split.
phoneStageActionButtons phoneStageActions(const phoneStagePreviewLayout& o, const LevelInfo& l) {
    auto a = o.actions;
    phoneStageActionButtons b;
    if (!l.EndlessOpen) {
        b.primary = a;
        return b;
    }
    double w = (a.W - 10) / 2;
    b.hasSecondary = true;
    b.primary = {a.X, a.Y, w, a.H};
    b.secondary = {a.X + w + 10, a.Y, w, a.H};
    return b;
}

void phoneStageOverlays::drawStage(drovik::Image* dst, hubServices& hub, stageServices& stages, const LevelInfo& l,
                                   const levelPresentation& p) {
    // The same split as in detailActive(): on a phone the detail object draws the stage and also
    // receives its input.
    if (game::IsPhone()) {
        detail.draw(dst, hub, stages, l);
        return;
    }
    auto P = hub.phonePanel();
    drawPhoneOverlayBacking(dst, hub.phonePanel());
    drawOverlayFrame(dst, P, palette::cyan, hub.clock());
    auto back = phoneOverlayBack(hub.phonePanel());
    auto bi = ui::DrawSurface(dst, back.X, back.Y, back.W, back.H,
                              phoneSurface({150, 150, 150, 255}, phoneDarkFace, ui::SurfaceRaised,
                                           phonePointerState(hub.leftDown(), back), hub.clock()));
    ui::DrawUITextInBoxSized(dst, "BACK", palette::text, bi.X, bi.Y, bi.W, bi.H, 16);

    auto o = phoneStagePreviewIn(hub.phonePanel());
    double tx = back.Right() + 12, tw = std::max(0.0, P.Right() - 12 - tx);
    ui::DrawUITextInBoxSized(dst, ui::TruncateUIText(p.title, tw, 16), palette::text, tx, back.Y, tw, 28, 16);
    shapes::DrawLine(dst, rgb(divider, 120), o.contentX, P.Y + 8 + o.headerHeight, o.contentX + o.contentW,
                     P.Y + 8 + o.headerHeight, 1);

    bodyScrollLimit = o.scrollLimit();
    // A panel that grew since the last frame can lower the limit, so the offset is pulled back
    // before anything is placed with it.
    bodyScroll = std::min(bodyScroll, bodyScrollLimit);
    double dy = bodyScroll;
    drovik::Image* col = clipPhoneContent(dst, o.column, columnView);
    if (col == nullptr) return;
    // With reduced motion the angle stays 0 and the glow shapes stand still.
    double spin = ui::ReducedMotion() ? 0 : hub.clock();

    // Progress.
    auto pr = moved(o.progress, dy);
    ui::DrawSurface(col, pr.X, pr.Y, pr.W, pr.H,
                    phoneSurface({100, 200, 255, 150}, {30, 40, 50, 180}, ui::SurfaceRecessed, ui::StateIdle, 0));
    label(col, "PROGRESS", pr.X + 12, pr.Y + pr.H / 2 - 6, 12);
    shapes::DrawLine(col, rgb(divider, 120), pr.X + 84, pr.Y + 8, pr.X + 84, pr.Bottom() - 8, 1);
    RGBA statusColor = l.Completed ? palette::yellow : l.Unlocked ? palette::green : palette::yellow;
    label(col, ui::TruncateUIText(p.phoneStatus, pr.W - 108, 12), pr.X + 96, pr.Y + 14, 12, statusColor);
    // The order decides: a locked stage shows dashes whatever else is set, and YES needs both the
    // stage and its mastery completed. Otherwise it depends on whether the stage has a mastery
    // challenge at all.
    std::string_view mastery = !l.Unlocked                           ? "--"
                               : l.Completed && l.MasteryCompleted ? "YES"
                               : p.hasMastery                        ? "OPEN"
                                                                     : "N/A";
    std::string_view top = "--";
    // A completed stage without a save at hand falls back to the name of tier 1.
    if (l.Completed) top = tierName(hub.save() != nullptr ? hub.save()->GetHighestCompletedDifficulty(l.ID) : 1);
    const std::string_view names[3] = {"STARS", "MASTERY", "TOP"}, values[3] = {p.phoneStars, mastery, top};
    double cw = (pr.W - 108) / 3;
    for (int i = 0; i < 3; ++i) {
        double cx = pr.X + 96 + cw * i;
        if (i > 0) shapes::DrawLine(col, rgb(divider, 100), cx, pr.Y + 28, cx, pr.Bottom() - 6, 1);
        ui::DrawUITextInBoxSized(col, names[i], palette::muted, cx, pr.Y + 28, cw, 10, 8);
        ui::DrawUITextInBoxSized(col, ui::TruncateUIText(values[i], cw - 6, 9), palette::text, cx + 3, pr.Y + 38,
                                 cw - 6, pr.H - 44, 9);
    }

    // Notes, with the mastery challenge at the bottom.
    auto nb = moved(o.notes, dy);
    ui::DrawSurface(col, nb.X, nb.Y, nb.W, nb.H,
                    phoneSurface({255, 150, 50, 100}, {30, 25, 20, 150}, ui::SurfaceRecessed, ui::StateIdle, 0));
    label(col, "NOTES", nb.X + 12, nb.Y + 10, 12);
    double m = p.hasMastery ? 38 : 0;
    // Counts the lines that fit under the heading. A box of 108 at 100 percent text scale holds
    // (108 - 34) / 12, so 6 lines, and 3 when the mastery strip takes 38. At least one line is
    // kept in a box that is too low.
    int lines = std::max(1, int(std::floor((nb.H - 34 - m) / phoneLineH(10))));
    wrapUITextLinesClampedInto(noteLines, p.notes, lines, nb.W - 24, 10);
    drawClampedLines(col, noteLines, palette::text, nb.X + 12, nb.Y + 28, nb.W - 24, 10);
    if (p.hasMastery) {
        double my = nb.Bottom() - 38;
        shapes::DrawLine(col, rgb(divider, 120), nb.X + 10, my, nb.Right() - 10, my, 1);
        shapes::DrawGlowShape(col, 5, palette::deepOrange, l.MasteryCompleted, nb.X + 18, my + 20, 6, 0.5 * spin,
                              palette::orange);
        wrapUITextLinesClampedInto(masteryLines, p.mastery, 2, nb.W - 40, 9);
        drawClampedLines(col, masteryLines, l.MasteryCompleted ? palette::gold : palette::muted, nb.X + 30, my + 7,
                         nb.W - 40, 9);
    }

    // Difficulty.
    double dTop = nb.Bottom() + 10, dBottom = o.enemies.Y - dy - 10;
    ui::DrawSurface(col, nb.X, dTop, nb.W, dBottom - dTop,
                    phoneSurface({100, 150, 200, 100}, {25, 30, 35, 150}, ui::SurfaceRecessed, ui::StateIdle, 0));
    label(col, "DIFFICULTY", nb.X + 12, (dTop + dBottom) / 2 - 5, 11);
    shapes::DrawLine(col, rgb(divider, 120), nb.X + 96, dTop + 8, nb.X + 96, dBottom - 8, 1);
    if (l.Unlocked) {
        int64_t chosen = stages.chosenDifficulty(l.ID);
        for (int tier = 0; tier < 4; ++tier) {
            // The validity flag can be ignored here, since the stage is unlocked and the tier is
            // within 0 to 3. The scroll is applied the same way as in difficultyHitBounds().
            auto r = phoneStageDifficultyButton(phoneStagePreviewIn(hub.phonePanel()), tier, l).second;
            campaignPage::drawDifficultyButton(col, hub, tier, moved(r, dy), l.ID, chosen, 11, false, true);
        }
    }

    // Enemies.
    auto eb = moved(o.enemies, dy);
    shapes::DrawRect(col, phonePanelFill, eb.X, eb.Y, eb.W, eb.H);
    shapes::DrawRectOutline(col, phoneSteel, eb.X, eb.Y, eb.W, eb.H, 1);
    label(col, "ENEMIES", eb.X + 12, eb.Y + 10, 12);
    int perRow = eb.W - 24 < 180 ? 3 : 4;
    // Rows are 28 high below a heading of 34, so the minimum box of 90 shows two rows, or 8 types
    // at four per row. With 11 types, the corner then reads +3.
    int rows = std::max(1, int(std::floor((eb.H - 34) / 28)));
    int64_t shown = std::min<int64_t>(p.enemyTypes, int64_t(rows) * perRow);
    for (int64_t j = 0; j < shown; ++j) {
        const auto* e = p.enemies[size_t(j)];
        // The place depends on j, so a missing entry leaves its cell empty and the others keep
        // theirs.
        if (e == nullptr) continue;
        // Centres the shape in its column: with an inner width of 240 and four per row, entry 5 is
        // in column 1 and lands at 12 + 1.5 * 60 = 102 from the box's left edge.
        double cx = eb.X + 12 + (double(j % perRow) + 0.5) * (eb.W - 24) / perRow;
        double cy = eb.Y + 38 + double(j / perRow) * 28;
        shapes::DrawGlowShape(col, static_cast<int>(e->Shape), {e->Color.R, e->Color.G, e->Color.B, e->Color.A},
                              false, cx, cy, 9, 0.3 * spin,
                              {e->GlowColor.R, e->GlowColor.G, e->GlowColor.B, e->GlowColor.A});
    }
    if (p.enemyTypes > shown) {
        char buf[24] = {'+'};
        // The digits go after the plus sign. std::to_chars writes no terminating zero, so the
        // length is taken from the returned pointer.
        auto res = std::to_chars(buf + 1, buf + sizeof buf, p.enemyTypes - shown);
        label(col, std::string_view(buf, size_t(res.ptr - buf)), eb.Right() - 28, eb.Y + 10, 10, palette::yellow);
    }

    // The map and the key numbers scroll with the column only when stacked.
    drovik::Image* side = o.stacked ? col : dst;
    double sdy = o.stacked ? dy : 0;
    auto mp = moved(o.mapPreview, sdy);
    shapes::DrawRect(side, phoneDarkFace, mp.X, mp.Y, mp.W, mp.H);
    shapes::DrawRectOutline(side, rgb(phoneSteel, 150), mp.X, mp.Y, mp.W, mp.H, 1);
    label(side, "MAP PREVIEW", mp.X + 12, mp.Y + 10, 12, palette::text);
    stages.drawMiniMap(side, p, {mp.X + 10, mp.Y + 24, mp.W - 20, mp.H - 34});
    auto st = moved(o.stats, sdy);
    shapes::DrawRect(side, {18, 24, 32, 180}, st.X, st.Y, st.W, st.H);
    shapes::DrawRectOutline(side, rgb(palette::cyan, 100), st.X, st.Y, st.W, st.H, 1);
    const std::string_view statNames[4] = {"WAVES", "DIFF", "START", "LIVES"};
    const std::string* statValues[4] = {&p.waves, &p.base, &p.currency, &p.lives};
    double sw = st.W / 4;
    for (int i = 0; i < 4; ++i) {
        double cx = st.X + sw * i;
        if (i > 0) shapes::DrawLine(side, rgb(divider, 120), cx, st.Y + 8, cx, st.Bottom() - 8, 1);
        ui::DrawUITextInBoxSized(side, statNames[i], palette::muted, cx, st.Y + 8, sw, 14, 9);
        ui::DrawUITextInBoxSized(side, *statValues[i], palette::text, cx, st.Y + 24, sw, 20, 12);
    }

    if (!l.Unlocked) {
        // The key numbers' queued text is shaded with them; the flush works on the whole target.
        ui::FlushReadableRegion(dst, mp.X, mp.Y, mp.W, mp.H + st.H + 10);
        // The height takes in the map, the gap of 10 and the key numbers, so one shade covers both
        // boxes.
        shapes::DrawRect(side, {0, 0, 0, 150}, mp.X, mp.Y, mp.W, mp.H + st.H + 10);
        ui::DrawUITextInBoxSized(side, "COMPLETE PREVIOUS STAGE TO UNLOCK", palette::muted, mp.X + 12,
                                 mp.Y + mp.H / 2 - 16, mp.W - 24, 26, 16);
        // Stops before the action buttons, which matches input(), where a locked stage has none to
        // tap.
        return;
    }
    // Drawn on the full target and without the scroll offset, so the buttons stay in place while
    // the column moves.
    auto b = phoneStageActions(phoneStagePreviewIn(hub.phonePanel()), l);
    RGBA tc = tierColor(stages.chosenDifficulty(l.ID));
    drawPhoneActionButton(dst, hub, "START", divided(tc, 4, 200), b.primary, tc, palette::text, false);
    if (b.hasSecondary) {
        // 342 of 2048 is about one sixth, in integer arithmetic: a channel of 255 becomes 42.
        RGBA mf{uint8_t(palette::magenta.R * 342 / 2048), uint8_t(palette::magenta.G * 342 / 2048),
                uint8_t(palette::magenta.B * 342 / 2048), 180};
        drawPhoneActionButton(dst, hub, "ENDLESS", mf, b.secondary, palette::magenta, palette::text, false);
    }
}

// ---- The challenge overlay ----

void phoneStageOverlays::drawChallenge(drovik::Image* dst, hubServices& hub, const data::ChallengeDef& c) {
    auto P = hub.phonePanel();
    double t = minTouch(), h = std::max(72.0, t + 10), B = P.Y + 8 + std::max(0.0, P.H - 16);
    drawPhoneOverlayBacking(dst, hub.phonePanel());
    drawOverlayFrame(dst, P, palette::cyan, hub.clock());
    auto back = phoneOverlayBack(hub.phonePanel());
    auto bi = ui::DrawSurface(dst, back.X, back.Y, back.W, back.H,
                              phoneSurface(palette::cyan, phoneDarkFace, ui::SurfaceRaised,
                                           phonePointerState(hub.leftDown(), back), hub.clock()));
    ui::DrawUITextInBoxSized(dst, "BACK", palette::cyan, bi.X, bi.Y, bi.W, bi.H, 16);

    auto body = phoneOverlayBody(hub.phonePanel());
    if (drovik::Image* v = clipPhoneContent(dst, body, bodyView)) {
        // At scroll 0 this equals the top of the body, so the tag starts exactly at the clip edge.
        double y0 = P.Y + 8 + h + 8 - bodyScroll;
        double tagX = P.X + (P.W - 100) / 2;
        shapes::DrawRect(v, {0, 60, 80, 220}, tagX, y0, 100, 22);
        shapes::DrawRectOutline(v, palette::cyan, tagX, y0, 100, 22, 1);
        ui::DrawUITextInBoxSized(v, "TUTORIAL", palette::cyan, tagX, y0, 100, 22, 16);
        double ns = ui::FitUIFontSize(c.Name, P.W - 36, 22, 10);
        // Measured at the fitted size, so a name that had to shrink is still centred.
        double nw = ui::MeasureText(c.Name, ns).first;
        label(v, c.Name, P.X + (P.W - nw) / 2, y0 + 38, ns, palette::text);
        double y1 = y0 + 38 + phoneLineH(ns) + 12;
        shapes::DrawLine(v, rgb(palette::cyan, 60), P.X + 18, y1, P.X + 18 + P.W - 36, y1, 1);
        // The wrapped draw returns the height it used, so drawing the description also tells where
        // the next block starts.
        double y = y1 + 12 + ui::DrawUITextWrapped(v, c.Description, palette::text, P.X + 18, y1 + 12, P.W - 36, 17) + 16;
        if (!c.AriaText.empty()) {
            shapes::DrawLine(v, rgb(palette::cyan, 40), P.X + 18, y, P.X + 18 + P.W - 36, y, 1);
            label(v, "ARIA:", P.X + 18, y + 10, 16, palette::cyan);
            double ay = y + 10 + phoneLineH(16) + 4;
            y = ay + ui::DrawUITextWrapped(v, c.AriaText, palette::text, P.X + 28, ay, P.W - 56, 16) + 16;
        }
        if (c.Reward.Crystals > 0) {
            std::string reward = "REWARD: " + std::to_string(c.Reward.Crystals) + " CRYSTALS";
            if (c.Reward.Stars >= 1) reward += " + " + std::to_string(c.Reward.Stars) + " STARS";
            label(v, reward, P.X + 18, y, 17, palette::gold);
            y += phoneLineH(17) + 10;
        }
        if (hub.save() != nullptr && hub.save()->IsChallengeCompleted(c.ID))
            label(v, "COMPLETED", P.X + 18, y, 17, palette::green);
        // y already has the scroll taken off, so adding it back gives a limit that does not depend
        // on the current position. With y at 450, a scroll of 30 and a body ending at 420, the
        // limit at 100 percent text scale is 480 + 21.6 - 420 = 81.6. The extra line leaves room
        // for the completed mark.
        bodyScrollLimit = std::max(0.0, y + bodyScroll + phoneLineH(18) - body.Bottom());
    }

    double sh = std::max(50.0, t);
    // input() builds this rectangle again for its tap test, so a change here has to be made there
    // too.
    UIRect s{P.X + 20, B - sh - 20, P.W - 40, sh};
    auto si = ui::DrawSurface(dst, s.X, s.Y, s.W, s.H,
                              phoneSurface(palette::cyan, divided(palette::cyan, 4, 200), ui::SurfaceRaised,
                                           phonePointerState(hub.leftDown(), s), hub.clock()));
    ui::DrawVaveTextInBox(dst, "START", palette::text, si.X, si.Y, si.W, si.H, 20, 1.5);
}

// ---- The gauntlet overlay ----

phoneGauntletPreviewLayout phoneStageOverlays::gauntletLayout(hubServices& hub, size_t gi) const {
    phoneGauntletPreviewLayout o;
    const auto& all = data::AllGauntlets();
    // The gauntlet list and the prepared texts are both indexed with gi, so both sizes are
    // checked. An index out of range returns the default layout.
    if (gi >= all.size() || gi >= gauntlets.presentations().size()) return o;
    const auto& g = all[gi];
    const auto& pres = gauntlets.presentations()[gi];
    auto P = hub.phonePanel();
    double h = std::max(72.0, minTouch() + 10);
    o.contentX = P.X + 16, o.contentW = P.W - 32;
    o.stageCount = int64_t(g.Levels.size());
    o.gap = 10, o.labelHeight = 16;
    o.nameY = P.Y + 8 + h + 2;
    // Blocks are stacked by measured height. The widths and text sizes used here have to match
    // those in drawGauntlet, or the drawn text would overlap the next block or leave a hole.
    o.rewardY = o.nameY + ui::MeasureUITextWrapped(g.Name, o.contentW, 15) + 6;
    o.descriptionY = o.rewardY + phoneLineH(11) + 6;
    double y = o.descriptionY + ui::MeasureUITextWrapped(g.Description, o.contentW, 11) + 6;
    // An empty text takes no height, and drawGauntlet skips it by the same test.
    if (!pres.phoneModifiers.empty()) {
        o.modifiersText = pres.phoneModifiers, o.modifiersY = y;
        y += ui::MeasureUITextWrapped(o.modifiersText, o.contentW, 10) + 6;
    }
    if (!pres.phoneTowers.empty()) {
        o.towersText = pres.phoneTowers, o.towersY = y;
        y += ui::MeasureUITextWrapped(o.towersText, o.contentW, 10) + 6;
    }
    o.dividerY = y;
    o.gridTop = y + 10;
    o.gridBottom = phoneOverlayActionRow(hub.phonePanel()).Y - 12;
    layoutPhoneGauntletGrid(o);
    return o;
}

void layoutPhoneGauntletGrid(phoneGauntletPreviewLayout& o) {
    if (o.stageCount <= 0) return;
    o.columns = o.stageCount == 1 ? 1 : 2;
    // Rounds up, so an odd count gets a last row with one cell: 5 stages in two columns make (5 +
    // 1) / 2 = 3 rows.
    o.rows = (o.stageCount + o.columns - 1) / o.columns;
    o.cellWidth = (o.contentW - double(o.columns - 1) * 10) / double(o.columns);
    double a = std::max(0.0, o.gridBottom - o.gridTop);
    // The gaps may use up the whole height but not exceed it: 12 units across three rows give gaps
    // of 6. A single row has no gap, and the check also keeps the division away from zero.
    if (o.rows > 1) o.gap = std::min(10.0, a / double(o.rows - 1));
    // Cells stay between 40 and 150 high. Three rows in a height of 200 get 60 each. In a height
    // of 100 they would get under 27, so they are held at 40 and the grid runs past the body,
    // which then scrolls.
    o.cellHeight = std::min(150.0, std::max(40.0, (a - double(o.rows - 1) * o.gap) / double(o.rows)));
    o.labelHeight = std::min(16.0, o.cellHeight);
}

void phoneStageOverlays::drawGauntlet(drovik::Image* dst, hubServices& hub, stageServices& stages, size_t gi,
                                      bool unlocked, bool completed) {
    const auto& all = data::AllGauntlets();
    if (gi >= all.size() || gi >= gauntlets.presentations().size()) return;
    const auto& g = all[gi];
    const auto& pres = gauntlets.presentations()[gi];
    auto P = hub.phonePanel();
    drawPhoneOverlayBacking(dst, hub.phonePanel());
    drawOverlayFrame(dst, P, completed ? palette::green : unlocked ? palette::deepOrange : palette::muted, hub.clock());
    auto back = phoneOverlayBack(hub.phonePanel());
    shapes::DrawRect(dst, {40, 40, 50, 200}, back.X, back.Y, back.W, back.H);
    shapes::DrawRectOutline(dst, {150, 150, 150, 255}, back.X, back.Y, back.W, back.H, 1);
    ui::DrawUITextInBoxSized(dst, "BACK", palette::text, back.X, back.Y, back.W, back.H, 16);

    auto o = gauntletLayout(hub, gi);
    auto body = phoneOverlayBody(hub.phonePanel());
    // A gap is counted after every row, the last one included. Three rows of 40 with gaps of 10 in
    // a height of 100 give a limit of 50.
    bodyScrollLimit = std::max(0.0, o.gridTop + double(o.rows) * (o.gap + o.cellHeight) - body.Bottom());
    bodyScroll = std::min(bodyScroll, bodyScrollLimit);
    double dy = bodyScroll;
    // The name starts 6 above the body; the clip starts with it, so that its
    // first line is not cut.
    UIRect clip{body.X, std::min(body.Y, o.nameY), body.W, body.Bottom() - std::min(body.Y, o.nameY)};
    if (drovik::Image* v = clipPhoneContent(dst, clip, bodyView)) {
        double x = o.contentX, w = o.contentW;
        ui::DrawUITextWrapped(v, g.Name, palette::text, x, o.nameY - dy, w, 15);
        RGBA rc = completed ? palette::green : unlocked ? palette::gold : palette::muted;
        // The reward texts are ordered completed, unlocked, locked, and completed is tested first,
        // as it is for the colours.
        label(v, ui::TruncateUIText(pres.phoneReward[completed ? 0 : unlocked ? 1 : 2], w, 11), x, o.rewardY - dy, 11, rc);
        ui::DrawUITextWrapped(v, g.Description, palette::muted, x, o.descriptionY - dy, w, 11);
        if (!o.modifiersText.empty())
            ui::DrawUITextWrapped(v, o.modifiersText, palette::orange, x, o.modifiersY - dy, w, 10);
        if (!o.towersText.empty())
            ui::DrawUITextWrapped(v, o.towersText, palette::magenta, x, o.towersY - dy, w, 10);
        shapes::DrawLine(v, rgb(phoneSteel, 100), x, o.dividerY - dy, x + w, o.dividerY - dy, 1);
        // Stops at the shorter of the stage count and the prepared titles. The stage index list is
        // read at the same position, so it has to be at least as long as the titles.
        for (int64_t i = 0; i < o.stageCount && size_t(i) < pres.stageTitles.size(); ++i) {
            double cx = x + (o.gap + o.cellWidth) * double(i % o.columns);
            double cy = o.gridTop - dy + (o.gap + o.cellHeight) * double(i / o.columns);
            label(v, ui::TruncateUIText(pres.stageTitles[size_t(i)], o.cellWidth - 6, 8), cx, cy, 8, palette::cyan);
            if (o.cellHeight - o.labelHeight <= 0) continue;
            UIRect mb{cx, cy + o.labelHeight, o.cellWidth, o.cellHeight - o.labelHeight};
            shapes::DrawRect(v, phoneDarkFace, mb.X, mb.Y, mb.W, mb.H);
            shapes::DrawRectOutline(v, rgb(phoneSteel, 100), mb.X, mb.Y, mb.W, mb.H, 1);
            stages.drawMiniMap(v, stages.presentation(pres.stageIndex[size_t(i)]), mb);
        }
    }

    auto row = phoneOverlayActionRow(hub.phonePanel());
    // A locked gauntlet shows a message where the button would be, and input() ignores taps on the
    // row in that state.
    if (unlocked) {
        shapes::DrawRect(dst, divided(palette::deepOrange, 5, 200), row.X, row.Y, row.W, row.H);
        shapes::DrawRectOutline(dst, palette::deepOrange, row.X, row.Y, row.W, row.H, 2);
        ui::DrawUITextInBoxSized(dst, "START GAUNTLET", palette::text, row.X, row.Y, row.W, row.H, 16);
    } else {
        ui::DrawUITextInBoxSized(dst, "COMPLETE THE PREVIOUS GAUNTLET TO UNLOCK", palette::muted, P.X + 12, row.Y + 6,
                                 P.W - 24, row.H - 12, 14);
    }
}

// ---- A campaign card in the phone list ----

phoneStageCardControls phoneStageCardControlBounds(double x, double y, double w, double h) {
    // A narrow card offers just the PREVIEW button and leaves the other rectangles at their
    // defaults. drawCard and tapCard recognise that form by a start width that is not positive.
    phoneStageCardControls c;
    double t = minTouch(), g = std::max(90.0, t), b = std::max(92.0, t);
    c.textX = x + 80;
    // With a touch size of 44 the limit is 466 + 4 * 90 + 2 * 92 = 1010, and a narrower card takes
    // the short form.
    if (w < 466 + 4 * g + 2 * b) {
        double p = std::max(124.0, t);
        c.preview = {x + w - p - 12, y + (h - t) / 2, p, t};
        c.textWidth = std::max(0.0, w - 80 - p - 24);
        return c;
    }
    double v = std::round(0.75 * h), s = std::round(2 * h / 3);
    // Spare width goes to the difficulty buttons first, up to 108 each. At a card width of 1100
    // they get 106.5 and the text 212; at 1200 they stop at 108 and the text grows to 306.
    g = std::max(g, std::min(108.0, (w - 80 - 220 - 124 - 18 - 18 - (2 * b + 6) - 24) / 4));
    double row = 4 * g + 24, pair = 2 * b + 6;
    c.textWidth = std::max(180.0, w - 80 - (124 + 18 + row + 18 + pair) - 8);
    c.preview = {x + 80 + c.textWidth, y + (h - v) / 2, 124, v};
    c.difficultyX = c.preview.X + 124 + 18, c.difficultyY = y + (h - s) / 2;
    c.difficultyButtonWidth = g, c.difficultyButtonHeight = s, c.difficultyGap = 8, c.difficultyTextSize = 13;
    c.start = {c.difficultyX + row + 18, y, b, h};
    c.endless = {c.start.X + b + 6, y, b, h};
    c.previewFocus = {c.preview.X - 6, c.preview.Y - 6, 136, v + 12};
    c.difficultyFocus = {c.difficultyX - 6, c.difficultyY - 6, row + 12, s + 12};
    // Widened only sideways, because START and ENDLESS already take the full height of the card.
    // The other focus frames extend 6 on every side.
    c.actionsFocus = {c.start.X - 6, y, pair + 12, h};
    return c;
}

void phoneStageOverlays::drawCard(drovik::Image* dst, hubServices& hub, stageServices& stages, int index, double y,
                                  const LevelInfo& l) {
    const auto& p = stages.presentation(size_t(index));
    double x = stages.cardX(), w = stages.cardWidth(l), h = stages.cardHeight();
    bool selected = index == stages.selectedLevel();
    const auto look = campaignPage::look(l, selected, ui::IsHovered(x, y, w, h), hub.clock());
    ui::DrawCardAnimated(dst, x, y, w, h, look.surface, look.style, hub.clock());
    shapes::DrawGlowShape(dst, index % 7, look.icon, false, x + 40, y + h / 2, look.iconSize,
                          ui::ReducedMotion() ? 0 : 0.3 * hub.clock(), look.glow);
    auto k = phoneStageCardControlBounds(x, y, w, h);
    double mid = y + h / 2;
    // The title is cut before it is measured, since its width places the danger tag behind it and
    // its height lifts both above the middle of the card.
    auto title = ui::TruncateUIText(p.phoneTitle, k.textWidth - 4, 18);
    auto [tw, th] = ui::MeasureText(title, 18);
    label(dst, title, k.textX, mid - 3 - th, 18, palette::text);
    label(dst, p.waveLine, k.textX, mid + 5, 16, palette::text);
    if (isDangerStage(l.ID))
        ui::DrawTextButtonSized(dst, "DANGER", palette::red, k.textX + tw + 10, mid - 3 - th, 14, 3, palette::red,
                                {80, 20, 20, 220});
    drawPhoneActionButton(dst, hub, "PREVIEW", divided(palette::cyan, 7, 170), k.preview, palette::cyan, palette::text,
                          false);
    // The narrow form ends here, with PREVIEW as its one button.
    if (k.start.W <= 0) return;
    auto line = [&](double lx) { shapes::DrawLine(dst, rgb(palette::cyan, 185), lx, y + 4, lx, y + h - 4, 2); };
    line(k.difficultyX - 9);
    line(k.start.X - 9);
    int64_t chosen = stages.chosenDifficulty(l.ID);
    for (int tier = 0; tier < 4; ++tier) {
        // On a card the four tiers stand in one row, not in the grid of the preview. tapCard
        // repeats this formula, so both have to change together.
        UIRect r{k.difficultyX + tier * (k.difficultyButtonWidth + k.difficultyGap), k.difficultyY,
                 k.difficultyButtonWidth, k.difficultyButtonHeight};
        campaignPage::drawDifficultyButton(dst, hub, tier, r, l.ID, chosen, k.difficultyTextSize, !l.Unlocked, true);
    }
    RGBA tc = tierColor(chosen);
    drawPhoneActionButton(dst, hub, "START", l.Unlocked ? divided(tc, 6, 180) : RGBA{26, 26, 34, 180}, k.start,
                          l.Unlocked ? tc : palette::muted, l.Unlocked ? palette::text : palette::muted, !l.Unlocked);
    // Endless needs the stage unlocked as well as endless open, the same two conditions that
    // tapCard checks before it starts the mode.
    bool endless = l.Unlocked && l.EndlessOpen;
    drawPhoneActionButton(dst, hub, "ENDLESS", endless ? divided(palette::magenta, 6, 180) : RGBA{26, 26, 34, 180},
                          k.endless, endless ? palette::magenta : palette::muted,
                          endless ? palette::text : palette::muted, !endless);
}

// A tap on a card of the phone list; true when it started a level.
bool phoneStageOverlays::tapCard(hubServices& hub, stageServices& stages, const LevelInfo& l, double cardY, double x,
                                 double y) {
    auto k = phoneStageCardControlBounds(stages.cardX(), cardY, stages.cardWidth(l), stages.cardHeight());
    // The width test matters because edges count as inside: the empty rectangles of a narrow card
    // would otherwise still contain the point 0, 0.
    if (k.start.W > 0 && l.Unlocked) {
        if (phoneInRect(k.start, x, y)) {
            stages.startLevel(l.ID, ModeCampaign);
            return true;
        }
        if (l.EndlessOpen && phoneInRect(k.endless, x, y)) {
            stages.startLevel(l.ID, ModeEndless);
            return true;
        }
        for (int tier = 0; tier < 4; ++tier) {
            UIRect r{k.difficultyX + tier * (k.difficultyButtonWidth + k.difficultyGap), k.difficultyY,
                     k.difficultyButtonWidth, k.difficultyButtonHeight};
            if (!phoneInRect(r, x, y)) continue;
            // A tap on a tier that cannot be chosen does not end here. It runs on through the loop
            // and opens the preview below, unlike in input(), where such a tap is used up.
            if (hub.save() != nullptr && hub.save()->IsDifficultyUnlocked(l.ID, tier)) {
                stages.chooseDifficulty(l.ID, tier);
                return false;
            }
        }
    }
    // Reached by a tap on PREVIEW, on free card space or anywhere on a locked card. The level is
    // not passed on, so the preview shows whatever the stage services have selected.
    openStage(hub);
    return false;
}

}  // namespace hw::stageselect
