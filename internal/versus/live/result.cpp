/*
 * Decides a two-seat damage race and drives what the local player then sees and hears. Tower
 * damage is summed per seat, rounded to integer scores and compared. The resulting code is kept in
 * VersusCompetitiveState, where a nonzero result freezes the totals and two flags let the begin
 * and complete steps each act once. A result resolved here and one received from the wire both
 * lead to beginVersusResultPresentation, which views the shared code from the local seat and picks
 * one of three constant presentations. The rest is stateless text and geometry for the banner and
 * draw rings.
 */
#include "internal/versus/live/result.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/versusrules/career.hpp"

namespace hw::versus::live {

namespace {

// Initialisers are positional, so they must follow the field order of VersusOutcomePresentation.
// Static storage lets callers keep the pointers handed out below.
constexpr VersusOutcomePresentation victory{2, "victory", 5, "victory", 4, VersusTransitionEffect::Victory,
                                            VersusResultMusic::Victory, 13, false, "VICTORY", {0, 255, 100, 255}};
constexpr VersusOutcomePresentation defeat{3, "defeat", 6, "defeat", 3, VersusTransitionEffect::Defeat,
                                           VersusResultMusic::Defeat, 0, true, "DEFEAT", {255, 50, 50, 255}};
// A draw shares end state 2 with victory and, with DefeatDelay false, the victory delay too.
constexpr VersusOutcomePresentation draw{2, "draw", 4, "wave_complete", 1, VersusTransitionEffect::DrawRings,
                                         VersusResultMusic::GameTrack, 6, false, "DRAW", {0, 255, 255, 255}};

const VersusOutcomePresentation* presentationOf(const VersusCompetitiveState& v, const VersusResultScene& scene) {
    return versusOutcomePresentation(versusLocalOutcome(v.result, scene.LocalPlayerID(), scene.VersusMode()));
}

}  // namespace

VersusLocalOutcome versusLocalOutcome(uint8_t result, int localSeat, bool versusMode) {
    if (!versusMode || result == VersusResultNone || result > VersusResultDraw) return VersusLocalOutcome::None;
    if (result == VersusResultDraw) return VersusLocalOutcome::Draw;
    // The local seat wins when "seat 1 won" and "local is seat 1" agree: result 2 at seat 0
    // compares true with false, so Defeat. A seat other than 1 counts as seat 0.
    return (result == VersusResultSeat1Won) == (localSeat == 1) ? VersusLocalOutcome::Victory
                                                                 : VersusLocalOutcome::Defeat;
}

const VersusOutcomePresentation* versusOutcomePresentation(VersusLocalOutcome o) {
    switch (o) {
        case VersusLocalOutcome::Victory: return &victory;
        case VersusLocalOutcome::Defeat: return &defeat;
        case VersusLocalOutcome::Draw: return &draw;
        case VersusLocalOutcome::None: break;
    }
    return nullptr;
}

int32_t versusScoreInt(double total) {
    // Tested before the upper clamp, so positive infinity scores 0 and not the maximum.
    if (!std::isfinite(total) || total < 0) return 0;
    if (total >= 2147483647.0) return 2147483647;
    return RoundToInt<int32_t>(total, 0, 2147483647);
}

uint8_t versusDamageRaceResult(double seat0Total, double seat1Total) {
    // Comparing the rounded scores keeps the verdict in step with the numbers passed to
    // SetPlayerScore.
    const int32_t a = versusScoreInt(seat0Total), b = versusScoreInt(seat1Total);
    if (a > b) return VersusResultSeat0Won;
    if (b > a) return VersusResultSeat1Won;
    return VersusResultDraw;
}

std::array<double, 2> versusDamageTotals(const std::vector<VersusDamageSource>& live,
                                         const std::vector<VersusDamageSource>& sold) {
    std::array<double, 2> sum{};
    // The seat test guards the index into the two-element sum, and the finite test stops one NaN
    // from spoiling a seat's whole total.
    for (const auto* list : {&live, &sold})
        for (const auto& t : *list)
            if ((t.OwnerSeat == 0 || t.OwnerSeat == 1) && std::isfinite(t.Damage) && t.Damage >= 0)
                sum[t.OwnerSeat] += t.Damage;
    return sum;
}

VersusDrawRings versusDrawRings(double remainingSeconds, bool photosensitive, double areaX, double areaY,
                                double areaW, double areaH) {
    const double r = std::isfinite(remainingSeconds) ? remainingSeconds : 0;
    // Progress runs from 0 to 1 as the delay drains: 2 seconds left gives 0.5, so alpha 18 + 14 =
    // 32 and radius 70 + 45 = 115. The 4 has to match VersusResultDelaySeconds.
    const double p = 1 - std::min(std::max(r, 0.0), 4.0) / 4;
    VersusDrawRings d;
    d.CentreX = areaX + areaW / 2;
    d.CentreY = areaY + areaH / 2;
    // Photosensitive mode holds alpha at 16, under the normal starting value, while the radius
    // still grows.
    d.Alpha = photosensitive ? 16 : ClampToInt<int>(18 + 28 * p, 0, 255);
    d.Radius = 70 + 90 * p;
    d.InnerRadius = 0.72 * d.Radius;
    d.InnerAlpha = d.Alpha / 2;
    return d;
}

std::string versusSeatOneLabel(bool againstBot, int botDifficulty) {
    if (!againstBot) return "P2";
    // Clamped before the narrowing cast, so 256 becomes 255 instead of wrapping to 0.
    const VersusBotDifficulty d{static_cast<uint8_t>(std::clamp(botDifficulty, 0, 255))};
    if (!d.Valid()) return "P2";
    return d.String() + " BOT";
}

std::string versusDamageRaceLeftLine(int32_t score, int64_t currency) {
    return Sprintf("P1  %d DMG  $%d", score, currency);
}

std::string versusDamageRaceRightLine(std::string_view label, int32_t score, int64_t currency) {
    return Sprintf("%s  %d DMG  $%d", label, score, currency);
}

VersusDamageRaceBanner versusDamageRaceBanner(bool sharedArena, bool bothSeats, bool cleanCapture, int gameState,
                                              double areaX, double areaY, double areaW) {
    VersusDamageRaceBanner b;
    b.Visible = sharedArena && bothSeats && !cleanCapture && (gameState == 0 || gameState == 1 || gameState == 4);
    // Centres the 430 wide panel. Everything below is offset from the integer X and Y, so the
    // parts keep their spacing whatever the rounding.
    b.X = ClampToInt<int>(areaX + (areaW - 430) / 2, -1000000, 1000000);
    b.Y = ClampToInt<int>(areaY + 10, -1000000, 1000000);
    b.TitleX = b.X + 215;
    b.TitleY = b.Y + 15;
    b.LeftX = b.X + 12;
    b.LineY = b.Y + 34;
    b.RightEndX = b.X + 430 - 12;
    b.DividerX = b.X + 215;
    b.DividerTop = b.Y + 28;
    b.DividerBottom = b.Y + 50;
    return b;
}

void updateVersusCompetitiveScores(VersusCompetitiveState& v, VersusResultScene& scene) {
    // Once a result is set the totals and scores no longer move, so later damage can't contradict
    // the verdict.
    if (!scene.VersusMode() || !scene.PlayerStateExists(0) || !scene.Authority() || v.result != VersusResultNone)
        return;
    v.damage = versusDamageTotals(scene.LiveTowerDamage(), scene.SoldTowerDamage());
    for (int seat = 0; seat < 2; ++seat)
        if (scene.PlayerStateExists(seat)) scene.SetPlayerScore(seat, versusScoreInt(v.damage[seat]));
}

uint8_t resolveVersusResult(VersusCompetitiveState& v, VersusResultScene& scene) {
    if (!scene.VersusMode()) return VersusResultNone;
    if (v.result != VersusResultNone) return v.result;
    // The last refresh has to come before the result is stored, since the update returns early
    // afterwards.
    updateVersusCompetitiveScores(v, scene);
    v.result = versusDamageRaceResult(v.damage[0], v.damage[1]);
    beginVersusResultPresentation(v, scene);
    if (scene.HostWithConnection()) scene.SendStateFrame();
    return v.result;
}

void setVersusResultFromWire(VersusCompetitiveState& v, VersusResultScene& scene, uint8_t code) {
    if (code > VersusResultDraw) code = VersusResultNone;
    const bool wasNone = v.result == VersusResultNone;
    v.result = code;
    // Only the step from none to a result begins the presentation; a later code replaces the
    // result without restarting delay or music.
    if (wasNone && code != VersusResultNone) beginVersusResultPresentation(v, scene);
}

void beginVersusResultPresentation(VersusCompetitiveState& v, VersusResultScene& scene) {
    if (v.presentationStarted) return;
    const auto* p = presentationOf(v, scene);
    // Returns before the flag is set, so a call made without an outcome doesn't use up the single
    // start.
    if (!p) return;
    v.presentationStarted = true;
    scene.ClearResultDelays();
    scene.StartResultDelay(p->DefeatDelay, VersusResultDelaySeconds);
    if (scene.HasAudioPlayer()) scene.PlayResultMusic(p->Music, p->MusicTrack);
}

void completeVersusResultPresentation(VersusCompetitiveState& v, VersusResultScene& scene) {
    if (v.presentationCompleted) return;
    // Completing without a prior begin still starts the music; the delay started here is cleared
    // again below.
    if (!v.presentationStarted) beginVersusResultPresentation(v, scene);
    const auto* p = presentationOf(v, scene);
    if (!p) return;
    v.presentationCompleted = true;
    scene.ClearResultDelays();
    scene.SetGameState(p->EndState);
    if (scene.HostWithConnection()) scene.SendStateFrame();
    scene.AppendAgentEvent(p->EventKind);
    // The saved endless run is another mode's; a versus result leaves it alone.
    scene.ClearShakeAndAriaOverlay();
    scene.PlayOutcome(p->Sound, p->Haptic);
}

void startVersusResultBoundary(VersusCompetitiveState& v, VersusResultScene& scene, double frameSeconds) {
    if (!scene.VersusMode()) return;
    // Only the first call decides and finalises. Persisting and advancing the delay happen on
    // every call, the first included.
    if (v.result == VersusResultNone) {
        resolveVersusResult(v, scene);
        scene.FinaliseStatistics();
    }
    scene.PersistCareerResult();
    scene.AdvanceResultDelay(frameSeconds);
}

int versusTerminalState(const VersusCompetitiveState& v, const VersusResultScene& scene, int fallback) {
    const auto* p = presentationOf(v, scene);
    return p ? p->EndState : fallback;
}

}  // namespace hw::versus::live
