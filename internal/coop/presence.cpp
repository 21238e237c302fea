/*
 * Paces the sending of presence samples and decides which received sample is kept and how strongly
 * it shows. The sender asks presenceDue first and then numbers the sample; the receiver passes it
 * through installPresence and reads it back with presenceOpacity. Sequence 0 marks an empty
 * receipt, which is why numbering skips it.
 */
#include "internal/coop/presence.hpp"

namespace hw::coop {

bool presenceDue(uint64_t controlTick, uint64_t& nextSendTick) {
    if (controlTick < nextSendTick) return false;
    // Counted from the actual tick, so a late call delays the rhythm and causes no burst of
    // catch-up samples.
    nextSendTick = controlTick + PresenceInterval;
    return true;
}

uint64_t nextPresenceSequence(uint64_t& sequence) {
    if (++sequence == 0) sequence = 1;
    return sequence;
}

presenceRefusal installPresence(presenceReceipt& r, int64_t localSeat, int64_t senderSeat, uint64_t encounterSerial,
                                std::string_view payload, uint64_t controlTick) {
    if (senderSeat < 0 || senderSeat > 1 || senderSeat == localSeat) return presenceRefusal::Seat;
    auto s = multiplayer::DecodeCoopPresence(payload);
    if (!s) return presenceRefusal::Malformed;
    if (s->EncounterSerial != encounterSerial) return presenceRefusal::OtherEncounter;
    if (s->Sequence <= r.Sample.Sequence) return presenceRefusal::Stale;
    // Reached only after every check, so a refused sample leaves the stored one and its age as
    // they were.
    r.Sample = std::move(*s);
    r.RecvTick = controlTick;
    return presenceRefusal::None;
}

std::optional<double> presenceOpacity(const presenceReceipt& r, uint64_t encounterSerial, uint64_t controlTick) {
    if (r.Sample.Sequence == 0 || r.Sample.EncounterSerial != encounterSerial || controlTick < r.RecvTick)
        return std::nullopt;
    const uint64_t age = controlTick - r.RecvTick;
    if (age >= PresenceLifetime) return std::nullopt;
    // Age 90 still gives 1.0, age 105 gives 15 / 30 = 0.5, and age 119 gives 1 / 30.
    return age <= PresenceFullFor ? 1.0 : double(PresenceLifetime - age) / 30;
}

}  // namespace hw::coop
