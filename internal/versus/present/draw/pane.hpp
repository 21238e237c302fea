#pragma once

// The two arenas of a deterministic versus match drawn from the engine's
// read-only views: a dark backdrop, one schematic pane per visible arena
// and, when the layout has one, the opponent's status card.

#include <array>
#include <string>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/versus/present/layout.hpp"
#include "internal/versus/simulation.hpp"

namespace hw::versus::present {

using versusArenaViews = std::array<VersusArenaView, 2>;

// The frame's screen: its logical size and whether the left button is held
// (the status card's VIEW button shows it pressed).
struct versusScreenFrame {
    double W = 1920, H = 1080;
    bool MouseHeld = false;
};

void DrawVersusPresentation(drovik::Image* screen, const versusArenaViews& views, const VersusPresentationLayout& l,
                            const versusScreenFrame& frame = {});
void drawVersusArenaPane(drovik::Image* screen, const VersusArenaPane& pane, bool opponent, bool pictureInPicture,
                         const VersusArenaView& view);
void drawVersusOpponentStatusCard(drovik::Image* screen, ArenaViewportRect rect, const VersusArenaView& view,
                                  bool mouseHeld);

std::string versusArenaStatusText(bool compact, const VersusArenaView& view);
std::string versusArenaPhaseText(const VersusArenaView& view);
double versusCoreRatio(int64_t integrity);
struct versusWorldPoint {
    double X = 0, Y = 0;
    bool Found = false;
};
versusWorldPoint versusEnemyWorldPosition(const VersusEnemyState& e);

// The palette the versus screens share.
namespace versuspalette {
inline constexpr shapes::RGBA backdrop{2, 5, 12, 255}, localAccent{0, 238, 255, 255},
    opponentAccent{255, 80, 205, 255}, viewportFill{1, 3, 8, 255}, arenaFill{7, 14, 25, 255},
    gridLine{35, 95, 115, 55}, routeUnderlay{1, 8, 15, 235}, routeEven{0, 225, 255, 205},
    routeOdd{120, 100, 255, 205}, healthy{60, 255, 180, 255}, warning{255, 190, 60, 255},
    critical{255, 65, 80, 255}, shieldBar{100, 150, 255, 255}, slowRing{0, 255, 255, 255},
    poisonDot{0, 255, 100, 255}, paneFace{5, 10, 20, 248}, labelFace{10, 15, 25, 242},
    statusText{255, 255, 255, 255};
}  // namespace versuspalette

shapes::RGBA versusCoreColor(double ratio, bool zizidued);
shapes::RGBA dimVersusReadOnlyColor(shapes::RGBA c);

}  // namespace hw::versus::present
