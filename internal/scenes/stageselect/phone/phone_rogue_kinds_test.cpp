#include <gtest/gtest.h>

#include "internal/scenes/stageselect/action_ids_test.hpp"
#include "internal/scenes/stageselect/phone/phone_rogue.hpp"

namespace hw::stageselect {
namespace {

// Each page name reads as the family its page layout is built from; a list page is
// not its detail page, and a name of neither reads as unknown.
TEST(PhoneRoguePageKinds, NamesReadAsTheirKinds) {
    using K = phoneRoguePageKind;
    struct Case {
        const char* name;
        K kind;
    };
    const Case cases[] = {
        {"", K::landing},
        {"upgrades", K::upgrades},
        {"upgrade_categories", K::upgradeCategories},
        {"upgrade/overclock", K::upgrade},
        {"upgrades/overclock", K::unknown},
        {"history", K::history},
        {"run/3", K::run},
        {"cards", K::cards},
        {"card_categories", K::cardCategories},
        {"card/pulse", K::card},
        {"cards/pulse", K::unknown},
        {"memory", K::memory},
        {"memory/overture", K::memoryEntry},
        {"records", K::records},
        {"mastery/2", K::mastery},
        {"relics", K::relics},
        {"relic/prism", K::relic},
        {"inheritance", K::inheritance},
        {"inheritance/prism", K::inheritanceEntry},
        {"crossover", K::crossover},
        {"crossover/1/3", K::crossoverEntry},
        {"seeds", K::seeds},
        {"seed/0", K::seed},
        {"confirm", K::confirm},
        {"Upgrades", K::unknown},
        {"upgrade", K::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(phoneRoguePageKindOf(c.name), c.kind) << '"' << c.name << '"';
}

// The page's kind follows every change of its name, back to the landing page.
TEST(PhoneRoguePageKinds, KindFollowsTheName) {
    phoneRoguePage p;
    EXPECT_EQ(p.kind(), phoneRoguePageKind::landing);
    p.set("seed/4");
    EXPECT_EQ(p.kind(), phoneRoguePageKind::seed);
    EXPECT_TRUE(p == "seed/4");
    p.clear();
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.kind(), phoneRoguePageKind::landing);
}

// An action id reads as its kind and the item after its prefix; a whole-word
// action with anything after it, or an unknown word, is no action.
TEST(PhoneRogueActions, IdsReadAsTheirKinds) {
    using A = phoneRogueAction;
    const actionCase<A> cases[] = {
        {"back", A::back, ""},
        {"open:seed/2", A::open, "seed/2"},
        {"upgrade_category:3", A::upgradeCategory, "3"},
        {"card_category:", A::cardCategory, ""},
        {"buy:overclock", A::buy, "overclock"},
        {"resume", A::resume, ""},
        {"new", A::newRun, ""},
        {"confirm_start", A::confirmStart, ""},
        {"crossover:2/3", A::crossover, "2/3"},
        {"clear_crossover", A::clearCrossover, ""},
        {"inherit:echo_chamber", A::inherit, "echo_chamber"},
        {"clear_inheritance", A::clearInheritance, ""},
        {"start_seed:4", A::startSeed, "4"},
        {"", A::none, ""},
        {"newer", A::none, ""},
        {"back:1", A::none, ""},
        {"open", A::none, ""},
        {"BUY:overclock", A::none, ""},
    };
    expectActionsRead<A>(phoneRogueCommandOf, cases);
}

}  // namespace
}  // namespace hw::stageselect
