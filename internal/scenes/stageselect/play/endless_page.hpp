#pragma once

// The ENDLESS page: five gates, each a fixed endless run on a stage, opened
// in turn by surviving the gate before; a saved run resumes on its gate.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/save/records.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class SaveManager;

// One endless gate: a fixed endless run on a stage, cleared by surviving
// its wave threshold.
struct endlessGateDef {
    int64_t Index = 0;
    std::string_view Name, Description;
    int64_t Level = 0, WaveThreshold = 0;
    shapes::RGBA Color;
};
const std::array<endlessGateDef, 5>& endlessGates();
int64_t endlessGateFirstClearPayout(int64_t gate);
using EndlessRunInfo = save::EndlessSaveData;

class endlessPage {
public:
    struct rowLayout {
        double panelX = 0, panelY = 0, panelW = 0, rowH = 0;
        std::array<game::UIRect, 5> rows;
    };
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    rowLayout layout(hubServices& hub) const;
    double maxScroll(hubServices& hub) const;
    void launch(hubServices& hub, int64_t gate);
    // The saved run is read again at the next draw (the hub's entry).
    void forgetSavedRun() { savedRunValid = false; }

    static bool gateUnlocked(SaveManager* save, int64_t gate);
    // The saved run when it belongs to the gate.
    static std::optional<EndlessRunInfo> savedRunFor(SaveManager* save, int64_t gate);

    double scroll() const { return scrollY; }
    const std::string& rankText() const { return texts.rank; }
    const std::string& hintText(size_t gate) const { return texts.gates[gate].hint; }

private:
    double contentHeight(hubServices& hub) const;
    void refreshTexts(SaveManager* save, const std::optional<EndlessRunInfo>& saved);

    double scrollY = 0;
    // The texts, rebuilt when the figures behind them change.
    struct gateTexts {
        int64_t bestValue = -1, scoreValue = -1;
        std::string best, score, survive, reward, hint;
    };
    struct {
        bool valid = false;
        int64_t highest = -2, resumeWave = -2;
        std::string rank, resume;
        std::array<gateTexts, 5> gates;
    } texts;
    std::optional<EndlessRunInfo> savedRun;
    uint64_t savedRunRevision = 0;
    bool savedRunValid = false;
};

}  // namespace hw::stageselect
