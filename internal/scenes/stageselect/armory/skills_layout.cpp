/*
 * Works out where the skill tree panel and its parts stand, without drawing anything.
 * computeSkillTreeLayout goes from the panel inwards: the bars are fixed first, the cards share
 * the height left between them, and the traces are then taken from the finished cards.
 * previewModeRowLayout and hitTestNode work on such a finished layout, so drawing and pointer
 * tests agree on the same rectangles.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/skills.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {
namespace {

// The order is the column order and gives each node its PathIdx, so it has to match the labels and
// path colours used in drawing.
constexpr std::string_view pathNames[3] = {"damage", "utility", "speed"};

// The phone class, and a tablet that has taken the compact layout.
bool phonePanelInUse() {
    auto c = game::Layout().screenClass;
    return c == game::ScreenClassPhone || (c == game::ScreenClassTablet && stageSelectUsesPhoneLayout());
}

}  // namespace

// Nodes are numbered path * 4 + tier - 1, with the ultimate in a slot of its own; traces and hit
// tests use the same numbers.
skillTreeLayout computeSkillTreeLayout(std::string_view tower) {
    skillTreeLayout l;
    auto& g = game::Layout();
    bool c = stageSelectUsesPhoneLayout();
    l.ScreenW = g.ScreenWidth, l.ScreenH = g.ScreenHeight;
    l.IsPhone = c;
    l.PhonePanel = phonePanelInUse();
    l.PanelRevision = game::CurrentLayoutMetrics().Revision;
    l.UIScale = ui::UIScalePercent();
    double W = double(l.ScreenW), H = double(l.ScreenH);
    if (g.screenClass == game::ScreenClassPhone) {
        UIRect p = game::PanelRect();
        l.PanelX = p.X + 8, l.PanelY = p.Y + 5, l.PanelW = p.W - 16, l.PanelH = p.H - 10;
    } else if (c) {
        l.PanelX = 8, l.PanelY = 5, l.PanelW = W - 16, l.PanelH = H - 10;
    } else {
        l.PanelX = 30, l.PanelY = 20, l.PanelW = W - 60, l.PanelH = H - 40;
    }
    // Above 100 % the stats bar and all under it stand lower by what the
    // tower's name grows over it.
    l.StatsBarY = l.PanelY + (c ? 44 : 54) + std::ceil(ui::VaveTextGrowth(c ? 14 : 20));
    l.StatsBarH = c ? 30 : 34;
    l.TreeAreaX = l.PanelX + 14;
    l.TreeAreaW = l.PanelW - 28;
    l.PreviewBarH = c ? 95 : 120;
    l.PreviewBarY = l.PanelY + l.PanelH - l.PreviewBarH;
    l.PopupW = c ? 260 : 320;
    l.PathLabelY = l.StatsBarY + l.StatsBarH + (c ? 8 : 10);
    l.TreeTopY = l.PathLabelY + (c ? 26 : 30);
    l.ColGap = c ? 10 : 14;
    l.RowGap = c ? 8 : 10;
    l.CardW = (l.TreeAreaW - 2 * l.ColGap) / 3;
    // Five rows share the height: four tiers and the ultimate, with three gaps and one of one and
    // a half. On a 1280 by 720 screen in the wide form, with no text growth, that is (580 - 4 -
    // 148 - 30 - 15) / 5 = 76.6. The floor of 35 wins on a low panel, even if the tree then
    // reaches past the preview bar.
    l.CardH = std::max(35.0, (l.PreviewBarY - 4 - l.TreeTopY - 3 * l.RowGap - 1.5 * l.RowGap) / 5);
    double Wt = 3 * l.CardW + 2 * l.ColGap, Xt = l.TreeAreaX + (l.TreeAreaW - Wt) / 2;

    const data::SkillList& skills = data::GetSkillsForTower(tower);
    auto find = [&](std::string_view path, int64_t tier) -> const data::SkillDef* {
        for (const data::SkillDef* s : skills) {
            if (s->Path == path && s->Tier == tier) return s;
        }
        return nullptr;
    };
    for (int p = 0; p < 3; ++p) {
        for (int t = 1; t <= 4; ++t) {
            auto& n = l.Nodes[size_t(p * 4 + t - 1)];
            n.X = Xt + p * (l.CardW + l.ColGap);
            n.Y = l.TreeTopY + (t - 1) * (l.CardH + l.RowGap);
            n.W = l.CardW, n.H = l.CardH;
            n.PathIdx = p, n.Tier = t, n.Path = pathNames[p];
            // A tier without a skill keeps its place in the grid; only its SkillID is not set.
            if (const auto* s = find(n.Path, t)) n.SkillID = s->ID, n.IsMode = s->IsAlternateMode;
        }
    }
    auto& u = l.Nodes[skillUltimateNode];
    u.W = std::min(1.2 * l.CardW, 0.6 * Wt);
    u.X = Xt + (Wt - u.W) / 2;
    // Takes back the gap after the fourth row and puts one and a half in its place.
    u.Y = l.TreeTopY + 4 * (l.CardH + l.RowGap) - l.RowGap + 1.5 * l.RowGap;
    u.H = l.CardH;
    u.PathIdx = -1, u.Tier = 5, u.Path = "ultimate", u.IsUltimate = true;
    if (const auto* s = find("ultimate", 5)) u.SkillID = s->ID;

    l.Traces.reserve(16);
    for (int p = 0; p < 3; ++p) {
        for (int m = 0; m < 3; ++m) {
            const auto &a = l.Nodes[size_t(p * 4 + m)], &b = l.Nodes[size_t(p * 4 + m + 1)];
            l.Traces.push_back({a.X + a.W / 2, a.Y + a.H, b.X + b.W / 2, b.Y, p, p * 4 + m, p * 4 + m + 1});
        }
    }
    // Yb is halfway between the fourth row and the ultimate. Each column drops to it and runs to
    // the centre, lit by its own fourth tier, and one stem goes on down.
    double Yb = (l.Nodes[3].Y + l.Nodes[3].H + u.Y) / 2, Xu = u.X + u.W / 2;
    for (int p = 0; p < 3; ++p) {
        const auto& a = l.Nodes[size_t(p * 4 + 3)];
        double x = a.X + a.W / 2;
        l.Traces.push_back({x, a.Y + a.H, x, Yb, -1, p * 4 + 3, skillUltimateNode});
        l.Traces.push_back({x, Yb, Xu, Yb, -1, p * 4 + 3, skillUltimateNode});
    }
    l.Traces.push_back({Xu, Yb, Xu, u.Y, -1, skillUltimateNode, skillUltimateNode});
    return l;
}

// ok is set only at the end, so callers must test it before using the row.
modeRowLayout previewModeRowLayout(const skillTreeLayout* l, int n) {
    modeRowLayout r;
    if (l == nullptr || n <= 0) return r;
    r.y = l->PreviewBarY + l->PreviewBarH / 2 + 2;
    r.h = l->PreviewBarH / 2 - 8;
    double w0 = l->IsPhone ? 110 : 150, narrow = l->IsPhone ? 4 : 6;
    r.gap = l->IsPhone ? 8 : 10;
    r.fontSize = l->IsPhone ? 12 : 14;
    double A = l->PanelW - 12, e = (A - r.gap * (n - 1)) / n;
    if (e <= 0 || r.h <= 0) return r;
    r.w = std::min(w0, e);
    // Crowded chips trade gap for width. In the phone form with A = 600 and seven chips, 78.9 px
    // is under 84, so the gap goes from 8 to 4 and the width to 82.3, with text at 12.
    if (r.w < 84) {
        double e2 = (A - narrow * (n - 1)) / n;
        if (r.w < e2) r.gap = narrow, r.w = e2;
    }
    if (r.w < 76) {
        r.fontSize = 11;
    } else if (r.w < 96) {
        r.fontSize = 12;
    }
    r.x = l->PanelX + 6 + (A - (n * r.w + r.gap * (n - 1))) / 2;
    r.ok = true;
    return r;
}

int hitTestNode(const skillTreeLayout& l, double x, double y) {
    for (int i = 0; i < 13; ++i) {
        const auto& n = l.Nodes[size_t(i)];
        // Written as a negation so that a width or height that is not a number is skipped too.
        // Edges count as inside, and the lowest index wins.
        if (!(n.W > 0) || !(n.H > 0)) continue;
        if (x >= n.X && x <= n.X + n.W && y >= n.Y && y <= n.Y + n.H) return i;
    }
    return -1;
}

}  // namespace hw::stageselect
