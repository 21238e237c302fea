/*
 * Checks how XP and saved unlocks become a presentation, and what the reader and the ring
 * functions return. The first test runs a table of records through the conversion and then looks
 * at the on/off flags. The second reads through one object with career access and one without,
 * then compares ring colours and sizes. Ranks and texts are written out as literals, so a change
 * to the rank thresholds or the cosmetics table shows up here.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "internal/versus/present/career.hpp"

namespace hw::versus::present {
namespace {

save::VersusCareerProgress progress(int64_t xp, std::initializer_list<const char*> on) {
    save::VersusCareerProgress p;
    p.XP = xp;
    // The map is created even for an empty list, because the loop dereferences it. The "no unlock
    // map" case builds its record directly to leave it out.
    p.CosmeticUnlocks.emplace();
    for (const char* id : on) (*p.CosmeticUnlocks)[id] = true;
    return p;
}

TEST(VersusCareerPresentation, FromProgress) {
    struct Case {
        const char* name;
        save::VersusCareerProgress p;
        int rank;
        std::string frame, identity;
        uint8_t waveform;
    };
    // The first two cases hold the same unlock on either side of a rank limit: 999 XP is rank 1
    // and shows nothing, 1,000 XP is rank 2 and shows the insignia. In the "every part" case both
    // waveforms are on, and 5 is expected because dual phase stands later in the table.
    const Case cases[] = {
        {"999 XP", progress(999, {"loadout_delta"}), 1, "", "", 0},
        {"1,000 XP", progress(1000, {"loadout_delta"}), 2, "", "\xCE\x94 DELTA", 0},
        {"mirror master below its rank", progress(29000, {"arena_mirror_master"}), 14, "", "", 0},
        {"highest frame wins", progress(40000, {"arena_resonant", "arena_mirror_master"}), 15, "MIRROR MASTER",
         "MIRROR MASTER FRAME", 0},
        {"insignia and title", progress(40000, {"loadout_delta", "title_signal_runner"}), 15, "",
         "\xCE\x94 DELTA // SIGNAL RUNNER", 0},
        {"every part", progress(40000, {"loadout_delta", "banner_countermeasure", "title_zizidu_architect",
                                        "arena_sudden_death", "waveform_phase", "waveform_dual_phase"}),
         15, "SUDDEN DEATH", "\xCE\x94 DELTA // COUNTERMEASURE // ZIZIDU ARCHITECT // SUDDEN DEATH FRAME", 5},
        {"no unlock map", save::VersusCareerProgress{.XP = 3600}, 4, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = versusCareerPresentationFromProgress(c.p);
        EXPECT_EQ(r.rank, c.rank);
        EXPECT_EQ(r.frame, c.frame);
        EXPECT_EQ(r.identityLabel(), c.identity);
        EXPECT_EQ(r.waveform, c.waveform);
    }
    // A key that is present but false must count as locked; the two flags left on show that the
    // rest of the record still works.
    auto flags = progress(40000, {"deploy_echo", "ultimate_prismatic", "announcer_zizidu"});
    (*flags.CosmeticUnlocks)["deploy_echo"] = false;
    const auto r = versusCareerPresentationFromProgress(flags);
    EXPECT_FALSE(r.deployEcho);
    EXPECT_TRUE(r.prismaticUltimate);
    EXPECT_TRUE(r.ziziduVerdictGlow);
}

struct careerSave : versusCareerProgressReader {
    save::VersusCareerProgress GetVersusCareerProgress() const override { return progress(5200, {"arena_resonant"}); }
};
// The virtual destructor makes the type polymorphic, which the reader's dynamic_cast needs in
// order to compile.
struct plainSave {
    virtual ~plainSave() = default;
};

TEST(VersusCareerPresentation, ReaderAndRings) {
    const careerSave withCareer;
    const plainSave without;
    EXPECT_EQ(readVersusCareerPresentation(&withCareer).frame, "RESONANT");
    const auto none = readVersusCareerPresentation(&without);
    // The fallback sets rank 1 itself; a default presentation has rank 0.
    EXPECT_EQ(none.rank, 1);
    EXPECT_TRUE(none.identity.empty());

    versusCareerPresentation p;
    const rgba glow{10, 20, 30, 255};
    // With no frame the glow's colour is used, and its alpha of 255 becomes 210.
    auto echo = versusCareerDeploymentEchoRings(p, glow);
    EXPECT_EQ(echo[0].Color, (rgba{10, 20, 30, 210}));
    EXPECT_EQ(echo[1].SizeMult, 4.1);
    // Setting the frame by hand is enough, since the accent is looked up on each call.
    p.frame = "RESONANT";
    echo = versusCareerDeploymentEchoRings(p, glow);
    EXPECT_EQ(echo[1].Color, (rgba{255, 150, 0, 135}));
    const auto flare = versusCareerUltimateFlareRings();
    EXPECT_EQ(flare[2].Color, (rgba{255, 255, 0, 140}));
    EXPECT_EQ(flare[1].SizeMult, 3.9);
}

}  // namespace
}  // namespace hw::versus::present
