#pragma once

// ARIA's text views as the guided-play tests need them: nothing pages,
// scrolls or is hit; a test overrides the one answer it scripts.

#include "internal/scenes/gameplay/aria/transmissions.hpp"

namespace hw::gameplay {

class quietTextViews : public ariaTextViews {
public:
    void ResetOverlayView(bool) override {}
    void UpkeepOverlayView(const Scene&, double) override {}
    bool AdvanceOverlayPage(const Scene&) override { return false; }
    bool BarkContains(const Scene&, double, double) override { return false; }
    void ResetBriefingView(bool) override {}
    void UpkeepBriefingView(const Scene&, double) override {}
    bool AdvanceBriefingPage(const Scene&) override { return false; }
    int64_t BriefingHeroPress(const Scene&, double, double) override { return heroPressNone; }
};

}  // namespace hw::gameplay
