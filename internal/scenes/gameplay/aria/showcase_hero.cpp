/*
 * Runs a guided tour of five heroes as a state machine over heroShowcaseState::step. Step 1 holds
 * the greeting, steps 2 to 16 give each hero a placement, a fight and a cleared step, 17 is the
 * choice, 18 its confirmation, 19 the tutorial offer and 20 the finish. The update moves the step
 * along by watching overlays, the placed hero, the wave manager and a timer, while the input
 * handlers act in steps 17 and 19. Placement checks and the highlight read the same state, so a
 * change to the step numbering touches them all. initHeroShowcase must run first, since it sets
 * the target spot, the waves and the kind of run.
 */
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"

#include <algorithm>
#include <tuple>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"

namespace hw::gameplay {

namespace {

// Given at entry and again at the start of each phase, so no phase inherits what the one before
// spent or lost.
constexpr int64_t showcaseCurrency = 2000;
constexpr int64_t showcaseLives = 50;
constexpr SceneID sceneHub = 2, sceneGameplay = 3;

// Indexed by phase like ariaHeroOrder and the waves, so the three must keep the same order and
// length.
constexpr std::string_view phaseNarrative[5] = {"hs_overture", "hs_adagio", "hs_staccato", "hs_crescendo",
                                                "hs_cacophony"};

heroShowcaseState& hs(ariaRoom s) { return s.run().heroShowcase; }
const heroShowcaseState& hs(ariaRoomView s) { return s.run().heroShowcase; }

// Null both without a save manager and when the manager does not implement this interface, so
// callers test the result before use.
heroShowcaseProfile* showcaseSaves(ariaRoom s) {
    return dynamic_cast<heroShowcaseProfile*>(s.host().saveManager);
}

bool ariaShowcaseHeroPressed(ariaRoom s, std::string_view action) {
    InputView* in = s.host().input;
    return in != nullptr && in->ActionPressed(action);
}

bool ariaShowcaseHeroOverlayShown(ariaRoomView s) { return s.run().aria.overlayActive; }

// Phase p owns steps 3p+2 (place), 3p+3 (fight) and 3p+4 (cleared). Phase 1 is therefore 5, 6 and
// 7, and phaseOf maps each back: (7-2)/3 = 1 by integer division.
bool isPlacementStep(int64_t step) { return step >= 2 && step <= 15 && (step - 2) % 3 == 0; }
bool isFightStep(int64_t step) { return step >= 3 && step <= 15 && step % 3 == 0; }
bool isClearedStep(int64_t step) { return step >= 4 && step <= 16 && (step - 4) % 3 == 0; }
// The phase a step 2 to 16 belongs to.
int64_t phaseOf(int64_t step) { return (step - 2) / 3; }

// Both callers set selectedHeroID first. The raised revision marks the sidebar's content as
// changed.
void refreshRoster(ariaRoom s) {
    s.player().refreshBuildRoster();
    s.player().pickFirstBuildTower();
    ++s.presentation().uiAnim.towerSidebarRevision;
}

// Adding 5 before the remainder keeps a step left from index 0 out of the negatives: (0+5-1)%5 =
// 4. The animation value takes the direction's sign and decays to 0 in the update.
void ariaShowcaseHeroBrowse(ariaState& a, int dir) {
    a.heroCarouselIndex = (a.heroCarouselIndex + 5 + dir) % 5;
    a.heroCarouselAnim = dir;
}

// The fresh left press, else the first touch that began this tick.
bool pointerPress(ariaRoom s, double& x, double& y) {
    InputView* in = s.host().input;
    if (in == nullptr) return false;
    if (in->MouseJustPressed()) {
        std::tie(x, y) = in->PointerPosition();
        return true;
    }
    std::vector<int64_t>& touches = hs(s).touches;
    in->JustPressedTouchIDs(touches);
    return !touches.empty() && in->TouchPosition(touches.front(), x, y);
}

// The chosen hero, the completion and the phase back to 0, on the profile.
void saveOutcome(ariaRoom s) {
    const heroShowcaseState& h = hs(s);
    if (s.host().saveManager == nullptr) return;
    // The index stays -1 until a hero is chosen, and the profile's selected hero is then left
    // alone.
    if (h.chosenIdx >= 0 && h.chosenIdx <= 4)
        if (ariaProfile* p = ariaProfileOf(s)) p->SetSelectedHero(ariaHeroOrder[size_t(h.chosenIdx)]);
    if (heroShowcaseProfile* p = showcaseSaves(s)) {
        p->SetHeroShowcaseCompleted(true);
        // Phase 0 lies outside the 1 to 4 that entry resumes from, so a finished showcase does not
        // resume midway.
        p->SetHeroShowcasePhase(0);
    }
}

void askScene(ariaRoom s, SceneID id) {
    if (SceneSetter* g = s.host().game) g->SetScene(id);
}

// The update calls this on each tick the step is still 20, so it has to stay repeatable. The
// outcome is saved before either scene change. A first run goes on to the tutorial on level 1, a
// later one back to the hub.
void finishShowcase(ariaRoom s) {
    saveOutcome(s);
    if (hs(s).fromStageSelect) {
        askScene(s, sceneHub);
        return;
    }
    s.SetLevel(1);
    s.SetMode(ModeTutorial);
    askScene(s, sceneGameplay);
}

// "hs_confirm" was dismissed: the offer on a first run, else the finish.
void afterConfirmation(ariaRoom s) {
    heroShowcaseState& h = hs(s);
    if (!h.fromStageSelect) {
        // If the offer's text cannot be queued, the step falls through to 20, which leads a first
        // run straight into the tutorial.
        h.step = 19;
        h.offerIdx = 0;
        if (queueNarrativeOverlay(s, "hs_tutorial_offer")) return;
    }
    h.step = 20;
}

}  // namespace

// One wave per phase, in phase order: the fight of phase p ends only once WaveNumber is above p,
// so phase 2 needs the third entry to have started.
std::vector<data::WaveDef> heroShowcaseWaves() {
    using S = data::WaveSpawn;
    return {
        {1, {S{"basic", 4, 1.0, 0}, S{"tank", 2, 4.0, 7}, S{"basic", 3, 0.8, 16}}, 0},
        {2, {S{"tank", 3, 0.6, 0}, S{"fast", 5, 0.4, 9.5}}, 0},
        {3, {S{"basic", 6, 0.8, 0}, S{"swarm", 15, 0.3, 2}, S{"basic", 4, 0.8, 6}}, 0},
        {4, {S{"basic", 10, 0.7, 0}, S{"swarm", 10, 0.4, 3}, S{"shielded", 3, 2.0, 6}}, 0},
        {5,
         {S{"basic", 5, 1.0, 0}, S{"fast", 5, 0.6, 1}, S{"swarm", 10, 0.3, 2}, S{"tank", 2, 3.0, 4},
          S{"shielded", 2, 2.5, 6}},
         0},
    };
}

void initHeroShowcase(ariaRoom s) {
    heroShowcaseState& h = hs(s);
    // The touch buffer is carried over the reset so that its allocation survives a new entry.
    std::vector<int64_t> touches = std::move(h.touches);
    h = {};
    h.touches = std::move(touches);
    h.touches.reserve(16);
    World& w = s.world();
    SaveManager* sm = s.host().saveManager;
    heroShowcaseProfile* prof = showcaseSaves(s);
    h.step = 1;
    h.chosenIdx = -1;
    // A completed tutorial marks a replay: it neither resumes nor stores a phase, skips the
    // tutorial offer and ends in the hub.
    if (sm != nullptr && prof != nullptr) h.fromStageSelect = prof->IsTutorialCompleted();
    s.waves().waves = heroShowcaseWaves();
    resetGuidedEconomy(s, showcaseCurrency, showcaseLives);
    h.phaseHero = ariaHeroOrder[0];
    s.modes().selectedHeroID = h.phaseHero;
    refreshRoster(s);
    // The spot derives from the route's second and third points, so a shorter route leaves
    // targetPos at its reset value. With r[1] = (300,100), r[2] = (300,400) and scale 1 it is
    // (360,130): 60 to the right and a tenth of the way down.
    if (!w.paths.empty() && w.paths[0].size() > 2) {
        const auto& r = w.paths[0];
        h.targetPos = {r[1].X + 60 * w.worldScale, r[1].Y + 0.1 * (r[2].Y - r[1].Y)};
    }
    if (sm != nullptr && prof != nullptr && !h.fromStageSelect) {
        const int64_t phase = prof->GetHeroShowcasePhase();
        // A first run that was left midway starts again at its stored phase, without the greeting.
        if (phase >= 1 && phase <= 4) {
            startShowcasePhase(s, phase);
            return;
        }
    }
    s.run().aria.overlayNoFade = true;
    // A first run gets the hello text, with the intro as the fallback when that cannot be queued.
    // A replay asks for the intro directly.
    if (h.fromStageSelect || !queueNarrativeOverlay(s, "hs_aria_hello")) queueNarrativeOverlay(s, "hs_intro");
}

// Sets up everything a phase needs and lands on its placement step. It does not remove the last
// phase's towers: the update does that before calling it. A phase outside 0 to 4 changes nothing.
void startShowcasePhase(ariaRoom s, int64_t p) {
    if (p < 0 || p > 4) return;
    heroShowcaseState& h = hs(s);
    World& w = s.world();
    sceneModeStates& m = s.modes();
    h.phaseHero = ariaHeroOrder[size_t(p)];
    m.selectedHeroID = h.phaseHero;
    // The placement step ends as soon as this is set, so a hero left from the last phase would
    // skip the new one's placement.
    w.heroTower = nullptr;
    w.currency = showcaseCurrency;
    w.lives = showcaseLives;
    // The cleared message compares the remaining lives with this to tell whether enemies got
    // through.
    h.phaseStartLives = showcaseLives;
    // Enemies have full health in phase 0, three quarters in phase 1 and half from phase 2 on.
    w.rules.mods.EnemyHealthMult = p == 0 ? 1.0 : p == 1 ? 0.75 : 0.5;
    refreshRoster(s);
    h.step = 3 * p + 2;
    // Stored at the phase's start, so an interrupted first run repeats the phase it was in.
    if (s.host().saveManager != nullptr && !h.fromStageSelect)
        if (heroShowcaseProfile* prof = showcaseSaves(s)) prof->SetHeroShowcasePhase(p);
    if (h.phaseHero == "hero_crescendo") prePlaceShowcaseTower(s, "pulse");
    queueNarrativeOverlay(s, phaseNarrative[size_t(p)]);
}

void clearShowcaseTowers(ariaRoom s) {
    s.clearRuntimeTowerRoots();
    s.clearRuntimeCombatEntities();
    // The roots are gone by now, so the kept pointer must not outlive them.
    hs(s).preplacedTower = nullptr;
}

// Puts the tower 80 scaled units right of the hero's spot, which stays free. A world scale of 0
// counts as 1, or both would share one point. An unknown tower or a refused placement leaves
// preplacedTower as it was.
void prePlaceShowcaseTower(ariaRoom s, std::string_view tower) {
    const data::TowerDef* def = data::GetTower(tower);
    if (def == nullptr) return;
    heroShowcaseState& h = hs(s);
    const double k = s.world().worldScale;
    const geom::Vec2 at{h.targetPos.X + 80 * (k == 0 ? 1 : k), h.targetPos.Y};
    Tower* t = s.prePlaceTower(def, at.X, at.Y);
    if (t == nullptr) return;
    h.preplacedTower = t;
}

// Due while the phase's own wave has not started and the wave timer has run out. In step 6, phase
// 1, that means WaveNumber is below 2.
bool heroShowcaseWaveDue(ariaRoomView s) {
    const heroShowcaseState& h = hs(s);
    if (s.world().gameMode != ModeHeroShowcase || !isFightStep(h.step)) return false;
    const waveManager& wm = s.waves().waveMgr;
    return wm.WaveNumber < phaseOf(h.step) + 1 && wm.NextWaveTimer <= 0;
}

void updateHeroShowcase(ariaRoom s, double dt) {
    heroShowcaseState& h = hs(s);
    World& w = s.world();
    if (w.gameMode != ModeHeroShowcase || h.step < 1) return;
    // A hero training lesson stops here once its wave is cleared: the timer stands still and no
    // next phase begins.
    if (trainingLessonKindIs(s, "hero") && isClearedStep(h.step)) return;
    h.pulse += 4 * dt;
    sceneWaveDirector& dir = s.waves();
    const waveManager& wm = dir.waveMgr;
    switch (h.step) {
        case 1:
            if (!ariaShowcaseHeroOverlayShown(s)) startShowcasePhase(s, 0);
            return;
        case 17: {
            // Moves towards 0 at 5 per second and is clamped there, so a full slide of 1 or -1
            // lasts 0.2 seconds. Browsing waits for exactly 0.
            double& anim = s.run().aria.heroCarouselAnim;
            if (anim != 0) anim = anim > 0 ? std::max(0.0, anim - 5 * dt) : std::min(0.0, anim + 5 * dt);
            return;
        }
        case 18:
            // The confirmation has been read once nothing is shown any more; a
            // dismissal reaction alone would leave the showcase stuck here when
            // another line replaced it before it closed.
            if (!ariaShowcaseHeroOverlayShown(s)) afterConfirmation(s);
            return;
        case 20: finishShowcase(s); return;
        // Step 19 matches none of the checks below either, so it waits for the offer's input
        // handler.
        default: break;
    }
    if (isPlacementStep(h.step)) {
        // Both are needed: the hero's text has been closed and the hero stands.
        if (!ariaShowcaseHeroOverlayShown(s) && w.heroTower != nullptr) ++h.step;
        return;
    }
    if (isFightStep(h.step)) {
        const int64_t p = phaseOf(h.step);
        if (heroShowcaseWaveDue(s) && hasMoreWavesToSpawn(w, dir)) {
            startNextWave(w, dir);
            tellWorldReports(w, *s.host().outlet);
        }
        // The field is just as empty before the wave starts. The WaveNumber test keeps the fight
        // from ending then, and the others wait for the last spawn and the last enemy.
        if (wm.WaveNumber > p && !wm.isActive && wm.activeCount == 0 && w.enemies.empty()) {
            ++h.step;
            h.timer = 0;
        }
        return;
    }
    if (isClearedStep(h.step)) {
        h.timer += dt;
        // Keeps the cleared message up for two seconds. The timer was zeroed when the fight ended.
        if (h.timer < 2) return;
        clearShowcaseTowers(s);
        // Step 16 closes the fifth phase, so the hero choice follows, with the carousel back at
        // its first entry.
        if (h.step == 16) {
            h.step = 17;
            ariaState& a = s.run().aria;
            a.heroCarouselIndex = 0;
            a.heroCarouselAnim = 0;
            a.heroScrollIndex = -1;
            a.heroScrollOffset = 0;
            return;
        }
        startShowcasePhase(s, phaseOf(h.step) + 1);
    }
}

// Only records the choice and shows the confirmation. The profile is written later by saveOutcome,
// once the update has seen that text close.
bool chooseShowcaseHero(ariaRoom s, int64_t i) {
    if (i < 0 || i > 4) return false;
    heroShowcaseState& h = hs(s);
    h.chosenIdx = i;
    h.step = 18;
    const std::string_view line = data::GetHeroNarrative("showcase_confirm", ariaHeroOrder[size_t(i)]);
    queueAriaOverlay(s, "hs_confirm", line.empty() ? std::string_view("Good choice.") : line,
                     static_cast<data::AriaEmotion>(7));
    return true;
}

// Keys come before the pointer. During a slide only browsing is held back: choosing still works,
// because heroCarouselIndex already names the new hero when the slide begins.
bool handleHeroShowcaseChoiceInput(ariaRoom s) {
    if (s.world().gameMode != ModeHeroShowcase || hs(s).step != 17) return false;
    ariaState& a = s.run().aria;
    const bool sliding = a.heroCarouselAnim != 0;
    if (!sliding && ariaShowcaseHeroPressed(s, "nav_left")) {
        ariaShowcaseHeroBrowse(a, -1);
        return true;
    }
    if (!sliding && ariaShowcaseHeroPressed(s, "nav_right")) {
        ariaShowcaseHeroBrowse(a, 1);
        return true;
    }
    if (ariaShowcaseHeroPressed(s, "confirm")) return chooseShowcaseHero(s, a.heroCarouselIndex);
    double x = 0, y = 0;
    if (!pointerPress(s, x, y)) return false;
    // Hit testing belongs to the view that lays out the carousel. Without such a view a pointer
    // press is not used, while the keys still work.
    auto* views = dynamic_cast<heroShowcaseViews*>(a.textViews);
    if (views == nullptr) return false;
    switch (views->ShowcaseChoicePress(s.view(), x, y)) {
        case heroPressBack:
            if (sliding) return false;
            ariaShowcaseHeroBrowse(a, -1);
            return true;
        case heroPressForward:
            if (sliding) return false;
            ariaShowcaseHeroBrowse(a, 1);
            return true;
        case heroPressChoose: return chooseShowcaseHero(s, a.heroCarouselIndex);
        default: return false;
    }
}

// Centres the pair horizontally. For 1280 by 720 the pair is 2×340+36 = 716 wide, so the buttons
// start at x 282 and 658, with y 370. Below a width of 900 the smaller sizes apply: at 800 they
// start at 110 and 410. Index 0 accepts the tutorial, index 1 skips it.
std::array<heroOfferButton, 2> heroShowcaseOfferButtons(double W, double H) {
    const bool narrow = W < 900;
    const double bw = narrow ? 280 : 340, gap = narrow ? 20 : 36, bh = 56;
    const double left = W / 2 - (2 * bw + gap) / 2, top = H / 2 + 10;
    return {heroOfferButton{left, top, bw, bh}, heroOfferButton{left + bw + gap, top, bw, bh}};
}

bool handleHeroShowcaseOfferInput(ariaRoom s) {
    heroShowcaseState& h = hs(s);
    if (s.world().gameMode != ModeHeroShowcase || h.step != 19 || ariaShowcaseHeroOverlayShown(s)) return false;
    InputView* in = s.host().input;
    if (in == nullptr) return false;
    const layoutMetrics m = in->Layout();
    const auto buttons = heroShowcaseOfferButtons(m.screenW, m.screenH);
    const auto [px, py] = in->PointerPosition();
    // Hovering moves the selection without resolving anything; a confirm then takes the selected
    // button.
    for (size_t i = 0; i < 2; ++i)
        if (buttons[i].contains(px, py)) h.offerIdx = int64_t(i);
    if (ariaShowcaseHeroPressed(s, "nav_left") || ariaShowcaseHeroPressed(s, "nav_right")) {
        // With two buttons, left and right both mean the other one.
        h.offerIdx = 1 - h.offerIdx;
        return true;
    }
    if (ariaShowcaseHeroPressed(s, "confirm")) {
        resolveShowcaseTutorialOffer(s, h.offerIdx == 1);
        return true;
    }
    double x = 0, y = 0;
    if (!pointerPress(s, x, y)) return false;
    // A press counts by its own position, not by the selection, and one outside both buttons is
    // not used.
    for (size_t i = 0; i < 2; ++i) {
        if (!buttons[i].contains(x, y)) continue;
        resolveShowcaseTutorialOffer(s, i == 1);
        return true;
    }
    return false;
}

// Accepting only moves to step 20, and the update then saves and starts the tutorial. Skipping
// saves here and marks the tutorial completed, which makes the next entry a replay. Without a save
// manager it just goes to the hub.
void resolveShowcaseTutorialOffer(ariaRoom s, bool skip) {
    if (!skip) {
        hs(s).step = 20;
        return;
    }
    if (SaveManager* sm = s.host().saveManager) {
        saveOutcome(s);
        sm->SetTutorialCompleted(true);
    }
    askScene(s, sceneHub);
}

bool updateHeroShowcaseInput(ariaRoom s) {
    const heroShowcaseState& h = hs(s);
    const GameState st = s.shell().state;
    // Paused the choice still shows and takes its presses; the end screen,
    // drawn over it, takes them there.
    if (s.world().gameMode != ModeHeroShowcase || st == StateVictory || st == StateDefeat) return false;
    if (h.step == 17) return handleHeroShowcaseChoiceInput(s);
    if (h.step == 19 && !ariaShowcaseHeroOverlayShown(s)) return handleHeroShowcaseOfferInput(s);
    return false;
}

// Leaves the text empty outside steps 2 to 16. Fight steps get the placement hint too, since the
// highlight asks for it there when no hero stands.
void hsHintText(ariaRoomView s, std::string& out) {
    out.clear();
    const heroShowcaseState& h = hs(s);
    if (h.step < 2 || h.step > 16) return;
    if (isClearedStep(h.step)) {
        out = s.world().lives < h.phaseStartLives ? "Some slipped through — heroes need towers behind them."
                                                             : "Wave cleared! Preparing next hero...";
        return;
    }
    switch (tutorialHintDevice(s)) {
        case hintDevice::gamepad:
            out = "Move the cursor to the pulsing circle and press ";
            appendPadLabel(s, out, "confirm", "[CONFIRM]");
            out += " to place your hero";
            return;
        case hintDevice::touch: out = "Tap near the pulsing circle to place your hero"; return;
        case hintDevice::mouse: out = "Click near the pulsing circle to place your hero"; return;
    }
}

// Building is open in placement and fight steps, so towers can still be added during a wave. It is
// locked in all others, such as 4 or 17.
bool heroShowcaseLocksPlacement(ariaRoomView s) {
    if (s.world().gameMode != ModeHeroShowcase) return false;
    const int64_t step = hs(s).step;
    return !isPlacementStep(step) && !isFightStep(step);
}

bool heroShowcaseWantsElsewhere(ariaRoomView s, double x, double y) {
    if (s.world().gameMode != ModeHeroShowcase) return false;
    const heroShowcaseState& h = hs(s);
    const double dx = x - h.targetPos.X, dy = y - h.targetPos.Y;
    // Compares squares, so 2500 is a radius of 50. A click 30 right and 40 down gives 900+1600 =
    // 2500 and is still accepted.
    return dx * dx + dy * dy > 2500;
}

// Outside the locked steps only hero towers are restricted: one at a time, and near the target. A
// refused hero plays the cancel sound, while a locked step refuses silently.
bool heroShowcaseBlocksPlacement(ariaRoom s, double x, double y) {
    const World& w = s.world();
    if (w.gameMode != ModeHeroShowcase) return false;
    if (heroShowcaseLocksPlacement(s)) return true;
    const data::TowerDef* def = data::GetTower(s.inputView().sel.tower);
    if (def == nullptr || !def->IsHero) return false;
    if (w.heroTower != nullptr || heroShowcaseWantsElsewhere(s, x, y)) {
        s.host().outlet->Sound(soundUICancel);
        return true;
    }
    return false;
}

// Resets the output first, so a false return leaves nothing from the last tick in it. The hero's
// title shows through steps 1 to 16 whenever no overlay is up; the target frame and the cleared
// message depend on the step.
bool heroShowcaseHighlight(ariaRoomView s, guidedHighlight& out) {
    beginHighlight(out);
    const heroShowcaseState& h = hs(s);
    const World& w = s.world();
    if (w.gameMode != ModeHeroShowcase || h.step < 1 || h.step > 16 || ariaShowcaseHeroOverlayShown(s)) return false;
    // A fight step without a hero points to the spot again, so the hero can be placed anew during
    // the wave.
    const bool waiting = isPlacementStep(h.step) || (isFightStep(h.step) && w.heroTower == nullptr);
    if (waiting) {
        guidedRect r;
        r.X = h.targetPos.X - 40, r.Y = h.targetPos.Y - 40, r.W = r.H = 80;
        out.rects.push_back(r);
        hsHintText(s, out.text);
        // The screen is not dimmed while a wave runs or an enemy lives, so the fight stays visible
        // behind the hint.
        bool live = s.waves().waveMgr.isActive;
        for (const Enemy* e : w.enemies) live = live || !e->Dead;
        out.noDim = live;
        out.avoidTop = true;
    }
    if (const data::HeroDef* hd = data::GetHero(h.phaseHero); hd != nullptr && !h.phaseHero.empty()) {
        out.caption = hd->Title;
        const data::TowerDef* d = data::GetTower(h.phaseHero);
        out.captionColor = d != nullptr ? std::array<uint8_t, 4>{d->Color.R, d->Color.G, d->Color.B, d->Color.A}
                                        : std::array<uint8_t, 4>{0, 255, 255, 255};
        out.captionSize = 18;
    }
    if (isClearedStep(h.step)) {
        hsHintText(s, out.subCaption);
        // The same test as in hsHintText, so the amber colour goes with the text about enemies
        // slipping through.
        const bool lost = w.lives < h.phaseStartLives;
        out.subCaptionColor = lost ? std::array<uint8_t, 4>{255, 190, 60, 220} : std::array<uint8_t, 4>{0, 255, 255, 220};
    }
    out.show = true;
    return true;
}

}  // namespace hw::gameplay
