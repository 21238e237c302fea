#pragma once

// The hero showcase (mode 14): the player tries the five heroes in turn, one
// scripted wave each, then picks one; on a profile's first run it offers the
// training tutorial next. Operations of the scene, as free functions over it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/waves.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;
class sceneView;

// The drawn hero choice as a pointer hits it; the drawing implements it on
// the scene's text views (it knows the cards' geometry).
class heroShowcaseViews {
public:
    virtual ~heroShowcaseViews() = default;
    // heroPressBack, heroPressForward, heroPressChoose or heroPressNone.
    virtual int64_t ShowcaseChoicePress(const sceneView& s, double x, double y) = 0;
};

// The five waves, one per hero phase.
std::vector<data::WaveDef> heroShowcaseWaves();

void initHeroShowcase(ariaRoom s);
void startShowcasePhase(ariaRoom s, int64_t p);
void clearShowcaseTowers(ariaRoom s);
void prePlaceShowcaseTower(ariaRoom s, std::string_view tower);
// Once per simulation tick with the scaled step.
void updateHeroShowcase(ariaRoom s, double dt);
// The choice's and the offer's input, once per frame; true when used.
bool handleHeroShowcaseChoiceInput(ariaRoom s);
bool handleHeroShowcaseOfferInput(ariaRoom s);
bool chooseShowcaseHero(ariaRoom s, int64_t i);
void resolveShowcaseTutorialOffer(ariaRoom s, bool skip);
// The frame update's call: the choice at step 17, the offer at 19.
bool updateHeroShowcaseInput(ariaRoom s);

// The hint of the current step; out is refilled in place.
void hsHintText(ariaRoomView s, std::string& out);
// Whether a placement at (x, y) is refused in mode 14; a hero too far from
// the marker is refused with "ui_cancel". False outside mode 14.
bool heroShowcaseBlocksPlacement(ariaRoom s, double x, double y);
// Its two parts, without the sound: no placement at all in this step; a
// hero point farther than 50 from the marker.
bool heroShowcaseLocksPlacement(ariaRoomView s);
bool heroShowcaseWantsElsewhere(ariaRoomView s, double x, double y);
// The wave that may start now in mode 14: the fight step's own, once.
bool heroShowcaseWaveDue(ariaRoomView s);
// The spotlight, the hero's title and the wave-cleared hint of the frame.
bool heroShowcaseHighlight(ariaRoomView s, guidedHighlight& out);

struct heroOfferButton {
    double X = 0, Y = 0, W = 0, H = 0;
    bool contains(double x, double y) const { return x >= X && x <= X + W && y >= Y && y <= Y + H; }
};
// CONTINUE TRAINING and SKIP TO CAMPAIGN on a W × H reference screen.
std::array<heroOfferButton, 2> heroShowcaseOfferButtons(double W, double H);

}  // namespace hw::gameplay
