#include "internal/scenes/stageselect/hub_chrome.hpp"

#include <cmath>
#include <iterator>
#include <string_view>

#include "fmt/format.h"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"

namespace hw::stageselect {
namespace {

const char* tabHint(Tab t) {
    switch (t) {
    case 0: return "  |  [E] Endless  |  [PgUp/PgDn] Scroll";
    case 1: return "  |  [Enter] View Skills";
    case 2: return "  |  [R] Refund All";
    case 3: return "  |  [Enter] Start Trial";
    case 4: return "  |  [Enter] Toggle Option";
    case 5: return "  |  [Up/Down] Navigate  |  [1/2/3] Section";
    case 6: return "  |  [Up/Down] Navigate";
    case 7: return "  |  [Up/Down] Select  |  [Enter] Play  |  [Space] Pause  |  [/] Prev/Next";
    case 9: return "  |  [N] New  |  [Enter] Play  |  [E] Edit";
    case 10: return "  |  [H] Host  |  [J] Join";
    case 11: return "  |  Thank you for playing!";
    case 12: return "  |  [Enter] Start Run";
    case 13: return "  |  [PgUp/PgDn] Scroll";
    case 15: return "  |  [Up/Down] Select  |  [Enter] Activate";
    case 16: return "  |  [Up/Down] Select  |  [Enter] Watch  |  [Del] Delete  |  [Left/Right] Page";
    case 17: return "  |  Type file path  |  [Enter] Analyze  |  [Enter] Play";
    case 18: return "  |  [Up/Down] Select Level  |  [Enter] Start Escalation";
    case 20: return "  |  [Up/Down] Select  |  [Enter] Inspect";
    case 21: return "  |  [Up/Down] Select  |  [Enter] Practice";
    default: return "";
    }
}
}  // namespace

const std::string& hubFooter::hints(bool grid, Tab activeTab, bool single, bool daily, bool endless) {
    int k = grid ? -activeTab - 2 : activeTab * 4 + (daily ? 2 : 0) + (endless ? 1 : 0);
    if (k == key) return text;
    key = k;
    text.clear();
    if (grid) {
        text = "[ESC] Back  |  [TAB] Next Tab  |  [Arrows] Select  |  [Enter] Open";
        return text;
    }
    text = single ? "[ESC] Back  |  [TAB] Next Tab" : "[ESC] Back  |  [TAB] Next Tab  |  [L2/R2] Sub-Tab";
    if (daily) text += "  |  [D] Daily";
    std::string_view hint = tabHint(activeTab);
    if (activeTab == TabStages && !endless) hint.remove_prefix(std::string_view("  |  [E] Endless").size());
    text += hint;
    return text;
}

void crystalCounter::draw(drovik::Image* dst, SaveManager* saveManager) {
    double target = saveManager != nullptr ? double(saveManager->GetCrystals()) : 0;
    if (display == 0 && target > 0) {
        display = target;
    } else if (display != target) {
        double step = 0.08 * (target - display);
        if (std::abs(step) < 1) step = step < 0 ? -1 : 1;
        double next = display + step;
        if ((step > 0 && next > target) || (step < 0 && next < target)) next = target;
        display = next;
    }
    bool counting = display != target;
    auto whole = int64_t(display);
    if (whole != cached) {
        cached = whole;
        label.clear();
        fmt::format_to(std::back_inserter(label), "{}", whole);
    }
    double top = double(game::Layout().SafeInsetTop);
    ui::DrawCrystalIconAlpha(dst, 255, 26, top + 25, counting ? 12 : 10);
    ui::DrawUITextSized(dst, label, 40, int(top + 16), 18,
                        counting ? RGBA{255, 255, 255, 255} : RGBA{185, 240, 255, 255});
}

void crystalCounter::settle(SaveManager* m) {
    if (m != nullptr) display = double(m->GetCrystals());
}

}  // namespace hw::stageselect
