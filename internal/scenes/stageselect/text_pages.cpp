/*
 * Draws the CREDITS page and the notice for a tab without a page, and passes their clicks on to
 * the hub. Both draw calls begin by painting the hub's content panel in an accent colour and lay
 * their lines out from the rectangle it returns. Nothing is kept between calls: clock, cursor and
 * save are asked of the hub each time.
 */
#include "internal/scenes/stageselect/text_pages.hpp"

#include "internal/scenes/credits/credits.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA pagesPanelFace{15, 25, 40, 220};

// The special-thanks entries, each a name, " — " and a dedication.
const char* const creditsThanks[] = {credits::specialThanks};

game::UIRect textPagePanel(drovik::Image* dst, hubServices& hub, RGBA accent) {
    const game::UIRect r = hub.contentPanel();
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = pagesPanelFace;
    st.Time = hub.clock();
    ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    return r;
}

void centredLine(drovik::Image* dst, std::string_view t, RGBA c, double cx, double y, double size) {
    // The left edge is cut to a whole pixel: a 101 wide line centred on 500 would start at 449.5
    // and is drawn at 449.
    ui::drawUITextTwinned(dst, t, c, double(int(cx - ui::MeasureText(t, size).first / 2)), y, size);
}

}  // namespace

void textPages::update(hubServices& hub) {
    if (!hub.leftJustPressed()) return;
    auto [x, y] = hub.cursor();
    hub.controlsTake(int(x), int(y));
}

void textPages::updateCredits(hubServices& hub) {
    // This runs on each tick of the page, not once on opening, and is skipped when there is no
    // save.
    if (SaveManager* m = hub.save()) m->MarkMusicHeard(17);
    update(hub);
}

void textPages::drawCredits(drovik::Image* dst, hubServices& hub) {
    constexpr RGBA pink{255, 100, 200, 255}, white{255, 255, 255, 255};
    game::UIRect r = textPagePanel(dst, hub, pink);
    double cx = r.X + r.W / 2, top = r.Y;
    centredLine(dst, "CREDITS", pink, cx, top + 30, 24);
    // One line's height: at 100 percent scale it is 21.6, so a role and name pair takes 2 * 21.6 +
    // 20 = 63.2.
    double u = ui::UIScalePercent() * 18 / 100 * 1.2;
    double y = top + 80;
    for (const auto& row : credits::creditRows) {
        centredLine(dst, row.role, white, cx, y, 16);
        centredLine(dst, row.name, white, cx, y + u, 20);
        y += 2 * u + 20;
    }
    centredLine(dst, "SPECIAL THANKS", palette::cyan, cx, y + 20, 20);
    y += 20 + u + 15;
    if (std::size(creditsThanks) == 0) centredLine(dst, "OUR AMAZING PLAYTESTERS", white, cx, y, 18);
    for (const char* entry : creditsThanks) {
        centredLine(dst, entry, white, cx, y, 18);
        y += u + 5;
    }
    // Placed from the panel's bottom, so it stays put however many rows stand above.
    centredLine(dst, "HALCYON WARDE", palette::magenta, cx, top + r.H - 60, 22);
}

void textPages::drawPlaceholder(drovik::Image* dst, hubServices& hub, std::string_view label, RGBA accent) {
    game::UIRect r = textPagePanel(dst, hub, accent);
    double cx = r.X + r.W / 2, y = r.Y + r.H / 2 - 70;
    ui::DrawVaveText(dst, label, accent, cx - ui::MeasureVaveText(label, 21) / 2, y, 21, 1.5);
    centredLine(dst, "NOT IN THIS BUILD", {255, 255, 255, 255}, cx, y + 60, 20);
    centredLine(dst, "This page comes with a later build. The sidebar and [ESC] lead back.", {160, 170, 190, 255}, cx,
                y + 95, 16);
}

}  // namespace hw::stageselect
