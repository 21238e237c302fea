// The phone ROGUE tab's legacy pages (crossover, inheritance, seed memory)
// and its archives (run history, cards, ARIA memory, records, relics), built
// as page specs; the choices they emit go straight to the profile.

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

#include "fmt/format.h"
#include "internal/core/localtime.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/rogueicons/rogueicons.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/events/story.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_rogue.hpp"
#include "internal/scenes/stageselect/rogue/rogue_page.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"

namespace hw::stageselect {
namespace {


// Builds a row that shows text and carries no command: ID stays unset and Enabled is false. Every
// row here starts from this helper, as tapRow also calls it, so a default changed here reaches
// both kinds.
phonePageRow phoneRoguePagesPlainRow(std::string title, std::string body, std::string meta, RGBA c) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Meta = std::move(meta);
    r.Color = c, r.Enabled = false;
    return r;
}

// Takes a plain row and switches it on. The id is the command text for a tap, such as "open:run/2"
// to open a page or "card_category:3" to set the filter, so it must match what the tab's command
// handling accepts.
phonePageRow tapRow(std::string id, std::string title, std::string body, std::string meta, RGBA c) {
    auto r = phoneRoguePagesPlainRow(std::move(title), std::move(body), std::move(meta), c);
    r.ID = std::move(id), r.Enabled = true;
    return r;
}

// Strict: an optional sign and digits only.
std::pair<int64_t, bool> strictNumber(std::string_view s) {
    // One leading sign is skipped by hand, because std::from_chars accepts '-' but not '+', and
    // both are allowed here. With "+2" start is 1 and just "2" is parsed.
    size_t start = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // Stops "", "+" and "-", which hold no digit. Past this point s has at least one character, so
    // s[0] can be read below.
    if (start == s.size()) return {0, false};
    for (size_t i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return {0, false};
    int64_t v = 0;
    auto d = s.substr(start);
    // The characters are known to be digits by now, so what can still fail is a number too large
    // for int64_t. The sign was cut off first, so the lowest int64_t value is refused too: its
    // magnitude does not fit.
    if (std::from_chars(d.data(), d.data() + d.size(), v).ec != std::errc{}) return {0, false};
    return {s[0] == '-' ? -v : v, true};
}

RGBA archetypeRGBA(const rogue::Archetype& a) { return {a.Color.R, a.Color.G, a.Color.B, a.Color.A}; }
// For archetype numbers that come out of saved runs or relic data: anything outside 0 to 4 falls
// back to archetype 0, so 7 reads as 0 and the table is never indexed past its end. Loops that
// count 0 to 4 themselves call GetArchetype directly.
const rogue::Archetype& archetypeOf(int64_t id) { return rogue::GetArchetype(rogue::ArchetypeID(id > 4 || id < 0 ? 0 : id)); }

// Card rarities have five steps. A value outside 0 to 4 gives the neutral "CARD" instead of
// reading past the array.
std::string_view cardRarityLabel(int64_t r) {
    static constexpr std::string_view labels[] = {"COMMON", "UNCOMMON", "RARE", "LEGENDARY", "ARTIFACT"};
    return r >= 0 && r < 5 ? labels[r] : "CARD";
}

// Relics have four tiers and no UNCOMMON, so 1 means RARE here but UNCOMMON in cardRarityLabel.
// The two tables can't stand in for each other.
std::string_view relicTierLabel(int64_t t) {
    static constexpr std::string_view labels[] = {"COMMON", "RARE", "LEGENDARY", "ARTIFACT"};
    return t >= 0 && t < 4 ? labels[t] : "UNKNOWN";
}

// The tier, then where the relic is found and who may carry it.
std::string relicMeta(const rogue::Relic& r) {
    // Parts are added in a fixed order, each behind " / ", so a tier 1 relic found in events reads
    // "RARE / Event only". The archetype name follows last when the relic is locked to one.
    std::string m(relicTierLabel(int64_t(r.Tier)));
    if (r.EventOnly) m += " / Event only";
    if (r.ArchetypeLocked) m += " / " + std::string(archetypeOf(int64_t(r.ArchetypeRestriction)).Name);
    return m;
}

// The index is the archetype number. The lists are built on the first call and kept for the life
// of the program, so the memory page can hold references into them and pays nothing to fetch them
// again.
const std::array<std::vector<rogue::events::RogueStoryBeat>, 5>& phoneStoryBeats() {
    static const auto beats = [] {
        std::array<std::vector<rogue::events::RogueStoryBeat>, 5> b;
        for (size_t j = 0; j < 5; ++j) b[j] = rogue::events::RogueStoryBeats(rogue::ArchetypeID(j));
        return b;
    }();
    return beats;
}

// "Mar 5, 2026 3:07 PM" on the local clock.
std::string runDateTime(int64_t ts) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm tm = LocalTime(std::time_t(ts));
    // Turns the 24-hour clock into a 12-hour one: 15 becomes 3, while 0 and 12 both leave a
    // remainder of 0 and must show as 12. AM or PM is still taken from the full hour.
    const int h = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    // tm_year counts from 1900 and tm_mon from 0. The month is clamped so that an odd value can't
    // index outside the names.
    return fmt::format("{} {}, {} {}:{:02} {}", months[std::clamp(tm.tm_mon, 0, 11)], tm.tm_mday, tm.tm_year + 1900,
                       h, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace

// Reads "archetype/ability", for example "1/2" as archetype 1, ability 2. It serves both the
// detail page's name and the assign command, so the two accept the same pairs. On failure the
// default pick comes back, with ok false.
phoneRogueCrossoverPick phoneRogueCrossoverIDs(std::string_view text) {
    const auto slash = text.find('/');
    // Exactly one slash is needed: "1" has none and "1/2/3" has a second, and both are refused.
    if (slash == std::string_view::npos || text.find('/', slash + 1) != std::string_view::npos) return {};
    const auto [a, okA] = strictNumber(text.substr(0, slash));
    const auto [b, okB] = strictNumber(text.substr(slash + 1));
    // The ranges must be checked before the next line, which uses both numbers as indexes.
    if (!okA || !okB || a < 0 || a > 4 || b < 0 || b > 3) return {};
    // An ability of type 4 is the archetype's own Reprise, which can't be given away. The list
    // page skips the same type.
    if (rogue::GetArchetype(rogue::ArchetypeID(a)).Abilities[size_t(b)].Type == 4) return {};
    return {a, b, true};
}

// ---- Crossover and seeds ----

phonePageSpec phoneRoguePages::phoneRogueCrossoverSpec(hubServices& hub, phonePageSpec s) {
    // The cache is filled the first time the page needs it. The chosen pair is read after this, so
    // it reflects the refresh.
    if (!rogueTab.state().crossoverReady) rogueTab.refreshRogueCrossoverPickerCache(hub);
    s.Title = "ARCHETYPE CROSSOVER";
    const auto chosen = rogueTab.state().crossover;
    // A negative archetype means nothing is chosen; clearing stores {-1, -1}.
    const bool has = chosen.first >= 0;
    const std::string_view page = st.page.name();
    if (page.starts_with("crossover/")) {
        // "crossover/" is 10 characters long, and what follows is the pair. A pair that doesn't
        // parse leaves the page with its title and no rows or actions.
        const auto pick = phoneRogueCrossoverIDs(page.substr(10));
        if (!pick.ok) return s;
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(pick.archetype));
        const auto& ab = a.Abilities[size_t(pick.ability)];
        const RGBA c = archetypeRGBA(a);
        const bool selected = has && chosen == std::pair{pick.archetype, pick.ability};
        s.Rows.push_back(phoneRoguePagesPlainRow(ab.Name, ab.Description, fmt::format("{}  /  Cooldown: {:.0f}s", a.Name, ab.Cooldown), c));
        s.Rows.push_back(phoneRoguePagesPlainRow("",
                                  "Assign this ARIA ability to your fourth combat slot when you start your next Rogue "
                                  "run. Each archetype keeps its signature Reprise.",
                                  "", c));
        // The id is built from the parsed numbers, so it names the same pair as the page, which
        // activatePhoneRogueLegacy insists on. The page can be read without the upgrade; just the
        // button is disabled then, as it is when this pair is already chosen.
        s.Actions.push_back({fmt::format("crossover:{}/{}", pick.archetype, pick.ability),
                             selected ? "SELECTED" : "ASSIGN", c,
                             !selected && phoneRogueUpgradeLevel(hub, "archetype_crossover") > 0, false});
        return s;
    }
    if (st.page.kind() != phoneRoguePageKind::crossover) return s;
    s.Subtitle = "Choose the extra ARIA ability for your next run.";
    s.Actions.push_back({"clear_crossover", "CLEAR SELECTION", amber, has, false});
    // Five archetypes with four abilities each, less the type 4 ones, in archetype order. With one
    // Reprise per archetype that makes 15 rows.
    for (int64_t a = 0; a < 5; ++a) {
        const auto& arch = rogue::GetArchetype(rogue::ArchetypeID(a));
        for (int64_t b = 0; b < 4; ++b) {
            const auto& ab = arch.Abilities[size_t(b)];
            if (ab.Type == 4) continue;
            const bool selected = has && chosen == std::pair{a, b};
            // The id opens the detail page of this pair, for example "open:crossover/1/2", which
            // phoneRogueCrossoverIDs then reads back.
            auto r = tapRow(fmt::format("open:crossover/{}/{}", a, b), ab.Name, "",
                            std::string(arch.Name) + (selected ? "  /  SELECTED" : ""), archetypeRGBA(arch));
            r.Selected = selected;
            s.Rows.push_back(std::move(r));
        }
    }
    return s;
}

phonePageSpec phoneRoguePages::phoneRogueSeedSpec(hubServices& hub, phonePageSpec s) {
    // Held by reference so that what the refresh writes is seen through t. A copy taken here would
    // still show the cache as it was before.
    const auto& t = rogueTab.state();
    if (!t.seedReplayReady) rogueTab.refreshRogueSeedReplayCache(hub);
    s.Title = "SEED MEMORY";
    const std::string_view page = st.page.name();
    if (page.starts_with("seed/")) {
        const auto [n, ok] = strictNumber(page.substr(5));
        // seedReplayCount is the limit, not the size of the row store, so a seed that was saved
        // but isn't offered can't be opened by typing its number into a page name.
        if (!ok || n < 0 || n >= t.seedReplayCount) return s;
        const auto& p = t.seedReplayRows[size_t(n)];
        s.Rows.push_back(phoneRoguePagesPlainRow(p.archetype, p.ascension + "\n" + p.bestScore + "\n" + p.clearCount, p.seedLabel,
                                  p.accent));
        s.Rows.push_back(phoneRoguePagesPlainRow("REPLAY THIS SEED", "Start a new run with this seed and its original archetype.",
                                  p.nextMultiplier, p.accent));
        // The command carries the row's position, not the seed itself; startPhoneRogueSeed looks
        // the seed up again from the same cache. Without the upgrade the page is readable but
        // can't start anything.
        s.Actions.push_back(
            {fmt::format("start_seed:{}", n), "REPLAY SEED", greenC, phoneRogueUpgradeLevel(hub, "seed_memory") > 0, false});
        return s;
    }
    if (st.page.kind() != phoneRoguePageKind::seeds) return s;
    for (int i = 0; i < t.seedReplayCount; ++i) {
        const auto& p = t.seedReplayRows[size_t(i)];
        s.Rows.push_back(tapRow(fmt::format("open:seed/{}", i), p.archetype, p.ascension + "  /  " + p.bestScore,
                                p.clearCount, p.accent));
    }
    // The placeholder is a plain row, so an empty list never offers something to tap.
    if (s.Rows.empty())
        s.Rows.push_back(phoneRoguePagesPlainRow("NO SAVED SEEDS", "Remembered run seeds will appear here for replay.", "", s.Color));
    return s;
}

// Starts a run from a remembered seed, or asks first when that would end a run in progress. False
// means the request was refused; true means it was handled, which includes opening the confirm
// page. Ownership and index are checked again on the confirmed call.
bool phoneRoguePages::startPhoneRogueSeed(hubServices& hub, std::string_view index, bool confirmed) {
    if (phoneRogueUpgradeLevel(hub, "seed_memory") <= 0) return false;
    const auto& t = rogueTab.state();
    if (!t.seedReplayReady) rogueTab.refreshRogueSeedReplayCache(hub);
    const auto [n, ok] = strictNumber(index);
    if (!ok || n < 0 || n >= t.seedReplayCount) return false;
    // The first call with an active run goes no further than this: it keeps the index as text and
    // shows the confirm page. Nothing is abandoned until a call arrives with confirmed set.
    if (runActive(hub) && !confirmed) {
        st.confirm = {phoneRogueConfirmation::what::seed, std::string(index)};
        enterPhoneRoguePage(hub, "confirm");
        return true;
    }
    // Copied out before the run is abandoned and the launch begins, so later changes to the cache
    // can't swap the seed.
    const auto seed = t.seedReplayRows[size_t(n)].seed;
    if (runActive(hub)) hub.rogueRun()->AbandonRun();
    // Leaves the tab at its root with no page to go back to. The index text may belong to
    // st.confirm, but n was parsed from it above and nothing reads it after this clear.
    st.page.clear(), st.confirm.clear(), st.stack.clear();
    rogueTab.launchRogueWithSavedSeed(hub, seed);
    return true;
}

// Carries out the commands that the crossover, inheritance and seed pages emit. False means the
// command was refused or isn't one of these. Each case checks the upgrade itself, directly or in
// startPhoneRogueSeed, because a command can arrive as text while its button is disabled.
bool phoneRoguePages::activatePhoneRogueLegacy(hubServices& hub, phoneRogueCommand cmd) {
    using A = phoneRogueAction;
    auto* store = roguePage::rogueStore(hub);
    auto owned = [&](std::string_view u) { return phoneRogueUpgradeLevel(hub, u) > 0; };
    switch (cmd.kind) {
    case A::crossover: {
        if (!owned("archetype_crossover")) return false;
        const auto pick = phoneRogueCrossoverIDs(cmd.item);
        // The pair must belong to the detail page now open. On "crossover/1/3" the command for 1/2
        // is refused, so a stale or stray command can't assign an ability the player isn't looking
        // at.
        if (!pick.ok || st.page.name() != fmt::format("crossover/{}/{}", pick.archetype, pick.ability))
            return false;
        store->SetRogueCrossover({pick.archetype, pick.ability});
        // The cache holds the chosen pair, so it has to be refreshed after the store changes or
        // the list would still mark the old choice. Then the player goes back to that list.
        rogueTab.refreshRogueCrossoverPickerCache(hub);
        backPhoneRoguePage(hub);
        return true;
    }
    case A::clearCrossover:
        if (!owned("archetype_crossover")) return false;
        // The same pair the crossover page reads as nothing chosen. Unlike assigning, this stays
        // on the page it was sent from.
        store->SetRogueCrossover({-1, -1});
        rogueTab.refreshRogueCrossoverPickerCache(hub);
        return true;
    case A::inherit: {
        if (!owned("redundant_systems")) return false;
        const auto relic = cmd.item;
        // The page kind is tested first because substr(12) drops "inheritance/" and would throw on
        // a shorter name. The rest must equal the relic in the command, and the relic must exist
        // in the catalogue.
        if (st.page.kind() != phoneRoguePageKind::inheritanceEntry ||
            std::string_view(st.page.name()).substr(12) != relic || rogue::FindRelic(relic) == nullptr)
            return false;
        // Discovery is checked against the store and not the tab's cache. The relic needs an entry
        // whose value is true; an entry holding false counts as not found.
        const auto found = store->GetRogueSummary().Relics;
        const auto it = found.find(std::string(relic));
        if (it == found.end() || !it->second) return false;
        // No cache is refreshed here or when clearing, since phoneRogueRelicSpec reads the
        // inherited id from the store each time it builds the page.
        store->SetRogueInheritedRelicID(relic);
        backPhoneRoguePage(hub);
        return true;
    }
    case A::clearInheritance:
        if (!owned("redundant_systems")) return false;
        store->SetRogueInheritedRelicID("");
        return true;
    // Unconfirmed, so with a run active this leads to the confirm page instead of a launch.
    case A::startSeed: return startPhoneRogueSeed(hub, cmd.item, false);
    default: return false;
    }
}

// ---- Run history ----

namespace {

// Works on its own copy, so the saved text stays as it is. Turns a mode id such as "lock_on_burst"
// into "lock on burst".
std::string replaced(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

}  // namespace

phonePageSpec phoneRoguePages::phoneRogueHistorySpec(hubServices& hub, phonePageSpec s) {
    const auto& t = rogueTab.state();
    if (!t.historyReady) rogueTab.refreshRogueHistoryCache(hub);
    s.Title = "RUN HISTORY";
    const std::string_view page = st.page.name();
    // historyRuns holds the raw records and historyRows their formatted text, matched by index.
    // Taking the shorter length keeps one index valid in both.
    const size_t n = std::min(t.historyRuns.size(), t.historyRows.size());
    if (page.starts_with("run/")) {
        const auto [i, ok] = strictNumber(page.substr(4));
        if (!ok || i < 0 || size_t(i) >= n) return s;
        const auto& r = t.historyRuns[size_t(i)];
        const auto& p = t.historyRows[size_t(i)];
        const auto& arch = archetypeOf(r.Archetype);
        const RGBA c = archetypeRGBA(arch);
        // The outcome, act and score come ready-made from the formatted row, the shards and time
        // from the record. A timestamp of 0 or less is shown as not recorded instead of as a date
        // in 1970.
        s.Rows.push_back(phoneRoguePagesPlainRow(std::string(arch.Name) + " / " + p.outcome,
                                  fmt::format("{}  /  {}\nData shards earned: {}", p.act, p.score, r.Shards),
                                  r.Timestamp > 0 ? runDateTime(r.Timestamp) : "Date not recorded", c));
        s.Rows.push_back(phoneRoguePagesPlainRow(
            "RUN STATISTICS",
            fmt::format("Duration: {}\nAscension: {}\nNodes cleared: {}\nEnemies killed: {}\nElites defeated: {}\n"
                        "Bosses defeated: {}\nLives: {} / {}\nPeak heat: {}\nMutations: {}\nSeed: {}",
                        formatRunDuration(r.DurationSec), r.AscensionLevel, r.NodesCleared, r.EnemiesKilled,
                        r.ElitesDefeated, r.BossesDefeated, r.LivesRemaining, r.MaxLives, r.HeatPeak, r.MutationsUsed,
                        r.Seed),
            "", c));
        // Adds a row for each tower the run used. An id the tower table doesn't know is passed
        // over, so a record can yield fewer rows than it has ids.
        for (const auto& id : r.Towers) {
            const auto* tower = data::GetTower(id);
            if (tower == nullptr) continue;
            std::string body = tower->Description;
            // The mode line appears just when the run recorded a non-empty mode for this tower.
            if (const auto m = r.TowerModes.find(id); m != r.TowerModes.end() && !m->second.empty())
                body += "\nFiring mode: " + replaced(m->second, '_', ' ');
            auto row = phoneRoguePagesPlainRow(tower->Name, std::move(body), "", toRGBA(tower->Color));
            row.DrawIcon = hub.towerIcon(id);
            s.Rows.push_back(std::move(row));
        }
        // Here an unknown tower doesn't drop the row: its raw id stands in for the name, because
        // the skill may still be known. Unknown skills are skipped, as are unknown cards and
        // relics below.
        for (const auto& [tower, skills] : r.Skills) {
            const auto* def = data::GetTower(tower);
            const std::string name = def != nullptr ? def->Name : tower;
            for (const auto& sk : skills)
                if (const auto* k = data::GetSkillDef(sk))
                    s.Rows.push_back(phoneRoguePagesPlainRow(name + ": " + k->Name, k->Description, "", c));
        }
        for (const auto& id : r.CardsFound)
            if (const auto* card = rogue::FindCard(id))
                s.Rows.push_back(phoneRoguePagesPlainRow(std::string(card->Name), std::string(card->Description), "DECK CARD", c));
        for (const auto& id : r.RelicsFound)
            if (const auto* relic = rogue::FindRelic(id))
                s.Rows.push_back(phoneRoguePagesPlainRow(std::string(relic->Name), std::string(relic->Description),
                                          std::string(relicTierLabel(int64_t(relic->Tier))) + " relic",
                                          relicTierAccent(id)));
        return s;
    }
    // Counts down so that later records come first. The test runs before the decrement, so k takes
    // n - 1 down to 0 and an empty history never enters the body. The id keeps the record's own
    // index: three runs give run/2, run/1, run/0.
    for (size_t k = n; k-- > 0;) {
        const auto& r = t.historyRuns[k];
        const auto& p = t.historyRows[k];
        const auto& arch = archetypeOf(r.Archetype);
        s.Rows.push_back(tapRow(fmt::format("open:run/{}", k), std::string(arch.Name) + " / " + p.outcome,
                                p.act + "  /  " + p.score, p.date + "  /  " + p.shards + " shards",
                                archetypeRGBA(arch)));
    }
    if (s.Rows.empty())
        s.Rows.push_back(phoneRoguePagesPlainRow("NO COMPLETED RUNS", "Finished runs will appear here with their outcomes and builds.",
                                  "", s.Color));
    return s;
}

// ---- Cards ----

phonePageSpec phoneRoguePages::phoneRogueCardSpec(hubServices& hub, phonePageSpec s) {
    const auto& t = rogueTab.state();
    if (!t.cardReady) rogueTab.refreshRogueCardArchiveCache(hub);
    const std::string_view page = st.page.name();
    // A card counts as seen when it has an entry and that entry is true; a missing card and a
    // false one are the same.
    auto seen = [&t](std::string_view id) {
        const auto it = t.cardSeen.find(std::string(id));
        return it != t.cardSeen.end() && it->second;
    };
    // Returns a draw function that keeps the card's pointer. The row is drawn after this method
    // has returned, so the card must live at least as long as the spec.
    auto icon = [](const rogue::RogueCard* card) {
        return [card](drovik::Image* dst, double x, double y, double w, double h) {
            const RGBA c = archetypeRGBA(rogue::GetArchetype(card->Archetype));
            const RGBA k = rogueCardRarityAccent(int64_t(card->Rarity), c);
            // Packs the accent with red in the lowest byte and alpha in the highest: 11, 22, 33,
            // FF in hex becomes FF332211. The channels are widened to 32 unsigned bits first, so
            // shifting alpha by 24 can't run into a sign bit.
            const uint32_t kb = uint32_t(k.R) | uint32_t(k.G) << 8 | uint32_t(k.B) << 16 | uint32_t(k.A) << 24;
            // Declared out here so that it lives through the draw call that uses the clipped
            // target.
            drovik::ImageView view;
            rogueicons::DrawCardIcon(clipPhoneContent(dst, {x, y, w, h}, view), card, c, x, y, w, h, 1, kb);
        };
    };
    // Category 0 stands for every archetype and 1 to 5 for archetype 0 to 4, so the number in a
    // command is the archetype plus one. The filters on the card list use the same commands.
    if (st.page.kind() == phoneRoguePageKind::cardCategories) {
        s.Title = "CARD FILTER";
        auto all = tapRow("card_category:0", "ALL ARCHETYPES", "", "", s.Color);
        all.Selected = st.cardCategory == 0;
        s.Rows.push_back(std::move(all));
        for (int64_t p = 0; p < 5; ++p) {
            const auto& a = rogue::GetArchetype(rogue::ArchetypeID(p));
            auto r = tapRow(fmt::format("card_category:{}", p + 1), std::string(a.Name), std::string(a.Description), "",
                            archetypeRGBA(a));
            r.Selected = st.cardCategory == p + 1;
            s.Rows.push_back(std::move(r));
        }
        return s;
    }
    s.Title = "CARDS";
    if (page.starts_with("card/")) {
        const auto* card = rogue::FindCard(page.substr(5));
        if (card == nullptr) return s;
        const RGBA c = archetypeRGBA(rogue::GetArchetype(card->Archetype));
        // An undiscovered card can be opened, but its page withholds the name, text and picture.
        // Its archetype's colour still shows.
        if (!seen(card->ID)) {
            s.Rows.push_back(phoneRoguePagesPlainRow("UNDISCOVERED CARD",
                                      "Discover this card during a Rogue run to reveal its artwork and effect.", "", c));
            return s;
        }
        // The footer is looked up by card id; a card without a presentation gets an empty meta
        // text.
        const auto& pres = rogueCardArchive().presentations;
        const auto it = pres.find(std::string(card->ID));
        auto r = phoneRoguePagesPlainRow(std::string(card->Name), std::string(card->Description),
                          it != pres.end() ? it->second.tooltipFooter : "", c);
        r.PreviewHeight = 144, r.DrawPreview = icon(card);
        s.Rows.push_back(std::move(r));
        return s;
    }
    s.Collection = true;
    // Brings the stored category into 0 to 5: below 1 means all and above 5 means the last
    // archetype, so the lookups below stay in range.
    const int64_t c = st.cardCategory > 5 ? 5 : st.cardCategory < 1 ? 0 : st.cardCategory;
    s.Filters.push_back({"card_category:0", "ALL", cyanC, true, c == 0});
    for (int64_t n = 1; n <= 5; ++n) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(n - 1));
        s.Filters.push_back({fmt::format("card_category:{}", n), std::string(a.Name), archetypeRGBA(a), true, c == n});
    }
    // Counts the seen cards among the rows listed below, while cardDiscovered and cardTotal in the
    // subtitle come from the cache.
    int64_t discoveredRows = 0;
    for (int64_t p = 0; p < 5; ++p) {
        if (c != 0 && c != p + 1) continue;
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(p));
        const RGBA k = archetypeRGBA(a);
        for (const auto& id : rogueCardArchive().decks[size_t(p)]) {
            const auto* card = rogue::FindCard(id);
            if (card == nullptr) continue;
            if (!seen(id)) {
                // Halves red, green and blue and keeps alpha, so 200, 100, 51 becomes 100, 50, 25.
                // The row looks darker without turning see-through.
                const RGBA half{uint8_t(k.R >> 1), uint8_t(k.G >> 1), uint8_t(k.B >> 1), k.A};
                s.Rows.push_back(tapRow("open:card/" + id, "UNDISCOVERED CARD", "Discover during Rogue runs.",
                                        std::string(a.Name) + " deck", half));
                continue;
            }
            auto r = tapRow("open:card/" + id, std::string(card->Name), std::string(card->Description),
                            std::string(cardRarityLabel(int64_t(card->Rarity))) + " / " + std::string(a.Name), k);
            r.DrawIcon = icon(card);
            s.Rows.push_back(std::move(r));
            ++discoveredRows;
        }
    }
    // The first figures come from the cache whatever the filter is. With one archetype chosen its
    // own count is added; each row is then one card of that deck, so the number of rows is the
    // total.
    s.Subtitle = fmt::format("{} / {} discovered", t.cardDiscovered, t.cardTotal);
    if (c > 0)
        s.Subtitle += fmt::format("  /  {}: {} / {} discovered", rogue::GetArchetype(rogue::ArchetypeID(c - 1)).Name,
                                  discoveredRows, s.Rows.size());
    return s;
}

// ---- ARIA memory ----

phonePageSpec phoneRoguePages::phoneRogueMemorySpec(hubServices& hub, phonePageSpec s) {
    const auto& t = rogueTab.state();
    if (!t.storyReady) rogueTab.refreshRogueStoryArchiveCache(hub);
    s.Title = "ARIA MEMORY";
    const std::string_view page = st.page.name();
    const bool list = st.page.kind() == phoneRoguePageKind::memory;
    // Cuts "memory/0/2" to "0/2", the archetype and story step. On any other page the key is
    // empty.
    const std::string_view key = page.starts_with("memory/") ? page.substr(7) : std::string_view{};
    for (int64_t j = 0; j < 5; ++j) {
        const auto& arch = rogue::GetArchetype(rogue::ArchetypeID(j));
        const RGBA c = archetypeRGBA(arch);
        const int64_t step = t.storySteps[size_t(j)], wins = t.storyWins[size_t(j)], shown = t.storyShown[size_t(j)];
        const auto& beats = phoneStoryBeats()[size_t(j)];
        // The lower bound comes before the cast, since a negative step would turn into a huge
        // size_t and unlock everything. The upper bound is the number of beats, so step 20 with 13
        // beats unlocks 13.
        const size_t unlocked = std::min(beats.size(), size_t(std::max<int64_t>(step, 0)));
        // Each archetype gets its heading on the list even with nothing unlocked, so the player
        // sees what the next memory needs.
        if (list)
            s.Rows.push_back(phoneRoguePagesPlainRow(std::string(arch.Name), "",
                                      fmt::format("Memory {} / 13. {}", shown, rogueStoryNextText(step, wins)), c));
        for (size_t b = 0; b < unlocked; ++b) {
            const auto& beat = beats[b];
            // The key uses the beat's own Step, which counts from 0, while the label adds one:
            // step 2 is "Memory 3".
            const std::string beatKey = fmt::format("{}/{}", j, beat.Step);
            const std::string meta = fmt::format("{}  /  Memory {}", arch.Name, beat.Step + 1);
            if (list) {
                s.Rows.push_back(tapRow("open:memory/" + beatKey, beat.Title, "", meta, c));
            } else if (beatKey == key) {
                s.Rows.push_back(phoneRoguePagesPlainRow(beat.Title, "", meta, c));
                s.Rows.push_back(phoneRoguePagesPlainRow("", beat.Desc, "", c));
                // The first match ends the search. Only unlocked beats are compared, so a key for
                // a locked or unknown one runs through the loops and leaves the page with just its
                // title.
                return s;
            }
        }
    }
    return s;
}

// ---- Records and mastery ----

phonePageSpec phoneRoguePages::phoneRogueRecordsSpec(hubServices& hub, phonePageSpec s) {
    if (!rogueTab.state().dashboardReady) rogueTab.refreshRogueDashboardCache(hub);
    const auto& d = rogueTab.state().dashboard;
    s.Title = "RECORDS AND MASTERY";
    const std::string_view page = st.page.name();
    if (page.starts_with("mastery/")) {
        const auto [n, ok] = strictNumber(page.substr(8));
        if (!ok || n < 0 || n > 4) return s;
        const auto& arch = rogue::GetArchetype(rogue::ArchetypeID(n));
        const RGBA c = archetypeRGBA(arch);
        const int64_t level = d.masteryLevel[size_t(n)], xp = d.masteryXP[size_t(n)];
        std::string body = fmt::format("Level {} / {}  /  {} XP", level, 10, xp);
        // The XP needed for a level is 50 times its square, counted from zero: level 1 takes 50,
        // and at level 4 the next asks for 50 * 5 * 5 = 1250. At level 10 the line is left out, as
        // there is no next level.
        if (level < 10) body += fmt::format("\nNext level: {} XP", 50 * (level + 1) * (level + 1));
        s.Rows.push_back(phoneRoguePagesPlainRow(std::string(arch.Name), std::move(body), d.archetypeRecords[size_t(n)], c));
        s.Rows.push_back(phoneRoguePagesPlainRow("ACTIVE MASTERY BONUS",
                                  rogue::GetMasteryMods(arch.ID, level).FormatBonusSummary(), "", c));
        // Lists the mastery levels whether or not they are reached; a level unlocks as soon as the
        // archetype's level equals it.
        for (const auto& m : rogue::MasteryLevels(arch.ID))
            s.Rows.push_back(phoneRoguePagesPlainRow(fmt::format("LEVEL {}: {}", m.Level, m.Name), std::string(m.Desc),
                                      level < m.Level ? "LOCKED" : "UNLOCKED", c));
        return s;
    }
    static constexpr std::string_view titles[] = {"RUNS", "WINS", "RATE", "BEST SCORE", "BEST ACT"};
    // Titles and recordValues are matched by position, so both must keep the same order.
    for (size_t i = 0; i < 5; ++i) s.Rows.push_back(phoneRoguePagesPlainRow(std::string(titles[i]), d.recordValues[i], "", cyanC));
    for (int64_t n = 0; n < 5; ++n) {
        const auto& arch = rogue::GetArchetype(rogue::ArchetypeID(n));
        s.Rows.push_back(tapRow(fmt::format("open:mastery/{}", n), std::string(arch.Name),
                                d.archetypeRecords[size_t(n)],
                                fmt::format("Mastery level {} / {}", d.masteryLevel[size_t(n)], 10),
                                archetypeRGBA(arch)));
    }
    s.Rows.push_back(phoneRoguePagesPlainRow(d.ascensionTitle, d.ascensionLevelText,
                              rogue::GetAscensionMods(d.ascensionLevel).FormatEffectSummary(), amber));
    // milestoneClaimed follows the order of ascensionMilestones. The claimed flag decides REACHED,
    // not a comparison with the current ascension level.
    for (size_t k = 0; k < rogue::ascensionMilestones.size(); ++k) {
        const auto& m = rogue::ascensionMilestones[k];
        s.Rows.push_back(phoneRoguePagesPlainRow(fmt::format("ASCENSION {}: {}", m.Level, m.Name), std::string(m.Desc),
                                  d.milestoneClaimed[k] ? "REACHED" : "NOT REACHED", amber));
    }
    return s;
}

// ---- Relics and inheritance ----

phonePageSpec phoneRoguePages::phoneRogueRelicSpec(hubServices& hub, bool inheritance, phonePageSpec s) {
    const auto& t = rogueTab.state();
    s.Title = inheritance ? "INHERITANCE" : "RELIC COLLECTION";
    if (inheritance) {
        s.Subtitle = "Carry one discovered relic into your next run.";
        if (!t.inheritanceReady) rogueTab.refreshRogueInheritancePickerCache(hub);
    }
    // Chosen after the refresh above, so the picker works on the filled list. The collection takes
    // its order from the relic grid.
    const auto& ids = inheritance ? t.inheritanceRelicIDs : relicGridIDs();
    // Used both to recognise a detail page and to build the "open:" ids, so a row always leads
    // back into the same mode.
    const std::string prefix = inheritance ? "inheritance/" : "relic/";
    auto* store = roguePage::rogueStore(hub);
    const std::string inherited = store != nullptr ? store->GetRogueInheritedRelicID() : std::string();
    // The flags shown here come from the dashboard cache, while the inherit command asks the
    // store.
    const auto& found = t.dashboard.discoveredRelics;
    auto discovered = [&found](const std::string& id) {
        const auto it = found.find(id);
        return it != found.end() && it->second;
    };
    auto icon = [&hub](const std::string& id) {
        // The function outlives this call, so it keeps its own copy of the id. The hub is held by
        // reference, because its clock is read at each draw to move the glow.
        return [&hub, id](drovik::Image* dst, double x, double y, double w, double h) {
            const RGBA a = relicTierAccent(id);
            drovik::ImageView view;
            shapes::DrawGlowShape(clipPhoneContent(dst, {x, y, w, h}, view), shapes::ShapeType(7), a, true,
                                  x + 0.5 * w, y + 0.5 * h, 0.33 * w, hub.clock(), {a.R, a.G, a.B, 100});
        };
    };
    const std::string_view page = st.page.name();
    if (page.starts_with(prefix)) {
        const std::string id(page.substr(prefix.size()));
        const auto* r = rogue::FindRelic(id);
        if (r == nullptr) return s;
        if (!discovered(id)) {
            s.Rows.push_back(phoneRoguePagesPlainRow("UNDISCOVERED RELIC", "Find this relic during a Rogue run to reveal its effect.",
                                      "", s.Color));
            return s;
        }
        auto row = phoneRoguePagesPlainRow(std::string(r->Name), std::string(r->Description), relicMeta(*r), relicTierAccent(id));
        row.DrawIcon = icon(id);
        s.Rows.push_back(std::move(row));
        if (inheritance) {
            const bool selected = id == inherited;
            // Disabled when this relic is already the inherited one or the upgrade isn't owned.
            // Just a discovered relic gets this far, so an unknown one shows no button.
            s.Actions.push_back({"inherit:" + id, selected ? "SELECTED" : "INHERIT", greenC,
                                 !selected && phoneRogueUpgradeLevel(hub, "redundant_systems") > 0, false});
        }
        return s;
    }
    if (inheritance)
        s.Actions.push_back({"clear_inheritance", "CLEAR SELECTION", amber, !inherited.empty(), false});
    else
        s.Collection = true;
    int64_t discoveredCount = 0;
    for (const auto& id : ids) {
        const auto* r = rogue::FindRelic(id);
        if (r == nullptr) continue;
        const bool known = discovered(id);
        // Both kinds of row can be tapped. An undiscovered relic hides its name and icon, and its
        // detail page hides the effect as well.
        phonePageRow row;
        if (known) {
            row = tapRow("open:" + prefix + id, std::string(r->Name), "", "", relicTierAccent(id));
            row.DrawIcon = icon(id);
            ++discoveredCount;
        } else {
            row = tapRow("open:" + prefix + id, "UNDISCOVERED RELIC", "", "", whiteC);
        }
        // The picker keeps rows short, with the tier in Meta and no description; the collection
        // shows the description and the full relicMeta line.
        if (inheritance) {
            row.Meta = known ? std::string(relicTierLabel(int64_t(r->Tier))) : "Find this relic in a run.";
            row.Selected = id == inherited;
        } else if (known) {
            row.Body = std::string(r->Description), row.Meta = relicMeta(*r);
        } else {
            row.Body = "Discover during Rogue runs.";
        }
        s.Rows.push_back(std::move(row));
    }
    // Set before the placeholder is added, or an empty collection would count that row and read "0
    // / 1". Ids missing from the relic table made no row, so they don't count either.
    if (!inheritance) s.Subtitle = fmt::format("{} / {} discovered", discoveredCount, s.Rows.size());
    if (s.Rows.empty())
        s.Rows.push_back(phoneRoguePagesPlainRow("NO DISCOVERED RELICS", "Find relics during Rogue runs to add inheritance choices.",
                                  "", s.Color));
    return s;
}

}  // namespace hw::stageselect
