// DUET's Command Suite snapshot and summary, and the host's activity rules.

#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"

#include <algorithm>
#include <cctype>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/duet.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

namespace hw::stageselect {

namespace mp = multiplayer;

namespace {

// The Act I field cap: the threshold of rank 7.
constexpr int64_t fieldCapXP = 9100;

// Tests the ranks from 15 down and takes the first whose threshold the XP meets. XP short of rank
// 2's threshold, negative XP included, falls through to rank 1.
int64_t rankForXP(int64_t xp) {
    for (int64_t r = 15; r >= 2; --r) {
        if (xp >= data::CoopCommandXPForRank(r)) return r;
    }
    return 1;
}

// ARIA ids count from 1, so id 2 reads names[1], "Dissonance". The range test comes before the
// index, which is why 0 or 7 gives "Unknown" instead of a read outside the table.
std::string_view ariaName(int64_t a) {
    static constexpr std::array<std::string_view, 6> names = {"Da Capo",  "Dissonance", "Fortissimo",
                                                              "Reprise",  "Fermata",    "Sforzando"};
    return a >= 1 && a <= 6 ? names[size_t(a - 1)] : "Unknown";
}

std::string lobbyDuetUpper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool lobbyDuetContains(const std::vector<int64_t>& v, int64_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// The position found in duetSuiteOrder is cast straight to the enum, so the array and duetSuite
// must list the suites in the same order: "adagio" stands at index 1 and becomes
// duetSuite::adagio.
std::optional<duetSuite> duetSuiteOf(std::string_view id) {
    auto it = std::find(duetSuiteOrder.begin(), duetSuiteOrder.end(), id);
    if (it == duetSuiteOrder.end()) return std::nullopt;
    return duetSuite(it - duetSuiteOrder.begin());
}

size_t duetSuiteIndex(std::string_view suite) { return size_t(duetSuiteOf(suite).value_or(duetSuite::overture)); }

std::string_view duetDifficultyName(uint8_t d) {
    static constexpr std::array<std::string_view, 4> names = {"Easy", "Normal", "Hard", "Extreme"};
    return d >= 1 && d <= 4 ? names[d - 1] : "Unknown";
}

Result<mp::ProfileSnapshot> duetProfileSnapshotFromSourceWithSelection(std::string_view hero,
                                                                       coopCommandProfileSource* src,
                                                                       std::string_view suiteID, int towerOffset,
                                                                       int ariaOffset) {
    std::string suite(suiteID);
    // A non-empty hero outranks the suite id passed in: the first suite in order with that HeroID
    // replaces it. The given id counts only when the hero is empty or belongs to none of the
    // suites.
    for (auto s : duetSuiteOrder) {
        auto d = data::GetCoopCommandDef(s);
        if (d && !hero.empty() && d->HeroID == hero) {
            suite = std::string(s);
            break;
        }
    }
    if (!data::GetCoopCommandDef(suite)) return Fail(Error(Sprintf("unknown Command Suite %q", suite)));
    mp::CoopCommandProfile c;
    c.SuiteID = suite;
    // Stands when there is no source, so a missing save reads as a campaign still at its first
    // operation.
    c.StoryFrontier = 1;
    if (src != nullptr) {
        // The cap is applied before the rank is worked out below, so saved XP of 12000 counts as
        // 9100 and earns no tower, ARIA or package beyond that point.
        c.ClaimedXP = std::clamp(src->GetCoopCommandXP(suite), int64_t(0), fieldCapXP);
        c.RecommissionCount = src->GetCoopCommandRecommissionCount(suite);
        c.StoryFrontier = src->GetCoopStoryFrontier();
        // Operations are read in ascending order. Medals are asked for only on cleared operations,
        // and a medal value of 0 is left out, so each medal entry stands for something earned.
        for (int64_t op = 1; op <= 12; ++op) {
            if (!src->IsCoopOperationCleared(op)) continue;
            c.ClearedOperations.push_back(op);
            for (uint8_t d = 1; d <= 4; ++d) {
                if (uint8_t m = src->GetCoopOperationMedals(op, d); m != 0) c.OperationMedals.push_back({op, d, m});
            }
        }
    }
    c.Rank = rankForXP(c.ClaimedXP);
    auto towers = data::CoopCommandUnlockedTowers(suite, c.Rank);
    if (!towers) return Fail(Error(Sprintf("Command Suite %q roster is unavailable", suite)));
    auto aria = data::CoopCommandUnlockedARIA(suite, c.Rank);
    if (!aria) return Fail(Error(Sprintf("Command Suite %q ARIA kit is unavailable", suite)));
    // The number of towers in the quick kit follows the rank: three for ranks 1 to 3, four for 4
    // to 9, five from 10. The size test below also keeps n and na above zero for the modulo steps
    // further down.
    size_t k = c.Rank < 4 ? 3 : c.Rank < 10 ? 4 : 5;
    if (towers->size() < k || aria->size() < 2) {
        return Fail(Error(Sprintf("Command Suite %q cannot form a viable rank-%d quick kit", suite, c.Rank)));
    }
    auto packages = data::CoopCommandUnlockedPackages(suite, c.Rank);
    if (!packages) return Fail(Error(Sprintf("Command Suite %q packages are unavailable", suite)));
    // Engages the optional before filling it, so a suite with no unlocked packages carries an
    // empty list and not an absent one.
    c.PackageIDs.emplace();
    for (const auto& p : *packages) c.PackageIDs->push_back(p.ID);
    // The loadout is a window of k towers that starts at the offset and wraps round the roster.
    // With five towers, k of 4 and an offset of 3 it takes indices 3, 4, 0 and 1. As k is at most
    // n, no roster place is taken twice. A negative offset counts as 0.
    size_t t = size_t(std::max(0, towerOffset)), n = towers->size();
    c.TowerLoadout.emplace();
    for (size_t m = 0; m < k; ++m) c.TowerLoadout->push_back((*towers)[(m + t) % n]);
    // Two neighbouring ARIA entries, wrapping as the towers do: with three unlocked and an offset
    // of 2 these are indices 2 and 0. The earlier demand for at least two keeps the pair on
    // different entries.
    size_t a = size_t(std::max(0, ariaOffset)), na = aria->size();
    c.ARIALoadout = {int64_t((*aria)[a % na]), int64_t((*aria)[(a + 1) % na])};
    mp::ProfileSnapshot p;
    p.Coop = std::move(c);
    // Callers get the sanitised snapshot, not the one assembled here, and a refusal is passed on
    // as this function's own error.
    auto out = mp::SanitizeDuetProfileSnapshot(p);
    if (!out) return Fail(std::move(out.error()));
    return out;
}

Result<duetSummary> duetSuiteSummary(const mp::ProfileSnapshot& p) {
    if (!p.Coop) return Fail(Error("missing Command Suite profile"));
    const auto& c = *p.Coop;
    auto def = data::GetCoopCommandDef(c.SuiteID);
    if (!def) return Fail(Error(Sprintf("unknown Command Suite %q", c.SuiteID)));
    duetSummary s;
    s.title = def->Name;
    s.body = def->Identity;
    // From rank 7 the line is fixed text: a higher rank still reads as 7, and the recommission
    // count is left out.
    if (c.Rank >= 7) {
        s.meta = Sprintf("RANK %d · ACT I FIELD CAP", 7);
    } else {
        // The distance is counted from the claimed XP, negative XP counting as 0. Rank 15 gives 0,
        // so no threshold is asked for a rank past the last one.
        int64_t x = std::max<int64_t>(0, c.ClaimedXP), r = rankForXP(x);
        int64_t toNext = r == 15 ? 0 : data::CoopCommandXPForRank(r + 1) - x;
        s.meta = Sprintf("RANK %d · %d XP TO RANK %d", c.Rank, toNext, c.Rank + 1);
        if (c.RecommissionCount > 0) s.meta += Sprintf(" · RECOMMISSION %d", c.RecommissionCount);
    }
    if (c.TowerLoadout) {
        for (size_t i = 0; i < c.TowerLoadout->size(); ++i) {
            const auto& id = (*c.TowerLoadout)[i];
            const auto* t = data::GetTower(id);
            if (i > 0) s.towers += " / ";
            // A tower that is unknown or has no name is shown by its id, so the list keeps one
            // entry for each equipped tower.
            s.towers += t != nullptr && !t->Name.empty() ? t->Name : id;
        }
    }
    s.aria = std::string(ariaName(c.ARIALoadout[0])) + " + " + std::string(ariaName(c.ARIALoadout[1]));
    if (!c.VariationID.empty()) {
        // Looks through the suites in order, not just the profile's own, and stops at the first
        // with this variation id. An id found nowhere leaves the text empty, and the suite card
        // then omits the variation.
        for (auto id : duetSuiteOrder) {
            auto d = data::GetCoopCommandDef(id);
            if (!d) continue;
            auto v = std::find_if(d->Variations.begin(), d->Variations.end(),
                                  [&](const data::CoopVariationDef& x) { return x.ID == c.VariationID; });
            if (v != d->Variations.end()) {
                s.variation = v->Name;
                break;
            }
        }
    }
    return s;
}

// The result is in ascending order. duetCampaignOperation and duetActivityAvailability depend on
// that when they read front() as the earliest operation and back() as the latest.
std::vector<int64_t> fullyAuthoredCoopOperations() {
    std::vector<int64_t> out;
    for (int64_t op = 1; op <= 12; ++op) {
        if (auto m = data::GetCoopMission(op); m && m->FullyAuthored) out.push_back(op);
    }
    return out;
}

// Keeps the ascending order, so back() is the highest cleared operation. Without a source nothing
// counts as cleared, which locks the replay activity.
std::vector<int64_t> clearedAuthoredCoopOperations(coopCampaignProgressSource* src) {
    std::vector<int64_t> out;
    if (src == nullptr) return out;
    for (int64_t op : fullyAuthoredCoopOperations()) {
        if (src->IsCoopOperationCleared(op)) out.push_back(op);
    }
    return out;
}

// A current operation that is not in the list is first replaced by the last entry, or by 0 for an
// empty list. A step of 0 therefore only repairs a stale choice, which the tap handler uses before
// it applies a real step.
int64_t cycleReplayOperation(int64_t current, const std::vector<int64_t>& list, int step) {
    if (!lobbyDuetContains(list, current)) current = list.empty() ? 0 : list.back();
    if (list.size() < 2 || step == 0) return current;
    auto n = int64_t(list.size());
    auto pos = int64_t(std::find(list.begin(), list.end(), current) - list.begin());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. In the list 1, 2, 3, a step of -1 from 1 gives -1, then 2, then index 2: operation 3.
    return list[size_t(((pos + step) % n + n) % n)];
}

std::string duetOperationLabel(std::string_view prefix, int64_t op) {
    std::string s = Sprintf("%s · OPERATION %d", prefix, op);
    if (auto m = data::GetCoopMission(op); m && !m->Name.empty()) s += " · " + m->Name;
    return s;
}

// Picks the highest authored operation that is not past the story frontier. If 1, 2 and 3 were
// authored, a frontier of 2 gives 2 and a frontier of 9 gives 3. Without a source the frontier is
// 1, and with nothing authored the answer is 1.
int64_t duetCampaignOperation(coopCampaignProgressSource* src) {
    auto a = fullyAuthoredCoopOperations();
    int64_t f = src != nullptr ? src->GetCoopStoryFrontier() : 1;
    if (a.empty()) return 1;
    if (a.front() >= f) return a.front();
    int64_t o = a.front();
    for (int64_t op : a) {
        if (op <= f) o = op;
    }
    return o;
}

duetAvailability duetActivityAvailability(int activity, const multiplayerState& st, coopCampaignProgressSource* src) {
    if (activity == 0) {
        auto a = fullyAuthoredCoopOperations();
        int64_t f = src != nullptr ? src->GetCoopStoryFrontier() : 1;
        int64_t o = duetCampaignOperation(src);
        // The campaign counts as finished only when the frontier has moved beyond the last
        // authored operation. Standing on that operation still reads CONTINUE.
        bool done = !a.empty() && a.back() < f;
        return {true, duetOperationLabel(done ? "VERTICAL SLICE COMPLETE · REPLAY" : "CONTINUE", o)};
    }
    if (activity == 1) {
        auto c = clearedAuthoredCoopOperations(src);
        if (c.empty()) return {false, "UNLOCKS AFTER YOUR FIRST CLEAR"};
        // Falls back to the last cleared operation just as configureSelectedDuetHostOperation
        // does, so the label names the operation that a tap would host.
        int64_t op = lobbyDuetContains(c, st.selectedReplayOp) ? st.selectedReplayOp : c.back();
        return {true, duetOperationLabel("◀ SELECT · TAP CENTER TO HOST · SELECT ▶", op)};
    }
    if (activity == 2) return {false, "UNLOCKS AFTER THE CAMPAIGN"};
    return {false, activity >= 0 && activity < 3 ? std::string(duetActivities[size_t(activity)].lockedText) : ""};
}

void configureDuetHostSelectionForOperation(multiplayerState& st, uint8_t activity, int64_t op) {
    auto m = data::GetCoopMission(op);
    // An unknown or unfinished operation is swapped for operation 1 and the activity for the
    // campaign, together, so a replay is not recorded against an operation the player did not
    // choose.
    if (!m || !m->FullyAuthored) {
        op = 1, activity = 0;
        m = data::GetCoopMission(op);
    }
    st.selectedMatchKind = 0;
    if (st.selectedDuetDifficulty == 0 || st.selectedDuetDifficulty > 4) st.selectedDuetDifficulty = 2;
    st.selectedDuetActivity = activity;
    st.selectedLevelID = op;
    st.selectedMapMode = lanMapModeName(lanMapMode::campaign);
    st.selectedMapName = Sprintf("RAZU VOZEDAVE · OPERATION %d", op);
    // m is tested again because the lookup of operation 1 above may itself have found nothing.
    if (m && !m->Name.empty()) st.selectedMapName += " · " + m->Name;
}

void configureSelectedDuetHostOperation(multiplayerState& st, coopCampaignProgressSource* src) {
    uint8_t activity = st.selectedDuetActivity;
    int64_t op = 1;
    if (activity == 1) {
        auto c = clearedAuthoredCoopOperations(src);
        op = lobbyDuetContains(c, st.selectedReplayOp) ? st.selectedReplayOp : c.empty() ? 0 : c.back();
        // A 0 here means nothing is cleared, and the replay then turns into the campaign activity,
        // whose operation the next test picks.
        if (op == 0) activity = 0;
    }
    if (activity == 0) op = duetCampaignOperation(src);
    // Writes selectedMapName afresh, so it has to run before the host's suite is appended below.
    // That also keeps repeated calls from piling up suffixes.
    configureDuetHostSelectionForOperation(st, activity, op);
    if (auto d = data::GetCoopCommandDef(st.localDuetSuite)) {
        std::string name = d->Name;
        constexpr std::string_view tail = " Command Suite";
        // The length is compared first because the subtraction is unsigned and would wrap for a
        // shorter name. A name such as "Overture Command Suite" ends up as "OVERTURE" in the map
        // name.
        if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
            name.resize(name.size() - tail.size());
        }
        st.selectedMapName += " · HOST " + lobbyDuetUpper(name);
    }
}

}  // namespace hw::stageselect
