/*
 * Validates the three versus rule records, hashes two of them into digests, and derives tiers,
 * wave Signal and sudden-death scaling from their values. Each Validate returns the first broken
 * rule as an error wrapping that record's own code. Hashing and the derived values do not
 * validate, so a caller that needs a sound record must call Validate first. Validation and the
 * production hash look up loaded game data, so their results depend on that data as well as on the
 * record.
 */
#include "internal/versusrules/rules.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::versus {

const ErrorCode ErrInvalidVersusRules{"data: invalid versus rules"};
const ErrorCode ErrInvalidProductionVersusRules{"data: invalid production versus rules"};
const ErrorCode ErrInvalidProductionVersusDirectorRules{"data: invalid production versus director rules"};

namespace {

// Looks for ids[i] among the entries before it, so of two equal IDs the later one is reported. For
// i = 0 the range is empty and the answer is false.
template <size_t N>
bool repeatsEarlier(const std::array<data::TowerID, N>& ids, size_t i) {
    return std::find(ids.begin(), ids.begin() + static_cast<ptrdiff_t>(i), ids[i]) != ids.begin() + i;
}

// A zero or negative count or delay makes a spawn invalid, while a start time of 0 is fine and
// means the spawn opens with the wave.
bool spawnSupported(const data::WaveSpawn& s) {
    return IsVersusEnemySupported(s.EnemyID) && s.Count > 0 && s.Delay > 0 && s.StartAt >= 0;
}

// Rules shared by both records: the authored waves, numbered in order, each
// with spawns versus can run.
Result<void> checkAuthoredWaves(const ErrorCode& kind, const char* spawnText) {
    // Reads the table directly. Going through GetVersusWave would validate the rules, come back
    // here and never end.
    const auto& waves = versusAuthoredWaves();
    for (size_t i = 0; i < waves.size(); ++i) {
        const auto& w = waves[i];
        const int64_t n = static_cast<int64_t>(i) + 1;
        if (w.Number != n || w.Spawns.empty()) return Fail(Errorf("%w: invalid authored wave %d", Error(kind), n));
        for (const auto& s : w.Spawns) {
            // spawnText receives the wrapped error, the enemy ID and the wave number in that
            // order, so each caller's text needs %w, %q and %d in the same order.
            if (!spawnSupported(s)) return Fail(Errorf(spawnText, Error(kind), s.EnemyID, w.Number));
        }
    }
    return Ok();
}

// Collects the fields as one byte string and hashes it in one go at the end. The order of the
// calls is part of the digest.
class digestWriter {
public:
    void u64(uint64_t v) {
        // Writes the lowest byte first by shifting, so the digest does not depend on the machine's
        // byte order: 450 becomes c2 01 followed by six zero bytes.
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    // The length prefix keeps neighbouring texts apart. Without it, "ab" then "c" would hash like
    // "a" then "bc".
    void text(std::string_view s) {
        u64(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void raw(std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    Digest sum() const {
        Digest d{};
        digest::SHA256(bytes, d.data());
        return d;
    }
    std::vector<uint8_t> bytes;
};

SuddenDeathMultipliers suddenDeath(int64_t wave, int64_t authored, uint16_t healthBPS, uint16_t speedBPS) {
    // Waves up to the authored count keep both multipliers at 1. With 15 authored waves and a step
    // of 500 BPS, wave 17 gives 1 + 2 * 500 / 10000 = 1.1. Growth is linear, not compounded.
    const int64_t over = wave > authored ? wave - authored : 0;
    // over × step stays exact in a double up to 2^53; past that the
    // multiplier is astronomically large either way.
    return {1 + static_cast<double>(over) * healthBPS / 10000.0, 1 + static_cast<double>(over) * speedBPS / 10000.0};
}

}  // namespace

VersusRules DefaultVersusRules() { return {}; }
ProductionVersusRules DefaultProductionVersusRules() { return {}; }
ProductionVersusDirectorRules DefaultProductionVersusDirectorRules() { return {}; }

Result<void> VersusRules::Validate() const {
    const auto k = [] { return Error(ErrInvalidVersusRules); };  // made only on failure
    if (Version == 0) return Fail(Errorf("%w: zero version", k()));
    if (TickRate != 60) return Fail(Errorf("%w: tick rate %d", k(), TickRate));
    if (InputDelayTicks == 0 || DigestIntervalTicks == 0) return Fail(Errorf("%w: zero network cadence", k()));
    if (OpeningBuildTicks == 0 || IntermissionTicks == 0 || MatchCapTicks == 0)
        return Fail(Errorf("%w: zero match timing", k()));
    // The field must match the table, because sudden death counts its steps from this field while
    // waveFor extends the waves from the table's real length. With different values the two would
    // start at different waves.
    if (AuthoredWaveCount != versusAuthoredWaves().size()) return Fail(Errorf("%w: authored wave count %d", k(), AuthoredWaveCount));
    if (StartingCurrency < 0 || StartingIntegrity <= 0) return Fail(Errorf("%w: starting resources", k()));
    // The two shares must add up to the whole, so changing one means changing the other.
    if (KillBountyPercent + WaveStipendPercent != 100) return Fail(Errorf("%w: economy split", k()));
    if (SuddenDeathHealthStepBPS == 0 || SuddenDeathSpeedStepBPS == 0) return Fail(Errorf("%w: sudden-death scaling", k()));
    if (DisconnectGraceSeconds == 0 || MaxUnackedTicks == 0 || MaxInputBytesPerSeat == 0)
        return Fail(Errorf("%w: recovery or input limits", k()));
    // Here a Core Set tower only has to exist and be unique; the production roster also refuses
    // heroes and needs a competitive kit.
    for (size_t i = 0; i < CoreSet.size(); ++i) {
        if (data::GetTower(CoreSet[i]) == nullptr) return Fail(Errorf("%w: unknown Core Set tower %q", k(), CoreSet[i]));
        if (repeatsEarlier(CoreSet, i)) return Fail(Errorf("%w: duplicate Core Set tower %q", k(), CoreSet[i]));
    }
    return checkAuthoredWaves(ErrInvalidVersusRules, "%w: unsupported spawn %q in wave %d");
}

Result<void> ProductionVersusRules::Validate() const {
    const auto k = [] { return Error(ErrInvalidProductionVersusRules); };  // made only on failure
    // Exact versions are required, unlike the check in VersusRules, which refuses only 0. The tag
    // that opens this record's hash names v2 too, so a new version touches both places.
    if (Version != 2) return Fail(Errorf("%w: unsupported version %d", k(), Version));
    if (TowerKitVersion != 1) return Fail(Errorf("%w: unsupported tower kit version %d", k(), TowerKitVersion));
    if (TickRate != 60) return Fail(Errorf("%w: tick rate %d", k(), TickRate));
    if (OpeningBuildTicks == 0 || IntermissionTicks == 0 || MatchCapTicks == 0)
        return Fail(Errorf("%w: zero match timing", k()));
    if (AuthoredWaveCount != versusAuthoredWaves().size()) return Fail(Errorf("%w: authored wave count %d", k(), AuthoredWaveCount));
    if (StartingCurrency < 0 || StartingIntegrity <= 0) return Fail(Errorf("%w: starting resources", k()));
    if (KillBountyDivisor == 0) return Fail(Errorf("%w: zero kill-bounty divisor", k()));
    // 10000 BPS is the whole bonus, so the share may reach all of it but not exceed it, and a
    // share of zero is refused.
    if (AuthoredWaveBonusBPS == 0 || AuthoredWaveBonusBPS > 10000)
        return Fail(Errorf("%w: authored wave bonus %d BPS", k(), AuthoredWaveBonusBPS));
    if (WaveClearBonusBase < 0 || WaveClearBonusPerWave < 0) return Fail(Errorf("%w: negative wave-clear bonus", k()));
    if (SuddenDeathHealthStepBPS == 0 || SuddenDeathSpeedStepBPS == 0)
        return Fail(Errorf("%w: zero sudden-death scaling", k()));
    if (MaxTowersPerSeat == 0 || MaxTowersPerSeat > 100) return Fail(Errorf("%w: per-seat tower cap %d", k(), MaxTowersPerSeat));
    for (size_t i = 0; i < TowerRoster.size(); ++i) {
        const auto& id = TowerRoster[i];
        const data::TowerDef* def = data::GetTower(id);
        if (def == nullptr || def->IsHero) return Fail(Errorf("%w: invalid Core Set tower %q", k(), id));
        if (repeatsEarlier(TowerRoster, i)) return Fail(Errorf("%w: duplicate Core Set tower %q", k(), id));
        // The kit is built only to prove that it can be; the result is dropped. A skill tree edit
        // that breaks one roster tower's kit therefore makes the whole record invalid.
        ProductionVersusTowerKit kit;
        if (!ProductionVersusTowerKitFor(id, kit)) return Fail(Errorf("%w: invalid competitive tower kit for %q", k(), id));
    }
    return checkAuthoredWaves(ErrInvalidProductionVersusRules, "%w: invalid spawn %q in wave %d");
}

Result<void> ProductionVersusDirectorRules::Validate() const {
    const auto k = [] { return Error(ErrInvalidProductionVersusDirectorRules); };  // made only on failure
    if (Version != 1) return Fail(Errorf("%w: unsupported version %d", k(), Version));
    // The bounds also rule out a cap of 0, since the start must be at least 1 and no higher than
    // the cap.
    if (StartingSignal == 0 || StartingSignal > SignalCap) return Fail(Errorf("%w: starting Signal/cap", k()));
    if (SignalPerWave == 0 || SignalPerFiveWaves == 0) return Fail(Errorf("%w: zero wave Signal", k()));
    // The thresholds must be strictly ascending and above 0. ProductionVersusTier tests tier three
    // first, so with equal values tier two could never be returned, and a zero threshold would
    // remove tier one.
    if (TierTwoLifetimeSignal == 0 || TierTwoLifetimeSignal >= TierThreeLifetimeSignal)
        return Fail(Errorf("%w: tier thresholds", k()));
    // One seat may fill the whole queue but cannot be promised more room than the queue has.
    if (MaxQueuedPackets == 0 || MaxQueuedPacketsPerSeat == 0 || MaxQueuedPacketsPerSeat > MaxQueuedPackets)
        return Fail(Errorf("%w: packet queue bounds", k()));
    // A cost above SignalCap is refused, since a balance held to that cap could never pay it. The
    // FERMATA cost below follows the same rule.
    if (RushCost == 0 || RushCost > SignalCap || RushCooldownTicks == 0 || RushTelegraphTicks == 0)
        return Fail(Errorf("%w: RUSH contract", k()));
    if (RushEnemyCount == 0 || RushEnemyCount > 32) return Fail(Errorf("%w: RUSH enemy count", k()));
    // Only asks that the enemy exists. The versus spawn list applied to authored waves is not
    // consulted here.
    if (data::GetEnemy(RushEnemyID) == nullptr) return Fail(Errorf("%w: unknown RUSH enemy %q", k(), RushEnemyID));
    if (FermataCost == 0 || FermataCost > SignalCap || FermataCooldownTicks == 0)
        return Fail(Errorf("%w: FERMATA contract", k()));
    // The star upgrade must be present in the loaded data, so this check fails until that data is
    // there.
    if (FermataAbility != 5 || data::GetStarUpgrade("star_fm_1") == nullptr) return Fail(Errorf("%w: FERMATA ability", k()));
    return Ok();
}

// The sequence of writes defines the digest: moving, adding or dropping a field changes it for
// every record. Numbers are widened to 64 bits first, so changing a field's integer width alone
// leaves the digest as it was.
Digest VersusRulesHash(const VersusRules& r) {
    digestWriter w;
    for (uint64_t v : {uint64_t{r.Version}, uint64_t{r.TickRate}, uint64_t{r.InputDelayTicks},
                       uint64_t{r.DigestIntervalTicks}, uint64_t{r.OpeningBuildTicks}, uint64_t{r.IntermissionTicks},
                       uint64_t{r.MatchCapTicks}, uint64_t{r.AuthoredWaveCount}}) {
        w.u64(v);
    }
    w.i64(r.StartingCurrency);
    w.i64(r.StartingIntegrity);
    for (uint64_t v : {uint64_t{r.KillBountyPercent}, uint64_t{r.WaveStipendPercent}, uint64_t{r.SuddenDeathHealthStepBPS},
                       uint64_t{r.SuddenDeathSpeedStepBPS}, uint64_t{r.DisconnectGraceSeconds}, uint64_t{r.MaxUnackedTicks},
                       uint64_t{r.MaxInputBytesPerSeat}}) {
        w.u64(v);
    }
    for (const auto& id : r.CoreSet) w.text(id);
    return w.sum();
}

Digest ProductionVersusRulesHash(const ProductionVersusRules& r) {
    digestWriter w;
    w.raw("halcyon-warde/production-versus-rules/v2");
    // The zero byte ends the tag, which is written without a length. The tag makes the hashed
    // bytes start differently from those of VersusRulesHash.
    w.bytes.push_back('\0');
    for (uint64_t v : {uint64_t{r.Version}, uint64_t{r.TowerKitVersion}, uint64_t{r.TickRate}, uint64_t{r.OpeningBuildTicks},
                       uint64_t{r.IntermissionTicks}, uint64_t{r.MatchCapTicks}, uint64_t{r.AuthoredWaveCount}}) {
        w.u64(v);
    }
    w.i64(r.StartingCurrency);
    w.i64(r.StartingIntegrity);
    w.u64(r.KillBountyDivisor);
    w.u64(r.AuthoredWaveBonusBPS);
    w.i64(r.WaveClearBonusBase);
    w.i64(r.WaveClearBonusPerWave);
    w.u64(r.SuddenDeathHealthStepBPS);
    w.u64(r.SuddenDeathSpeedStepBPS);
    w.u64(r.MaxTowersPerSeat);
    for (const auto& id : r.TowerRoster) {
        w.text(id);
        ProductionVersusTowerKit kit;
        if (!ProductionVersusTowerKitFor(id, kit)) {
            // Stands in for the mode count when a tower has no valid kit. A valid kit has at least
            // one mode, so 0 cannot be confused with one, and the hash still covers the remaining
            // towers.
            w.u64(0);
            continue;
        }
        // The count tells how many mode pairs follow before the ultimate. Hashing the kit's IDs
        // means that a change in the skill data alters the digest even when the record itself is
        // unchanged.
        w.u64(kit.ModeCount);
        for (size_t m = 0; m < kit.ModeCount; ++m) {
            w.text(kit.ModeSkillIDs[m]);
            w.text(kit.ModeIDs[m]);
        }
        w.text(kit.UltimateSkillID);
    }
    return w.sum();
}

int ProductionVersusTier(const ProductionVersusDirectorRules& r, uint64_t lifetimeSignal) {
    // Must be tested before tier two, because a total that reaches the higher threshold also
    // passes the lower one. Reaching a threshold exactly is enough.
    if (lifetimeSignal >= r.TierThreeLifetimeSignal) return 3;
    if (lifetimeSignal >= r.TierTwoLifetimeSignal) return 2;
    return 1;
}

uint32_t ProductionVersusWaveSignal(const ProductionVersusDirectorRules& r, int64_t wave) {
    if (wave <= 0) return 0;
    // Wide arithmetic: a wave number past 2^32 must cap, not wrap below it.
    const uint64_t extra = static_cast<uint64_t>(wave / 5) * r.SignalPerFiveWaves;
    // The base is paid for each positive wave, and the extra grows by one step every fifth wave:
    // wave 4 adds none, waves 5 to 9 add one, wave 12 adds two.
    const uint64_t total = uint64_t{r.SignalPerWave} + extra;
    // The cap is applied before narrowing, so the cast cannot cut off high bits.
    return static_cast<uint32_t>(std::min<uint64_t>(total, r.SignalCap));
}

SuddenDeathMultipliers VersusSuddenDeathMultipliers(const VersusRules& r, int64_t wave) {
    // Takes the start from the record, not from the wave table, so a record that has not been
    // validated can shift where the scaling begins.
    return suddenDeath(wave, r.AuthoredWaveCount, r.SuddenDeathHealthStepBPS, r.SuddenDeathSpeedStepBPS);
}

SuddenDeathMultipliers ProductionVersusSuddenDeathMultipliers(const ProductionVersusRules& r, int64_t wave) {
    return suddenDeath(wave, r.AuthoredWaveCount, r.SuddenDeathHealthStepBPS, r.SuddenDeathSpeedStepBPS);
}

}  // namespace hw::versus
