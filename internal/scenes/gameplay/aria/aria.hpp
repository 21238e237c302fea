#pragma once

// ARIA inside the encounter: her ability slots, their casts and world effects,
// the transmission overlay and the pre-level briefing. Operations of the
// scene, kept as free functions over it so the shell's class stays small.

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/aria/state.hpp"
#include "internal/scenes/gameplay/deps.hpp"

namespace hw::gameplay {

class Scene;
struct World;
struct Enemy;
struct Tower;

// --- slots and activation ---

// Fills the four slots for the entered encounter and empties the world objects.
void enterARIAEncounter(Scene& s);
// The local player's request: a slot press, sent as action 7 whatever it did.
void activateARIAFromPlayerInput(Scene& s, int64_t slot);
// Casts an instant ability, or arms (disarms) a targeted one.
void handleARIAHotkey(Scene& s, int64_t slot);
// Casts the armed slot at a battlefield point.
void handleARIATargetClick(Scene& s, double x, double y);
// Ends targeting without casting (right click, pad cancel).
void cancelARIATargeting(Scene& s);

struct closestPathDir {
    geom::Vec2 point, dir;
    double distance = 0;
    int64_t route = 0;
};
// The nearest point of any route, its segment's direction; first of equals wins.
closestPathDir findClosestPathDir(const World& w, double x, double y);

void markARIAAbilityUsed(Scene& s, const ARIAAbility* slot);

// --- world effects ---

bool activateDaCapo(Scene& s, ARIAAbility& slot, double x, double y);
bool activateFirewall(Scene& s, ARIAAbility& slot, geom::Vec2 a, geom::Vec2 b);
bool activateSignalBoost(Scene& s, ARIAAbility& slot, double x, double y);
void activateEMPBurst(Scene& s, ARIAAbility& slot);
void activateTraceRoute(Scene& s, ARIAAbility& slot, Enemy* e);

void applyDaCapoGate(World& w, const ARIADaCapoGate& g);
void applyFirewallDamage(World& w, const ARIAFirewall& f);
double applyARIADirectDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, double amount);
double applyARIADPSDamage(World& w, Enemy* e, const data::StarUpgradeDef* d, double perSecond, double dt);

struct ariaBoost {
    double damage = 1, rate = 1, range = 1;
};
ariaBoost isARIABoosted(const ariaState& a, const Tower* t);

void updateARIACooldownFX(Scene& s, double dt);

// --- texts ---

// Cuts text into tokens (views of it) with each token's end offset; line
// breaks are tokens of their own. ends may be null.
void splitBriefingWordsWithEnds(std::vector<std::string_view>& words, std::vector<int64_t>* ends,
                                std::string_view text);

// Tokens revealed after timer seconds at ARIA's pace of 18 a second.
int64_t ariaRevealTarget(double timer, int64_t tokens);

// --- briefing ---

// Runs at entry for a campaign stage: state 5 with the stage's briefing, or
// the stage intro at once when it has none.
void startStageBriefing(Scene& s);
void updateBriefing(Scene& s, double dt);
void finishBriefing(Scene& s);
void finishBriefingLocal(Scene& s);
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
void updateBriefingHeroScroll(Scene& s);

// The hero order of the carousel.
inline constexpr std::string_view ariaHeroOrder[5] = {"hero_overture", "hero_adagio", "hero_staccato",
                                                       "hero_crescendo", "hero_cacophony"};

// --- tutorial ---

void initTutorial(Scene& s);
void prePlaceTutorialTower(Scene& s);
void beginTutorialObservation(Scene& s, int64_t step, std::string_view overlay, double delay);
bool updateTutorialObservation(Scene& s, double dt);
void finishTutorialObservation(Scene& s);
void clearTutorialSelectionForStep(Scene& s, int64_t step);
void advanceTutorial(Scene& s, int64_t step, std::string_view overlay);
// Once per simulation tick with the scaled step.
void updateTutorial(Scene& s, double dt);
bool recoverTutorialPractice(Scene& s);
bool tutorialContinueInputPressed(Scene& s);
bool tutorialNeedsControllerPracticeTower(const Scene& s);
// Every update: a key or mouse press makes the hints speak of keys and the
// mouse, a finger on the screen of touch; the touch wins within one tick.
void updateTouchHintSource(Scene& s);
// What the player may do while a tutorial step waits; outside mode 5 everything.
bool isTutorialBlockingPlacement(const Scene& s);
bool isTutorialBlockingWaves(const Scene& s);
bool tutorialAllowsManualWave(const Scene& s);
bool tutorialAllowsSpeedChange(const Scene& s);
bool tutorialAllowsUpgrade(const Scene& s);

// The profile ARIA writes to: the installed one, else the save manager's own.
ariaProfile* ariaProfileOf(Scene& s);

}  // namespace hw::gameplay
