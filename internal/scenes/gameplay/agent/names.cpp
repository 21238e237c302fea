// Names the agent-facing texts share, the JSON encoder and the digest rows.
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/game/determinism.hpp"
#include "internal/replay/format.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay::agent {

namespace {

// Walks the document depth first and stops at the first bad float. Iterating an object yields its
// values, so one loop serves arrays and objects alike. Integers, strings, booleans, null and empty
// containers pass.
bool allFinite(const json& j) {
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_structured())
        for (const auto& v : j)
            if (!allFinite(v)) return false;
    return true;
}

}  // namespace

encoded encode(const json& doc) {
    // This has to run before dump(), which raises no error for an infinite or NaN float and would
    // quietly write null in its place.
    if (!allFinite(doc)) return {std::nullopt, "json: unsupported value: a number that is infinite or not a number"};
    try {
        return {doc.dump(), {}};
    } catch (const std::exception& e) {
        // dump() throws on a string that is not valid UTF-8, so one bad name or detail text ends
        // up here as a message instead of an exception in the caller.
        return {std::nullopt, std::string("json: ") + e.what()};
    }
}

std::string encodeOrError(const json& doc) {
    auto e = encode(doc);
    if (e.text) return *e.text;
    return json{{"error", e.err}}.dump();
}

// The match is exact, so the caller lowercases first: "closest" gives 3, "Closest" gives nullopt.
// An unknown name is nullopt and not -1, because -1 is the real answer for "default".
std::optional<int64_t> targetingModeByName(std::string_view lower) {
    static constexpr std::pair<std::string_view, int64_t> table[] = {
        {"default", -1}, {"first", 0},   {"last", 1},    {"strongest", 2}, {"closest", 3},
        {"weakest", 4},  {"fastest", 5}, {"farthest", 6}, {"armored", 7},  {"shielded", 8},
    };
    for (const auto& [n, m] : table)
        if (n == lower) return m;
    return std::nullopt;
}

// Indexed by the same numbers the name table above hands out, so the two must change together. The
// wording differs in places: "closest" is 3 there and 3 reads NEAREST here. Mode -1 gives an empty
// label, while 9 or -2 gives UNKNOWN.
std::string_view targetingLabel(int64_t mode) {
    static constexpr std::string_view labels[] = {"FIRST",   "LAST",     "STRONGEST", "NEAREST", "WEAKEST",
                                                  "FASTEST", "FARTHEST", "ARMORED",   "SHIELDED"};
    if (mode == -1) return {};
    if (mode >= 0 && mode < 9) return labels[mode];
    return "UNKNOWN";
}

// A name's position in the array is its mode number, so a name inserted in the middle would
// relabel every mode after it. 14 gives "hero_showcase", 15 falls through to "mode_15".
std::string mcpModeName(int64_t mode) {
    static constexpr std::string_view names[] = {"campaign", "endless",   "daily_trial", "demo",   "custom",
                                                 "tutorial", "gauntlet",  "multiplayer", "rogue",  "maze",
                                                 "maze_endless", "synesthesia", "escalation", "tutorial_challenge",
                                                 "hero_showcase"};
    // The tower showcase and versus read by number, as any later mode does.
    if (mode >= 0 && mode < int64_t(std::size(names))) return std::string(names[mode]);
    return Sprintf("mode_%d", mode);
}

std::string_view ariaTypeName(data::ARIAAbilityType t) {
    using AT = data::ARIAAbilityType;
    switch (t) {
        case AT::DaCapo: return "da_capo";
        case AT::Dissonance: return "dissonance";
        case AT::Fortissimo: return "fortissimo";
        case AT::Reprise: return "reprise";
        case AT::Fermata: return "fermata";
        case AT::Sforzando: return "sforzando";
        default: return "none";
    }
}

// Tier 1 has no case of its own: it reads NORMAL through the default, as does any number outside
// the known tiers.
std::string_view difficultyLabel(int64_t tier) {
    switch (tier) {
        case 0: return "EASY";
        case 2: return "HARD";
        case 3: return "EXTREME";
        default: return "NORMAL";
    }
}

// Fixed-point hundredths, halves rounded away from zero: 1.234 becomes 123 and -0.125 becomes -13.
// This keeps float formatting out of the digest. The value must be finite and fit an int64_t once
// scaled, since the cast is undefined otherwise.
int64_t digestRound(double v) { return int64_t(std::round(v * 100)); }

// Builds the text that MCPStateDigest hashes: a header row, one row per tower, one per enemy, then
// the health totals. Any change to a format, a field or the row order changes every digest.
// Projectiles count only by number, not by position.
std::string Agent::mcpDigestRows() const {
    const World& w = s.world();
    const auto& waves = s.waves();
    std::string out = Sprintf("t%d c%d l%d s%d w%d st%d e%d p%d tw%d;\n", w.replayTick, w.currency, w.lives, w.score,
                              waves.waveMgr.WaveNumber, s.State(), w.enemies.size(), w.projectiles.size(),
                              w.towers.size());
    // Sorts a copy of the pointers, so the world's own tower order stays untouched and does not
    // affect the digest.
    std::vector<const Tower*> sorted(w.towers.begin(), w.towers.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Tower* a, const Tower* b) { return a->ID < b->ID; });
    for (const Tower* t : sorted) {
        const data::TowerDef* d = towerDef(t);
        out += Sprintf("T%d:%s:%d:%d:%d:%d:%d:%d;\n", t->ID, d != nullptr ? std::string_view(d->ID) : "",
                       digestRound(t->Pos.X), digestRound(t->Pos.Y), t->Level, t->XPLevel,
                       digestRound(t->TotalDamage), t->TotalKills);
    }
    double hp = 0, maxHP = 0;
    // Unlike towers, enemies keep their list order, so the same enemies in another order give
    // another digest.
    for (const Enemy* e : w.enemies) {
        out += Sprintf("e%s:%d:%d:%d:%d;\n", e->Def != nullptr ? std::string_view(e->Def->ID) : "",
                       digestRound(e->Pos.X), digestRound(e->Pos.Y), digestRound(e->HP), e->PathIndex);
        hp += e->HP;
        maxHP += e->MaxHP;
    }
    // The totals are summed unrounded and rounded once, so they can differ from the sum of the
    // rows. Two enemies at 0.004 health each print 0, yet the total 0.008 prints 1.
    out += Sprintf("E%d:%d;\n", digestRound(hp), digestRound(maxHP));
    return out;
}

// Adds to whatever the caller's string already holds, and does not clear it first.
void Agent::AppendDebugSnapshot(std::string& out) {
    const World& w = s.world();
    const auto& waves = s.waves();
    AppendSprintf(out,
                  "stage=%d mode=%s state=%d wave=%d/%d active_waves=%d lives=%d currency=%d towers=%d enemies=%d "
                  "projectiles=%d particles=%d workers=%t/%d frame=%d boss=%t",
                  w.levelNum, GameModeName(w.gameMode), s.State(), waves.waveMgr.WaveNumber, waves.waves.size(),
                  waves.waveMgr.activeCount, w.lives, w.currency, w.towers.size(), w.enemies.size(),
                  w.projectiles.size(), s.presentation().LiveParticles(), w.workers.running, w.workers.count, w.perf.frames, w.bossActive != nullptr);
}

std::string Agent::DebugSnapshot() {
    std::string out;
    out.reserve(512);
    AppendDebugSnapshot(out);
    return out;
}

std::string Agent::MCPStateDigestRows() { return mcpDigestRows(); }

std::string Agent::MCPStateDigest() {
    // Versus replays digest their own engine; that runtime is not part of this build.
    std::string rows = mcpDigestRows();
    // Equal digests mean equal rows, not equal bits: positions 1.001 and 1.002 both round to 100
    // and hash the same.
    return replay::SHA256Hex({reinterpret_cast<const uint8_t*>(rows.data()), rows.size()});
}

// Starts nothing itself: it stores the bytes and raises the pending flags on the room's records.
// Arming again before they are used replaces the earlier recording.
std::string Agent::MCPArmReplay(const std::vector<std::uint8_t>& replayFile) {
    auto& dev = s.run();
    dev.mcpPendingReplayData = replayFile;
    dev.mcpStartFrozenPending = true;
    dev.perfTestPending = true;
    return "replay armed (frozen at tick 0, hermetic) — advance with step_ticks/advance_until and poll "
           "get_replay_status; keep replay speed at 1x for determinism";
}

// Checks run from the most specific version outwards and the first match wins. An empty string
// means nothing to warn about, as when a canonical single-player recording plays on a canonical
// build.
std::string replayStatusWarning(const ReplayHeader& h, bool canonical) {
    const int64_t v = h.FormatVersion;
    if (v == replay::formatVersionVersus)
        return "v4 lockstep replay: transcript, checkpoints, final digest, and outcome were verified before "
               "presentation";
    if (v < replay::formatVersionSinglePlayer)
        return Sprintf("v%d recording: pre-v2 tick stamps counted overlay-frozen ticks and omit the sim-speed "
                       "stream — playback is view-only, do not expect verification to pass",
                       v);
    // A recording with music is a single-player recording like any other.
    const bool singlePlayer = v == replay::formatVersionSinglePlayer || v == replay::formatVersionMusic;
    if (singlePlayer && h.CanonicalFloats && !canonical)
        return "recorded on a canonical-floats build but this build has FMA fusion active — digests will not match";
    if (singlePlayer && !h.CanonicalFloats)
        return "recorded on a NON-canonical (fused-FMA) build — verifies only on the recording architecture";
    return {};
}

std::string Agent::MCPReplayStatusJSON() {
    std::string digest = MCPStateDigest();
    bool canonical = game::FloatKernel() == game::canonicalFloatKernel;
    if (replay == nullptr || !replay->Playing())
        return R"({"replay_mode":false,"note":"no replay is playing — use load_replay"})";
    const World& w = s.world();
    GameState st = s.State();
    bool terminal = st == StateVictory || st == StateDefeat;
    int64_t next = replay->NextIndex(), total = replay->RecordCount();
    // The JSON type keeps insertion order, so the order of these assignments is the order of
    // fields in the report.
    json doc;
    doc["replay_mode"] = true;
    // The level can end before the recording runs out: a victory with 40 of 50 actions applied is
    // terminal but not finished.
    doc["finished"] = terminal && next >= total;
    doc["terminal"] = terminal;
    doc["tick"] = w.replayTick;
    doc["actions_applied"] = next;
    doc["actions_total"] = total;
    auto header = replay->Header();
    // Zero or empty values are left out, so a reader must take an absent seed, level or desync
    // count as zero or unknown.
    if (header && header->Seed != 0) doc["seed"] = header->Seed;
    if (header && header->LevelNum != 0) doc["level"] = header->LevelNum;
    if (int64_t d = replay->Desyncs(); d != 0) doc["desyncs"] = d;
    if (auto f = replay->FirstDesync(); !f.empty()) doc["first_desync"] = f;
    doc["canonical_floats"] = canonical;
    if (header) {
        if (header->FormatVersion != 0) doc["format_version"] = header->FormatVersion;
        const std::string warning = replayStatusWarning(*header, canonical);
        if (!warning.empty()) doc["warning"] = warning;
    }
    if (auto sum = replay->Summary()) {
        doc["expected"] = json{{"victory", sum->Victory},
                               {"score", sum->Score},
                               {"waves_completed", sum->WavesCompleted},
                               {"enemies_killed", sum->EnemiesKilled},
                               {"final_lives", sum->FinalLives},
                               {"final_currency", sum->FinalCurrency},
                               {"total_ticks", sum->TotalTicks}};
        // Compared only once the level has ended, because running totals would differ from the
        // final summary at nearly every earlier tick.
        if (terminal) {
            json mismatches = json::array();
            auto compare = [&](const char* field, int64_t want, int64_t got) {
                if (want != got) mismatches.push_back(json{{"field", field}, {"expected", want}, {"actual", got}});
            };
            compare("victory", sum->Victory ? 1 : 0, st == StateVictory ? 1 : 0);
            // The summary's score and kills are the end screen's, frozen when the
            // end settled; the end delay keeps scoring after that.
            const auto& end = s.endOfLevel().endScreen;
            compare("score", sum->Score, end.finalScore);
            compare("waves_completed", sum->WavesCompleted, s.waves().waveMgr.WaveNumber);
            compare("enemies_killed", sum->EnemiesKilled, end.finalEnemiesKilled);
            compare("final_lives", sum->FinalLives, w.lives);
            compare("final_currency", sum->FinalCurrency, w.currency);
            compare("total_ticks", sum->TotalTicks, int64_t(w.replayTick));
            // Must come before the move below: a moved-from array becomes null, and empty() is
            // true of null, so match would always read true.
            doc["match"] = mismatches.empty();
            if (!mismatches.empty()) doc["mismatches"] = std::move(mismatches);
        }
    }
    doc["digest"] = digest;
    return encodeOrError(doc);
}

}  // namespace hw::gameplay::agent
