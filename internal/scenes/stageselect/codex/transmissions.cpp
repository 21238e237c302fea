/*
 * Runs and paints the transmissions list: update() turns keys, pad, taps, wheel and drags into a
 * selected index and a scroll offset, and draw() reads both to paint the rows and, outside the
 * phone layout, the selected entry beside them. No rectangles are stored between the two. Each
 * works them out again from listBounds() and the pitch and header helpers, so the tap areas match
 * the picture only while both use the same formulas. Whether an entry is received is asked of the
 * save on each draw, and without a save none counts as received.
 */
#include <algorithm>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/narrative.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/codex/transmissions_page.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA transmissionsPanelFace{15, 25, 40, 220};
constexpr std::string_view notReceived = "??? - SIGNAL NOT RECEIVED";

double transmissionsLineH() { return 18.0 * ui::UIScalePercent() / 100 * 1.2; }
// From one row's top to the next; cards are drawn 4 shorter, which leaves the gap. At 100 % a line
// is 21.6, so the pitch is 67.2 and a card 63.2 high.
double transmissionsRowPitch() { return 2 * transmissionsLineH() + 24; }
// The list's heading band: 40, and more when a large UI scale makes the heading taller.
double transmissionsHeaderH() { return 40 + ui::VaveTextGrowth(16); }

}  // namespace

UIRect transmissionsPage::listBounds(hubServices& hub) {
    const UIRect panel = hub.contentPanel();
    // 400 wide at 100 %; at a larger UI scale wider by what the unreceived row's text grows.
    return {panel.X, hub.listTop(), 400 + ui::TextWidthGrowth(notReceived, 18), panel.H};
}

std::string transmissionsPage::bodyText(const data::Transmission& t, SaveManager* save) {
    // A null save is allowed and passes an empty hero name.
    return data::RenderBriefingForHero(&t, save != nullptr ? save->GetSelectedHero() : std::string());
}

void transmissionsPage::update(hubServices& hub) {
    const size_t count = data::AllTransmissions().size();
    // With no entries the wrap and the min below would leave the selection at -1.
    if (count == 0) return;
    const int n = int(count);
    if (hub.justPressed(ActionNavDown)) selectedLine = selectedLine + 1 >= n ? 0 : selectedLine + 1;
    if (hub.justPressed(ActionNavUp)) selectedLine = selectedLine - 1 < 0 ? n - 1 : selectedLine - 1;
    // select() stores its index unchecked, so one past the end is pulled back here before the
    // scrolling uses it.
    selectedLine = std::min(selectedLine, n - 1);

    const UIRect list = listBounds(hub);
    const double top = list.Y, height = list.H, P = transmissionsRowPitch(), head = transmissionsHeaderH();
    // This return also skips the wheel, drag and clamp below, but a selection already moved by the
    // keys above stands.
    if (const auto tp = hub.pageTap(); tp.left) {
        return;
    } else if (tp.happened) {
        if (tp.x >= list.X && tp.x <= list.X + list.W && tp.y >= top + head && tp.y <= top + height) {
            for (int i = 0; i < n; ++i) {
                // Must stay the same formula as the row top in draw(). At 100 % and no scroll, row
                // 3 covers 201.6 to 264.8 below the header, so a tap at 266 falls in the gap and
                // selects nothing.
                const double rowTop = top + head + i * P - scrollY;
                if (tp.y < rowTop || tp.y > rowTop + P - 4) continue;
                selectedLine = i;
                if (stageSelectUsesPhoneLayout()) phoneDetailOpen = true;
                break;
            }
        }
    }
    scrollY -= 40 * hub.wheelY();
    scrollY += 10 * hub.padScrollY();
    // The furthest scroll: 20 rows of 67.2 in a view of 660 give 1344 - 660 = 684. It is negative
    // when the rows all fit, hence the max with 0 at each use; std::clamp needs its upper bound
    // not below its lower.
    const double M = n * P - (height - head);
    hub.dragScroll(scrollY, std::max(M, 0.0), 50, top + head, screenW(), top + height);
    // Only the arrow keys pull the selection into view.
    if (hub.keyJustPressed(keyArrowDown) || hub.keyJustPressed(keyArrowUp)) {
        // Scrolls by the least that shows the whole card. In a view of 660 at scroll 0, row 12
        // ends at 806.4 + 63.2 = 869.6, so the scroll becomes 209.6.
        const double R = selectedLine * P, V = height - head;
        if (scrollY > R) {
            scrollY = R;
        } else if (R + P - 4 > scrollY + V) {
            scrollY = R + P - 4 - V;
        }
    }
    // Comes last so that whatever the wheel, pad or reveal added is back in range before the next
    // draw.
    scrollY = std::clamp(scrollY, 0.0, std::max(M, 0.0));
}

void transmissionsPage::draw(drovik::Image* dst, hubServices& hub) {
    const std::vector<const data::Transmission*> all = data::AllTransmissions();
    const int n = int(all.size());
    // An empty list gives -1 here, which the range check ahead of the detail text catches; the
    // next line returns to 0 once there are entries.
    selectedLine = std::min(selectedLine, n - 1);
    if (selectedLine < 0 && n > 0) selectedLine = 0;
    SaveManager* save = hub.save();
    const auto received = [&](const data::Transmission& tr) { return save != nullptr && save->IsTransmissionSeen(tr.ID); };
    const double time = hub.clock();

    const UIRect b = listBounds(hub);
    const double x = b.X, y = b.Y, w = b.W, h = b.H, P = transmissionsRowPitch(), head = transmissionsHeaderH();
    const bool phone = stageSelectUsesPhoneLayout();
    ui::DrawSurface(dst, x, y, w, h, {.Accent = ariaBlue, .Fill = transmissionsPanelFace, .Elevation = ui::SurfaceRecessed, .Time = time});
    // Shrinks in steps of 1 until the heading fits, but stops at 9 and draws it at that size even
    // if still too wide.
    double hs = 16;
    while (hs > 9 && ui::MeasureVaveText("ARIA TRANSMISSIONS", hs) > w - 20) hs -= 1;
    ui::DrawVaveText(dst, "ARIA TRANSMISSIONS", ariaBlue, x + 10, y + 10, hs, 1.2);
    if (!phone) {
        const double content = n * P, visible = h - head;
        ui::DrawScrollbar(dst, x + w + 4, y + head, 6, visible, scrollY, std::max(0.0, content - visible),
                          content, visible);
    }
    // A row that starts inside the list is drawn whole, also past the panel's
    // bottom; only the footer's band below stays clear.
    const double floorY = phone ? y + h : screenH() - double(game::Layout().SafeInsetBottom) - hub.footerHeight();
    // Keeps the full target, since dst may be swapped for the clipped view while the rows are
    // drawn. When no view comes back, the rows go straight to dst.
    drovik::Image* const page = dst;
    if (drovik::Image* rowsView = clipPhoneContent(dst, {x, y + head, w, floorY - y - head}, listView)) dst = rowsView;
    const auto label = [&](std::string_view t, double tx, double ty, double size) {
        // A label that would end more than 1 below the floor is left out while its card is still
        // drawn.
        if (ty + ui::MeasureText("Ag", size).second <= floorY + 1) ui::DrawUITextSized(dst, t, int(tx), int(ty), size, white);
    };
    for (int i = 0; i < n; ++i) {
        const double top = y + head + i * P - scrollY;
        // A row whose top has passed under the header is dropped whole, not cut: a scroll of 10
        // already hides row 0.
        if (top < y + head || top > y + h) continue;
        const int style = i == selectedLine ? 2 : ui::IsHovered(x + 6, top, w - 12, P - 4) ? 1 : 0;
        ui::DrawCardAnimated(dst, x + 6, top, w - 12, P - 4, ariaBlue, style, time);
        const data::Transmission& tr = *all[size_t(i)];
        if (!received(tr)) {
            label(notReceived, x + 14, top + 6, ui::FitUIFontSize(notReceived, w - 28, 18, 10));
        } else if (phone) {
            label(ui::TruncateUIText(tr.Label, w - 40, 18).View(), x + 14, top + 6, 18);
        } else {
            label(tr.Label, x + 14, top + 6, 18);
        }
    }
    dst = page;
    if (phone) return;  // no side panel: the hub's compact overlay instead

    // The panel takes what the list leaves, up to 50 from the screen's right edge. On a 1920
    // screen with a 400 wide list at 300, Dx is 720 and Dw 1150.
    const double Dx = x + w + 20, Dw = screenW() - 50 - Dx;
    ui::DrawSurface(dst, Dx, y, Dw, h, {.Accent = ariaBlue, .Fill = transmissionsPanelFace, .Elevation = ui::SurfaceRecessed, .Time = time});
    ui::DrawVaveText(dst, "TRANSMISSION", ariaBlue, Dx + 10, y + 10, 16, 1.2);
    if (selectedLine < 0 || selectedLine >= n) return;
    const data::Transmission& tr = *all[size_t(selectedLine)];
    if (!received(tr)) {
        constexpr std::string_view title = "SIGNAL NOT RECEIVED", hint = "Complete this stage to receive transmission";
        const double ty = y + h / 2 - 20, cx = Dx + Dw / 2;
        ui::DrawVaveText(dst, title, rgb(ariaBlue, 200), cx - ui::MeasureVaveText(title, 16) / 2, ty, 16, 1);
        ui::DrawUITextSized(dst, hint, int(cx - ui::MeasureText(hint, 12).first / 2), int(ty + 30 + ui::VaveTextGrowth(16)), 12,
                            white);
        return;
    }
    // A large UI scale's taller title and label push the lines under them down.
    const double E = y + 45, L = ui::VaveTextGrowth(16), D = L + ui::TextGrowth(16);
    ui::DrawVaveText(dst, "ARIA", ariaBlue, Dx + 10, E, 16, 1);
    ui::DrawUITextSized(dst, tr.Label, int(Dx + 10), int(E + 26 + L), 16, rgb(ariaBlue, 160));
    aria::EnsureGPUUploaded();
    // Without a portrait the divider and text use the full width. With one and Dw 1150, the text
    // wraps at 780 and ends by Dx + 795, clear of the portrait at Dx + 830.
    const bool portrait = aria::Portrait(int(tr.Emotion)) != nullptr;
    const double dividerEnd = portrait ? Dx + Dw - 350 : Dx + Dw - 10;
    shapes::DrawRect(dst, rgb(ariaBlue, 60), Dx + 10, E + 50 + D, dividerEnd - (Dx + 10), 1);
    ui::DrawUITextWrapped(dst, bodyText(tr, save), rgb(white, 200), Dx + 15, E + 62 + D, portrait ? Dw - 370 : Dw - 30, 17);
    // Centres a height of 450 between E and 20 above the panel's bottom: for y 150 and h 800, E is
    // 195, the space is 735 and the portrait's y 337.5.
    if (portrait) hub.requestPortrait(int64_t(tr.Emotion), Dx + Dw - 320, E + (y + h - 20 - E - 450) / 2);
}

}  // namespace hw::stageselect
