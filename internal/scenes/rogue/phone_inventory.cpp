// The phone build pages: the list of six categories, then one category's
// towers, cards, relics, ARIA abilities, run effects or run info.

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "internal/data/heroes.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

namespace rs = roguescreens;

constexpr ui::RGBA phoneInventoryCyan{0, 255, 255, 255}, phoneInventoryMagenta{255, 0, 255, 255}, phoneInventoryAmber{255, 190, 60, 255};
// The order is tied to the case numbers in buildPhoneInventory and to its clamp to 0 to 5; a new
// category has to change all three.
constexpr const char* categoryNames[] = {"Towers", "Cards", "Relics", "ARIA", "Run effects", "Run info"};

// Text beyond 511 characters is cut off. The arguments must match the format exactly, which is why
// callers cast 64-bit values to long long for %lld.
template <class... A>
std::string phoneInventoryFmt(const char* f, A... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Returns the archetype's own abilities plus at most one borrowed from another archetype. Each
// failed condition falls back to the own list alone.
std::vector<rogue::RogueARIAAbility> Scene::phoneARIAAbilities() const {
    const rogue::Archetype& own = rogue::GetArchetype(runState->Archetype);
    std::vector<rogue::RogueARIAAbility> out(own.Abilities.begin(), own.Abilities.end());
    if (saveManager == nullptr || upgradeLevel("archetype_crossover") <= 0) return out;
    const auto sel = saveManager->GetRogueCrossoverAbility();
    if (!sel) return out;
    const rogue::Archetype& src = rogue::GetArchetype(rogue::ArchetypeID(sel->SourceArchetype));
    // Borrowing from the run's own archetype would list an ability twice. The index comes from the
    // save, so it is checked against 0 to 3 before use; the lookup below relies on four abilities
    // being there.
    if (src.ID == own.ID || sel->AbilityIndex < 0 || sel->AbilityIndex > 3) return out;
    const rogue::RogueARIAAbility& a = src.Abilities[size_t(sel->AbilityIndex)];
    // An ability of type 4 cannot be borrowed, though one in the own list stays.
    if (a.Type != 4) out.push_back(a);
    return out;
}

// Builds one of two levels, chosen by inventoryCategories: the list of categories, which needs no
// run, or the contents of the chosen category.
phoneRunPage Scene::buildPhoneInventory() {
    phoneRunPage p;
    p.accent = phoneInventoryMagenta;
    p.status.clear();
    if (phone.inventoryCategories) {
        p.title = "BUILD";
        for (const char* n : categoryNames) {
            phoneRunEntry e;
            e.title = n, e.color = phoneInventoryMagenta;
            e.body = "Inspect " + lower(n) + " for this run.";
            p.entries.push_back(std::move(e));
        }
        // The same action serves both levels. Here it is labelled as opening a category; on a
        // category page it is labelled Categories.
        p.actions.push_back(phoneAction("Open category", phoneRunActionCategories, true));
        return p;
    }
    // The clamp keeps the array lookup in range: 7 becomes 5, Run info, and a negative value
    // becomes 0, Towers.
    const int64_t cat = std::clamp<int64_t>(phone.inventoryCategory, 0, 5);
    const std::string name = categoryNames[cat];
    p.title = "BUILD / " + upper(name);
    p.actions.push_back(phoneAction("Categories", phoneRunActionCategories, true));
    // Without a run the page keeps its title and button but has no entries, not even the
    // placeholder added at the end.
    if (!runState) return p;
    const rogue::RunState& run = *runState;
    switch (cat) {
        case 0:
            for (const std::string& t : run.Towers) p.entries.push_back(phoneTowerEntry(t));
            break;
        case 1:
            for (const std::string& c : run.Cards) {
                // An owned card is wrapped as a reward choice so that it gets the same entry as on
                // the reward page. The relics below do the same with their own type and id field.
                RewardChoice rc;
                rc.Type = 6, rc.CardID = c;
                p.entries.push_back(phoneRewardEntry(rc));
            }
            break;
        case 2:
            for (const std::string& r : run.Relics) {
                RewardChoice rc;
                rc.Type = 2, rc.RelicID = r;
                p.entries.push_back(phoneRewardEntry(rc));
            }
            break;
        case 3:
            for (const rogue::RogueARIAAbility& a : phoneARIAAbilities()) {
                phoneRunEntry e;
                e.title = a.Name, e.subtitle = phoneInventoryFmt("Cooldown: %.0fs", a.Cooldown), e.body = a.Description;
                e.color = phoneInventoryCyan;
                p.entries.push_back(std::move(e));
            }
            break;
        // Heat and act modifiers are added whatever the run holds, so this category never shows
        // the placeholder. A contract goes between them and mutations follow.
        case 4: {
            phoneRunEntry heat;
            heat.title = rogue::HeatShortStatus(run.Heat), heat.body = rogue::HeatImpactSummary(run.Heat);
            heat.color = rs::heatColor(run.Heat);
            p.entries.push_back(std::move(heat));
            if (run.ActiveContract) {
                const rogue::ContractInstance& ci = *run.ActiveContract;
                phoneRunEntry e;
                // A contract id that is not found still gets an entry, under a fallback name, so
                // the active contract does not disappear from the page.
                const rogue::Contract* k = rogue::FindContract(ci.ID);
                e.title = k != nullptr ? std::string(k->Name) : "Unknown Contract";
                e.subtitle = "Active contract";
                e.body = rogue::ContractDetail(ci.ID, ci.RewardCredits, ci.Intensity) + "\n" +
                         phoneInventoryFmt("+%lld credits on victory.", (long long)ci.RewardCredits);
                e.color = phoneInventoryAmber;
                p.entries.push_back(std::move(e));
            }
            phoneRunEntry mods;
            mods.title = "Act modifiers", mods.color = phoneInventoryCyan;
            // The multipliers are shown as percentages of the base value, so 1.25 reads as 125%
            // and 1 as 100%.
            mods.body = phoneInventoryFmt("Damage: %.0f%%\nRange: %.0f%%\nFire rate: %.0f%%\nARIA cooldowns: %.0f%%",
                            run.EventMods.DamageMult * 100, run.EventMods.RangeMult * 100,
                            run.EventMods.FireRateMult * 100, run.EventMods.CooldownMult * 100);
            p.entries.push_back(std::move(mods));
            const auto all = rogue::AllMutations();
            // Entries are per applied mutation, so the same one on two towers appears twice, told
            // apart by the tower name in the subtitle.
            for (const rogue::AppliedMutation& m : run.Mutations) {
                const auto it = std::find_if(all.begin(), all.end(),
                                             [&](const rogue::TowerMutation& t) { return t.Type == m.Mutation; });
                // A type without a definition has no name or text to show and is left out.
                if (it == all.end()) continue;
                phoneRunEntry e;
                e.title = it->Name, e.body = it->Desc, e.color = phoneInventoryMagenta, e.mutation = true;
                // An unknown tower id leaves the subtitle empty, and both measuring and drawing
                // skip an empty subtitle.
                if (const data::TowerDef* t = data::GetTower(m.TowerID)) e.subtitle = t->Name;
                p.entries.push_back(std::move(e));
            }
            break;
        }
        // After the clamp only category 5 reaches this branch.
        default: {
            phoneRunEntry e;
            e.title = std::string(rogue::GetArchetype(run.Archetype).Name), e.color = phoneInventoryCyan;
            e.body = phoneInventoryFmt("Lives: %lld / %lld\nCredits: %lld\nScore: %lld\nAscension: %lld\nSeed: %lld",
                         (long long)run.Lives, (long long)run.MaxLives, (long long)run.Currency,
                         (long long)run.Score, (long long)run.AscensionLevel, (long long)run.Seed);
            e.sections.push_back(phoneSection(
                "HERO PROGRESS",
                phoneInventoryFmt("Level %lld / %lld XP", (long long)data::HeroLevelFromXP(run.HeroXP), (long long)run.HeroXP)));
            p.entries.push_back(std::move(e));
            break;
        }
    }
    // Only the first four categories can get here empty. Relics, for example, reads "Your run's
    // relics will appear here." With a run, the page thus has at least one entry to select.
    if (p.entries.empty()) {
        phoneRunEntry e;
        e.title = "None collected", e.color = phoneInventoryMagenta;
        e.body = "Your run's " + lower(name) + " will appear here.";
        p.entries.push_back(std::move(e));
    }
    return p;
}

}  // namespace hw::roguescene
