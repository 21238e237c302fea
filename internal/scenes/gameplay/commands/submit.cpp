/*
 * Runs commands for callers that hold a commandRoom. The calls that apply commands hand over to
 * the commandPort overload of the same name, then pass the world's reports to the host's outlet,
 * which must be set by then. The two send calls forward and tell no reports.
 */
#include "internal/scenes/gameplay/commands/submit.hpp"

#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"

namespace hw::gameplay {

// What the simulation reported while a command ran is told before the caller goes on.
commandOutcome applyRecordedCommand(commandRoom s, const encounterCommand& c) {
    // The commandRoom constructor that takes a port is explicit, so this resolves to the port
    // overload instead of calling itself.
    const commandOutcome o = applyRecordedCommand(s.port(), c);
    tellWorldReports(s.port().world(), *s.port().host().outlet);
    return o;
}

commandOutcome submitCommand(commandRoom s, const encounterCommand& c, playerCommandForm form) {
    const commandOutcome o = submitCommand(s.port(), c, form);
    tellWorldReports(s.port().world(), *s.port().host().outlet);
    return o;
}

commandOutcome submitTrustedCommand(commandRoom s, const encounterCommand& c) {
    const commandOutcome o = submitTrustedCommand(s.port(), c);
    tellWorldReports(s.port().world(), *s.port().host().outlet);
    return o;
}

void drainCommands(commandRoom s) {
    drainCommands(s.port());
    tellWorldReports(s.port().world(), *s.port().host().outlet);
}

void sendAction(commandRoom s, const replay::Action& a) { s.port().send(a); }

void sendCommand(commandRoom s, const encounterCommand& c) { sendCommand(s.port(), c); }

}  // namespace hw::gameplay
