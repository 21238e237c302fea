#pragma once

// A typical menu screen of the toolkit (panels, buttons, bars, labels, a
// heading, numbers and toasts), shared by the golden-image test and the
// benchmark. Drawn inside a crisp frame like the host draws a scene.

#include <cstdio>

#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::ui::sample {

// Draws about runs text runs into the scene; needs a crisp frame for speed
// but works without one.
inline void DrawScreen(drovik::Image* scene, const ToastDisplay& toasts, int runs, double time) {
    const RGBA cyan{0, 220, 255, 255}, gold{255, 200, 60, 255}, white{230, 240, 250, 255}, dim{140, 160, 190, 255};
    DrawNeonPanel(scene, 20, 20, 600, 320, cyan, time);
    DrawVaveTextGlow(scene, "Halcyon \u2605 warde", white, 40, 32, 24, 1.5, cyan);
    DrawSectionHeader(scene, "Operations", dim, 320, 80, 540);
    const char* labels[] = {"CAMPAIGN", "ENDLESS", "ROGUELIKE", "OPTIONS"};
    for (int i = 0; i < 4; i++) {
        SurfaceStyle st;
        st.Elevation = SurfaceRaised;
        st.AccentSide = AccentLeft;
        st.Accent = i == 1 ? gold : cyan;
        st.State = uint8_t(i == 1 ? StateFocused : i == 2 ? StateHover : StateIdle);
        st.Time = time;
        SurfaceRect f = DrawSurface(scene, 40, 110 + 48.0 * i, 240, 38, st);
        DrawUITextInBoxSized(scene, labels[i], white, f.X, f.Y, f.W, f.H, 16);
    }
    DrawCard(scene, 300, 110, 300, 90, gold, 2);
    DrawUITextWrapped(scene, "Towers fire at the nearest enemy in range. Upgrade them between waves.", white, 312,
                      118, 276, 13);
    DrawInfoCard(scene, 300, 210, 300, 50, cyan, RGBA{14, 22, 36, 242});
    DrawUITextGradientSized(scene, "GRADIENT LABEL", 312, 226, cyan, 14, gold);
    DrawNeonBar(scene, cyan, RGBA{}, 300, 270, 300, 12, 0.62);
    DrawProgressBar(scene, gold, 300, 290, 300, 12, 0.35);
    DrawCrystalIcon(scene, 310, 320, 10);
    char buf[64];
    // The remaining runs: a grid of small changing numbers and labels.
    int left = runs - 20;
    for (int i = 0; i < left; i++) {
        int n = std::snprintf(buf, sizeof buf, "%s %d", i % 2 ? "WAVE" : "GOLD", (i * 37 + int(time * 60)) % 10000);
        FrameText t = FrameString(std::string_view(buf, size_t(n)));
        DrawUITextSized(scene, t, 330 + (i % 3) * 90, 314 + (i / 3 % 4) * 9, 7, dim);
    }
    toasts.Draw(scene);
}

}  // namespace hw::ui::sample
