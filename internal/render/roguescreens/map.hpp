#pragma once

// What the run screens share about the node map: the labels and colours of
// nodes, routes, directives, anomalies and contracts, the map metrics, the
// reachability rule, keyboard neighbours, the intro ease, edges and icons,
// and the word wrapping of the map's texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/data/ids.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/map.hpp"

namespace hw::roguescreens {

using shapes::RGBA;

// Run-model display texts.
std::string_view RogueActName(int64_t act);
std::string_view RogueActSubtitle(int64_t act);
std::string_view PathRoleName(std::string_view role);
std::string_view PathRoleShortLabel(std::string_view role);
std::string_view PathRoleDescription(std::string_view role);
std::string_view DifficultyRating(double estimate);
std::string NormalizeNodePathRole(const rogue::Node& n);

// Node type label and colour ("UNKNOWN" and white outside the seven kinds).
std::string_view nodeTypeLabel(rogue::NodeType t);
RGBA nodeTypeColor(rogue::NodeType t);

std::string_view anomalyName(std::string_view id);
RGBA anomalyColor(std::string_view id);
std::string_view contractName(std::string_view id);
std::string_view eliteDirectiveName(std::string_view id);
std::string_view eliteDirectiveDetail(std::string_view id);
RGBA eliteDirectiveColor(std::string_view id);
RGBA pathRoleColor(std::string_view role);
RGBA difficultyColor(std::string_view rating);
RGBA blendColors(RGBA a, RGBA b);
RGBA dimColor(RGBA c, int n);
RGBA withAlpha(RGBA c, int alpha);  // alpha held to 0..255
RGBA toRGBA(const data::Color& c);
RGBA toRGBA(const rogue::RGBA& c);
// The contract's effect sentence and "+N credits on victory.".
std::string contractRewardDetail(const rogue::ContractInstance& c);

// Polygon sides of a tower's shape.
int towerShapeSides(int64_t shape);

// Desktop metrics; the tablet's are 28 and 130.
inline constexpr double rogueNodeRadius = 24, rogueRowHeight = 124, rogueNodeHitRadius = 30;
inline constexpr double mapMarginLeft = 200, mapMarginRight = 200;

struct MapPoint {
    double x = 0, y = 0;
};
MapPoint nodeScreenPos(const rogue::Node& n, const std::vector<std::vector<int64_t>>& rows, double width,
                       double originY, double rowHeight = rogueRowHeight, double left = mapMarginLeft);

// Whether the run may enter the node next.
bool isReachableNode(const rogue::NodeMap& m, int64_t currentNodeID, int64_t runAct, int64_t id);

// The colours an edge from parent to child is drawn in: a third from an
// unvisited parent to an unreachable child, half from a visited parent to
// an unreachable child, else full; then blended half and half.
RGBA mapEdgeColor(RGBA parent, RGBA child, bool parentVisited, bool childReachable);

int64_t firstReachableMapNode(const rogue::NodeMap& m, const std::vector<std::vector<int64_t>>& rows,
                              int64_t currentNodeID, int64_t runAct);
int64_t mapNodeNeighbor(const std::vector<std::vector<int64_t>>& rows, int64_t id, int dx, int dy);

// The intro scroll's share still to go at a timer (cubic ease in and out over 3 s).
double mapIntroRemaining(double timer);

void drawCurvedEdge(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double width,
                    double nodeRadius = rogueNodeRadius);
void drawNodeIconSized(drovik::Image* dst, rogue::NodeType t, RGBA c, double x, double y, double size);
// One sword of the fight icons: centre, length, angle (radians) and line width.
void drawMapSwordIcon(drovik::Image* dst, RGBA c, double cx, double cy, double length, double angle, double width);

// The width of each side strip where the map's waveform shows.
double mapWaveformSideWidth(double screenWidth, bool phone);

// Map text wrapping by words, splitting words wider than the line.
std::vector<std::string> wrapMapUIText(std::string_view text, double width, double size);
std::vector<std::string> splitMapUITextWord(std::string_view word, double width, double size);
double measureMapUITextLines(const std::vector<std::string>& lines, double size);
double drawMapUITextLinesAtOffsets(drovik::Image* dst, const std::vector<std::string>& lines,
                                   const std::vector<double>& offsets, double x, double y, double size, RGBA c);

}  // namespace hw::roguescreens
