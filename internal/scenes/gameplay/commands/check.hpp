#pragma once

// Whether the encounter takes a command, asked with no effect: the UI may ask
// before it submits, for its feedback, and applying asks the same rules.
// These read the World alone; what the shell holds (the build list, the price
// after the stars' modifiers, whether seats are set up, the speeds allowed, an
// open question) is weighed as the command applies.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/scenes/gameplay/parts/command.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

struct Tower;
struct World;

// The field's tower with this number; none when it has gone.
Tower* towerNumbered(const World& w, uint32_t id);

// The refusal a seat's command meets on the field as it stands; none when the
// field takes it.
std::optional<std::string> checkCommand(const World& w, uint8_t seat, const encounterCommand& c);

// One hero per seat on the field: a hero type is refused while the seat's
// hero stands (each co-op seat has its own).
std::optional<std::string> checkHeroPlacement(const World& w, uint8_t seat, const data::TowerDef& def);

// The placement rule every placing caller shares: a known tower type at a
// point of the field the seat may build on (price and roster not considered).
std::optional<std::string> checkPlacement(const World& w, uint8_t seat, const data::TowerDef* def, double x, double y);

}  // namespace hw::gameplay
