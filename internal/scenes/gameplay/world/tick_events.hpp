#pragma once

// What one simulation tick tells the shell and the presentation, as plain
// records kept in a buffer of fixed capacity: the tick fills it, the shell
// drains it once the tick is over. No scene or World here, so the network
// code can forward what happened.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

class tickEventBuffer {
public:
    static constexpr size_t capacity = 256;

    // False, and the event counted as dropped, when the buffer is full.
    bool push(const tickEvent& e) {
        if (used == capacity) {
            ++lost;
            return false;
        }
        events[used++] = e;
        return true;
    }
    // Overwrites the buffered event of e's kind, else pushes: for kinds of
    // which only the latest counts, so they never take more than one slot.
    bool pushLatest(const tickEvent& e) {
        for (size_t i = 0; i < used; ++i)
            if (events[i].kind == e.kind) {
                events[i] = e;
                return true;
            }
        return push(e);
    }
    // Hands the buffered sounds to play(id) in their order and keeps the rest.
    template <class F>
    void drainSounds(F&& play) {
        for (size_t i = 0; i < used; ++i)
            if (events[i].kind == tickEventKind::sound) play(events[i].id);
        keepOnly([](const tickEvent& e) { return e.kind != tickEventKind::sound; });
    }
    // For an ending, the shake or a notice: when full, the sounds play now
    // rather than crowd it out.
    template <class F>
    bool pushMakingRoom(const tickEvent& e, F&& play) {
        if (full()) drainSounds(play);
        return e.kind == tickEventKind::shake ? pushLatest(e) : push(e);
    }
    bool full() const { return used == capacity; }
    std::span<const tickEvent> view() const { return {events.data(), used}; }
    // Keeps only the events keep(e) answers true for, in their order.
    template <class F>
    void keepOnly(F&& keep) {
        size_t out = 0;
        for (size_t i = 0; i < used; ++i)
            if (keep(events[i])) events[out++] = events[i];
        used = out;
    }
    void clear() { used = 0; }
    uint64_t dropped() const { return lost; }

private:
    std::array<tickEvent, capacity> events{};
    size_t used = 0;
    uint64_t lost = 0;
};

inline tickEvent endingEvent(encounterEnding e) { return {tickEventKind::encounterEnded, e, 0}; }
inline tickEvent soundEvent(int64_t id) { return {tickEventKind::sound, encounterEnding::victoryDue, id}; }
inline tickEvent shakeEvent(const vfx::ScreenShake& s) { return {tickEventKind::shake, encounterEnding::victoryDue, 0, s}; }
inline tickEvent noticeEvent(playNotice n, const data::TowerDef* tower) {
    return {tickEventKind::notice, encounterEnding::victoryDue, 0, {}, n, tower};
}

}  // namespace hw::gameplay
