#pragma once

// What the shell's own commands do once the drain takes them: the game speed
// set by its index, an escalation card taken or purged, the crescendo's
// question answered. Only the drain reaches these, so every source's answer
// is the one the recorder saw.

#include <cstdint>


namespace hw::gameplay {

class commandPort;

// False, and nothing changes, for an index past the speeds the session allows.
bool setSpeedIndex(commandPort& s, int64_t index);
// The offered card at the index joins the active ones; an empty offer does nothing.
void takeEscalationCard(commandPort& s, int64_t index);
// The active card at the index leaves; the lives it granted stay.
void purgeEscalationCard(commandPort& s, int64_t index);
// 1 yes, 2 no: the healing rewinds start.
void answerCrescendo(commandPort& s, int64_t answer);

}  // namespace hw::gameplay
