#pragma once

// The declarative phone page: a builder describes a screen as data, and one
// engine lays it out, hit-tests taps, moves the keyboard and pad focus and
// draws it. Everything is in reference pixels of the current layout.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

using PageRGBA = shapes::RGBA;
using PageRect = game::UIRect;
using phonePageDrawer = std::function<void(drovik::Image*, double, double, double, double)>;

// The accent a page or row of alpha 0 takes.
inline constexpr PageRGBA phonePageDefaultAccent{0, 255, 255, 255};

struct phonePageRow {
    std::string ID, Title, Body, Meta, Action;
    PageRGBA Color{};
    bool Enabled = true, Selected = false, VaveTitle = false;
    phonePageDrawer DrawIcon;
    double PreviewHeight = 0;
    phonePageDrawer DrawPreview;
};

struct phonePageAction {
    std::string ID, Label;
    PageRGBA Color{};
    bool Enabled = true, Selected = false;
};

struct phonePageSpec {
    std::string Title, Subtitle;
    PageRGBA Color{};
    bool Back = false, Focused = false, VaveTitle = false;
    int64_t Columns = 1;
    bool Collection = false;
    std::vector<phonePageRow> Rows;
    std::vector<phonePageAction> Actions;
    std::vector<phonePageAction> Filters;
};

struct phonePageState {
    double Scroll = 0;
    int64_t Focus = 0;
    bool FocusVisible = false;
    std::string FocusID;
};

struct phonePageRowLayout {
    phonePageRow Spec;
    PageRect Rect, Title, Body, Meta, Button, Icon, Preview;
};

struct phonePageActionLayout {
    phonePageAction Spec;
    PageRect Rect;
};

// What a cached layout was built from. Lists count by identity (first
// element and length), so a builder hands over a new list when rows change.
struct phonePagePresentationKey {
    std::string_view title, subtitle;
    PageRGBA color{};
    bool back = false, focused = false, vaveTitle = false, collection = false;
    int64_t columns = 0, rows = 0, actions = 0, filters = 0, scale = 0;
    const void *row = nullptr, *action = nullptr, *filter = nullptr;
    uint64_t revision = 0;
    bool operator==(const phonePagePresentationKey&) const = default;
};

struct phonePageLayout {
    phonePageSpec Spec;
    PageRect Panel, Header, Body, Footer, Back, Title, Subtitle;
    std::vector<phonePageRowLayout> Rows;
    std::vector<phonePageActionLayout> Actions, Filters;
    double Unit = 1, TitleSize = 20, BodySize = 17, MetaSize = 14, ButtonSize = 15, MaxScroll = 0, Scroll = 0;
    int64_t Focus = 0;
    bool FocusVisible = false;
};

// Ids point into the layout the targets were taken from.
struct phonePageFocusTarget {
    std::string_view id;
    PageRect rect;
    bool body = false;
};

// The bottom navigation bar: its height, and its left edge, top, slot width
// and the width of the extent it spans.
double phoneNavigationHeight();
struct phoneNavMetrics {
    double left = 0, top = 0, slot = 0, width = 0;
};
phoneNavMetrics phoneBottomNavMetrics();

// A text size times the UI text scale.
double phonePageScaled(double s);
// The height the UI toolkit's word wrap gives a text.
double phonePageWrapHeight(std::string_view text, double width, double size);
// The layout unit: the native point scale when the platform gave one, else 1.
double phonePageUnit();
// The height of controls: the touch size at least.
double phonePageButtonHeight(double unit);

// A phone page's raised control with its centred label; its face inside.
// Disabled, else (while hover is on) pressed when hovered with the button
// held (leftDown), focused, or hovered when not selected; else selected or idle.
uint8_t phoneDetailControlState(bool leftDown, bool enabled, bool selected, bool focused, const PageRect& r);
PageRect drawPhoneDetailControl(drovik::Image* dst, bool leftDown, double time, std::string_view label, PageRGBA accent,
                                bool enabled, const PageRect& r, double size, double depth, PageRGBA face,
                                bool selected, bool focused);

phonePageLayout buildPhonePage(const phonePageSpec& spec, const phonePageState& state);
double phonePageTitleHeight(std::string_view text, bool vave, double width, double size, double unit);
// Heading-font lines, cached for the process (at most 1024 entries).
const std::vector<std::string>& phonePageVaveLines(std::string_view text, double width, double size);
std::vector<std::string> buildPhonePageVaveLines(std::string_view text, double width, double size);
std::string_view phonePageActionAt(double x, double y, const phonePageLayout& l);
void appendPhonePageFocusTargets(std::vector<phonePageFocusTarget>& out, const phonePageLayout& l);

// The collection form: a header with filter chips over a grid of cards.
phonePageLayout buildPhoneCollectionPage(int64_t focus, bool focusVisible, std::string_view focusID, double scroll,
                                         const phonePageSpec& spec);
void phoneCollectionRows(std::vector<phonePageRowLayout>& out, const std::vector<phonePageRow>& rows, int cols,
                         double h, const phonePageLayout& l);
void phoneCollectionFilters(std::vector<phonePageActionLayout>& out, const std::vector<phonePageAction>& filters,
                            double x, double y, double w, double h, double size, double u);
// Empty when the confirm only scrolled the focused entry into view.
std::string phoneCollectionConfirmFocus(phonePageState& state, const phonePageLayout& l);

// One mode page's cached spec, valid for a presentation revision and a key.
template <class K>
struct phoneModePresentation {
    bool valid = false;
    uint64_t revision = 0;
    K key{};
    phonePageSpec spec;
    std::string page;
};

struct phoneSelectionKey {
    int64_t selected = 0;
    bool detail = false;
    bool operator==(const phoneSelectionKey&) const = default;
};
struct phoneDailyKey {
    int64_t day = 0;
    bool armed = false;
    std::string armedDate;
    bool operator==(const phoneDailyKey&) const = default;
};

struct phoneEscalationKey {
    int64_t selected = 0;
    bool detail = false;
    const void* first = nullptr;
    int64_t count = 0;
    // What the detail shows of the selected stage.
    int64_t id = 0;
    std::string name;
    bool unlocked = false;
    bool operator==(const phoneEscalationKey&) const = default;
};

// What the SYNESTHESIA page shows: the analysis, the listing and the choice.
struct phoneSynesthesiaKey {
    const void *profile = nullptr, *level = nullptr, *files = nullptr;
    size_t fileCount = 0;
    bool analyzing = false, result = false;
    std::string err, path, selected, directory;
    uint64_t listing = 0;  // a new listing may reuse the old rows' storage
    bool operator==(const phoneSynesthesiaKey&) const = default;
};

// What the mode pages keep between frames.
struct phoneModesState {
    // Scroll and focus of every page ever shown, by page key.
    std::map<std::string, phonePageState, std::less<>> pages;
};

// "gate:3" with the prefix "gate:" gives (3, true); a malformed rest fails.
std::pair<int, bool> phoneModeIndex(std::string_view id, std::string_view prefix);

}  // namespace hw::stageselect
