/*
 * Joins one match with its two arena simulations and steps, serialises and restores them as a
 * unit. Step copies each simulation into its twin in before, runs the match and copies the twins
 * back if it fails. MarshalBinary writes the match and then both simulations; the digest hashes
 * those bytes, and a snapshot is accepted only if it encodes back to itself. writeVersusSimulation
 * and readVersusSimulation must therefore agree on the order and width of each field, and a change
 * to one needs the same change in the other.
 */
#include "internal/versus/engine.hpp"

#include <cstring>

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::versus {

namespace {
Error engineInvalid() { return Error(ErrInvalidVersusSnapshot); }

// A list length from untrusted input, bounded before anything is allocated.
bool readCount(versusSnapshotReader& r, size_t limit, uint32_t& n) {
    n = r.u32();
    if (r.ok() && n <= limit) return true;
    r.fail();
    return false;
}

// Moves the new simulation to the heap, as the engine holds it by pointer; on failure it returns
// null and leaves the reason in err.
std::unique_ptr<VersusSimulation> newSim(const VersusRules& r, Error& err) {
    auto s = NewVersusSimulation(r);
    if (!s) {
        err = s.error();
        return nullptr;
    }
    return std::make_unique<VersusSimulation>(std::move(*s));
}
}  // namespace

Result<VersusEngine> NewVersusEngine(const VersusMatchConfig& c) {
    auto m = NewVersusMatch(c);
    if (!m) return Fail(m.error());
    VersusEngine e;
    e.match = std::make_unique<VersusMatch>(std::move(*m));
    Error err;
    for (size_t i = 0; i < 2; ++i) {
        e.sims[i] = newSim(c.Rules, err);
        if (!e.sims[i]) return Fail(err);
        // The twins are allocated once here, so Step can copy into existing objects instead of
        // creating new ones on each tick.
        e.before[i] = std::make_unique<VersusSimulation>(*e.sims[i]);
    }
    return e;
}

std::array<VersusArenaView, 2> VersusEngine::Views() const {
    std::array<VersusArenaView, 2> out{};
    if (!match) return out;
    for (uint8_t i = 0; i < 2; ++i) {
        const auto v = match->Arena(i)->View();
        // A missing simulation still yields the match's own view of the arena, with the
        // simulation's part zero or empty.
        out[i] = sims[i] ? sims[i]->View(v) : VersusArenaView{v, 0, false, 0, {}, {}};
    }
    return out;
}

Result<VersusMatchStepResult> VersusEngine::Step(const VersusMatchStepInput& in) {
    if (!match) return Fail(Error(ErrInvalidVersusStepInput));
    // One bad command refuses the whole step before anything has changed. The canonical form is
    // only tested and then dropped; the match receives the input as given.
    for (const auto& c : in.Commands) {
        if (auto a = CanonicalizeVersusAction(c.Action, match->Config().Rules); !a)
            return Fail(Errorf("%w: %v", Error(ErrInvalidVersusStepInput), a.error()));
    }
    for (size_t i = 0; i < 2; ++i) {
        if (sims[i]) before[i]->copyStateFrom(*sims[i]);
    }
    auto r = match->Step(in, sims[0].get(), sims[1].get());
    if (!r) {
        // The match may have changed one or both simulations before it failed, so both go back to
        // their state before the step. The copies cover the simulations only, not the match.
        for (size_t i = 0; i < 2; ++i) {
            if (sims[i]) sims[i]->copyStateFrom(*before[i]);
        }
        return Fail(r.error());
    }
    return r;
}

// A null simulation is recorded as an error in the writer instead of being returned, so the caller
// has to look at Err() before using the bytes.
void writeVersusSimulation(versusSnapshotWriter& w, const VersusSimulation* s) {
    if (s == nullptr) {
        w.fail(Error(ErrInvalidVersusSnapshot));
        return;
    }
    w.u32(s->WaveNumber);
    w.u8(s->WaveActive ? 1 : 0);
    w.u64(s->NextWaveTick);
    w.u64(s->WaveStartedTick);
    w.u32(s->LastPlacedTower);
    // Each list is preceded by its length, which the reader checks against a limit before it
    // resizes.
    w.u32(static_cast<uint32_t>(s->Towers.size()));
    for (const auto& t : s->Towers) {
        w.u32(t.ID);
        w.text(t.DefID);
        // Signed coordinates travel as their 32-bit pattern, so -1 is written as 0xFFFFFFFF and
        // the reader's cast brings it back.
        w.u32(static_cast<uint32_t>(t.XQ8)), w.u32(static_cast<uint32_t>(t.YQ8));
        w.u8(t.Level), w.u8(t.Mode), w.u8(static_cast<uint8_t>(t.TargetingMode)), w.u8(static_cast<uint8_t>(t.TargetingFilter));
        w.u32(t.CooldownTicks), w.u64(t.BeamTargetID), w.u32(t.BeamRampTicks), w.u64(t.PlacedTick), w.i64(t.Invested);
    }
    w.u32(static_cast<uint32_t>(s->Enemies.size()));
    for (const auto& e : s->Enemies) {
        w.u64(e.ID);
        w.text(e.DefID);
        w.u8(e.PathIndex);
        w.i64(e.DistanceQ8), w.i64(e.HealthQ8), w.i64(e.MaxHealthQ8), w.i64(e.ShieldQ8), w.i64(e.MaxShieldQ8);
        w.u32(e.ShieldDelay), w.u16(e.SlowAmountBPS), w.u32(e.SlowTicks);
        w.i64(e.PoisonDamageQ8), w.u32(e.PoisonTicks), w.i64(e.PoisonRemainder);
    }
    w.u32(static_cast<uint32_t>(s->Spawns.size()));
    for (const auto& sp : s->Spawns) {
        w.text(sp.EnemyID);
        w.u32(sp.Remaining), w.u64(sp.NextTick), w.u32(sp.Delay);
    }
}

// Starts from a simulation built from the rules and overwrites it field by field. A bad count
// returns it half filled and not null, so the caller must test r.ok() as well as the pointer.
std::unique_ptr<VersusSimulation> readVersusSimulation(versusSnapshotReader& r, const VersusRules& rules) {
    auto made = NewVersusSimulation(rules);
    if (!made) {
        r.fail();
        return nullptr;
    }
    auto s = std::make_unique<VersusSimulation>(std::move(*made));
    s->WaveNumber = r.u32();
    const uint8_t active = r.u8();
    // A flag other than 0 or 1 is refused, as it could not be written back as the same byte.
    if (active > 1) r.fail();
    s->WaveActive = active == 1;
    s->NextWaveTick = r.u64();
    s->WaveStartedTick = r.u64();
    s->LastPlacedTower = r.u32();
    uint32_t towers;
    if (!readCount(r, maxVersusTowers, towers)) return s;
    s->Towers.resize(towers);
    for (auto& t : s->Towers) {
        t.ID = r.u32();
        t.DefID = r.text();
        t.XQ8 = static_cast<int32_t>(r.u32()), t.YQ8 = static_cast<int32_t>(r.u32());
        t.Level = r.u8(), t.Mode = r.u8(), t.TargetingMode = static_cast<int8_t>(r.u8());
        t.TargetingFilter = static_cast<int8_t>(r.u8());
        t.CooldownTicks = r.u32(), t.BeamTargetID = r.u64(), t.BeamRampTicks = r.u32(), t.PlacedTick = r.u64();
        t.Invested = r.i64();
    }
    uint32_t enemies;
    if (!readCount(r, maxVersusEnemies, enemies)) return s;
    s->Enemies.resize(enemies);
    for (auto& e : s->Enemies) {
        e.ID = r.u64();
        e.DefID = r.text();
        e.PathIndex = r.u8();
        e.DistanceQ8 = r.i64(), e.HealthQ8 = r.i64(), e.MaxHealthQ8 = r.i64(), e.ShieldQ8 = r.i64();
        e.MaxShieldQ8 = r.i64();
        e.ShieldDelay = r.u32(), e.SlowAmountBPS = r.u16(), e.SlowTicks = r.u32();
        e.PoisonDamageQ8 = r.i64(), e.PoisonTicks = r.u32(), e.PoisonRemainder = r.i64();
    }
    uint32_t spawns;
    if (!readCount(r, 64, spawns)) return s;
    s->Spawns.resize(spawns);
    for (auto& sp : s->Spawns) {
        sp.EnemyID = r.text();
        sp.Remaining = r.u32(), sp.NextTick = r.u64(), sp.Delay = r.u32();
    }
    return s;
}

Result<std::vector<uint8_t>> VersusEngine::MarshalBinary() const {
    if (!match) return Fail(engineInvalid());
    auto m = MarshalVersusMatch(*match);
    if (!m) return Fail(m.error());
    versusSnapshotWriter w(m->size() + 4096);
    w.fixed({reinterpret_cast<const uint8_t*>("HWVE"), 4});
    // The reader accepts exactly these two values, 1 and then 0.
    w.u16(1), w.u16(0);
    // The length lets the reader cut out the match bytes for their own parser and find where the
    // simulations begin.
    w.u32(static_cast<uint32_t>(m->size()));
    w.fixed(*m);
    for (uint8_t i = 0; i < 2; ++i) {
        if (!sims[i]) return Fail(engineInvalid());
        // Each simulation is checked against the state of its own arena first, so an inconsistent
        // engine yields an error instead of a snapshot.
        if (auto v = sims[i]->validateSnapshot(match->Arena(i)->FoundationState()); !v) return Fail(v.error());
        writeVersusSimulation(w, sims[i].get());
    }
    if (w.Err()) return Fail(*w.Err());
    return std::move(w.Bytes());
}

// Hashes the complete snapshot, so engines that encode alike share a digest, and one that cannot
// be encoded has none.
Result<Digest> VersusEngine::GetDigest() const {
    auto b = MarshalBinary();
    if (!b) return Fail(b.error());
    Digest d{};
    digest::SHA256(*b, d.data());
    return d;
}

// Makes its checks without serialising: first the match with both arenas, then each simulation
// against its own arena.
Result<void> VersusEngine::Validate() const {
    if (!match) return Fail(engineInvalid());
    const auto s0 = match->Arena(0)->FoundationState(), s1 = match->Arena(1)->FoundationState();
    if (auto v = validateVersusMatchSnapshotState(match->Tick(), match->Result(), match->Config(), s0, s1); !v) return v;
    for (uint8_t i = 0; i < 2; ++i) {
        if (!sims[i]) return Fail(engineInvalid());
        if (auto v = sims[i]->validateSnapshot(i == 0 ? s0 : s1); !v) return v;
    }
    return Ok();
}

Result<VersusEngine> NewVersusEngineFromSnapshot(std::span<const uint8_t> b) {
    if (b.empty() || b.size() > versusSnapshotLimit) return Fail(engineInvalid());
    versusSnapshotReader r(b);
    auto magic = r.take(4);
    // The order matters, because each u16 call consumes two bytes; the checks run from left to
    // right and stop at the first mismatch.
    if (magic.size() != 4 || std::memcmp(magic.data(), "HWVE", 4) != 0 || r.u16() != 1 || r.u16() != 0)
        return Fail(engineInvalid());
    const uint32_t n = r.u32();
    // Only a first bound, since n may still exceed what is left after the header; the check after
    // take(n) settles that.
    if (!r.ok() || n == 0 || n > b.size()) return Fail(engineInvalid());
    auto matchBytes = r.take(n);
    if (!r.ok()) return Fail(engineInvalid());
    auto m = NewVersusMatchFromSnapshot(matchBytes);
    if (!m) return Fail(m.error());
    VersusEngine e;
    e.match = std::make_unique<VersusMatch>(std::move(*m));
    for (uint8_t i = 0; i < 2; ++i) {
        // The rules come from the match just restored, so the match has to be read before its
        // simulations.
        e.sims[i] = readVersusSimulation(r, e.match->Config().Rules);
        if (!r.ok() || !e.sims[i] || !e.sims[i]->validateSnapshot(e.match->Arena(i)->FoundationState()))
            return Fail(engineInvalid());
        e.before[i] = std::make_unique<VersusSimulation>(*e.sims[i]);
    }
    if (r.Position() != b.size()) return Fail(engineInvalid());
    auto again = e.MarshalBinary();
    // Encoding the result again catches input that parses but is not in the form MarshalBinary
    // writes, so each accepted state has one byte sequence and one digest.
    if (!again || !std::equal(again->begin(), again->end(), b.begin(), b.end())) return Fail(engineInvalid());
    return e;
}

Result<void> VersusEngine::RestoreBinary(std::span<const uint8_t> b) {
    if (!match) return Fail(engineInvalid());
    // The new engine is complete before this one is touched, so a refused snapshot leaves the
    // running state as it was.
    auto fresh = NewVersusEngineFromSnapshot(b);
    if (!fresh) return Fail(fresh.error());
    // A valid snapshot of a match with another configuration is refused too.
    if (!(fresh->match->Config() == match->Config())) return Fail(Errorf("%w: manifest mismatch", engineInvalid()));
    *this = std::move(*fresh);
    return Ok();
}

std::string versusDigestHex(const Digest& d) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(d.size() * 2);
    // The high half of each byte comes first, so 0xAF becomes "af".
    for (uint8_t b : d) s += hex[b >> 4], s += hex[b & 15];
    return s;
}

}  // namespace hw::versus
