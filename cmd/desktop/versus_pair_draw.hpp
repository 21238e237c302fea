#pragma once

// A versus pair on one screen: the local arena as every encounter draws it,
// the opponent's arena read only through a battlefield renderer of its own,
// composed as picture-in-picture or side by side.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/render/rendertarget/buffer.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/ui/text.hpp"
#include "internal/versus/present/layout.hpp"

namespace hw::gameplay {
class Scene;
}

namespace desktop {

// The toolkit's pointer as the local arena's drawing reads it: the
// installed pointer mapped into the arena as clicks are (blocked off it).
class versusMappedUIPointer final : public hw::ui::Pointer {
public:
    versusMappedUIPointer(hw::gameplay::Scene& root, const hw::ui::Pointer& inner) : root(root), inner(inner) {}
    std::pair<double, double> LiveCursorPosition() const override;
    bool IsMouseButtonPressed(int button) const override { return inner.IsMouseButtonPressed(button); }

private:
    hw::gameplay::Scene& root;
    const hw::ui::Pointer& inner;
    // One drawing asks many times for the same cursor: the last mapping is kept.
    mutable bool mappedOnce = false;
    mutable std::pair<double, double> lastIn, lastOut;
};

class versusPairDrawer {
public:
    // Draws the screen of a versus root with its opponent and returns true;
    // false for every other scene, which the caller draws itself.
    bool draw(drovik::Image* screen, hw::gameplay::Scene& root, const std::function<void(drovik::Image*)>& drawLocal);
    // The music the opponent's waveform follows (the pair's shared one).
    void setWaveformAudio(hw::shapes::AudioManager* a) { waveformAudio = a; }
    // The opponent's movers interpolate at the local frame's time.
    void setFrameClock(hw::gameplay::render::interpClockTime (*clock)()) { frameClock = clock; }
    // The opponent's arena is prepared again after the root enters or exits.
    void forget() { prepared = nullptr; }
    // The opponent's layout caches for a new screen.
    void refreshLayoutCaches(const hw::gameplay::World& w) { renderer.refreshLayoutCaches(w); }
    // The panes' surfaces at the render target's size, made on a layout
    // change rather than in the next frame.
    void ensureSurfaces(int w, int h);
    std::pair<int, int> opponentSurfaceSize() const { return opponentView ? opponentView->Size() : std::pair{0, 0}; }
    // The two surfaces' render targets, for the host's totals: roots, not views.
    uint64_t surfaceAllocations() const { return opponentSurface.Allocations() + localSurface.Allocations(); }
    uint64_t surfaceBytes() const;

private:
    hw::gameplay::render::interpClockTime (*frameClock)() = nullptr;
    void drawOpponent(drovik::Image* dst, hw::gameplay::Scene& opponent);
    // The local arena with the toolkit's hover tests under the mapped pointer.
    void drawLocalMapped(drovik::Image* dst, hw::gameplay::Scene& root,
                         const std::function<void(drovik::Image*)>& drawLocal);
    // The pane's header: title, core, wave and currency, with a hint below.
    void drawPaneLabel(drovik::Image* dst, const hw::versus::present::VersusPresentationLayout& l,
                       const hw::versus::present::VersusArenaPane& pane, const hw::gameplay::Scene& shown,
                       std::string_view title, std::string_view hint);
    void drawHideControl(drovik::Image* dst, const hw::versus::present::VersusPresentationLayout& l);
    // The hidden inset's card: the opponent's core and wave, and its SHOW button.
    void drawStatusCard(drovik::Image* dst, const hw::versus::present::VersusPresentationLayout& l,
                        const hw::gameplay::Scene& opponent);

    hw::gameplay::render::battlefieldRenderer renderer;
    hw::gameplay::render::frameInputs frameIn;
    const hw::gameplay::Scene* prepared = nullptr;
    hw::shapes::AudioManager* waveformAudio = nullptr;
    hw::rendertarget::Buffer opponentSurface, localSurface;
    drovik::Image *opponentView = nullptr, *localView = nullptr;  // the surfaces' views at the screen's size
    // The hints with the player's bindings, built each frame into one buffer.
    std::string_view pipHint(const hw::gameplay::Scene& root);
    std::string_view splitHint(const hw::gameplay::Scene& root);
    std::string_view returnHint(const hw::gameplay::Scene& root);
    std::string labelText, hintText;  // reused each frame
    hw::gameplay::versusPointerState pointer;  // this frame's, for the labels, card and buttons
};

// The versus panes' metrics for the screen's current layout, without a
// picture-in-picture anchor.
hw::versus::present::versusPresentationMetrics currentVersusScreenMetrics();

// The director's panel over a composed versus screen, drawn last; nothing
// while the scene's panel is hidden.
void drawVersusDirectorHUD(drovik::Image* screen, hw::gameplay::Scene& root);

}  // namespace desktop
