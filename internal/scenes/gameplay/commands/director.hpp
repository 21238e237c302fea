#pragma once

// The versus director's two commands as the encounter names them. The drain
// asks the director through here by the names its messages carry, the same
// names the headless match's scripted seat asks by.

#include <optional>
#include <string_view>

#include "internal/scenes/gameplay/parts/command.hpp"
#include "internal/versus/live/director.hpp"

namespace hw::gameplay {

// The director's name for its command, as its messages carry it; empty for
// a kind that is not the director's.
constexpr std::string_view directorCommandName(commandKind k) {
    switch (k) {
        case commandKind::rush: return "rush";
        case commandKind::fermata: return "fermata";
        default: return {};
    }
}

// The kind a director command's name stands for; none for another name.
constexpr std::optional<commandKind> directorCommandKind(std::string_view name) {
    if (name == "rush") return commandKind::rush;
    if (name == "fermata") return commandKind::fermata;
    return std::nullopt;
}

// The local seat's request: false when the director refuses it or the
// command is not the director's.
inline bool requestDirectorCommand(versus::live::VersusDirector& d, const encounterCommand& c) {
    const std::string_view name = directorCommandName(c.kind);
    return !name.empty() && d.requestCommand(name);
}

}  // namespace hw::gameplay
