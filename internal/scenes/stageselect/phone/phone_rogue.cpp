// The phone ROGUE tab: a navigator of declarative sub-pages over a landing
// page, with the upgrade shop whose purchase is one save operation.

#include <charconv>
#include <cmath>

#include "fmt/format.h"
#include "internal/rogue/meta.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_rogue.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/scenes/stageselect/rogue/rogue_page.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tables.hpp"

namespace hw::stageselect {
namespace {

// Turns a page name held in st into a phonePageSpec, and turns the id of a tapped or confirmed
// entry back into a change of page, category or run. update and draw both go through spec, which
// rebuilds only when its key or a revision has moved, and both use the scroll and focus kept for
// the current page. Ids are the contract between the two halves: the builders write strings such
// as "open:cards" into rows and actions, and activate reads them. activate checks ownership, page
// and run again instead of relying on the row having been enabled. The tables at the top supply
// the wording and numbers of the upgrade shop.
constexpr RGBA phoneRoguePurple{180, 100, 255, 255};

// Sets the six fields given; the rest keep their defaults, so the row has no Action text, icon or
// preview and is not selected.
phonePageRow pageRow(std::string id, std::string title, std::string body, std::string meta, RGBA c, bool enabled) {
    phonePageRow r;
    r.ID = std::move(id), r.Title = std::move(title), r.Body = std::move(body), r.Meta = std::move(meta);
    r.Color = c, r.Enabled = enabled;
    return r;
}

// Strict: an optional sign and digits only.
std::pair<int64_t, bool> strictInt(std::string_view s) {
    if (s.empty()) return {0, false};
    // The sign is taken off by hand because from_chars accepts a leading minus but not a plus.
    size_t start = s[0] == '+' || s[0] == '-' ? 1 : 0;
    if (start == s.size()) return {0, false};
    // from_chars stops at the first character it can't use and still reports success, so "3x"
    // would read as 3. This loop turns that down first, along with a second sign as in "+-3".
    for (size_t i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return {0, false};
    int64_t v = 0;
    auto digits = s.substr(start);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // With digits only, the error left is a number too large for 64 bits, which fails like any
    // malformed text.
    if (ec != std::errc{}) return {0, false};
    return {s[0] == '-' ? -v : v, true};
}

// "archetype_crossover" reads "Archetype Crossover".
std::string upgradeTitle(std::string_view id) {
    std::string out;
    bool start = true;
    for (char c : id) {
        if (c == '_') {
            out += ' ', start = true;
            continue;
        }
        // Only a lower-case ASCII letter at the start of a word is raised; other characters pass
        // through, and a digit also ends the word's start.
        out += start && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        start = false;
    }
    return out;
}

// A linear search by exact id; null when no upgrade has it, which callers use to tell a real
// upgrade from a stray id.
const rogue::RogueUpgrade* findUpgrade(std::string_view id) {
    for (const auto& u : rogue::AllUpgrades())
        if (u.ID == id) return &u;
    return nullptr;
}

// Brings a stored category into 0 to 5 before it is used as an index: -3 gives 0, 9 gives 5.
// Without it, the cast to size_t would turn a negative value into a huge index.
int64_t clampedCategory(int64_t c) { return c > 5 ? 5 : c < 1 ? 0 : c; }

// The shop's wording for one upgrade. category indexes rogueUpgradeCategories() and so picks the
// colour; toggle marks an upgrade that is either owned or not, whose value is shown in words and
// not as a number.
struct benefitEntry {
    std::string_view id;
    int category;
    std::string_view description;
    bool toggle;
};
// Ids must match those of rogue::AllUpgrades(). An upgrade without an entry here still shows, but
// with its own Desc, a plain "level N" and the colour of category 0. A new entry that is not a
// toggle also wants a row in benefitValues, or its value reads "level N" too.
constexpr benefitEntry benefits[] = {
    {"wider_draft", 1, "Choose from more upgrades in each draft.", false},
    {"bonus_life", 4, "Increase starting and maximum run lives.", false},
    {"shop_discount", 3, "Reduce shop item prices.", false},
    {"shard_bonus", 3, "Earn more shards at run end.", false},
    {"starting_currency", 3, "Begin runs with extra credits.", false},
    {"extra_reprise", 4, "Extra Reprise uses per encounter.", false},
    {"skill_draft_pool", 1, "Raise available skill tiers, up to T4.", false},
    {"rest_heal", 1, "Restore more lives at each Rest.", false},
    {"precision_optics", 2, "Increase tower range.", false},
    {"overclock", 2, "Increase tower fire rate.", false},
    {"ground_fire_training", 2, "Increase ground tower damage against flying enemies.", false},
    {"armor_piercing", 2, "Increase tower armor piercing.", false},
    {"arsenal_expansion", 1, "Raise the tower cap in each act, excluding heroes.", false},
    {"starting_skill", 1, "Grant random T1 skills to your starter tower.", false},
    {"relic_magnetism", 3, "Choose from more relics in each draft.", false},
    {"event_reroll", 3, "Reroll an event once per act.", false},
    {"combat_pay", 3, "Earn bonus credits for clearing combat nodes.", false},
    {"free_reroll", 3, "Free shop rerolls each visit.", false},
    {"fortified_core", 4, "Absorb leaks each encounter before losing lives.", false},
    {"aria_tuning", 4, "Reduce ARIA ability cooldowns.", false},
    {"starter_reroll", 1, "Reroll your initial tower draft.", false},
    {"draft_reroll", 1, "Reroll each upgrade draft.", false},
    {"veteran_bonus", 3, "Increase final run score and its shard payout.", false},
    {"emergency_shield", 4, "Refresh shield charges at each act.", false},
    {"scavenger", 3, "Recover more credits from enemies.", false},
    {"deep_pockets", 3, "Begin encounters with extra credits.", false},
    {"relic_affinity", 5, "Strengthen relic stat bonuses.", false},
    {"wave_intel", 1, "Preview more future waves.", false},
    {"critical_systems", 2, "Chance for towers to deal double damage.", false},
    {"second_wind", 4, "Restore 3 lives once per run when lives reach zero.", true},
    {"archetype_crossover", 5, "Add another archetype's ability as your fourth ARIA slot.", true},
    {"redundant_systems", 5, "Start runs with your chosen relic. Select it in Inheritance.", true},
    {"relic_library", 5, "Start with random eligible discovered relics.", false},
    {"seed_memory", 5, "Replay 5 saved wins for +25% score per prior clear.", true},
    {"ouroboros", 5, "Carry your build into +1 Ascension after victory.", true},
};

// Null when the id has no entry; both callers have a fallback for that.
const benefitEntry* benefitOf(std::string_view id) {
    for (const auto& b : benefits)
        if (b.id == id) return &b;
    return nullptr;
}

// A level's value as the row shows it: before, times * level + plus, after.
// ARIA's tuning shows the time its decay takes off instead.
struct benefitValueForm {
    std::string_view id, before, after;
    int64_t times = 1, plus = 0;
    bool decay = false;
};
// A row that gives no numbers uses times 1 and plus 0, so the level itself is shown: bonus_life at
// level 2 reads "+2 lives". plus holds what applies at level 0: wider_draft starts at "3 choices"
// and reads "5 choices" at level 2. The toggles are left out because phoneRogueUpgradeBenefit
// answers for them before this table is searched.
constexpr benefitValueForm benefitValues[] = {
    {"wider_draft", "", " choices", 1, 3},
    {"relic_magnetism", "", " choices", 1, 3},
    {"bonus_life", "+", " lives"},
    {"shop_discount", "", "% off", 10},
    {"shard_bonus", "+", "% shards", 10},
    {"starting_currency", "+", " credits", 20},
    {"extra_reprise", "+", " use"},
    {"skill_draft_pool", "+", " tier"},
    {"rest_heal", "", " lives", 2, 3},
    {"precision_optics", "+", "% range", 5},
    {"overclock", "+", "% rate", 5},
    {"ground_fire_training", "", "% damage", 10, 30},
    {"armor_piercing", "+", "% pierce", 5},
    {"arsenal_expansion", "+", " cap"},
    {"starting_skill", "up to ", ""},
    {"event_reroll", "", " reroll"},
    {"combat_pay", "+", " credits", 3},
    {"free_reroll", "", " rerolls"},
    {"starter_reroll", "", " rerolls"},
    {"draft_reroll", "", " rerolls"},
    {"fortified_core", "", " charges"},
    {"emergency_shield", "", " charges"},
    {"aria_tuning", "-", "% time", 0, 0, true},
    {"veteran_bonus", "+", "% score", 3},
    {"scavenger", "", "% payout", 8, 50},
    {"deep_pockets", "+", " credits", 25},
    {"relic_affinity", "+", "% bonus", 10},
    {"wave_intel", "+", " waves"},
    {"critical_systems", "", "% chance", 3},
    {"relic_library", "up to ", " relics", 2},
};

std::string benefitValue(std::string_view id, int64_t v) {
    for (const auto& f : benefitValues) {
        if (f.id != id) continue;
        if (f.decay) {
            // Each level multiplies the time by 0.9, so the cut grows by less each time. Scaling
            // by 1000, rounding and dividing by 10 gives a percentage with one decimal: level 2
            // leaves 0.81 and shows "-19% time", level 3 leaves 0.729 and shows "-27.1% time".
            const double cut = std::round((1 - std::pow(0.9, double(v))) * 1000) / 10;
            return fmt::format("{}{:g}{}", f.before, cut, f.after);
        }
        return fmt::format("{}{}{}", f.before, f.times * v + f.plus, f.after);
    }
    // The fallback for an id without a form, so an upgrade missing from the table still shows
    // something.
    return fmt::format("level {}", v);
}

}  // namespace

// Gives the description and the value at a level, which is first held between 0 and MaxLevel. That
// lets the tile ask for level + 1 without checking for the top: at the maximum it gets the
// maximum's value again.
std::pair<std::string, std::string> phoneRogueUpgradeBenefit(const rogue::RogueUpgrade& u, int64_t level) {
    int64_t v = std::min(level, u.MaxLevel);
    if (v < 1) v = 0;
    const auto* b = benefitOf(u.ID);
    if (b == nullptr) return {std::string(u.Desc), fmt::format("level {}", v)};
    if (b->toggle) return {std::string(b->description), v == 0 ? "Not owned" : "Unlocked"};
    return {std::string(b->description), benefitValue(u.ID, v)};
}

std::string phoneRogueShardAmount(int64_t n) {
    std::string d = std::to_string(n), out;
    for (size_t i = 0; i < d.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is still to come, but not before the
        // first digit. For 1234567 that is with six and with three digits left, giving
        // "1,234,567"; 999 gets none.
        if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    return out;
}

RGBA phoneRogueUpgradeColor(std::string_view id) {
    const auto* b = benefitOf(id);
    // An id without an entry takes the colour of category 0.
    return rogueUpgradeCategories()[size_t(b != nullptr ? b->category : 0)].Color;
}

// ---- The tab ----

phoneRoguePageKind phoneRoguePageKindOf(std::string_view page) {
    using K = phoneRoguePageKind;
    struct named {
        std::string_view name;
        K kind;
    };
    static constexpr named exact[] = {
        {"", K::landing},           {"upgrades", K::upgrades}, {"upgrade_categories", K::upgradeCategories},
        {"history", K::history},    {"cards", K::cards},       {"card_categories", K::cardCategories},
        {"memory", K::memory},      {"records", K::records},   {"relics", K::relics},
        {"inheritance", K::inheritance}, {"crossover", K::crossover}, {"seeds", K::seeds},
        {"confirm", K::confirm},
    };
    static constexpr named prefixed[] = {
        {"upgrade/", K::upgrade},  {"run/", K::run},          {"card/", K::card},
        {"memory/", K::memoryEntry}, {"mastery/", K::mastery}, {"relic/", K::relic},
        {"inheritance/", K::inheritanceEntry}, {"crossover/", K::crossoverEntry}, {"seed/", K::seed},
    };
    // Whole names are compared first, then prefixes. The two sets can't clash, since no whole name
    // holds a slash: "upgrades" is the list, "upgrade/overclock" is one upgrade's page. Only the
    // prefix is checked here, so whether the rest names something real is left to the page that
    // uses it.
    for (const auto& e : exact) {
        if (page == e.name) return e.kind;
    }
    for (const auto& e : prefixed) {
        if (page.starts_with(e.name)) return e.kind;
    }
    return K::unknown;
}

// Having no run object counts as having no active run, so callers may ask without a null check.
// After a true result rogueRun() is known to be non-null, which confirmStart relies on before it
// abandons the run.
bool phoneRoguePages::runActive(hubServices& hub) {
    return hub.rogueRun() != nullptr && hub.rogueRun()->HasActiveRun();
}

// Without a store the level is 0, so gated pages stay locked.
int64_t phoneRoguePages::phoneRogueUpgradeLevel(hubServices& hub, std::string_view id) {
    auto* store = roguePage::rogueStore(hub);
    return store != nullptr ? store->GetRogueUpgradeLevel(id) : 0;
}

// Scroll and focus are kept by page name and, for the two filtered lists, by category as well, so
// each category of upgrades or cards has its own position. Other pages use 0. The entry is made on
// first use, so this always returns a state for the page that is current at the time of the call.
phonePageState& phoneRoguePages::phoneRoguePageState() {
    const auto kind = st.page.kind();
    int64_t c = kind == phoneRoguePageKind::upgrades ? st.category
                : kind == phoneRoguePageKind::cards  ? st.cardCategory
                                                     : 0;
    auto key = std::make_pair(st.page.name(), c);
    auto it = st.pages.find(key);
    if (it == st.pages.end()) it = st.pages.emplace(std::move(key), phonePageState{}).first;
    return it->second;
}

// The spec and state are fetched for the page as it stands before input. Activation comes last
// because it may change the page; the new page's spec is then built by the next call to spec.
void phoneRoguePages::update(hubServices& hub) {
    const auto& spec = this->spec(hub);
    auto& state = phoneRoguePageState();
    auto id = hub.runPhonePage(state, spec).first;
    if (!id.empty()) activate(hub, id);
}

void phoneRoguePages::draw(drovik::Image* dst, hubServices& hub) {
    const auto& spec = this->spec(hub);
    hub.drawPhonePage(dst, phoneRoguePageState(), spec);
}

// Returns a reference to the one cached spec, which the next rebuild overwrites, so it should not
// be held across calls.
const phonePageSpec& phoneRoguePages::spec(hubServices& hub) {
    const std::optional<uint64_t> revision = hub.phonePageRevision();
    auto& p = st.presentation;
    // With no revision there is nothing to tell whether the data moved, so the page is built on
    // every call and the cache is marked invalid. Otherwise an old spec could match again once
    // revisions return.
    if (!revision) {
        p.valid = false;
        p.spec = buildPhoneRogueSpec(hub);
        return p.spec;
    }
    phoneRoguePresentationKey key{st.page.name(), st.confirm, st.category, st.cardCategory, *revision, runActive(hub)};
    // dashboardReady is part of the test because only a build refreshes the dashboard; a hit while
    // it is not ready would keep showing the old figures.
    if (p.valid && p.rogueRevision == rogueTab.revision() && rogueTab.state().dashboardReady && p.key == key)
        return p.spec;
    p.spec = buildPhoneRogueSpec(hub);
    // The build may refresh the dashboard; the key is the one it was built for.
    p.key = std::move(key);
    p.valid = true;
    // Read after the build, so that a revision moved by the build's own refresh doesn't make the
    // next call rebuild the same page.
    p.rogueRevision = rogueTab.revision();
    return p.spec;
}

phonePageSpec phoneRoguePages::buildPhoneRogueSpec(hubServices& hub) {
    // Done before any page is built, as the landing page takes its shard text and relic line from
    // the dashboard.
    if (!rogueTab.state().dashboardReady) rogueTab.refreshRogueDashboardCache(hub);
    phonePageSpec s;
    // The common header is filled in first and handed to the page's builder, which overrides what
    // differs, such as the title.
    s.Title = "ROGUE", s.Back = true, s.VaveTitle = true, s.Color = tabAccentColor(TabRogue);
    s.Focused = !st.page.empty();
    s.Columns = 0;
    using K = phoneRoguePageKind;
    switch (st.page.kind()) {
    case K::landing: return phoneRogueLandingSpec(hub, std::move(s));
    case K::upgrades:
    case K::upgradeCategories:
    case K::upgrade: return phoneRogueUpgradeSpec(hub, std::move(s));
    case K::history:
    case K::run: return phoneRogueHistorySpec(hub, std::move(s));
    case K::cards:
    case K::cardCategories:
    case K::card: return phoneRogueCardSpec(hub, std::move(s));
    case K::memory:
    case K::memoryEntry: return phoneRogueMemorySpec(hub, std::move(s));
    case K::records:
    case K::mastery: return phoneRogueRecordsSpec(hub, std::move(s));
    case K::relics:
    case K::relic: return phoneRogueRelicSpec(hub, false, std::move(s));
    case K::inheritance:
    case K::inheritanceEntry: return phoneRogueRelicSpec(hub, true, std::move(s));
    case K::crossover:
    case K::crossoverEntry: return phoneRogueCrossoverSpec(hub, std::move(s));
    case K::seeds:
    case K::seed: return phoneRogueSeedSpec(hub, std::move(s));
    case K::confirm:
    // Both leave the switch: confirm is filled in below, and an unknown name yields a page with
    // the common header and no rows or actions.
    case K::unknown: break;
    }
    if (st.page.kind() == K::confirm) {
        const bool seed = st.confirm.kind == phoneRogueConfirmation::what::seed;
        s.Title = seed ? "REPLAY THIS SEED?" : "START A NEW RUN?";
        phonePageRow r;
        r.Body = seed ? "Your active run will be abandoned before starting this saved seed. Permanent upgrades and "
                        "completed run records are retained."
                      : "Your active run will be abandoned. Permanent upgrades and completed run records are retained.";
        r.Color = amber;
        s.Rows.push_back(std::move(r));
        s.Actions.push_back({"back", "CANCEL", cyanC, true, false});
        s.Actions.push_back({"confirm_start", seed ? "REPLAY SEED" : "START NEW RUN", amber, true, false});
    }
    return s;
}

// The saved act counts from 0 and is shown from 1, so Act 0 reads "Act 1". Without a saved run the
// text falls back to a general sentence, as a run can be active while the save gives no details of
// it.
std::string phoneRogueActiveRunBody(const std::optional<save::RogueSaveData>& run) {
    if (!run) return "Your current run is ready to continue.";
    return fmt::format("{}  /  Act {}  /  Ascension {}\nLives: {} / {}   Credits: {}", roguedraw::archetypeName(run->Archetype),
                       run->Act + 1, run->AscensionLevel, run->Lives, run->MaxLives, run->Currency);
}

phonePageSpec phoneRoguePages::phoneRogueLandingSpec(hubServices& hub, phonePageSpec s) {
    // Cleared before each reading so that details of an earlier run don't linger when the save
    // can't supply any. The cast gives null when the save is absent or is not such a reader.
    st.activeRun.reset();
    if (auto* r = dynamic_cast<activeRogueRunReader*>(hub.save()); r != nullptr) st.activeRun = r->GetActiveRogueRun();
    const bool active = runActive(hub);
    if (active) {
        std::string body = phoneRogueActiveRunBody(st.activeRun);
        // The scene's own line on the run, where it gives one, with the
        // saved run's lives and credits under it.
        if (auto* sum = dynamic_cast<rogueRunSummarySource*>(hub.rogueRun()); sum != nullptr) {
            if (std::string line = sum->ActiveRunSummary(); !line.empty()) {
                body = std::move(line);
                if (st.activeRun)
                    body += fmt::format("\nLives: {} / {}   Credits: {}", st.activeRun->Lives, st.activeRun->MaxLives,
                                        st.activeRun->Currency);
            }
        }
        // The row has no id and is disabled: it only informs, and the run is continued through the
        // RESUME action below.
        auto r = pageRow("", "ACTIVE RUN", body, "", cyanC, false);
        s.Rows.push_back(std::move(r));
    }
    std::string shards;
    shards = rogueTab.rogueDashboardShardText(hub);
    s.Rows.push_back(pageRow("open:upgrades", "UPGRADES", "Permanent improvements for future Rogue runs.",
                             shards, amber, true));
    s.Rows.push_back(pageRow("open:history", "HISTORY", "Outcomes, rewards and builds from completed runs.", "", cyanC,
                             true));
    s.Rows.push_back(pageRow("open:cards", "CARDS", "Discovered deck cards and their full effects.", "", cyanC, true));
    s.Rows.push_back(pageRow("open:memory", "ARIA MEMORY", "Recovered memories from each archetype's story.", "",
                             phoneRoguePurple, true));
    s.Rows.push_back(pageRow("open:relics", "RELIC COLLECTION", rogueTab.state().dashboard.relicLine, "", amber, true));
    s.Rows.push_back(pageRow("open:records", "RECORDS AND MASTERY",
                             "Run records, archetype mastery and Ascension progress.", "", greenC, true));
    struct gated {
        std::string_view page, title, body, upgrade;
    };
    constexpr gated gates[] = {
        {"crossover", "ARCHETYPE CROSSOVER", "Choose an extra ARIA ability for your next run.", "archetype_crossover"},
        {"inheritance", "INHERITANCE", "Choose a discovered relic to carry into your next run.", "redundant_systems"},
        {"seeds", "SEED MEMORY", "Replay one of your saved seeds.", "seed_memory"},
    };
    // A locked page stays in the list, disabled, and its meta line names the upgrade to buy, for
    // example "Unlock Seed Memory in Upgrades." activate tests the same three upgrades again, so a
    // page added here needs its check there too.
    for (const auto& g : gates) {
        bool owned = phoneRogueUpgradeLevel(hub, g.upgrade) > 0;
        s.Rows.push_back(pageRow("open:" + std::string(g.page), std::string(g.title), std::string(g.body),
                                 owned ? "" : "Unlock " + upgradeTitle(g.upgrade) + " in Upgrades.", phoneRoguePurple, owned));
    }
    // NEW RUN has the same id in both cases; activate decides whether to ask first. With a run in
    // progress it turns amber and RESUME takes the green.
    if (active) {
        s.Actions.push_back({"resume", "RESUME", greenC, true, false});
        s.Actions.push_back({"new", "NEW RUN", amber, true, false});
    } else {
        s.Actions.push_back({"new", "NEW RUN", greenC, true, false});
    }
    return s;
}

// Builds the shop entry used both in the grid and on an upgrade's own page. Without a store, level
// and shards are both 0.
phonePageRow phoneRoguePages::phoneRogueUpgradeTile(hubServices& hub, const rogue::RogueUpgrade& u) {
    auto* store = roguePage::rogueStore(hub);
    const int64_t level = store != nullptr ? store->GetRogueUpgradeLevel(u.ID) : 0;
    const int64_t shards = store != nullptr ? store->GetRogueDataShards() : 0;
    auto [desc, current] = phoneRogueUpgradeBenefit(u, level);
    auto next = phoneRogueUpgradeBenefit(u, level + 1).second;
    const int64_t cost = rogue::UpgradeCost(u, level);
    phonePageRow r;
    r.ID = "buy:" + std::string(u.ID);
    r.Title = std::string(u.Name), r.Body = std::move(desc);
    r.Color = phoneRogueUpgradeColor(u.ID);
    // Three conditions make it buyable: below the maximum, a price above zero, and enough shards.
    // This only governs the display; the purchase itself is left to BuyRogueUpgrade.
    r.Enabled = level < u.MaxLevel && cost > 0 && shards >= cost;
    // Returns before the price and the next value are written, as neither means anything at the
    // maximum.
    if (level >= u.MaxLevel) {
        r.Meta = fmt::format("Lv {}/{} · MAX · {}", level, u.MaxLevel, current);
        r.Action = "MAXED";
        return r;
    }
    r.Meta = fmt::format("Lv {}/{} · {} → {}", level, u.MaxLevel, current, next);
    r.Action = "BUY " + phoneRogueShardAmount(cost) + " SHARDS";
    // Shows the shortfall, not the price: with 300 shards and a cost of 1500 it reads "Need 1,200
    // more shards".
    if (shards < cost) r.Meta += "\nNeed " + phoneRogueShardAmount(cost - shards) + " more shards";
    return r;
}

phonePageSpec phoneRoguePages::phoneRogueUpgradeSpec(hubServices& hub, phonePageSpec s) {
    auto* store = roguePage::rogueStore(hub);
    s.Title = "ROGUE UPGRADES";
    s.Subtitle = "DATA SHARDS: " + phoneRogueShardAmount(store != nullptr ? store->GetRogueDataShards() : 0);
    const auto& cats = rogueUpgradeCategories();
    const auto& page = st.page.name();
    if (st.page.kind() == phoneRoguePageKind::upgradeCategories) {
        s.Title = "UPGRADE CATEGORIES";
        for (size_t i = 0; i < cats.size(); ++i) {
            auto r = pageRow(fmt::format("upgrade_category:{}", i), std::string(cats[i].Label),
                             std::string(cats[i].Description), "", cats[i].Color, true);
            r.Selected = int64_t(i) == st.category;
            s.Rows.push_back(std::move(r));
        }
        return s;
    }
    if (page.starts_with("upgrade/")) {
        // Skips the eight characters of "upgrade/". If the rest names no upgrade, control goes on
        // to the category grid below.
        if (const auto* u = findUpgrade(std::string_view(page).substr(8))) {
            auto tile = phoneRogueUpgradeTile(hub, *u);
            // The purchase moves from the row to the page's action. The id and label must be
            // copied before the next line clears them; clearing leaves the row as plain text, so
            // BUY appears once.
            s.Actions.push_back({tile.ID, tile.Action, tile.Color, tile.Enabled, false});
            tile.ID.clear(), tile.Action.clear();
            s.Rows.push_back(std::move(tile));
            return s;
        }
    }
    s.Title = "UPGRADES", s.Collection = true;
    const int64_t c = clampedCategory(st.category);
    for (size_t i = 0; i < cats.size(); ++i)
        s.Filters.push_back({fmt::format("upgrade_category:{}", i), std::string(cats[i].ShortLabel), cats[i].Color,
                             true, int64_t(i) == c});
    const auto all = rogue::AllUpgrades();
    // A category lists positions in AllUpgrades(), not ids; a position past the end is skipped
    // instead of read.
    for (size_t idx : cats[size_t(c)].Upgrades)
        if (idx < all.size()) s.Rows.push_back(phoneRogueUpgradeTile(hub, all[idx]));
    return s;
}

void phoneRoguePages::enterPhoneRoguePage(hubServices& hub, std::string_view page) {
    // The page being left is pushed before the name changes. From the landing page that pushes the
    // empty name, so going back pops it and shows the landing page again.
    st.stack.push_back(st.page.name());
    st.page.set(std::string(page));
    hub.stopScrolling();
    // A top-level page reads its data afresh; details use what the list read.
    switch (st.page.kind()) {
    case phoneRoguePageKind::cards: rogueTab.refreshRogueCardArchiveCache(hub); break;
    case phoneRoguePageKind::seeds: rogueTab.refreshRogueSeedReplayCache(hub); break;
    case phoneRoguePageKind::memory: rogueTab.refreshRogueStoryArchiveCache(hub); break;
    case phoneRoguePageKind::history: rogueTab.refreshRogueHistoryCache(hub); break;
    case phoneRoguePageKind::crossover: rogueTab.refreshRogueCrossoverPickerCache(hub); break;
    case phoneRoguePageKind::inheritance: rogueTab.refreshRogueInheritancePickerCache(hub); break;
    default: break;
    }
}

// Goes back one step: to the page on top of the stack, else from a page with no history to the
// landing page, else out of the tab through the hub. A pending confirmation is dropped in all
// three cases, so cancelling can't leave an old choice to be confirmed later.
void phoneRoguePages::backPhoneRoguePage(hubServices& hub) {
    if (!st.stack.empty()) {
        st.page.set(std::move(st.stack.back()));
        st.stack.pop_back();
    } else if (!st.page.empty()) {
        st.page.clear();
    } else {
        hub.back();
    }
    st.confirm.clear();
    hub.stopScrolling();
}

void phoneRoguePages::setPhoneRogueCollectionCategory(hubServices& hub, bool cards, int64_t value) {
    using K = phoneRoguePageKind;
    int64_t& target = cards ? st.cardCategory : st.category;
    const K list = cards ? K::cards : K::upgrades, chooser = cards ? K::cardCategories : K::upgradeCategories;
    // Acts only on the list itself or its category chooser; a category id arriving on another page
    // changes nothing.
    if (st.page.kind() != list && st.page.kind() != chooser) return;
    int64_t old = target;
    target = value;
    // The chooser closes even when the same category is picked again, which then keeps its scroll
    // and focus. The target is set first so that the page returned to already has the new
    // category.
    if (st.page.kind() == chooser) backPhoneRoguePage(hub);
    if (value == old) return;
    // The state is looked up under the new category, so it is that category's position that is
    // reset. Going from 1 to 3 on the upgrades page clears the entry ("upgrades", 3) and leaves
    // that of category 1 as it was.
    phoneRoguePageState() = phonePageState{};
    hub.stopScrolling();
    hub.forgetTap();
}

// The forms marked true carry an item after the colon, which activate uses as a page name,
// category number or upgrade id. The ids must stay the same as those the page builders write.
phoneRogueCommand phoneRogueCommandOf(std::string_view id) {
    using A = phoneRogueAction;
    static constexpr actionForm<A> forms[] = {
        {A::back, "back"},
        {A::open, "open:", true},
        {A::upgradeCategory, "upgrade_category:", true},
        {A::cardCategory, "card_category:", true},
        {A::buy, "buy:", true},
        {A::resume, "resume"},
        {A::newRun, "new"},
        {A::confirmStart, "confirm_start"},
        {A::crossover, "crossover:", true},
        {A::clearCrossover, "clear_crossover"},
        {A::inherit, "inherit:", true},
        {A::clearInheritance, "clear_inheritance"},
        {A::startSeed, "start_seed:", true},
    };
    return readAction<A>(forms, id);
}

void phoneRoguePages::activate(hubServices& hub, std::string_view id) {
    auto owned = [&](std::string_view u) { return phoneRogueUpgradeLevel(hub, u) > 0; };
    auto handled = [&hub] { hub.stopScrolling(); };
    using A = phoneRogueAction;
    using K = phoneRoguePageKind;
    const phoneRogueCommand cmd = phoneRogueCommandOf(id);
    switch (cmd.kind) {
    case A::none: return;
    case A::back:
        backPhoneRoguePage(hub);
        return handled();
    case A::open: {
        const auto kind = phoneRoguePageKindOf(cmd.item);
        // Ownership is tested here as well as on the landing page, so an "open:" id can't reach a
        // gated page while its upgrade is at level 0.
        if ((kind == K::crossover && !owned("archetype_crossover")) ||
            (kind == K::inheritance && !owned("redundant_systems")) || (kind == K::seeds && !owned("seed_memory")))
            return;
        enterPhoneRoguePage(hub, cmd.item);
        return handled();
    }
    case A::upgradeCategory:
    case A::cardCategory: {
        auto [n, ok] = strictInt(cmd.item);
        // The bound matches the six categories that clampedCategory allows, so
        // "upgrade_category:6" and "upgrade_category:x" are both ignored.
        if (ok && n >= 0 && n <= 5) {
            setPhoneRogueCollectionCategory(hub, cmd.kind == A::cardCategory, n);
            handled();
        }
        return;
    }
    case A::buy: {
        const auto upgrade = cmd.item;
        auto* store = roguePage::rogueStore(hub);
        if (store == nullptr) return;
        // The kind is tested first: it guarantees the name starts with "upgrade/", so substr(8)
        // can't go past the end and throw.
        bool ownPage = st.page.kind() == K::upgrade && std::string_view(st.page.name()).substr(8) == upgrade;
        bool inGrid = false;
        // On the grid, only an upgrade of the category now shown may be bought. An id from another
        // category, or from a page that is neither the grid nor the upgrade's own, is dropped
        // before the store is touched.
        if (st.page.kind() == K::upgrades) {
            const auto all = rogue::AllUpgrades();
            for (size_t idx : rogueUpgradeCategories()[size_t(clampedCategory(st.category))].Upgrades)
                inGrid = inGrid || (idx < all.size() && all[idx].ID == upgrade);
        }
        if (!ownPage && !inGrid) return;
        // Check, price, spend and raise in one save operation.
        if (findUpgrade(upgrade) != nullptr) store->BuyRogueUpgrade(upgrade);
        return handled();
    }
    case A::resume:
        // Asked again because the page may have been built while a run was still active; if it has
        // ended, nothing is entered.
        if (runActive(hub)) hub.enterRogueRun();
        return handled();
    case A::newRun:
        if (runActive(hub)) {
            // The kind is stored before the page is entered, as the confirm page picks its wording
            // from it and confirm_start acts on it.
            st.confirm = {phoneRogueConfirmation::what::newRun, {}};
            enterPhoneRoguePage(hub, "confirm");
        } else {
            hub.enterRogueRun();
        }
        return handled();
    case A::confirmStart:
        // Accepted only on the confirm page, so the id can't abandon a run from elsewhere.
        if (st.page.kind() != K::confirm) return;
        switch (st.confirm.kind) {
        case phoneRogueConfirmation::what::none: return;
        case phoneRogueConfirmation::what::seed: {
            // The seed and the run are checked again as the player confirms.
            const std::string index = st.confirm.seed;
            startPhoneRogueSeed(hub, index, true);
            return;
        }
        case phoneRogueConfirmation::what::newRun:
            // The old run is abandoned before the new one is entered, and only if it is still
            // there; without one this goes straight on.
            if (runActive(hub)) hub.rogueRun()->AbandonRun();
            // Page, history and confirmation are reset before leaving for the run, so the tab is
            // on its landing page when it is next shown and back doesn't return to the
            // confirmation.
            st.page.clear(), st.stack.clear(), st.confirm.clear();
            hub.enterRogueRun();
            break;
        }
        return handled();
    case A::crossover:
    case A::clearCrossover:
    case A::inherit:
    case A::clearInheritance:
    case A::startSeed:
        // Scrolling is stopped only when the call reports that it acted on the command.
        if (activatePhoneRogueLegacy(hub, cmd)) handled();
        return;
    }
}

}  // namespace hw::stageselect
