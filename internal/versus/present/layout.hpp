#pragma once

// Where the versus screen puts the two arenas, the opponent's status card,
// the director HUD and the view buttons. Pure reference-pixel geometry,
// rebuilt whenever it is needed from a metrics record and a view mode.

#include <array>
#include <cstdint>

#include "internal/arena/arena.hpp"
#include "internal/arena/viewport.hpp"

namespace hw::versus::present {

using arena::ArenaID;
using arena::ArenaViewportRect;

enum versusViewMode : uint8_t {
    versusViewModePIP = 0,
    versusViewModePeek = 1,
    versusViewModeSplit = 2,
    versusViewModeCard = 3,
};

struct VersusArenaPane {
    ArenaID Arena = 0;
    ArenaViewportRect Viewport;
    ArenaViewportRect Label;
    bool Visible = false;
    bool Interactive = false;

    ArenaViewportRect frameRect() const;
    ArenaViewportRect visualFrameRect() const;
    bool frameContains(double x, double y) const;
};

struct worldPoint {
    bool Ok = false;
    double X = 0, Y = 0;
};

struct VersusPresentationLayout {
    uint8_t Mode = 0;
    VersusArenaPane Local;
    VersusArenaPane Opponent;
    ArenaViewportRect OpponentStatusCard;
    bool PictureInPicture = false;
    ArenaViewportRect SafeBounds;
    double MinTouchTarget = 0;

    bool valid(double w, double h) const;
    worldPoint MapLocalWorldInput(double x, double y) const;
};

// Screen classes as the layout state numbers them.
inline constexpr int64_t versusClassDesktop = 0, versusClassTablet = 1, versusClassPhone = 2;

// The heights of the versus screens' lines by the size each starts from at
// 100 % (9 to 13), at the face it draws at now (the UI scale, the readable
// floor); 0 where unknown, as at 100 % in a large window. The director's
// panel and the runtime screen's roster, controls and hint line deepen only
// as far as their lines need.
struct versusLineHeights {
    double S9 = 0, S10 = 0, S11 = 0, S12 = 0, S13 = 0;
};

// Each line's share of the row it stands in: the command buttons hold the
// title, the state and the cost line; the signal box its count and tier line.
constexpr double directorTitleShare = 0.32, directorStateShare = 0.3, directorCostShare = 0.28,
                 directorSignalShare = 0.35, directorTierShare = 0.34;

struct versusPresentationMetrics {
    double ScreenW = 0, ScreenH = 0;
    int64_t Class = versusClassDesktop;
    ArenaViewportRect SafeBounds;
    ArenaViewportRect ContentBounds;
    double Aspect = 0;
    double TouchTarget = 0;
    double TextScale = 1;  // how far its texts grow (UI scale, readable floor): the director's panel grows with them
    double UIScale = 1;    // the UI scale alone: the texts grown from what they read at 100 %, and their boxes with them
    double LabelScale = 1; // the readable floor's lift and the UI scale over it: the local label grows as far
    double PIPLineW = 0;   // the window's widest label line at the readable face: its frame is at least so wide
    versusLineHeights Lines;  // the lines as drawn: the boxes holding them deepen as far as they need
    std::array<double, 2> PIPAnchor{};
    bool PIPAnchorSet = false;
};

// What the layout state of the screen says, as the metrics need it.
struct versusScreenFacts {
    double ScreenW = 1920, ScreenH = 1080;
    int64_t Class = versusClassDesktop;
    double InsetLeft = 0, InsetTop = 0, InsetRight = 0, InsetBottom = 0;
    ArenaViewportRect GameArea{300, 70, 1600, 990};
    double BottomBar = 72;           // the footer: 72 on desktop and tablet, 0 on phone
    double PhoneActionBarTop = 0;    // phone class only
    double EngineW = 0, EngineH = 0; // the engine's layout size
    double TouchTarget = 42;
    double TextScale = 1;
    double UIScale = 1;
    double LabelScale = 1;
    double PIPLineW = 0;
    versusLineHeights Lines;
};

struct versusDirectorHUDLayout {
    ArenaViewportRect Panel, StatusLine, SignalBox, RushButton, FermataButton;
};

template <class T>
struct maybe {
    T Value{};
    bool Ok = false;
};

double clampVersusLayout(double v, double lo, double hi);
bool rectInsideVersusScreen(ArenaViewportRect r, double w, double h);
bool rectInsideRect(ArenaViewportRect inner, ArenaViewportRect outer);
bool Contains(ArenaViewportRect r, double px, double py);
bool Intersects(ArenaViewportRect a, ArenaViewportRect b);
ArenaViewportRect ContentRect(const arena::ArenaViewportTransform& t);
bool ContainsArenaScreenPoint(const arena::ArenaViewportTransform& t, double px, double py);
worldPoint ScreenToWorld(const arena::ArenaViewportTransform& t, double px, double py);

versusPresentationMetrics versusPresentationMetricsFor(const versusScreenFacts& f);
maybe<VersusPresentationLayout> NewVersusPresentationLayoutWithMetrics(const versusPresentationMetrics& m, uint8_t mode,
                                                                       ArenaID local);
maybe<versusDirectorHUDLayout> newVersusDirectorHUDLayout(const versusPresentationMetrics& m);
ArenaViewportRect versusPIPAvailableBounds(const versusPresentationMetrics& m);
ArenaViewportRect insetVersusRect(ArenaViewportRect r, double inset);
std::array<double, 2> versusPIPAnchorForFrame(const versusPresentationMetrics& m, ArenaViewportRect frame, double x,
                                              double y);

ArenaViewportRect versusOpponentViewButtonRect(const VersusPresentationLayout& l);
ArenaViewportRect versusPIPHideButtonRect(const VersusPresentationLayout& l);
ArenaViewportRect versusPIPDragHandleRect(const VersusPresentationLayout& l);

// How far the pane labels, the status card, the roster and the tower controls
// grow with the UI scale, their texts growing from what they read at 100 %:
// 1 at 100 %, so their 100 % geometry stays as it is in every window.
double versusScaleGrowth(const versusPresentationMetrics& m);

// How far the runtime screen's roster tiles, tower controls and hint line
// deepen: as far as their lines need at the faces they draw at, never past
// versusScaleGrowth (1 while the lines are unknown). Deeper they would cover
// the arena's lower route.
double versusRuntimeDepthGrowth(const versusPresentationMetrics& m);

// uiScale: versusScaleGrowth of the screen's metrics, by which the controls'
// strip widens to hold its grown labels; depth: versusRuntimeDepthGrowth, by
// which the tiles and buttons deepen.
std::array<ArenaViewportRect, 8> versusRosterRects(double w, double h, double depth);
std::array<ArenaViewportRect, 5> versusTowerControlRects(double w, double h, double uiScale, double depth);

}  // namespace hw::versus::present
