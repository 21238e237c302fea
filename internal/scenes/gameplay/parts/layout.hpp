#pragma once

// The geometry of the end-of-level screen and of the pause pages: pure
// functions of a few numbers, called afresh by input and by drawing so the
// pointer hits exactly what is drawn. Reference pixels throughout.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "internal/game/screen_class.hpp"

namespace hw::gameplay {

class InputView;

struct endScreenRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct endScreenLayout {
    endScreenRect panel, header, headerContent, tabBar, content, footer;
    std::array<endScreenRect, 5> tabRects{};
    std::array<endScreenRect, 3> buttonRects{};
    int buttonCount = 0;
};

struct endScreenTabPanes : endScreenLayout {
    endScreenRect inner, master, detail, summary;
};

// The screen the layouts are computed for: reference size, safe-area
// insets and the screen class (0 desktop, 1 tablet, 2 phone).
struct endScreenViewport {
    double width = 1920, height = 1080;
    double left = 0, top = 0, right = 0, bottom = 0;
    int64_t screenClass = game::ScreenClassDesktop;
    uint64_t revision = 0;  // the layout revision it was read at
};

// How much a small text may grow so the window shows it as large as the
// reference window does: above 1 only where the window is smaller than the
// reference and the UI scale has not already made up for it.
double endScreenReadableLift(double uiScale);
// What a tile row of the overview gains so its caption takes that size.
double endScreenTileCaptionGrowth(double uiScale);
// How much larger a footer button's key glyph is drawn than the reference
// window shows it: in a smaller window by as much as keeps it its size on
// screen (its key cap's letter stays readable), and the UI scale on top.
double endScreenKeyGlyphScale();
// How much taller a line stands at the UI scale, and at the readable floor a
// small window lifts it to, than at its own size: 0 where neither grows it,
// so the 100 % places hold. The UI face's and the vector face's.
double endScreenScaleGrowth(double size);
double endScreenVaveScaleGrowth(double size);
// The co-op progression card's lines as they grow: past their 100 % places
// the head and the first row step down by headGrowth, and every row after
// (and the closing NEXT or cap block) by rowGrowth more.
struct endScreenCoopCardGrowth {
    double head = 0, row = 0;
    double wrap = 0;  // above 100 %, a second head line where the card's width cannot hold the grown one
};
endScreenCoopCardGrowth endScreenCoopCardGrowthNow();
// What the PROGRESS cards gain above 100 % so their small lines, lifted as a
// small window lifts them at 100 %, grow by the scale from there: each the
// height its line stands past the room the 100 % card gives it. Rows gain
// per row, the run details' first line pushes the seed line down by its own.
// `title` is what each card's heading grows: every card deepens by it and its
// lines stand below it by as much, so they keep their gap under the heading.
// All 0 at 100 %.
struct endScreenProgressGrowth {
    double reward = 0, mastery = 0, heroXP = 0, bonusRow = 0, noteRow = 0, detailsLine = 0, details = 0, title = 0;
};
endScreenProgressGrowth endScreenProgressGrowthNow();
// The size a small UI text reads at 100 % in this window: its own, lifted
// toward the reference window's pixels.
double endScreenLiftedSize(double size);
// The height of the header's metric chips: the Part's, deepened above 100 %
// (never past the header's content) so a caption lifted as at 100 % keeps
// its room over its value.
double endScreenHeaderChipHeight(double contentH);
// The ZIZIDUES tab's detail ledger: its title band, core-hit count and the
// divider above its rows; the count's line grows with its text and the rows
// move down by as much.
double endScreenZiziduDetailHeader();
// The TOWERS, TIMELINE and ZIZIDUES master rows' pitch: 48, deeper above
// 100 % by what the name over its grown detail line needs.
double endScreenTypeRowHeight();
// The TOWERS detail's header over its rows and the rows' pitch: 92 and 52,
// deeper where the grown summary line, headings or state need it; and where
// a row's state line stands.
double endScreenTowerResultHeader();
double endScreenTowerResultRowHeight();
double endScreenTowerResultStateY();

endScreenLayout computeEndScreenSafeLayout(bool compact, int buttons, double originX, double originY,
                                           double availW, double availH, double minControlH);
// labelGrowth: how much wider the widest button label stands than at 100 %;
// the buttons widen by it where the footer has the room. glyphLift: how much
// larger the keys' glyphs stand for their letters (endScreenButtonGlyphLift);
// the footer rises by what that adds, so the buttons hold it.
endScreenLayout currentEndScreenLayout(const endScreenViewport& vp, int buttons, double labelGrowth = 0,
                                       double glyphLift = 1);
struct endScreenAction;
double endScreenButtonLabelGrowth(std::span<const endScreenAction> actions);
// The prompt a button's key form names ("[ENTER]", "[ESC]", "[R]", "[N]"), or -1.
int endScreenShortcutPrompt(std::string_view shortcut);
// Above 100 % a key whose letters stand shorter than a one-letter key's (ESC's
// three) takes a glyph larger by as much, so they read as an R does beside
// it; 1 at 100 % and for a button without a glyph.
double endScreenKeyGlyphLift(int prompt);
// The largest of the footer's buttons'.
double endScreenButtonGlyphLift(std::span<const endScreenAction> actions);
endScreenRect endScreenRectBelowHeader(endScreenRect r, double header);
endScreenTabPanes computeEndScreenTabPanes(uint8_t tab, bool compact, const endScreenLayout& layout);
double adaptiveEndScreenLedgerHeight(int64_t rows, double paneHeight, double header, double rowHeight);
void adaptiveEndScreenMasterDetailPanes(int64_t masterRows, int64_t detailRows, double masterHeader,
                                        double masterRowH, double detailHeader, double detailRowH,
                                        endScreenTabPanes& panes);

struct endScreenOverviewOptions {
    int snapshotTiles = 0;
    bool nextPreview = false, defeatTransmission = false, victoryQuote = false;
    double uiScale = 1;
    double tileGrow = 0;  // added to each tile row, as endScreenTileCaptionGrowth
    double contextLeast = 0;  // the least height of the context card (its lines' room), 0: its own
};

struct endScreenOverviewRects {
    endScreenRect bounds, main, side, hero, summary, snapshot, context, transmission, quote, preview;
    bool sideColumn = false;
    double contentHeight = 0;
};

double endScreenOverviewHeroHeight(double width, double scale);
double endScreenOverviewGridHeight(int count, int maxColumns, double width, double rowHeight, double scale);
// The co-op context card's least height: its seats' line, under the title
// and the operation's heading, 4 above its bottom edge; above 100 % with the
// status on a row of its own below it.
double coopEndScreenContextLeastHeight();
// The size the co-op context card keeps its seats' line room for: its own at
// 100 %, above it the lifted one, so the line grows by the scale from what a
// small window makes it at 100 %.
double coopEndScreenSeatsSize();
endScreenOverviewRects computeEndScreenOverviewLayout(const endScreenOverviewOptions& o, double x, double y, double w,
                                                      double h, double scroll);

// The PROGRESS tab's sections by kind.
inline constexpr uint8_t progressReward = 0, progressCoop = 1, progressMastery = 2, progressBonuses = 3,
                         progressSynergy = 4, progressObjectives = 5, progressHeroXP = 6, progressNotes = 7,
                         progressRunDetails = 8;

struct endScreenProgressOptions {
    bool twoColumn = false, reward = false, coop = false;
    int coopRows = 0;
    bool mastery = false;
    int bonusRows = 0, synergyRows = 0, objectiveRows = 0;
    bool challenge = false, heroXP = false;
};

struct endScreenProgressRects {
    endScreenRect bounds;
    bool twoColumn = false;
    std::array<endScreenRect, 9> sections{};
    bool noBonusNote = false, noSynergyNote = false;
    double contentHeight = 0;
};

endScreenProgressRects computeEndScreenProgressLayout(double x, double y, double w, double h, double scroll,
                                                      const endScreenProgressOptions& o);

// The pause pages' list geometry.
struct pauseListLayout {
    endScreenRect panel, body, button;
    double rowW = 0, rowH = 0, gap = 0;
    int count = 0;
    bool withButton = false;

    double maxScroll() const;
    // The row under the point, count for the button, -1 for nothing.
    int hit(double x, double y, double offset) const;
    // Row i's rectangle at the given scroll offset.
    endScreenRect row(int i, double offset) const;
};

// grow: how much wider the rows' widest label stands than at 100 % (the rows and panel widen by it).
pauseListLayout currentPauseListLayout(const endScreenViewport& vp, bool withButton, int count, double grow = 0);

// The scroll offset of one scrolled body (the touch drag joins with touch input).
struct pauseScrollState {
    double offset = 0;
    endScreenRect body;
    bool active = false;

    // A new body or layout revision ends the drag.
    void clamp(endScreenRect body, double maximum, uint64_t layoutRevision);
    void reveal(endScreenRect row, endScreenRect body, double maximum, uint64_t layoutRevision);

    // The touch drag (input/touch_scroll.cpp): the tracked finger, where and
    // its y at the previous update, and whether it moved past the tap slop.
    int64_t touchID = 0;
    double startX = 0, startY = 0, lastY = 0;
    bool dragging = false;
    uint64_t revision = 0;
    struct touchResult {
        bool tap = false;
        double x = 0, y = 0;
    };
    // One frame of touch: fresh are the fingers that went down this frame.
    touchResult updateTouch(InputView& in, std::span<const int64_t> fresh, endScreenRect area, double maximum,
                            uint64_t layoutRevision);
};

}  // namespace hw::gameplay
