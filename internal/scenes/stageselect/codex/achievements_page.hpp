#pragma once

// The ACHIEVEMENTS page: every achievement by category, the unlocked count,
// progress bars of the measurable ones and a detail panel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/codex/achievements.hpp"

namespace hw::stageselect {

class hubServices;
class SaveManager;

class achievementsPage {
public:
    // The list's panel, 400 wide beside the sidebar.
    static game::UIRect listBounds(hubServices& hub);
    static int64_t unlockedCount(achievementBook* book);

    // Row indices of the book by category, in definition order; rebuilt
    // when the book's rows change.
    using categoryRows = std::array<std::vector<int>, achievementCategoryCount>;
    const categoryRows& byCategory(achievementBook* book);
    // At hub entry: "new" when more are unlocked than the profile last saw.
    void refreshNewFlag(achievementBook* book, SaveManager* save);
    bool hasNew() const { return newFlag; }
    void clearNew() { newFlag = false; }

    void update(hubServices& hub);
    // The list and, on the desktop, the scrollbar and the detail panel; the
    // phone's detail overlay is the hub's to draw.
    void draw(drovik::Image* dst, hubServices& hub);
    // The selected achievement's detail inside body.
    void drawDetailBody(drovik::Image* dst, achievementBook* book, shapes::RGBA accent, game::UIRect body,
                        shapes::RGBA categoryColor);

    // Selection and scroll survive leaving the page.
    int category() const { return selectedCategory; }
    int selected() const { return selectedRow; }
    void select(int category, int row) { selectedCategory = category, selectedRow = row; }
    double scroll() const { return scrollY; }
    void setScroll(double y) { scrollY = y; }
    // The phone's detail overlay over the list.
    bool detailOpen() const { return phoneDetailOpen; }
    void openDetail() { phoneDetailOpen = true; }
    void closeDetail() { phoneDetailOpen = false; }

private:
    double contentHeight(achievementBook* book);

    int selectedCategory = 0, selectedRow = 0;
    double scrollY = 0;
    bool newFlag = false, phoneDetailOpen = false;
    categoryRows rowsByCategory;
    const achievementRow* indexedRows = nullptr;
    size_t indexedCount = 0;
    drovik::ImageView listView;  // the rows, down to the footer's band
};

}  // namespace hw::stageselect
