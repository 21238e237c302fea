#pragma once

// The DAILY page: one trial a day, a stage under the day's modifiers, started
// by two presses of START (the second confirms the day's one attempt).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/game/layout.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class stageServices;
class SaveManager;
struct levelPresentation;

// Whether a modifier helps the player more than it hinders.
bool isPositiveModifier(const data::Modifier& m);

class dailyPage {
public:
    struct layout {
        game::UIRect panel, stage, record, effects, list, map, stats, start;
        double cardH = 0;
    };
    // Takes the day's trial from the date; the same day keeps the trial it has.
    void refreshConfig(const std::tm& today);
    void refreshRecord(SaveManager* save);
    void update(hubServices& hub, stageServices& stages);
    void draw(drovik::Image* dst, hubServices& hub, stageServices& stages);
    // The desktop layout for n modifier cards; for today's cards, each as high
    // as the longest description's lines need.
    layout desktopLayout(hubServices& hub, stageServices& stages, size_t n) const;
    // The compact layout, in the phone panel, for a tablet whose hub runs in
    // the phone layout.
    static layout phoneLayout(hubServices& hub, size_t n);
    // The start button of the layout in use.
    game::UIRect startButton(hubServices& hub, stageServices& stages) const;
    // Starts the trial shown: the encounter takes this day, not a second clock read.
    void launch(hubServices& hub, stageServices& stages);

    // Today's trial, and its combined effects as lines ("Enemy HP: 120%").
    const data::DailyTrialConfig& trial() const { return config; }
    const std::vector<std::string>& effects() const { return effectLines; }
    void refreshEffects(const data::DailyTrialConfig& c);
    bool armed() const { return startArmed; }
    void setArmed(bool on) { startArmed = on; }

private:
    static bool compact();
    void drawCompact(drovik::Image* dst, hubServices& hub, stageServices& stages, const levelPresentation& p) const;
    // The most lines a description of today's wraps to at this width.
    size_t descriptionLines(double width) const;

    data::DailyTrialConfig config;
    int64_t dayKey = -1;
    std::vector<std::string> effectLines;
    std::string effectsDate;
    std::pair<int64_t, int64_t> record{0, 0};
    std::string recordWave, recordScore;
    bool startArmed = false;
};

}  // namespace hw::stageselect
