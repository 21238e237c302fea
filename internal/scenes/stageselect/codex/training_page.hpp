#pragma once

// The TRAINING page: every lesson in one scrolled list, each replayed from
// its PRACTICE (or WATCH) button.

#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"

namespace hw::data {
struct TrainingLesson;
}

namespace hw::stageselect {

class hubServices;
class SaveManager;

class trainingPage {
public:
    struct lessonRow {
        int index = 0;
        game::UIRect rect, title, description, status, start;
        std::string_view statusText;
    };
    struct layout {
        game::UIRect content, heading, intro, viewport, back;
        std::vector<lessonRow> rows;
        double scale = 1, headingSize = 25, bodySize = 18, maxScroll = 0, contentHeight = 0;
    };

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // Laid out anew on every call into storage the page keeps.
    const layout& currentLayout(hubServices& hub);
    // Whether the lesson started; the hub then goes to the encounter.
    bool startLesson(hubServices& hub, int i);
    static std::string_view lessonStatus(const data::TrainingLesson& l, SaveManager* save);

    int selected() const { return selectedRow; }
    double scroll() const { return scrollY; }
    // Set while a lesson this page started runs, until the hub is back.
    bool returning() const { return lessonRunning; }
    void clearReturning() { lessonRunning = false; }

private:
    int selectedRow = 0;
    double scrollY = 0;
    bool lessonRunning = false;
    layout cache;
    std::vector<std::string> titles;  // upper-cased once
    drovik::ImageView listClip;  // the rows, cut at the viewport
};

}  // namespace hw::stageselect
