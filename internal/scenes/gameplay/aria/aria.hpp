#pragma once

// ARIA inside the encounter: her ability slots, their casts and world effects,
// the transmission overlay and the pre-level briefing. Operations of the
// scene, kept as free functions over it so the shell's class stays small.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;
struct World;
struct Enemy;
struct Tower;

// --- slots and activation ---

// Fills the four slots for the entered encounter and empties the world objects,
// then starts the guided play; beforeTowerShowcase runs the entry's steps
// between the hero showcase and the tower showcase (the tutorial challenge,
// the enemy introductions).
void enterARIAEncounter(ariaRoom s, const std::function<void()>& beforeTowerShowcase = {});
// Whether the slot holds the Reprise, whose press is the Reprise request.
bool ariaSlotHoldsReprise(const ariaState& a, int64_t slot);
// The local player's request: a slot press, to be sent as action 7 whatever it
// did (true); a slot holding Reprise is the Reprise request's, which the
// drain takes and sends itself (false), as is a slot out of range.
bool activateARIAFromPlayerInput(ariaRoom s, int64_t slot);
// Casts an instant ability, or arms (disarms) a targeted one. True: the slot
// is the Reprise's, which ARIA leaves to the Reprise request.
bool handleARIAHotkey(ariaRoom s, int64_t slot);
// Casts the armed slot at a battlefield point.
void handleARIATargetClick(ariaRoom s, double x, double y);
// Ends targeting without casting (right click, pad cancel).
void cancelARIATargeting(ariaRoom s);

struct closestPathDir {
    geom::Vec2 point, dir;
    double distance = 0;
    int64_t route = 0;
};
// The nearest point of any route, its segment's direction; first of equals wins.
closestPathDir findClosestPathDir(const World& w, double x, double y);
// The same over the routes enemies spawn on: a maze offers only its spawn
// routes (the Da Capo gate and its preview).
closestPathDir findClosestSpawnPathDir(const World& w, double x, double y);

void markARIAAbilityUsed(ariaRoom s, const ARIAAbility* slot);

// --- world effects ---

bool activateDaCapo(ariaRoom s, ARIAAbility& slot, double x, double y);
bool activateFirewall(ariaRoom s, ARIAAbility& slot, geom::Vec2 a, geom::Vec2 b);
bool activateSignalBoost(ariaRoom s, ARIAAbility& slot, double x, double y);
void activateEMPBurst(ariaRoom s, ARIAAbility& slot);
void activateTraceRoute(ariaRoom s, ARIAAbility& slot, Enemy* e);

void applyDaCapoGate(World& w, const ARIADaCapoGate& g);
void applyFirewallDamage(World& w, const ARIAFirewall& f);
double applyARIADirectDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, double amount);
double applyARIADPSDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, double perSecond, double dt);


void updateARIACooldownFX(ariaRoom s, double dt);
// The tick's step: cooldowns, the EMP's flash, gates, firewalls, boost zones,
// the roguelike's slows and the after-use hint.
void updateARIAEffects(ariaRoom s, double dt);

// --- texts ---

// Cuts text into tokens (views of it) with each token's end offset; line
// breaks are tokens of their own. ends may be null.
void splitBriefingWordsWithEnds(std::vector<std::string_view>& words, std::vector<int64_t>* ends,
                                std::string_view text);

// Tokens revealed after timer seconds at ARIA's pace of 18 a second.
int64_t ariaRevealTarget(double timer, int64_t tokens);

// --- briefing ---

// Runs at entry for a campaign stage: state 5 with the stage's briefing, or
// the stage intro at once when it has none; skip (the development request) runs neither.
void startStageBriefing(ariaRoom s, bool skip = false);
void updateBriefing(ariaRoom s, double dt);
void finishBriefing(ariaRoom s);
void finishBriefingLocal(ariaRoom s);
std::string_view heroAlreadySelectedBriefingText(std::string_view hero);

// The centre hero card's body as it was last drawn; the drawing implements it
// on the scene's text views (it measures the content).
class heroCardBody {
public:
    virtual ~heroCardBody() = default;
    // False while no card body has been drawn.
    virtual bool HeroCardBody(double& x, double& y, double& w, double& h, double& contentH) = 0;
};
// Each tick of the hero choice, before its input: wheel, nav_up / nav_down and a drag scroll the body.
void updateBriefingHeroScroll(ariaRoom s);

// The hero order of the carousel.
inline constexpr std::string_view ariaHeroOrder[5] = {"hero_overture", "hero_adagio", "hero_staccato",
                                                       "hero_crescendo", "hero_cacophony"};

// --- tutorial ---

void initTutorial(ariaRoom s);
void prePlaceTutorialTower(ariaRoom s);
void beginTutorialObservation(ariaRoom s, int64_t step, std::string_view overlay, double delay);
bool updateTutorialObservation(ariaRoom s, double dt);
void finishTutorialObservation(ariaRoom s);
void clearTutorialSelectionForStep(ariaRoom s, int64_t step);
void advanceTutorial(ariaRoom s, int64_t step, std::string_view overlay);
// Once per simulation tick with the scaled step.
void updateTutorial(ariaRoom s, double dt);
bool recoverTutorialPractice(ariaRoom s);
bool tutorialContinueInputPressed(ariaRoom s);
bool tutorialNeedsControllerPracticeTower(ariaRoomView s);
// Every update: a key or mouse press makes the hints speak of keys and the
// mouse, a finger on the screen of touch; the touch wins within one tick.
void updateTouchHintSource(ariaRoom s);
// What the player may do while a tutorial step waits; outside mode 5 everything.
bool isTutorialBlockingPlacement(ariaRoomView s);
bool isTutorialBlockingWaves(ariaRoomView s);
bool tutorialAllowsManualWave(ariaRoomView s);
// The AUTO switch and the sending it does answer from step 12 on, and while
// step 12's own switch-on waits for step 13.
bool tutorialAllowsAutoSend(ariaRoomView s);
bool tutorialAllowsSpeedChange(ariaRoomView s);
bool tutorialAllowsUpgrade(ariaRoomView s);

// The profile ARIA writes to: the installed one, else the save manager's own.
ariaProfile* ariaProfileOf(ariaRoom s);

}  // namespace hw::gameplay
