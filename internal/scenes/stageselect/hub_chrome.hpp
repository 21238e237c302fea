#pragma once

// The hub's chrome around the page: the backdrop and the music's waveform
// behind it, and on the desktop the footer's key hints and the sidebar with
// its crystal count.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/hub_grids.hpp"

namespace drovik {
class Image;
}

namespace hw::shapes {
class WaveformShader;
class LineBatch;
}  // namespace hw::shapes

namespace hw::stageselect {

class SaveManager;
class AudioManager;

// The footer's hints, made again only when what they depend on changes.
class hubFooter {
public:
    hubFooter() { text.reserve(160); }
    // grid: a landing grid shows; single: the group has one page; runActive:
    // a roguelike run is saved, which Enter on the ROGUE tab resumes.
    const std::string& hints(bool grid, Tab tab, bool single, bool runActive = false) const;
    // The hints are made afresh on the next frame.
    void refresh() { key = -1; }

private:
    mutable int key = -1;
    mutable std::string text;
};

// The footer's band: 35 high with its hints on one line; where they do not fit
// (a large UI scale) they break between hints onto more lines, and the band
// grows up by a line each.
double hubFooterHeight(std::string_view hints);

// The crystal count at the sidebar's top, counting toward the profile's.
class crystalCounter {
public:
    crystalCounter() { label.reserve(24); }
    // One frame's step toward the profile's count, drawn.
    void draw(drovik::Image* dst, SaveManager* m);
    // At the profile's count at once (golden pictures).
    void settle(SaveManager* m);
    double shown() const { return display; }

private:
    double display = 0;
    int64_t cached = -1;
    std::string label;
};

// The desktop sidebar: the groups' rows, a gap before OPTIONS and CREDITS,
// the BACK button under them and the crystal count at the top. credits:
// the CREDITS row shows.
class hubSidebar {
public:
    // The sidebar's width with the left safe inset, and a row's height.
    static double width();
    static double rowHeight();
    // Rows 0 to 4 are the top list, 5 and 6 the bottom one below its gap.
    static double rowY(int row, bool credits);
    // A group's row as drawn; empty for a group without one.
    static game::UIRect groupRow(TabGroup g, bool credits);
    // The group whose row spans y, the top list first.
    static std::optional<TabGroup> groupAt(double y, bool credits);

    // What a frame of the sidebar shows: the active group and its colour,
    // the BACK button (back), the pointer's button held, the pad's cursor
    // shown, the hub's clock.
    struct look {
        TabGroup active;
        RGBA activeColor;
        bool credits, back, leftDown, padCursor;
        double time;
    };
    void draw(drovik::Image* dst, const look& k, SaveManager* m);
    crystalCounter& crystals() { return count; }
    const crystalCounter& crystals() const { return count; }

private:
    crystalCounter count;
};

// The page's left edge: beside the desktop sidebar, or past the phone's safe inset.
double desktopContentMargin();
// A list beside its preview pane, right of the sidebar.
struct twoPane {
    double margin = 0, gap = 0;
    game::UIRect list, preview;
};
// A campaign card's height at the UI scale.
double getActualCardHeight();

// What the hub draws around its pages, in the order the frame draws it.
class hubChrome {
public:
    hubChrome();
    ~hubChrome();
    // The scrolling grid and the drifting shapes behind every page.
    void drawBackdrop(drovik::Image* dst, double time);
    // The waveform shader, made once; without it the hub draws no waveform.
    void prepareWaveform();
    // The music's live waveform across the screen; a frozen clock draws it at rest.
    void drawWaveform(drovik::Image* dst, AudioManager* audio, bool frozen, double time);
    // The same into a rectangle, when there is music playing.
    void drawWaveformIn(drovik::Image* dst, AudioManager* audio, double time, double x, double y, double w, double h);
    // The veil of a page fading in (alpha 0 just switched, 1 settled) below the header.
    static void drawFade(drovik::Image* dst, double alpha, double listTop);
    // The footer's band with its hints.
    void drawFooter(drovik::Image* dst, const std::string& hints);
    hubFooter& footer() { return hints; }
    const hubFooter& footer() const { return hints; }
    hubSidebar& sidebar() { return side; }
    const hubSidebar& sidebar() const { return side; }

private:
    std::unique_ptr<shapes::WaveformShader> waveform;
    std::unique_ptr<shapes::LineBatch> gridBatch;
    hubFooter hints;
    hubSidebar side;
};

}  // namespace hw::stageselect
