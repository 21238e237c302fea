#pragma once

// The phone campaign: the stage list with its act chooser, and the stage
// detail page it opens. Everything is in reference pixels of the current layout.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

struct LevelInfo;

// The size unit of the phone stage pages: the native point scale when the
// platform gave one, else the reference height over 393.
double phoneStageDetailUnit();

// 64-bit FNV-1a, one byte at a time.
struct phoneFnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void byte(uint8_t b) { h = (h ^ b) * 0x100000001b3ull; }
    void bytes(std::string_view s) {
        for (char c : s) byte(uint8_t(c));
    }
    void word(int64_t v) {
        for (int i = 0; i < 8; ++i) byte(uint8_t(uint64_t(v) >> (8 * i)));
    }
};

struct phoneStageListFonts {
    double title = 0, meta = 0, button = 0;
};

struct phoneStageListRow {
    game::UIRect rect, icon, title, meta, chevron, start, startTitle, startDifficulty;
    int64_t levelIndex = 0;
    std::string titleText, metaText, startText, difficultyText;
    bool next = false;
};

struct phoneStageListActChoice {
    game::UIRect rect, title, subtitle;
    std::string titleText, subtitleText;
    int64_t index = 0;
};

struct phoneStageListLayout {
    game::UIRect panel, header, act, jump, campaign, crystals, viewport, chooser, chooserTitle;
    std::vector<phoneStageListRow> rows;
    std::vector<phoneStageListActChoice> choices;
    phoneStageListFonts fonts;
    std::string actText, jumpText, crystalsText;
    double unit = 0, gap = 0, contentHeight = 0, maxScroll = 0;
    int64_t currentAct = 0, nextLevel = -1;
};

// Layout revision, UI text scale, content hash.
using phoneStageListKey = std::array<uint64_t, 3>;

struct phoneStageAct {
    std::string_view name, numeral;
    int64_t first, last;
};
inline constexpr std::array<phoneStageAct, 5> phoneStageActs{{
    {"CONTACT", "I", 1, 12},
    {"ALLEGORY", "II", 13, 25},
    {"FRACTURE", "III", 26, 50},
    {"REPAIR", "IV", 51, 65},
    {"REDEMPTION", "V", 66, 75},
}};
inline constexpr std::array<std::string_view, 5> phoneStageActLabels{"ACT I", "ACT II", "ACT III", "ACT IV", "ACT V"};

bool phoneStageIsBoss(int64_t id);
// A two-line chevron pointing down or right, centred in the box.
void drawPhoneStageListChevron(drovik::Image* dst, shapes::RGBA c, bool down, double x, double y, double w, double h,
                               double lw);

class hubServices;
class stageServices;
class phoneLayoutWatch;

// The phone campaign list: one layout of the stage cards, kept until what it
// shows changes and handed out with the list's scroll applied, and its act
// chooser. The scroll is the hub's list scroll; the rows are the stage list's.
class phoneStageList {
public:
    // layout: the watch that holds the pages' input after the layout changed.
    explicit phoneStageList(phoneLayoutWatch& layout) : watch(layout) {}
    phoneStageListKey keyNow(hubServices& hub, stageServices& stages) const;
    phoneStageListLayout build(hubServices& hub, stageServices& stages) const;
    // A changed key builds the layout afresh; the first card showing at the
    // top keeps its place, and a new layout or text scale closes the chooser.
    const phoneStageListLayout& current(hubServices& hub, stageServices& stages);
    // The layout brought up to date and the scroll within it; true when the
    // layout or the text scale changed.
    bool sync(hubServices& hub, stageServices& stages);
    void jumpTo(hubServices& hub, stageServices& stages, int64_t index);
    void revealSelection(hubServices& hub, stageServices& stages);
    void selectAct(hubServices& hub, stageServices& stages, int64_t act);
    bool tap(hubServices& hub, stageServices& stages, double x, double y, const phoneStageListLayout& l);
    // A frame of input while the list is the view and its layout stands.
    void input(hubServices& hub, stageServices& stages);
    void drawHeader(drovik::Image* dst, hubServices& hub, stageServices& stages);
    void draw(drovik::Image* dst, hubServices& hub, stageServices& stages);
    void drawActChooser(drovik::Image* dst, hubServices& hub, stageServices& stages);

    bool actOpen() const { return actIsOpen; }
    bool& actOpenFlag() { return actIsOpen; }
    // The kept layout without the scroll; null before the first build.
    const phoneStageListLayout* kept() const { return cacheValid ? &cache : nullptr; }
    uint64_t builds() const { return buildCount; }

private:
    void drawRow(drovik::Image* dst, hubServices& hub, stageServices& stages, const phoneStageListLayout& l,
                 const phoneStageListRow& row);
    void drawIcon(drovik::Image* dst, double time, int64_t index, bool selected, double x, double y, double w, double h,
                  double unit, const LevelInfo& l) const;

    phoneLayoutWatch& watch;
    bool actIsOpen = false, gestureDragged = false, cacheValid = false;
    int64_t actFocus = 0;
    uint64_t buildCount = 0;
    phoneStageListLayout cache, out;
    phoneStageListKey cacheKey{};
    drovik::ImageView view;
};

// The stage detail page.
struct phoneStageDetailFonts {
    double title = 0, body = 0, meta = 0, value = 0, button = 0;
};

struct phoneStageDetailSection {
    game::UIRect rect, title, body;
    std::string titleText, bodyText;
};

struct phoneStageDetailEnemy {
    game::UIRect rect, icon, name;
    data::EnemyID id;
    std::string text;
};

struct phoneStageDetailStat {
    game::UIRect rect, label, value;
    std::string labelText, valueText;
};

struct phoneStageDetailLayout {
    game::UIRect panel, back, title, status, body, mapPanel, mapTitle, mapArea, legend, statsPanel, footer, difficulty,
        start, endless, chooser, chooserTitle;
    std::array<phoneStageDetailSection, 3> sections;
    std::vector<phoneStageDetailEnemy> enemies;
    std::array<phoneStageDetailStat, 4> stats;
    std::array<game::UIRect, 4> options;
    phoneStageDetailFonts fonts;
    std::string titleText, statusText;
    double unit = 0, gap = 0, maxScroll = 0;
    bool stacked = false, hasEndless = false;

    // Moves the scrolling parts up by dy.
    void scrollBody(double dy);
};

struct levelPresentation;

// The phone stage detail page of the selected level over the content panel,
// with its difficulty chooser. Its body scrolls with the phone overlays'
// shared scroll, which the stage services keep.
class phoneStageDetail {
public:
    // layout: the watch that holds the pages' input after the layout changed.
    explicit phoneStageDetail(phoneLayoutWatch& layout) : watch(layout) {}
    phoneStageDetailLayout layout(hubServices& hub, const LevelInfo& l) const;
    // A new layout, text scale or level closes the chooser and scrolls the
    // body to its top; true then, and the frame takes no other input.
    bool sync(hubServices& hub, stageServices& stages, const LevelInfo& l);
    // A frame of input while the page of l is shown.
    void input(hubServices& hub, stageServices& stages, const LevelInfo& l);
    bool tap(hubServices& hub, stageServices& stages, double x, double y, const LevelInfo& l,
             const phoneStageDetailLayout& o);
    void selectDifficulty(hubServices& hub, stageServices& stages, int64_t option, const LevelInfo& l);
    // BACK: the chooser closes when open, else the page.
    void closeLayer(hubServices& hub, stageServices& stages);
    void draw(drovik::Image* dst, hubServices& hub, stageServices& stages, const LevelInfo& l);

    bool chooserOpen() const { return chooserIsOpen; }
    int64_t chooserFocus() const { return focus; }
    void closeChooser() { chooserIsOpen = false; }
    // Opened afresh: no chooser, and the layout's signature taken anew.
    void reset() { chooserIsOpen = signatureValid = false; }

private:
    void drawMap(drovik::Image* dst, hubServices& hub, stageServices& stages, const levelPresentation* p,
                 const phoneStageDetailLayout& o);
    void drawChooser(drovik::Image* dst, hubServices& hub, stageServices& stages, const phoneStageDetailLayout& o,
                     const LevelInfo& l);

    phoneLayoutWatch& watch;
    bool chooserIsOpen = false, signatureValid = false;
    int64_t focus = 1;
    std::array<uint64_t, 3> signature{};
    drovik::ImageView view, mapView;
};

}  // namespace hw::stageselect
