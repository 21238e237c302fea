// Plays a scripted versus match and prints, for an independent model to
// replay: the content values the rules read, the rules, every command and a
// digest of both arenas after every tick. "--dump N" prints the full state
// text of tick N instead of its digest.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/engine.hpp"
#include "internal/versus/match.hpp"
#include "internal/versus/simulation.hpp"
#include "internal/versus/snapshot.hpp"

using namespace hw;
using namespace hw::versus;

namespace {

// Seventeen significant digits let a double be read back to the same value, so a model loses
// nothing through the text.
std::string g(double v) { return Sprintf("%.17g", v); }

// A linear congruential generator modulo 2^64, which relies on unsigned wraparound. The low bits
// of such a generator repeat quickly, so next returns only the top 31. Equal seeds give equal
// scripts, and adding or removing one draw changes every later command.
struct script {
    uint64_t s;
    uint64_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return s >> 33;
    }
};

// Writes the whole state after one step as lines marked by their first letter: R for the match,
// then for each arena A, W, its towers, enemies and spawns, C for the command counts and V for
// events. The digest is taken over these exact bytes, so field order, spacing and the order of the
// lists all count.
std::string stateText(const VersusMatch& m, const VersusSimulation* sims[2], const VersusMatchStepResult& r) {
    std::string out = Sprintf("R %d %d\n", m.Tick(), m.Result());
    for (int a = 0; a < 2; ++a) {
        const auto s = m.Arena(arena::ArenaID(a))->FoundationState();
        const auto& res = s.Resources;
        const auto& v = *sims[a];
        out += Sprintf("A %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", a, s.Tick, res.Currency, res.Integrity,
                       res.Score, res.CurrentWaveIncome, res.LastWaveIncome, s.Terminal, s.Counts.Towers,
                       s.Counts.Enemies, s.IDs.LastTowerID, s.IDs.LastEnemyID, s.IDs.LastEventID,
                       s.RNG.Wave.State().State, v.WaveNumber, v.WaveActive ? 1 : 0, v.NextWaveTick, v.LastPlacedTower);
        out += Sprintf("W %d\n", v.WaveStartedTick);
        for (const auto& t : v.Towers)
            out += Sprintf("T %d %s %d %d %d %d %d %d %d %d %d %d\n", t.ID, t.DefID, t.XQ8, t.YQ8, t.Level, t.TargetingMode,
                           t.TargetingFilter, t.CooldownTicks, t.BeamTargetID, t.BeamRampTicks, t.PlacedTick, t.Invested);
        for (const auto& e : v.Enemies)
            out += Sprintf("E %d %s %d %d %d %d %d %d %d %d %d %d %d %d\n", e.ID, e.DefID, e.PathIndex, e.DistanceQ8,
                           e.HealthQ8, e.MaxHealthQ8, e.ShieldQ8, e.MaxShieldQ8, e.ShieldDelay, e.SlowAmountBPS,
                           e.SlowTicks, e.PoisonDamageQ8, e.PoisonTicks, e.PoisonRemainder);
        for (const auto& sp : v.Spawns) out += Sprintf("S %s %d %d %d\n", sp.EnemyID, sp.Remaining, sp.NextTick, sp.Delay);
        const auto& ar = r.Arenas[size_t(a)];
        out += Sprintf("C %d %d\n", ar.Applied, ar.Rejected);
        for (const auto& e : ar.Events)
            out += Sprintf("V %d %d %d %d %d %d %s %d\n", e.ID, e.Kind, e.Entity.Kind, e.Entity.ID, e.Related.Kind,
                           e.Related.ID, g(e.Amount), e.Code);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // -1 means the normal trace. A value of 0 or more silences it, and a tick the match never
    // reaches prints nothing and still exits with 0.
    long long dump = argc == 3 && std::string(argv[1]) == "--dump" ? std::atoll(argv[2]) : -1;
    // "--snapshot FILE": the match snapshot after the last tick, nothing printed.
    const char* snapshotPath = argc == 3 && std::string(argv[1]) == "--snapshot" ? argv[2] : nullptr;
    // Zero fits neither test below: it isn't negative, so nothing is printed, and ticks start at
    // 1, so no tick ends the run early.
    if (snapshotPath != nullptr) dump = 0;
    const uint64_t ticks = 20000, seed = 0x5eed0f1ab5ULL;
    data::Init();
    // The changes are made before the rules are printed and before the engine is built, so the
    // trace and the match start from the same values.
    VersusRules rules = DefaultVersusRules();
    rules.StartingCurrency = 3000;
    rules.StartingIntegrity = 400;
    if (dump < 0) {
        std::printf("rules %lld %lld\nseed %llu\n", (long long)rules.StartingCurrency, (long long)rules.StartingIntegrity,
                    (unsigned long long)seed);
        for (const auto& id : rules.CoreSet) {
            const auto* d = data::GetTower(id);
            std::printf("tower %s %s\n", id.c_str(),
                        Sprintf("%s %s %s %s %s %s %s %s %d %d %d %s %s %s %s %d %d %d %d %d", g(d->Damage), g(d->Range),
                                g(d->FireRate), g(d->SplashRadius), g(d->SlowAmount), g(d->SlowDuration),
                                g(d->PoisonDamage), g(d->PoisonDuration), d->OnlyTargetUnpoisoned ? 1 : 0,
                                d->OnlyTargetFlying ? 1 : 0, d->CanTargetFlying ? 1 : 0, g(d->DamageUpgrade),
                                g(d->RangeUpgrade), g(d->FireRateUpgrade), g(d->Size), d->Cost, d->UpgradeCost[0],
                                d->UpgradeCost[1], d->UpgradeCost[2], static_cast<int64_t>(d->TargetMode))
                            .c_str());
        }
        // An enemy without a death spawn prints "-", which keeps the number of space-separated
        // columns fixed. The last column is 1 when versus supports the enemy.
        for (const char* id : {"basic", "fast", "tank", "boss", "swarm", "flying", "spawner", "shielded"}) {
            const auto* d = data::GetEnemy(id);
            std::printf("enemy %s %s %d\n", id,
                        Sprintf("%s %s %s %s %s %s %d %d %s %d %d %d", g(d->Health), g(d->Speed), g(d->Armor),
                                g(d->ShieldHealth), g(d->ShieldRegenRate), g(d->ShieldRegenDelay), d->CurrencyDrop,
                                d->ScoreValue, d->SpawnOnDeath.empty() ? "-" : d->SpawnOnDeath.c_str(),
                                d->SpawnOnDeathCount, d->IsFlying ? 1 : 0, d->IsBoss ? 1 : 0)
                            .c_str(),
                        IsVersusEnemySupported(id) ? 1 : 0);
        }
    }
    auto engine = NewVersusEngine({seed, "mirror-warde", {}, rules});
    // Exit codes tell the failures apart: 2 for the engine, 1 for a refused step, 3 for a snapshot
    // that could not be encoded or written.
    if (!engine) return 2;
    const VersusMatch* m = engine->Match();
    // Fetched once and read after every step, so the engine has to outlive these pointers and keep
    // the objects in place.
    const VersusSimulation* sims[2] = {engine->Simulation(0), engine->Simulation(1)};
    script sc{seed};
    // The commit order runs across both seats, while seq counts for each seat alone.
    uint32_t commit = 0;
    uint64_t seq[2] = {0, 0};
    // 20000 ticks is only the upper bound; a decided match ends the loop sooner.
    for (uint64_t t = 1; t <= ticks && m->Result() == versusUndecided; ++t) {
        VersusMatchStepInput in{t, {}};
        for (uint8_t seat = 0; seat < 2; ++seat) {
            // About one seat turn in 24 issues a command. The engine is still stepped on ticks
            // without any.
            if (sc.next() % 24 != 0) continue;
            arena::ArenaCommand c;
            c.Tick = t, c.CommitOrder = ++commit, c.Actor = seat, c.ActorSequence = ++seq[seat], c.ArenaID = seat;
            auto& a = c.Action;
            // Read before this tick's step, so a tower placed in the same tick isn't counted yet.
            const uint32_t last = m->Arena(seat)->FoundationState().IDs.LastTowerID;
            const uint64_t k = sc.next() % 100;
            if (k < 55) {
                a.Type = replay::ActionPlace;
                a.TowerDefID = rules.CoreSet[sc.next() % 8];
                // X runs from 280 to 1929.99 and Y from 60 to 1069.99, in steps of a hundredth.
                a.PosX = 280 + double(sc.next() % 165000) / 100.0;
                a.PosY = 60 + double(sc.next() % 101000) / 100.0;
            } else if (k < 80) {
                a.Type = replay::ActionUpgrade;
                // Draws from 0 to last + 1, so id 0 and the id after the newest also occur. With
                // last = 3 the choices are 0 to 4.
                a.TowerID = uint32_t(sc.next() % (last + 2));
                // Adds up to two more ids, which may repeat each other or TowerID.
                for (uint64_t n = sc.next() % 3; n > 0; --n) a.TowerIDs.push_back(uint32_t(sc.next() % (last + 2)));
            } else if (k < 85) {
                a.Type = replay::ActionSell;
                a.TowerID = uint32_t(sc.next() % (last + 2));
            } else if (k < 90) {
                a.Type = replay::ActionUndo;
                a.TowerID = last;
            } else if (k < 97) {
                a.Type = replay::ActionTargeting;
                a.TowerID = uint32_t(sc.next() % (last + 2));
                // Gives -1 to 9. The cast comes before the subtraction, because an unsigned 0
                // minus 1 would wrap. With filters from 0 to 4, both ranges pass the 0 to 8 and 0
                // to 3 that a stored tower may hold.
                a.TargetingMode = static_cast<data::TargetMode>(int64_t(sc.next() % 11) - 1);
                a.TargetingFilter = int8_t(sc.next() % 5);
            } else {
                a.Type = replay::ActionCycleMode;  // not a versus action: rejected
                a.TowerID = 1;
            }
            // The engine refuses a whole step over a command that does not
            // canonicalize; such commands are left out before they are sent.
            if (!CanonicalizeVersusAction(a, rules)) {
                // Gives both numbers back so the sent commands stay without gaps: if order 7 is
                // dropped, the next command gets 7 again. The random draws stay spent.
                --commit, --seq[seat];
                continue;
            }
            in.Commands.push_back(c);
            if (dump < 0) {
                std::string ids;
                // Each id brings its own leading space, so the list joins directly onto its count,
                // as in "2 4 9", and an empty list leaves just "0".
                for (uint32_t id : a.TowerIDs) ids += Sprintf(" %d", id);
                std::printf("cmd %llu %u %u %llu %u %s %s %s %u %zu%s %lld %d\n", (unsigned long long)t, c.CommitOrder,
                            seat, (unsigned long long)c.ActorSequence, a.Type,
                            a.TowerDefID.empty() ? "-" : a.TowerDefID.c_str(), g(a.PosX).c_str(), g(a.PosY).c_str(),
                            a.TowerID, a.TowerIDs.size(), ids.c_str(), (long long)a.TargetingMode, a.TargetingFilter);
            }
        }
        auto r = engine->Step(in);
        if (!r) {
            std::printf("error %llu %s\n", (unsigned long long)t, r.error().Message().c_str());
            return 1;
        }
        // Built from the state after the step, so its digest follows the tick's cmd lines and
        // already includes their effect.
        const std::string text = stateText(*m, sims, *r);
        if (dump == (long long)t) {
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        if (dump < 0)
            std::printf("state %llu %s\n", (unsigned long long)t,
                        digest::SHA256Hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()}).c_str());
    }
    if (snapshotPath != nullptr) {
        // FILE.hwvs: the match snapshot; FILE.hwve: the engine snapshot.
        for (auto [ext, b] : {std::pair{".hwvs", MarshalVersusMatch(*m)}, std::pair{".hwve", engine->MarshalBinary()}}) {
            FILE* f = b ? std::fopen((std::string(snapshotPath) + ext).c_str(), "wb") : nullptr;
            // A failed encoding leaves f null and is caught here before b is read; a short write
            // ends the run the same way.
            if (f == nullptr || std::fwrite(b->data(), 1, b->size(), f) != b->size()) return 3;
            std::fclose(f);
        }
    }
    return 0;
}
