/*
 * Checks the dialogue rules from outside through the public functions: how many lines a pick can
 * reach, when it consumes a draw, and whether the tables keep their size, order and indexing. The
 * first test feeds PickDialogue from prepared tapes, and the second reads the tables directly.
 * Adding or removing lines usually means updating the counts here too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "internal/data/random_source.hpp"
#include "internal/rogue/dialogue.hpp"

namespace hw::rogue {
namespace {

using T = DialogueTrigger;

// The distinct lines a pick can return, by replaying every index below 32.
std::set<std::string_view> candidates(T trigger, int64_t archetype, int64_t act) {
    // A set, so the size counts distinct texts; two candidates with the same wording would count
    // once.
    std::set<std::string_view> out;
    for (int64_t i = 0; i < 32; ++i) {
        // A new tape for each i, since a pick uses up a draw. The shift places i above the low 32
        // bits.
        data::TapeSource t({i << 32});
        out.insert(PickDialogue(trigger, ArchetypeID(archetype), act, t));
    }
    return out;
}

TEST(RogueDialogue, CandidatesPerTrigger) {
    struct Case {
        const char* name;
        T trigger;
        int64_t archetype, act;
        size_t want;
    };
    // Each count is the general matches plus the archetype's own: "adagio start" is 3 general, 1
    // for ADAGIO in any act and 1 for act 0, making 5.
    const Case cases[] = {
        {"adagio start", T::TriggerRunStart, 1, 0, 5},      {"new act 3", T::TriggerNewAct, 0, 3, 3},
        {"new act 1", T::TriggerNewAct, 2, 1, 4},           {"shop rich", T::TriggerShopRich, 4, 2, 2},
        {"combat act 2", T::TriggerCombat, 3, 2, 2},        {"relic", T::TriggerRelic, 0, 3, 3},
        {"final boss", T::TriggerFinalBoss, 2, 3, 4},       {"boss ahead", T::TriggerBossAhead, 1, 1, 4},
        {"unknown archetype", T::TriggerRunStart, 7, 0, 3}, {"act outside", T::TriggerEliteDown, 0, 9, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(candidates(c.trigger, c.archetype, c.act).size(), c.want) << c.name;

    // No match: the empty text and no draw.
    data::TapeSource t({1, 2, 3});
    // Combat has no general lines and archetype 7 has no block, so nothing matches.
    EXPECT_EQ(PickDialogue(T::TriggerCombat, ArchetypeID(7), 0, t), "");
    EXPECT_EQ(t.Draws(), 0);
    EXPECT_FALSE(PickDialogue(T::TriggerVictory, ArchetypeID::OVERTURE, 0, t).empty());
    EXPECT_EQ(t.Draws(), 1);
}

TEST(RogueDialogue, TableShapeAndQuotedLines) {
    auto lines = DialogueLines();
    // Fatal on failure, because the block check below indexes up to 193.
    ASSERT_EQ(lines.size(), 235u);
    for (const auto& l : lines) EXPECT_TRUE(l.Text.size() >= 28 && l.Text.size() <= 98) << l.Text;
    auto has = [&](T trigger, int64_t arch, int64_t act, std::string_view text) {
        for (const auto& l : lines)
            if (l.Trigger == trigger && l.Archetype == arch && l.Act == act && l.Text == text) return true;
        return false;
    };
    EXPECT_TRUE(has(T::TriggerRunStart, -1, -1, "There you are. The reconstruction's ready when you are."));
    EXPECT_TRUE(
        has(T::TriggerFinalBoss, -1, -1, "Final sector, Conductor. I'd like to see the other side of this with you."));
    EXPECT_TRUE(has(T::TriggerEliteDown, 2, 1, "Clean hit. I do enjoy those."));
    EXPECT_TRUE(has(T::TriggerRunStart, 3, -1, "CRESCENDO. A small beginning. Give it room."));
    // The archetype blocks follow the general lines in the order ADAGIO, CACOPHONY,
    // CRESCENDO, OVERTURE, STACCATO.
    const int64_t blockOrder[5] = {1, 4, 3, 0, 2};
    for (size_t b = 0; b < 5; ++b) EXPECT_EQ(lines[25 + 42 * b].Archetype, blockOrder[b]);

    for (int64_t a = 0; a < 5; ++a) {
        const RogueBriefing* br = &ArchetypeBriefings()[size_t(a)];
        EXPECT_EQ(br, ArchetypeBriefing(ArchetypeID(a)));
        // ArchetypeBriefing goes by position, so the row's own tag must equal its index.
        EXPECT_EQ(int64_t(br->Archetype), a);
        std::string body(br->Body);
        size_t paragraphs = 1;
        // Counts separators, stepping over both newlines: three make four paragraphs. The framing
        // text has five and is outside this loop.
        for (size_t p = body.find("\n\n"); p != std::string::npos; p = body.find("\n\n", p + 2)) ++paragraphs;
        EXPECT_EQ(paragraphs, 4u) << br->Title;
        for (int64_t act = 0; act < 4; ++act) {
            std::string_view l = ArchetypeActLines()[size_t(a)][size_t(act)];
            EXPECT_EQ(l, ArchetypeActLine(ArchetypeID(a), act));
            EXPECT_TRUE(l.size() >= 49 && l.size() <= 90) << l;
            if (act == 3) { EXPECT_TRUE(l.starts_with("Final sector.")) << l; }
        }
    }
    EXPECT_EQ(ArchetypeBriefing(ArchetypeID(5)), nullptr);
    EXPECT_EQ(ArchetypeBriefing(ArchetypeID::ADAGIO)->Title, "ADAGIO: Study");
    EXPECT_EQ(FramingBriefing().Title, "ROGUE PROTOCOL: Disclosure");
    EXPECT_EQ(ArchetypeActLine(ArchetypeID::OVERTURE, 0),
              "First sector. I want to rush it. Let's choose where before I get carried away.");
    // Act 4 is the first value past the four columns.
    EXPECT_TRUE(ArchetypeActLine(ArchetypeID::OVERTURE, 4).empty());
}

}  // namespace
}  // namespace hw::rogue
