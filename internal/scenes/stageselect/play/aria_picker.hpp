#pragma once

// The ARIA ability picker: which unlocked combat ability goes into one of
// the four combat slots.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::game {
struct MCPUIState;
}

namespace hw::stageselect {

struct ariaPickerState {
    bool open = false;
    int slot = 0;
    int selected = -1;
    int focus = 0;  // 0 the list, 1 CLEAR, 2 PRACTICE, 3 the equip control
    double scroll = 0;
};

struct ariaPickerRow {
    game::UIRect rect, title, description, status;
    int64_t ability = 0;
    std::string titleText, descriptionText, statusText;
    bool available = true;
};

struct ariaPickerLayout {
    game::UIRect panel, back, title, hint, list, clear, equip, practice;
    std::vector<ariaPickerRow> rows;
    std::string titleLine;
    std::string_view hintLine, equipLabel = "EQUIP";
    double unit = 1, titleSize = 18, bodySize = 15, smallSize = 12, controlSize = 15, controlH = 44;
    double maxScroll = 0;
    bool canEquip = false, canClear = false;
};

// The combat abilities in row order; Reprise is never listed.
inline constexpr int64_t ariaPickerAbilities[] = {1, 2, 3, 5, 6};
// One line on how an ability is cast; empty for any other type.
std::string_view ariaCastingHint(int64_t ability);

class hubServices;

// The picker as a full-screen modal page over the hub: while open it owns the
// tick's input and draws over the page and the sidebar.
class ariaPickerPage {
public:
    bool isOpen() const { return st.open; }
    // Back to closed, as at every hub entry.
    void reset() { st = {}; }
    ariaPickerLayout layout(hubServices& hub) const;
    void open(hubServices& hub, int slot);
    void close(hubServices& hub);
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // The page as the development server's UI report shows it.
    void report(hubServices& hub, game::MCPUIState& s) const;

private:
    void revealSelection(hubServices& hub);
    void selectRow(hubServices& hub, int index);
    bool commit(hubServices& hub, bool clear);
    bool practice(hubServices& hub);
    void handleTap(hubServices& hub, double x, double y, const ariaPickerLayout& l);

    ariaPickerState st;
    drovik::ImageView listView;

    friend struct hubTestAccess;
};

// One control of a page in the development server's UI report, in screen fractions.
void reportItem(game::MCPUIState& s, std::string_view label, std::string_view kind, const game::UIRect& r,
                bool focused);
// A control of the modal pages: disabled ones are white and take no focus.
// The picker's controls also show pressed under a held button; the evolution
// view's show only focus, hover or idle.
void drawModalControl(drovik::Image* dst, hubServices& hub, const game::UIRect& r, std::string_view label,
                      shapes::RGBA accent, bool enabled, bool focused, double size, bool pressable = true);
uint8_t modalControlState(bool enabled, bool focused, bool hovered, bool held, bool pressable);

}  // namespace hw::stageselect
