// Stepping the simulation and preparing a level for an agent.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "internal/core/format.hpp"
#include "internal/coop/rules.hpp"
#include "internal/data/levels.hpp"
#include "internal/maze/maps.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay::agent {

namespace {

// The reports divide tick counts by 60 to give seconds of game time, so this step and those
// divisions have to change together.
constexpr double stepDT = 1.0 / 60;
// At 60 ticks a second this is 180 seconds of game time; MCPStep cuts a larger request down to it
// instead of refusing.
constexpr int64_t maxStepTicks = 10800;
// Real time one call may spend. Both loops compare against it on every 60th iteration, so a call
// can overrun by the cost of up to sixty ticks.
constexpr auto wallBudget = std::chrono::seconds(8);

// The cast to unsigned char is required: std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string_view v) {
    std::string out(v);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Clears the stepping flag on every way out.
struct steppingScope {
    // Held by reference, so the flag must outlive the scope. The destructor writes false and not
    // the earlier value, so two scopes on one flag must not nest: the inner one would clear it
    // early.
    bool& flag;
    explicit steppingScope(bool& f) : flag(f) { flag = true; }
    ~steppingScope() { flag = false; }
};

}  // namespace

// Runs one tick by hand, choosing the update by the scene's state. World time grows in every
// state, including those that fall to the default and do nothing else.
void Agent::mcpAdvanceTick(double dt) {
    World& w = s.world();
    w.time += dt;
    switch (s.State()) {
        case StatePlaying:
        case StateWaveComplete:
            // The per-frame budgets the production frame resets before its tick.
            w.projectilesSpawnedThisFrame = 0;
            w.perf.warpImpulsesThisFrame = 0;
            // Has to come before updatePlaying, and once per tick: many ticks run inside one agent
            // call, and their spawns would otherwise be counted against a single frame's
            // allowance.
            beginProjectileAdmissionFrame(w);
            s.updatePlaying(dt);
            break;
        case StateVictory:
        case StateDefeat: updateTabbedEndScreen(s.levelEnd()); break;
        case StateBriefing:
            w.perf.soundsThisFrame = 0;
            updateBriefing(s.companion(), dt);
            break;
        default: break;
    }
}

// Closes the success replies of the stepping calls, so the agent learns the new state without a
// second request.
std::string Agent::mcpSummary() const {
    const World& w = s.world();
    const auto& waves = s.waves();
    return Sprintf("state=%s wave=%d/%d lives=%d currency=%d enemies=%d tick=%d speed=%.1fx", GameStateName(s.State()),
                   waves.waveMgr.WaveNumber, waves.waves.size(), w.lives, w.currency, w.enemies.size(), w.replayTick,
                   s.shell().gameSpeed);
}

// Runs up to the given number of ticks and reports how many really ran. Both refusals return
// before the stepping flag is raised, so a refused call changes nothing.
Text Agent::MCPStep(int64_t ticks) {
    if (networkGuard()) return Fail(Error(std::string(networkedRefusal)));
    // Zero and negative counts are errors here, whereas MCPAdvanceUntil turns them into its
    // default of 3600.
    if (ticks <= 0) return Fail(Error("ticks must be >= 1"));
    auto start = std::chrono::steady_clock::now();
    steppingScope scope(s.run().mcpStepping);
    ticks = std::min(ticks, maxStepTicks);
    int64_t n = 0;
    bool budget = false;
    for (int64_t i = 0; i < ticks; ++i) {
        // Reading the clock once per 60 ticks keeps its cost out of the loop. A request for 100
        // ticks reads it at i = 0 and i = 60. The steady clock is unaffected by changes to the
        // system time.
        if (i % 60 == 0 && std::chrono::steady_clock::now() - start > wallBudget) {
            budget = true;
            break;
        }
        mcpAdvanceTick(stepDT);
        ++n;
    }
    // Here n is below ticks, and ticks is the value after the cap: a request for 20000 is reported
    // against 10800.
    if (budget)
        return Sprintf("wall-clock budget hit after %d/%d ticks — call step_ticks again to continue. %s", n, ticks,
                       mcpSummary());
    return Sprintf("advanced %d ticks (%.1fs game time) — %s", n, double(n) / 60, mcpSummary());
}

// Ticks until the condition holds, something waits for an answer, the tick limit is reached or the
// wall-clock budget runs out. The reply says which of these ended the wait.
Text Agent::MCPAdvanceUntil(const std::string& condition, int64_t maxTicks) {
    if (networkGuard()) return Fail(Error(std::string(networkedRefusal)));
    const World& w = s.world();
    // Baselines for lives_lost and wave_number_change, taken before the first tick; taken later
    // they would hide a change that had already happened.
    const int64_t startLives = w.lives, startWave = s.waves().waveMgr.WaveNumber;
    if (maxTicks <= 0) maxTicks = 3600;
    // The ceiling of 36000 ticks is ten minutes of game time.
    maxTicks = std::min<int64_t>(maxTicks, 36000);
    // These names must match the comparisons in holds, whose last line answers for
    // overlay_blocking without comparing. A name added only here would be treated as
    // overlay_blocking.
    static constexpr std::string_view known[] = {"wave_complete",     "enemies_cleared",    "victory_or_defeat",
                                                 "lives_lost",        "wave_number_change", "overlay_blocking"};
    if (std::find(std::begin(known), std::end(known), condition) == std::end(known))
        return Fail(Error(Sprintf("unknown condition %q (want wave_complete, enemies_cleared, victory_or_defeat, "
                                  "lives_lost, wave_number_change, or overlay_blocking)",
                                  condition)));
    // Captures by reference and so reads the live world on every call. wave_complete is stricter
    // than enemies_cleared: the wave must also have stopped being active. Starting from 20 lives,
    // lives_lost holds from 19 down.
    auto holds = [&] {
        if (condition == "wave_complete") return !s.waves().waveMgr.isActive && w.enemies.empty();
        if (condition == "enemies_cleared") return w.enemies.empty();
        if (condition == "victory_or_defeat") return s.State() == StateVictory || s.State() == StateDefeat;
        if (condition == "lives_lost") return w.lives < startLives;
        if (condition == "wave_number_change") return s.waves().waveMgr.WaveNumber != startWave;
        return overlayBlocking();
    };
    // The relative conditions compare with baselines taken a moment ago and cannot hold yet, so
    // only the others may be answered without running a tick.
    bool relative = condition == "lives_lost" || condition == "wave_number_change";
    if (!relative && holds()) return Sprintf("condition %q already satisfied — %s", condition, mcpSummary());
    // A blocker that an answer, not time, resolves; the one waited for is
    // none, and in playback the recorded answers come by themselves. A
    // continue press given and not yet taken is the transmission's answer:
    // the next tick takes it.
    auto heldBy = [&]() -> std::optional<Blocker> {
        if (s.replay().playing()) return std::nullopt;
        for (Blocker& b : mcpBlockers()) {
            // Blockers that do not stop the simulation, cinematics and the end screen never end
            // the wait.
            if (!b.SimBlocking || b.Kind == "cinematic" || b.ID == "endscreen") continue;
            if (b.ID == "aria_transmission" && (condition == "overlay_blocking" || s.ariaView().aria.mcpPressContinue))
                continue;
            // A launcher placed on a marker is the lesson's answer: its next tick counts it.
            if (b.ID == "missile_tutorial" && missileTutorialHasUncountedLauncher(s.companion())) continue;
            // Moving the blocker out is fine because the loop ends here and its list is discarded.
            return std::move(b);
        }
        return std::nullopt;
    };
    // Asked before the first tick, so a blocker already waiting ends the call with zero ticks run.
    std::optional<Blocker> held = heldBy();
    auto start = std::chrono::steady_clock::now();
    steppingScope scope(s.run().mcpStepping);
    // Points only at string literals, so the view cannot dangle. It stays empty when a blocker
    // ends the wait, as that path returns its own text.
    std::string_view reason;
    int64_t i = 0;
    while (!held) {
        if (i >= maxTicks) {
            reason = "max_ticks reached";
            break;
        }
        if (i % 60 == 0 && std::chrono::steady_clock::now() - start > wallBudget) {
            reason = "wall-clock budget hit";
            break;
        }
        mcpAdvanceTick(stepDT);
        ++i;
        // Tested before the blockers: a tick that both meets the condition and raises a blocker is
        // reported as "condition met".
        if (holds()) {
            reason = "condition met";
            break;
        }
        if (held = heldBy(); held) break;
    }
    // What waits for an answer stops the wait at once: more ticks would
    // only run the clock while it holds.
    if (held)
        return Sprintf("held by %s after %d ticks (%.1fs game time) waiting for %q: %s — %s", held->ID, i,
                       double(i) / 60, condition, held->Hint, mcpSummary());
    return Sprintf("%s after %d ticks (%.1fs game time) waiting for %q — %s", reason, i, double(i) / 60, condition,
                   mcpSummary());
}

// Drops what an earlier run left in the mode states, the replay and the world, so it cannot leak
// into the level being prepared. A wish to start frozen lives in a separate pending field and is
// not touched here.
void Agent::resetLeftovers() {
    auto& modes = s.modes();
    modes.rogue = {};
    modes.gauntletDef.reset();
    modes.gauntletLevelIndex = 0;
    modes.endlessGateIndex = -1;
    modes.endlessGateThreshold = 0;
    s.replay().stopPlayback();
    s.run().mcpPendingReplayData.clear();
    s.world().mcpFrozen = false;
}

// For the modes other than versus, every check comes before the first write, so a refused request
// leaves the scene's settings as they were.
Text Agent::MCPPrepareLevel(int64_t level, const std::string& mode, int64_t seed, int64_t currency, int64_t lives,
                            int64_t startWave, int64_t difficulty, bool skipIntro, bool recordStats,
                            bool startFrozen) {
    if (networkGuard()) return Fail(Error(std::string(networkedRefusal)));
    std::string m = lower(mode);
    // The level is checked before the mode against the level table; a maze's
    // level is its map's number and a co-op one its operation's, checked below,
    // and the versus arena has its own number.
    const bool ownNumbers = m == "versus" || m == "maze" || m == "coop";
    if (level < 1 || (!ownNumbers && level > data::TotalLevels()))
        return Fail(Error(Sprintf("level must be 1-%d, got %d", data::TotalLevels(), level)));
    GameMode gm;
    if (m.empty() || m == "campaign" || m == "normal") {
        gm = ModeCampaign;
    } else if (m == "endless") {
        gm = ModeEndless;
    } else if (m == "maze") {
        gm = ModeMaze;
    } else if (m == "coop") {
        gm = ModeCoop;
    } else if (m == "versus") {
        gm = ModeVersus;
    } else {
        return Fail(Error(Sprintf("mode must be 'campaign', 'endless', 'maze', 'coop', or 'versus', got %q", mode)));
    }
    // Versus leaves here with only the level, seed, difficulty and frozen start; the wave,
    // currency, lives, intro and recording arguments do not reach it.
    if (gm == ModeVersus) return prepareVersusBotLevel(level, seed, difficulty, startFrozen);
    // A maze's level is its map's number, a co-op one its operation's (both seats on this machine).
    if (gm == ModeMaze || gm == ModeCoop) {
        const int64_t total = gm == ModeMaze ? int64_t(maze::MazeMaps().size()) : coop::authoredOperationCount();
        if (level > total) return Fail(Error(Sprintf("level must be 1-%d, got %d", total, level)));
    }
    auto& dev = s.run();
    s.SetMode(gm);
    s.SetLevel(level);
    dev.perfTestPending = !recordStats;
    dev.mcpStartFrozenPending = startFrozen;
    // Used only above 1 and only in endless and maze; in other cases the argument is ignored.
    if (startWave > 1 && (gm == ModeEndless || gm == ModeMaze)) dev.devStartWave = startWave;
    if (skipIntro) {
        s.SetSkipBriefing(true);
        dev.skipTowerShowcase = true;
    }
    dev.mcpForcedSeed = seed;
    // The override is emptied first and set only for values of 0 or more: a negative argument
    // means no override, while 0 is a real amount. Lives below follow the same rule.
    dev.devCurrencyOverride.reset();
    s.SetDifficulty(difficulty);
    if (currency >= 0) dev.devCurrencyOverride = currency;
    dev.devLivesOverride.reset();
    if (lives >= 0) dev.devLivesOverride = lives;
    resetLeftovers();
    std::string seedText = seed == 0 ? std::string("random seed") : Sprintf("seed %d (deterministic)", seed);
    std::string note = !recordStats ? std::string("perf-test run (no save writes)")
                       : hermetic   ? std::string("RECORDING to the in-memory profile (hermetic agent run — disk untouched)")
                                    : std::string("RECORDING to the real save");
    return Sprintf("loading level %d (%s), %s, %s — scene fades in over ~0.6s; poll get_state to confirm", level,
                   mcpModeName(gm), seedText, note);
}

// A versus match on the arena against the built-in bot over a loopback
// session; the tier picks the bot: easy 1, normal 2, hard 3, extreme 5.
Text Agent::prepareVersusBotLevel(int64_t level, int64_t seed, int64_t difficulty, bool startFrozen) {
    constexpr int64_t arena = 200;
    if (level != arena) return Fail(Error(Sprintf("level must be %d for versus, got %d", arena, level)));
    // Negative and 0 give bot 1, 1 gives 2, 2 gives 3, and 3 or more gives 5; bot 4 is never
    // picked. The reply names the bot's number, not the argument.
    const uint8_t bot = difficulty >= 3 ? 5 : uint8_t(std::clamp<int64_t>(difficulty, 0, 2) + 1);
    int64_t matchSeed = seed;
    // A seed of 0 asks for a drawn one. Setting the lowest bit keeps the drawn seed from being 0
    // itself, and the reply states it so the same seed can be asked for again.
    if (matchSeed == 0)
        matchSeed = int64_t(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1);
    auto& dev = s.run();
    resetLeftovers();
    dev.perfTestPending = false;  // the career is what a bot match is for
    dev.mcpStartFrozenPending = startFrozen;
    s.SetSkipBriefing(true);
    dev.skipTowerShowcase = true;
    dev.devCurrencyOverride.reset();
    dev.devLivesOverride.reset();
    if (auto r = prepareVersusBotEncounter(s.versusMatch(), bot, matchSeed); !r) return Fail(r.error());
    return Sprintf("loading the versus arena against the bot at difficulty %d, seed %d — scene fades in over ~0.6s; "
                   "poll get_state to confirm",
                   int64_t(bot), matchSeed);
}

}  // namespace hw::gameplay::agent
