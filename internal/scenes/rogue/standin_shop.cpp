// A plain stand-in for the shop screen: one line per offer with its key,
// price and state.

#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

void Scene::drawShop(drovik::Image* dst) {
    auto centred = [&](std::string_view text, double y, double size, ui::RGBA c) {
        ui::DrawVaveText(dst, text, c, 960 - ui::MeasureVaveText(text, size) / 2, y, size, 1.5);
    };
    double y = 240;
    // Stops at four rows, matching the digits 1 to 4 that updateShop reads. Four rows end with y
    // at 560, which puts the leave line at 580.
    for (size_t i = 0; i < shopItems.size() && i < 4; ++i) {
        const ShopItem& it = shopItems[i];
        // Sold is tested before locked, so an item with both flags reads SOLD.
        const std::string state = it.Sold ? "  SOLD" : it.Locked ? "  LOCKED" : "";
        const bool affordable = runState && runState->Currency >= it.Cost;
        // Grey for sold or locked outranks the price colours; otherwise green means affordable and
        // red too dear, or that there is no run.
        centred("[" + std::to_string(i + 1) + "]  " + it.Label + "  " + std::to_string(it.Cost) + " credits" + state,
                y, 20, it.Sold || it.Locked ? ui::RGBA{120, 120, 120, 255}
                       : affordable         ? ui::RGBA{0, 255, 100, 255}
                                            : ui::RGBA{255, 60, 60, 255});
        centred(it.Desc, y + 30, 14, {255, 255, 255, 255});
        y += 80;
    }
    centred("ESC  LEAVE", y + 20, 16, {0, 255, 255, 255});
}

}  // namespace hw::roguescene
