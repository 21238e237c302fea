// One pointer drives the phone pages: a single tracked finger, or the mouse
// while no finger has been seen. A tap starts and ends on one control
// within the slop; a drag scrolls only while the pointer moves.

#include <algorithm>
#include <cmath>

#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

constexpr int64_t phoneInputSoundConfirm = 11;

// The page a gesture began on, in the fields that make it another page.
bool samePhonePointerContext(const phoneRunGesture& g, const phoneRunKey& k, int64_t slot, uint64_t revision) {
    // Compares what the gesture stored at its press with the page as it is now. One differing
    // field is enough to make it another page, for instance when a node changes under a resting
    // finger.
    const phoneRunKey& c = g.context;
    return g.revision == revision && g.scale == k.scale && g.cursorIndex == slot && c.state == k.state &&
           c.run == k.run && c.node == k.node && c.act == k.act && c.category == k.category &&
           c.inventory == k.inventory && c.briefing == k.briefing && c.framing == k.framing &&
           c.mutationPick == k.mutationPick && c.outcome == k.outcome;
}

}  // namespace

// Gathers this tick's fingers into phoneInput and returns the mouse state separately, leaving the
// choice between them to dispatchPhoneRunPointer. Active fingers are listed before released ones.
phoneRunPointerFrame Scene::pollPhoneRunInput() {
    phoneRunInputState& in = phoneInput;
    in.touches.clear();
    if (touchInput != nullptr) {
        touchInput->TouchIDs(in.activeIDs);
        touchInput->JustReleasedTouchIDs(in.releasedIDs);
        for (const int64_t id : in.activeIDs) {
            const auto [x, y] = touchInput->TouchPositionRef(id);
            // A press duration of one tick marks the tick on which the finger landed.
            in.touches.push_back({id, x, y, touchInput->TouchPressDuration(id) == 1, false});
        }
        // A lifted finger has no current position, so its place in the previous tick is used and
        // divided by the layout scale to match the active ones. At scale 2, (640, 360) becomes
        // (320, 180); a zero scale skips the division.
        const double scale = game::LayoutScale();
        for (const int64_t id : in.releasedIDs) {
            auto [x, y] = touchInput->TouchPositionInPreviousTick(id);
            if (scale != 0) x /= scale, y /= scale;
            in.touches.push_back({id, x, y, false, true});
        }
    } else {
        in.activeIDs.clear();
        in.releasedIDs.clear();
    }
    phoneRunPointerFrame f;
    if (keys != nullptr) {
        std::tie(f.cursorX, f.cursorY) = keys->CursorRef();
        f.mouseJustPressed = keys->LeftJustPressed();
        f.mousePressed = keys->LeftHeld();
    }
    if (touchInput != nullptr) f.mouseJustReleased = touchInput->LeftJustReleased();
    return f;
}

// Feeds phonePointer from one source per tick. Touches win over the mouse, and more than one touch
// at once cancels the gesture instead of choosing a finger.
void Scene::dispatchPhoneRunPointer(const phoneRunPointerFrame& f, const phoneRunGeometry& g) {
    phoneRunInputState& in = phoneInput;
    if (!in.touches.empty()) {
        // Stays set after the finger lifts, until a tick with no touches and no mouse button
        // activity, so mouse events that echo a touch cannot tap a second time.
        in.suppressMouse = true;
        if (in.touches.size() == 1) {
            const phoneRunTouch t = in.touches.front();
            if (t.justPressed && !t.released) {
                in.touchID = t.id, in.touchTracked = true;
                phone.gesture = {};
            }
            if (in.touchTracked && t.id == in.touchID) {
                if (t.released) in.touchTracked = false;
                phonePointer(t.justPressed, !t.released, t.released, t.x, t.y, g);
            } else {
                // This is a finger that was never tracked or lost its tracking. After two fingers
                // touch and one lifts, the other does nothing until it is lifted and pressed
                // again.
                in.touchTracked = false;
                phone.gesture = {};
            }
        } else {
            in.touchTracked = false;
            phone.gesture = {};
        }
        return;
    }
    // The tracked finger vanished without a release being reported, so its gesture is dropped and
    // not finished as a tap.
    if (in.touchTracked) {
        in.touchTracked = false;
        phone.gesture = {};
    }
    if (!in.suppressMouse) {
        phonePointer(f.mouseJustPressed, f.mousePressed, f.mouseJustReleased, f.cursorX, f.cursorY, g);
    } else if (!f.mouseJustPressed && !f.mousePressed && !f.mouseJustReleased) {
        // The quiet tick only lifts the block; the mouse drives the page from the next tick on.
        in.suppressMouse = false;
    }
}

// Runs one gesture: a press records it, holding may turn it into a drag, and a release ends it as
// a tap, a swipe or nothing.
void Scene::phonePointer(bool pressed, bool held, bool released, double x, double y, const phoneRunGeometry& g) {
    phoneRunGesture& ge = phone.gesture;
    const phoneRunKey key = phoneRunPageKey();
    const uint64_t revision = game::CurrentLayoutMetrics().Revision;
    // A page that changed during the gesture cancels it, so the release cannot activate a control
    // that has since appeared under the pointer.
    if (ge.tracked && !samePhonePointerContext(ge, key, phone.cursorIndex, revision)) {
        ge = {};
        return;
    }
    const double u = phoneRunUnit(), slop = 6 * u;
    if (pressed) {
        ge = {};
        ge.tracked = true;
        ge.x = x, ge.y = y, ge.lastY = y;
        ge.revision = revision, ge.scale = key.scale, ge.context = key, ge.cursorIndex = phone.cursorIndex;
        // The pane is fixed at the press: 1 for the list, 2 for the detail and 0 for neither. A
        // drag that leaves its pane keeps scrolling that pane.
        ge.target = g.list.contains(x, y) ? 1 : g.detail.contains(x, y) ? 2 : 0;
        return;
    }
    if (!ge.tracked) return;
    const double dx = x - ge.x, dy = y - ge.y;
    if (held && !released) {
        // Once set, dragged stays set, so moving back to the start does not make it a tap again.
        // With a unit of 2 the slop is 12, and a move of (9, 9), about 12.7 long, starts a drag.
        if (!ge.dragged && std::hypot(dx, dy) > slop) {
            ge.dragged = true;
            // The axis is chosen once, as the drag starts. Axis 2 is a sideways swipe, possible
            // only on reward pages, and it turns scrolling off for the rest of the gesture.
            ge.axis = phone.page.rewardView && std::abs(dx) > std::abs(dy) ? 2 : 1;
        }
        if (ge.dragged && ge.axis != 2) {
            // Content follows the finger: moving up from 300 to 280 adds 20 to the scroll. Because
            // lastY is also updated within the slop, the pane does not jump when the drag starts.
            const double d = ge.lastY - y;
            phoneRunCursor& c = phoneCursor();
            if (ge.target == 1) {
                if (phone.page.mapView) mapScrollY = std::clamp(mapScrollY + d, 0.0, phoneMapMaxScroll(g));
                else c.listScroll = std::clamp(c.listScroll + d, 0.0, g.listMax);
            } else if (ge.target == 2) {
                c.detailScroll = std::clamp(c.detailScroll + d, 0.0, g.detailMax);
            }
        }
        ge.lastY = y;
        return;
    }
    if (!released) return;
    // The gesture is copied and cleared before anything acts on it, so no way out below leaves a
    // finished gesture tracked.
    const phoneRunGesture done = ge;
    ge = {};
    // The distance is tested again because a quick flick can be released before any held tick
    // marked it as a drag.
    if (done.dragged || std::hypot(dx, dy) > slop) {
        // A swipe needs 40 units of sideways travel, which is 80 at a unit of 2. Moving right goes
        // to the previous reward, moving left to the next.
        if (phone.page.rewardView && done.target == 1 && done.axis == 2 && std::abs(dx) >= 40 * u)
            phoneNavigate(dx > 0 ? -1 : +1, g);
        return;
    }
    // Both the press point and the release point must lie in the rectangle, so sliding off a
    // control cancels it. The first match below returns, so one tap runs one action.
    auto hit = [&](const phoneRunRect& r) { return r.contains(done.x, done.y) && r.contains(x, y); };
    if (hit(g.back)) return phoneRunActivate(phoneRunActionBack);
    if (phoneShowsBuild() && hit(g.build)) return phoneRunActivate(phoneRunActionBuild);
    if (g.bark.h > 0 && hit(g.bark)) return phoneRunActivate(phoneRunActionMessage);
    for (const phoneRunButton& b : g.buttons)
        if (b.enabled && hit(b.rect)) return phoneRunActivate(b.action);
    for (size_t i = 0; i < g.rewardOverview.size(); ++i)
        if (hit(g.rewardOverview[i])) {
            phoneRewardSelect(int64_t(i), g);
            playSound(phoneInputSoundConfirm);
            return;
        }
    // Rows scrolled out of the pane still have rectangles, and this check keeps them from taking
    // taps outside it.
    if (!hit(g.list)) return;
    if (phone.page.mapView) {
        phoneSelectMapNode(x, y, g);
        return;
    }
    phoneRunCursor& c = phoneCursor();
    for (size_t i = 0; i < g.rows.size(); ++i) {
        // Rows are stored unscrolled. One stored at 500 with a scroll of 120 is tested at 380,
        // where it is drawn.
        phoneRunRect r = g.rows[i];
        r.y -= c.listScroll;
        if (!hit(r)) continue;
        if (phone.page.rewardView) {
            phoneRewardSelect(int64_t(i), g);
            playSound(phoneInputSoundConfirm);
            return;
        }
        c.selected = int64_t(i);
        if (state == StateArchetypeSelect && phoneNoOverlay()) archetypeSelected = c.selected;
        // A new entry starts at its top, and a compact page switches to its detail. The page is
        // then invalidated because its geometry depends on both the selected entry and the open
        // pane.
        c.detailScroll = 0;
        if (g.compact) c.detail = true;
        phone.invalidate();
        playSound(phoneInputSoundConfirm);
        return;
    }
}

}  // namespace hw::roguescene
