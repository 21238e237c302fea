/*
 * Declares a family of icon painters that share one signature, so a card can hold any of them as
 * an IconFunc, along with three helpers for working on a path of points. The painters take all
 * they need as arguments and return nothing, so the caller supplies the time on each frame. The
 * helpers measure positions as fractions of the path's whole length, not by point index.
 */
#pragma once

// The landing cards' animated line-art icons, drawn from the hub clock in
// the card's colour; s is the size unit, t the time in seconds.

#include <span>

#include "internal/geom/vec2.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

using IconFunc = void (*)(drovik::Image*, double, double, double, double, shapes::RGBA);

// The four numbers are x, y, s and t in that order; being of one type, they can be swapped without
// the compiler noticing.
void iconCampaign(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconDaily(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconEndless(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconGauntlet(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconCustom(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconRogue(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconMultiplayer(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconEscalation(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconMaze(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconSynesthesia(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconTowers(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconUpgrades(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconHeroes(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconGlossary(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconAria(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconAchievements(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconStats(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconReplays(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconTowerBuffs(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconAriaAbilities(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconMasteryPerks(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconZizidu(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconGlossaryTowers(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconCorruptions(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);
void iconSynergies(drovik::Image* dst, double x, double y, double s, double t, shapes::RGBA c);

// The summed length of the straight pieces, in the units of the points; 0 for fewer than two
// points.
double iconPathLength(std::span<const geom::Vec2> pts);
// The point at fraction q of the length, with q held to 0 to 1. An empty path gives a default
// Vec2, and one without length its first point.
geom::Vec2 iconPointOnPath(std::span<const geom::Vec2> pts, double q);
// Strokes the part between two fractions, each held to 0 to 1. Nothing is drawn when from is not
// below to, so a stretch across the path's end takes two calls.
void drawIconPathSegment(drovik::Image* dst, std::span<const geom::Vec2> pts, shapes::RGBA c, double from, double to,
                         double width);

}  // namespace hw::stageselect
