#pragma once

// The frame of a Reprise rewind: towers, poison clouds and enemies drawn from
// the snapshot ring as they were at the moment the animation has reached,
// enemies gliding between neighbouring snapshots, under the full-screen
// "ARIA: REPRISE" overlay with the seconds rewound.

#include <string>

#include "internal/scenes/gameplay/render/paint.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::render {

struct frameCtx;

// What the rewind drawing reuses every frame, prepared before play.
struct rewindScratch {
    repriseKeyMap<repriseSnapPos> lookup;  // the older snapshot's enemies by generation
    std::string counter;                   // "REWINDING: -3.5S"
};

// Sizes the scratch for the encounter, fills the counter texts and prewarms
// every text of the rewind.
void prepareReprisePresentation(rewindScratch& scratch, const sceneView& s);

// Draws the rest of the frame from the ring while st rewinds (nothing at all
// when no snapshot is shown); false, drawing nothing, when no rewind runs.
bool drawRepriseRewind(frameCtx& f, const RepriseState* st, rewindScratch& scratch);
// The enemies of a (the newer snapshot), moved towards their place in b by t.
void drawRewindEnemies(frameCtx& f, const GameSnapshot& a, const GameSnapshot* b, double t, rewindScratch& scratch);
// The tint, scan line, bars, title and counter for progress 0..1.
void drawRewindOverlay(frameCtx& f, const RepriseState& st, double progress, rewindScratch& scratch);

// The colour and rotation an enemy of a snapshot is drawn with.
RGBA rewindEnemyColor(const EnemySnapshot& e);
// Turns r towards target by t along the shorter arc.
double blendRewindAngle(double r, double target, double t);

}  // namespace hw::gameplay::render
