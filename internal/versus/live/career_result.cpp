/*
 * Turns a finished match into one career write and shows its outcome in the match state. Each
 * attempt first looks at a write already in flight; only when there is none does it check whether
 * the match counts, work out XP, identity and mastery, and start a write. Results from the inline
 * and the background path go through the same function, which alone marks the state persisted. A
 * failed write leaves that mark unset, so a later attempt tries again under the same identity.
 */
#include "internal/versus/live/career_result.hpp"

#include <algorithm>
#include <cctype>

#include "internal/core/format.hpp"
#include "internal/save/manager.hpp"
#include "internal/versusrules/career.hpp"
#include "internal/versus/live/result.hpp"

namespace hw::versus::live {

std::pair<save::VersusResultApplication, Result<void>> SaveManagerVersusCareer::ApplyVersusMatchResultDurable(
    const save::VersusMatchResult& r) {
    return m.ApplyVersusMatchResultDurable(r);
}

save::VersusCareerProgress SaveManagerVersusCareer::GetVersusCareerProgress() const {
    return m.GetVersusCareerProgress();
}

int64_t versusCareerWavesSurvived(std::optional<int64_t> liveSummaryLocalWave, int64_t sceneWave) {
    // A wave named by the summary wins even when it is negative: -3 beside a scene wave of 12
    // gives 0, not 12.
    return std::max<int64_t>(liveSummaryLocalWave.value_or(sceneWave), 0);
}

std::pair<std::string, std::string> versusCareerResultIdentity(int64_t sharedSeed, int64_t encounterSerial,
                                                               int localPlayerID, uint8_t result) {
    // A player id other than 0 or 1 is filed under seat 0. The pair depends on nothing but the
    // arguments, so a retry or a re-entered match produces the same one.
    const int seat = localPlayerID == 0 || localPlayerID == 1 ? localPlayerID : 0;
    return {Sprintf("mirror-%016x", static_cast<uint64_t>(sharedSeed)),
            Sprintf("encounter-%d-seat-%d-result-%d", encounterSerial, seat, int(result))};
}

std::optional<std::map<std::string, int64_t>> versusTowerMasteryAward(int64_t wavesSurvived,
                                                                      const VersusCareerInputs& in) {
    std::map<std::string, int64_t> m;
    // Between 25 and 150 for each tower type: 10 waves give 10 * 5 + 25 = 75, and 40 waves count
    // as 25 and give 150.
    const int64_t award = std::clamp<int64_t>(wavesSurvived, 0, 25) * 5 + 25;
    for (const auto* list : {&in.PlacedTowerTypes, &in.LiveTowerTypes, &in.SoldTowerTypes})
        for (const auto& id : *list)
            if (!id.empty()) m[id] = award;
    if (m.empty()) return std::nullopt;
    return m;
}

std::string versusCareerUnlockLabel(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) {
        const auto u = VersusCareerUnlockByID(id);
        // Ids without a known unlock are skipped, and if none is known the label stays empty,
        // without its prefix.
        if (!u) continue;
        std::string name = u->Name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        out += out.empty() ? "UNLOCKED // " : " \xC2\xB7 ";
        out += name;
    }
    return out;
}

namespace {

void takeCareerWrite(VersusCareerMatchState& c, const VersusCareerStore& store,
                     std::pair<save::VersusResultApplication, Result<void>> written) {
    auto& [app, err] = written;
    // Figures are taken before the error is looked at, because a write can be applied and still
    // fail to persist; the player then sees the new XP beside the error.
    if (app.Applied) {
        c.xpAwarded = app.XPAwarded;
        c.previousXP = app.PreviousXP;
        c.newXP = app.NewXP;
        c.previousRank = app.PreviousRank;
        c.newRank = app.NewRank;
        c.newUnlocks.insert(c.newUnlocks.end(), app.NewCosmeticUnlocks.begin(), app.NewCosmeticUnlocks.end());
        std::sort(c.newUnlocks.begin(), c.newUnlocks.end());
        c.unlockLabel = versusCareerUnlockLabel(c.newUnlocks);
    }
    // Despite its name, err is true on success, so this is the failure branch.
    if (!err) {
        c.errorText = err.error().Message();
        return;  // the next attempt writes again
    }
    // A rank still at 0 means this state never saw the write applied, so the stored career is
    // shown with equal old and new figures. After an applied but failed write the earlier figures
    // stay.
    if (app.Duplicate && c.newRank == 0 && store.Reader) {
        const auto p = store.Reader->GetVersusCareerProgress();
        c.previousXP = c.newXP = p.XP;
        c.previousRank = c.newRank = VersusCareerRankFromXP(p.XP);
    }
    c.persisted = true;
    c.errorText.clear();
}

}  // namespace

void persistVersusCareerResult(VersusCareerMatchState& c, const VersusCareerInputs& in, const VersusCareerStore& store) {
    if (c.writing.valid()) {
        if (c.writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // get() empties the future, so after a failure the next attempt gets past this block and
        // writes again.
        takeCareerWrite(c, store, c.writing.get());
        return;
    }
    // A match that does not count leaves the state untouched, without even an error text.
    if (c.persisted || !in.VersusMode || in.Result == VersusResultNone || in.ReplayPlayback || in.PerformanceTest ||
        in.DevelopmentFrozen || !store.Present)
        return;
    if (!store.Writer) {
        c.errorText = "profile storage cannot durably apply VS results";
        return;
    }
    const int64_t w = std::max<int64_t>(in.WavesSurvived, 0);
    // Anything other than a victory or a draw is recorded as a loss.
    VersusCareerOutcome outcome = VersusCareerOutcome::Loss;
    switch (versusLocalOutcome(in.Result, in.LocalPlayerID, in.VersusMode)) {
        case VersusLocalOutcome::Victory: outcome = VersusCareerOutcome::Win; break;
        case VersusLocalOutcome::Draw: outcome = VersusCareerOutcome::Draw; break;
        default: break;
    }
    auto xp = VersusCareerMatchXP(outcome, w, VersusBotDifficulty{in.BotDifficulty}, false);
    if (!xp) {
        c.errorText = xp.error().Message();
        return;
    }
    auto [session, nonce] = versusCareerResultIdentity(in.SharedSeed, in.EncounterSerial, in.LocalPlayerID, in.Result);
    save::VersusMatchResult r{std::move(session), std::move(nonce), outcome, *xp, versusTowerMasteryAward(w, in)};
    if (store.InlineWrites) {
        takeCareerWrite(c, store, store.Writer->ApplyVersusMatchResultDurable(r));
        return;
    }
    // The task holds its own copy of the result and no reference to the match state. The async
    // policy is required: a deferred task would never report ready to the zero-length wait above,
    // so it would never run.
    c.writing = std::async(std::launch::async, [writer = store.Writer, r = std::move(r)] {
        return writer->ApplyVersusMatchResultDurable(r);
    });
}

}  // namespace hw::versus::live
