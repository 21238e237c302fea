// What each phone page holds: its heading, entries and buttons, built from
// the scene without changing it, and the entries of towers, offers,
// rewards and map nodes.

#include <cstdio>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/encounter/previews.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"

namespace hw::roguescene {

namespace {

namespace rs = roguescreens;

constexpr ui::RGBA phoneContentCyan{0, 255, 255, 255}, phoneContentGreen{0, 255, 100, 255}, red{255, 50, 50, 255}, amber{255, 190, 60, 255},
    phoneContentPurple{180, 100, 255, 255}, phoneContentMagenta{255, 0, 255, 255}, phoneContentWhite{255, 255, 255, 255};

// Formats into a fixed buffer: snprintf cuts the result at 511 characters without an error, so
// text of unknown length is better joined with + outside. Arguments go through C varargs, hence
// the c_str() calls and the casts to long long at the call sites.
template <class... A>
std::string fmt(const char* f, A... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Makes an owning copy, so catalogue text held as a view can be joined with + and kept in an
// entry.
std::string str(std::string_view s) { return std::string(s); }

// Name and colour a node type is shown with; the name points to a string literal, so nothing owns
// or frees it.
struct nodeKind {
    const char* name;
    ui::RGBA color;
};
// Any type without a case of its own, upgrade nodes included, is shown as UPGRADE.
nodeKind kindOf(rogue::NodeType t) {
    switch (t) {
        case rogue::NodeType::COMBAT: return {"COMBAT", phoneContentCyan};
        case rogue::NodeType::ELITE: return {"ELITE", amber};
        case rogue::NodeType::BOSS: return {"BOSS", {255, 60, 60, 255}};
        case rogue::NodeType::SHOP: return {"SHOP", {0, 255, 100, 255}};
        case rogue::NodeType::REST: return {"REST", {100, 255, 180, 255}};
        case rogue::NodeType::EVENT: return {"EVENT", phoneContentPurple};
        default: return {"UPGRADE", {255, 0, 255, 255}};
    }
}

// Puts the separator between parts only: {"a", "b"} with ", " gives "a, b", one part comes back
// unchanged, and no parts give an empty string that callers can test for.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

// ---- Entries ----

phoneRunEntry Scene::phoneTowerEntry(const std::string& tower) {
    // Starts with a generic title, so an identifier the catalogue lacks still gives a usable
    // entry. The sections run from base stats to what this run has added to the tower.
    phoneRunEntry e;
    e.title = "Tower", e.tower = tower, e.color = phoneContentCyan;
    if (const data::TowerDef* t = data::GetTower(tower)) {
        e.title = t->Name, e.body = t->Description, e.color = rs::toRGBA(t->Color);
        e.sections.push_back(phoneSection("BASE STATS", fmt("Damage: %.0f\nRange: %.0f\nFire rate: %.2f\nCost: %lld credits",
                                                            t->Damage, t->Range, t->FireRate, (long long)t->Cost)));
    }
    // Skills, firing mode and synergies belong to a run; without one the entry ends with the base
    // stats.
    if (!runState) return e;
    std::vector<std::string> lines;
    // Skill identifiers without a definition are passed over, and if none is left the section is
    // not added at all.
    if (auto it = runState->Skills.find(tower); it != runState->Skills.end())
        for (const std::string& id : it->second)
            if (const data::SkillDef* s = data::GetSkillDef(id)) lines.push_back(s->Name + ": " + s->Description);
    if (!lines.empty()) e.sections.push_back(phoneSection("DRAFTED SKILLS", join(lines, "\n\n")));
    // An empty mode string counts as no lock, the same as a missing key.
    if (auto it = runState->TowerModes.find(tower); it != runState->TowerModes.end() && !it->second.empty())
        e.sections.push_back(phoneSection("LOCKED FIRING MODE", it->second + ". One firing mode per tower for this run."));
    for (const rs::rogueSynergyHint& h : synergyHints.HintsForTowerChoice(runState->Towers, tower, 2))
        e.sections.push_back(phoneSection("BUILD SYNERGY", h.Label));
    return e;
}

phoneRunEntry Scene::phoneDraftEntry(const std::string& tower, const std::string& skill) {
    // Builds on the tower's entry. If the skill is unknown, the offer is the tower itself and that
    // entry is returned as it stands; otherwise title, subtitle, body and sections are replaced
    // and only the tower's colour remains.
    phoneRunEntry e = phoneTowerEntry(tower);
    const data::SkillDef* s = data::GetSkillDef(skill);
    if (s == nullptr) return e;
    const data::TowerDef* t = data::GetTower(tower);
    e.title = s->Name;
    // With the tower name gone, the entry no longer stands for a tower but for the skill.
    e.tower.clear();
    e.subtitle = fmt("%s / Tier %lld", t != nullptr ? t->Name.c_str() : "", (long long)s->Tier);
    e.body = s->Description;
    // Base stats, drafted skills and the mode lock describe the tower, not the offer. The synergy
    // hints go with them and are added again below, after the firing mode warning.
    e.sections.clear();
    if (s->IsAlternateMode)
        e.sections.push_back(phoneSection("FIRING MODE", "Locks this tower into " + s->ModeID +
                                                             " mode for this run. Only one firing mode can be chosen per tower."));
    if (runState)
        for (const rs::rogueSynergyHint& h : synergyHints.HintsForTowerChoice(runState->Towers, tower, 2))
            e.sections.push_back(phoneSection("BUILD SYNERGY", h.Label));
    return e;
}

phoneRunEntry Scene::phoneRewardEntry(const RewardChoice& c) {
    // These two types are described by tower and skill alone; the offer's own label and text are
    // not used for them.
    if (c.Type == 3 || c.Type == 4) return phoneDraftEntry(c.TowerID, c.SkillID);
    phoneRunEntry e;
    // The offer's own words come first and serve as the fallback: a card or relic found in its
    // catalogue replaces them below, while an offer with neither keeps them.
    e.title = c.Label, e.body = c.Desc, e.color = phoneContentCyan;
    e.tower = c.TowerID, e.card = c.CardID, e.relic = c.RelicID, e.mutation = c.Type == 5;
    if (const rogue::RogueCard* card = rogue::FindCard(c.CardID)) {
        const rogue::Archetype& a = rogue::GetArchetype(card->Archetype);
        e.title = str(card->Name), e.body = str(card->Description);
        e.subtitle = str(cardRarityName(card->Rarity)) + " / " + str(a.Name) + " deck";
        e.color = rs::toRGBA(a.Color);
        // join takes std::string parts, so the tags are copied out of their own container first.
        if (!card->Tags.empty()) {
            std::vector<std::string> tags(card->Tags.begin(), card->Tags.end());
            e.sections.push_back(phoneSection("BUILD TAGS", join(tags, ", ")));
        }
    }
    // Runs after the card lookup, so if an offer matched both, the relic's title, text and colour
    // would stand, with the card's tag section still attached.
    if (const rogue::Relic* r = rogue::FindRelic(c.RelicID)) {
        e.title = str(r->Name), e.body = str(r->Description);
        e.subtitle = str(relicTierName(r->Tier)) + " relic";
        e.color = rs::rogueRelicTierColor(r);
    }
    return e;
}

std::vector<phoneRunEntry> Scene::phoneNodeEntries(const rogue::Node* n) {
    // The node itself is always the first entry and callers rely on that. After it come, where
    // present, the contract, the route role, the elite directive and the anomalies, with Heat
    // last. Without a node or a run the result is a single prompt, so the list is never empty.
    std::vector<phoneRunEntry> out;
    if (n == nullptr || !runState) {
        phoneRunEntry e;
        e.title = "Choose a route", e.body = "Select a connected node to inspect its encounter before entering.";
        e.color = phoneContentCyan;
        out.push_back(std::move(e));
        return out;
    }
    // The normalized role feeds the difficulty, wave and enemy estimates as well as the route
    // entry further down, so all of them agree.
    const std::string role = rs::NormalizeNodePathRole(*n);
    const nodeKind kind = kindOf(n->Type);
    phoneRunEntry node;
    node.title = kind.name, node.color = kind.color;
    const std::string_view actName = rs::RogueActName(n->Act);
    // Acts are counted from 0 and shown from 1: Act 0 reads "Act 1". The name is a string_view,
    // which need not end in a null, so its length is passed along with %.*s.
    node.subtitle = fmt("Act %lld / %.*s", (long long)(n->Act + 1), int(actName.size()), actName.data());
    // On the encounter page the node is already chosen, so its availability is left out. Elsewhere
    // a visited node reads Completed even if it is also reachable.
    if (state != StatePreCombat)
        node.subtitle += n->Visited ? " / Completed" : isReachable(n->ID) ? " / Available" : " / Not connected";
    // Only these three types have waves to estimate; the others get a plain description instead,
    // and only on the map.
    const bool fight = n->Type == rogue::NodeType::COMBAT || n->Type == rogue::NodeType::ELITE ||
                       n->Type == rogue::NodeType::BOSS;
    if (fight) {
        const double est = rogue::encounter::EstimateDifficultyForPathRole(n->Act, n->Type, role, n->Progress);
        node.body = str(rs::DifficultyRating(est)) + " / " + rogue::encounter::EstimateWaveCountForPathRole(n->Act, n->Type, role);
        node.sections.push_back(phoneSection("EXPECTED THREATS", join(rogue::encounter::GetActEnemyNamesForPathRole(n->Act, role), ", ")));
    } else if (state == StateMap) {
        switch (n->Type) {
            case rogue::NodeType::SHOP:
                node.body = "Spend run credits on towers, skills and relics. Inspect each item before buying.";
                break;
            case rogue::NodeType::REST: node.body = "Recover lives and vent Heat."; break;
            case rogue::NodeType::EVENT: node.body = "Inspect a narrative event and choose its outcome."; break;
            default: node.body = "Choose a tower or skill to improve your build."; break;
        }
    }
    out.push_back(std::move(node));
    if (!n->Contracts.empty()) {
        // Only the first contract on a node is shown.
        const rogue::ContractInstance& ci = n->Contracts.front();
        phoneRunEntry e;
        // An unknown contract still gets an entry: the detail text is made from the identifier,
        // reward and intensity rather than from this lookup.
        const rogue::Contract* k = rogue::FindContract(ci.ID);
        e.title = k != nullptr ? str(k->Name) : "Unknown Contract";
        // Acceptance is read only on the encounter page; on the map the contract shows as declined
        // whatever the flag holds.
        e.subtitle = state == StatePreCombat && preCombatContractAccepted ? "Accepted / optional" : "Declined / optional";
        e.body = rogue::ContractDetail(ci.ID, ci.RewardCredits, ci.Intensity);
        e.color = amber;
        e.sections.push_back(phoneSection("VICTORY PAYOUT", fmt("+%lld credits on victory.", (long long)ci.RewardCredits)));
        e.sections.push_back(phoneSection(
            "CHOICE", "The contract affects this encounter only. You can accept or decline it before engaging."));
        out.push_back(std::move(e));
    }
    if (fight || !role.empty()) {
        // A node without a role gets no route entry.
        if (!role.empty()) {
            phoneRunEntry e;
            e.title = str(rs::PathRoleName(role)), e.subtitle = "Route pressure";
            e.body = str(rs::PathRoleDescription(role)), e.color = amber;
            out.push_back(std::move(e));
        }
    }
    if (n->EliteDirective) {
        phoneRunEntry e;
        const rogue::EliteDirective* d = rogue::FindEliteDirective(n->EliteDirective->ID);
        // A directive the catalogue lacks is named by its identifier.
        e.title = d != nullptr ? str(d->Name) : n->EliteDirective->ID;
        e.subtitle = "Elite directive";
        e.body = d != nullptr ? str(d->Description) : "";
        e.color = phoneContentCyan;
        out.push_back(std::move(e));
    }
    for (const rogue::AnomalyInstance& a : n->Anomalies) {
        const rogue::Anomaly* an = rogue::FindAnomaly(a.ID);
        // Unlike a directive, an anomaly the catalogue lacks is left out altogether.
        if (an == nullptr) continue;
        phoneRunEntry e;
        e.title = str(an->Name), e.subtitle = "Encounter anomaly";
        e.body = rogue::AnomalyDetail(a.ID, a.Intensity), e.color = amber;
        out.push_back(std::move(e));
    }
    phoneRunEntry heat;
    // The subtitle doubles as a marker: the rules list below skips this entry by comparing that
    // exact text, so the two must change together.
    heat.title = rogue::HeatShortStatus(runState->Heat), heat.subtitle = "Run Heat";
    heat.body = rogue::HeatImpactSummary(runState->Heat), heat.color = rs::heatColor(runState->Heat);
    heat.sections.push_back(phoneSection(
        "HOW HEAT CHANGES",
        "Heat is run pressure. It rises with every victory \u2014 more for clean clears, elite directives, bosses, and "
        "a snowballing build. Higher Heat makes future enemies tougher but raises final score and data shard "
        "rewards. Rest nodes and some events vent Heat."));
    out.push_back(std::move(heat));
    std::vector<std::string> rules;
    // Starts at 1 to leave out the node itself. Each remaining entry gives one line of subtitle
    // and title, such as "Route pressure: " followed by the role's name, and Heat is skipped
    // because it belongs to the run and not to the encounter.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].subtitle != "Run Heat") rules.push_back(out[i].subtitle + ": " + out[i].title);
    if (!rules.empty()) out.front().sections.push_back(phoneSection("ENCOUNTER RULES", join(rules, "\n")));
    return out;
}

// ---- Pages ----

phoneRunPage Scene::buildPhoneRunPage() {
    // The order of checks decides what covers what: an open ARIA message hides the briefing, the
    // briefing hides the inventory, and the inventory hides the page of the current state. These
    // three return early, so the recovery status and the placeholder at the end apply only to
    // state pages.
    phoneRunPage p;
    if (phone.messageOpen) {
        p.title = "ARIA";
        std::string_view text = dialogueText;
        // The heading already names ARIA, so the six characters of the prefix are dropped: "ARIA:
        // Hold" becomes "Hold". Only the view moves; dialogueText keeps its full text.
        if (text.starts_with("ARIA: ")) text.remove_prefix(6);
        phoneRunEntry e;
        e.title = "ARIA", e.color = phoneContentCyan, e.body = str(text);
        p.entries.push_back(std::move(e));
        // The button says Continue but carries the Back action, so both leave the message by the
        // same route.
        p.actions.push_back(phoneAction("Continue", phoneRunActionBack, true));
        return p;
    }
    if (briefingVisible) {
        runBriefing b;
        // Entries and buttons are added only if there is briefing content to show.
        if (runBriefingContent(runState.get(), briefingFraming, b)) {
            p.title = "ARIA BRIEFING", p.accent = b.accent;
            phoneRunEntry e;
            e.title = str(b.title), e.subtitle = str(b.subtitle), e.body = str(b.body), e.color = b.accent;
            p.entries.push_back(std::move(e));
            // The framing part leads on to more, so its button says Continue; otherwise it says
            // Begin.
            p.actions.push_back(phoneAction(briefingFraming ? "Continue" : "Begin", phoneRunActionPrimary, true));
        }
        return p;
    }
    if (inventoryOpen) return buildPhoneInventory();
    // May be null. Pages that cannot do without a run break out at once and end up with the
    // placeholder; the others guard each use.
    const rogue::RunState* run = runState.get();
    switch (state) {
        case StateArchetypeSelect: {
            p.title = "CHOOSE PROTOCOL";
            // Worked out once ahead of the loop, since the chosen ascension applies equally to all
            // the archetypes.
            const rogue::AscensionMods mods = rogue::GetAscensionMods(selectedAscension);
            const std::string ascBody = join(rogueAscensionEffectLabels(mods), "\n");
            // The index serves both as ArchetypeID and as the key for mastery and story progress
            // in the save, so the two numberings have to match.
            for (int64_t i = 0; i < 5; ++i) {
                const rogue::Archetype& a = rogue::GetArchetype(rogue::ArchetypeID(i));
                phoneRunEntry e;
                e.title = str(a.Name), e.subtitle = str(a.Subtitle), e.body = str(a.Description);
                e.color = rs::toRGBA(a.Color), e.tower = str(rogue::ArchetypeHeroTower(a.ID));
                // The description is joined outside fmt, so its length is not limited by the
                // buffer; only the short cooldown line is formatted.
                for (const rogue::RogueARIAAbility& ab : a.Abilities)
                    e.sections.push_back(phoneSection(ab.Name, ab.Description + fmt("\nCooldown: %.0fs", ab.Cooldown)));
                // Without a save there is no progress to show, and both sections are left out
                // instead of reading zero.
                if (saveManager != nullptr) {
                    const int64_t xp = saveManager->GetRogueArchetypeMastery(i);
                    // The level is derived from the stored XP each time, and the bonus summary
                    // then follows from that level.
                    const int64_t level = rogue::MasteryLevelForXP(xp);
                    e.sections.push_back(phoneSection(
                        "MASTERY", fmt("Level %lld / %lld XP\n%s", (long long)level, (long long)xp,
                                       rogue::GetMasteryMods(a.ID, level).FormatBonusSummary().c_str())));
                    e.sections.push_back(phoneSection(
                        "ARIA MEMORY",
                        fmt("Recovered %lld / %d", (long long)saveManager->GetRogueArchetypeStoryStep(i), 13)));
                }
                e.sections.push_back(phoneSection(
                    fmt("ASCENSION %lld / %lld", (long long)selectedAscension, (long long)maxAscension), ascBody));
                p.entries.push_back(std::move(e));
            }
            // The step buttons appear only once there is a level to step to, and each is disabled
            // at its end of the range from 0 to maxAscension. With a maximum of 3 and 3 selected,
            // minus is enabled and plus is not; with a maximum of 0 only Start remains.
            if (maxAscension > 0) {
                p.actions.push_back(phoneAction("Ascension -", phoneRunActionAscensionDown, selectedAscension > 0));
                p.actions.push_back(phoneAction("Ascension +", phoneRunActionAscensionUp, selectedAscension < maxAscension));
            }
            p.actions.push_back(phoneAction(fmt("Start / Asc %lld", (long long)selectedAscension), phoneRunActionPrimary, true));
            break;
        }
        case StateStarterDraft:
        case StateDraft: {
            p.title = state == StateStarterDraft ? "CHOOSE STARTER" : "CHOOSE UPGRADE";
            for (const rogue::DraftChoice& c : draftChoices) p.entries.push_back(phoneDraftEntry(c.TowerID, c.SkillID));
            // The starter draft and later drafts draw on separate reroll counts. Without a run the
            // count is 0, which also disables the button.
            const int64_t rerolls = run == nullptr ? 0 : state == StateStarterDraft ? run->StarterRerollsLeft : run->DraftRerollsLeft;
            p.actions.push_back(phoneAction(fmt("Reroll (%lld)", (long long)rerolls), phoneRunActionReroll, rerolls > 0));
            p.actions.push_back(phoneAction("Choose", phoneRunActionPrimary, !p.entries.empty()));
            break;
        }
        case StateMap: {
            if (run == nullptr) break;
            p.title = str(rs::RogueActName(run->Act));
            p.mapView = true;
            p.status = fmt("ACT %lld | %lld/%lld LIVES | %lld CREDITS | HEAT %lld/%d", (long long)(run->Act + 1),
                           (long long)run->Lives, (long long)run->MaxLives, (long long)run->Currency,
                           (long long)run->Heat, 30);
            // A negative selection means no node. Either that or a failed lookup leaves n null,
            // which gives the route prompt as the entry and disables Details.
            const rogue::Node* n = run->Map && mapSelectedNode >= 0 ? run->Map->Find(mapSelectedNode) : nullptr;
            std::vector<phoneRunEntry> entries = phoneNodeEntries(n);
            // The map page holds one entry, not a list, so everything about the node is folded
            // into it: run status first, then the node's own sections, then one section for each
            // further entry.
            phoneRunEntry first = std::move(entries.front());
            // Taken out before the next assignment, which replaces the whole section list and
            // would otherwise lose them.
            std::vector<phoneRunSection> own = std::move(first.sections);
            first.sections = {phoneSection("RUN STATUS", fmt("Lives: %lld / %lld\nRun credits: %lld\n%s", (long long)run->Lives,
                                                             (long long)run->MaxLives, (long long)run->Currency,
                                                             rogue::HeatShortStatus(run->Heat).c_str()))};
            for (phoneRunSection& s : own) first.sections.push_back(std::move(s));
            // Only title and body are carried over. Subtitles, colours and nested sections are
            // dropped, so a contract's VICTORY PAYOUT section appears on the encounter page but
            // not here.
            for (size_t i = 1; i < entries.size(); ++i)
                first.sections.push_back(phoneSection(entries[i].title, entries[i].body));
            p.entries.push_back(std::move(first));
            p.actions.push_back(phoneAction("Current", phoneRunActionCurrent, true));
            p.actions.push_back(phoneAction("Details", phoneRunActionDetails, n != nullptr));
            // Whether the node may be entered is a separate test from whether one is selected:
            // Details can be enabled for a node that cannot be entered.
            p.actions.push_back(phoneAction("Enter", phoneRunActionPrimary, phoneMapCanEnter()));
            break;
        }
        case StatePreCombat: {
            p.title = "ENCOUNTER";
            // If the node cannot be found, phoneNodeEntries supplies its prompt and Engage stays
            // disabled.
            const rogue::Node* n = run && run->Map ? run->Map->Find(preCombatNodeID) : nullptr;
            p.entries = phoneNodeEntries(n);
            // The label names what a tap will do, the opposite of the current state: an accepted
            // contract offers Decline.
            if (n != nullptr && !n->Contracts.empty())
                p.actions.push_back(phoneAction(preCombatContractAccepted ? "Decline contract" : "Accept contract",
                                                phoneRunActionContract, true));
            p.actions.push_back(phoneAction("Engage", phoneRunActionPrimary, n != nullptr));
            break;
        }
        case StatePostCombat: {
            p.title = "ENCOUNTER RESULT";
            const bool won = counters.wasVictory;
            p.accent = won ? phoneContentGreen : red;
            phoneRunEntry e;
            e.title = won ? "Encounter complete" : "System zizidu";
            e.color = p.accent;
            // Credits and kills are differences between the counts before and after the fight: 120
            // credits before and 165 after read as +45.
            e.body = fmt("Lives remaining: %lld\nCredits earned: +%lld\nEnemies destroyed: %lld",
                         (long long)counters.livesAfter, (long long)(counters.creditsAfter - counters.creditsBefore),
                         (long long)(counters.killsAfter - counters.killsBefore));
            // %+lld writes the sign itself, so a change of 3 reads +3 and a drop of 2 reads -2.
            e.sections.push_back(phoneSection("HEAT PRESSURE", fmt("%+lld to %lld/%d\n%s", (long long)counters.heatDelta,
                                                                   (long long)counters.heatAfter, 30,
                                                                   counters.heatReason.c_str())));
            p.entries.push_back(std::move(e));
            // The button is present from the start but stays disabled until phonePrimaryReady
            // allows it; the reward, event outcome and act pages use the same gate.
            p.actions.push_back(phoneAction("Continue", phoneRunActionPrimary, phonePrimaryReady()));
            break;
        }
        case StatePostCombatReward: {
            p.title = "CHOOSE YOUR REWARD";
            p.accent = amber;
            // Marks the page as one whose offers are laid out as rewards and not as an ordinary
            // list.
            p.rewardView = true;
            // At most six offers: the reward page has six cards.
            for (size_t i = 0; i < phoneRewardCount(); ++i) p.entries.push_back(phoneRewardPresentationFor(i).entry);
            // Stepping needs at least two offers; with one or none both buttons are shown
            // disabled.
            const bool two = p.entries.size() >= 2;
            p.actions.push_back(phoneAction("Previous", phoneRunActionPrevious, two));
            p.actions.push_back(phoneAction("Next", phoneRunActionNext, two));
            p.actions.push_back(phoneAction("Claim", phoneRunActionPrimary, !p.entries.empty() && phonePrimaryReady()));
            break;
        }
        case StateShop: {
            if (run == nullptr) break;
            p.title = fmt("MARKET / %lld CR", (long long)run->Currency);
            p.accent = phoneContentGreen;
            for (const ShopItem& it : shopItems) {
                phoneRunEntry e;
                if (it.Type == ShopItemSkill) {
                    e = phoneDraftEntry(it.TowerID, it.SkillID);
                } else {
                    // Other goods are recast as a reward choice, so a relic gets the same name,
                    // tier and colour here as on the reward page, and anything else keeps the
                    // shop's own label and text.
                    RewardChoice c;
                    c.Label = it.Label, c.Desc = it.Desc, c.TowerID = it.TowerID, c.SkillID = it.SkillID, c.RelicID = it.RelicID;
                    e = phoneRewardEntry(c);
                }
                const std::string price = fmt("%lld credits", (long long)it.Cost);
                // The price follows any subtitle the entry already has, or stands alone if it has
                // none.
                e.subtitle = e.subtitle.empty() ? price : e.subtitle + " / " + price;
                // Both assignments belong to the condition. A skill the catalogue lacks comes back
                // as a plain tower entry, so the tower name is cleared here as well.
                if (it.Type == ShopItemSkill) e.tower.clear(), e.color = amber;
                // Sold comes before locked, and both replace the subtitle, price included. Being
                // short of credits only adds to it: a cost of 80 with 50 in hand reads "80 credits
                // / Need more credits".
                if (it.Sold) e.subtitle = "Sold";
                else if (it.Locked) e.subtitle = "Firing mode locked";
                else if (it.Cost > run->Currency) e.subtitle += " / Need more credits";
                p.entries.push_back(std::move(e));
            }
            // Free rerolls are used first: while one is left the button shows their number and
            // needs no credits, after that it shows the price and requires it.
            const bool free = shopFreeRerolls >= 1;
            p.actions.push_back(phoneAction(free ? fmt("Reroll / %lld free", (long long)shopFreeRerolls)
                                                 : fmt("Reroll / %lld cr", (long long)shopRerollCost),
                                            phoneRunActionReroll, free || run->Currency >= shopRerollCost));
            p.actions.push_back(phoneAction("Leave", phoneRunActionBack, true));
            // The cursor counts entries but is used as an index into shopItems. That holds because
            // the loop above adds exactly one entry per item in the same order; skipping or
            // sorting items there would make Buy show the wrong price.
            const int64_t sel = phoneCursor().selected;
            // A cursor outside the stock still gets a Buy button, disabled and without a price, so
            // the footer keeps its three buttons.
            if (sel >= 0 && size_t(sel) < shopItems.size()) {
                const ShopItem& it = shopItems[size_t(sel)];
                p.actions.push_back(phoneAction(fmt("Buy / %lld cr", (long long)it.Cost), phoneRunActionPrimary,
                                                !it.Sold && !it.Locked && run->Currency >= it.Cost));
            } else {
                p.actions.push_back(phoneAction("Buy", phoneRunActionPrimary, false));
            }
            break;
        }
        case StateRest: {
            p.title = "SYSTEM RECOVERY";
            p.accent = phoneContentGreen;
            phoneRunEntry e;
            e.title = fmt("+%lld lives", (long long)restHealAmount);
            e.color = phoneContentGreen;
            // The old count was stored when the rest began, while the new one is read from the run
            // itself, so the line shows the lives the run really has.
            e.body = fmt("%lld to %lld lives\n%s", (long long)restOldLives, (long long)(run ? run->Lives : 0),
                         rogue::HeatShortStatus(run ? run->Heat : 0).c_str());
            p.entries.push_back(std::move(e));
            p.actions.push_back(phoneAction("Continue", phoneRunActionPrimary, restComplete));
            break;
        }
        case StateEvent: {
            p.title = "EVENT";
            p.accent = phoneContentPurple;
            // Outcome text takes precedence over the choices: once it is set, the page shows the
            // result with a single Continue.
            if (!eventOutcome.empty()) {
                phoneRunEntry e;
                e.title = activeEvent != nullptr ? activeEvent->Title : "";
                e.body = eventOutcome, e.color = phoneContentPurple;
                p.entries.push_back(std::move(e));
                p.actions.push_back(phoneAction("Continue", phoneRunActionPrimary, phonePrimaryReady()));
            } else if (activeEvent != nullptr) {
                for (const int64_t i : eventVisibleChoices) {
                    // The visible list holds indices into the event's choices; one out of range is
                    // skipped rather than read.
                    if (i < 0 || size_t(i) >= activeEvent->Choices.size()) continue;
                    const auto& ch = activeEvent->Choices[size_t(i)];
                    phoneRunEntry e;
                    e.title = ch.Label, e.body = ch.Desc, e.color = phoneContentPurple;
                    e.subtitle = (ch.ExclusiveArchetype ? "Protocol choice / " : "") + ch.EffectDesc;
                    e.sections.push_back(phoneSection("OUTCOME", ch.EffectDesc));
                    // Each choice repeats the event's own text as its last section, so the story
                    // can be read from whichever choice is selected.
                    e.sections.push_back(phoneSection(activeEvent->Title, activeEvent->Desc));
                    p.entries.push_back(std::move(e));
                }
                // Story events cannot be rerolled. Unlike in the drafts, the button is left out
                // and not merely disabled when no reroll remains.
                if (!activeEvent->IsStory && run && run->EventRerollsLeft > 0)
                    p.actions.push_back(phoneAction(fmt("Reroll (%lld)", (long long)run->EventRerollsLeft),
                                                    phoneRunActionReroll, true));
                p.actions.push_back(phoneAction("Choose", phoneRunActionPrimary, !p.entries.empty()));
            }
            break;
        }
        case StateRunComplete: {
            if (run == nullptr) break;
            p.title = "RUN RESULTS";
            // Acts count from 0, so a value of 4 or more means the run went past its fourth act.
            // ActiveRunSummary uses the same limit to treat a run as over.
            const bool cleared = run->Act >= 4;
            p.accent = cleared ? phoneContentGreen : red;
            phoneRunEntry e;
            e.title = cleared ? "Halcyon Warde cleared" : "Run terminated";
            e.color = p.accent;
            e.body = fmt("Data shards earned: +%lld\nFinal score: %lld", (long long)runEndShards, (long long)run->Score);
            // The section is left out when the run earned no mastery XP.
            if (runEndMasteryXPEarned > 0) {
                std::string body = fmt("%s / Level %lld\nXP earned: +%lld", str(rogue::GetArchetype(run->Archetype).Name).c_str(),
                                       (long long)runEndMasteryLevelAfter, (long long)runEndMasteryXPEarned);
                const auto levels = rogue::MasteryLevels(run->Archetype);
                // The name and text of a level are added only if this run raised it, and only for
                // the level reached: going from 2 to 4 shows levels[3] and says nothing of level
                // 3. The remaining conditions keep the index inside the table.
                if (runEndMasteryLevelBefore < runEndMasteryLevelAfter && runEndMasteryLevelAfter >= 1 &&
                    runEndMasteryLevelAfter <= 10 && size_t(runEndMasteryLevelAfter) <= levels.size()) {
                    const rogue::MasteryLevel& l = levels[size_t(runEndMasteryLevelAfter - 1)];
                    body += "\n" + str(l.Name) + "\n" + str(l.Desc);
                }
                e.sections.push_back(phoneSection("MASTERY", std::move(body)));
            }
            e.sections.push_back(phoneSection(
                "RUN STATS", fmt("Nodes completed: %lld\nEnemies destroyed: %lld\nHeat peak: %lld\nSeed: %lld",
                                 (long long)run->NodesCompleted, (long long)run->EnemiesKilled, (long long)run->HeatPeak,
                                 (long long)run->Seed)));
            if (!runEndDialogue.empty()) e.sections.push_back(phoneSection("ARIA", runEndDialogue));
            // The same flag adds this explanation and the button below, so one does not appear
            // without the other.
            if (ouroborosAvailable)
                e.sections.push_back(phoneSection(
                    "OUROBOROS", "Continue at +1 Ascension with your current build. Returning to a menu ends this chain."));
            p.entries.push_back(std::move(e));
            p.actions.push_back(phoneAction("Rogue menu", phoneRunActionRogueMenu, true));
            p.actions.push_back(phoneAction("Title screen", phoneRunActionTitleScreen, true));
            if (ouroborosAvailable) p.actions.push_back(phoneAction("Continue / +1 Asc", phoneRunActionOuroboros, true));
            break;
        }
        case StateMutationDraft: {
            p.accent = phoneContentMagenta;
            // Two steps share this state: first the tower is picked from those in the run, then a
            // mutation for it. The flag switches the title, the entries and the button's label
            // together.
            if (mutationPickTower) {
                p.title = "TOWER TO MUTATE";
                if (run)
                    for (const std::string& t : run->Towers) p.entries.push_back(phoneTowerEntry(t));
            } else {
                p.title = "CHOOSE MUTATION";
                const data::TowerDef* t = data::GetTower(mutationTowerID);
                for (const rogue::TowerMutation& m : mutationChoices) {
                    // A mutation without a name is treated as an empty slot, so the page may list
                    // fewer entries than mutationChoices holds.
                    if (m.Name.empty()) continue;
                    phoneRunEntry e;
                    e.title = m.Name, e.subtitle = "For " + (t != nullptr ? t->Name : std::string());
                    e.body = m.Desc, e.color = phoneContentMagenta, e.mutation = true;
                    p.entries.push_back(std::move(e));
                }
            }
            p.actions.push_back(phoneAction(mutationPickTower ? "Select tower" : "Apply mutation", phoneRunActionPrimary,
                                            !p.entries.empty()));
            break;
        }
        case StateActTransition: {
            p.title = "ACT COMPLETE";
            // Takes the colour of the run's archetype, with cyan as the fallback when there is no
            // run.
            p.accent = run ? rs::toRGBA(rogue::GetArchetype(run->Archetype).Color) : phoneContentCyan;
            phoneRunEntry e;
            const std::string_view from = rs::RogueActName(actTransitionFromAct);
            // The act just left is counted from 0, so leaving act 0 reads "Act 1" followed by its
            // name.
            e.title = fmt("Act %lld / %.*s", (long long)(actTransitionFromAct + 1), int(from.size()), from.data());
            e.color = p.accent;
            e.body = run ? std::string(archetypeTagline(run->Archetype)) : "Sector cleared.";
            e.sections.push_back(phoneSection(
                "NEXT", str(rs::RogueActName(actTransitionToAct)) + "\n" + str(rs::RogueActSubtitle(actTransitionToAct))));
            p.entries.push_back(std::move(e));
            p.actions.push_back(phoneAction("Continue", phoneRunActionPrimary, phonePrimaryReady()));
            break;
        }
        default: break;
    }
    // Replaces whatever status the page has set, so on the map the line with lives, credits and
    // Heat gives way to this message while the flag is set.
    if (recoveredFromCrash) p.status = recoveredFromMidEncounter ? "Encounter rewound / retry ready" : "Run recovered";
    // Guarantees that a state page has at least one entry for the cursor to select. It covers
    // states whose run is missing, an event page without event or outcome, and empty drafts or
    // offers; buttons added earlier are kept.
    if (p.entries.empty()) {
        phoneRunEntry e;
        e.title = "Nothing available", e.body = "Return to continue your run.", e.color = phoneContentCyan;
        p.entries.push_back(std::move(e));
    }
    return p;
}

std::string Scene::ActiveRunSummary() const {
    // An empty string means there is no run to resume: none exists, its results are showing, or it
    // has passed the last act.
    if (!runState || state == StateRunComplete || runState->Act >= 4) return {};
    // Indexed by the numeric value of the state, so the order here must follow the enumerators; a
    // state added in their middle would shift every label after it.
    static constexpr const char* labels[] = {"",           "Choose starter",   "Choose route",    "Upgrade choice",
                                             "Encounter ready", "Encounter result", "Reward choice", "Shop",
                                             "Recovery",   "Event",            "",                "Mutation choice",
                                             "Act complete"};
    // 12 is the last index of the table. A state outside it gets an empty label instead of a read
    // past the end.
    const char* label = state >= 0 && state <= 12 ? labels[state] : "";
    // Joins archetype name, act and label: with Act at 1 and state at 7 the text ends in "Act 2 /
    // Shop".
    return fmt("%s / Act %lld / %s", str(rogue::GetArchetype(runState->Archetype).Name).c_str(),
               (long long)(runState->Act + 1), label);
}

}  // namespace hw::roguescene
