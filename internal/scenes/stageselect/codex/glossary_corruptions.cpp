// The glossary's third section: the corruption effects a Reprise can leave on
// towers, hidden until one has struck the player's towers.

#include <algorithm>
#include <string>
#include <string_view>

#include "internal/data/escalation.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Takes the place of the category colour in an undiscovered card's glow, so the card doesn't give
// the category away.
constexpr RGBA hidden{60, 60, 80, 200};
constexpr auto corruptionShape = shapes::ShapeType(7);  // a square, turned

}  // namespace

RGBA corruptionCategoryColor(int64_t category) {
    switch (category) {
    case 0: return {255, 0, 255, 255};
    case 1: return {0, 255, 100, 255};
    case 2: return {255, 255, 0, 255};
    default: return white;
    }
}

// Glossary index i lists table row i + 1: row 0 is the empty effect.
int glossaryCorruptionEffectID(int index) { return index + 1; }

// The effect's table name is the lookup key, and the hub is asked on each draw, so a new discovery
// shows without any cache to clear.
bool glossaryPage::corruptionSeen(hubServices& hub, std::string_view name) {
    return hub.discovered(hubServices::codexFind::corruption, name);
}

void glossaryPage::drawCorruptionCard(drovik::Image* dst, hubServices& hub, int index, const UIRect& r) {
    if (index < 0 || index >= glossaryCorruptionCount) return;
    const auto& d = data::CorruptionEffects()[size_t(glossaryCorruptionEffectID(index))];
    const bool seen = corruptionSeen(hub, d.Name);
    const double time = hub.clock();
    const RGBA c = corruptionCategoryColor(int64_t(d.Category));
    const double cx = r.X + r.W / 2;
    // Selection wins over hover, so the selected card keeps style 2 while the pointer is on it.
    int style = index == st.selectedGlossaryCorruption ? 2 : ui::IsHovered(r.X, r.Y, r.W, r.H) ? 1 : 0;
    ui::DrawCardAnimated(dst, r.X, r.Y, r.W, r.H, seen ? c : white, style, time);
    if (!seen) {
        shapes::DrawGlowShape(dst, corruptionShape, white, true, cx, r.Y + 30, 22, time, hidden);
        drawCenteredWrappedUIText(dst, wrap, "UNDISCOVERED CORRUPTION", white, cx, r.Y + 53, r.W - 20, 35, 17,
                                  8);
        const glossaryPill pill[] = {{"ARIA REPRISE", white}};
        // The row hangs from the card's bottom edge: on a card 200 high it runs from 172 to 190,
        // leaving a margin of 10.
        drawGlossaryCardPillRow(dst, pill, r.X + 10, r.Y + r.H - 28, r.W - 20, 18);
        return;
    }
    shapes::DrawGlowShape(dst, corruptionShape, c, true, cx, r.Y + 30, 22, time, c);
    drawCenteredWrappedUIText(dst, wrap, d.Name, c, cx, r.Y + 53, r.W - 20, 35, 18, 8);
    const glossaryPill pills[] = {{data::CorruptionCategoryName(d.Category), c}, {"REPRISE", magenta}};
    drawGlossaryCardPillRow(dst, pills, r.X + 10, r.Y + r.H - 28, r.W - 20, 18);
}

void glossaryPage::drawSelectedCorruptionDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y,
                                                double h, double L) {
    const int sel = st.selectedGlossaryCorruption;
    if (sel < 0 || sel >= glossaryCorruptionCount) return;
    drawCorruptionDetail(dst, hub, glossaryCorruptionEffectID(sel), x, w, y, h, L);
}

// Takes a table row, not a card index. Content is laid out downwards from a scrolled top, and the
// final position gives the scroll limit. An out-of-range row returns early and leaves that limit
// as it was.
void glossaryPage::drawCorruptionDetail(drovik::Image* dst, hubServices& hub, int row, double x, double w, double y,
                                        double h, double L) {
    if (row < 1 || row > glossaryCorruptionCount) return;
    auto& g = st;
    const double time = hub.clock();
    const auto& d = data::CorruptionEffects()[size_t(row)];
    const double bottom = y + h, cx = x + w / 2, tx = x + 10;
    // Room for two name lines at size 22, growing with the UI scale: 52.8 at 100 percent, or L + 8
    // if that is larger.
    const double NH = std::max(L + 8, 2 * 1.2 * 22 * ui::UIScalePercent() / 100);
    const double top = y + 10 - g.glossaryDetailScrollOffset;
    // True for anything that overlaps the pane, even partly. It only gates drawing; positions
    // advance regardless, so the measured end doesn't depend on what is in view.
    auto visible = [&](double ey, double eh) { return ey + eh >= y && ey < bottom; };
    double end = top;
    if (!corruptionSeen(hub, d.Name)) {
        end = drawHiddenDetail(dst, time, corruptionShape,
                                       "Activate ARIA Reprise to discover corruption effects on your towers.", x, w, y,
                                       h, top, NH);
    } else {
        const RGBA c = corruptionCategoryColor(int64_t(d.Category));
        if (visible(top, 100)) shapes::DrawGlowShape(dst, corruptionShape, c, true, cx, top + 50, 50, time, c);
        if (visible(top + 110, NH))
            drawCenteredWrappedUIText(dst, wrap, d.Name, c, cx, top + 110, w - 20, NH, 22, 9);
        const std::string_view label = data::CorruptionCategoryName(d.Category);
        const double labelTop = top + 110 + NH + 8;
        const double ls = ui::FitUIFontSize(label, w - 20, 18, 8);
        if (visible(labelTop, L))
            ui::drawUITextTwinned(dst, label, white, double(int(x + (w - ui::MeasureText(label, ls).first) / 2)),
                                  double(int(labelTop)), ls);
        const double effectTop = labelTop + 20 + L;
        if (visible(effectTop, L)) ui::drawUITextTwinned(dst, "EFFECT", cyanC, tx, double(int(effectTop)), 18);
        double cur = effectTop + 5 + L;
        splitWords(wrap.words, d.Description);
        // Only the first n entries of wrap.lines belong to this text; later ones may be left from
        // a longer wrap. The name drawn above uses the same scratch, so these lines must be used
        // before anything else wraps.
        const size_t n = wrapWordsInto(wrap.lines, wrap.buf, wrap.words, w - 20, 17);
        for (size_t i = 0; i < n; ++i) {
            if (visible(cur, L - 2)) ui::drawUITextTwinned(dst, wrap.lines[i], white, tx, double(int(cur)), 17);
            cur += L - 2;
        }
        cur += 15;
        if (visible(cur, L)) ui::drawUITextTwinned(dst, "DEPTH SCALING", cyanC, tx, double(int(cur)), 18);
        cur += 5 + L;
        static constexpr std::string_view depths[] = {"Mild:", "Moderate:", "Wild:"};
        // The weights' column starts after the widest label, at its fixed offset where the labels fit.
        double weightX = 130;
        // The offset counts from x, so it includes the left inset of 10 plus a gap of 12. Labels
        // up to 108 wide keep the column at 130; one 120 wide moves it to 142. The loop's d hides
        // the effect only within this statement.
        for (std::string_view d : depths) weightX = std::max(weightX, tx - x + ui::MeasureText(d, 17).first + 12);
        for (size_t i = 0; i < 3; ++i) {
            if (visible(cur, L)) {
                ui::drawUITextTwinned(dst, depths[i], white, tx, double(int(cur)), 17);
                // The buffer is shared, so it is reset for each row before the number is appended.
                std::string& v = statBuf[0];
                v = "Weight ";
                appendFixed(v, d.Weight[i], 0);
                ui::drawUITextTwinned(dst, v, white, double(int(x + weightX)), double(int(cur)), 17);
            }
            cur += L;
        }
        end = cur;
    }
    // Adding the offset back makes the limit independent of the current scroll. With bottom at
    // 400, an offset of 50 and end at 420, the limit is 70; content that fits gives 0.
    g.glossaryDetailMaxScroll = std::max(0.0, end + g.glossaryDetailScrollOffset - bottom);
}

}  // namespace hw::stageselect
