/*
 * Turns a live run into its save record and back, and holds the rules for changing one: adding
 * towers, skills and relics, moving heat, and deciding which node may be entered. ToSaveData
 * copies the fields out, with empty collections written as absent. FromSaveData clamps counters,
 * cuts lists and drops links to absent nodes. It also replays the map generator on a fresh source,
 * in the order directives, anomalies, contracts, because those steps share one stream of draws and
 * the resumed run continues from where they end.
 */
#include "internal/rogue/run_state.hpp"

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/relics.hpp"

namespace hw::rogue {

namespace {

// An empty list is stored as absent; listOrEmpty turns absent back into empty, so the two
// round-trip.
template <class T>
save::List<T> listOrNull(const std::vector<T>& v) {
    if (v.empty()) return std::nullopt;
    return v;
}

// Keeps the front of a list, at most savedListCap entries: of 300 stored, the first 256.
template <class T>
std::vector<T> listOrEmpty(const save::List<T>& l) {
    if (!l) return {};
    return std::vector<T>(l->begin(), l->begin() + std::ptrdiff_t(std::min(l->size(), savedListCap)));
}

// A loaded set of IDs: each once, in its first place, cut to the cap.
std::vector<std::string> distinctOrEmpty(const save::List<std::string>& l) {
    std::vector<std::string> out;
    if (!l) return out;
    for (const std::string& id : *l) {
        // The cap counts distinct IDs, so a list padded with repeats can still yield entries from
        // beyond position 256.
        if (out.size() >= savedListCap) break;
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

// Both the live changes and the save conversions go through this, which keeps heat within 0 to
// heatCap.
int64_t clampHeat(int64_t h) { return std::clamp<int64_t>(h, 0, heatCap); }
// For loaded counters: -50 becomes 0, and anything above savedCounterCap becomes the cap. Clamps
// silently, unlike clampNoted in FromSaveData.
int64_t counter(int64_t v) { return std::clamp<int64_t>(v, 0, savedCounterCap); }

bool contains(const std::vector<std::string>& v, std::string_view id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

save::SavedNode toSaved(const Node& n) {
    save::SavedNode s;
    s.ID = n.ID;
    s.Type = int64_t(n.Type);
    s.Row = n.Row;
    s.Col = n.Col;
    s.Act = n.Act;
    s.Progress = n.Progress;
    // Normalised on the way out as well as on the way in, so a role that does not fit the node's
    // kind passes through neither conversion.
    s.PathRole = NormalizePathRole(n.Type, n.PathRole);
    if (n.EliteDirective)
        s.EliteDirective = save::SavedEliteDirective{n.EliteDirective->ID, n.EliteDirective->Intensity};
    s.Children = listOrNull(n.Children);
    s.Parents = listOrNull(n.Parents);
    s.Visited = n.Visited;
    if (!n.Anomalies.empty()) {
        s.Anomalies.emplace();
        for (const auto& a : n.Anomalies) s.Anomalies->push_back({a.ID, a.Intensity});
    }
    if (!n.Contracts.empty()) {
        s.Contracts.emplace();
        for (const auto& c : n.Contracts) s.Contracts->push_back({c.ID, c.Intensity, c.RewardCredits});
    }
    return s;
}

// The reverse of toSaved. Links are copied unchecked here, because the nodes they name may not be
// in the map yet; dropMissingLinks settles them once every node is in.
Node fromSaved(const save::SavedNode& s) {
    Node n;
    n.ID = s.ID;
    // A kind outside the seven reads as a plain fight, so every consumer can
    // switch over the known kinds.
    n.Type = s.Type >= 0 && s.Type <= int64_t(NodeType::UPGRADE) ? NodeType(s.Type) : NodeType::COMBAT;
    n.Row = s.Row;
    n.Col = s.Col;
    n.Act = s.Act;
    n.Progress = s.Progress;
    n.PathRole = NormalizePathRole(n.Type, s.PathRole);
    if (s.EliteDirective) n.EliteDirective = EliteDirectiveInstance{s.EliteDirective->ID, s.EliteDirective->Intensity};
    n.Children = listOrEmpty(s.Children);
    n.Parents = listOrEmpty(s.Parents);
    n.Visited = s.Visited;
    if (s.Anomalies)
        for (const auto& a : *s.Anomalies) n.Anomalies.push_back({a.ID, a.Intensity});
    if (s.Contracts)
        for (const auto& c : *s.Contracts) n.Contracts.push_back({c.ID, c.Intensity, counter(c.RewardCredits)});
    return n;
}

// Links and row entries that name no node of the map are dropped, so every
// walk over them finds its nodes.
void dropMissingLinks(NodeMap& m) {
    auto keep = [&m](std::vector<int64_t>& ids) {
        std::erase_if(ids, [&m](int64_t id) { return m.Find(id) == nullptr; });
    };
    // Works on a copy of the nodes and inserts only those whose lists shrank. Entries are only
    // ever erased, so comparing the combined length before and after is enough to spot a change.
    std::vector<Node> nodes = m.AllNodes();
    for (Node& n : nodes) {
        size_t before = n.Children.size() + n.Parents.size();
        keep(n.Children);
        keep(n.Parents);
        if (n.Children.size() + n.Parents.size() != before) m.Insert(std::move(n));
    }
    for (Act& a : m.Acts)
        for (auto& row : a.Rows) keep(row);
}

ContractInstance contractFromSaved(const save::SavedContract& c) {
    return {c.ID, c.Intensity, counter(c.RewardCredits)};
}

}  // namespace

RunState NewRunState(int64_t seed, ArchetypeID archetype) {
    RunState r;
    r.Seed = seed;
    r.RNG = data::newSimulationRandom(seed);
    r.Archetype = archetype;
    return r;
}

// Overwrites both, so charges left from an earlier act do not add up.
void RunState::ResetActResources(int64_t eventRerolls, int64_t emergencyShields) {
    EventRerollsLeft = eventRerolls;
    EmergencyShieldCharges = emergencyShields;
}

bool RunState::HasTower(std::string_view id) const { return contains(Towers, id); }

void RunState::AddTower(std::string_view id) {
    if (!HasTower(id)) Towers.emplace_back(id);
}

void RunState::AddSkill(std::string_view towerID, std::string_view skillID) {
    std::string tower(towerID);
    Skills[tower].emplace_back(skillID);
    // The skill is recorded even if the lookup fails. With several alternate-mode skills on one
    // tower, the latest added decides the mode.
    if (const data::SkillDef* s = data::GetSkillDef(skillID); s && s->IsAlternateMode) TowerModes[tower] = s->ModeID;
}

bool RunState::HasRelic(std::string_view id) const { return contains(Relics, id); }

void RunState::AddRelic(std::string_view id) {
    if (HasRelic(id)) return;
    Relics.emplace_back(id);
    const Relic* r = FindRelic(id);
    // An unknown relic stays in the list but changes no lives.
    if (!r) return;
    // The order of these three steps matters. Healing is measured against the old ceiling: 13 of
    // 15 lives with +3 gives 15, not 16. Raising the ceiling does not heal, and a lowered one
    // pulls lives down with it: a ceiling of 2 less 3 becomes 1, and lives become 1 too.
    if (r->BonusLives > 0) Lives = std::min(Lives + r->BonusLives, MaxLives);
    if (r->MaxLifeBonus > 0) MaxLives += r->MaxLifeBonus;
    if (r->Mods.MaxLifePenalty > 0) {
        MaxLives -= r->Mods.MaxLifePenalty;
        if (MaxLives <= 0) MaxLives = 1;
        Lives = std::min(Lives, MaxLives);
    }
}

int64_t RunState::AddHeat(int64_t amount) {
    if (amount <= 0) return 0;
    int64_t old = Heat;
    // A large amount is swapped for the cap before adding, because Heat + INT64_MAX would
    // overflow. Any amount above the cap fills the gauge anyway: 10 + 30 is clamped to 30, and the
    // return value is 20.
    Heat = clampHeat(amount > heatCap ? heatCap + Heat : Heat + amount);
    HeatPeak = std::max(HeatPeak, Heat);
    return Heat - old;
}

int64_t RunState::VentHeat(int64_t amount) {
    if (amount <= 0) return 0;
    int64_t old = Heat;
    // The same swap on the way down: with heat 10 and a huge amount, 10 - 30 is clamped to 0 and
    // 10 is returned. HeatPeak stays where it was.
    Heat = clampHeat(amount > heatCap ? Heat - heatCap : Heat - amount);
    return old - Heat;
}

bool RunState::CanEnterNode(int64_t id) const {
    if (!Map) return false;
    const Node* n = Map->Find(id);
    if (!n) return false;
    // A negative current node means no node has been entered yet. Act is clamped to the four acts
    // before it is compared.
    if (CurrentNodeID < 0) return n->Row == 0 && n->Act == std::clamp<int64_t>(Act, 0, 3);
    const Node* cur = Map->Find(CurrentNodeID);
    return cur && std::find(cur->Children.begin(), cur->Children.end(), id) != cur->Children.end();
}

// Copies values, so later changes to the run leave the record alone. The generator and MetaShards
// are not part of it.
save::RogueSaveData RunState::ToSaveData() const {
    save::RogueSaveData s;
    s.Seed = Seed;
    s.Archetype = int64_t(Archetype);
    s.StartTime = StartTime;
    s.CurrentNodeID = CurrentNodeID;
    s.Act = Act;
    s.HeroXP = HeroXP;
    s.Lives = Lives;
    s.MaxLives = MaxLives;
    s.Currency = Currency;
    s.Score = Score;
    s.EnemiesKilled = EnemiesKilled;
    s.NodesCompleted = NodesCompleted;
    s.ElitesDefeated = ElitesDefeated;
    s.BossesDefeated = BossesDefeated;
    s.RestNodesUsed = RestNodesUsed;
    s.LastTemplateName = LastTemplateName;
    s.AscensionLevel = AscensionLevel;
    s.CrescendoBuff = CrescendoBuff;
    s.MotifCooldownBonus = MotifCooldownBonus;
    s.StarterRerollsLeft = StarterRerollsLeft;
    s.DraftRerollsLeft = DraftRerollsLeft;
    s.CardRarePity = CardRarePity;
    s.EventRerollsLeft = EventRerollsLeft;
    s.EmergencyShieldCharges = EmergencyShieldCharges;
    s.StoryEventShownThisRun = StoryEventShownThisRun;
    s.SecondWindUsed = SecondWindUsed;
    s.Heat = clampHeat(Heat);
    s.HeatPeak = clampHeat(HeatPeak);
    s.EMDamageMult = EventMods.DamageMult;
    s.EMRangeMult = EventMods.RangeMult;
    s.EMFireRateMult = EventMods.FireRateMult;
    s.EMCooldownMult = EventMods.CooldownMult;
    s.EMExtraReprise = EventMods.ExtraReprise;
    s.EMBonusCurrency = EventMods.BonusCurrency;
    s.RecentLayoutTags = listOrNull(RecentLayoutTags);
    s.Towers = listOrNull(Towers);
    s.Relics = listOrNull(Relics);
    s.Cards = listOrNull(Cards);
    if (!Skills.empty()) {
        s.Skills.emplace();
        for (const auto& [tower, list] : Skills) (*s.Skills)[tower] = list;
    }
    if (!TowerModes.empty()) s.TowerModes = TowerModes;
    if (!SeenEvents.empty()) s.SeenEvents = SeenEvents;
    if (ActiveContract)
        s.ActiveContract =
            save::SavedContract{ActiveContract->ID, ActiveContract->Intensity, ActiveContract->RewardCredits};
    if (LastResult)
        s.LastResult =
            save::SavedEncounterResult{LastResult->Victory,     LastResult->LivesRemaining, LastResult->CurrencyEarned,
                                       LastResult->ScoreEarned, LastResult->EnemiesKilled,  LastResult->HeroXPEarned};
    if (!Mutations.empty()) {
        s.Mutations.emplace();
        for (const auto& m : Mutations) s.Mutations->push_back({m.TowerID, m.Mutation});
    }
    if (Map) {
        auto& sm = s.Map.emplace();
        sm.NextID = Map->NextID();
        for (size_t a = 0; a < 4; ++a) {
            const rogue::Act& act = Map->Acts[a];
            sm.Acts[a].BossNode = act.BossNode;
            sm.Acts[a].Rows.emplace();
            for (const auto& row : act.Rows) sm.Acts[a].Rows->push_back(row);
        }
        // Nodes in ascending ID order, so one run always writes one file.
        sm.Nodes.emplace();
        sm.Nodes->reserve(Map->Size());
        for (const Node& n : Map->AllNodes()) sm.Nodes->push_back(toSaved(n));
    }
    return s;
}

RunState FromSaveData(const save::RogueSaveData& rec, std::string_view source) {
    auto note = [&](std::string_view field, std::string_view what) {
        log::Printf("[ROGUE] %s: active_rogue_run.%s %s", source, field, what);
    };
    // Clamps a field and logs only when that changed it: act 9 logs and returns 3, act 2 passes in
    // silence.
    auto clampNoted = [&](std::string_view field, int64_t v, int64_t lo, int64_t hi) {
        const int64_t c = std::clamp(v, lo, hi);
        if (c != v) note(field, Sprintf("%d is out of range, taken as %d", v, c));
        return c;
    };
    RunState r;
    r.RNG = data::newSimulationRandom(rec.Seed);
    data::RandomSource& rng = *r.RNG;
    // Every table indexed by archetype has five rows.
    const ArchetypeID archetype = rec.Archetype >= 0 && rec.Archetype <= int64_t(ArchetypeID::CACOPHONY)
                                      ? ArchetypeID(rec.Archetype)
                                      : ArchetypeID::OVERTURE;

    // The stored map is used only if it has nodes and no more than savedMapNodeCap of them;
    // otherwise the map is built again from the seed.
    if (rec.Map && rec.Map->Nodes && !rec.Map->Nodes->empty() && rec.Map->Nodes->size() <= savedMapNodeCap) {
        NodeMap& m = r.Map.emplace();
        // Gathered while reading: whether any node carries a directive or a contract decides below
        // how the replay is applied.
        bool anyDirective = false, anyContract = false;
        for (const auto& sn : *rec.Map->Nodes) {
            anyDirective = anyDirective || sn.EliteDirective.has_value();
            anyContract = anyContract || (sn.Contracts && !sn.Contracts->empty());
            m.Insert(fromSaved(sn));
        }
        for (size_t a = 0; a < 4; ++a) {
            const save::SavedAct& sa = rec.Map->Acts[a];
            m.Acts[a].BossNode = sa.BossNode;
            for (const auto& row : listOrEmpty(sa.Rows)) m.Acts[a].Rows.push_back(listOrEmpty(row));
        }
        m.SetNextID(rec.Map->NextID);
        // Has to follow both the node and the row loop, as it checks links in either against the
        // full set of nodes.
        dropMissingLinks(m);

        // The throwaway map only replays the generator's draws.
        NodeMap regen = GenerateMap(rng);
        // Run even if the result is not copied, since the draws move the source on to the next
        // step.
        AssignEliteDirectives(&regen, &rng, archetype);
        // With a single stored directive the record is taken as complete, and nodes without one
        // stay without.
        if (!anyDirective) {
            // Records written before directives existed take the seed's.
            for (const Node& g : regen.AllNodes()) {
                Node* n = m.Find(g.ID);
                if (n && g.EliteDirective && !n->EliteDirective) n->EliteDirective = g.EliteDirective;
            }
        }
        AssignAnomalies(&regen, &rng, archetype);
        // Skipped for a record without contracts, which leaves the source at the point after the
        // anomalies.
        if (anyContract) AssignContracts(&regen, &rng, archetype);
    } else {
        NodeMap& m = r.Map.emplace(GenerateMap(rng));
        AssignEliteDirectives(&m, &rng, archetype);
        AssignAnomalies(&m, &rng, archetype);
        AssignContracts(&m, &rng, archetype);
        // The list of visited nodes matters only here; a stored map carries the flag on each node.
        // IDs the new map lacks are passed over.
        for (int64_t id : listOrEmpty(rec.VisitedNodes))
            if (Node* n = m.Find(id)) n->Visited = true;
    }

    r.Seed = rec.Seed;
    r.Archetype = archetype;
    r.StartTime = rec.StartTime;
    // A node the map lacks would leave nothing to enter: back to the act's first row.
    r.CurrentNodeID = rec.CurrentNodeID >= 0 && r.Map->Find(rec.CurrentNodeID) ? rec.CurrentNodeID : -1;
    if (rec.CurrentNodeID != r.CurrentNodeID)
        note("current_node", Sprintf("%d names no node of the map, taken as the act's start", rec.CurrentNodeID));
    // The map has four acts, so a stored 4 becomes 3.
    r.Act = clampNoted("act", rec.Act, 0, 3);
    r.HeroXP = counter(rec.HeroXP);
    r.StarterRerollsLeft = counter(rec.StarterRerollsLeft);
    r.DraftRerollsLeft = counter(rec.DraftRerollsLeft);
    r.EventRerollsLeft = counter(rec.EventRerollsLeft);
    r.CardRarePity = counter(rec.CardRarePity);
    r.EmergencyShieldCharges = counter(rec.EmergencyShieldCharges);
    // A run at no lives would be lost after its next fight, won or not, and a
    // ceiling below one heals it to none: both keep a life. Lives above the
    // ceiling are kept as stored.
    r.Lives = clampNoted("lives", rec.Lives, 1, savedCounterCap);
    r.MaxLives = clampNoted("max_lives", rec.MaxLives, 1, savedCounterCap);
    r.Currency = clampNoted("currency", rec.Currency, 0, savedCounterCap);
    r.SeenEvents = rec.SeenEvents ? *rec.SeenEvents : std::unordered_map<std::string, bool>{};
    // Filled by position, so the values must follow the field order of EventMods.
    r.EventMods = {rec.EMDamageMult,   rec.EMRangeMult,    rec.EMFireRateMult,
                   rec.EMCooldownMult, rec.EMExtraReprise, rec.EMBonusCurrency};
    r.Score = counter(rec.Score);
    r.EnemiesKilled = counter(rec.EnemiesKilled);
    r.NodesCompleted = counter(rec.NodesCompleted);
    r.ElitesDefeated = counter(rec.ElitesDefeated);
    r.BossesDefeated = counter(rec.BossesDefeated);
    r.RestNodesUsed = counter(rec.RestNodesUsed);
    r.LastTemplateName = rec.LastTemplateName;
    // The layout choice looks at the latest tags, so a long list keeps its end.
    if (rec.RecentLayoutTags) {
        const auto& t = *rec.RecentLayoutTags;
        // Of 100001 tags, say, the last 256 are kept.
        r.RecentLayoutTags.assign(t.end() - std::ptrdiff_t(std::min(t.size(), savedListCap)), t.end());
    }
    r.AscensionLevel = std::clamp<int64_t>(rec.AscensionLevel, 0, maxAscension);
    r.Heat = clampHeat(rec.Heat);
    // The peak cannot lie below the heat itself: heat 12 with a stored peak of 9 gives 12.
    r.HeatPeak = std::max(clampHeat(rec.HeatPeak), r.Heat);
    r.CrescendoBuff = rec.CrescendoBuff;
    r.MotifCooldownBonus = rec.MotifCooldownBonus;
    r.StoryEventShownThisRun = rec.StoryEventShownThisRun;
    r.SecondWindUsed = rec.SecondWindUsed;
    if (rec.ActiveContract) r.ActiveContract = contractFromSaved(*rec.ActiveContract);
    if (const auto& lr = rec.LastResult)
        r.LastResult = EncounterResult{lr->Victory,
                                       std::clamp<int64_t>(lr->LivesRemaining, 0, savedCounterCap),
                                       counter(lr->CurrencyEarned),
                                       counter(lr->ScoreEarned),
                                       counter(lr->EnemiesKilled),
                                       counter(lr->HeroXPEarned)};
    for (const auto& m : listOrEmpty(rec.Mutations)) r.Mutations.push_back({m.TowerID, m.Mutation});
    // Towers and relics are sets (their adders keep them so). IDs this build
    // does not know are kept without effect, as the deck keeps its cards, so
    // that a run saved by another build is written back whole.
    r.Towers = distinctOrEmpty(rec.Towers);
    r.Cards = listOrEmpty(rec.Cards);
    r.Relics = distinctOrEmpty(rec.Relics);
    // At most savedListCap towers are taken, each with a skill list cut the same way. Repeats
    // within a list are kept, since AddSkill allows them.
    if (rec.Skills)
        for (const auto& [tower, list] : *rec.Skills)
            if (r.Skills.size() < savedListCap) r.Skills[tower] = listOrEmpty(list);
    if (rec.TowerModes)
        for (const auto& [tower, mode] : *rec.TowerModes)
            if (r.TowerModes.size() < savedListCap) r.TowerModes[tower] = mode;
    r.MetaShards = 0;
    return r;
}

}  // namespace hw::rogue
