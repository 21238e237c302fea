/*
 * Turns a snapshot of the interface into one compact JSON string, leaving out empty texts, empty
 * lists and false flags.
 */
#include <nlohmann/json.hpp>

#include "internal/game/scene.hpp"

namespace hw::game {

std::string MCPUIState::JSON() const {
    // The ordered type keeps keys in insertion order, so the output order follows the statements
    // below.
    nlohmann::ordered_json j;
    j["scene"] = Scene;
    if (!View.empty()) j["view"] = View;
    if (!Focus.empty()) j["focus"] = Focus;
    if (!Items.empty()) {
        auto& items = j["items"] = nlohmann::ordered_json::array();
        for (const auto& it : Items) {
            nlohmann::ordered_json o;
            o["label"] = it.Label;
            if (!it.Kind.empty()) o["kind"] = it.Kind;
            o["x"] = it.X;
            o["y"] = it.Y;
            o["w"] = it.W;
            o["h"] = it.H;
            if (it.Focused) o["focused"] = true;
            items.push_back(std::move(o));
        }
    }
    if (!Hint.empty()) j["hint"] = Hint;
    if (Transitioning) j["transitioning"] = true;
    // Throws if a string is not valid UTF-8.
    return j.dump();
}

}  // namespace hw::game
