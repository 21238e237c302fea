// Bridge operations on the profile (on the loop), the content catalogue and
// the replay files (on the caller's thread).
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"
#include "internal/data/bosses.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/devserver/bridge/replays.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"

namespace hw::devbridge {

using json = nlohmann::ordered_json;

namespace {

// The towers that the bridge lists. The catalogue shows them in this order, while the skill and
// save records sort them by id. An id absent here is left out of those lists, though the catalogue
// can still look it up by id.
const char* const towerOrder[] = {"pulse",         "splash",         "beam",           "rapid",
                                  "missile",       "slowing",        "poison",         "sniper",
                                  "tesla",         "disruptor",      "gravity",        "drone",
                                  "prism",         "sentinel",       "nexus",          "tempo",
                                  "hero_overture", "hero_adagio",    "hero_staccato",  "hero_crescendo",
                                  "hero_cacophony"};
// Ids to look up in the enemy table; one the table lacks is skipped. The order has no effect on
// the output, because the catalogue sorts its rows.
const char* const enemyRoster[] = {"basic",   "fast",   "tank",     "swarm", "shielded",  "spawner", "boss", "flying",
                                   "harrier", "commander", "warden", "mender", "carrier", "relay",   "shade", "hive",
                                   "phantom", "mirage", "corruptor", "leech", "bulwark",  "bomber"};

// Replay files read for agents are capped: a replay of a long run is a few
// megabytes at most.
constexpr std::uintmax_t maxReplayBytes = 64ull * 1024 * 1024;

// The short form used in catalogue lists; asking again with the id gives the full record.
json entry(std::string_view id, std::string_view name) { return json{{"id", id}, {"name", name}}; }

// A text that is not UTF-8 (a replay's file name, say) cannot be encoded: the
// operation answers the encoder's error instead of the program ending.
devmcp::Text answer(const json& j) {
    try {
        // Strict mode makes the encoder throw on invalid UTF-8 instead of replacing the bad bytes,
        // and the catch below turns that into a failed result. The indent of -1 keeps the text on
        // one line.
        return j.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception& e) {
        return Fail(Error(e.what()));
    }
}

// A list the table leaves empty is written as null, as the other records' are.
template <class T, class F>
json listOr(const std::vector<T>& v, F each) {
    // A level without hazards is therefore written with "Hazards": null and not with an empty
    // array, so readers must accept both null and an array.
    if (v.empty()) return nullptr;
    json out = json::array();
    for (const T& x : v) out.push_back(each(x));
    return out;
}

json colorJSON(const data::Color& c) { return json{{"R", c.R}, {"G", c.G}, {"B", c.B}, {"A", c.A}}; }

// One synergy effect, every field by its name.
#define HW_SYNERGY_EFFECT_FIELDS(X) \
    X(TowerID) X(DamageMult) X(RangeMult) X(FireRateMult) X(SlowDurMult) X(SplashMult) X(CritBonus) \
    X(ArmorShredPerHit) X(MiniPoison) X(CanTargetGround) X(CanTargetFlying) X(ChainCountBonus) X(ChainSplash) \
    X(SplashChainBounce) X(LeaveFrostField) X(ProjectilePushback) X(DisruptSplashOnCrit) X(DisruptChainDebuff) \
    X(BeamExtraChain) X(AuraBuffMult) X(ChainAppliesPoison) X(GravitySupercharge) X(PulseRadiusMult) \
    X(PulseBonusShot) X(PulseCritWindow) X(PulseCritBonus) X(PulseChainWindow) X(PulseChainBonus) \
    X(PulsePropagateNexus) X(PrismMiniExplosions) X(PrismCritBonus) X(PrismExtraPierce) X(PrismSplashRadius) \
    X(PrismPoisonTickMult) X(PrismSlowBoost) X(PrismFieldSlow) X(SentinelPinVulnMult) X(SentinelPinExtend) \
    X(SentinelArcBonus) X(BarrageMiniMissile) X(DroneDamageBuff) X(DroneAuraRangeBonus) X(DroneSpottedMult) \
    X(DroneInstantRetarget) X(DroneChainChance) X(DroneChainDamageMult) X(DroneExtraChainHops)

// The list macro is expanded with HW_FIELD, so X(TowerID) becomes j["TowerID"] = e.TowerID. A
// field added to the effect appears in the record only once it is added to the list as well, and
// the key is always spelled like the member.
json synergyEffectJSON(const data::SynergyEffect& e) {
    json j;
#define HW_FIELD(f) j[#f] = e.f;
    HW_SYNERGY_EFFECT_FIELDS(HW_FIELD)
#undef HW_FIELD
    return j;
}
#undef HW_SYNERGY_EFFECT_FIELDS

// Keys are written in the order of these assignments, because the JSON type keeps insertion order.
// TowerTypes, Effects and RequiredModes can each be null.
json synergyJSON(const data::SynergyDef& s) {
    json j;
    j["ID"] = s.ID;
    j["Name"] = s.Name;
    j["TowerTypes"] = listOr(s.TowerTypes, [](const std::string& t) { return json(t); });
    j["Radius"] = s.Radius;
    j["Effects"] = listOr(s.Effects, synergyEffectJSON);
    j["Color"] = colorJSON(s.Color);
    j["RequiredModes"] = listOr(s.RequiredModes, [](const std::string& m) { return json(m); });
    j["IsComplex"] = s.IsComplex;
    j["ComplexID"] = s.ComplexID;
    return j;
}

json pathPointJSON(const data::PathPoint& p) {
    // The enum is cast to an integer, so readers see its number and not a name. Hazard types,
    // corruption categories and relic tiers are written the same way.
    return json{{"X", p.X}, {"Y", p.Y}, {"Seg", static_cast<int64_t>(p.Seg)}, {"CX", p.CX}, {"CY", p.CY}};
}

json levelJSON(const data::LevelDef& l) {
    json j;
    j["ID"] = l.ID;
    j["Name"] = l.Name;
    j["Description"] = l.Description;
    // Each path becomes an object holding its own Points list, so the nesting is Paths, then
    // Points, then the single points. A path without points still appears, with Points set to
    // null.
    j["Paths"] = listOr(l.Paths, [](const data::EnemyPath& p) {
        return json{{"Points", listOr(p.Points, pathPointJSON)}};
    });
    // Both the single core position and the list of positions are written as stored, with no
    // attempt to merge them.
    j["CorePosition"] = pathPointJSON(l.CorePosition);
    j["CorePositions"] = listOr(l.CorePositions, pathPointJSON);
    j["StartingCurrency"] = l.StartingCurrency;
    j["StartingLives"] = l.StartingLives;
    j["DifficultyMult"] = l.DifficultyMult;
    j["Hazards"] = listOr(l.Hazards, [](const data::Hazard& h) {
        return json{{"Type", static_cast<int64_t>(h.Type)}, {"X", h.X}, {"Y", h.Y}, {"Radius", h.Radius}};
    });
    return j;
}

json corruptionJSON(const data::CorruptionEffectDef& c) {
    json j;
    j["ID"] = c.ID;
    j["Name"] = c.Name;
    j["Description"] = c.Description;
    j["Category"] = static_cast<int64_t>(c.Category);
    j["DurationMin"] = c.DurationMin;
    j["DurationMax"] = c.DurationMax;
    j["Weight"] = c.Weight;
    return j;
}

// A relic's whole record: its catalogue fields, then its effect fields.
json relicJSON(const rogue::Relic& r) {
    // Each field is copied by hand and written even when it holds its default, so a reader can
    // tell zero from absent. A new field in the relic or its modifiers needs its own line here to
    // show up.
    json j;
    j["ID"] = r.ID;
    j["Name"] = r.Name;
    j["Description"] = r.Description;
    j["Tier"] = static_cast<int64_t>(r.Tier);
    j["ArchetypeLocked"] = r.ArchetypeLocked;
    j["ArchetypeRestriction"] = static_cast<int64_t>(r.ArchetypeRestriction);
    j["EventOnly"] = r.EventOnly;
    j["BonusLives"] = r.BonusLives;
    j["MaxLifeBonus"] = r.MaxLifeBonus;
    // Built as a separate object and attached at the end, which puts Mods after the catalogue
    // fields in the output.
    json m;
    m["DamageMult"] = r.Mods.DamageMult;
    m["RangeMult"] = r.Mods.RangeMult;
    m["FireRateMult"] = r.Mods.FireRateMult;
    m["CurrencyMult"] = r.Mods.CurrencyMult;
    m["CostMult"] = r.Mods.CostMult;
    m["CooldownMult"] = r.Mods.CooldownMult;
    m["BonusCurrency"] = r.Mods.BonusCurrency;
    m["ExtraReprise"] = r.Mods.ExtraReprise;
    m["HealPerNode"] = r.Mods.HealPerNode;
    m["SplashOnKill"] = r.Mods.SplashOnKill;
    m["ChainLightning"] = r.Mods.ChainLightning;
    m["PoisonOnSlow"] = r.Mods.PoisonOnSlow;
    m["CritOnFirst"] = r.Mods.CritOnFirst;
    m["LifeSteal"] = r.Mods.LifeSteal;
    m["ShieldOnWaveStart"] = r.Mods.ShieldOnWaveStart;
    m["DoubleRewards"] = r.Mods.DoubleRewards;
    m["TowerCostRefund"] = r.Mods.TowerCostRefund;
    m["ExtraDraftChoice"] = r.Mods.ExtraDraftChoice;
    m["BossWeakness"] = r.Mods.BossWeakness;
    m["MirrorShot"] = r.Mods.MirrorShot;
    m["MaxLifePenalty"] = r.Mods.MaxLifePenalty;
    m["MomentumPerWave"] = r.Mods.MomentumPerWave;
    m["ScrapPerKill"] = r.Mods.ScrapPerKill;
    m["NexusARIAMult"] = r.Mods.NexusARIAMult;
    m["BonusPierce"] = r.Mods.BonusPierce;
    m["BonusChain"] = r.Mods.BonusChain;
    m["ExecuteThreshold"] = r.Mods.ExecuteThreshold;
    m["ExecuteBonusMult"] = r.Mods.ExecuteBonusMult;
    m["ArmorShredOnFirstHit"] = r.Mods.ArmorShredOnFirstHit;
    m["SlowBonusDamage"] = r.Mods.SlowBonusDamage;
    m["PoisonSpreadOnDeath"] = r.Mods.PoisonSpreadOnDeath;
    m["DamageOnLifeLost"] = r.Mods.DamageOnLifeLost;
    m["DamageOnLifeLostSec"] = r.Mods.DamageOnLifeLostSec;
    m["FireRatePerTowerBuilt"] = r.Mods.FireRatePerTowerBuilt;
    m["EchoOnKillChance"] = r.Mods.EchoOnKillChance;
    m["EliteMarkOnKill"] = r.Mods.EliteMarkOnKill;
    m["SellAuraPercent"] = r.Mods.SellAuraPercent;
    m["DamagePerSynergy"] = r.Mods.DamagePerSynergy;
    m["ExtraProjectileInterval"] = r.Mods.ExtraProjectileInterval;
    m["AriaRefreshEveryNWaves"] = r.Mods.AriaRefreshEveryNWaves;
    m["GroundFireMinMult"] = r.Mods.GroundFireMinMult;
    m["ComboStackBonus"] = r.Mods.ComboStackBonus;
    m["EliteKillRageDuration"] = r.Mods.EliteKillRageDuration;
    m["WaveOpenerFireRateBonus"] = r.Mods.WaveOpenerFireRateBonus;
    m["SlowTetherEnabled"] = r.Mods.SlowTetherEnabled;
    m["CryoLockDamageMult"] = r.Mods.CryoLockDamageMult;
    m["StasisFreezeInterval"] = r.Mods.StasisFreezeInterval;
    m["AlphaStrikeInterval"] = r.Mods.AlphaStrikeInterval;
    m["CritCascadeChance"] = r.Mods.CritCascadeChance;
    m["FirstShotAlwaysCrit"] = r.Mods.FirstShotAlwaysCrit;
    m["MomentumPerKill"] = r.Mods.MomentumPerKill;
    m["WaveClearFireRateBonus"] = r.Mods.WaveClearFireRateBonus;
    m["SupernovaKillThreshold"] = r.Mods.SupernovaKillThreshold;
    m["WildDiceEnabled"] = r.Mods.WildDiceEnabled;
    m["RandomMutationInterval"] = r.Mods.RandomMutationInterval;
    m["CacophonyDrive"] = r.Mods.CacophonyDrive;
    m["OmegaProtocolEnabled"] = r.Mods.OmegaProtocolEnabled;
    m["GrandFinaleEnabled"] = r.Mods.GrandFinaleEnabled;
    m["RecursiveCascadeInterval"] = r.Mods.RecursiveCascadeInterval;
    m["RecursiveCascadePercent"] = r.Mods.RecursiveCascadePercent;
    m["ApexPredatorEnabled"] = r.Mods.ApexPredatorEnabled;
    m["QuicksilverArrayEnabled"] = r.Mods.QuicksilverArrayEnabled;
    m["DimensionalLockEnabled"] = r.Mods.DimensionalLockEnabled;
    j["Mods"] = std::move(m);
    return j;
}

}  // namespace

// ---- Profile ----

devmcp::Text MCPBridge::CheckpointProfile(const Context& ctx) {
    // The save manager is reached inside the closure, so the profile is read and changed on the
    // game loop. The other profile operations below follow the same pattern and test for a missing
    // manager first.
    return onLoop(ctx, [this]() -> devmcp::Text {
        const auto& save = g.SaveManager();
        if (!save) return Fail(Error("no save manager available"));
        // Marks the state that later calls to ProfileDiffJSON are measured from.
        save->CheckpointProfile();
        return std::string(
            "profile checkpointed — get_profile_diff reports changes from this point (crystals, levels, stars, "
            "achievements, unlocks, skills, XP)");
    });
}

devmcp::Text MCPBridge::ProfileDiffJSON(const Context& ctx) {
    return onLoop(ctx, [this]() -> devmcp::Text {
        const auto& save = g.SaveManager();
        if (!save) return Fail(Error("no save manager available"));
        // The diff encodes itself, so this text does not go through answer.
        return save->GetProfileDiff().JSON();
    });
}

devmcp::Text MCPBridge::LoadProfileFixture(const Context& ctx, const std::string& name) {
    // Each fixture is loaded before the scene is switched, so the new scene does not start from
    // the previous profile. An unknown name changes nothing and returns an error.
    return onLoop(ctx, [this, name]() -> devmcp::Text {
        const auto& save = g.SaveManager();
        if (!save) return Fail(Error("no save manager available"));
        // The fixtures read the skill trees and synergies from the content tables.
        if (name == "mid") {
            save->LoadProfileFixture(save::FixtureMid(*save::NewContentFixtureContent()));
            // A filled profile goes straight to stage select; the fresh one goes to profile
            // select, where a new save begins.
            g.SetScene(game::SceneStageSelect);
            return std::string(
                "mid fixture active (in-memory): levels 1-20 done at 2 stars, funnel complete, 1500 crystals, 6 "
                "skills — Rogue gate still closed");
        }
        if (name == "complete") {
            save->LoadProfileFixture(save::FixtureComplete(*save::NewContentFixtureContent()));
            g.SetScene(game::SceneStageSelect);
            return std::string(
                "complete fixture active (in-memory): all levels 3-starred, every tower/skill/synergy unlocked, a "
                "late-game crystal bank — every mode gate open");
        }
        if (name == "fresh") {
            // The default player data needs no content tables, unlike the other two fixtures.
            save->LoadProfileFixture(save::defaultPlayerData());
            g.SetScene(game::SceneProfileSelect);
            return std::string(
                "fresh fixture active (in-memory, zero persistence) — pick any profile slot to enter the new-save "
                "funnel (hero showcase, tutorial offer, ARIA onboarding)");
        }
        if (name == "exit") {
            // Gives the slot that was active before the fixture and the result of loading it
            // again. Slots count from zero, so the messages add one: slot 0 is shown as 1.
            auto [slot, loaded] = save->ExitProfileFixture();
            // Tested before the slot, so a failed restore is reported as such and the scene stays
            // where it is.
            if (!loaded)
                return Fail(Errorf("fixture exited but restoring slot %d failed: %w", slot + 1, loaded.error()));
            // A negative slot means that no profile was active before the fixture, so there is
            // none to return to and the player has to pick one.
            if (slot < 0) {
                g.SetScene(game::SceneProfileSelect);
                return std::string(
                    "fixture exited — no real profile was active before; returned to profile select");
            }
            g.SetScene(game::SceneStageSelect);
            // Affects only the wording of the answer; the restore has already happened and the
            // scene switch is the same in both cases.
            if (save->Hermetic())
                return Sprintf("fixture exited — hermetic run: in-memory profile slot %d restored from this "
                               "session's RAM-backed state (disk is never touched in agent mode)",
                               slot + 1);
            return Sprintf("fixture exited — real profile slot %d restored from disk (untouched while the fixture "
                           "was live)",
                           slot + 1);
        }
        return Fail(Errorf("unknown fixture %q — use fresh, mid, complete, or exit", name));
    });
}

devmcp::Text MCPBridge::BuySkill(const Context& ctx, const std::string& tower, const std::string& skill) {
    // The order of the tests decides the answer: unknown skill, wrong tower, already owned,
    // purchase, and after that the reason for a refusal. The later messages rely on the earlier
    // tests having passed.
    return onLoop(ctx, [this, tower, skill]() -> devmcp::Text {
        const auto& save = g.SaveManager();
        if (!save) return Fail(Error("no save manager available"));
        const data::SkillDef* def = data::GetSkillDef(skill);
        if (def == nullptr) return Fail(Errorf("unknown skill id %q — get_skills lists valid ids", skill));
        // Skill ids are looked up without the tower, so the pair has to be checked here; the
        // message names the tower that the skill does belong to.
        if (def->TowerID != tower)
            return Fail(Errorf("skill %q belongs to tower %q, not %q", skill, def->TowerID, tower));
        // Answers with success, not an error, so repeating a purchase is harmless and costs
        // nothing.
        if (save->IsSkillUnlocked(tower, skill)) return Sprintf("%s is already purchased", skill);
        if (save->CanUnlockSkill(tower, skill)) {
            // The unlock can still refuse after the check above, and that is reported instead of
            // assumed away.
            if (!save->UnlockSkill(tower, skill)) return Fail(Error("purchase failed unexpectedly"));
            // The crystals are read after the unlock, so the figure is the balance that remains.
            return Sprintf("purchased %s (%s path, tier %d) for %d crystals — %d remain; applies to towers placed "
                           "from now on",
                           skill, def->Path, def->Tier, def->Cost, save->GetCrystals());
        }
        // From here on nothing is bought; the code only works out which condition failed.
        const data::TowerDef* td = data::GetTower(tower);
        // Heroes skip the unlock test below, so their refusals are explained by crystals or
        // prerequisites. A tower without a definition counts as no hero.
        bool hero = td != nullptr && td->IsHero;
        if (!hero && !save->IsTowerUnlocked(tower))
            return Fail(Errorf("tower %q is not unlocked on this profile yet", tower));
        bool prereq = save->HasSkillPrerequisite(tower, skill);
        int64_t crystals = save->GetCrystals();
        // Lack of crystals is named only when the prerequisite is met. With a cost of 50 and 30 in
        // hand, a skill whose previous tier is missing gets the prerequisite message instead.
        if (prereq && crystals < def->Cost)
            return Fail(Errorf("insufficient crystals: %s costs %d, have %d", skill, def->Cost, crystals));
        // Prerequisite met and enough crystals, yet the save manager refused: the cause is not
        // known here, so the message stays general.
        if (prereq) return Fail(Errorf("skill %q cannot be purchased right now", skill));
        return Fail(Errorf("prerequisite missing for %s: tier %d in the %s path needs the previous tier (the ultimate "
                           "needs any tier-4 skill)",
                           skill, def->Tier, def->Path));
    });
}

devmcp::Text MCPBridge::SkillsJSON(const Context& ctx, const std::string& filter) {
    return onLoop(ctx, [this, filter]() -> devmcp::Text {
        const auto& save = g.SaveManager();
        if (!save) return Fail(Error("no save manager available"));
        // A map from tower id: written in ascending key order, whatever the content's order.
        std::map<std::string, json> towers;
        for (const char* id : towerOrder) {
            // An empty filter lets every tower through. The comparison is exact, so case and
            // spaces matter.
            if (!filter.empty() && filter != id) continue;
            const auto& skills = data::GetSkillsForTower(id);
            // Towers without skills get no entry, which is why a filter naming one ends in the
            // same error as an unknown id.
            if (skills.empty()) continue;
            json list = json::array();
            for (const auto* sp : skills) {
                const data::SkillDef& s = *sp;
                json o;
                o["id"] = s.ID;
                o["name"] = s.Name;
                o["path"] = s.Path;
                o["tier"] = s.Tier;
                o["cost"] = s.Cost;
                // The three flags are written only when true; a missing key means false. They are
                // independent, so a skill can show prereq_met without purchasable, for example
                // when crystals are short.
                if (save->IsSkillUnlocked(id, s.ID)) o["purchased"] = true;
                if (save->CanUnlockSkill(id, s.ID)) o["purchasable"] = true;
                if (save->HasSkillPrerequisite(id, s.ID)) o["prereq_met"] = true;
                if (!s.Description.empty()) o["desc"] = s.Description;
                list.push_back(std::move(o));
            }
            towers[id] = std::move(list);
        }
        // Only a filtered request can fail this way; with no filter, an empty result is returned
        // as an empty object.
        if (!filter.empty() && towers.empty()) return Fail(Errorf("unknown or skill-less tower id %q", filter));
        json j;
        j["crystals"] = save->GetCrystals();
        // Starts as an object so that no towers gives {} and not null. The reference points into
        // j, whose ordered storage may move when a key is added, so any new key of j must be set
        // before this line.
        json& out = j["towers"] = json::object();
        for (auto& [id, list] : towers) out[id] = std::move(list);
        return answer(j);
    });
}

devmcp::Text MCPBridge::SaveSummaryJSON(const Context& ctx) {
    return onLoop(ctx, [this]() -> devmcp::Text {
        const auto& save = g.SaveManager();
        // Answers with a JSON object holding an error key, not with a failed result, so the reader
        // gets JSON in this case too.
        if (!save) return answer(json{{"error", "save manager unavailable"}});
        std::vector<std::string> unlocked;
        for (const char* id : towerOrder)
            if (save->IsTowerUnlocked(id)) unlocked.emplace_back(id);
        // Sorted by id, so the output does not depend on the order of towerOrder.
        std::sort(unlocked.begin(), unlocked.end());
        int64_t total = data::TotalLevels(), done = 0, highest = 0;
        // Levels are numbered from 1 to the total, both included.
        for (int64_t l = 1; l <= total; ++l) {
            if (!save->IsLevelCompleted(l)) continue;
            ++done;
            // The loop runs upwards, so the last assignment is the highest. With levels 1, 2 and 5
            // done, levels_completed is 3 and highest_completed is 5.
            highest = l;
        }
        json j;
        j["crystals"] = save->GetCrystals();
        j["highest_completed"] = highest;
        j["levels_completed"] = done;
        j["selected_hero"] = save->GetSelectedHero();
        j["total_levels"] = total;
        j["total_stars"] = save->GetTotalStars();
        j["towers_unlocked"] = unlocked;
        auto text = answer(j);
        // An encoding failure is put into the same error object as a missing save manager.
        if (!text) return answer(json{{"error", text.error().Message()}});
        return text;
    });
}

// ---- Content catalogue (read-only tables, on the caller's thread) ----

devmcp::Text MCPBridge::CatalogJSON(const Context&, const std::string& kind, const std::string& id) {
    // In each kind but corruptions, an empty id asks for the list and any other id for one full
    // record. Nothing here is queued on the loop, so the context goes unused and the tables must
    // not change while the game runs.
    if (kind == "towers") {
        if (!id.empty()) {
            const data::TowerDef* t = data::GetTower(id);
            if (t == nullptr) return Fail(Errorf("unknown tower %q", id));
            return data::TowerDefJSON(*t);
        }
        json list = json::array();
        // Keeps the order of towerOrder and drops ids without a definition.
        for (const char* tid : towerOrder)
            if (const auto* t = data::GetTower(tid)) list.push_back(entry(tid, t->Name));
        return answer(list);
    }
    if (kind == "enemies") {
        if (!id.empty()) {
            // The tables are searched in this order and the first match wins, so an ordinary enemy
            // would hide a boss of the same id.
            for (const auto* table : {&data::EnemyDefs(), &data::BossDefs(), &data::MazeBossDefs()})
                if (auto it = table->find(id); it != table->end()) return data::EnemyDefJSON(*it->second);
            return Fail(Errorf("unknown enemy %q", id));
        }
        // Collected as pairs first, because the rows come from three tables and have to be sorted
        // together.
        std::vector<std::pair<std::string, std::string>> rows;
        for (const char* eid : enemyRoster)
            if (auto it = data::EnemyDefs().find(eid); it != data::EnemyDefs().end()) rows.emplace_back(eid, it->second->Name);
        // The suffix marks the kind for the reader only; the id stays bare and can be passed back
        // as it is.
        for (const auto& [bid, b] : data::BossDefs()) rows.emplace_back(bid, b->Name + " (boss)");
        for (const auto& [bid, b] : data::MazeBossDefs()) rows.emplace_back(bid, b->Name + " (maze boss)");
        // Pairs compare by id first, so bosses end up among the ordinary enemies and not in a
        // block of their own.
        std::sort(rows.begin(), rows.end());
        json list = json::array();
        for (const auto& [eid, name] : rows) list.push_back(entry(eid, name));
        return answer(list);
    }
    if (kind == "synergies") {
        if (!id.empty()) {
            const data::SynergyDef* s = data::GetSynergyByID(id);
            if (s == nullptr) return Fail(Errorf("unknown synergy %q", id));
            return answer(synergyJSON(*s));
        }
        json list = json::array();
        // Listed in the table's own order, without sorting.
        for (const auto* s : data::SynergyDefs()) list.push_back(entry(s->ID, s->Name));
        return answer(list);
    }
    if (kind == "levels") {
        if (!id.empty()) {
            int64_t n = 0;
            // from_chars does not accept a leading plus sign, so one is stepped over by hand. The
            // id is known to be non-empty here, so reading its first character is in bounds.
            const char* b = id.data() + (id[0] == '+' ? 1 : 0);
            auto [end, ec] = std::from_chars(b, id.data() + id.size(), n);
            // The whole text must be a number: 12 passes, 12a stops early, a lone plus sign leaves
            // no digits, and a value too large for 64 bits sets ec.
            if (ec != std::errc() || end != id.data() + id.size() || b == id.data() + id.size())
                return Fail(Errorf("level id must be a number, got %q", id));
            return answer(levelJSON(data::GetLevel(n)));
        }
        json list = json::array();
        // Levels are listed as bare numbers, not as id and name pairs; these numbers are what the
        // id parameter takes.
        for (const auto& [n, _] : data::Levels()) list.push_back(n);
        return answer(list);
    }
    // The id is ignored for this kind: the answer is the list of full records.
    if (kind == "corruptions") {
        json list = json::array();
        for (const auto& c : data::CorruptionEffects()) list.push_back(corruptionJSON(c));
        return answer(list);
    }
    if (kind == "relics") {
        if (!id.empty()) {
            const rogue::Relic* r = rogue::FindRelic(id);
            if (r == nullptr) return Fail(Errorf("unknown relic %q", id));
            return answer(relicJSON(*r));
        }
        std::vector<const rogue::Relic*> rows;
        for (const rogue::Relic& r : rogue::AllRelics()) rows.push_back(&r);
        // Sorts pointers, so the relic records are neither copied nor moved and the catalogue
        // keeps its own order.
        std::sort(rows.begin(), rows.end(), [](const rogue::Relic* a, const rogue::Relic* b) { return a->ID < b->ID; });
        json list = json::array();
        for (const rogue::Relic* r : rows) list.push_back(entry(r->ID, r->Name));
        return answer(list);
    }
    return Fail(Errorf(
        "unknown catalog kind %q — use towers, enemies, synergies, levels, corruptions, or relics (skills: get_skills)",
        kind));
}

// ---- Replay files ----

devmcp::Text MCPBridge::ListReplays(const Context&) {
    // Describes one place to look: the label becomes both the source field and the prefix of the
    // listed file name, and the ending selects the files.
    struct folder {
        std::filesystem::path dir;
        const char* label;
        const char* ending;
    };
    namespace fs = std::filesystem;
    const folder folders[] = {{fs::path(replaysDir), "browser", ".hwrp"}, {fs::path(replaysDir) / "mcp", "mcp", ".hwr"}};
    json items = json::array();
    for (const auto& f : folders) {
        std::error_code ec;
        std::vector<fs::directory_entry> files;
        // With no replay directory set, both folders are skipped; otherwise the empty path would
        // lead to a search relative to the working directory.
        if (replaysDir.empty()) continue;
        // The error_code forms keep a missing or unreadable folder from throwing: the loop ends
        // and the other folder is still listed.
        for (fs::directory_iterator it(f.dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec)) continue;
            std::string name = it->path().filename().string();
            // The endings do not overlap: a name ending in .hwrp does not end in .hwr, so each
            // folder lists just its own format.
            if (name.size() < std::strlen(f.ending) || !name.ends_with(f.ending)) continue;
            files.push_back(*it);
        }
        // Directory iteration has no defined order, so the names are sorted to keep the listing
        // stable. The sort is per folder, which leaves browser files ahead of mcp ones.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
        for (const auto& e : files) {
            std::string name = e.path().filename().string();
            json it;
            it["file"] = std::string(f.label) + "/" + name;
            it["source"] = f.label;
            std::error_code sec;
            auto size = e.file_size(sec);
            // Whole kilobytes, rounded down: 1535 bytes gives 1 and anything below 1024 gives 0. A
            // size that cannot be read is also given as 0.
            it["size_kb"] = sec ? 0 : static_cast<int64_t>(size / 1024);
            auto bytes = readReplayFile(e.path().string(), maxReplayBytes);
            // Collects the first problem of reading or parsing. The file is listed either way,
            // with an error field in place of the details, so one bad replay does not hide the
            // rest.
            std::string err;
            if (!bytes) {
                err = bytes.error().Message();
            } else if (!parseReplay) {
                err = "replay parsing is not part of this build";
            } else if (auto info = parseReplay(*bytes); !info) {
                err = info.error().Message();
            } else {
                // Zero values are left out, so a missing key means zero or unknown. Victory, score
                // and waves also need a summary in the replay, since they would have no meaning
                // without one.
                if (info->Level != 0) it["level"] = info->Level;
                if (info->Seed != 0) it["seed"] = info->Seed;
                if (info->HasSummary && info->Victory) it["victory"] = true;
                if (info->HasSummary && info->Score != 0) it["score"] = info->Score;
                if (info->HasSummary && info->Waves != 0) it["waves"] = info->Waves;
                if (info->Actions != 0) it["actions"] = info->Actions;
            }
            if (!err.empty()) it["error"] = err;
            items.push_back(std::move(it));
        }
    }
    // No files gives null and not an empty array, in line with listOr.
    if (items.empty()) return std::string("null");
    return answer(items);
}

devmcp::Text MCPBridge::LoadReplay(const Context& ctx, const std::string& file) {
    // The path, the reading and the parsing are dealt with on the caller's thread, so a bad file
    // is refused before the loop is involved and a slow disk does not hold up a frame.
    auto path = resolveReplayPath(replaysDir, file);
    if (!path) return Fail(Errorf("read replay: %w (list_replays shows valid files)", path.error()));
    auto bytes = readReplayFile(*path, maxReplayBytes);
    if (!bytes) return Fail(Errorf("read replay: %w (list_replays shows valid files)", bytes.error()));
    // The parser is optional, so it has to be tested before it is called.
    if (!parseReplay) return Fail(Errorf("replay does not parse: %w", Error("replay parsing is not part of this build")));
    auto info = parseReplay(*bytes);
    if (!info) return Fail(Errorf("replay does not parse: %w", info.error()));
    // Moved after parsing, because the parser reads the same bytes. Sharing them by pointer lets
    // the closure be copied without copying the replay, which may be up to 64 MiB.
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
    if (info->Versus) {
        // Checked before queueing, so the closure can call it without another test.
        if (!armVersusReplay) return Fail(Error("versus replays cannot be watched in this build"));
        return onLoop(ctx, [this, data]() -> devmcp::Text {
            // Moves the bytes out of the shared buffer, which is spent afterwards; the closure is
            // good for one run.
            armVersusReplay(std::move(*data));
            g.SetScene(game::SceneVersusReplay);
            return std::string("versus replay armed in the versus viewer (paused at tick 0) — set_time_mode realtime "
                               "plays it; get_ui reports its tick and outcome");
        });
    }
    // Only this flag is taken into the closure, which keeps the rest of the parsed information out
    // of it.
    bool scenario = !info->ScenarioID.empty();
    return onLoop(ctx, [this, data, scenario]() -> devmcp::Text {
        auto a = tableGameplay();
        // Comes before the profile is touched, so without a usable gameplay scene the active
        // profile stays as it was.
        if (!a) return Fail(a.error());
        // A scenario replay gets the complete fixture, and the player's own profile is set aside.
        // A fixture that is already active is kept, and without a save manager the step is
        // skipped.
        if (const auto& save = g.SaveManager(); save && scenario && !save->FixtureActive())
            save->LoadProfileFixture(save::FixtureComplete(*save::NewContentFixtureContent()));
        // Armed after the fixture is in place and before the switch, so the gameplay scene is
        // entered with both the profile and the replay ready.
        std::string text = (*a)->MCPArmReplay(*data);
        g.SetScene(game::SceneGameplay);
        return text;
    });
}

}  // namespace hw::devbridge
