#pragma once

// What the co-op HUD shows and where its buttons sit: plain values built
// from the co-op room on each draw, so the drawing reads no room and a test
// can draw any prompt from a fixture.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/coop_hud_layout.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

class coopRoom;
struct layoutMetrics;

struct coopHUDSeatView {
    int64_t currency = 0;
    bool ready = false;
    std::string role = "FLEX";
    std::string hero = "HERO OFFLINE";
    std::string aria = "ARIA OFFLINE";
    int64_t setups = 0, finishes = 0;
};

// The phase line without a phase.
inline constexpr std::string_view coopNoPhaseName = "OPEN CHANNEL";

struct coopHUDViewModel {
    std::string header = "RAZU VOZEDAVE";
    std::string phase = std::string(coopNoPhaseName);
    std::string objective;
    std::array<coopHUDSeatView, 2> seats;
    double resonance = 0, resonanceMax = 0;
    std::string prompt;
    std::string status = "TWO CHANNELS LINKED";
    // The buttons: which proposal is pending and which show enabled.
    bool transferPending = false, unisonPending = false;
    bool transferEnabled = true, unisonEnabled = false;
};

// A seat's ping while it shows, as the battlefield draws it.
struct coopPingMark {
    bool live = false;
    uint8_t seat = 0;
    double x = 0, y = 0;          // reference pixels
    uint64_t age = 0, left = 0;   // runtime ticks since placed and until it expires
    std::string_view label;
};
// Seat 0's, then seat 1's.
std::array<coopPingMark, 2> coopPingMarks(coopRoom room);

// The active cross-seat links as the battlefield draws them: each link's two
// tower positions, first count valid, and whether Unison brightens them.
struct coopLinkLine {
    double ax = 0, ay = 0, bx = 0, by = 0;  // reference pixels
};
struct coopLinkLines {
    std::array<coopLinkLine, 64> lines{};
    size_t count = 0;
    bool unison = false;
    std::span<const coopLinkLine> shown() const { return {lines.data(), count}; }
};
coopLinkLines coopLinkLinesOf(coopRoom room);

// The partner's presence while it shows: its selected tower and its cursor
// with the placement intent, in this scene's world, in the partner's colour.
struct coopPresenceMark {
    bool shown = false;
    uint8_t seat = 0;  // the partner's
    std::array<uint8_t, 3> color{};
    double opacity = 0;
    bool selection = false;
    double selX = 0, selY = 0, selRange = 0, selSize = 0;
    bool cursor = false;
    double cursorX = 0, cursorY = 0;
    const data::TowerDef* intent = nullptr;  // none: no placement intent
    double worldScale = 1;
};
coopPresenceMark coopPresenceMarkOf(coopRoom room, const layoutMetrics& m);

// What the battlefield draws of the Switchyard, in world points.
struct switchyardOverlay {
    std::vector<geom::Vec2> chosen, preview;  // empty: none
    std::array<std::array<geom::Vec2, 2>, 2> boxes{};  // north, south: top-left and bottom-right
    int64_t architect = 0;  // the box of this index is the Architect's
};

// The strip at the top of the game area (on the desktop 740, 78, 720, 148).
// How far each of the co-op strip's rows moves down by what the lines above
// it grow with the text scale; zero at 100 %.
struct coopHUDRows {
    double seats = 0, heroes = 0, meter = 0, objectiveLines = 0, prompt = 0, buttons = 0, buttonH = 0;
};
coopHUDRows coopHUDRowsNow(bool twoObjectiveLines);
// The right column's first line: the phase, and its objective when it has one.
std::string coopObjectiveLine(std::string_view phase, std::string_view objective);
// Whether that line takes two lines in a strip of this width: only where the
// text scale grows it past the column, so the strip keeps no empty line.
bool coopObjectiveWraps(std::string_view line, double stripW);
double coopObjectiveWidth(double stripW);
coopHUDRect coopHUDLayout(double gameX, double gameY, double gameW, std::string_view objectiveLine);
// The strip grown above 100 % moved along the game area's top off the routes.
coopHUDRect coopHUDKeptOffRoutes(coopHUDRect r, double gameX, double gameW,
                                 const std::vector<std::vector<geom::Vec2>>& paths);
// The strip as the room's current phase sizes it: laid out once for what
// sizes it (the phase's texts, the game area, the text scale, the routes), so the frame's
// draw, hit tests and the Switchyard's button read it without measuring again.
coopHUDRect coopHUDLayoutOf(coopRoom room, const layoutMetrics& m);

// The ping, transfer and Unison buttons along the strip's foot.
std::array<coopHUDRect, 3> coopHUDActionRects(const coopHUDRect& hud);

// The HUD's content; none while the HUD is not drawn (outside the co-op mode,
// without an operation, in a clean capture, outside play and pause).
std::optional<coopHUDViewModel> coopHUDView(coopRoom room);
// The one prompt line.
std::string coopPromptText(coopRoom room);

// A co-op command of the active seat: 0 ping, 1 transfer, 2 Unison at a
// point in reference pixels; true when the command went out.
bool activateCoopCommand(coopRoom room, int64_t command, double x, double y);
// The ping context of a point, 1 to 5.
int64_t coopPingContextAt(coopRoom room, double x, double y);
// A click or tap in reference pixels on the HUD's buttons: true when a
// button took it (its command then ran, whatever the command decided).
bool handleCoopHUDInput(coopRoom room, const layoutMetrics& m, double x, double y);
// Whether the strip is drawn over the point: a press there reaches nothing under it.
bool coopHUDCovers(coopRoom room, const layoutMetrics& m, double x, double y);

}  // namespace hw::gameplay
