// The GLOSSARY sections as phone codex collections: enemies, towers,
// corruptions and synergies, each hidden until the profile has met it.

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/data/enemies.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_codex.hpp"
#include "internal/scenes/stageselect/codex/glossary.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"

namespace hw::stageselect {
namespace {

// Turns the glossary section that is currently selected into one phone codex collection, with a
// title, filters and an entry per item. glossaryCollection() joins the static game data with what
// the save says the player has met, and an unmet enemy, corruption or synergy gets a placeholder
// title and a hint in place of its details. Icons are closures that run later, at draw time, and
// share the page's iconView for clipping. These two numbers are entry groups and match the
// positions of DISCOVERED and UNDISCOVERED in the filter list.
constexpr int discovered = 1, undiscovered = 2;

// Detail rows carry no id and are disabled, so they inform without acting as choices.
phonePageRow detailRow(std::string title, std::string body, RGBA c) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Color = c, r.Enabled = false;
    return r;
}

std::string pathLabel(std::string_view path) {
    if (path == "speed") return "SPEED";
    if (path == "damage") return "DAMAGE";
    if (path == "utility") return "UTILITY";
    // Other paths, such as "ultimate", come back unchanged, in the data's own lower case.
    return std::string(path);
}

// The category numbers here must stay in step with corruptionLabel(), or a colour would contradict
// its label; unknown values fall back to white.
RGBA corruptionColor(int64_t category) {
    switch (category) {
    case 0: return {255, 0, 255, 255};
    case 1: return {0, 255, 100, 255};
    case 2: return {255, 255, 0, 255};
    default: return white;
    }
}

std::string_view corruptionLabel(int64_t category) {
    switch (category) {
    case 0: return "Negative";
    case 1: return "Positive";
    case 2: return "Chaotic";
    default: return "Unknown";
    }
}

}  // namespace

int64_t phoneSynergyBonusPercent(int64_t level) {
    // Levels 2 to 4 add 12.5% each and level 5 onward stays at 50%. Halves round away from zero,
    // so level 2 shows 13, level 3 shows 25 and level 4 shows 38; levels of 1 or less give 0.
    const double m = level <= 1 ? 1 : level <= 4 ? 1 + 0.125 * double(level - 1) : 1.5;
    return std::lround((m - 1) * 100);
}

// The returned drawer keeps pointers to this page, the hub and the tower definition, so these must
// outlive it; the id is copied because the view passed in may not.
phonePageDrawer phoneCodexPage::towerIcon(hubServices& hub, std::string_view tower) {
    const data::TowerDef* d = data::GetTower(tower);
    // An unknown tower gets a drawer that does nothing, so callers can store and run the result
    // without a check.
    if (d == nullptr) return [](drovik::Image*, double, double, double, double) {};
    // The towers' wireframe models are not part of this build: a hero shows
    // its model, every other tower its glow shape.
    return [this, hub = &hub, d, id = std::string(tower)](drovik::Image* dst, double x, double y, double w, double h) {
        const double time = hub->clock();
        drovik::Image* v = clipPhoneContent(dst, {x, y, w, h}, iconView);
        if (v == nullptr) return;
        const double cx = x + w / 2, cy = y + h / 2;
        if (!shapes::TryDrawHero3D(v, id, cx, cy, time, toRGBA(d->Color), int(0.85 * w)))
            shapes::DrawGlowShape(v, shapes::ShapeType(d->Shape), toRGBA(d->Color), true, cx, cy, 0.33 * w, time,
                                  toRGBA(d->GlowColor));
    };
}

phoneCodexCollection phoneCodexPage::glossaryCollection(hubServices& hub) {
    SaveManager* saveManager = hub.save();
    phoneCodexCollection c;
    const int section = glossaryTab.section();
    // An entry's group number is its position in this list, with 0 for ALL. Towers use 1 for
    // standard and 2 for heroes, so reordering the labels means changing the groups too.
    c.filters = section == GlossaryTowers ? std::vector<std::string>{"ALL", "STANDARD", "HEROES"}
                                          : std::vector<std::string>{"ALL", "DISCOVERED", "UNDISCOVERED"};
    // The result is null without a save, and also for a save that does not offer this interface;
    // enemies and corruptions then count as unmet, apart from the exception below.
    auto* seen = dynamic_cast<codexSeenReader*>(saveManager);

    if (section == GlossaryEnemies) {
        c.title = "ENEMIES";
        const auto ids = glossaryEnemyIDs();
        for (size_t i = 0; i < ids.size(); ++i) {
            const data::EnemyDef* d = data::GetEnemy(ids[i]);
            if (d == nullptr) continue;
            // This one enemy counts as met from the start, whatever the save holds.
            const bool known = ids[i] == "rogue_protocol" || (seen != nullptr && seen->IsEnemySeen(ids[i]));
            phoneCodexEntry e;
            // sourceIndex is the place in the full id list, so it keeps its value when an earlier
            // id has no definition: with the third missing, the fourth is still 3.
            e.id = std::string(ids[i]), e.sourceIndex = int(i), e.color = toRGBA(d->Color);
            // The closure copies the known flag, so a new discovery shows in the icon only after
            // the collection has been rebuilt.
            e.icon = [this, hub = &hub, d, known](drovik::Image* dst, double x, double y, double w, double h) {
                const double time = hub->clock();
                drovik::Image* v = clipPhoneContent(dst, {x, y, w, h}, iconView);
                if (v == nullptr) return;
                shapes::DrawGlowShape(v, shapes::ShapeType(d->Shape), known ? toRGBA(d->Color) : white, true,
                                      x + w / 2, y + h / 2, 0.33 * w, time, known ? toRGBA(d->GlowColor) : white);
            };
            if (!known) {
                e.title = "UNKNOWN ENEMY", e.meta = "UNDISCOVERED", e.group = undiscovered;
                e.rows.push_back(detailRow("UNDISCOVERED", "Encounter this enemy in battle to reveal its information.",
                                           e.color));
            } else {
                e.title = d->Name, e.meta = "DISCOVERED", e.group = discovered;
                if (d->IsBoss) e.meta += "  /  BOSS";
                if (d->IsFlying) e.meta += "  /  FLYING";
                e.rows.push_back(detailRow("BEHAVIOR", d->Description, e.color));
                std::string stats = fmt::format("Health: {:.0f}\nSpeed: {:.1f}\nReward: {} gold", d->Health, d->Speed,
                                                d->CurrencyDrop);
                // Optional traits get a line only when above zero, so their absence means the
                // enemy lacks them.
                if (d->ShieldHealth > 0) stats += fmt::format("\nShield: {:.0f}", d->ShieldHealth);
                if (d->Armor > 0) stats += fmt::format("\nArmor: {:.0f}", d->Armor);
                if (d->SpawnOnDeathCount > 0)
                    stats += fmt::format("\nSpawns on death: {} enemies", d->SpawnOnDeathCount);
                e.rows.push_back(detailRow("BASE STATISTICS", std::move(stats), e.color));
            }
            c.entries.push_back(std::move(e));
        }
        return c;
    }

    if (section == GlossaryTowers) {
        c.title = "TOWERS";
        const auto ids = glossaryTowerIDs();
        for (size_t i = 0; i < ids.size(); ++i) {
            const data::TowerDef* d = data::GetTower(ids[i]);
            if (d == nullptr) continue;
            phoneCodexEntry e;
            const RGBA tc = toRGBA(d->Color);
            e.id = std::string(ids[i]), e.sourceIndex = int(i), e.title = d->Name, e.color = tc;
            // Each tower starts as standard; the hero branch below overwrites both the group and
            // the cost text.
            e.meta = fmt::format("Cost: {} gold", d->Cost), e.group = 1, e.icon = towerIcon(hub, ids[i]);
            e.rows.push_back(detailRow("ROLE", d->Description, tc));
            if (d->IsHero) {
                e.group = 2, e.meta = "HERO TOWER";
                // A tower marked as a hero but without a hero definition keeps its hero label and
                // goes without the mechanic and perk rows.
                if (const data::HeroDef* h = data::GetHero(ids[i])) {
                    e.rows.push_back(detailRow("UNIQUE MECHANIC", h->UniqueMechanic, tc));
                    const std::pair<int, const std::string*> perks[] = {
                        {5, &h->Level5Perk}, {10, &h->Level10Perk}, {15, &h->Level15Perk}, {20, &h->Level20Perk}};
                    for (auto [lv, text] : perks)
                        if (!text->empty()) e.rows.push_back(detailRow(fmt::format("HERO LEVEL {} PERK", lv), *text, tc));
                }
            }
            std::string stats = fmt::format("Damage: {:.0f}\nRange: {:.0f}\nFire rate: {:.2f}/s\nCost: {} gold",
                                            d->Damage, d->Range, d->FireRate, d->Cost);
            // A radius of 1 or less is treated as no splash and left out.
            if (d->SplashRadius > 1) stats += fmt::format("\nSplash radius: {:.0f}", d->SplashRadius);
            // SlowAmount is a fraction: 0.3 is shown as 30%.
            if (d->SlowAmount > 0)
                stats += fmt::format("\nSlow: {:.0f}% for {:.1f}s", 100 * d->SlowAmount, d->SlowDuration);
            if (d->PoisonDamage > 0)
                stats += fmt::format("\nPoison: {:.0f}/s for {:.1f}s", d->PoisonDamage, d->PoisonDuration);
            if (d->Homing) stats += "\nHoming projectiles";
            // The flying-only flag is tested first, because a tower with both flags set would
            // otherwise be listed as hitting ground as well.
            stats += d->OnlyTargetFlying  ? "\nTargeting: Flying only"
                     : d->CanTargetFlying ? "\nTargeting: Ground and flying"
                                          : "\nTargeting: Ground";
            if (d->UnlockCost > 0) stats += fmt::format("\nUnlock: {} crystals", d->UnlockCost);
            e.rows.push_back(detailRow("BASE STATISTICS", std::move(stats), tc));

            // Either perk may be absent; the fixed stat bonuses below are then listed alone.
            const auto p3 = data::GetXPPerk(ids[i]);
            const auto p4 = data::GetXPLevel4Perk(ids[i]);
            e.rows.push_back(detailRow("XP LEVEL 2", "+12% Damage", tc));
            std::string l3 = "+25% Damage, +10% Range";
            if (p3) l3 += "\n" + p3->Name + ": " + p3->Description;
            e.rows.push_back(detailRow("XP LEVEL 3", std::move(l3), tc));
            std::string l4 = "+40% Damage, +15% Range";
            if (p4) l4 += "\n" + p4->Name + ": " + p4->Description;
            e.rows.push_back(detailRow("XP LEVEL 4", std::move(l4), tc));
            // Totals are taken from the base values, not stacked on the lower levels: damage 50,
            // range 200 and rate 2 give 80, 250 and 2.20. The bonus text and the three factors are
            // separate literals and have to be changed together.
            std::string l5 = fmt::format(
                "+60% Damage, +25% Range, +10% Fire Rate\nTotal damage: {:.0f}\nTotal range: {:.0f}\nTotal fire rate: "
                "{:.2f}/s",
                1.6 * d->Damage, 1.25 * d->Range, 1.1 * d->FireRate);
            // Level 5 brings no perk of its own in this list and names the level 4 one again.
            if (p4) l5 += "\nActive perk: " + p4->Name;
            e.rows.push_back(detailRow("XP LEVEL 5", std::move(l5), tc));

            // The skills are walked several times to fix the order of the rows: alternate firing
            // modes, then the three upgrade paths, then the ultimate.
            const auto& skills = data::GetSkillsForTower(ids[i]);
            for (const data::SkillDef* s : skills) {
                if (!s->IsAlternateMode) continue;
                e.rows.push_back(detailRow("FIRING MODE: " + s->Name,
                                           s->Description + fmt::format("\n{} path, tier {}", pathLabel(s->Path), s->Tier),
                                           tc));
            }
            // This list sets the order of the paths; within a path, skills keep the order of the
            // data. Alternate modes are skipped here because they were listed above.
            for (std::string_view path : {"damage", "utility", "speed"}) {
                for (const data::SkillDef* s : skills) {
                    if (s->Path != path || s->IsAlternateMode) continue;
                    e.rows.push_back(
                        detailRow(fmt::format("{} T{}: {}", pathLabel(path), s->Tier, s->Name), s->Description, tc));
                }
            }
            for (const data::SkillDef* s : skills) {
                if (s->Path == "ultimate" && s->Tier == 5) {
                    e.rows.push_back(detailRow("ULTIMATE: " + s->Name, s->Description, tc));
                    // One ultimate is shown, the first tier 5 skill found on that path.
                    break;
                }
            }
            c.entries.push_back(std::move(e));
        }
        return c;
    }

    if (section == GlossaryCorruptions) {
        c.title = "CORRUPTIONS";
        const auto& fx = data::CorruptionEffects();
        for (int i = 0; i < glossaryCorruptionCount; ++i) {
            // Entry 0 of the table is not listed: i = 0 shows fx[1]. The table therefore needs at
            // least glossaryCorruptionCount + 1 entries.
            const data::CorruptionEffectDef& d = fx[size_t(i + 1)];
            const int64_t cat = int64_t(d.Category);
            // Discovery is looked up by the effect's name, while the entry's id is its index as
            // text, so renaming an effect breaks the match with names already recorded.
            const bool known = seen != nullptr && seen->IsCorruptionSeen(d.Name);
            phoneCodexEntry e;
            e.id = fmt::format("{}", i), e.sourceIndex = i, e.color = corruptionColor(cat);
            // The icon stays white until the effect is met, so it does not give away the category.
            const RGBA ic = known ? e.color : white;
            e.icon = [this, hub = &hub, ic](drovik::Image* dst, double x, double y, double w, double h) {
                const double time = hub->clock();
                drovik::Image* v = clipPhoneContent(dst, {x, y, w, h}, iconView);
                if (v == nullptr) return;
                shapes::DrawGlowShape(v, shapes::ShapeType(7), ic, true, x + w / 2, y + h / 2, 0.33 * w, time,
                                      rgb(ic, 100));
            };
            if (!known) {
                e.title = "UNKNOWN CORRUPTION", e.meta = "UNDISCOVERED", e.group = undiscovered;
                e.rows.push_back(detailRow(
                    "UNDISCOVERED", "Activate ARIA Reprise to discover corruption effects on your towers.", e.color));
            } else {
                e.title = d.Name, e.meta = std::string(corruptionLabel(cat)), e.group = discovered;
                e.rows.push_back(detailRow("EFFECT", d.Description, e.color));
                e.rows.push_back(detailRow("DEPTH SCALING",
                                           fmt::format("Mild: Weight {:.0f}\nModerate: Weight {:.0f}\nWild: Weight {:.0f}",
                                                       d.Weight[0], d.Weight[1], d.Weight[2]),
                                           e.color));
            }
            c.entries.push_back(std::move(e));
        }
        return c;
    }

    if (section == GlossarySynergies) {
        c.title = "SYNERGIES";
        // Level and XP come through a second optional interface; a save without it can still
        // report a synergy as seen, which then shows as level 1 with 0 XP.
        auto* levels = dynamic_cast<synergyProgressReader*>(saveManager);
        const auto& defs = data::SynergyDefs();
        for (size_t i = 0; i < defs.size(); ++i) {
            const data::SynergyDef& s = *defs[i];
            const RGBA sc = toRGBA(s.Color);
            phoneCodexEntry e;
            e.id = s.ID, e.sourceIndex = int(i), e.color = sc;
            // Added before the discovery check, so undiscovered synergies have the button too; it
            // is disabled without a save. The synergy's ID follows the colon, so the receiver can
            // tell which one was pressed.
            e.actions.push_back({"evolutions:" + s.ID, "EVOLUTIONS", cyanC, saveManager != nullptr, false});
            const bool known = saveManager != nullptr && saveManager->IsSynergySeen(s.ID);
            if (!known) {
                // The placeholder title tells how many towers are needed but not which: three
                // types read "3 TOWER LINKS".
                e.title = fmt::format("{} TOWER LINKS", s.TowerTypes.size()), e.meta = "UNDISCOVERED";
                e.group = undiscovered;
                e.rows.push_back(detailRow(
                    "UNDISCOVERED", "Place the right tower combination near each other to discover this synergy.", sc));
                c.entries.push_back(std::move(e));
                continue;
            }
            const int64_t L = levels != nullptr ? levels->GetSynergyLevel(s.ID) : 1;
            const int64_t xp = levels != nullptr ? levels->GetSynergyXP(s.ID) : 0;
            // The plus sign starts at level 5, the same level that the bonus row further down
            // names.
            e.title = L >= 5 ? s.Name + "+" : s.Name;
            e.meta = fmt::format("DISCOVERED  /  Level {} of {}", L, 10), e.group = discovered;
            std::string towers;
            for (size_t k = 0; k < s.TowerTypes.size(); ++k) {
                const data::TowerDef* t = data::GetTower(s.TowerTypes[k]);
                // An unknown tower is left out of the text, but k still advances, so the modes of
                // later towers stay paired with them.
                if (t == nullptr) continue;
                if (!towers.empty()) towers += " + ";
                towers += t->Name;
                // RequiredModes runs parallel to TowerTypes and may be shorter; a missing or empty
                // entry means no particular mode is asked for.
                if (k < s.RequiredModes.size() && !s.RequiredModes[k].empty()) {
                    // Works on a copy, since the replacement must not alter the shared definition.
                    std::string mode = s.RequiredModes[k];
                    std::replace(mode.begin(), mode.end(), '_', ' ');
                    towers += " (" + mode + " mode)";
                }
            }
            e.rows.push_back(detailRow("REQUIRED TOWERS", std::move(towers), sc));
            e.rows.push_back(detailRow("ACTIVATION",
                                       fmt::format("Keep all required towers within {:.0f} range of each other. "
                                                   "Corrupted towers cannot form normal synergies.",
                                                   s.Radius),
                                       sc));
            for (auto& line : data::SynergyEffectLines(s)) e.rows.push_back(detailRow("EFFECT", std::move(line), sc));
            std::string prog = fmt::format("Level {} of {}. Effect bonus: +{}%.", L, 10, phoneSynergyBonusPercent(L));
            // Level 10 is the last, so it has no next threshold to show. Below it, progress counts
            // from the current level's threshold: with thresholds 100 and 250, 130 XP reads 30 /
            // 150.
            if (L < 10)
                prog += fmt::format("\n{} / {} XP to the next level.", xp - synergyLevelThreshold(L),
                                    synergyLevelThreshold(L + 1) - synergyLevelThreshold(L));
            prog += "\nEarn XP by clearing waves and bosses with this synergy active.";
            e.rows.push_back(detailRow("SYNERGY PROGRESSION", std::move(prog), sc));
            // Synergies without a level 5 effect line get no row for it.
            if (auto plus = data::SynergyPlusEffectLine(s.ID); !plus.empty())
                e.rows.push_back(detailRow(fmt::format("LEVEL {} BONUS", 5), std::move(plus), sc));
            e.rows.push_back(detailRow("EVOLUTIONS",
                                       fmt::format("Reach synergy level {} to unlock its evolution paths. Open "
                                                   "EVOLUTIONS to inspect available paths and equipped choices.",
                                                   10),
                                       sc));
            // Closes the entry with a row per required tower, each with its icon; a type listed
            // twice gets two rows.
            for (const auto& id : s.TowerTypes) {
                const data::TowerDef* t = data::GetTower(id);
                if (t == nullptr) continue;
                phonePageRow r = detailRow(t->Name, "", toRGBA(t->Color));
                r.DrawIcon = towerIcon(hub, id);
                e.rows.push_back(std::move(r));
            }
            c.entries.push_back(std::move(e));
        }
        return c;
    }
    // Reached for a section that matches none of the above: the result has filters but no title
    // and no entries.
    return c;
}

}  // namespace hw::stageselect
