/*
 * Does three side jobs for the save manager: making room in the progress maps, swapping a fixture
 * profile in and out, and reporting what changed since a checkpoint. PrepareProgressCapacity
 * enlarges the maps first and then passes matching key counts to the profile encoder.
 * LoadProfileFixture remembers the real slot so that ExitProfileFixture can load it again.
 * CheckpointProfile stores a copy that GetProfileDiff compares with the live profile, and
 * ProfileDiff::JSON writes the result as text. The profile, the slot number and the checkpoint are
 * shared state, used here under mu.
 */
#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/narrative.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {

// ---- progress capacity ----

namespace {

// An unset map counts as 0 entries, so callers can add sizes without testing first.
template <class K, class V>
size_t entries(const Map<K, V>& m) {
    return m ? m->size() : 0;
}

// Builds a new map with room for the present entries plus extra, then copies the entries in, so
// the copy itself causes no rehash. With 20 entries and extra 5 it reserves 25; with 2 entries and
// extra 3 the floor of 9 applies, and a negative extra counts as 0. An unset map comes back
// present but empty.
template <class K, class V>
Map<K, V> reserveProgressMap(const Map<K, V>& m, int64_t extra) {
    Map<K, V> out;
    out.emplace();
    out->reserve(std::max<size_t>(9, entries(m) + static_cast<size_t>(std::max<int64_t>(extra, 0))));
    if (m) out->insert(m->begin(), m->end());
    return out;
}

// Unlike reserveProgressMap, leaves an unset map unset. Unset and empty are different states of a
// record, so making room must not turn one into the other for these fields.
template <class K, class V>
Map<K, V> reservePresentProgressMap(const Map<K, V>& m, int64_t extra) {
    if (!m) return std::nullopt;
    return reserveProgressMap(m, extra);
}

}  // namespace

// The content tables are initialised before the capacity is read from them. Only
// TransmissionDiscovery is filled in; the other counts keep the defaults of ContentCounts.
ContentCounts GameContentCounts() {
    data::Init();
    ContentCounts c;
    c.TransmissionDiscovery = data::TransmissionDiscoveryCapacity();
    return c;
}

// The caller holds mu exclusively and has checked that data is set, as PrepareProgressCapacity
// does. Every map is replaced by a larger copy, so references and iterators into the old maps are
// invalid afterwards. The choice between the two helpers decides, map by map, whether an unset one
// stays unset.
void Manager::reserveProgressCapacityLocked(int64_t extraEnemies, int64_t achievements) {
    const auto& c = opts.Content;
    int64_t e = c.SecondBossTable + (extraEnemies >= 1 ? extraEnemies : 0);
    int64_t a = achievements >= 1 ? achievements : 0;
    PlayerData& p = *data;
    p.SeenEnemies = reservePresentProgressMap(p.SeenEnemies, e + 30);
    p.EnemyIntroShown = reserveProgressMap(p.EnemyIntroShown, e + 30);
    p.HeardMusic = reservePresentProgressMap(p.HeardMusic, c.MusicTracks);
    p.SeenTransmissions = reservePresentProgressMap(p.SeenTransmissions, c.TransmissionDiscovery + 6);
    p.SeenSynergies = reservePresentProgressMap(p.SeenSynergies, c.Synergies);
    p.SynergyXP = reserveProgressMap(p.SynergyXP, c.Synergies);
    p.SynergyPlusSeen = reserveProgressMap(p.SynergyPlusSeen, c.Synergies);
    p.SeenCorruptions = reservePresentProgressMap(p.SeenCorruptions, 16);
    p.HeroXP = reserveProgressMap(p.HeroXP, c.Heroes);
    p.StarUpgrades = reservePresentProgressMap(p.StarUpgrades, c.StarUpgrades);
    p.Achievements = reservePresentProgressMap(p.Achievements, a);
    p.AchievementProgress = reservePresentProgressMap(p.AchievementProgress, a + c.TotalLevels);
    p.EvolutionRewardsProcessed = reserveProgressMap(p.EvolutionRewardsProcessed, c.EvolutionRecommendations);
    // The reward list is rebuilt only when its capacity falls short. With 3 rewards and 5
    // recommendations it wants 8, so a capacity of 4 is replaced and one of 10 is left alone. An
    // unset list becomes present and empty as soon as any room is wanted.
    size_t n = p.EvolutionRewards ? p.EvolutionRewards->size() : 0;
    size_t want = n + static_cast<size_t>(c.EvolutionRecommendations);
    size_t room = p.EvolutionRewards ? p.EvolutionRewards->capacity() : 0;
    if (room < want) {
        std::vector<EvolutionReward> grown;
        grown.reserve(want);
        if (p.EvolutionRewards) grown.insert(grown.end(), p.EvolutionRewards->begin(), p.EvolutionRewards->end());
        p.EvolutionRewards = std::move(grown);
    }
}

// Returns the room needed for text keys and for integer keys. The text figure is the largest need
// of any one map, not the sum over all of them: maps needing 75, 40 and 16 give 75. HeardMusic is
// the one map counted for integer keys. The additions per map mirror those in
// reserveProgressCapacityLocked, so a change to one belongs in the other too.
std::pair<size_t, size_t> Manager::progressRootKeyCapacityLocked(int64_t extraEnemies, int64_t achievements) const {
    if (!data) return {0, 0};
    const auto& c = opts.Content;
    const PlayerData& p = *data;
    auto e = static_cast<size_t>(c.SecondBossTable + (extraEnemies >= 1 ? extraEnemies : 0));
    auto a = static_cast<size_t>(achievements >= 1 ? achievements : 0);
    auto S = static_cast<size_t>(c.Synergies);
    size_t text = std::max({
        entries(p.SeenEnemies) + e + 30,
        entries(p.EnemyIntroShown) + e + 30,
        entries(p.SeenTransmissions) + static_cast<size_t>(c.TransmissionDiscovery) + 6,
        entries(p.SeenSynergies) + S,
        entries(p.SynergyXP) + S,
        entries(p.SynergyPlusSeen) + S,
        entries(p.SeenCorruptions) + 16,
        entries(p.HeroXP) + static_cast<size_t>(c.Heroes),
        entries(p.StarUpgrades) + static_cast<size_t>(c.StarUpgrades),
        entries(p.Achievements) + a,
        entries(p.AchievementProgress) + a + static_cast<size_t>(c.TotalLevels),
        entries(p.EvolutionRewardsProcessed) + static_cast<size_t>(c.EvolutionRecommendations),
    });
    size_t ints = entries(p.HeardMusic) + static_cast<size_t>(c.MusicTracks);
    return {text, ints};
}

// Takes saveMu before mu; code that needs both must keep this order or two threads can block each
// other. Without a loaded profile it does nothing. The encoder is created on first use and kept,
// so the reserved key room carries over to later use of it.
void Manager::PrepareProgressCapacity(int64_t extraEnemies, int64_t achievements) {
    std::lock_guard sl(saveMu);
    std::unique_lock l(mu);
    if (!data) return;
    reserveProgressCapacityLocked(extraEnemies, achievements);
    if (!profileEnc) profileEnc = newProfileEncoder();
    auto [t, i] = progressRootKeyCapacityLocked(extraEnemies, achievements);
    profileEnc->reserveRootKeys(t, i);
}

// ---- fixtures ----

void Manager::LoadProfileFixture(PlayerData p) {
    // The real profile's pending changes are written before the fixture
    // takes its place, so entering fixture mode never drops them.
    flushBeforeSwitch();
    {
        std::unique_lock l(mu);
        // The slot is recorded only when coming from a real profile. Loading a second fixture over
        // the first would otherwise store the fixture's own slot and lose the way back.
        if (!fixtureMode.load()) fixturePrevSlot = activeSlot;
        fixtureMode.store(true);
        // A new object is installed and the old one is not overwritten, so a holder of the earlier
        // shared pointer still sees the earlier profile.
        data = std::make_shared<PlayerData>(std::move(p));
        filePath.clear();
        // With no slot active the fixture runs as slot 0. That is why the exit path relies on
        // fixturePrevSlot, which still holds the negative value.
        if (activeSlot < 0) activeSlot = 0;
    }
    initMaps();
}

// Returns the slot that is active afterwards and the load status. Entered from slot 2, it gives 2
// and the result of LoadProfile(2); entered with no slot, it installs a default profile and gives
// -1. Outside fixture mode it changes nothing and reports the current slot.
FixtureExit Manager::ExitProfileFixture() {
    int prev = -1;
    {
        std::unique_lock l(mu);
        if (!fixtureMode.load()) return {activeSlot, Ok()};
        prev = fixturePrevSlot;
        if (prev < 0) {
            data = std::make_shared<PlayerData>(defaultPlayerData());
            filePath.clear();
            activeSlot = -1;
            fixtureMode.store(false);
        } else {
            fixtureMode.store(false);
        }
    }
    if (prev < 0) {
        initMaps();
        return {-1, Ok()};
    }
    // The fixture's requests were never counted, so nothing stale is
    // pending; load the real slot back from disk.
    {
        std::unique_lock l(mu);
        activeSlot = -1;  // nothing of the fixture may be flushed into the slot
    }
    return {prev, LoadProfile(prev)};
}

bool Manager::FixtureActive() const {
    std::shared_lock l(mu);
    return fixtureMode.load();
}

// ---- checkpoint and diff ----

int64_t versusCareerRank(int64_t xp) { return versus::VersusCareerRankFromXP(xp); }

// Stores a full copy of the profile, so later changes to the live data don't reach it. A second
// call replaces the earlier checkpoint. A profile must be loaded, since data is dereferenced
// directly.
void Manager::CheckpointProfile() {
    std::unique_lock l(mu);
    profileCheckpoint = *data;
}

namespace {

// An unset map and a missing key both give V{}, that is 0, false or an empty optional. The diff
// can therefore treat something never recorded like something recorded as zero.
template <class K, class V>
V valueAt(const Map<K, V>& m, const K& k) {
    if (!m) return V{};
    auto it = m->find(k);
    return it == m->end() ? V{} : it->second;
}

// Appends "owner/skill" for each skill the owner has now but lacked then. If "pulse" had a and now
// has a and b, only "pulse/b" is added; an owner absent from the old map has all its skills
// listed. It appends without clearing, which lets towers and heroes share one output list.
void newSkills(const Map<std::string, List<std::string>>& now, const Map<std::string, List<std::string>>& then,
               std::vector<std::string>& out) {
    if (!now) return;
    for (const auto& [owner, list] : *now) {
        if (!list) continue;
        List<std::string> old = valueAt(then, owner);
        for (const auto& s : *list) {
            if (!old || std::find(old->begin(), old->end(), s) == old->end()) out.push_back(owner + "/" + s);
        }
    }
}

// Either kind of clear counts, so going from an assisted clear to an in-order one is not reported
// as newly cleared.
bool cleared(const std::optional<CoopOperationProgress>& p) { return p && (p->InOrderClear || p->AssistedClear); }

}  // namespace

// Walks the maps of the current profile and looks each key up in the checkpoint, so an entry that
// has since been removed is not reported. Without a checkpoint the result keeps its defaults, with
// HasCheckpoint false. The lists are sorted because the maps they are gathered from promise no
// order.
ProfileDiff Manager::GetProfileDiff() const {
    std::shared_lock l(mu);
    ProfileDiff d;
    if (!profileCheckpoint) return d;
    const PlayerData& now = *data;
    const PlayerData& then = *profileCheckpoint;
    d.HasCheckpoint = true;
    d.CrystalsDelta = now.Crystals - then.Crystals;
    if (now.CompletedLevels) {
        for (const auto& [lvl, v] : *now.CompletedLevels) {
            if (v && !valueAt(then.CompletedLevels, lvl)) d.LevelsCompleted.push_back(lvl);
        }
    }
    std::sort(d.LevelsCompleted.begin(), d.LevelsCompleted.end());
    if (now.StarRatings) {
        for (const auto& [lvl, v] : *now.StarRatings) {
            int64_t old = valueAt(then.StarRatings, lvl);
            // Holds the old and the new rating, and a drop counts as well as a rise: level 3 going
            // from 1 to 3 stars is stored as "3" with {1, 3}.
            if (old != v) d.StarChanges[std::to_string(lvl)] = {old, v};
        }
    }
    if (now.UnlockedTowers) {
        for (const auto& [t, v] : *now.UnlockedTowers) {
            if (v && !valueAt(then.UnlockedTowers, t)) d.TowersUnlocked.push_back(t);
        }
    }
    std::sort(d.TowersUnlocked.begin(), d.TowersUnlocked.end());
    newSkills(now.UnlockedSkills, then.UnlockedSkills, d.SkillsPurchased);
    newSkills(now.HeroSkills, then.HeroSkills, d.SkillsPurchased);
    std::sort(d.SkillsPurchased.begin(), d.SkillsPurchased.end());
    if (now.Achievements) {
        for (const auto& [a, v] : *now.Achievements) {
            if (v && !valueAt(then.Achievements, a)) d.AchievementsAdded.push_back(a);
        }
    }
    std::sort(d.AchievementsAdded.begin(), d.AchievementsAdded.end());
    if (now.SynergyXP) {
        for (const auto& [k, v] : *now.SynergyXP) {
            if (int64_t dx = v - valueAt(then.SynergyXP, k); dx != 0) d.SynergyXPDeltas[k] = dx;
        }
    }
    if (now.HeroXP) {
        for (const auto& [k, v] : *now.HeroXP) {
            if (int64_t dx = v - valueAt(then.HeroXP, k); dx != 0) d.HeroXPDeltas[k] = dx;
        }
    }
    if (now.CoopCommands) {
        for (const auto& [k, v] : *now.CoopCommands) {
            auto old = valueAt(then.CoopCommands, k);
            // The stored progress is itself optional, and an empty one counts as 0 XP. The delta
            // can be negative: a cycle that goes from 300 to 120 gives -180.
            int64_t dx = (v ? v->CurrentCycleXP : 0) - (old ? old->CurrentCycleXP : 0);
            if (dx != 0) d.CoopCommandXPDeltas[k] = dx;
        }
    }
    d.CoopRelayXPDelta = now.CoopRelayXP - then.CoopRelayXP;
    if (now.CoopCampaign.NextStoryOperation != then.CoopCampaign.NextStoryOperation) {
        d.CoopFrontier = {then.CoopCampaign.NextStoryOperation, now.CoopCampaign.NextStoryOperation};
    }
    if (now.CoopCampaign.Operations) {
        for (const auto& [op, v] : *now.CoopCampaign.Operations) {
            if (cleared(v) && !cleared(valueAt(then.CoopCampaign.Operations, op))) d.CoopOperationsCleared.push_back(op);
        }
    }
    std::sort(d.CoopOperationsCleared.begin(), d.CoopOperationsCleared.end());
    d.VersusCareerXPDelta = now.VersusCareer.XP - then.VersusCareer.XP;
    // Ranks are computed from both XP totals, so the pair is filled in only when the XP change
    // crosses a rank boundary, while the XP delta records any change.
    int64_t r0 = versusCareerRank(then.VersusCareer.XP), r1 = versusCareerRank(now.VersusCareer.XP);
    if (r0 != r1) d.VersusCareerRank = {r0, r1};
    if (now.VersusCareer.TowerMastery) {
        for (const auto& [k, v] : *now.VersusCareer.TowerMastery) {
            if (int64_t dx = v - valueAt(then.VersusCareer.TowerMastery, k); dx != 0) d.VersusTowerMasteryXP[k] = dx;
        }
    }
    if (now.VersusCareer.CosmeticUnlocks) {
        for (const auto& [k, v] : *now.VersusCareer.CosmeticUnlocks) {
            if (v && !valueAt(then.VersusCareer.CosmeticUnlocks, k)) d.VersusUnlocksAdded.push_back(k);
        }
    }
    std::sort(d.VersusUnlocksAdded.begin(), d.VersusUnlocksAdded.end());
    if (now.TutorialCompleted != then.TutorialCompleted) d.FlagsChanged.emplace_back("tutorial_completed");
    if (now.HeroShowcaseCompleted != then.HeroShowcaseCompleted) d.FlagsChanged.emplace_back("hero_showcase_completed");
    return d;
}

// Writes the keys in a fixed order, so equal diffs give equal text. The checkpoint flag, crystal
// delta, frontier and rank pairs are written every time; the other keys appear only when there is
// something to report. In the one-line conditions the comma operator keeps key and value under the
// same if, so a key is never left without its value.
std::string ProfileDiff::JSON() const {
    std::string o = "{";
    // A comma is due once the text is longer than the opening brace. The key is copied without
    // escaping, so it must be a plain literal; names from the profile go through
    // appendProfileString instead.
    auto key = [&](const char* k) {
        if (o.size() > 1) o += ',';
        o += '"';
        o += k;
        o += "\":";
    };
    auto ints = [&](const std::vector<int64_t>& v) {
        o += '[';
        for (size_t i = 0; i < v.size(); ++i) o += (i ? "," : "") + std::to_string(v[i]);
        o += ']';
    };
    auto texts = [&](const std::vector<std::string>& v) {
        o += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) o += ',';
            appendProfileString(o, v[i]);
        }
        o += ']';
    };
    auto intMap = [&](const std::map<std::string, int64_t>& m) {
        o += '{';
        bool first = true;
        for (const auto& [k, v] : m) {
            if (!first) o += ',';
            first = false;
            appendProfileString(o, k);
            o += ':' + std::to_string(v);
        }
        o += '}';
    };
    auto pair = [&](const std::array<int64_t, 2>& p) { o += "[" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "]"; };
    key("has_checkpoint");
    o += HasCheckpoint ? "true" : "false";
    key("crystals_delta");
    o += std::to_string(CrystalsDelta);
    if (!LevelsCompleted.empty()) key("levels_completed"), ints(LevelsCompleted);
    if (!StarChanges.empty()) {
        key("star_changes");
        o += '{';
        bool first = true;
        for (const auto& [k, v] : StarChanges) {
            if (!first) o += ',';
            first = false;
            appendProfileString(o, k);
            o += ':';
            pair(v);
        }
        o += '}';
    }
    if (!TowersUnlocked.empty()) key("towers_unlocked"), texts(TowersUnlocked);
    if (!SkillsPurchased.empty()) key("skills_purchased"), texts(SkillsPurchased);
    if (!AchievementsAdded.empty()) key("achievements_added"), texts(AchievementsAdded);
    if (!SynergyXPDeltas.empty()) key("synergy_xp_deltas"), intMap(SynergyXPDeltas);
    if (!HeroXPDeltas.empty()) key("hero_xp_deltas"), intMap(HeroXPDeltas);
    if (!CoopCommandXPDeltas.empty()) key("coop_command_xp_deltas"), intMap(CoopCommandXPDeltas);
    if (CoopRelayXPDelta != 0) key("coop_relay_xp_delta"), o += std::to_string(CoopRelayXPDelta);
    key("coop_frontier");
    pair(CoopFrontier);
    if (!CoopOperationsCleared.empty()) key("coop_operations_cleared"), ints(CoopOperationsCleared);
    if (VersusCareerXPDelta != 0) key("versus_career_xp_delta"), o += std::to_string(VersusCareerXPDelta);
    key("versus_career_rank");
    pair(VersusCareerRank);
    if (!VersusTowerMasteryXP.empty()) key("versus_tower_mastery_xp"), intMap(VersusTowerMasteryXP);
    if (!VersusUnlocksAdded.empty()) key("versus_unlocks_added"), texts(VersusUnlocksAdded);
    if (!FlagsChanged.empty()) key("flags_changed"), texts(FlagsChanged);
    o += '}';
    return o;
}

}  // namespace hw::save
