#pragma once

// What the end of level asks of the shell: the stage entered again (a retry,
// the next level), the endless run's snapshot written, a connected game left,
// the other rooms' records it touches, and their handles its actions go
// through.

#include <cstdint>
#include <optional>
#include <string_view>

namespace hw::gameplay {

class commandRoom;
class rogueEncounterRoom;
class sceneView;

class endOfLevelStage {
public:
    // Leaves the encounter and enters it again; a training lesson keeps its
    // practice profile across the restart.
    virtual void reenterStage() = 0;
    // Writes the endless run's snapshot to the profile now.
    virtual void flushEndlessSnapshot() = 0;
    // Leaves a connected game for the hub.
    virtual void leaveMultiplayerGame() = 0;
    // The companion's deck shown again (the stats page opens over it).
    virtual void showCompanionDeck() = 0;
    // The phone's placement preview ends (its setting changed).
    virtual void endPlacementPreview() = 0;
    // An upgrade tutorial the profile has seen and not done (the companion's).
    virtual bool upgradeTutorialPending() = 0;

    virtual commandRoom commands() = 0;
    // The co-op session's end-screen choices: whether the result exchange is
    // still open, a vote's label and its casting, and the control clock the
    // abandon confirmation runs on.
    virtual bool coopEndResultsPending() = 0;
    virtual bool coopPartnerLeft() = 0;
    virtual std::string_view coopVoteLabel(int64_t choice) = 0;
    virtual bool castCoopEndScreenVote(int64_t choice) = 0;
    virtual uint64_t coopControlTick() = 0;
    // A connected co-op seat's pause and resume, asked under the two-seat
    // rule: whether it was taken; nothing where the shell pauses by itself.
    virtual std::optional<bool> requestCoopSeatPause() = 0;
    virtual std::optional<bool> requestCoopSeatResume() = 0;
    // The versus match and the link, which sit above this room: the pause
    // menu's leave (whether it decided the match), the link shut down, and
    // whether the match blocks the seat's input.
    virtual bool leaveVersusMatch() = 0;
    virtual void shutdownMultiplayerConnection() = 0;
    virtual bool versusInputBlocked() = 0;
    virtual rogueEncounterRoom rogueFight() = 0;
    // The drawing's view, for the host's hit tests.
    virtual sceneView view() const = 0;

protected:
    ~endOfLevelStage() = default;
};

}  // namespace hw::gameplay
