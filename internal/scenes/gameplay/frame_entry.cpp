#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {

Result<void> Scene::Update() {
    Result<void> r = updateVersusFrame(*this);
    // What the World reported outside a tick acts in this frame.
    tellWorldReports(worldPart, outlet);
    if (Scene* opponent = VersusOpponent(); opponent != nullptr) tellWorldReports(opponent->worldPart, opponent->outlet);
    // What was posted outside a tick is shown in this frame.
    takeCombatVisuals();
    if (Scene* opponent = VersusOpponent(); opponent != nullptr) opponent->takeCombatVisuals();
    return r;
}

Result<void> Scene::SetVersusBotMatch(uint8_t difficulty, int64_t seed) {
    return startVersusBotMatch(*this, difficulty, seed);
}

std::optional<Result<void>> Scene::VersusBotLinkResult() { return versusBotLinkResult(*this); }

Scene* Scene::VersusOpponent() {
    versusRoom room(*this);
    return room.status().paired() ? room.part().production->opponent.get() : nullptr;
}

}  // namespace hw::gameplay
