#pragma once

// The run's narrative content: the archetype briefings, the act lines and
// ARIA's dialogue lines with the one rule that picks a line.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

enum class DialogueTrigger : int64_t {
    TriggerRunStart = 0,
    TriggerBossAhead = 1,
    TriggerLowLives = 2,
    TriggerShopRich = 3,
    TriggerEliteDown = 4,
    TriggerFinalBoss = 5,
    TriggerNewAct = 6,
    TriggerShopLean = 7,
    TriggerCombat = 8,
    TriggerRelic = 9,
    TriggerMutation = 10,
    TriggerVictory = 11,
    TriggerDefeat = 12,
};

struct DialogueLine {
    DialogueTrigger Trigger;
    std::string_view Text;
    int64_t Archetype;  // -1 for any
    int64_t Act;        // -1 for any
};

struct RogueBriefing {
    ArchetypeID Archetype;
    std::string_view Title;
    std::string_view Body;  // paragraphs separated by an empty line
};

// All 235 lines in table order.
std::span<const DialogueLine> DialogueLines();
// Every archetype's briefing and its four act lines, indexed by ArchetypeID.
std::span<const RogueBriefing, 5> ArchetypeBriefings();
std::span<const std::array<std::string_view, 4>, 5> ArchetypeActLines();
// The archetype's run-start briefing; null outside 0..4.
const RogueBriefing* ArchetypeBriefing(ArchetypeID a);
// Shown before the first draft to a player who has not seen it.
const RogueBriefing& FramingBriefing();
// The line spoken on entering act 0..3; empty outside.
std::string_view ArchetypeActLine(ArchetypeID a, int64_t act);

// One line among those whose trigger matches and whose archetype and act
// match or are -1, drawn uniformly (one draw, also for a single match); the
// empty text and no draw when none matches.
std::string_view PickDialogue(DialogueTrigger trigger, ArchetypeID archetype, int64_t act, data::RandomSource& rng);

}  // namespace hw::rogue
