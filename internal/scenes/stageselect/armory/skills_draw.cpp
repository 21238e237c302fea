/*
 * Paints one frame of the skill panel from back to front: the dimmed screen, the panel, the stats
 * bar, the traces, the thirteen nodes, the popup, the preview bar and the back button. draw
 * fetches the laid-out tree first and sets the hovered node, and the helpers take positions from
 * that layout and colours and wording from nodeState. Stat figures are worked out afresh at each
 * call: owned skill ids and the firing mode go into calculateAllSkillBonuses, and
 * skillChipValuesOf or the tower's base stats turn the totals into shown values. The helpers share
 * textBuf, so a text has to be measured and drawn before the next one is built.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/progression_controls.hpp"
#include "internal/scenes/stageselect/armory/skills_page.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/utf8util.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// gain marks raised values and loss lowered ones; unlitTrace is for a trace whose starting node is
// not owned.
constexpr RGBA gain{80, 255, 120, 255}, loss{255, 160, 60, 255}, unlitTrace{30, 40, 55, 70};
// A locked node's tag, description and status: white at the least alpha
// that still reads at 2:1 on the locked face (35, 40 and 50 read under it).
constexpr int lockedAlpha = 58;
// An open node's STAT tag: white at the least alpha that reads at 3:1 on the
// open faces, a selected one's too (80 reads under it).
constexpr int statTagAlpha = 104;
constexpr RGBA pathColors[4] = {{255, 80, 80, 255}, {0, 200, 255, 255}, {80, 255, 120, 255}, {255, 255, 0, 255}};

// An index outside 0 to 2 gets the fourth colour. The layout gives the ultimate node and the
// traces that join it index -1, so they come out yellow.
RGBA pathColor(int idx) { return idx >= 0 && idx < 3 ? pathColors[idx] : pathColors[3]; }
// The clamp comes before the narrowing to a byte, which would otherwise wrap: an alpha of 300
// gives 255 here, not 44.
RGBA skillsDrawAlpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }

// Callers place their contents inside the returned rectangle, not the one they passed in. Only the
// popup asks for another elevation than the raised default.
ui::SurfaceRect skillsDrawSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, RGBA face,
                        uint8_t trim, double depth, uint8_t state, double time, uint8_t elevation = ui::SurfaceRaised) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.AccentSide = trim, st.Depth = depth, st.State = state, st.Time = time;
    st.Elevation = elevation;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

std::string_view typeTag(data::SkillType t) {
    switch (t) {
    case data::SkillType::Ability: return "ABILITY";
    case data::SkillType::FiringMode: return "MODE";
    default: return "STAT";
    }
}
RGBA typeColor(data::SkillType t) {
    switch (t) {
    case data::SkillType::Ability: return {0, 200, 255, 255};
    case data::SkillType::FiringMode: return {255, 80, 255, 255};
    default: return {100, 100, 120, 255};
    }
}

// Drops whole characters from the end while the text is wider than w; never
// below three characters.
void fitName(std::string& s, double w, double size) {
    while (ui::runeCount(s) > 3 && ui::MeasureText(s, size).first > w) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so that the cut
        // never leaves half a character: for a final C3 A9 it moves from A9 to C3 and drops both.
        size_t i = s.size() - 1;
        while (i > 0 && (uint8_t(s[i]) & 0xC0) == 0x80) --i;
        s.resize(i);
    }
}

}  // namespace

// Needs a tower definition and a laid-out tree; without either the screen is still dimmed, but
// nothing more is drawn. The order of the calls below is the stacking order.
void skillsPage::draw(drovik::Image* dst, hubServices& hub) {
    const double time = hub.clock();
    double W = screenW(), H = screenH();
    ui::ReadableRect all{0, 0, W, H};
    ui::FlushReadableRegions(dst, std::span(&all, 1));
    shapes::DrawRect(dst, {0, 0, 0, 180}, 0, 0, W, H);
    const data::TowerDef* def = data::GetTower(st.tower);
    const skillTreeLayout* lp = currentTree();
    if (def == nullptr || lp == nullptr) return;
    const skillTreeLayout& l = *lp;
    auto [mx, my] = hub.cursor();
    // Stored before any node is drawn, because the node loop and the popup choice below read it in
    // this same frame.
    st.hoveredNode = hitTestNode(l, mx, my);
    RGBA tc = toRGBA(def->Color);
    skillsDrawSurface(dst, l.PanelX, l.PanelY, l.PanelW, l.PanelH, tc, {10, 15, 25, 230}, ui::AccentTop, 4, ui::StateIdle, time);

    bool c = l.IsPhone;
    double r = l.PanelY + 12;
    shapes::DrawCachedGlowShape(dst, int(def->Shape), tc, l.PanelX + 30, r + (c ? 14 : 18), c ? 14 : 18, 0,
                                toRGBA(def->GlowColor));
    ui::DrawVaveText(dst, def->Name, tc, l.PanelX + 55, r + 5, c ? 14 : 20, 1.5);
    if (hub.save() != nullptr) {
        // The amount is right-aligned 30 px inside the panel, so its measured width sets x, and
        // the icon is placed to the left of that. Without a save there is no amount to show.
        textBuf.clear();
        appendFixed(textBuf, double(hub.save()->GetCrystals()), 0);
        double x = l.PanelX + l.PanelW - 30 - ui::MeasureVaveText(textBuf, 14);
        ui::DrawCrystalIconAlpha(dst, 255, x - 16, r + 12, 7);
        ui::DrawVaveText(dst, textBuf, {185, 240, 255, 255}, x, r + 6, 14, 1.5);
    }
    drawStatsBar(dst, hub, l, *def);
    static constexpr std::string_view labels[3] = {"DAMAGE", "UTILITY", "SPEED"};
    for (int p = 0; p < 3; ++p) {
        // Node p * 4 is the first tier of path p (0, 4 and 8), so each label is centred over its
        // own column.
        const auto& n = l.Nodes[size_t(p * 4)];
        double tw = ui::MeasureVaveText(labels[p], 14);
        ui::DrawVaveText(dst, labels[p], skillsDrawAlpha(pathColor(p), 200), n.X + n.W / 2 - tw / 2, l.PathLabelY, 14, 1.5);
    }
    // Traces go down before the nodes, so that the cards are painted over the line ends.
    drawCircuitTraces(dst, hub, l);
    for (int i = 0; i < 13; ++i) drawNode(dst, hub, i, i == st.selectedNode, i == st.hoveredNode);
    // A selected node takes the popup from a hovered one. The popup follows the node loop so that
    // it lies over the neighbouring cards.
    int popup = st.selectedNode >= 0 ? st.selectedNode : st.hoveredNode;
    if (popup >= 0 && popup <= 12) drawDetailPopup(dst, hub, l, *def, popup);
    drawPreviewBar(dst, hub, l, *def);

    UIRect b = backButton(l);
    bool hov = ui::IsHovered(b.X, b.Y, b.W, b.H);
    drawProgressionControl(dst, time, {0, 255, 255, uint8_t(hov ? 255 : 100)}, {30, 35, 48, 200}, b, 14,
                           progressionSurfaceState(hub.leftDown(), true, false, false, false, hov),
                           c ? "BACK" : "[ESC] BACK", hov ? white : cyan);
}

// Shows the tower's stats with the owned skills applied, in the active firing mode. Without a save
// the mode is empty.
void skillsPage::drawStatsBar(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l, const data::TowerDef& def) {
    const double time = hub.clock();
    // The wide form is broader than the tree area: from PanelX + 14 a width of PanelW - 20 ends 6
    // px inside the panel, while the phone form ends 14 px inside.
    auto in = skillsDrawSurface(dst, l.TreeAreaX, l.StatsBarY, l.IsPhone ? l.TreeAreaW : l.PanelW - 20, l.StatsBarH,
                      toRGBA(def.Color), {15, 20, 30, 200}, ui::AccentLeft, 3, ui::StateIdle, time);
    std::string_view mode = hub.save() != nullptr ? std::string_view(of(hub, st.tower).mode) : "";
    skillBonusTotals t = calculateAllSkillBonuses(ownedIDs(hub, st.tower), mode);
    double size = l.IsPhone ? 11 : 13;
    // The text's top is cut to a whole pixel after centring, and right holds back 4 px at the end
    // of the bar.
    double x = in.X + 8, y = std::trunc(in.Y + (in.H - size) / 2), right = in.X + in.W - 4;
    const skillChipValues v = skillChipValuesOf(def, t);
    // show drops a chip that has nothing to say; green paints its value in the gain colour.
    struct chip {
        std::string_view label;
        double value;
        int decimals;
        bool show, green;
        std::string_view suffix;
    };
    // Multipliers count as a bonus only above 1.001, so a rounding error around 1 does not colour
    // or show a chip. Fractions become percentages here: a SlowAmountMult of 1.2 reads as 20%, a
    // CritChance of 0.05 as 5%. The order matters, since a narrow bar loses chips from the end.
    const chip chips[] = {
        {"DMG:", v.Damage, 0, true, t.DamageMult > 1.001, ""},
        {"RNG:", v.Range, 0, true, t.RangeMult > 1.001, ""},
        {"RATE:", v.FireRate, 1, true, t.FireRateMult > 1.001, ""},
        {"DPS:", v.DPS, 0, true, false, ""},
        {"PRC:", double(t.Pierce), 0, t.Pierce > 0, true, ""},
        {"CRIT:", 100 * t.CritChance, 0, t.CritChance > 0, true, "%"},
        {"SLOW:", 100 * (t.SlowAmountMult - 1), 0, t.SlowAmountMult > 1.001, true, "%"},
        {"AP:", 100 * t.ArmorPiercing, 0, t.ArmorPiercing > 0, true, "%"},
    };
    for (const chip& ch : chips) {
        if (!ch.show) continue;
        textBuf.clear();
        appendFixed(textBuf, ch.value, ch.decimals);
        textBuf += ch.suffix;
        double lw = ui::MeasureText(ch.label, size).first, vw = ui::MeasureText(textBuf, size).first;
        // The first chip that does not fit ends the row, even if a later one is narrower, so the
        // chips shown are an unbroken run from the start of the list. The sum is label, 3 px,
        // value and 12 px of spacing.
        if (x + lw + 3 + vw + 12 > right) break;
        ui::drawUITextTwinned(dst, ch.label, skillsDrawAlpha(white, 150), x, y, size);
        ui::drawUITextTwinned(dst, textBuf, ch.green ? gain : white, x + lw + 3, y, size);
        x += lw + 3 + vw + 12;
        // x already stands at the next chip, so x - 6 puts the divider in the middle of the 12 px
        // gap.
        shapes::DrawLine(dst, skillsDrawAlpha(cyan, 40), x - 6, in.Y + 4, x - 6, in.Y + in.H - 4, 1);
    }
}

// Lights each trace by the ownership of the two nodes it joins, so the lit lines show how far a
// path has been bought.
void skillsPage::drawCircuitTraces(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l) {
    int states[13];
    // Each state is asked for once per frame and then looked up, because several traces share a
    // node.
    for (int i = 0; i < 13; ++i) states[i] = nodeState(hub, i);
    for (const traceLine& t : l.Traces) {
        bool from = states[t.FromNode] == 3, to = states[t.ToNode] == 3;
        RGBA pc = pathColor(t.PathIdx);
        // Three looks: dim when the start is not owned, a wide faint line under a bright one when
        // both ends are, and a single half-bright line when only the start is. The ultimate's last
        // trace has the same node at both ends, so it is either dim or fully lit.
        if (!from) {
            shapes::DrawLine(dst, unlitTrace, t.X1, t.Y1, t.X2, t.Y2, 2);
        } else if (to) {
            shapes::DrawLine(dst, skillsDrawAlpha(pc, 60), t.X1, t.Y1, t.X2, t.Y2, 5);
            shapes::DrawLine(dst, skillsDrawAlpha(pc, 200), t.X1, t.Y1, t.X2, t.Y2, 2);
        } else {
            shapes::DrawLine(dst, skillsDrawAlpha(pc, 100), t.X1, t.Y1, t.X2, t.Y2, 2);
        }
    }
}

void skillsPage::drawNode(drovik::Image* dst, hubServices& hub, int node, bool selected, bool hovered) {
    const double time = hub.clock();
    const skillNodeLayout& n = st.tree->Nodes[size_t(node)];
    int s = nodeState(hub, node);
    RGBA P = pathColor(n.PathIdx);
    std::string_view target = hub.tutorialTargetSkill();
    double g = ui::GlowPulse(time, 3);
    RGBA accent, face;
    switch (s) {
    case 0: accent = {50, 55, 70, 80}, face = {20, 24, 35, 200}; break;
    case 1: accent = skillsDrawAlpha(P, 70), face = {25, 30, 45, 230}; break;
    case 2: {
        // With no tutorial target every affordable node pulses. With one, only that node pulses,
        // and more brightly, while the other affordable ones stay at a flat 60. At g = 0.5 the two
        // pulses give 170 and 217.
        int a = target.empty() ? int(120 + 100 * g) : n.SkillID == target ? int(180 + 75 * g) : 60;
        accent = skillsDrawAlpha(P, a), face = {30, 38, 55, 240};
        break;
    }
    default: accent = P, face = divided(P, 3, 240); break;
    }
    // Selection overrides the state's accent, so even a locked node shows its full path colour
    // while selected.
    if (selected) accent = P;
    uint8_t state = progressionSurfaceState(hub.leftDown(), s == 2 || s == 3, s == 0, s == 3, selected, hovered);
    uint8_t trim = n.IsUltimate ? ui::AccentTop : n.IsMode ? ui::AccentLeft : ui::AccentBottom;
    auto in = skillsDrawSurface(dst, n.X, n.Y, n.W, n.H, accent, face, trim, 4, state, time);
    if (selected && s <= 1) ui::DrawFocusFrame(dst, P, in.X, in.Y, in.W, in.H, time);
    const data::SkillDef* def = data::GetSkillDef(n.SkillID);
    // A node whose skill has no definition keeps its empty card and gets no text.
    if (def == nullptr) return;
    bool locked = s == 0;
    // A locked node's lines are read as locked ones, just bright enough for that.
    const ui::LayoutMutedText lockedLines(locked);
    textBuf.assign(def->Name);
    // The 56 px kept back are 8 before the name and 48 at the right, where the type tag stands on
    // the same line. The name is copied into textBuf first because fitName shortens its argument
    // in place.
    fitName(textBuf, in.W - 56, 16);
    ui::drawUITextTwinned(dst, textBuf, skillsDrawAlpha(white, locked ? 70 : 255), in.X + 8, in.Y + 8, 16);
    // typeTag answers STAT for whatever it does not know, so a type outside 0 to 2 is stopped here
    // and gets no tag.
    if (int(def->Type) >= 0 && int(def->Type) <= 2) {
        std::string_view tag = typeTag(def->Type);
        RGBA tcol = locked ? skillsDrawAlpha(white, lockedAlpha)
                    : def->Type == data::SkillType::StatBoost ? skillsDrawAlpha(white, statTagAlpha)
                                                              : skillsDrawAlpha(typeColor(def->Type), 160);
        ui::drawUITextTwinned(dst, tag, tcol, in.X + in.W - 8 - ui::MeasureText(tag, 14).first, in.Y + 9, 14);
    }
    // Above 100 % the description stands below the name by what the name's
    // line grows, and the foot line rises by what its own grows.
    ui::DrawUITextWrapped(dst, def->Description, skillsDrawAlpha(white, locked ? lockedAlpha : 150), in.X + 8,
                          in.Y + 29 + ui::TextGrowth(16), in.W - 16, 13);
    // The clear is needed by state 1, which only appends; the other states assign the text anew.
    textBuf.clear();
    RGBA sc;
    bool modeActive = false;
    switch (s) {
    case 0:
        // The ultimate is asked about before the tier, as it has its own wording. Otherwise the
        // line names the tier below: tier 3 reads REQUIRES TIER 2, and tier 1, with none below it,
        // just LOCKED.
        if (n.IsUltimate) {
            textBuf = "REQUIRES T4";
        } else if (def->Tier <= 1) {
            textBuf = "LOCKED";
        } else {
            textBuf = "REQUIRES TIER ";
            appendFixed(textBuf, double(def->Tier - 1), 0);
        }
        sc = skillsDrawAlpha(white, lockedAlpha);
        break;
    case 1:
        appendFixed(textBuf, double(def->Cost), 0);
        textBuf += " cr NEEDED";
        sc = {255, 50, 50, 140};
        break;
    case 2:
        // The wording follows the two clicks of a purchase: the first selects the node, the second
        // buys. With a cost of 150 it reads CLICK TO SELECT - 150 cr, then CLICK TO PURCHASE 150
        // cr.
        textBuf = selected ? "CLICK TO PURCHASE " : "CLICK TO SELECT - ";
        appendFixed(textBuf, double(def->Cost), 0);
        textBuf += " cr";
        sc = {50, 255, 50, 200};
        break;
    default:
        textBuf = selected ? "CLICK TO REFUND" : "OWNED";
        // For an owned mode node this replaces the text just set, and an active mode is named as
        // such whether the node is selected or not. Without a save the plain owned wording stays.
        if (n.IsMode && hub.save() != nullptr) {
            modeActive = of(hub, st.tower).mode == def->ModeID;
            textBuf = modeActive ? "MODE ACTIVE" : selected ? "CLICK TO ACTIVATE MODE" : "CLICK FOR MODE";
        }
        sc = skillsDrawAlpha(P, 180);
        break;
    }
    ui::drawUITextTwinned(dst, textBuf, sc, in.X + 8, in.Y + in.H - 21 - ui::TextGrowth(13), 13);
    // With 64 sides the polygon reads as a round dot, in the corner of the card whose mode is
    // active.
    if (modeActive) shapes::DrawFilledPolygon(dst, P, in.X + in.W - 10, in.Y + in.H - 10, 5, 64, 0);
}

// Writes one row such as DMG: 20.0 TO 23.0, moving x on by the measured width of each piece. The
// new value is orange only when it is lower than the old. The result is the row's height, 14 at
// size 11.
double skillsPage::drawStatDiff(drovik::Image* dst, std::string_view label, double x, double y, double size,
                           double before, double after) {
    textBuf.assign(label);
    textBuf += ":";
    ui::drawUITextTwinned(dst, textBuf, skillsDrawAlpha(white, 150), x, y, size);
    x += ui::MeasureText(textBuf, size).first + 4;
    textBuf.clear();
    appendFixed(textBuf, before, 1);
    ui::drawUITextTwinned(dst, textBuf, white, x, y, size);
    x += ui::MeasureText(textBuf, size).first;
    ui::drawUITextTwinned(dst, " TO ", skillsDrawAlpha(white, 100), x, y, size);
    x += ui::MeasureText(" TO ", size).first;
    textBuf.clear();
    appendFixed(textBuf, after, 1);
    ui::drawUITextTwinned(dst, textBuf, after >= before ? gain : loss, x, y, size);
    return size + 3;
}

// Places a box 200 px high beside the node, then fills it downwards: name, type badge,
// description, stat changes or mode, and the action line.
void skillsPage::drawDetailPopup(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l, const data::TowerDef& td,
                                 int node) {
    const double time = hub.clock();
    const skillNodeLayout& n = l.Nodes[size_t(node)];
    const data::SkillDef* def = data::GetSkillDef(n.SkillID);
    if (def == nullptr) return;
    RGBA P = pathColor(n.PathIdx);
    double x = n.X + n.W + 8;
    // Moves the box to the node's left when it would come within 10 px of the panel's right edge.
    // On a wide-form screen of 1280 px the third column's card starts at 848 and is 388 wide, so x
    // = 1244 is too far and becomes 848 - 320 - 8 = 520.
    if (x + l.PopupW > l.PanelX + l.PanelW - 10) x = n.X - l.PopupW - 8;
    double y = n.Y;
    // Keeps the box 4 px clear of the preview bar. The limit at the panel's top is applied
    // afterwards and so wins when the two conflict.
    if (y + 200 > l.PreviewBarY - 4) y = l.PreviewBarY - 204;
    y = std::max(y, l.PanelY + 10);
    ui::ReadableRect area{x, y, l.PopupW, 200};
    ui::FlushReadableRegions(dst, std::span(&area, 1));
    auto in = skillsDrawSurface(dst, x, y, l.PopupW, 200, skillsDrawAlpha(P, 140), {10, 14, 22, 240}, ui::AccentTop, 5, ui::StateIdle, time,
                      ui::SurfaceFloating);
    double ns = l.IsPhone ? 16 : 18;
    ui::drawUITextTwinned(dst, def->Name, white, in.X + 10, in.Y + 10, ns);
    double by = in.Y + 10 + ui::TextHeight(ns) + 6;
    std::string_view tag = typeTag(def->Type);
    RGBA tc = typeColor(def->Type);
    double bw = ui::MeasureText(tag, 10).first + 10;
    shapes::DrawRect(dst, {uint8_t(tc.R / 4), uint8_t(tc.G / 4), uint8_t(tc.B / 4), 255}, in.X + 10, by, bw, 14);
    shapes::DrawRectOutline(dst, skillsDrawAlpha(tc, 150), in.X + 10, by, bw, 14, 1);
    ui::drawUITextTwinned(dst, tag, tc, in.X + 15, by + 3, 10);
    // ty is the running top of the next block. The wrapped description adds the height it took, so
    // a longer text pushes everything below it down.
    double ty = by + 20;
    ty += ui::DrawUITextWrapped(dst, def->Description, skillsDrawAlpha(white, 200), in.X + 10, ty, in.W - 20, 12) + 6;
    shapes::DrawLine(dst, skillsDrawAlpha(P, 50), in.X + 10, ty, in.X + in.W - 10, ty, 1);
    ty += 6;
    int s = nodeState(hub, node);
    const auto& v = of(hub, st.tower);
    std::string mode = v.mode;
    // For a skill not owned yet, even a locked one, the totals are worked out twice in the same
    // mode, without and with it, and the difference is listed.
    if (s != 3) {
        skillBonusTotals a = calculateAllSkillBonuses(ownedIDs(hub, st.tower), mode);
        skillBonusTotals b = calculateAllSkillBonuses(ownedWith(hub, st.tower, def->ID), mode);
        const std::pair<double, double> rows[3] = {{a.DamageMult * td.Damage, b.DamageMult * td.Damage},
                                                   {a.RangeMult * td.Range, b.RangeMult * td.Range},
                                                   {a.FireRateMult * td.FireRate, b.FireRateMult * td.FireRate}};
        static constexpr std::string_view names[3] = {"DMG", "RNG", "RATE"};
        for (int i = 0; i < 3; ++i) {
            // An exact comparison is enough: both sides come from the same calculation, so a stat
            // the skill does not touch gives the same number and its row is left out.
            if (rows[i].first == rows[i].second) continue;
            drawStatDiff(dst, names[i], in.X + 10, ty, 11, rows[i].first, rows[i].second);
            ty += 14;
        }
        ty += 4;
    } else if (n.IsMode && hub.save() != nullptr) {
        if (mode == def->ModeID) {
            textBuf = "MODE: ";
            textBuf += modeDisplayName(st.tower, def->ModeID);
        } else {
            textBuf = "MODE: DEFAULT";
        }
        ui::drawUITextTwinned(dst, textBuf, skillsDrawAlpha(P, 180), in.X + 10, ty, 11);
        ty += 14;
    }
    ty += 2;
    textBuf.clear();
    RGBA sc;
    switch (s) {
    case 0:
        if (n.IsUltimate) {
            textBuf = "NEED T4 IN ANY PATH";
        } else if (def->Tier > 1) {
            textBuf = "NEED T";
            appendFixed(textBuf, double(def->Tier - 1), 0);
        } else {
            textBuf = "LOCKED";
        }
        sc = skillsDrawAlpha(white, 60);
        break;
    case 1:
        textBuf = "NEED ";
        appendFixed(textBuf, double(def->Cost), 0);
        textBuf += " CRYSTALS";
        sc = {255, 50, 50, 140};
        break;
    case 2:
        textBuf = "[ENTER] UNLOCK (";
        appendFixed(textBuf, double(def->Cost), 0);
        textBuf += ")";
        sc = {50, 255, 50, 180};
        break;
    default:
        // The sum offered back is the skill's whole cost: 300 reads REFUND +300.
        textBuf = "[ENTER] REFUND +";
        appendFixed(textBuf, double(def->Cost), 0);
        sc = {255, 150, 0, 180};
        break;
    }
    ui::drawUITextTwinned(dst, textBuf, sc, in.X + 10, ty, 11);
}

// Shows the current stats in the upper half, with the selected skill's effect beside them, and the
// firing modes and targeting progress in the lower half.
void skillsPage::drawPreviewBar(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l, const data::TowerDef& def) {
    const double time = hub.clock();
    RGBA tc = toRGBA(def.Color);
    auto in = skillsDrawSurface(dst, l.PanelX + 6, l.PreviewBarY, l.PanelW - 12, l.PreviewBarH, skillsDrawAlpha(tc, 120), {12, 16, 24, 230},
                      ui::AccentLeft, 3, ui::StateIdle, time);
    const auto& v = of(hub, st.tower);
    std::string_view mode = v.mode;
    skillBonusTotals cur = calculateAllSkillBonuses(ownedIDs(hub, st.tower), mode);
    // Starts equal to cur, so without a preview each pair of values is the same and no change is
    // shown.
    skillBonusTotals pre = cur;
    bool preview = false;
    if (st.selectedNode >= 0 && st.selectedNode <= 12) {
        int s = nodeState(hub, st.selectedNode);
        const std::string& id = l.Nodes[size_t(st.selectedNode)].SkillID;
        // Only a node whose turn has come is previewed: a locked or owned one leaves the bar at
        // the current stats, as does a node without a skill.
        if ((s == 1 || s == 2) && !id.empty()) {
            pre = calculateAllSkillBonuses(ownedWith(hub, st.tower, id), mode);
            preview = true;
        }
    }
    double size = l.IsPhone ? 12 : 15;
    double x = in.X + 14, y = in.Y + 12, right = in.X + in.W - 4;
    // Chips with canPreview false leave next at 0, which is never shown, because hasPreview is
    // tested before next is read.
    struct chip {
        std::string_view label;
        double now, next;
        bool show, canPreview;
        int decimals;
    };
    const skillChipValues curV = skillChipValuesOf(def, cur), preV = skillChipValuesOf(def, pre);
    // The rate reads with its decimal, as in the stats bar above: 1.5 is not 2.
    const chip chips[] = {
        {"DMG:", curV.Damage, preV.Damage, true, true, 0},
        {"RNG:", curV.Range, preV.Range, true, true, 0},
        {"RATE:", curV.FireRate, preV.FireRate, true, true, 1},
        {"DPS:", curV.DPS, preV.DPS, true, true, 0},
        {"PRC:", double(cur.Pierce), 0, cur.Pierce >= 1, false, 0},
        {"CRIT:", 100 * cur.CritChance, 0, cur.CritChance > 0, false, 0},
    };
    std::string next;  // the preview value, beside textBuf's current one
    for (const chip& ch : chips) {
        if (!ch.show) continue;
        bool hasPreview = preview && ch.canPreview && ch.next != ch.now;
        textBuf.clear();
        appendFixed(textBuf, ch.now, ch.decimals);
        double lw = ui::MeasureText(ch.label, size).first, vw = ui::MeasureText(textBuf, size).first;
        double need = lw + 3 + vw + 12, nw = 0;
        if (hasPreview) {
            next.clear();
            appendFixed(next, ch.next, ch.decimals);
            nw = ui::MeasureText(next, size).first;
            need += ui::MeasureText(" TO ", size).first + nw + 4;
        }
        if (x + need > right) break;
        double px = x;
        ui::drawUITextTwinned(dst, ch.label, skillsDrawAlpha(white, 150), px, y, size);
        px += lw + 3;
        ui::drawUITextTwinned(dst, textBuf, skillsDrawAlpha(white, hasPreview ? 140 : 255), px, y, size);
        px += vw;
        if (hasPreview) {
            ui::drawUITextTwinned(dst, " TO ", skillsDrawAlpha(white, 80), px, y, size);
            px += ui::MeasureText(" TO ", size).first;
            ui::drawUITextTwinned(dst, next, gain, px, y, size);
            px += nw;
            // A raised stat also gets its difference, at the chip's own number of decimals: damage
            // going from 20 to 23 reads DMG:20 TO 23 (+3).
            if (ch.next > ch.now) {
                textBuf = " (+";
                appendFixed(textBuf, ch.next - ch.now, ch.decimals);
                textBuf += ")";
                ui::drawUITextTwinned(dst, textBuf, gain, px, y, size);
                px += ui::MeasureText(textBuf, size).first;
            }
            px += 4;
        }
        // x goes on from where drawing stopped, so a chip with a change beside it pushes the next
        // one further right. The divider ends above the middle, as the mode row begins just below
        // it.
        x = px + 12;
        shapes::DrawLine(dst, skillsDrawAlpha(cyan, 40), x - 6, in.Y + 4, x - 6, in.Y + in.H / 2 - 2, 1);
    }
    if (!v.modes.empty()) {
        // One chip more than there are modes, because chip 0 is DEFAULT and has no entry in
        // v.modes. Chip i stands for modes[i - 1], and an empty v.mode means that DEFAULT is
        // active.
        modeRowLayout row = previewModeRowLayout(&l, int(v.modes.size()) + 1);
        // row.ok is part of the condition, so a row that found no space draws no chips at all.
        for (int i = 0; row.ok && i <= int(v.modes.size()); ++i) {
            UIRect r = row.chip(i);
            bool hov = ui::IsHovered(r.X, r.Y, r.W, r.H);
            bool active = i == 0 ? v.mode.empty() : v.mode == v.modes[size_t(i - 1)];
            RGBA acc, face, text;
            if (i == 0) {
                acc = active ? RGBA{0, 255, 100, 255} : skillsDrawAlpha(white, 60);
                face = active ? RGBA{0, 51, 20, 200} : RGBA{25, 30, 45, 200};
                text = active ? RGBA{0, 255, 100, 255} : skillsDrawAlpha(white, 140);
            } else {
                acc = active ? tc : skillsDrawAlpha(tc, 60);
                face = active ? divided(tc, 5, 200) : RGBA{25, 30, 45, 200};
                text = active ? tc : skillsDrawAlpha(tc, 140);
            }
            auto ci = skillsDrawSurface(dst, r.X, r.Y, r.W, r.H, acc, face, ui::AccentBottom, 4,
                              progressionSurfaceState(hub.leftDown(), true, false, active, false, hov), time);
            std::string_view label = i == 0 ? "DEFAULT" : modeDisplayName(st.tower, v.modes[size_t(i - 1)]);
            ui::DrawUITextInBoxSized(dst, label, text, ci.X, ci.Y, ci.W, ci.H, row.fontSize);
        }
    }
    if (hub.save() != nullptr) {
        int64_t n = v.investment;
        // Above 100 % the line rises by what it grows, so its bar stays under it.
        double tx = in.X + in.W - 300, ty = in.Y + in.H - 28 - ui::TextGrowth(14);
        if (n >= 300) {
            ui::drawUITextTwinned(dst, "MANUAL TARGETING: UNLOCKED", cyan, tx, ty, 14);
        } else {
            textBuf = "TARGETING: ";
            appendFixed(textBuf, double(n), 0);
            textBuf += "/300";
            ui::drawUITextTwinned(dst, textBuf, white, tx, ty, 14);
            // The count is made a double before dividing, since whole numbers would give 0 right
            // up to 300: 120 fills 0.4 of the well.
            drawProgressWell(dst, time, {40, 40, 40, 200}, {0, 255, 255, 120}, {tx, ty + 16 + ui::TextGrowth(14), 120, 4},
                             std::min(1.0, double(n) / 300));
        }
    }
}

}  // namespace hw::stageselect
