/*
 * Exercises the three rule records through their validation, their digests and the small tier,
 * Signal and sudden-death formulas. The refusal tests feed tables of single edits to checkRules,
 * which applies each one to a fresh copy of the defaults and compares the exact error text. Two
 * pinned digests tie the default records to values computed outside C++, while the last test
 * checks that edits and swaps move a digest away from its default. The fixture loads the game data
 * before any of this runs.
 */
#include "internal/versusrules/rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "internal/data/data.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::versus {
namespace {

// Computed by testdata/rules_digest.py from the field lists and the skill
// rows, independently of this package.
constexpr const char* pinnedVersusRulesHash = "de60e957d3d53bde537df894b68c2d64c26bbe270ad812b76c5f837106d5b169";
// This value also moves when the competitive kits or their skill rows change, even if no field of
// the record does.
constexpr const char* pinnedProductionHash = "08cff4dba9336c82a9c36fc770e897dffb14aa63bc37d046bf8f1a681f93ad02";

// Lowercase with the high nibble first, so a 32-byte digest gives 64 characters that compare
// directly with the pinned strings: byte 0xde becomes "de".
std::string hex(const Digest& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

// The data tables are loaded once for the suite, ahead of its first test, because the production
// digest reads the skill table. A new test that hashes production rules belongs on this fixture
// too.
class VersusRulesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusRulesTest, DefaultsValidateAndDigestsMatchTheIndependentScript) {
    EXPECT_TRUE(DefaultVersusRules().Validate());
    EXPECT_TRUE(DefaultProductionVersusRules().Validate());
    EXPECT_TRUE(DefaultProductionVersusDirectorRules().Validate());
    EXPECT_EQ(hex(VersusRulesHash(DefaultVersusRules())), pinnedVersusRulesHash);
    EXPECT_EQ(hex(ProductionVersusRulesHash(DefaultProductionVersusRules())), pinnedProductionHash);
}

// Each case changes the default record; an empty text means it stays valid.
template <class R>
struct ruleCase {
    std::function<void(R&)> change;
    // Holds only the part after the error kind's name and the ": " separator; checkRules adds that
    // prefix itself.
    std::string text;
};

template <class R>
void checkRules(const R& defaults, const ErrorCode& kind, std::initializer_list<ruleCase<R>> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh copy for each case keeps an earlier edit from tripping a rule in a later one.
        R r = defaults;
        c.change(r);
        auto v = r.Validate();
        if (c.text.empty()) {
            EXPECT_TRUE(v);
            continue;
        }
        // This must be the ASSERT form: it leaves checkRules when validation unexpectedly
        // succeeds, so error() is not read from a success. The remaining cases of that table are
        // then skipped.
        ASSERT_FALSE(v);
        EXPECT_TRUE(v.error().Is(kind));
        // Comparing the whole message shows which rule fired. Checking the kind alone would also
        // pass if a different rule refused the record.
        EXPECT_EQ(v.error().Message(), std::string(kind.Name) + ": " + c.text);
    }
}

// The economy cases turn on the sum of the two percentages: 30 + 75 = 105 is refused, while 100 +
// 0 = 100 is accepted. The duplicate case works because "beam" already sits at index 1.
TEST_F(VersusRulesTest, VersusRulesRefuseInOrder) {
    checkRules<VersusRules>(DefaultVersusRules(), ErrInvalidVersusRules, {
        {[](VersusRules& r) { r.Version = 0; }, "zero version"},
        {[](VersusRules& r) { r.TickRate = 30; }, "tick rate 30"},
        {[](VersusRules& r) { r.DigestIntervalTicks = 0; }, "zero network cadence"},
        {[](VersusRules& r) { r.MatchCapTicks = 0; }, "zero match timing"},
        {[](VersusRules& r) { r.AuthoredWaveCount = 14; }, "authored wave count 14"},
        {[](VersusRules& r) { r.StartingIntegrity = 0; }, "starting resources"},
        {[](VersusRules& r) { r.KillBountyPercent = 30; }, "economy split"},
        {[](VersusRules& r) { r.KillBountyPercent = 100, r.WaveStipendPercent = 0; }, ""},
        {[](VersusRules& r) { r.SuddenDeathSpeedStepBPS = 0; }, "sudden-death scaling"},
        {[](VersusRules& r) { r.MaxInputBytesPerSeat = 0; }, "recovery or input limits"},
        {[](VersusRules& r) { r.CoreSet[3] = "nope"; }, "unknown Core Set tower \"nope\""},
        {[](VersusRules& r) { r.CoreSet[5] = "beam"; }, "duplicate Core Set tower \"beam\""},
        // Both rules fail: the earlier one decides.
        {[](VersusRules& r) { r.TickRate = 30, r.KillBountyPercent = 30; }, "tick rate 30"},
    });
}

// Limits are tested on both sides: 10000 BPS and 100 towers pass, 10001 and 101 fail.
TEST_F(VersusRulesTest, ProductionRulesRefuseInOrder) {
    checkRules<ProductionVersusRules>(DefaultProductionVersusRules(), ErrInvalidProductionVersusRules, {
        {[](ProductionVersusRules& r) { r.Version = 1; }, "unsupported version 1"},
        {[](ProductionVersusRules& r) { r.TowerKitVersion = 2; }, "unsupported tower kit version 2"},
        {[](ProductionVersusRules& r) { r.KillBountyDivisor = 0; }, "zero kill-bounty divisor"},
        {[](ProductionVersusRules& r) { r.AuthoredWaveBonusBPS = 10000; }, ""},
        {[](ProductionVersusRules& r) { r.AuthoredWaveBonusBPS = 10001; }, "authored wave bonus 10001 BPS"},
        {[](ProductionVersusRules& r) { r.WaveClearBonusPerWave = -1; }, "negative wave-clear bonus"},
        {[](ProductionVersusRules& r) { r.SuddenDeathHealthStepBPS = 0; }, "zero sudden-death scaling"},
        {[](ProductionVersusRules& r) { r.MaxTowersPerSeat = 100; }, ""},
        {[](ProductionVersusRules& r) { r.MaxTowersPerSeat = 101; }, "per-seat tower cap 101"},
        {[](ProductionVersusRules& r) { r.TowerRoster[4] = "hero_adagio"; }, "invalid Core Set tower \"hero_adagio\""},
        {[](ProductionVersusRules& r) { r.TowerRoster[9] = "pulse"; }, "duplicate Core Set tower \"pulse\""},
    });
}

// Several cases depend on other default fields. 251 is one above the SignalCap of 250, 360 makes
// tier two equal to tier three, and 9 packets per seat exceeds the total queue of 8. Changing
// those defaults means revisiting these numbers.
TEST_F(VersusRulesTest, DirectorRulesRefuseInOrder) {
    checkRules<ProductionVersusDirectorRules>(DefaultProductionVersusDirectorRules(), ErrInvalidProductionVersusDirectorRules, {
        {[](ProductionVersusDirectorRules& r) { r.Version = 2; }, "unsupported version 2"},
        {[](ProductionVersusDirectorRules& r) { r.StartingSignal = 251; }, "starting Signal/cap"},
        {[](ProductionVersusDirectorRules& r) { r.SignalPerFiveWaves = 0; }, "zero wave Signal"},
        {[](ProductionVersusDirectorRules& r) { r.TierTwoLifetimeSignal = 360; }, "tier thresholds"},
        {[](ProductionVersusDirectorRules& r) { r.MaxQueuedPacketsPerSeat = 9; }, "packet queue bounds"},
        {[](ProductionVersusDirectorRules& r) { r.RushTelegraphTicks = 0; }, "RUSH contract"},
        {[](ProductionVersusDirectorRules& r) { r.RushEnemyCount = 33; }, "RUSH enemy count"},
        {[](ProductionVersusDirectorRules& r) { r.RushEnemyCount = 32; }, ""},
        {[](ProductionVersusDirectorRules& r) { r.RushEnemyID = "ghost"; }, "unknown RUSH enemy \"ghost\""},
        {[](ProductionVersusDirectorRules& r) { r.FermataCost = 251; }, "FERMATA contract"},
        {[](ProductionVersusDirectorRules& r) { r.FermataAbility = 4; }, "FERMATA ability"},
    });
}

TEST_F(VersusRulesTest, TierWaveSignalAndSuddenDeath) {
    const auto d = DefaultProductionVersusDirectorRules();
    // Thresholds are inclusive: 139 stays in tier 1, while exactly 140 reaches tier 2.
    EXPECT_EQ(ProductionVersusTier(d, 139), 1);
    EXPECT_EQ(ProductionVersusTier(d, 140), 2);
    EXPECT_EQ(ProductionVersusTier(d, 360), 3);
    // The award is 35 plus 5 for each full five waves: wave 49 gives 35 + 9 * 5 = 80, and wave
    // 1000 would give 1035 but stops at 250. For INT64_MAX the uncapped sum does not fit in
    // int64_t, so the cap has to hold without forming it there.
    const std::pair<int64_t, uint32_t> signal[] = {{0, 0}, {-4, 0}, {1, 35}, {5, 40}, {49, 80}, {1000, 250},
                                                   {INT64_MAX, 250}};
    for (auto [wave, want] : signal) EXPECT_EQ(ProductionVersusWaveSignal(d, wave), want) << wave;

    // Scaling starts after authored wave 15 and is linear, not compounded: wave 20 is five steps,
    // so health is 1 + 5 * 0.12 = 1.6 and speed 1 + 5 * 0.05 = 1.25. Earlier waves stay at 1 and
    // do not drop below it.
    const struct {
        int64_t wave;
        double health, speed;
    } sd[] = {{15, 1, 1}, {3, 1, 1}, {16, 1.12, 1.05}, {20, 1.6, 1.25}};
    for (const auto& c : sd) {
        auto m = VersusSuddenDeathMultipliers(DefaultVersusRules(), c.wave);
        EXPECT_DOUBLE_EQ(m.Health, c.health) << c.wave;
        EXPECT_DOUBLE_EQ(m.Speed, c.speed) << c.wave;
        // The same expectations serve both records because their defaults share the wave count and
        // both step sizes.
        auto p = ProductionVersusSuddenDeathMultipliers(DefaultProductionVersusRules(), c.wave);
        EXPECT_DOUBLE_EQ(p.Health, c.health);
        EXPECT_DOUBLE_EQ(p.Speed, c.speed);
    }
}

// Records are hashed here without being validated first, so an edit need not be a playable rule
// set. The swaps keep the same towers and change only their positions, which shows that order is
// part of the digest.
TEST_F(VersusRulesTest, EveryFieldAndOrderChangesTheDigests) {
    const Digest base = VersusRulesHash(DefaultVersusRules());
    const std::function<void(VersusRules&)> changes[] = {
        [](VersusRules& r) { r.Version = 2; },
        [](VersusRules& r) { r.InputDelayTicks = 5; },
        [](VersusRules& r) { r.StartingCurrency = -1; },
        [](VersusRules& r) { r.MaxInputBytesPerSeat = 1; },
        [](VersusRules& r) { r.CoreSet[7] = "tesla"; },
        [](VersusRules& r) { std::swap(r.CoreSet[0], r.CoreSet[1]); },
    };
    for (const auto& c : changes) {
        VersusRules r = DefaultVersusRules();
        c(r);
        EXPECT_NE(VersusRulesHash(r), base);
    }
    const Digest prod = ProductionVersusRulesHash(DefaultProductionVersusRules());
    const std::function<void(ProductionVersusRules&)> prodChanges[] = {
        [](ProductionVersusRules& r) { r.WaveClearBonusBase = 1; },
        [](ProductionVersusRules& r) { r.MaxTowersPerSeat = 47; },
        [](ProductionVersusRules& r) { r.TowerRoster[15] = "hero_overture"; },  // no kit: a zero count
        [](ProductionVersusRules& r) { std::swap(r.TowerRoster[14], r.TowerRoster[15]); },
    };
    for (const auto& c : prodChanges) {
        ProductionVersusRules r = DefaultProductionVersusRules();
        c(r);
        EXPECT_NE(ProductionVersusRulesHash(r), prod);
    }
}

}  // namespace
}  // namespace hw::versus
