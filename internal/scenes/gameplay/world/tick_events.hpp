#pragma once

// What one simulation tick tells the shell and the presentation, as plain
// records: the tick posts them, the shell drains them once the tick is over.
// No scene or World here, so the network code can forward what happened.

#include <cstddef>
#include <cstdint>

#include "internal/scenes/gameplay/vfx/shake.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

enum class tickEventKind : uint8_t {
    sound,           // id: the sound played
    encounterEnded,  // ending: how the encounter ends, or stops ending
    shake,           // shake: the camera shake as the tick left it
    notice,          // notice: what the modes that watch play are told; tower: the tower placed
};

// What the tutorial challenge's objectives watch for.
enum class playNotice : uint8_t { place, synergy };

// The name the challenge's objectives know a notice by.
inline const char* playNoticeName(playNotice n) { return n == playNotice::place ? "place" : "synergy"; }

// The end of an encounter in the tick's terms. "Due" starts the end delay;
// the delay running out ends the encounter; a victory whose conditions
// lapse before its rewards are given is withdrawn.
enum class encounterEnding : uint8_t { victoryDue, victory, victoryWithdrawn, defeatDue, defeat };

struct tickEvent {
    tickEventKind kind = tickEventKind::encounterEnded;
    encounterEnding ending = encounterEnding::victoryDue;
    int64_t id = 0;
    vfx::ScreenShake shake{};
    playNotice notice = playNotice::place;
    const data::TowerDef* tower = nullptr;
};

inline tickEvent endingEvent(encounterEnding e) { return {tickEventKind::encounterEnded, e, 0}; }
inline tickEvent soundEvent(int64_t id) { return {tickEventKind::sound, encounterEnding::victoryDue, id}; }
inline tickEvent shakeEvent(const vfx::ScreenShake& s) { return {tickEventKind::shake, encounterEnding::victoryDue, 0, s}; }
inline tickEvent noticeEvent(playNotice n, const data::TowerDef* tower) {
    return {tickEventKind::notice, encounterEnding::victoryDue, 0, {}, n, tower};
}

}  // namespace hw::gameplay
