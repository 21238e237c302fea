#pragma once

// One player command of an encounter, whoever made it: the player's input,
// replay playback, a development agent, the headless runner or a peer. The
// encounter applies commands and the replay keeps them; nothing else here,
// so the network code can read it without the scene.

#include <cstdint>
#include <string>

namespace hw::gameplay {

enum class commandKind : uint8_t {
    place,          // towerType at (x, y)
    sell,           // tower
    upgrade,        // tower
    cycleMode,      // tower
    ultimate,       // tower
    sendWave,
    speed,          // index: the game speed's index
    ariaSlot,       // index: the ARIA slot pressed
    ariaTarget,     // index: the slot, (x, y): the point chosen
    reprise,        // the Reprise rewind asked for
    repriseAnswer,  // the Reprise introduction's prompt answered
    pause,
    resume,
    undo,           // tower: the last placement taken back
    targetMode,     // tower, index: the mode, filter: the target class
    simSpeed,       // value: the simulation speed
    sentinelAim,    // tower, (x, y): the point aimed at
    escalationPick, // index: the card
    escalationPurge, // index: the active card to remove
    crescendoAnswer, // index: the answer
    autoSend,       // index: 1 turns the AUTO switch on, 0 off
    // The co-op controls, each for its seat (a start-wave, pause, resume or
    // speed command in the co-op mode is that seat's ready or proposal).
    coopUnison,     // proposal: the Unison proposal accepted, or 0
    coopPing,       // index: the ping context, (x, y): the point
    coopTransfer,   // index: the amount, proposal: the transfer accepted, or 0
    coopVote,       // index: 1 retry or 2 next operation, proposal: the vote accepted, or 0
    coopRoute,      // index: 23 preview, 24 confirm or 25 cancel; route: the payload's route fields
    coopBriefing,   // the seat finished reading the briefing
    // The versus director's commands. The local seat's: the host arbitrates
    // them, a guest's travel to the host on their own message. The host takes
    // a guest's as seat 1's, proposal: the request's number.
    rush,
    fermata,
    // index: the game speed's index, set as it stands. The shell's own
    // setting (the entry's, a card's slow motion ending, the host's frame,
    // co-op's agreed proposal): never a seat's proposal, never recorded.
    speedSet,
    // index: 1 pauses, 0 resumes. The shell's own pause (a lost focus, and
    // the menu's and the key's where no seat asks: alone, or a co-op
    // operation without a link): never a seat's proposal, never recorded.
    pauseSet
};

// A route action's fields as they travel.
struct coopRouteFields {
    int64_t gate = 0;
    int64_t choice = 0;
    uint64_t revision = 0;
    uint64_t encounter = 0;
    bool operator==(const coopRouteFields&) const = default;
};

struct encounterCommand {
    commandKind kind = commandKind::sendWave;
    uint8_t seat = 0;  // 0 the host, 1 the guest
    std::string towerType{};
    uint32_t tower = 0;  // a tower's number; 0 none
    double x = 0, y = 0;
    int64_t index = 0;
    int8_t filter = 0;
    double value = 0;
    uint64_t proposal = 0;  // the co-op proposal a command accepts; 0 none
    coopRouteFields route{};

    bool operator==(const encounterCommand&) const = default;
};

// A command on one tower, and one with a small argument.
inline encounterCommand towerCommand(commandKind k, uint32_t tower) {
    encounterCommand c;
    c.kind = k, c.tower = tower;
    return c;
}
inline encounterCommand indexCommand(commandKind k, int64_t index) {
    encounterCommand c;
    c.kind = k, c.index = index;
    return c;
}

// How a player's command was made. The player's input and the agents make
// clicks: an ARIA aim that hits nothing is still sent and stays up, since the
// player may aim again, and a wave start is sent even where no wave was left
// to start. The headless runner's scripted commands are refused there (a
// missed aim also ends). A command of a group leaves its sound to the group,
// which plays one for all.
struct playerCommandForm {
    bool click = false;
    bool sound = true;
};
inline constexpr playerCommandForm playerClick{true, true}, groupClick{true, false};

}  // namespace hw::gameplay
