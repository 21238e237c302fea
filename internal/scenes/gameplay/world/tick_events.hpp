#pragma once

// What one simulation tick tells the shell and the presentation, as plain
// records kept in a buffer of fixed capacity: the tick fills it, the shell
// drains it once the tick is over. No scene or World here, so the network
// code can forward what happened.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace hw::gameplay {

enum class tickEventKind : uint8_t {
    sound,           // id: the sound played
    encounterEnded,  // ending: how the encounter ends, or stops ending
};

// The end of an encounter in the tick's terms. "Due" starts the end delay;
// the delay running out ends the encounter; a victory whose conditions
// lapse before its rewards are given is withdrawn.
enum class encounterEnding : uint8_t { victoryDue, victory, victoryWithdrawn, defeatDue, defeat };

struct tickEvent {
    tickEventKind kind = tickEventKind::encounterEnded;
    encounterEnding ending = encounterEnding::victoryDue;
    int64_t id = 0;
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

}  // namespace hw::gameplay
