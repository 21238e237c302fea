#pragma once

// The synergy discovery card: the synergy's name, the towers that formed it
// and its effect lines, over the halted battlefield until the player goes on.
// The texts of the announced synergy are made once, when it changes; drawing
// allocates nothing per frame.

#include <string>
#include <vector>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/reprise_prompt.hpp"

namespace hw::data {
struct SynergyDef;
}

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

class synergyDiscoveryCard {
public:
    // Draws nothing without an active card, without a synergy, or before 0.5 s.
    void draw(drovik::Image* dst, const sceneView& s, const reprisePromptInput& in);

private:
    void prepare(const data::SynergyDef* def, bool plus);

    const data::SynergyDef* def = nullptr;
    bool plus = false;
    std::string name, plusLine;
    std::vector<std::string> lines;
    std::vector<shapes::RGBA> lineColors;
};

}  // namespace hw::gameplay::hud
