#pragma once

// The MAZE page: the built-in maze maps as a list of cards beside a preview
// of the selected one; a map opens once the one before it is cleared, and a
// cleared map also plays endless.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}
namespace hw::maze {
struct MazeMapDef;
}

namespace hw::stageselect {

class hubServices;
class SaveManager;

class mazePage {
public:
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // The texts of every map's card and preview, made once.
    void rebuild();

    void launch(hubServices& hub, int64_t id);
    void launchEndless(hubServices& hub, int64_t id);

    static double cardHeight();
    // How far a list of n cards scrolls in a list listHeight high.
    static double maxScroll(int n, double listHeight);
    static bool unlocked(SaveManager* save, int64_t id);
    static bool completed(SaveManager* save, int64_t id);

    int selected() const { return selectedMap; }
    void select(int i) { selectedMap = i; }
    // The selected map's lines, by map index.
    std::string_view title(size_t i) const { return texts[i].title; }
    std::string_view gridLine(size_t i) const { return texts[i].grid; }
    std::string_view difficultyText(size_t i) const { return texts[i].difficulty; }

private:
    void handleClick(hubServices& hub, int n, double x, double y);
    void clampScroll(hubServices& hub, int n);
    void ensureVisible(hubServices& hub, int n);
    void drawCard(drovik::Image* dst, hubServices& hub, int i, const maze::MazeMapDef& m, shapes::RGBA accent, double c);
    void drawPreview(drovik::Image* dst, hubServices& hub, shapes::RGBA accent);

    int selectedMap = 0;
    struct presentation {
        std::string title, cardLine, difficulty, waves, lives, grid;
    };
    std::vector<presentation> texts;
    struct {
        int64_t id = -1, best = -1, wave = -1, pts = -1;
        std::string bestLine, endlessLine;
    } recordTexts;
};

}  // namespace hw::stageselect
