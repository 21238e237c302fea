/*
 * Builds the spawn list of a single wave from level, wave number and wave count.
 * generateFactionWave places blocks of up to three factions one after another;
 * generateArchetypeWave picks one fitting row of a fixed table. Both order their enemies by
 * tactical priority, derive start times from each enemy's role, then add escorts, bosses and the
 * theme's signature groups. Random picks come from a generator seeded with level and wave, so the
 * same inputs repeat the same draws; adding or reordering a draw changes the later ones.
 */
#include "internal/data/wave_gen.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "internal/data/bosses.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/rng.hpp"
#include "internal/data/themes.hpp"

namespace hw::data {

namespace {

bool isSupport(std::string_view e) { return e == "commander" || e == "warden" || e == "mender"; }

// The cast drops the fraction toward zero, so 14.95 becomes 14. Amounts in this code are cut, not
// rounded.
int64_t trunc64(double v) { return static_cast<int64_t>(v); }

// Group pacing from the enemy's walking speed: quick types come close
// together, slow heavy ones far apart.
double pacingDelay(std::string_view enemy, double x, double fallback) {
    // A larger x shortens the delay in each speed class. At x = 5 a quick type waits 0.2, a slow
    // one 0.9 and the rest 0.4. The fallback is used only for an enemy without a record.
    const EnemyDef* d = GetEnemy(enemy);
    if (d == nullptr) return fallback;
    double v;
    if (d->Speed >= 120) {
        v = 0.3 - 0.02 * x;
    } else if (d->Speed <= 50) {
        v = 1.2 - 0.06 * x;
    } else {
        v = 0.6 - 0.04 * x;
    }
    // Without this floor the formulas would reach zero or below: at x = 12 a quick type gets 0.06,
    // which is raised to 0.08.
    return v < 0.08 ? 0.08 : v;
}

// Maps the wave number to 0 for the first wave and 1 for the last; wave 5 of 10 gives 4/9. A
// single-wave level gives 0, which also avoids dividing by zero.
double progress(int64_t w, int64_t c) {
    return c > 1 ? static_cast<double>(w - 1) / static_cast<double>(c - 1) : 0.0;
}

void push(std::vector<WaveSpawn>& list, std::string_view id, int64_t count, double delay, double start) {
    list.push_back(WaveSpawn{EnemyID(id), count, delay, start});
}

// Keeps the input order and any duplicates. With dropSupports the commander, warden and mender are
// left out even when the theme allows them.
std::vector<EnemyID> allowedOnly(const std::vector<EnemyID>& ids, int64_t level, const LevelThemeDef& theme,
                                 bool dropSupports) {
    std::vector<EnemyID> out;
    for (const auto& e : ids) {
        if (dropSupports && isSupport(e)) continue;
        if (themeAllowsEnemy(level, e, theme)) out.push_back(e);
    }
    return out;
}

}  // namespace

// A lower number sorts earlier, so "tank" at 10 leads and "bomber" at 110 comes late. An unlisted
// enemy gets 999 and follows every listed one.
int64_t tacticalEnemyPriority(std::string_view e) {
    struct row {
        const char* id;
        int64_t p;
    };
    static constexpr row rows[] = {
        {"tank", 10},      {"shielded", 20},  {"bulwark", 30}, {"carrier", 40},   {"basic", 50},  {"spawner", 55},
        {"flying", 60},    {"harrier", 62},   {"swarm", 65},   {"fast", 70},      {"mirage", 75}, {"shade", 80},
        {"phantom", 82},   {"relay", 90},     {"leech", 92},   {"corruptor", 94}, {"commander", 96},
        {"warden", 98},    {"mender", 100},   {"hive", 105},   {"bomber", 110},
    };
    for (const auto& r : rows) {
        if (e == r.id) return r.p;
    }
    return 999;
}

// Duplicates are dropped before sorting, so the result can be shorter than the input. The stable
// sort keeps enemies of equal priority, such as several unlisted ones, in their given order.
std::vector<EnemyID> orderedTacticalEnemies(const std::vector<EnemyID>& ids) {
    std::vector<EnemyID> out;
    for (const auto& e : ids) {
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const EnemyID& a, const EnemyID& b) {
        return tacticalEnemyPriority(a) < tacticalEnemyPriority(b);
    });
    return out;
}

// An enemy not named here, including "basic" and "spawner", falls into the line role. Callers use
// the role as an index into arrays of five counters, so a sixth role would need larger arrays.
tacticalSpawnRole tacticalRoleForEnemy(std::string_view e) {
    if (e == "tank" || e == "shielded" || e == "bulwark" || e == "carrier") return tacticalRoleArmor;
    if (e == "fast" || e == "shade" || e == "swarm" || e == "flying" || e == "mirage" || e == "harrier" ||
        e == "phantom")
        return tacticalRoleFlank;
    if (e == "hive" || e == "leech" || e == "relay" || e == "mender" || e == "warden" || e == "commander" ||
        e == "corruptor")
        return tacticalRoleSupport;
    if (e == "bomber") return tacticalRoleBomber;
    return tacticalRoleLine;
}

// Armor starts first and bombers last, and the gaps widen as p grows. The flank base, for
// instance, moves from 1.6 at p = 0 to 1.95 at p = 1.
double tacticalStartBaseForRole(tacticalSpawnRole role, double p) {
    switch (role) {
        case tacticalRoleArmor: return 0;
        case tacticalRoleLine: return 0.8 + 0.25 * p;
        case tacticalRoleFlank: return 1.6 + 0.35 * p;
        case tacticalRoleSupport: return 3.2 + 0.45 * p;
        case tacticalRoleBomber: return 3.8 + 0.55 * p;
    }
    return 0;
}

double tacticalSpacingForRole(tacticalSpawnRole role) {
    switch (role) {
        case tacticalRoleArmor: return 0.55;
        case tacticalRoleLine: return 0.45;
        case tacticalRoleFlank: return 0.4;
        case tacticalRoleSupport: return 0.5;
        case tacticalRoleBomber: return 0.6;
    }
    return 0;
}

// The index counts earlier enemies of the same role, which keeps them from starting together. A
// second flank enemy at p = 0.5 starts at 0.4 * 1 + 1.6 + 0.175 = 2.175.
double tacticalStartOffset(std::string_view enemy, int64_t index, double p) {
    auto role = tacticalRoleForEnemy(enemy);
    return tacticalSpacingForRole(role) * static_cast<double>(index) + tacticalStartBaseForRole(role, p);
}

// Up to level 13 the type alternates, "basic" on odd waves and "fast" on even ones; levels 14 to
// 19 give "tank". The views point at literals, so they outlive the call.
std::string_view escortTypeViewForLevel(int64_t level, int64_t wave) {
    if (level <= 13) return wave % 2 != 0 ? "basic" : "fast";
    if (level <= 19) return "tank";
    return "shielded";
}

EnemyID escortTypeForLevel(int64_t level, int64_t wave) { return EnemyID(escortTypeViewForLevel(level, wave)); }

void appendEscortGroup(std::vector<WaveSpawn>& list, int64_t level, int64_t wave, const std::vector<EnemyID>& ids,
                       double start, const std::vector<int64_t>& counts) {
    // The views borrow the strings in ids, which must stay alive until the emitter returns.
    std::vector<std::string_view> views(ids.begin(), ids.end());
    std::vector<int64_t> c(views.size(), 0);
    // Missing counts stay 0 and surplus ones are ignored, so the count array always matches ids in
    // length.
    for (size_t j = 0; j < c.size() && j < counts.size(); ++j) c[j] = counts[j];
    emitEscortGroup([&](std::string_view id, int64_t n, double d, double s) { push(list, id, n, d, s); }, level,
                    wave, views.data(), c.data(), views.size(), start);
}

void appendSextetGroup(std::vector<WaveSpawn>& list, int64_t /*level*/, int64_t /*wave*/, double start) {
    emitSextetGroup([&](std::string_view id, int64_t n, double d, double s) { push(list, id, n, d, s); }, start);
}

// Spreads n groups evenly between a quarter of the waves, at least 3, and three waves before the
// end. With c = 20 and n = 3 the range is 5 to 17 and the groups land on waves 5, 11 and 17. A
// single group takes the middle, 11.
int64_t signatureGroupWave(int64_t i, int64_t n, int64_t c) {
    int64_t lo = c / 4;
    if (lo < 3) lo = 3;
    int64_t hi = c - 3;
    // Short levels can put the end before the start: c = 5 gives 3 and 2. Raising hi puts every
    // group on wave 3.
    if (hi < lo) hi = lo;
    if (n > 1) return lo + ((hi - lo) * i) / (n - 1);
    return lo + (hi - lo) / 2;
}

int64_t signatureSpawnCount(std::string_view e) {
    if (e == "hive") return 3;
    if (e == "fast" || e == "basic" || e == "swarm" || isSupport(e)) return 2;
    return 1;
}

double signatureSpawnDelay(std::string_view e) {
    const EnemyDef* d = GetEnemy(e);
    if (d == nullptr) return 0.7;
    if (d->Speed >= 120) return 0.45;
    if (d->Speed <= 50) return 1.15;
    return 0.75;
}

// Adds at most one signature group to a finished list. It must run after the other spawns, because
// it leaves out members that the wave already contains.
void injectThemeSignatureSpawns(std::vector<WaveSpawn>& list, int64_t level, int64_t w, int64_t c) {
    LevelThemeDef theme = LevelThemeForLevel(level);
    const auto& groups = theme.SignatureGroups;
    if (groups.empty()) return;
    std::set<EnemyID, std::less<>> present;
    for (const auto& g : list) present.insert(g.EnemyID);
    int64_t n = static_cast<int64_t>(groups.size());
    int64_t found = -1;
    for (int64_t i = 0; i < n; ++i) {
        // Several groups can share a wave in a short level; the lowest index wins and the others
        // do not appear on it.
        if (signatureGroupWave(i, n, c) == w) {
            found = i;
            break;
        }
    }
    if (found < 0) return;
    double p = progress(w, c);
    // The base start cycles through 4, 5.3 and 6.6 by group index.
    double t = static_cast<double>(found % 3) * 1.3 + 4;
    std::array<int64_t, 5> roles{};
    std::vector<EnemyID> supports;
    for (const auto& m : orderedTacticalEnemies(groups[static_cast<size_t>(found)])) {
        // Members that are introduced at a later level are skipped too, so a group may arrive
        // incomplete or not at all.
        if (present.contains(m) || enemyIntroLevel(m) > level) continue;
        if (isSupport(m)) {
            // Supports are held back and sent together as an escort group, so they take no role
            // slot here.
            supports.push_back(m);
            continue;
        }
        auto role = tacticalRoleForEnemy(m);
        double start = tacticalStartOffset(m, roles[role]++, p) + t;
        push(list, m, signatureSpawnCount(m), signatureSpawnDelay(m), start);
    }
    if (!supports.empty()) {
        std::vector<int64_t> counts;
        for (const auto& s : supports) counts.push_back(signatureSpawnCount(s));
        appendEscortGroup(list, level, w, supports, t, counts);
    }
}

// A row is usable only from its minimum level, and only if the theme allows all its members and
// all its factions. The lowest minimum is 16, so below level 16 no row qualifies.
const std::vector<WaveArchetype>& waveArchetypes() {
    static const std::vector<WaveArchetype> rows = {
        {"Assault Column", {"basic", "fast", "swarm"}, 16, {1, 2}},
        {"Brood Surge", {"swarm", "spawner", "basic"}, 16, {2, 1}},
        {"Armored Push", {"warden", "tank", "shielded", "basic"}, 17, {3, 1}},
        {"Sustain Screen", {"mender", "shielded", "tank", "basic"}, 19, {4, 3, 1}},
        {"Commander Rush", {"commander", "fast", "swarm"}, 16, {1, 2}},
        {"Fortress Wall", {"warden", "tank", "shielded"}, 17, {3}},
        {"Field Hospital", {"mender", "tank", "basic"}, 19, {4, 3, 1}},
        {"Drain Field", {"leech", "corruptor", "fast"}, 40, {4, 1}},
        {"Phase Assault", {"phantom", "shade", "fast"}, 34, {5, 1}},
        {"Carrier Fleet", {"carrier", "bulwark", "relay"}, 42, {7}},
        {"Skirmish Flight", {"flying", "harrier", "fast"}, 16, {6, 1}},
        {"Harrier Screen", {"harrier", "flying", "shielded"}, 16, {6, 3}},
        {"Carrier Screen", {"carrier", "flying", "harrier"}, 21, {7, 6}},
        {"Siege Screen", {"carrier", "tank", "shielded"}, 21, {7, 3}},
        {"Signal Break", {"relay", "flying", "harrier"}, 26, {7, 6}},
        {"Relay Push", {"relay", "shielded", "fast"}, 26, {7, 3, 1}},
        {"Phase Flight", {"mirage", "flying", "harrier"}, 35, {6}},
        {"Blink Raid", {"shade", "phantom", "fast"}, 34, {5, 1}},
        {"Shadow Ops", {"phantom", "shade", "swarm"}, 34, {5, 2}},
        {"Corruption Net", {"corruptor", "leech", "shielded"}, 40, {4, 3}},
        {"Bulwark Wing", {"bulwark", "flying", "relay"}, 42, {7, 6}},
        {"Bulwark Column", {"bulwark", "tank", "shielded"}, 42, {7, 3}},
        {"Bombing Run", {"bomber", "harrier", "relay"}, 46, {7, 6}},
        {"Bombing Column", {"bomber", "shielded", "relay"}, 46, {7, 3}},
        {"Hive Swarm", {"hive", "flying", "carrier"}, 44, {7, 6}},
        {"Hive Screen", {"hive", "bulwark", "shielded"}, 44, {7, 3}},
        {"Mixed Arms", {"basic", "fast", "tank", "shielded"}, 45, {1, 3}},
    };
    return rows;
}

double factionDifficultyMult(FactionID f) {
    switch (f) {
        case 1: return 1.05;
        case 2: return 1.15;
        case 3: return 0.75;
        case 4: return 0.82;
        case 5: return 0.85;
        case 6: return 0.78;
        case 7: return 0.65;
    }
    return 1.0;
}

EnemyID factionPreferredSupport(FactionID f) {
    switch (f) {
        case 1: return "commander";
        case 3: return "warden";
        case 4: return "mender";
    }
    return {};
}

// Thins out certain enemies after the amount is split. The product is cut to a whole number, so a
// small share can vanish: 2 harriers give 0.7 and then 0.
double factionThreatScale(std::string_view e) {
    if (e == "hive" || e == "harrier") return 0.35;
    if (e == "relay" || e == "bomber" || e == "mirage") return 0.25;
    if (e == "bulwark") return 0.2;
    return 1.0;
}

double archetypeThreatScale(std::string_view e) {
    if (e == "hive" || e == "harrier") return 0.45;
    if (e == "leech" || e == "relay" || e == "bomber") return 0.3;
    if (e == "mirage") return 0.35;
    if (e == "mender" || e == "warden" || e == "commander") return 0.2;
    if (e == "bulwark" || e == "corruptor") return 0.25;
    return 1.0;
}

std::vector<WaveSpawn> generateFactionWave(FactionID F, int64_t L, int64_t w, int64_t c, double x) {
    const LevelThemeDef theme = LevelThemeForLevel(L);
    const double A = progress(w, c);
    // Cut twice: first the base, then the product. Faction 2 at x = 1 gives 13 * 1.15 = 14.95, so
    // 14; the next line keeps at least 4.
    int64_t f = trunc64(factionDifficultyMult(F) * static_cast<double>(trunc64(8 + 5 * x)));
    if (f < 4) f = 4;
    const double W = static_cast<double>(f);

    auto members = FactionEnemiesForLevel(F, L);
    // Primary pools leave supports out because the escort step below adds them; the roster pool
    // may still contain them.
    auto primaryPool = allowedOnly(members.first, L, theme, true);
    auto rosterPool = allowedOnly(members.second, L, theme, false);
    FactionID F2 = SecondaryFactionForWave(L, w, c);
    FactionID F3 = TertiaryFactionForWave(L, w, c);
    std::vector<EnemyID> secondPool, thirdPool;
    if (F2 != 0) secondPool = allowedOnly(FactionEnemiesForLevel(F2, L).first, L, theme, true);
    if (F3 != 0) thirdPool = allowedOnly(FactionEnemiesForLevel(F3, L).first, L, theme, true);

    // u is the main faction's share and t the roster's. Both shrink when a second or third faction
    // takes 0.3 or 0.2 of the budget.
    double u = 0.7, t = 0.2;
    if (F3 != 0) {
        u = 0.4;
        t = 0.05;
    } else if (F2 != 0) {
        u = 0.5;
        t = 0.1;
    }
    const double v = theme.ID == 10 ? 0.05 : 0;
    // Faction blocks grow from 0.8 to 1.2 of their share over the level; the roster and extra
    // amounts do not use this factor.
    const double B = 0.8 + 0.4 * A;
    const double Q = (u * W) * B;
    const int64_t C = F2 != 0 ? trunc64((0.3 * W) * B) : 0;
    const int64_t D = F3 != 0 ? trunc64((0.2 * W) * B) : 0;
    // Small budgets round away: with three factions 0.05 * 14 is 0.7, so no roster group is
    // placed.
    const int64_t rosterAmount = trunc64(t * W);
    const int64_t extraAmount = trunc64(v * W);

    std::vector<WaveSpawn> out;
    // One block of a faction's members: the amount split evenly, the
    // remainder to the first members of the tactical order. Returns the
    // largest start placed (base when none was).
    auto block = [&](const std::vector<EnemyID>& pool, int64_t amount, double base) {
        auto ordered = orderedTacticalEnemies(pool);
        int64_t k = static_cast<int64_t>(ordered.size());
        // Divides by the member count, so the pool must not be empty; each caller checks that
        // first.
        int64_t R = amount % k, G = amount / k;
        std::array<int64_t, 5> roles{};
        double I = base;
        for (int64_t j = 0; j < k; ++j) {
            const auto& m = ordered[static_cast<size_t>(j)];
            // An amount of 5 for flying and harrier splits into 3 and 2. Flying keeps 3, while the
            // harriers scale to 0.7, become 0 and are skipped.
            int64_t n = trunc64(static_cast<double>(G + (j < R ? 1 : 0)) * factionThreatScale(m));
            if (n < 1) continue;
            auto role = tacticalRoleForEnemy(m);
            double start = base + tacticalStartOffset(m, roles[role]++, A);
            push(out, m, n, pacingDelay(m, x, 0.5), start);
            // The latest start is tracked because the next block is placed after it, and start
            // times need not rise with the member order.
            I = std::max(I, start);
        }
        return I;
    };

    double d = 0;
    if (int64_t G = trunc64(Q); !primaryPool.empty() && G > 0) {
        double I = block(primaryPool, G, 0);
        // d is the earliest base for whatever comes next. A block that is skipped leaves it
        // unchanged, so no gap opens.
        d = (1.8 + I) + 0.7 * A;
    }
    if (!secondPool.empty() && C > 0) {
        double I = block(secondPool, C, d);
        d = (1.4 + I) + 0.5 * A;
    }
    if (!thirdPool.empty() && D > 0) {
        double I = block(thirdPool, D, d);
        d = (1.4 + I) + 0.5 * A;
    }

    // The roster pick draws before the extra pick from the same generator; swapping them would
    // change the waves of existing levels.
    auto rng = newSeededRNG(5000 * L + 7 * w);
    if (!rosterPool.empty() && rosterAmount > 0) {
        const auto& m = rosterPool[static_cast<size_t>(rng.Intn(static_cast<int64_t>(rosterPool.size())))];
        double off = tacticalStartOffset(m, 0, A);
        push(out, m, rosterAmount, pacingDelay(m, x, 0.5), d + off);
        d = (d + off) + 1.8;
    }
    if (extraAmount > 0) {
        auto pool = themedEnemyPool(L, theme);
        if (!pool.empty()) {
            const auto& m = pool[static_cast<size_t>(rng.Intn(static_cast<int64_t>(pool.size())))];
            double off = tacticalStartOffset(m, 0, A);
            push(out, m, extraAmount, pacingDelay(m, x, 0.5), d + off);
            d = (d + off) + 1.8;
        }
    }

    // Escorts begin after about a third of the level. The faction's own support is preferred; if
    // it has none or the theme bars it, the theme's pair is tried.
    if (A > 0.35) {
        EnemyID sup = factionPreferredSupport(F);
        if (!sup.empty() && themeAllowsEnemy(L, sup, theme)) {
            appendEscortGroup(out, L, w, {sup}, 2 + d, {1});
        } else if (auto pair = themedSupportPair(L, w, theme); !pair.empty()) {
            appendEscortGroup(out, L, w, pair, 2 + d, std::vector<int64_t>(pair.size(), 1));
        }
    }

    if (w == c) {
        auto [boss, named] = GetBossForLevel(L);
        if (named) {
            push(out, boss, 1, 0, 10 + 0.3 * static_cast<double>(c));
        } else {
            // Without a named boss the number grows with the level: level 30 gives 30 / 15 + 1 =
            // 3, spaced 3 apart.
            push(out, "boss", L / 15 + 1, 3, 10 + 0.3 * static_cast<double>(c));
        }
    } else if (w % 5 == 0) {
        push(out, "boss", 1, 0, 12 + 5 * A);
    } else if (A > 0.85 && L >= 25 && w % 3 == 0) {
        push(out, "boss", 1, 0, 15);
    }

    // Small shares and empty pools can leave nothing at all; this keeps the wave from being empty.
    if (out.empty()) push(out, "basic", f, 0.5, 0);
    injectThemeSignatureSpawns(out, L, w, c);
    return out;
}

// Uses one table row for the whole wave. Unlike the faction wave, the base amount has no faction
// multiplier.
std::vector<WaveSpawn> generateArchetypeWave(int64_t L, int64_t w, int64_t c, double x) {
    const LevelThemeDef theme = LevelThemeForLevel(L);
    auto rng = newSeededRNG(4000 * L + 11 * w);
    const int64_t g = trunc64(8 + 5 * x);
    const double o = progress(w, c);

    std::vector<const WaveArchetype*> candidates;
    for (const auto& a : waveArchetypes()) {
        if (a.MinLevel > L) continue;
        bool ok = std::all_of(a.Factions.begin(), a.Factions.end(),
                              [&](FactionID f) { return themeAllowsFaction(theme, f); }) &&
                  std::all_of(a.Members.begin(), a.Members.end(),
                              [&](const EnemyID& m) { return themeAllowsEnemy(L, m, theme); });
        if (ok) candidates.push_back(&a);
    }

    std::vector<WaveSpawn> out;
    // With no fitting row the wave is one group from the theme's pool, or "basic" if that is
    // empty. It returns here, before the escort, boss and signature steps.
    if (candidates.empty()) {
        auto pool = themedEnemyPool(L, theme);
        EnemyID id = "basic";
        if (!pool.empty()) id = pool[static_cast<size_t>(rng.Intn(static_cast<int64_t>(pool.size())))];
        push(out, id, g, 0.6 - 0.05 * x, 0);
        return out;
    }

    std::vector<const WaveArchetype*> choice = candidates;
    // On a level that introduces an enemy, rows containing it are favoured.
    if (EnemyID intro = introEnemyForLevel(L); !intro.empty()) {
        std::vector<const WaveArchetype*> featured, others;
        for (const auto* a : candidates) {
            bool has = std::find(a->Members.begin(), a->Members.end(), intro) != a->Members.end();
            (has ? featured : others).push_back(a);
        }
        if (!featured.empty()) {
            int64_t draw = rng.Intn(10);
            // The draw runs from 0 to 9: values 0 to 6 keep the featured rows and 7 to 9 take the
            // others, if there are any.
            choice = (draw >= 7 && !others.empty()) ? others : featured;
        }
    }
    const WaveArchetype& arch = *choice[static_cast<size_t>(rng.Intn(static_cast<int64_t>(choice.size())))];

    std::array<int64_t, 5> roles{};
    double T = 0;
    bool first = true;
    auto ordered = orderedTacticalEnemies(arch.Members);
    for (size_t j = 0; j < ordered.size(); ++j) {
        const auto& m = ordered[j];
        // Each later member gets 15 points less, and the total grows from 0.8 to 1.2 over the
        // level. With g = 13 and o = 0 the first gets 10.4 and the third 7.28, cut to 10 and 7.
        double amount = (0.4 * o + 0.8) * ((1 - 0.15 * static_cast<double>(j)) * static_cast<double>(g));
        int64_t n = trunc64(archetypeThreatScale(m) * static_cast<double>(trunc64(amount)));
        // A scaled-down member still appears once, so the row keeps its full cast; the faction
        // blocks skip such members instead.
        if (n < 1) n = 1;
        auto role = tacticalRoleForEnemy(m);
        double start = tacticalStartOffset(m, roles[role]++, o);
        push(out, m, n, pacingDelay(m, x, 0.6 - 0.04 * x), start);
        T = first ? start : std::max(T, start);
        first = false;
    }
    // Escorts and bosses are timed from the latest member start, not from when the last enemy of a
    // group has spawned.
    const double u = (T + 2.2) + 1.1 * o;

    bool hasSupport = std::any_of(arch.Members.begin(), arch.Members.end(), [](const EnemyID& m) { return isSupport(m); });
    // Rows that already have a support get no extra escort.
    if (!hasSupport && o > 0.35) {
        if (auto pair = themedSupportPair(L, w, theme); !pair.empty()) {
            appendEscortGroup(out, L, w, pair, 2 + u, std::vector<int64_t>(pair.size(), 1));
        } else if (theme.ID == 10 && o > 0.6) {
            appendEscortGroup(out, L, w, {"commander", "warden", "mender"}, 2 + u, {1, 1, 1});
        }
    }

    if (w == c) {
        if (auto [boss, named] = GetBossForLevel(L); named) push(out, boss, 1, 0, 0);
    } else if (w % 5 == 0 || o > 0.85) {
        // Late waves get a boss even off the fifth-wave beat. With c = 20, wave 18 has o = 0.894
        // and gets one; wave 19 has 0.947 and gets two.
        push(out, "boss", o > 0.9 ? 2 : 1, 3, 1 + u);
    }

    // Kept last so that the escorts and bosses above count as present.
    injectThemeSignatureSpawns(out, L, w, c);
    return out;
}

}  // namespace hw::data
