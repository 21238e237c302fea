#pragma once

// The ESCALATION page: the unlocked campaign stages, one of them started as
// a run where a modifier is chosen each wave, beside its rules and records.
// The selected stage is the campaign list's own.

#include <cstdint>
#include <string>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class stageServices;

class escalationPage {
public:
    void update(hubServices& hub, stageServices& stages);
    void draw(drovik::Image* dst, hubServices& hub, stageServices& stages);
    game::UIRect startButton(hubServices& hub) const;
    // Starts the selected stage when it is unlocked.
    void start(stageServices& stages);

private:
    void click(hubServices& hub, stageServices& stages, int x, int y);
    void drawCard(drovik::Image* dst, hubServices& hub, stageServices& stages, int index, shapes::RGBA accent,
                  double y, const LevelInfo& l);
    void drawPreview(drovik::Image* dst, hubServices& hub, stageServices& stages, shapes::RGBA accent, size_t index);

    // The preview's record lines, rebuilt when the stage or its records change.
    struct recordTexts {
        int64_t level = -1, score = -1, wave = -1;
        std::string scoreLine, waveLine;
    } texts;
};

}  // namespace hw::stageselect
