#pragma once

// The phone layout's previews over the stages tab's content panel: the
// stage overlay (the stage detail page on the phone class), the challenge
// and gauntlet overlays, and the campaign cards of the phone list. At most
// one overlay is open; they share one body scroll.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/phone/phone_stages.hpp"
#include "internal/scenes/stageselect/play/stage_overlays.hpp"

namespace hw::data {
struct ChallengeDef;
}

namespace hw::stageselect {

class hubServices;
class stageServices;
class gauntletPage;
struct LevelInfo;
struct levelPresentation;

class phoneStageOverlays {
public:
    phoneStageOverlays(phoneLayoutWatch& layout, gauntletPage& gauntlets) : detail(layout), gauntlets(gauntlets) {}

    bool stageOpen() const { return stage; }
    bool challengeOpen() const { return challenge; }
    bool gauntletOpen() const { return gauntlet; }
    bool anyOpen() const { return stage || challenge || gauntlet; }
    double scroll() const { return bodyScroll; }
    double& scrollRef() { return bodyScroll; }
    double& scrollLimitRef() { return bodyScrollLimit; }
    phoneStageDetail& stageDetail() { return detail; }

    // The detail state set back for an overlay opened afresh: no chooser,
    // the body at its top, the list's drag and fling stopped.
    void reset(hubServices& hub);
    void openStage(hubServices& hub);
    void openGauntlet(hubServices& hub, int gauntlet);
    void showGauntlet() { gauntlet = true; }
    void hideGauntlet() { gauntlet = false; }
    void hideAll() { stage = challenge = gauntlet = false; }
    // Back into the compact layout, the overlay of what the tab had chosen opens.
    void reopen(bool stageChosen, bool challengeChosen, bool gauntletChosen) {
        stage = stageChosen, challenge = challengeChosen, gauntlet = gauntletChosen;
    }
    // Every overlay closes: the cancel is claimed and the press that closed
    // them makes no tap on the list when it is released.
    void close(hubServices& hub);

    // The stage detail page is the view (phone class, a valid stage open).
    bool detailActive(stageServices& stages) const;
    // True when the overlays took this frame's input.
    bool input(hubServices& hub, stageServices& stages);

    void drawStage(drovik::Image* dst, hubServices& hub, stageServices& stages, const LevelInfo& l,
                   const levelPresentation& p);
    void drawChallenge(drovik::Image* dst, hubServices& hub, const data::ChallengeDef& c);
    void drawGauntlet(drovik::Image* dst, hubServices& hub, stageServices& stages, size_t gauntlet, bool unlocked,
                      bool completed);
    phoneGauntletPreviewLayout gauntletLayout(hubServices& hub, size_t gauntlet) const;
    // A stage overlay difficulty button as scrolled, and whether it shows whole in the column.
    std::pair<bool, game::UIRect> difficultyHitBounds(hubServices& hub, int tier, const LevelInfo& l) const;

    // A campaign card of the phone list, and a tap on it; true when the tap started a level.
    void drawCard(drovik::Image* dst, hubServices& hub, stageServices& stages, int index, double y, const LevelInfo& l);
    bool tapCard(hubServices& hub, stageServices& stages, const LevelInfo& l, double cardY, double x, double y);

private:
    void updateScroll(hubServices& hub, const game::UIRect& r);

    phoneStageDetail detail;
    gauntletPage& gauntlets;
    bool stage = false, challenge = false, gauntlet = false;
    double bodyScroll = 0, bodyScrollLimit = 0;
    drovik::ImageView bodyView, columnView;
    // The notes' and mastery's wrapped lines, kept from frame to frame.
    std::vector<std::string> noteLines, masteryLines;
};

}  // namespace hw::stageselect
