#pragma once

// A versus encounter's shared result (the same code for both seats), each
// player's own outcome and its presentation, and the shared-arena damage
// race. The gameplay scene answers `VersusResultScene`.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/versus/live/career_result.hpp"

namespace hw::versus::live {

// 0 none, 1 seat 0 won, 2 seat 1 won, 3 draw.
inline constexpr uint8_t VersusResultNone = 0;
inline constexpr uint8_t VersusResultSeat0Won = 1;
inline constexpr uint8_t VersusResultSeat1Won = 2;
inline constexpr uint8_t VersusResultDraw = 3;

enum class VersusLocalOutcome : uint8_t { None, Victory, Defeat, Draw };
enum class VersusTransitionEffect : uint8_t { Victory, Defeat, DrawRings };
enum class VersusResultMusic : uint8_t { Victory, Defeat, GameTrack };

struct VersusRGBA {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const VersusRGBA&) const = default;
};

struct VersusOutcomePresentation {
    int EndState = 0;  // the scene's GameState
    std::string_view EventKind;
    int Sound = 0;  // sound type
    std::string_view SoundName;
    int Haptic = 0;
    VersusTransitionEffect Effect = VersusTransitionEffect::Victory;
    VersusResultMusic Music = VersusResultMusic::Victory;
    int MusicTrack = 0;
    bool DefeatDelay = false;  // else the victory delay
    std::string_view Label;
    VersusRGBA Colour;
};

inline constexpr double VersusResultDelaySeconds = 4.0;

VersusLocalOutcome versusLocalOutcome(uint8_t result, int localSeat, bool versusMode);
// Null for no outcome.
const VersusOutcomePresentation* versusOutcomePresentation(VersusLocalOutcome o);

// Negative, NaN and infinite totals score 0; at least 2147483647 clamps
// there; else rounded with halves up.
int32_t versusScoreInt(double total);
// Decided on the integer scores: 1, 2 or 3.
uint8_t versusDamageRaceResult(double seat0Total, double seat1Total);

// One tower's damage, live or from a sold tower's retained record.
struct VersusDamageSource {
    int OwnerSeat = 0;
    double Damage = 0;
};
// Live towers first, then sold records; other seats and non-finite or
// negative totals are skipped.
std::array<double, 2> versusDamageTotals(const std::vector<VersusDamageSource>& live,
                                         const std::vector<VersusDamageSource>& sold);

// The draw rings around the game area's centre, from the remaining delay.
struct VersusDrawRings {
    double CentreX = 0, CentreY = 0;
    double Radius = 0;  // outer ring, line width 2
    int Alpha = 0;
    double InnerRadius = 0;  // line width 1
    int InnerAlpha = 0;
    int Sides = 64;
};
VersusDrawRings versusDrawRings(double remainingSeconds, bool photosensitive, double areaX, double areaY,
                                double areaW, double areaH);

// The damage-race banner's texts.
std::string versusSeatOneLabel(bool againstBot, int botDifficulty);
// Seat 0's line is always "P1"; seat 1's carries its label.
std::string versusDamageRaceLeftLine(int32_t score, int64_t currency);
std::string versusDamageRaceRightLine(std::string_view label, int32_t score, int64_t currency);

// Where the damage-race banner stands; shown only on a shared-arena scene
// with both seats, outside a clean capture, while playing, between waves or
// paused (states 0, 1 and 4).
struct VersusDamageRaceBanner {
    bool Visible = false;
    int X = 0, Y = 0;  // the 430 x 58 panel
    int TitleX = 0, TitleY = 0;
    int LeftX = 0, LineY = 0;
    int RightEndX = 0;
    int DividerX = 0, DividerTop = 0, DividerBottom = 0;
};
VersusDamageRaceBanner versusDamageRaceBanner(bool sharedArena, bool bothSeats, bool cleanCapture, int gameState,
                                              double areaX, double areaY, double areaW);

struct VersusCompetitiveState {
    uint8_t result = VersusResultNone;
    std::array<double, 2> damage{};
    bool presentationStarted = false;
    bool presentationCompleted = false;
    VersusCareerMatchState career;
};

// The scene as the result steps see it.
class VersusResultScene {
public:
    virtual ~VersusResultScene() = default;
    virtual bool VersusMode() const = 0;
    virtual int LocalPlayerID() const = 0;
    // No connection, or the host.
    virtual bool Authority() const = 0;
    virtual bool HostWithConnection() const = 0;
    virtual bool PlayerStateExists(int seat) const = 0;
    // Each tick's damage sources, written into storage the scene keeps
    // (the race reads them every tick and must not allocate).
    virtual const std::vector<VersusDamageSource>& LiveTowerDamage() const = 0;
    virtual const std::vector<VersusDamageSource>& SoldTowerDamage() const = 0;
    virtual void SetPlayerScore(int seat, int32_t score) = 0;
    virtual void ClearResultDelays() = 0;
    virtual void StartResultDelay(bool defeat, double seconds) = 0;
    // False without an audio player.
    virtual bool HasAudioPlayer() const = 0;
    virtual void PlayResultMusic(VersusResultMusic music, int track) = 0;
    virtual void SetGameState(int state) = 0;
    virtual void SendStateFrame() = 0;
    virtual void AppendAgentEvent(std::string_view kind) = 0;
    virtual void ClearShakeAndAriaOverlay() = 0;
    virtual void PlayOutcome(int sound, int haptic) = 0;
    // The shared-arena end: statistics marked final and finalised with the
    // level's elapsed time, the career persisted, the delay advanced.
    virtual void FinaliseStatistics() = 0;
    virtual void PersistCareerResult() = 0;
    virtual void AdvanceResultDelay(double frameSeconds) = 0;
};

void updateVersusCompetitiveScores(VersusCompetitiveState& v, VersusResultScene& scene);
uint8_t resolveVersusResult(VersusCompetitiveState& v, VersusResultScene& scene);
void setVersusResultFromWire(VersusCompetitiveState& v, VersusResultScene& scene, uint8_t code);
void beginVersusResultPresentation(VersusCompetitiveState& v, VersusResultScene& scene);
void completeVersusResultPresentation(VersusCompetitiveState& v, VersusResultScene& scene);
// The end of a shared-arena match, once its waves are exhausted.
void startVersusResultBoundary(VersusCompetitiveState& v, VersusResultScene& scene, double frameSeconds);
// The outcome's end state, or the fallback without an outcome.
int versusTerminalState(const VersusCompetitiveState& v, const VersusResultScene& scene, int fallback);

}  // namespace hw::versus::live
