#pragma once

// The evolution banner at the top of the screen: ten seconds saying that
// evolutions are open, fading over the last one and a half. Drawn last in
// the overlay pass, after the pause menu.

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::ariadraw {

inline constexpr std::string_view evolutionBannerTitle = "EVOLUTION UNLOCKED";
inline constexpr std::string_view evolutionBannerBody =
    "Synergy level 10 unlocks evolutions. Review them in the synergy details. Equipped evolutions share evolution "
    "points and apply from your next stage.";

struct evolutionBannerLayout {
    double x = 0, y = 0, w = 0, h = 0;
    double titleX = 0, titleY = 0, titleW = 0, titleH = 0;
    double bodyX = 0, bodyY = 0, bodyW = 0, bodyH = 0;
    double titleSize = 14, bodySize = 11;
};
evolutionBannerLayout currentEvolutionTutorialLayout(const layoutMetrics& m);
// 255, or the remaining time's share of the last 1.5 s.
uint8_t evolutionBannerAlpha(double remaining);
void drawEvolutionTutorialSurface(drovik::Image* dst, uint8_t alpha, double x, double y, double w, double h,
                                  double time);
void drawEvolutionTutorialBanner(drovik::Image* dst, const sceneView& s, const layoutMetrics& m, bool cleanCapture);

}  // namespace hw::gameplay::ariadraw
