// Groups whose catalogues are not in this build yet register nothing.

#include "internal/rogue/events/catalogue.hpp"

namespace hw::rogue::events {

void registerEvolvedEvents(EventRegistry&) {}
void registerExpansionEvents(EventRegistry&) {}

}  // namespace hw::rogue::events
