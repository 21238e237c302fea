/*
 * Drives the phone run screens from tests by playing fingers against a real scene. A test taps a
 * point, a rectangle or a labelled button; the rig turns that into presses and lifts on a scripted
 * touch source and runs ticks, during which the scene can read them. The access struct reads and
 * sets scene state directly, for checks that input alone can't reach. Building the rig changes the
 * global screen class and layout, and destroying it sets them back to desktop, so two rigs should
 * not overlap.
 */
#pragma once

// The run screens' rig on the phone class, with scripted fingers.

#include <map>

#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"
#include "internal/ui/text.hpp"

namespace hw::roguescene {

// Forwards to scene internals and adds little logic of its own. Accessors that return references
// expose live scene state, so writing through them changes the scene at once.
struct phoneTestDoor {
    static phoneRunUI& ui(Scene& s) { return s.phone; }
    static const phoneRunPage& page(Scene& s) {
        // The page is brought up to date first, so a test that has just changed the state doesn't
        // read the previous page; cursor() and cards() do the same.
        s.ensurePhoneRunPage();
        return s.phone.page;
    }
    static const phoneRunGeometry& geometry(Scene& s) { return s.measurePhoneRun(); }
    static phoneRunCursor& cursor(Scene& s) {
        s.ensurePhoneRunPage();
        return s.phoneCursor();
    }
    static void activate(Scene& s, phoneRunAction a) { s.phoneRunActivate(a); }
    static int64_t& mapSelected(Scene& s) { return s.mapSelectedNode; }
    static std::string& dialogue(Scene& s) { return s.dialogueText; }
    static double& dialogueDuration(Scene& s) { return s.dialogueDuration; }
    static std::vector<rogue::DraftChoice>& drafts(Scene& s) { return s.draftChoices; }
    static double& resultTimer(Scene& s) { return s.resultTimer; }
    static void setState(Scene& s, int64_t st) { s.state = st; }
    static phoneRunGeometry tablet(Scene& s) { return s.tabletRunResultsGeometry(); }
    static void tabletKeys(Scene& s, bool prev, bool next, bool confirm, bool back, bool quick, bool enter) {
        s.applyTabletRunResultNavigation(prev, next, confirm, back, quick, enter);
    }
    static bool& ouroboros(Scene& s) { return s.ouroborosAvailable; }
    static bool canEnter(Scene& s) { return s.phoneMapCanEnter(); }
    // This overload measures the screen itself; the other takes a geometry the test already holds,
    // which keeps several lookups on one measurement.
    static std::pair<double, double> nodePos(Scene& s, int64_t id) { return s.phoneMapNodePos(id, s.measurePhoneRun()); }
    static std::pair<double, double> nodePos(Scene& s, int64_t id, const phoneRunGeometry& g) {
        return s.phoneMapNodePos(id, g);
    }
    static double topPadding(Scene& s, const phoneRunGeometry& g) { return s.phoneMapTopPadding(g); }
    static double mapMax(Scene& s, const phoneRunGeometry& g) { return s.phoneMapMaxScroll(g); }
    static double& mapScroll(Scene& s) { return s.mapScrollY; }
    static void select(Scene& s, double x, double y, const phoneRunGeometry& g) { s.phoneSelectMapNode(x, y, g); }
    static void navigate(Scene& s, int dx, int dy, const phoneRunGeometry& g) { s.phoneNavigateMap(dx, dy, g); }
    static void focus(Scene& s, const phoneRunGeometry& g) { s.phoneFocusCurrent(g); }
    static int routeState(Scene& s, int64_t a, int64_t b) { return s.phoneMapRouteState(a, b); }
    static std::pair<std::string, std::string> dock(Scene& s) {
        const phoneMapDock d = s.phoneMapDockText();
        // Both texts are copied out, so the result doesn't depend on the local dock value.
        return {std::string(d.title), d.status};
    }
    static std::vector<phoneRunRect> cards(Scene& s, const phoneRunGeometry& g) {
        s.ensurePhoneRunPage();
        return *s.phoneEncounterCards(g).first;
    }
    static double card(Scene& s, const phoneRunEntry& e, double w) {
        // Passes no image and a zero position and height, so only the width and the entry vary
        // between calls.
        return s.phoneEncounterCard(nullptr, false, false, 0, 0, w, 0, e);
    }
    static void footer(Scene& s, phoneRunGeometry& g, double x, double y, double w, double h, double minH) {
        s.phoneBriefingFooter(g, x, y, w, h, minH);
    }
    static const phoneResultsPresentation& results(Scene& s) { return s.phoneResultsTexts(); }
    static double masteryProgress(Scene& s) { return s.phoneResultsMasteryProgress(); }
    static void mastery(Scene& s, int64_t before, int64_t after, int64_t xpAfter, int64_t earned) {
        s.runEndMasteryLevelBefore = before, s.runEndMasteryLevelAfter = after;
        s.runEndMasteryXPAfter = xpAfter, s.runEndMasteryXPEarned = earned;
    }
    static void enterNode(Scene& s, int64_t id) { s.enterNode(id); }
    static int64_t currentNode(Scene& s) { return s.runState->CurrentNodeID; }
    static std::pair<phoneRunAction, bool> tabletFocus(Scene& s) {
        return {s.tabletResultFocus, s.tabletResultFocusVisible};
    }
};

}  // namespace hw::roguescene

namespace hw::roguescene::phonetest {

// Fingers: set a finger down, move it, lift it; each tick reports it once.
struct fingers final : TouchInput {
    struct finger {
        double x = 0, y = 0, px = 0, py = 0;
        int64_t ticks = 0;
    };
    std::map<int64_t, finger> down;
    std::vector<int64_t> lifted;
    // IDs come out in ascending order, whatever order the fingers went down in, because the map is
    // sorted.
    void TouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        for (auto& [id, f] : down) out.push_back(id);
    }
    void JustReleasedTouchIDs(std::vector<int64_t>& out) override { out = lifted; }
    // Checked with contains first, so asking about a finger that isn't down returns 0 and adds
    // nothing to the map.
    int64_t TouchPressDuration(int64_t id) override { return down.contains(id) ? down[id].ticks : 0; }
    std::pair<double, double> TouchPositionRef(int64_t id) override { return {down[id].x, down[id].y}; }
    std::pair<double, double> TouchPositionInPreviousTick(int64_t id) override { return {last[id].first, last[id].second}; }
    std::map<int64_t, std::pair<double, double>> last;

    void press(int64_t id, double x, double y) { down[id] = {x, y, x, y, 0}; }
    // The finger must already be down; indexing the map with an unknown ID would create a new
    // finger. The same holds for lift.
    void move(int64_t id, double x, double y) { down[id].x = x, down[id].y = y; }
    void lift(int64_t id) {
        // The position is saved before the finger is erased, since after release it can only be
        // read through last.
        last[id] = {down[id].x, down[id].y};
        down.erase(id);
        lifted.push_back(id);
    }
    // Before a tick: the fingers down age by one tick.
    void beginTick() {
        for (auto& [id, f] : down) ++f.ticks;
    }
    // Releases last for one tick only; without this the same lift would be reported again on the
    // next one.
    void endTick() { lifted.clear(); }
};

struct rig : screenstest::rig {
    fingers touch;
    // The base rig is constructed first, so the scene already exists here. The insets are written
    // after InitLayout, on the layout that call has set up.
    explicit rig(int64_t insetLeft = 44, int64_t insetRight = 44) {
        game::InitScreenClass(game::ScreenClassPhone);
        game::InitLayout();
        auto& l = game::Layout();
        l.SafeInsetLeft = insetLeft, l.SafeInsetRight = insetRight, l.SafeInsetTop = 0;
        scene->SetTouchInput(&touch);
    }
    // Screen class, layout and text scale are global, so they are put back for whatever test runs
    // next, even if this one changed the scale.
    ~rig() {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
        ui::SetUIScalePercent(100);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Ageing comes before the tick, so a finger just pressed is seen with a duration of 1,
            // not 0. The lifted list is cleared after the tick, once the scene has had its chance
            // to read it.
            touch.beginTick();
            tick();
            touch.endTick();
        }
    }
    // A finger down and up again at a point, a tick each, then one tick more.
    void tap(double x, double y) {
        touch.press(1, x, y);
        step();
        touch.lift(1);
        step();
        step();
    }
    // The centre is worked out before any tick runs, so r may refer to geometry that is measured
    // again during the tap. A rectangle at 10, 20 of size 100 by 40 is tapped at 60, 40.
    void tap(const phoneRunRect& r) { tap(r.x + r.w / 2, r.y + r.h / 2); }
    const phoneRunGeometry& geo() { return phoneTestDoor::geometry(*scene); }
    // Needs an exact label match and returns the first one found, or null. The pointer refers into
    // the scene's geometry, so use it before measuring again.
    const phoneRunButton* button(std::string_view label) {
        for (const phoneRunButton& b : geo().buttons)
            if (b.label == label) return &b;
        return nullptr;
    }
    // False when no footer button has the label.
    bool tapButton(std::string_view label) {
        const phoneRunButton* b = button(label);
        if (b == nullptr) return false;
        tap(b->rect);
        return true;
    }
};

}  // namespace hw::roguescene::phonetest
