// The running half of the phone page: one cached layout, a frame of input
// that yields at most one action id, and the drawing; with the controls and
// guarded text operations the phone pages share.

#include <algorithm>

#include "internal/input/gamepad.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_runner.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {


// Keeps one measured phone page and runs input and drawing on it. measure() rebuilds the layout
// when the key made here changes and otherwise moves the kept one to the current scroll and focus;
// update() turns a frame of input into at most one action id and new scroll and focus in the
// caller's state; draw() paints the layout it is given. The kept layout and the scratch list of
// focus targets are shared by these steps, so a returned layout reference changes with the next
// measure() or update().
phonePagePresentationKey pageKey(const phonePageSpec& s) {
    phonePagePresentationKey k;
    k.title = s.Title, k.subtitle = s.Subtitle;
    // Zero alpha stands for "no colour given"; resolving it here makes an unset colour and an
    // explicit default accent produce the same key.
    k.color = s.Color.A == 0 ? phonePageDefaultAccent : s.Color;
    k.back = s.Back, k.focused = s.Focused, k.vaveTitle = s.VaveTitle, k.collection = s.Collection;
    // Columns is left out for collections, so a differing value there does not force a rebuild.
    k.columns = s.Collection ? 0 : s.Columns;
    k.rows = int64_t(s.Rows.size()), k.actions = int64_t(s.Actions.size()), k.filters = int64_t(s.Filters.size());
    // Lists enter the key as a count and an address, not by content, so a caller that changes rows
    // in place under the same storage is not noticed here. Empty lists are stored as null because
    // data() of an empty vector has no dependable value.
    k.row = s.Rows.empty() ? nullptr : s.Rows.data();
    k.action = s.Actions.empty() ? nullptr : s.Actions.data();
    k.filter = s.Filters.empty() ? nullptr : s.Filters.data();
    // Text scale and layout metrics affect the measured sizes, so a change in either rebuilds the
    // page even when the spec is the same.
    k.scale = ui::UIScalePercent();
    k.revision = game::CurrentLayoutMetrics().Revision;
    return k;
}

// The 0.01 slack absorbs rounding from repeated scroll shifts, so a button flush with the body's
// edge still counts as inside. Empty rectangles do not.
bool insideBody(const UIRect& r, const UIRect& b) {
    return r.W > 0 && r.H > 0 && r.X >= b.X - 0.01 && r.Right() <= b.Right() + 0.01 && r.Y >= b.Y - 0.01 &&
           r.Bottom() <= b.Bottom() + 0.01;
}

}  // namespace

void drawPhoneStageDetailWrappedText(drovik::Image* dst, std::string_view text, RGBA c, const UIRect& r, double size) {
    if (text.empty() || r.W <= 0 || r.H <= 0) return;
    ui::DrawUITextWrapped(dst, text, c, r.X, r.Y, r.W, size);
}

void drawPhoneStageDetailCenteredText(drovik::Image* dst, std::string_view text, RGBA c, const UIRect& r,
                                      double size) {
    if (text.empty() || r.W <= 0 || r.H <= 0) return;
    auto [w, h] = ui::MeasureText(text, size);
    // Text larger than the rectangle gets a negative offset and overhangs both sides equally.
    // Positions are cut to whole pixels: X 10, width 100 and text 41 wide give 39.5, drawn at 39.
    ui::DrawUITextSized(dst, text, int(r.X + (r.W - w) / 2), int(r.Y + (r.H - h) / 2), size, c);
}

void drawPhonePageTitle(drovik::Image* dst, std::string_view text, RGBA c, bool vave, const UIRect& r, double size,
                        double unit) {
    if (!vave) {
        drawPhoneStageDetailWrappedText(dst, text, c, r, size);
        return;
    }
    // Line height leaves room around glyphs taken as 1.35 times the scaled size. With s = 20 and
    // unit = 1 lines are max(24, 31) = 31 apart, and the spare 4 is split so the first starts 2
    // below the top.
    double s = phonePageScaled(size), lineH = std::max(1.2 * s, 1.35 * s + 4 * unit);
    const auto& lines = phonePageVaveLines(text, r.W, size);
    for (size_t i = 0; i < lines.size(); ++i)
        ui::DrawVaveText(dst, lines[i], c, r.X, r.Y + double(i) * lineH + (lineH - 1.35 * s) / 2, size, 1.5 * unit);
}

// The order of the tests is the priority: disabled, pressed, focused, hover, then selected or
// idle. With hover interactions suppressed, focus is skipped as well, and a selected control under
// the pointer keeps its selected look instead of the hover one.
uint8_t phoneDetailControlState(bool leftDown, bool enabled, bool selected, bool focused, const UIRect& r) {
    if (!enabled) return ui::StateDisabled;
    if (!ui::HoverInteractionsSuppressed()) {
        bool hovered = ui::IsHovered(r.X, r.Y, r.W, r.H);
        if (hovered && leftDown) return ui::StatePressed;
        if (focused) return ui::StateFocused;
        if (hovered && !selected) return ui::StateHover;
    }
    return selected ? ui::StateSelected : ui::StateIdle;
}

UIRect drawPhoneDetailControl(drovik::Image* dst, bool leftDown, double time, std::string_view label, RGBA accent,
                              bool enabled, const UIRect& r, double size, double depth, RGBA face, bool selected,
                              bool focused) {
    // An empty rectangle draws nothing and returns an empty one, so callers placing content in the
    // result should expect zero size.
    if (r.W <= 0 || r.H <= 0) return {};
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = enabled ? face : RGBA{20, 20, 30, 150}, st.Elevation = ui::SurfaceRaised;
    st.State = phoneDetailControlState(leftDown, enabled, selected, focused, r), st.AccentSide = ui::AccentBottom;
    st.Depth = depth, st.Time = time;
    auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    UIRect inner{f.X, f.Y, f.W, f.H};
    drawPhoneStageDetailCenteredText(dst, label, palette::text, inner, size);
    if (focused && enabled) ui::DrawFocusFrame(dst, accent, inner.X, inner.Y, inner.W, inner.H, time);
    return inner;
}

// ---- The page cache ----

const phonePageLayout& phonePageRunner::measure(const phonePageSpec& spec, const phonePageState& state) {
    auto k = pageKey(spec);
    // The valid flag covers the first call and a layout adopted by update(); in both cases the
    // stored key does not describe what is kept.
    if (!valid || !(key == k)) {
        kept = buildPhonePage(spec, state);
        // The texts are compared by content on later frames, after the
        // caller's spec may be gone: view the layout's own copy of them.
        k.title = kept.Spec.Title, k.subtitle = kept.Spec.Subtitle;
        key = k;
        valid = true;
        return kept;
    }
    remeasure(state);
    return kept;
}

// The cached layout brought to the state's scroll and focus, in place.
void phonePageRunner::remeasure(const phonePageState& state) {
    auto& l = kept;
    // The state's scroll may lie beyond the range, for example after the content shrank, so it is
    // clamped for the layout while the state itself is left alone.
    double s = std::clamp(state.Scroll, 0.0, l.MaxScroll);
    if (s != l.Scroll) {
        // Rows move by the difference from the scroll they were last placed at: going from 40 to
        // 100 gives d = -60 and lifts them by 60. Rectangles and l.Scroll must therefore change
        // together, or later shifts start from a wrong base.
        double d = l.Scroll - s;
        for (auto& r : l.Rows) {
            for (UIRect* p : {&r.Rect, &r.Title, &r.Body, &r.Meta, &r.Button, &r.Icon, &r.Preview}) p->Y += d;
        }
    }
    l.Scroll = s, l.Focus = state.Focus, l.FocusVisible = state.FocusVisible;
    // Collections remember focus by id, since an index can point at another entry once the list
    // changes. The id is looked up afresh, and one that is gone puts focus on the first target.
    if (l.Spec.Collection && !state.FocusID.empty()) {
        l.Focus = 0;
        targets.clear();
        appendPhonePageFocusTargets(targets, l);
        for (size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].id == state.FocusID) {
                l.Focus = int64_t(i);
                break;
            }
        }
    }
}

std::string phonePageRunner::update(hubServices& hub, phonePageState& state, const phonePageLayout& layout) {
    // The layout is the runner's own (measure), so the re-measures below
    // update it in place; one built elsewhere is taken in.
    if (&layout != &kept) {
        kept = layout;
        // The key no longer matches the adopted layout, so the next measure() has to rebuild.
        valid = false;
    }
    const auto& l = kept;
    auto act = [&hub](int a) { return hub.justPressed(a); };
    input::Gamepad* gamepad = hub.gamepad();
    // Takes over the index the layout resolved, which for a collection may come from FocusID
    // instead of the old number.
    state.Focus = l.Focus;
    // Handled before scrolling, navigation and taps, so a cancel wins over other input in the same
    // frame.
    if (l.Spec.Back && (act(ActionCancel) || hub.keyJustPressed(keyEscape))) {
        hub.claimCancel();
        return "back";
    }
    state.Scroll -= 36 * hub.wheelY() * l.Unit;
    hub.dragScroll(state.Scroll, l.MaxScroll, l.Body.X, l.Body.Y, l.Body.Right(), l.Body.Bottom());
    if (hub.keyJustPressed(keyPageDown)) state.Scroll += 0.8 * l.Body.H;
    if (hub.keyJustPressed(keyPageUp)) state.Scroll -= 0.8 * l.Body.H;
    if (gamepad != nullptr) state.Scroll += 7 * gamepad->RightY * l.Unit;
    // Wheel, drag, page keys and stick add up unchecked above; one clamp here covers them
    // together.
    state.Scroll = std::clamp(state.Scroll, 0.0, l.MaxScroll);
    // Rows have to stand at the new scroll before the targets are collected, as the steps below
    // compare target rectangles with the body.
    remeasure(state);
    auto& targets = this->targets;
    targets.clear();
    appendPhonePageFocusTargets(targets, l);
    bool hasBody = std::any_of(targets.begin(), targets.end(), [](const phonePageFocusTarget& t) { return t.body; });
    // With nothing to focus in the scrolling body, up and down scroll the page by 48 units, while
    // left and right still step through targets outside it.
    if (!hasBody) {
        if (act(ActionNavDown)) state.Scroll += 48 * l.Unit;
        if (act(ActionNavUp)) state.Scroll -= 48 * l.Unit;
        state.Scroll = std::clamp(state.Scroll, 0.0, l.MaxScroll);
    }
    if (!targets.empty()) {
        int64_t n = int64_t(targets.size());
        state.Focus = std::clamp<int64_t>(state.Focus, 0, n - 1);
        int step = (hasBody && act(ActionNavUp)) || act(ActionNavLeft)                                    ? -1
                   : (hasBody && act(ActionNavDown)) || act(ActionNavRight) || hub.keyJustPressed(keyTab) ? 1
                                                                                                          : 0;
        if (step != 0) {
            state.FocusVisible = true;
            // Adding n before the remainder keeps a step back from the first target positive:
            // focus 0, step -1 and n = 4 give 3.
            state.Focus = (state.Focus + step + n) % n;
            const auto& t = targets[size_t(state.Focus)];
            if (l.Spec.Collection) state.FocusID = std::string(t.id);
            if (t.body) {
                // A target above the body, or too tall for it, is aligned to the body's top; one
                // below moves just far enough to show its bottom. With a body from 100 to 400, a
                // target from 380 to 460 adds 60 to the scroll.
                if (t.rect.H > l.Body.H || t.rect.Y < l.Body.Y) {
                    state.Scroll += t.rect.Y - l.Body.Y;
                } else if (t.rect.Bottom() > l.Body.Bottom()) {
                    state.Scroll += t.rect.Bottom() - l.Body.Bottom();
                }
                state.Scroll = std::clamp(state.Scroll, 0.0, l.MaxScroll);
            }
        }
        bool padCursor = gamepad != nullptr && gamepad->Connected && gamepad->CursorActive && !gamepad->NavMode;
        // While the pad drives a free cursor, confirm does not activate the focused target, and
        // the frame goes on to the tap check.
        if (act(ActionConfirm) && !padCursor) {
            if (!l.Spec.Collection) return std::string(targets[size_t(state.Focus)].id);
            // Navigation may have just changed FocusID and scroll, so the layout is brought up to
            // date before the collection's confirm reads it.
            remeasure(state);
            return phoneCollectionConfirmFocus(state, l);
        }
    }
    // Taps are tested against the rows' final positions for this frame, so the last scroll change
    // has to be applied first.
    remeasure(state);
    auto t = hub.overlayTap(nullptr);
    if (t.happened) {
        // Touch input hides the focus mark and forgets the collection's remembered entry, so focus
        // does not follow it afterwards.
        state.FocusVisible = false;
        state.FocusID.clear();
        return std::string(phonePageActionAt(t.x, t.y, l));
    }
    return {};
}

void phonePageRunner::draw(hubServices& hub, drovik::Image* dst, const phonePageLayout& l) {
    const double time = hub.clock();
    hoverRestore restore{ui::SetHoverInteractionsSuppressed(false), true};
    double u = l.Unit;
    RGBA page = l.Spec.Color;
    ui::FlushReadableRegion(dst, l.Panel.X, l.Panel.Y, l.Panel.W, l.Panel.H);
    // The panel surface drawn next has a fill alpha of 230; this opaque base keeps the scene
    // behind from showing through.
    shapes::DrawRect(dst, {10, 15, 25, 255}, l.Panel.X, l.Panel.Y, l.Panel.W, l.Panel.H);
    ui::SurfaceStyle panel;
    panel.Accent = page, panel.Fill = {10, 15, 25, 230}, panel.Elevation = ui::SurfaceRaised;
    panel.AccentSide = ui::AccentTop, panel.Depth = 4, panel.Time = time;
    ui::DrawSurface(dst, l.Panel.X, l.Panel.Y, l.Panel.W, l.Panel.H, panel);
    drawPhonePageTitle(dst, l.Spec.Title, page, l.Spec.VaveTitle, l.Title, l.TitleSize, u);
    drawPhoneStageDetailWrappedText(dst, l.Spec.Subtitle, palette::text, l.Subtitle, l.MetaSize);

    auto& targets = this->targets;
    targets.clear();
    appendPhonePageFocusTargets(targets, l);
    // Focus is turned from an index into an id once, so the buttons and cards below can compare
    // ids without knowing their place in the target list.
    std::string_view focusedID =
        l.Focus >= 0 && l.Focus < int64_t(targets.size()) ? targets[size_t(l.Focus)].id : std::string_view{};
    const input::Gamepad* pad = hub.gamepad();
    bool padCursor = pad != nullptr && pad->Connected && pad->CursorActive;
    auto button = [&](drovik::Image* img, std::string_view id, std::string_view label, RGBA c, const UIRect& r,
                      bool enabled) {
        if (c.A == 0) c = page;
        bool hovered = enabled && ui::IsHovered(r.X, r.Y, r.W, r.H);
        bool focused = enabled && id == focusedID;
        // Focus beats hover, but it is marked only while the pad cursor is active or keyboard
        // navigation has made it visible.
        uint8_t state = focused && (padCursor || l.FocusVisible) ? ui::StateFocused
                        : hovered                                 ? ui::StateHover
                                                                  : ui::StateIdle;
        if (!enabled) c = palette::text;
        ui::SurfaceStyle st;
        st.Accent = c, st.Elevation = ui::SurfaceRaised, st.State = state, st.AccentSide = ui::AccentBottom;
        st.Depth = 4, st.Time = time;
        auto f = ui::DrawSurface(img, r.X, r.Y, r.W, r.H, st);
        // The lower bound of 1 keeps the wrap width positive on a button narrower than its 16
        // units of padding.
        ui::DrawUITextWrappedCentered(img, label, c, f.X + 8 * u, f.Y, std::max(1.0, f.W - 16 * u), f.H, l.ButtonSize);
    };
    if (l.Spec.Back) button(dst, "back", "BACK", {150, 150, 150, 255}, l.Back, true);

    drovik::Image* body = clipPhoneContent(dst, l.Body, view);
    // A failed clip skips the rows and the scrollbar, while the title, actions and filters outside
    // the body are still drawn.
    if (body != nullptr) {
        for (const auto& r : l.Rows) {
            if (r.Rect.Bottom() <= l.Body.Y || r.Rect.Y >= l.Body.Bottom()) continue;
            RGBA c = r.Spec.Color.A == 0 ? page : r.Spec.Color;
            // A row with an id but not enabled gets style 3; one without an id is plain
            // information and keeps style 0, even if its Enabled flag is false.
            int style = r.Spec.Selected ? 2 : (!r.Spec.ID.empty() && !r.Spec.Enabled) ? 3 : 0;
            ui::DrawCardAnimated(body, r.Rect.X, r.Rect.Y, r.Rect.W, r.Rect.H, c, style, time);
            drawPhonePageTitle(body, r.Spec.Title, c, r.Spec.VaveTitle, r.Title, l.TitleSize, u);
            drawPhoneStageDetailWrappedText(body, r.Spec.Body, palette::text, r.Body, l.BodySize);
            drawPhoneStageDetailWrappedText(body, r.Spec.Meta, palette::text, r.Meta, l.MetaSize);
            if (r.Spec.DrawIcon) r.Spec.DrawIcon(body, r.Icon.X, r.Icon.Y, r.Icon.W, r.Icon.H);
            if (r.Spec.DrawPreview && r.Spec.PreviewHeight > 0)
                r.Spec.DrawPreview(body, r.Preview.X, r.Preview.Y, r.Preview.W, r.Preview.H);
            if (!r.Spec.Action.empty()) {
                // A button cut by the body's edge is drawn as disabled until it has been scrolled
                // fully into view.
                button(body, r.Spec.ID, r.Spec.Action, c, r.Button, r.Spec.Enabled && insideBody(r.Button, l.Body));
            } else if (!r.Spec.ID.empty() && r.Spec.ID == focusedID && (padCursor || l.FocusVisible)) {
                ui::DrawFocusFrame(body, c, r.Rect.X, r.Rect.Y, r.Rect.W, r.Rect.H, time);
            }
        }
    }
    for (const auto& a : l.Actions) button(dst, a.Spec.ID, a.Spec.Label, a.Spec.Color, a.Rect, a.Spec.Enabled);
    for (const auto& f : l.Filters) {
        button(dst, f.Spec.ID, f.Spec.Label, f.Spec.Color, f.Rect, f.Spec.Enabled);
        if (f.Spec.Selected) {
            RGBA c = f.Spec.Color.A == 0 ? page : f.Spec.Color;
            shapes::DrawRect(dst, c, f.Rect.X + 6 * u, f.Rect.Bottom() - 3 * u, f.Rect.W - 12 * u, 2 * u);
        }
    }
    // The bar's content length is the scroll range plus one body height: a MaxScroll of 200 over a
    // 300 high body stands for 500 of content.
    if (l.MaxScroll > 0 && body != nullptr)
        ui::DrawScrollbar(body, l.Body.Right() - 3 * u, l.Body.Y, 3 * u, l.Body.H, l.Scroll, l.MaxScroll,
                          l.MaxScroll + l.Body.H, l.Body.H);
}

}  // namespace hw::stageselect
