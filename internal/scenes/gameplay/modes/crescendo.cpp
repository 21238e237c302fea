/*
 * Runs the crescendo as a chain of rewinds and overlays, with its progress kept in
 * modes.crescendo. Each time the boss reaches the core a rewind starts with a larger corruption
 * count, until an overlay leads to a yes or no question. The answer leaves as a command, and while
 * the healing flag is set a timer fires one rewind per step. Dismissing that rewind's overlay arms
 * the next step, so overlay ids and step numbers have to stay matched. After the third step a last
 * rewind leads to setupFinale, and dismissing its overlay ends the active phase.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/modes/crescendo.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

// A timer value too large to run down during play, used to park timers and to keep an effect
// going.
constexpr double forever = 1e18;
// Indexed by the cycle being finished; the last entry also serves any later cycle.
constexpr std::array<int64_t, 5> corruptionsByCycle{1, 2, 4, 8, 999};
// Indexed by healCycle 0 to 2, the share of the still corrupted towers to heal at that step.
constexpr std::array<double, 3> healShares{0.33, 0.5, 1.0};

// The desktop game area the question is centred on.
constexpr double areaX = 300, areaY = 70, areaW = 1600, areaH = 990;

// Passes an id on only if a transmission exists for it, so StartRewind gets an empty id and not an
// unknown one. The result views the caller's characters, which must outlive its use.
std::string_view transmissionOrEmpty(std::string_view id) {
    return data::GetCrescendoTransmission(id) != nullptr ? id : std::string_view();
}

}  // namespace

void startCrescendo(shellStepRoom s, Enemy* boss) {
    if (boss == nullptr) return;
    beginCrescendo(s.world(), boss);
    announceCrescendo(s);
}

void announceCrescendo(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    // Clears the cycle, answer and healing step of an earlier crescendo before the first overlay
    // is queued.
    modes.crescendo = {};
    if (host.reprise != nullptr) host.reprise->SetUsesAndCooldown(99, 0);
    if (const data::Transmission* t = data::GetCrescendoTransmission("crescendo_cycle_0");
        t != nullptr && host.ariaOverlay)
        host.ariaOverlay->QueueOverlay(t->ID, t->Text, int64_t(t->Emotion));
}

void handleCrescendoCoreReach(shellStepRoom s, Enemy* boss) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    if (host.audio != nullptr) host.audio->PlaySound(soundImpact);
    if (boss != nullptr && world.enemySide.effectsShown)
        postParticleBurst(world, combatVisualSide::enemies, boss->Pos.X, boss->Pos.Y, 20, {0, 255, 255, 255});
    // On the first reach cycle is 0, giving a count of 1 and the overlay for cycle 1. On the
    // fifth, cycle is 4, giving 999, and next is 5, so the question's intro is chosen. allCorrupt
    // brings that intro forward.
    int64_t corruptions = corruptionsByCycle[size_t(std::min<int64_t>(modes.crescendo.cycle, 4))];
    int64_t next = modes.crescendo.cycle + 1;
    static constexpr std::array<std::string_view, 5> cycleIDs{"crescendo_cycle_0", "crescendo_cycle_1",
                                                              "crescendo_cycle_2", "crescendo_cycle_3",
                                                              "crescendo_cycle_4"};
    std::string_view id =
        (next <= 4 && !modes.crescendo.allCorrupt) ? cycleIDs[size_t(next)] : "crescendo_choice_intro";
    if (host.reprise != nullptr) {
        host.reprise->SetUsesAndCooldown(1, 0);
        host.reprise->StartRewind(corruptions, transmissionOrEmpty(id));
    }
    modes.crescendo.cycle = next;
}

// Returns true when the id belongs to the crescendo and was handled here. Once crescendoActive is
// off even its own ids return false.
bool onCrescendoOverlayDismissed(shellStepRoom s, std::string_view id) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    if (!world.crescendoActive) return false;
    // Moves to healing step k and arms the delay that updateCrescendoHealing counts down before it
    // fires that step's rewind.
    auto step = [&](int64_t k) {
        modes.crescendo.healCycle = k;
        modes.crescendo.healTimer = 1.5;
        return true;
    };
    // The prefix has 16 characters, so the cycle digit sits at index 16. These overlays need no
    // follow-up, since play goes on after them.
    if (id.starts_with("crescendo_cycle_") && id.size() == 17 && id[16] >= '0' && id[16] <= '4') return true;
    if (id == "crescendo_choice_intro") {
        modes.crescendo.choiceUI = true;
        return true;
    }
    // Yes and no advance the same way; the answer changes only which text is shown. Text 0 leads
    // to step 1, text 1 to step 2 and text 2 to step 3, which is the finale.
    if (id == "crescendo_heal_yes_0" || id == "crescendo_heal_no_0") return step(1);
    if (id == "crescendo_heal_yes_1" || id == "crescendo_heal_no_1") return step(2);
    if (id == "crescendo_heal_yes_2" || id == "crescendo_heal_no_2") return step(3);
    if (id == "crescendo_break_yes" || id == "crescendo_break_no") {
        world.crescendoActive = false;
        modes.crescendo.finale = true;
        world.enemySide.crescendoFinale = true;
        return true;
    }
    return false;
}

// The boxes share the wider label's width and stand 15 either side of the centre (1100, 565). With
// no text measurer the width is 80, so they start at x 1005 and 1115.
std::array<std::array<double, 4>, 2> crescendoButtonRects(const sceneHostServices& host) {
    double cx = areaX + areaW / 2, cy = areaY + areaH / 2;
    double wy = 0, wn = 0;
    if (host.textMeasure != nullptr) {
        wy = host.textMeasure->MeasureText("Yes (Y)", 22, true);
        wn = host.textMeasure->MeasureText("I can't (N)", 22, true);
    }
    double w = std::max(wy, wn) + 80;
    return {{{cx - w - 15, cy + 30, w, 62}, {cx + 15, cy + 30, w, 62}}};
}

// Sends at most one answer per call, as the first matching input returns: 1 is yes, 2 is no. Yes
// is tested first and wins if both keys go down together.
void updateCrescendoChoice(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    if (!modes.crescendo.choiceUI || host.input == nullptr) return;
    InputView& in = *host.input;
    // The answer goes through the command queue and does not touch the crescendo state here.
    auto answer = [&](int64_t a) {
        (void)submitCommand(s.commands(), indexCommand(commandKind::crescendoAnswer, a), playerClick);
    };
    if (in.KeyJustPressed("Y") || in.KeyJustPressed("1")) return answer(1);
    if (in.ActionPressed("confirm")) return answer(1);
    if (in.KeyJustPressed("N") || in.KeyJustPressed("2")) return answer(2);
    if (in.ActionPressed("cancel")) return answer(2);
    if (in.MouseJustPressed()) {
        auto [mx, my] = in.PointerPosition();
        auto rects = crescendoButtonRects(host);
        for (int i = 0; i < 2; ++i) {
            const auto& r = rects[size_t(i)];
            if (mx >= r[0] && mx <= r[0] + r[2] && my >= r[1] && my <= r[1] + r[3]) return answer(i + 1);
        }
    }
}

void updateCrescendoHealing(shellStepRoom s, double dt) {
    sceneModeStates& modes = s.modes();
    if (!modes.crescendo.healing) return;
    modes.crescendo.healTimer -= dt;
    if (modes.crescendo.healTimer > 0) return;
    // Parked before firing, because healing stays set and the rewind would otherwise start again
    // on the next update. Dismissing the rewind's overlay sets a new delay.
    modes.crescendo.healTimer = forever;
    if (modes.crescendo.healCycle < 3) {
        fireHealingRewind(s);
    } else {
        fireFinaleRewind(s);
    }
}

void fireHealingRewind(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    if (host.reprise == nullptr) return;
    // Keeps the step within the three heal shares and bark keys.
    int64_t k = std::clamp<int64_t>(modes.crescendo.healCycle, 0, 2);
    const auto& keys = tables().crescendoHealBarkKeys;
    auto it = keys.find(modes.crescendo.choice == 2 ? "no" : "yes");
    std::string_view id = it != keys.end() ? std::string_view(it->second[size_t(k)]) : std::string_view();
    healRandomTowers(s.world(), healShares[size_t(k)]);
    moveBossToPathFraction(s.world(), 0);
    host.reprise->SetUsesAndCooldown(1, 0);
    host.reprise->StartRewind(0, transmissionOrEmpty(id));
}

void fireFinaleRewind(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    if (host.reprise == nullptr) return;
    host.reprise->SetUsesAndCooldown(1, 0);
    host.reprise->StartRewind(
        0, transmissionOrEmpty(modes.crescendo.choice == 2 ? "crescendo_break_no" : "crescendo_break_yes"));
}

// The rewind brings back the field as it was, undoing the healing and the boss's move made by
// fireHealingRewind, so both are applied again here. Step 3 has no heal share and goes to the
// finale setup.
void finishCrescendoHealingRewind(shellStepRoom s) {
    World& world = s.world();
    const crescendoState& c = s.modes().crescendo;
    if (!world.crescendoActive || !c.healing) return;
    if (c.healCycle == 3) {
        setupFinale(s);
        return;
    }
    if (c.healCycle < 0 || c.healCycle > 2) return;
    moveBossToPathFraction(world, 0);
    if (Enemy* b = world.bossActive; b != nullptr) {
        b->Invulnerable = true;
        b->MinionSpawnTimer = forever;
    }
    healRandomTowers(world, healShares[size_t(c.healCycle)]);
}

void setupFinale(shellStepRoom s) {
    World& world = s.world();
    sceneHostServices& host = s.host();
    if (Enemy* b = world.bossActive; b != nullptr) {
        b->HP = b->MaxHP;
        b->Shield = 0;
        b->Invulnerable = true;
        b->BossEntranceImmune = 3;
        b->BossPhaseGateTriggered = {true, true};
        b->BossPhase = 2;
        b->MinionSpawnTimer = forever;
        b->SentinelPinned = false;
        b->SentinelPinnedBy = nullptr;
        moveBossToPathFraction(s.world(), 0);
    }
    // Everything but bosses is marked dead and left in the list, so the list does not change while
    // it is walked. An enemy without a definition counts as an ordinary one.
    for (Enemy* e : world.enemies) {
        if (e == nullptr || e->Dead || (e->Def != nullptr && e->Def->IsBoss)) continue;
        e->Dead = true;
        e->HP = 0;
    }
    for (Tower* t : world.towers) {
        ClearCorruption(*t, world.worldScale);
        t->UltReady = false;
        t->UltActive = true;
        t->UltDuration = forever;
        // Stats are recalculated after the corruption and ultimate fields are set, so that they
        // take in the new state. Synergies follow once all towers are done.
        recalculateStats(*t, world.worldScale);
    }
    recalculateSynergies(world);
    if (host.reprise != nullptr) host.reprise->SetUsesAndCooldown(0, 0);
}

// The fraction counts route segments, not distance. With 5 points and f = 0.6, p is 4 * 0.6 = 2.4,
// so the boss stands 0.4 along segment 2. Without a boss, a valid path or two points nothing
// moves.
void moveBossToPathFraction(World& world, double f) {
    Enemy* b = world.bossActive;
    if (b == nullptr || b->PathID < 0 || b->PathID >= int64_t(world.paths.size())) return;
    const std::vector<geom::Vec2>& route = world.paths[size_t(b->PathID)];
    int64_t n = int64_t(route.size());
    if (n < 2) return;
    f = std::clamp(f, 0.0, 1.0);
    double p = double(n - 1) * f;
    int64_t i = int64_t(p);
    double progress = p - double(i);
    // At f = 1 the index would be the last point, which has no segment after it, so the end of the
    // last segment is used.
    if (i >= n - 1) {
        i = n - 2;
        progress = 1;
    }
    b->PathIndex = i;
    b->PathProgress = progress;
    b->Pos = route[size_t(i)].Lerp(route[size_t(i + 1)], progress);
    // The previous position moves along too, so the jump does not read as travel between the two.
    b->PrevPos = b->Pos;
}

void healRandomTowers(World& world, double share) {
    // No allocation for up to four corrupted towers.
    std::array<Tower*, 4> small{};
    std::vector<Tower*> large;
    int64_t count = 0;
    for (Tower* t : world.towers) {
        if (!IsCorrupted(*t)) continue;
        if (count < 4) {
            small[size_t(count)] = t;
        } else {
            // The fifth corrupted tower moves the first four into the vector, which from then on
            // holds the full list.
            if (large.empty()) large.assign(small.begin(), small.end());
            large.push_back(t);
        }
        ++count;
    }
    if (count == 0) return;
    Tower** list = count <= 4 ? small.data() : large.data();
    // Rounds up, so a positive share heals at least one tower: 0.33 of 10 is 3.3 and heals 4, and
    // 0.33 of 1 heals 1.
    int64_t k = int64_t(std::ceil(share * double(count)));
    // The shuffle draws from the simulation generator even when every tower will be healed, but
    // not when none is corrupted. Changing when it runs, or the order of the list, changes later
    // results for the same seed.
    world.simRNG.Shuffle(count, [&](int64_t a, int64_t b) { std::swap(list[a], list[b]); });
    for (int64_t i = 0; i < std::min(k, count); ++i) ClearCorruption(*list[i], world.worldScale);
    recalculateSynergies(world);
}

}  // namespace hw::gameplay
