/*
 * Checks the story texts: briefings, stage and boss intros, defeat lines, hero lines and the
 * ability onboarding hints. The tests cover three things: which lookup answers for which stage, in
 * what order the whole story is listed, and how a briefing's placeholders are filled in for the
 * chosen hero. Some sweep whole tables for label form, text length and distinct ids, so a new row
 * is checked without a test of its own. They depend on the set-up having filled the tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "internal/data/aria_onboarding.hpp"
#include "internal/data/data.hpp"
#include "internal/data/hero_narrative.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/narrative.hpp"

namespace hw::data {
namespace {

class Narrative : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

TEST_F(Narrative, Lookups) {
    EXPECT_EQ(GetDefeatText(0)->ID, "defeat_early");
    // Stages 44 and 45 sit on either side of the switch from the early to the late defeat text.
    EXPECT_EQ(GetDefeatText(44)->ID, "defeat_early");
    EXPECT_EQ(GetDefeatText(45)->ID, "defeat_late");
    EXPECT_EQ(GetDefeatText(75)->ID, "defeat_late");
    // Stage 12 has a briefing but no intro, stage 3 an intro but no briefing, and past stage 75
    // both lookups give null.
    EXPECT_NE(GetBriefing(12), nullptr);
    EXPECT_EQ(GetStageIntro(12), nullptr);
    EXPECT_EQ(GetBriefing(3), nullptr);
    EXPECT_NE(GetStageIntro(3), nullptr);
    EXPECT_NE(GetBriefing(75), nullptr);
    EXPECT_EQ(GetStageIntro(75), nullptr);
    EXPECT_EQ(GetBriefing(76), nullptr);
    EXPECT_EQ(GetStageIntro(76), nullptr);
    EXPECT_EQ(GetBriefing(1)->Label, "STAGE 1: GRID ALPHA");
    for (int64_t s = 1; s <= 15; ++s) {
        // Stages 1 and 2 have both kinds of text. The briefing wins here, and the intro is checked
        // only where no briefing exists.
        const Transmission* t = GetBriefing(s) ? GetBriefing(s) : GetStageIntro(s);
        ASSERT_NE(t, nullptr) << s;
        std::string name = GetLevel(s).Name;
        // toupper is defined only for unsigned char values and EOF, so the cast keeps a negative
        // char from reaching it.
        for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(t->Label, "STAGE " + std::to_string(s) + ": " + name);
    }
    EXPECT_EQ(GetBossIntro("boss_helix7")->Label, "BOSS: HELIX-7");
    EXPECT_EQ(GetBossDefeat("boss_helix7")->Label, "BOSS DEFEATED: HELIX-7");
    EXPECT_EQ(GetBossIntro("boss_titanx")->ID, "boss_intro_titanx");
    EXPECT_EQ(GetOmegaPhase(2)->Emotion, AriaEmotion::Resolute);
    // Valid track numbers run from 1 to 17; the neighbours 0 and 18 give an empty text.
    EXPECT_EQ(GetMusicDescription(0), "");
    EXPECT_EQ(GetMusicDescription(18), "");
    for (int64_t t = 1; t <= 17; ++t) {
        auto d = GetMusicDescription(t);
        EXPECT_GE(d.size(), 56u) << t;
        EXPECT_LE(d.size(), 95u) << t;
    }
    ASSERT_EQ(RepriseActivationLines().size(), 4u);
    EXPECT_EQ(RepriseActivationLines()[3]->ID, "reprise_activate_3");
    EXPECT_NE(GetOverlayTransmission("tutorial_place")->Text.find("[PLACE_ACTION]"), std::string::npos);
    EXPECT_EQ(GetOverlayTransmission("boss_helix7_mitosis_1")->Label, "HELIX-7: MITOSIS");
    EXPECT_EQ(TransmissionDiscoveryCapacity(), 184);
}

TEST_F(Narrative, CrescendoAndRepriseLabelsNameTheMomentInOneOrTwoWords) {
    const auto& t = narrativeTables();
    struct family {
        const std::map<std::string, Transmission, std::less<>>* rows;
        std::string prefix;
    };
    for (const family& f : {family{&t.crescendo, "CRESCENDO: "}, family{&t.reprise, "REPRISE: "}}) {
        for (const auto& [id, r] : *f.rows) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a starts-with test.
            ASSERT_EQ(r.Label.rfind(f.prefix, 0), 0u) << id;
            const std::string words = r.Label.substr(f.prefix.size());
            const auto blanks = std::count(words.begin(), words.end(), ' ');
            EXPECT_FALSE(words.empty()) << id;
            // One blank separates two words, so at most one blank means at most two words.
            EXPECT_LE(blanks, 1) << id << ": " << r.Label;
        }
    }
}

TEST_F(Narrative, StoryOrder) {
    auto all = AllTransmissions();
    ASSERT_EQ(all.size(), 98u);
    const char* head[] = {"briefing_1", "intro_1", "briefing_2", "intro_2", "intro_3"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(all[i]->ID, head[i]);
    const char* tail[] = {"briefing_75",   "boss_intro_omegacore", "boss_defeat_omegacore", "omega_phase_1",
                          "omega_phase_2", "victory_75",           "defeat_early",          "defeat_late",
                          "upgrades_tab_intro", "aria_ability_first_unlock"};
    // The tail is addressed from the end: with 98 entries, i = 0 reads index 88 and i = 9 reads
    // index 97.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(all[all.size() - 10 + i]->ID, tail[i]);
    // Writing the bound as i + 2 < size keeps the two look-ahead reads inside the list and avoids
    // subtracting from an unsigned size.
    for (size_t i = 0; i + 2 < all.size(); ++i) {
        if (all[i]->ID == "briefing_15") {
            EXPECT_EQ(all[i + 1]->ID, "boss_intro_helix7");
            EXPECT_EQ(all[i + 2]->ID, "boss_defeat_helix7");
        }
    }
    // A second call must list the same entries in the same order.
    EXPECT_EQ(AllTransmissions(), all);
}

TEST_F(Narrative, IdentifiersAreDistinctAndPlaceholdersWhereAllowed) {
    const auto& t = narrativeTables();
    std::set<std::string> ids;
    auto add = [&](const Transmission& r) {
        // insert reports false for an id it already holds, so a duplicate anywhere among the
        // tables fails here with its name.
        EXPECT_TRUE(ids.insert(r.ID).second) << r.ID;
        EXPECT_GE(r.Text.size(), 35u) << r.ID;
        EXPECT_LE(r.Text.size(), 1500u) << r.ID;
        bool countervoice = r.Text.find("[HERO_COUNTERVOICE]") != std::string::npos;
        // The closing bracket matters: "[HERO]" does not match inside "[HERO_COUNTERVOICE]", so
        // the two placeholders are told apart.
        bool hero = r.Text.find("[HERO]") != std::string::npos;
        bool countervoiceStage = r.Type == TransmissionType::Briefing && (r.Stage == 52 || r.Stage == 60 || r.Stage == 75);
        bool heroStage = r.Type == TransmissionType::Briefing && (r.Stage == 61 || r.Stage == 66);
        // Equality checks both directions: a listed stage without its placeholder fails, and so
        // does a placeholder in any other text.
        EXPECT_EQ(countervoice, countervoiceStage) << r.ID;
        EXPECT_EQ(hero, heroStage) << r.ID;
    };
    // A braced list in a range-for needs one element type, so only maps of the same type can share
    // a loop.
    for (const auto* m : {&t.briefings, &t.intros, &t.phases, &t.defeats})
        for (const auto& [k, r] : *m) add(r);
    for (const auto* m : {&t.bossIntros, &t.bossDefeats, &t.crescendo, &t.reprise, &t.overlays})
        for (const auto& [k, r] : *m) add(r);
    add(Victory75());
    add(UpgradesTabIntro());
    add(AriaAbilityFirstUnlock());
    EXPECT_EQ(t.intros.size(), 66u);
    EXPECT_EQ(t.overlays.size(), 48u);
    // These ids belong to no transmission and must stay free of clashes with one.
    for (const char* marker : {"aria_unlock_1", "reprise_intro_complete", "crescendo_choice_yes", "crescendo_choice_no"})
        EXPECT_FALSE(ids.contains(marker));
}

TEST_F(Narrative, RenderBriefingForHero) {
    EXPECT_EQ(RenderBriefingForHero(nullptr, "hero_adagio"), "");
    for (int64_t s : {52, 60, 75}) {
        SCOPED_TRACE(s);
        const Transmission* b = GetBriefing(s);
        std::string line(GetHeroNarrative(countervoiceContextForStage(s), "hero_adagio"));
        ASSERT_FALSE(line.empty());
        std::string r = RenderBriefingForHero(b, "hero_adagio");
        // The hero's line has to stand as a paragraph of its own, with a blank line on either
        // side.
        EXPECT_NE(r.find("\n\n" + line + "\n\n"), std::string::npos);
        for (const char* hero : {"", "pulse"}) {
            std::string bare = RenderBriefingForHero(b, hero);
            EXPECT_EQ(bare.find("[HERO_COUNTERVOICE]"), std::string::npos);
            EXPECT_EQ(bare.find("\n\n\n"), std::string::npos);
            std::string want = b->Text;
            // Without a hero line, the placeholder goes together with the two newlines before it.
            // Removing the placeholder alone would leave four newlines in a row.
            want.erase(want.find("\n\n[HERO_COUNTERVOICE]"), std::string("\n\n[HERO_COUNTERVOICE]").size());
            EXPECT_EQ(bare, want);
        }
    }
    for (int64_t s : {61, 66}) {
        std::string o = RenderBriefingForHero(GetBriefing(s), "hero_overture");
        EXPECT_NE(o.find("OVERTURE: "), std::string::npos);
        EXPECT_EQ(o.find("[HERO]"), std::string::npos);
        // With no hero, or an unknown one, the [HERO] slot falls back to DOCTRINE.
        EXPECT_NE(RenderBriefingForHero(GetBriefing(s), "").find("DOCTRINE: "), std::string::npos);
        EXPECT_NE(RenderBriefingForHero(GetBriefing(s), "nobody").find("DOCTRINE: "), std::string::npos);
    }
    Transmission odd{"x", TransmissionType::Briefing, 10, "L", "One.\n\n[HERO_COUNTERVOICE]\n\nTwo.", AriaEmotion::Greeting};
    // Stage 10 is not a countervoice stage, so even a real hero gets no line there, and the
    // placeholder is cut out without leaving a gap.
    EXPECT_EQ(RenderBriefingForHero(&odd, "hero_adagio"), "One.\n\nTwo.");
    EXPECT_EQ(RenderBriefingForHero(GetStageIntro(3), "hero_adagio"), GetStageIntro(3)->Text);
    EXPECT_EQ(GetHeroPickQuote("pulse"), "");
}

TEST_F(Narrative, HeroLines) {
    const char* heroes[] = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony"};
    std::string opening;
    for (const char* h : heroes) {
        SCOPED_TRACE(h);
        auto a = GetHeroAlreadySelectedBriefing(h);
        EXPECT_GE(a.size(), 188u);
        EXPECT_LE(a.size(), 216u);
        // Cuts after the second ". ": for "A. B. C" the matches are at 1 and 4, so the first 6
        // characters, "A. B. ", are kept.
        std::string two(a.substr(0, a.find(". ", a.find(". ") + 2) + 2));
        // The first hero sets the reference, and the other four must open with the same two
        // sentences.
        if (opening.empty()) opening = two;
        EXPECT_EQ(two, opening);
        EXPECT_NE(GetHeroShowcaseConfirm(h).find("HEROES tab"), std::string::npos);
        EXPECT_FALSE(GetHeroPickQuote(h).empty());
        EXPECT_FALSE(GetHeroPickConfirm(h).empty());
        std::string label = HeroCountervoiceLabel(h);
        std::string v52(GetHeroNarrative("countervoice_52", h));
        // Three newlines make four lines.
        EXPECT_EQ(std::count(v52.begin(), v52.end(), '\n'), 3);
        EXPECT_EQ(v52.rfind(label + ": ", 0), 0u);
        std::string v75(GetHeroNarrative("countervoice_75", h));
        EXPECT_EQ(v75.rfind(label + ": ", 0), 0u);
    }
    EXPECT_EQ(HeroCountervoiceLabel("hero_overture"), "OVERTURE");
    EXPECT_EQ(HeroCountervoiceLabel("pulse"), "DOCTRINE");
}

TEST_F(Narrative, AriaOnboarding) {
    using A = ARIAAbilityType;
    EXPECT_EQ(GetARIAOnboarding(A::Reprise), nullptr);
    EXPECT_EQ(GetARIAOnboarding(A::None), nullptr);
    for (A t : {A::DaCapo, A::Dissonance, A::Fortissimo, A::Fermata, A::Sforzando}) {
        const ARIAOnboardingDef* d = GetARIAOnboarding(t);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->AbilityType, t);
        auto count = [](const std::string& s) {
            size_t n = 0;
            // Resuming two characters on skips the marker just found; resuming at the same place
            // would never end.
            for (size_t at = s.find("%s"); at != std::string::npos; at = s.find("%s", at + 2)) ++n;
            return n;
        };
        // The number of %s slots is fixed per text, two on desktop and one on phone, so whoever
        // fills them can pass a fixed number of arguments.
        EXPECT_EQ(count(d->DesktopUnlockHint), 2u);
        EXPECT_EQ(count(d->PhoneUnlockHint), 1u);
    }
    EXPECT_EQ(GetARIAOnboarding(A::Fermata)->DesktopUnlockHint.find("click "), std::string::npos);
    EXPECT_EQ(ARIAAbilityUnlockSeenID(A::Reprise), "aria_unlock_4");
    // Values outside the known abilities, 7 and -1 here, fall back to number 0.
    EXPECT_EQ(ARIAAbilityUnlockSeenID(static_cast<A>(7)), "aria_unlock_0");
    EXPECT_EQ(ARIAAbilityUnlockSeenID(static_cast<A>(-1)), "aria_unlock_0");
    EXPECT_EQ(ARIAAbilityUsedSeenID(A::Sforzando), "aria_used_6");
}

}  // namespace
}  // namespace hw::data
