#pragma once

// The phone class's run pages: every run screen and overlay as one page of
// a heading, a list of entries, the selected entry's detail and a footer of
// action buttons. A page is a value built from the scene and cached under
// its key; commands change the scene and invalidate it, never edit it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ui/vave2/rgba.hpp"

namespace drovik {
class Image;
}

namespace hw::roguescene {

struct phoneRunRect {
    double x = 0, y = 0, w = 0, h = 0;
    // Half-open.
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum phoneRunAction : int {
    phoneRunActionNone = 0,
    phoneRunActionBack = 1,
    phoneRunActionBuild = 2,
    phoneRunActionPrimary = 3,
    phoneRunActionReroll = 4,
    phoneRunActionAscensionDown = 5,
    phoneRunActionAscensionUp = 6,
    phoneRunActionContract = 7,
    phoneRunActionRogueMenu = 8,
    phoneRunActionOuroboros = 9,
    phoneRunActionCategories = 10,
    phoneRunActionCurrent = 11,
    phoneRunActionMessage = 12,
    phoneRunActionDetails = 13,
    phoneRunActionPrevious = 14,
    phoneRunActionNext = 15,
    phoneRunActionTitleScreen = 16,
    phoneRunActionInspect = 17,
};

struct phoneRunSection {
    std::string title, body;
    ui::RGBA color;
};

struct phoneRunEntry {
    std::string title, subtitle, body;
    ui::RGBA color;
    std::vector<phoneRunSection> sections;
    std::string tower, card, relic;
    bool mutation = false;
    bool hasVisual() const { return !tower.empty() || !card.empty() || !relic.empty() || mutation; }
};

struct phoneRunButton {
    std::string label;
    phoneRunAction action = phoneRunActionNone;
    bool enabled = false;
    phoneRunRect rect;
};

struct phoneRunPage {
    std::string status;
    std::string title = "ROGUE";
    std::vector<phoneRunEntry> entries;
    std::vector<phoneRunButton> actions;
    ui::RGBA accent{0, 255, 255, 255};
    bool mapView = false, rewardView = false;
};

struct phoneRunCursor {
    int64_t selected = 0;
    double listScroll = 0, detailScroll = 0;
    bool detail = false;
};

struct phoneRunKey {
    int64_t state = 0;
    uint64_t run = 0;
    int64_t node = -1;
    int64_t act = 0, currency = 0, lives = 0, heat = 0;
    int64_t ascension = 0;
    int scale = 100;
    int64_t category = 0;
    bool inventory = false, briefing = false, framing = false, mutationPick = false, outcome = false, ready = false;
    uint64_t revision = 0;
    bool operator==(const phoneRunKey&) const = default;
};

struct phoneRunGeometry {
    double titleAreaH = 0;
    std::vector<std::string> titleLines;
    std::string statusText;
    phoneRunRect panel, header, body, list, detail, footer, back, build, bark, mapSummary;
    bool mapSummaryInline = false;
    std::vector<phoneRunButton> buttons;
    std::vector<phoneRunRect> rows;
    std::vector<phoneRunRect> rewardOverview;
    double listMax = 0, detailMax = 0;
    bool compact = false;
};

struct phoneRunGesture {
    bool tracked = false, dragged = false;
    double x = 0, y = 0, lastY = 0;
    int target = 0;  // 0 none, 1 the list (or map), 2 the detail
    int axis = 0;    // 0 undecided, 1 vertical, 2 horizontal
    uint64_t revision = 0;
    int scale = 100;
    phoneRunKey context;
    int64_t cursorIndex = 0;
};

struct phoneRunTouch {
    int64_t id = 0;
    double x = 0, y = 0;
    bool justPressed = false, released = false;
};

// The fingers and the left button of one tick, as the host reads them.
class TouchInput {
public:
    virtual ~TouchInput() = default;
    // Fingers down now and those lifted this tick; out is cleared first.
    virtual void TouchIDs(std::vector<int64_t>& out) { out.clear(); }
    virtual void JustReleasedTouchIDs(std::vector<int64_t>& out) { out.clear(); }
    // Ticks the finger has been down (1 on the tick it went down).
    virtual int64_t TouchPressDuration(int64_t) { return 0; }
    // Reference pixels now; the previous tick's position in layout pixels.
    virtual std::pair<double, double> TouchPositionRef(int64_t) { return {0, 0}; }
    virtual std::pair<double, double> TouchPositionInPreviousTick(int64_t) { return {0, 0}; }
    virtual bool LeftJustReleased() { return false; }
};

struct phoneRunInputState {
    std::vector<int64_t> activeIDs, releasedIDs;
    std::vector<phoneRunTouch> touches;
    int64_t touchID = 0;
    bool touchTracked = false;
    bool suppressMouse = false;
};

// What pollPhoneRunInput reads this tick.
struct phoneRunPointerFrame {
    double cursorX = 0, cursorY = 0;
    bool mouseJustPressed = false, mousePressed = false, mouseJustReleased = false;
};

// A cached reward card, with a copy of the offer it was built from.
struct phoneRewardSource {
    int64_t type = 0, amount = 0;
    std::string relic, card, tower, skill, label, desc;
    bool operator==(const phoneRewardSource&) const = default;
};
struct phoneRewardPresentation {
    bool valid = false;
    uint64_t generation = 0;
    phoneRewardSource choice;
    uint64_t run = 0;
    phoneRunEntry entry;
    std::string identity, shortIdentity;
};

// Where a reward card or the readout puts its parts; `height` is measured
// from the rectangle's top.
struct phoneRewardLayout {
    phoneRunRect title, subtitle, art, body;
    double height = 0;
};
struct phoneResultsKey {
    int64_t act = 0, score = 0, shards = 0, nodes = 0, kills = 0, heat = 0, totalShards = 0;
    int64_t masteryBefore = 0, masteryAfter = 0, masteryXP = 0, xpEarned = 0;
    int64_t seed = 0;
    int64_t archetype = 0;
    bool hasSave = false;
    bool operator==(const phoneResultsKey&) const = default;
};
struct phoneResultsPresentation {
    bool valid = false;
    phoneResultsKey key;
    std::string subtitle, score, shards, stats, heat, totalShards, mastery, xp, progress, seed;
};

// Reward text fitting: words wider than the width are broken into runs of
// characters that fit (into scratch); other text passes through as it is.
std::string_view phoneRewardWrap(std::string_view text, double w, double size, std::string& scratch);
double phoneRewardMeasure(std::string_view text, double w, double size);
std::string phoneRewardCountStatus(int64_t n, bool fallback);
double phoneRewardDraw(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y, double w,
                       double size);
phoneRewardLayout phoneRewardCardLayout(double x, double y, double w, const phoneRunEntry& e);
phoneRewardLayout phoneRewardReadoutLayout(double x, double y, double w, double h, const phoneRunEntry& e);

// A route between two node centres: a quadratic curve, or none.
struct phoneMapCurve {
    bool ok = false;
    double sx = 0, sy = 0, cx = 0, cy = 0, ex = 0, ey = 0;
};
phoneMapCurve phoneMapRouteCurve(double x1, double y1, double x2, double y2);

// What the map dock says about the selected node (kept off the heap).
struct phoneMapDock {
    std::string_view title;
    char status[48] = {};
    ui::RGBA color;
};

struct phoneRunUI {
    uint64_t rewardGeneration = 0;
    std::array<phoneRewardPresentation, 6> rewards;
    phoneResultsPresentation results;
    bool geometryValid = false;
    phoneRunKey key;
    bool valid = false;
    phoneRunPage page;
    std::array<phoneRunCursor, 32> cursors{};
    int64_t cursorIndex = 0;
    int64_t inventoryCategory = 0;
    bool inventoryCategories = false;
    bool messageOpen = false;
    phoneRunGesture gesture;
    phoneRunGeometry layout;
    // Scratch of the encounter cards, placed again on every use.
    std::vector<phoneRunRect> encounterCards;
    // The node card's difficulty estimate, for one node and page build.
    struct estimate {
        int64_t node = -1;
        uint64_t generation = 0;
        double value = 0;
    } encounterEstimate;

    void invalidate() {
        valid = geometryValid = false;
        ++rewardGeneration;
    }
};

// The phone layout's unit and touch height (reference pixels).
double phoneRunUnit();
double phoneRunTouchHeight();

// The heading split at spaces into lines that fit `maxWidth` at 20 units;
// a word wider than that keeps a line of its own.
std::vector<std::string> phoneRunHeadingLines(std::string_view title, double maxWidth);

// The card surface and the button of the phone pages.
void phoneRunSurface(drovik::Image* dst, ui::RGBA accent, bool selected, const phoneRunRect& r, double time);
void phoneRunButtonDraw(drovik::Image* dst, std::string_view label, bool enabled, ui::RGBA c, const phoneRunRect& r,
                        double time);

void phoneRunScrollbar(drovik::Image* dst, const phoneRunRect& r, double scroll, double max);

phoneRunSection phoneSection(std::string title, std::string body);
phoneRunButton phoneAction(std::string label, phoneRunAction action, bool enabled);

}  // namespace hw::roguescene
