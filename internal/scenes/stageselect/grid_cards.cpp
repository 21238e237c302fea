// The cards of the hub's landing grids, and the tables the hub builds at start-up.

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/synergies.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/gates.hpp"
#include "internal/scenes/stageselect/hub_grids.hpp"
#include "internal/scenes/stageselect/icons.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tables.hpp"

namespace hw::stageselect {

namespace {

// Makes a card with no status text and no icon. SubIndex -1 means the card names a tab as a whole
// and not one section of it. The armory and codex builders below add the icons afterwards.
gridCardDef plainCard(Tab tab, std::string_view label, std::string_view description) {
    gridCardDef c;
    c.Tab = tab, c.SubIndex = -1;
    c.Label = label, c.Description = description;
    return c;
}

// The product mode catalogue's labels and summaries of the hub's cards. The
// campaign has layouts for fewer levels than its wave plans run to; its
// card tells of the levels that can be played.
struct modeCopy {
    const char* id;
    const char* label;
    const char* summary;
};
// The id is the key that card() looks up, so each id passed there needs a row here. The campaign's
// summary is left empty because playGridCards() writes that text itself once it has the level
// count.
constexpr modeCopy modeCatalogue[] = {
    {"campaign", "CAMPAIGN", ""},
    {"daily", "DAILY TRIAL", "A new seeded challenge every day with a shared map and a changing set of modifiers."},
    {"endless", "ENDLESS",
     "Climb five escalating gates, bank first-clear rewards, and resume saved runs as the waves intensify."},
    {"custom", "CUSTOM", "Create, share, and play handcrafted or procedural levels with the built-in editor."},
    {"gauntlet", "GAUNTLET",
     "Multi-stage endurance challenges that apply fixed restrictions and modifier stacks to every fresh battle."},
    {"rogue", "ROGUE",
     "Four-act roguelike runs with deck drafting, branching maps, relics, contracts, and meta-progression."},
    {"escalation", "ESCALATION",
     "Choose one of three stackable modifiers each wave, survive wave 20, then keep pushing for score."},
    {"maze", "MAZE",
     "Place towers on an open grid and force ground enemies to recalculate their path around your defense."},
    {"synesthesia", "SYNESTHESIA", "Import a song and generate a level from its tempo, key, sections, and energy."},
    {"multiplayer", "MULTIPLAYER",
     "Two-player LAN play spanning the RAZU VOZEDAVE co-op campaign and competitive Mirror Warde versus."},
};

// Compares by content, since a string_view is matched against a C string. The returned reference
// points into the constexpr table, so it stays valid for the whole run. There is no return after
// the loop: an unknown id has to end in panicf, which must not come back.
const modeCopy& findMode(std::string_view id) {
    for (const auto& m : modeCatalogue) {
        if (id == m.id) return m;
    }
    // A string_view need not end in a zero byte, which %s relies on, so the id is copied into a
    // std::string first.
    panicf("missing product mode catalog entry: %s", std::string(id).c_str());
}

// Joins a catalogue row with the tab, section and icon it leads to. Passing nullptr as status
// leaves StatusFunc empty; landingGrids::status() tests for that and the card then shows no status
// line.
gridCardDef card(std::string_view id, Tab tab, int sub, std::function<std::string(SaveManager&)> status,
                 void (*icon)(drovik::Image*, double, double, double, double, RGBA)) {
    const auto& m = findMode(id);
    gridCardDef c;
    c.Tab = tab, c.SubIndex = sub;
    c.Label = m.label, c.Description = m.summary;
    c.StatusFunc = std::move(status);
    c.IconFunc = icon;
    return c;
}

// "n/total" for every count of cleared levels, made once.
const std::vector<std::string>& campaignLabels() {
    // The lambda runs once, on the first call, and the level total is fixed into the texts at that
    // moment. Later calls return the same vector, so references and views into it stay good.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        int64_t total = data::TotalLevels();
        // The bound is inclusive, which gives total + 1 entries and makes the index equal to the
        // count cleared. With a total of 3 the entries are "0/3", "1/3", "2/3" and "3/3".
        for (int64_t n = 0; n <= total; ++n) out.push_back(fmt::format("{}/{}", n, total));
        return out;
    }();
    return labels;
}

// Six entries, for the counts 0 to 5, again indexed by the count itself. endlessStatus() caps its
// number at 5 to stay inside them.
const std::vector<std::string>& endlessLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        for (int n = 0; n <= 5; ++n) out.push_back(fmt::format("{}/5", n));
        return out;
    }();
    return labels;
}

// Level numbers start at 1, so the loop runs from 1 through total. With 12 of 30 levels completed
// n is 12 and the result is entry 12, "12/30". The clamp keeps the index within the labels.
std::string campaignStatus(SaveManager& m) {
    int64_t n = 0, total = data::TotalLevels();
    for (int64_t l = 1; l <= total; ++l) n += m.IsLevelCompleted(l) ? 1 : 0;
    return campaignLabels()[size_t(std::clamp<int64_t>(n, 0, total))];
}

// The ROGUE tab's upgrade categories by upgrade ID; an ID named by none is
// listed under ALL SYSTEMS only.
std::array<rogueUpgradeCategory, 6> buildRogueCategories() {
    std::array<rogueUpgradeCategory, 6> rogueCategories;
    struct category {
        std::string_view label, shortLabel, description;
        RGBA color;
        std::vector<std::string_view> ids;
    };
    // The row number becomes the category's index in the result, and row 0 has to stay the one
    // that takes everything. This table is gone when the function returns, but its texts are
    // string literals, so views of them remain valid.
    const category categories[6] = {
        {"ALL SYSTEMS", "ALL", "Every permanent rogue upgrade.", {255, 190, 60, 255}, {}},
        {"RUN SETUP", "RUN", "Drafts, starts, rests, and run preparation.", {0, 255, 255, 255},
         {"rest_heal", "wider_draft", "draft_reroll", "starter_reroll", "starting_skill", "skill_draft_pool",
          "arsenal_expansion", "wave_intel"}},
        {"COMBAT", "COMBAT", "Tower stats and direct encounter strength.", {255, 50, 50, 255},
         {"overclock", "precision_optics", "critical_systems", "armor_piercing", "ground_fire_training"}},
        {"ECONOMY", "ECO", "Credits, shops, shards, and reward control.", {255, 0, 255, 255},
         {"scavenger", "combat_pay", "free_reroll", "shard_bonus", "deep_pockets", "event_reroll", "shop_discount",
          "veteran_bonus", "relic_magnetism", "starting_currency"}},
        {"SURVIVAL", "DEFENSE", "Core protection, ARIA uptime, and recovery.", {0, 255, 100, 255},
         {"bonus_life", "aria_tuning", "second_wind", "extra_reprise", "fortified_core", "emergency_shield"}},
        {"LEGACY", "LEGACY", "High-cost systems that reshape complete rogue runs.", {180, 100, 255, 255},
         {"ouroboros", "seed_memory", "relic_library", "relic_affinity", "redundant_systems", "archetype_crossover"}},
    };
    auto upgrades = rogue::AllUpgrades();
    for (size_t c = 0; c < 6; ++c) {
        auto& out = rogueCategories[c];
        out.Label = categories[c].label;
        out.ShortLabel = categories[c].shortLabel;
        out.Description = categories[c].description;
        out.Color = categories[c].color;
        out.Upgrades.clear();
        for (size_t i = 0; i < upgrades.size(); ++i) {
            const auto& ids = categories[c].ids;
            // Row 0 has an empty id list and is let through by the c == 0 test instead. If
            // "overclock" stood at position 0 and "scavenger" at position 1, ALL SYSTEMS would get
            // 0 and 1, COMBAT 0 and ECONOMY 1.
            if (c == 0 || std::find(ids.begin(), ids.end(), upgrades[i].ID) != ids.end()) out.Upgrades.push_back(i);
        }
    }
    return rogueCategories;
}

// The index is the number of wins still needed, from 1 to 13, hence 14 slots. Slot 0 stays an
// empty string, and slot 1 is written apart from the loop for its singular "WIN".
std::array<std::string, 14> buildRogueNextWins() {
    std::array<std::string, 14> rogueNextWins;
    rogueNextWins[1] = "NEXT: 1 WIN";
    for (int n = 2; n <= 13; ++n) rogueNextWins[size_t(n)] = fmt::format("NEXT: {} WINS", n);
    return rogueNextWins;
}

// The save holds the highest unlocked gate counted from 0, so one is added: 0 gives "1/5", 4 gives
// "5/5", and larger values are capped at "5/5". A value of -1 gives "0/5".
std::string endlessStatus(SaveManager& m) {
    int64_t n = std::min<int64_t>(m.GetEndlessGateHighestUnlocked() + 1, 5);
    // A negative number cannot index the label table, so its text is formatted on the spot.
    if (n < 0) return fmt::format("{}/5", n);
    return endlessLabels()[size_t(n)];
}

}  // namespace

// The order of the cards matters beyond the screen. landingGrids::update() takes card 0 to be the
// campaign, and the number keys open cards by position. With seven cards the column rule gives
// three columns and a last row of one.
const std::vector<gridCardDef>& playGridCards() {
    static const std::vector<gridCardDef> cards = [] {
        std::vector<gridCardDef> playCards;
        playCards.push_back(card("campaign", TabStages, 0, campaignStatus, iconCampaign));
        // Fills the empty catalogue summary with the number of levels from data::TotalLevels(), so
        // the text follows the level data.
        playCards.back().Description = fmt::format(
            "{} levels of tower defense. Unlock towers, defeat bosses, and save the grid.", data::TotalLevels());
        playCards.push_back(card("daily", TabDaily, -1, [](SaveManager&) { return std::string("Today"); }, iconDaily));
        playCards.push_back(card("endless", TabEndless, -1, endlessStatus, iconEndless));
        playCards.push_back(card("custom", TabCustom, -1, nullptr, iconCustom));
        // Shares TabStages with the campaign card, and only the section number, 1 against 0, tells
        // them apart. That is why drillIn() also compares the section for this tab.
        playCards.push_back(card("gauntlet", TabStages, 1, nullptr, iconGauntlet));
        playCards.push_back(card("rogue", TabRogue, -1, nullptr, iconRogue));
        playCards.push_back(card("multiplayer", TabMultiplayer, -1,
                                 [](SaveManager&) { return std::string("CO-OP · VS"); }, iconMultiplayer));
        return playCards;
    }();
    return cards;
}

// The categories are built on the first call and kept, so the positions in them reflect
// rogue::AllUpgrades() as it was then.
const std::array<rogueUpgradeCategory, 6>& rogueUpgradeCategories() {
    static const std::array<rogueUpgradeCategory, 6> categories = buildRogueCategories();
    return categories;
}

const std::array<std::string, 14>& rogueNextWinLabels() {
    static const std::array<std::string, 14> labels = buildRogueNextWins();
    return labels;
}

// Three cards with no fixed column count make two columns, so the third card stands centred on a
// row of its own.
const std::vector<gridCardDef>& experimentalGridCards() {
    static const std::vector<gridCardDef> cards = {
        card("escalation", TabEscalation, -1, nullptr, iconEscalation),
        card("maze", TabMaze, -1, nullptr, iconMaze),
        card("synesthesia", TabSynesthesia, -1, nullptr, iconSynesthesia),
    };
    return cards;
}

const std::vector<gridCardDef>& armoryGridCards() {
    static const std::vector<gridCardDef> cards = [] {
        std::vector<gridCardDef> armoryCards = {
            plainCard(TabTowers, "TOWERS",
                      "Browse all 16 towers. View stats, synergies, and skill trees with 208 upgrades."),
            plainCard(TabUpgrades, "UPGRADES",
                      "Spend stars on permanent upgrades for towers and ARIA. Use mastery stars for mastery perks."),
            plainCard(TabHeroes, "HEROES",
                      "Select your hero tower. Each hero has unique abilities and changes ARIA's powers."),
        };
        // Icons are matched to cards by position; reordering the list above means reordering these
        // lines too.
        armoryCards[0].IconFunc = iconTowers;
        armoryCards[1].IconFunc = iconUpgrades;
        armoryCards[2].IconFunc = iconHeroes;
        return armoryCards;
    }();
    return cards;
}

const std::vector<gridCardDef>& codexGridCards() {
    static const std::vector<gridCardDef> cards = [] {
        std::vector<gridCardDef> codexCards = {
            plainCard(TabTraining, "TRAINING",
                      "Practice basic defense, heroes, specialist towers, and combat abilities. No progress or "
                      "currency is at risk."),
            plainCard(TabGlossary, "GLOSSARY",
                      "Encyclopedia of enemies, towers, corruptions, and synergies with detailed stats."),
            plainCard(TabARIA, "ARIA", "ARIA's narrative transmissions. Briefings, boss encounters, and story dialogue."),
            plainCard(TabAchievements, "ACHIEVEMENTS",
                      "Track your progress across all game modes. Unlock challenges and earn rewards."),
            plainCard(TabStats, "STATS", "Lifetime statistics. Wins, losses, enemies killed, and detailed breakdowns."),
            plainCard(TabReplays, "REPLAYS", "Watch recorded replays of your past games."),
        };
        // One icon per card, in the same order as the cards. The loop below is bounded by the
        // number of cards, so a card added above needs an entry here as well. TRAINING and
        // GLOSSARY share the same icon.
        constexpr IconFunc codexIcons[] = {iconGlossary, iconGlossary, iconAria, iconAchievements, iconStats,
                                           iconReplays};
        for (size_t i = 0; i < codexCards.size(); ++i) codexCards[i].IconFunc = codexIcons[i];
        return codexCards;
    }();
    return cards;
}

const std::vector<gridCardDef>& glossaryGridCards() {
    static const std::vector<gridCardDef> cards = [] {
        // This local function hides the file's card() inside the builder. All four cards carry the
        // same tab and SubIndex -1, so they are told apart by their position, which
        // updateSections() hands to its callback. A colour with alpha 0 makes drawCards() use the
        // tab's accent colour.
        auto card = [](std::string label, std::string description, RGBA c, IconFunc icon) {
            gridCardDef d;
            d.Tab = TabGlossary, d.SubIndex = -1;
            d.Label = std::move(label), d.Description = std::move(description);
            d.Color = c, d.IconFunc = icon;
            return d;
        };
        // The SYNERGIES text takes its number from data::SynergyDefs() when the list is first
        // built, so that data has to be complete by then.
        return std::vector<gridCardDef>{
            card("THE ZIZIDU", "All enemy types and bosses. Stats, behaviors, weaknesses, and faction info.", {},
                 iconZizidu),
            card("TOWERS", "All tower types. Combat stats, descriptions, XP progression, firing modes, and skill trees.",
                 {0, 200, 255, 255}, iconGlossaryTowers),
            card("CORRUPTIONS", "All ARIA Reprise corruption effects. Categories, behavior, and depth scaling.",
                 {255, 60, 220, 255}, iconCorruptions),
            card("SYNERGIES",
                 hw::Sprintf("All %d tower synergies. Combos, effects, colors, and activation conditions.",
                             int64_t(data::SynergyDefs().size())),
                 {0, 255, 160, 255}, iconSynergies),
        };
    }();
    return cards;
}

// SubIndex equals the card's position here, 0 to 2. The braces fill the members by position, so
// they depend on the declaration order in gridCardDef; the icon is not among them and is set on
// its own line.
const std::vector<gridCardDef>& upgradeCards() {
    static const std::vector<gridCardDef> cards = [] {
        std::vector<gridCardDef> c(3);
        c[0] = {TabUpgrades, 0, "TOWER BUFFS",
                "Spend stars on permanent tower stat upgrades. Damage, range, fire rate, and more.", nullptr, cyan};
        c[0].IconFunc = iconTowerBuffs;
        c[1] = {TabUpgrades, 1, "ARIA ABILITIES",
                "Unlock and upgrade ARIA's combat abilities. Equip up to four at a time; Reprise always stays on T.",
                nullptr, magenta};
        c[1].IconFunc = iconAriaAbilities;
        c[2] = {TabUpgrades, 2, "MASTERY PERKS",
                "Purchase powerful perks using mastery stars earned from campaign challenges.", nullptr, lavender};
        c[2].IconFunc = iconMasteryPerks;
        return c;
    }();
    return cards;
}

// Builds every table of the hub at start-up, so that no frame pays for it.
void InitPackage() {
    // The calls below are made for their side effect: each getter fills its function-local static
    // on the first call, and the returned reference is dropped. The level totals, upgrades and
    // synergies they read are frozen into the tables here, so that data must be ready before this
    // runs.
    modeGates::init();
    (void)armoryGridCards();
    (void)codexGridCards();
    (void)glossaryGridCards();
    (void)experimentalGridCards();
    (void)campaignLabels();
    (void)endlessLabels();
    (void)playGridCards();
    (void)rogueUpgradeCategories();
    (void)rogueNextWinLabels();
    (void)tabGroups();
}

}  // namespace hw::stageselect
