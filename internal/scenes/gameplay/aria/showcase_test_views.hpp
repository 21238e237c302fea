#pragma once

// ARIA's text views as the guided-play tests need them: nothing pages,
// scrolls or is hit; a test overrides the one answer it scripts.

#include "internal/scenes/gameplay/aria/transmissions.hpp"

namespace hw::gameplay {
class sceneView;
}  // namespace hw::gameplay

namespace hw::gameplay {

class quietTextViews : public ariaTextViews {
public:
    void ResetOverlayView(bool) override {}
    void UpkeepOverlayView(const sceneView&, double) override {}
    bool AdvanceOverlayPage(const sceneView&) override { return false; }
    bool BarkContains(const sceneView&, double, double) override { return false; }
    void ResetBriefingView(bool) override {}
    void UpkeepBriefingView(const sceneView&, double) override {}
    bool AdvanceBriefingPage(const sceneView&) override { return false; }
    int64_t BriefingHeroPress(const sceneView&, double, double) override { return heroPressNone; }
};

}  // namespace hw::gameplay
