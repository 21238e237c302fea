/*
 * Lays out and draws the desktop preview of the selected tower: status, description, DPS and
 * synergies in a left column, with a live demo above the stats and the skills button on the right.
 * The boxes come from one layout function, which the drawing and the button both call, so a size
 * changed there moves them together. The DPS figures include the owned skills, while the stats row
 * shows the tower's base values. The demo is created and advanced by its own update, apart from
 * the drawing. The drawing reuses the same text buffers from line to line, so each text must be
 * drawn before the next one is built.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/ariadraw/tower_preview_draw.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/scenes/stageselect/armory/towers_page.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA towerPreviewRule{100, 150, 200, 120};

void neonBox(drovik::Image* dst, const UIRect& r) {
    shapes::DrawRect(dst, {30, 40, 50, 180}, r.X, r.Y, r.W, r.H);
    shapes::DrawRectOutline(dst, {100, 200, 255, 150}, r.X, r.Y, r.W, r.H, 1);
}

void towerPreviewText(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(x), std::trunc(y), size);
}

// The left column's small lines grow with the UI scale from what they read
// at 100 % in this window; each box grows by what its lines grow, the
// synergies box below giving up the room.
double leftSize(double size) { return ui::ReadableBaseSize(size); }
double leftGrowth(double size) { return ui::TextGrowth(leftSize(size)); }
// A synergy row's description sits under its grown label, and the rows part
// by what both lines grew.
double synergyDetailOffset() { return std::max(16.0, ui::TextHeight(leftSize(10))); }
// The 4 is the gap left under a description before the next label. synergyRows divides by this
// pitch, so the row count follows the spacing that is drawn.
double synergyPitch() { return std::max(34.0, synergyDetailOffset() + ui::TextHeight(leftSize(9)) + 4); }

}  // namespace

// Above 100 % the heading's two lines take boxes that hold them at their
// sizes; what each box grows past its 20 moves everything under it down.
double previewTitleGrowth(double size) {
    // The 4 is spare room around the line and 20 the box's usual height, so a text height of 22
    // grows the box by 6. The test on TextGrowth keeps the layout unchanged at 100 % even if the
    // text height alone would ask for more.
    return ui::TextGrowth(size) > 0 ? std::max(0.0, ui::TextHeight(size) + 4 - 20) : 0;
}

// delete needs the host's complete type, which this code has.
void towersPage::demoDeleter::operator()(gameplay::ariadraw::towerPreviewHost* h) const { delete h; }

// The tower affects just how the left column shares out its height. The right side comes out the
// same without one, which is why desktopSkillsButton can leave it out.
towersPage::previewLayout towersPage::desktopPreviewLayout(hubServices& hub, std::string_view tower) {
    previewLayout t;
    const UIRect P = hub.previewPane(listWidth());
    bool tablet = isTablet();
    double g = tablet ? 16 : 20;
    t.Panel = P;
    // drawPreviewPanel adds the same two growths to its title boxes, so the sizes 18 and 16 must
    // stay equal in both places.
    t.HeaderHeight = 54 + previewTitleGrowth(18) + previewTitleGrowth(16);
    t.ContentX = P.X + 18, t.ContentY = P.Y + t.HeaderHeight, t.ContentW = P.W - 36, t.Gap = g;
    // The left column takes 31% of the content width within limits: off a tablet, 1000 gives 310,
    // while 1200 would give 372 and is held to 360.
    double L = std::clamp(0.31 * t.ContentW, tablet ? 280.0 : 300.0, tablet ? 320.0 : 360.0);
    double C = P.H - 18 - t.HeaderHeight;
    t.Left = {t.ContentX, t.ContentY, L, C};
    // The status box holds its synergies line below the status line: where
    // the text grows it grows by as much, and the boxes below move down.
    const double sh =
        std::max(72.0, std::max(54.0, 36 + leftGrowth(12) + ui::TextHeight(14)) + ui::TextHeight(leftSize(10)) + 6);
    t.Status = {t.ContentX, t.ContentY, L, sh};
    // The loadout box grows by its heading's growth and its description's, by
    // the lines the description draws (at most 4), never below its 100 % height.
    // The DPS box also grows by its tallest figure's growth, so the figures keep
    // their room above the bottom rule.
    double v = 92 + leftGrowth(12) + 4 * leftGrowth(11);
    // Without growth the box stays at 92 and the description is not measured. With growth but no
    // known tower, the estimate above stands, which allows for four full lines.
    if (leftGrowth(11) > 0) {
        const data::TowerDef* def = tower.empty() ? nullptr : data::GetTower(tower);
        if (def != nullptr) {
            // As deep as the lines it draws under the grown heading, with
            // the 100 % box's room below the last.
            const auto lay = ui::getWrappedTextLayout(def->Description, L - 24, leftSize(11));
            const double lines = double(std::min<size_t>(lay.lines.size(), 4));
            // The last term is the 5.2 units left under four lines in the 92 box. With a heading
            // growth of 2 and a line height of 16, four lines need 105.2, while two need 73.2 and
            // so stay at 92.
            v = std::max(92.0, 34 + leftGrowth(12) + lines * lay.lineHeight + (92 - 34 - 4 * 1.2 * 11));
        }
    }
    double u = 104 + leftGrowth(12) + leftGrowth(10) + leftGrowth(9) + ui::TextGrowth(16);
    double tt = C - sh - v - u - 3 * g;
    // In a short panel the synergies box takes up to 20 from the loadout box and then up to 18
    // from the DPS box to reach 126. With tt at 100 it gets 20 and 6 and ends at 126; with 80 it
    // gets all 38 and ends at 118.
    if (tt < 126) {
        double s = 126 - tt, fromV = std::min(20.0, s);
        v -= fromV;
        u -= std::min(18.0, s - fromV);
        tt = C - sh - v - u - 3 * g;
    }
    t.Loadout = {t.ContentX, t.ContentY + sh + g, L, v};
    t.DPS = {t.ContentX, t.Loadout.Y + v + g, L, u};
    t.Synergies = {t.ContentX, t.DPS.Y + u + g, L, tt};
    // On a tablet the bottom row grows with the touch size, so that the skills button has room
    // under the box's upper part. The demo above takes the height that is left, but at least 260.
    double F = tablet ? std::max(68.0, 48 + minTouch()) : 68;
    double R = t.ContentX + L + g, RW = t.ContentW - L - g, D = std::max(260.0, C - F - g);
    double A = std::max(180.0, 0.32 * RW);
    t.Demo = {R, t.ContentY, RW, D};
    t.Stats = {R, t.ContentY + D + g, RW - A - g, F};
    t.Skills = {R + (RW - A - g) + g, t.ContentY + D + g, A, F};
    return t;
}

// Sits 12 in from the sides and bottom of the skills box. drawPreviewPanel draws the button at
// this same rect.
UIRect towersPage::desktopSkillsButton(hubServices& hub) {
    UIRect S = desktopPreviewLayout(hub).Skills;
    double b = isTablet() ? std::max(40.0, minTouch()) : 40;
    return {S.X + 12, S.Y + S.H - b - 12, S.W - 24, b};
}

towersPage::dpsProfile towersPage::dpsStats(hubServices& hub, std::string_view tower, const data::TowerDef& def) {
    dpsProfile p;
    p.HitDamage = def.Damage, p.FireRate = def.FireRate;
    // The base figures are set first, so without a store the profile already stands with its
    // current and base DPS equal.
    p.BaseDPS = p.DPS = def.Damage * def.FireRate;
    if (def.Cost > 0) p.DPSPerCost = p.DPS / double(def.Cost);
    if (progressionOf(hub) == nullptr) return p;
    const auto& v = hub.towerSkills(tower);
    skillBonusTotals t = calculateAllSkillBonuses(v.owned, v.mode);
    p.HitDamage = t.DamageMult * def.Damage;
    p.FireRate = t.FireRateMult * def.FireRate;
    double m = 1;
    if (t.BurstCount > 1) {
        m = t.burstFactor();
        p.BurstCount = t.BurstCount, p.BurstTotal = m;
        // HitDamage becomes the damage of one shot, so DPS below starts again from the full hit,
        // as m already holds the share. With damage 10, rate 2 and 3 shots at 0.5, a hit is 5 and
        // the DPS is 10 * 2 * 1.5 = 30.
        p.HitDamage *= t.burstHitShare();
    }
    p.DPS = t.DamageMult * def.Damage * p.FireRate * m;
    if (def.Cost > 0) p.DPSPerCost = p.DPS / double(def.Cost);
    // Poison is kept beside the DPS and is not added to it.
    if (def.PoisonDamage > 0) {
        p.PoisonDPS = t.PoisonDamageMult * def.PoisonDamage;
        p.PoisonDuration = t.PoisonDurationMult * def.PoisonDuration;
    }
    return p;
}

// Names the synergy with its partners, as in "Name (A, B)". The tower itself and unknown ids are
// left out, and with no partner left the brackets go too.
std::string towerPreviewSynergyLabel(std::string_view tower, const data::SynergyDef& s) {
    std::string names;
    for (const auto& id : s.TowerTypes) {
        if (id == tower) continue;
        const data::TowerDef* d = data::GetTower(id);
        if (d == nullptr) continue;
        if (!names.empty()) names += ", ";
        names += d->Name;
    }
    return names.empty() ? s.Name : s.Name + " (" + names + ")";
}

// Prefers the effect line that starts with this tower's name and drops that prefix, so "Frost:
// +10% range" reads "+10% range" for a tower named Frost. If no line matches, the first one stands
// in; if there are none, the radius does.
std::string towerPreviewSynergyDescription(std::string_view tower, const data::SynergyDef& s) {
    auto lines = data::SynergyEffectLines(s);
    if (lines.empty()) {
        std::string out = "Active within ";
        appendFixed(out, s.Radius, 0);
        return out + " range";
    }
    const data::TowerDef* d = data::GetTower(tower);
    if (d == nullptr) return lines.front();
    std::string prefix = d->Name + ": ";
    for (const auto& l : lines) {
        if (l.starts_with(prefix)) return l.substr(prefix.size());
    }
    return lines.front();
}

// The host is made on the first call, so before that drawPreviewPanel finds none and draws a plain
// box. The rect is passed on each tick, so the demo follows a changed layout.
void towersPage::updateDemo(std::string_view tower, const UIRect& box) {
    if (!towerDemo) towerDemo.reset(new gameplay::ariadraw::towerPreviewHost(demoClock));
    towerDemo->tick(tower, {box.X, box.Y, box.W, box.H});
}

void towersPage::drawPreviewPanel(drovik::Image* dst, hubServices& hub) {
    const auto& towers = visibleTowers(hub);
    const double time = hub.clock();
    if (stageSelectUsesPhoneLayout() || selectedTower < 0 || selectedTower >= int(towers.size())) return;
    std::string_view id = towers[size_t(selectedTower)];
    const data::TowerDef* def = data::GetTower(id);
    if (def == nullptr) return;
    previewLayout L = desktopPreviewLayout(hub, id);
    RGBA tc = toRGBA(def->Color);
    ui::SurfaceStyle st;
    st.Accent = tc, st.Fill = {10, 15, 25, 230}, st.Elevation = ui::SurfaceRaised, st.Time = time;
    const UIRect& P = L.Panel;
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H, st);
    const double g18 = previewTitleGrowth(18), g16 = previewTitleGrowth(16);
    ui::DrawUITextInBoxSized(dst, "TOWER PREVIEW", white, P.X, P.Y + 8, P.W, 20 + g18, 18);
    ui::DrawUITextInBoxSized(dst, def->Name, tc, P.X, P.Y + 28 + g18, P.W, 20 + g16, 16);
    shapes::DrawLine(dst, towerPreviewRule, L.ContentX, P.Y + L.HeaderHeight, L.ContentX + L.ContentW,
                     P.Y + L.HeaderHeight, 1);

    // The demo draws its own box under it; before its first tick only the box shows.
    // A long range ring or a glow stops at the box's outline (the clip is in the image's pixels).
    const UIRect& D = L.Demo;
    if (towerDemo) {
        // The layout's units are scaled to image pixels, rounded outwards and widened by one
        // pixel, so that the clip does not shave off the box's own outline.
        const double k = game::LayoutScale();
        drovik::ImageView view;
        drovik::Image* clip = dst->SubImageInto(
            &view, drovik::Rectangle{{int(std::floor(k * D.X)) - 1, int(std::floor(k * D.Y)) - 1},
                                     {int(std::ceil(k * D.Right())) + 1, int(std::ceil(k * D.Bottom())) + 1}});
        if (clip != nullptr) towerDemo->draw(clip);
    } else {
        shapes::DrawRect(dst, {10, 15, 25, 200}, D.X, D.Y, D.W, D.H);
        shapes::DrawRectOutline(dst, divided(tc, 3, 110), D.X, D.Y, D.W, D.H, 1);
    }

    const auto& found = hub.towerSkills(id).synergies;
    int discovered = int(found.size());
    const UIRect& S = L.Status;
    shapes::DrawRect(dst, {40, 30, 20, 150}, S.X, S.Y, S.W, S.H);
    shapes::DrawRectOutline(dst, {255, 150, 50, 100}, S.X, S.Y, S.W, S.H, 1);
    towerPreviewText(dst, "STATUS", white, S.X + 12, S.Y + 10, leftSize(12));
    const double statusY = S.Y + 34 + leftGrowth(12);
    // With no save the tower reads as locked and shows its unlock level.
    if (hub.save() != nullptr && hub.save()->IsTowerUnlocked(id)) {
        towerPreviewText(dst, "UNLOCKED", green, S.X + 12, statusY, 14);
    } else {
        textBuf = "UNLOCKS AT L";
        appendFixed(textBuf, double(data::GetTowerUnlockLevel(id)), 0);
        towerPreviewText(dst, textBuf, {80, 40, 40, 255}, S.X + 12, statusY, 14);
    }
    textBuf = "SYNERGIES: ";
    appendFixed(textBuf, double(discovered), 0);
    // Below the status line however large the text scale sets it.
    double synY = std::max(S.Y + 54, statusY + ui::TextHeight(14) + 2);
    towerPreviewText(dst, textBuf, discovered > 0 ? cyan : white, S.X + 12, synY, leftSize(10));

    const UIRect& O = L.Loadout;
    neonBox(dst, O);
    towerPreviewText(dst, "LOADOUT", white, O.X + 12, O.Y + 10, leftSize(12));
    // At most 4 lines at 15-pixel steps (wider where a larger text scale needs
    // them); words past the fourth line join it, cut with "..".
    const double size11 = leftSize(11), step = std::max(15.0, ui::TextHeight(size11));
    const ui::wrappedTextLayout wrapped = ui::getWrappedTextLayout(def->Description, O.W - 24, size11);
    const size_t shown = std::min<size_t>(4, wrapped.lines.size());
    for (size_t i = 0; i < shown; ++i) {
        std::string_view line = wrapped.lines[i];
        const double ly = O.Y + 34 + leftGrowth(12) + step * double(i);
        if (i == 3 && wrapped.lines.size() > 4) {
            // The wrapped lines are slices of one text, so a view from the start of the fourth to
            // the end of the last covers all the remaining words. That holds as long as the lines
            // point into the same string in order.
            const std::string_view& last = wrapped.lines.back();
            line = std::string_view(line.data(), size_t(last.data() + last.size() - line.data()));
            ui::DrawUITextSized(dst, ui::TruncateUIText(line, O.W - 24, size11).View(), int(O.X + 12), int(ly), size11, white);
            break;
        }
        ui::DrawUITextSized(dst, line, int(O.X + 12), int(ly), size11, white);
    }

    dpsProfile prof = dpsStats(hub, id, *def);
    const UIRect& Q = L.DPS;
    neonBox(dst, Q);
    towerPreviewText(dst, "DPS PROFILE", white, Q.X + 12, Q.Y + 10, leftSize(12));
    const double footY = Q.Y + Q.H - 26 - leftGrowth(9);
    shapes::DrawLine(dst, towerPreviewRule, Q.X + 12, footY, Q.X + Q.W - 12, footY, 1);
    // One line of detail is chosen, a burst before poison and poison before the plain shot: 3
    // shots at a 0.5 share read "BURST x3 TOTAL x1.5".
    if (prof.BurstCount > 1) {
        textBuf = "BURST x", appendFixed(textBuf, double(prof.BurstCount), 0);
        textBuf += " TOTAL x", appendFixed(textBuf, prof.BurstTotal, 1);
    } else if (prof.PoisonDPS > 0) {
        textBuf = "DOT ", appendFixed(textBuf, prof.PoisonDPS, 1);
        textBuf += "/s for ", appendFixed(textBuf, prof.PoisonDuration, 1), textBuf += "s";
    } else {
        textBuf = "SHOT ", appendFixed(textBuf, prof.HitDamage, 0);
        textBuf += " x RATE ", appendFixed(textBuf, prof.FireRate, 1);
    }
    // Measured after the cut, so that footW is the width really drawn when the column rule's end
    // is worked out below.
    const auto foot = ui::TruncateUIText(textBuf, Q.W - 24, leftSize(9));
    const double footW = ui::MeasureText(foot, leftSize(9)).first;
    towerPreviewText(dst, foot, white, Q.X + 12, footY + 6, leftSize(9));
    const double labelY = Q.Y + 28 + leftGrowth(12), valueY = labelY + leftGrowth(10);
    towerPreviewText(dst, "CURRENT", cyan, Q.X + 14, labelY, leftSize(10));
    textBuf.clear(), appendFixed(textBuf, prof.DPS, 1);
    towerPreviewText(dst, textBuf, white, Q.X + 14, valueY + 20, leftSize(16));
    // The second column starts just past 42% of the box, and the third halves what remains. For a
    // box 300 wide at 0, x1 is 134 and x2 is 144 + 0.5 * 142 = 215.
    double x1 = Q.X + 0.42 * Q.W + 8;
    // The column rule starts below the heading where a larger UI scale's heading reaches it.
    const auto [hw, hh] = ui::MeasureText("DPS PROFILE", leftSize(12));
    const double ruleTop = Q.X + 12 + hw > x1 - 12 ? Q.Y + 10 + hh + 2 : Q.Y + 12;
    // Where the bottom line's text reaches the column rule, the rule stops at the bottom rule above it.
    const double ruleEnd = Q.X + 12 + footW > x1 - 12 ? footY : Q.Y + Q.H - 12;
    shapes::DrawLine(dst, towerPreviewRule, x1 - 10, ruleTop, x1 - 10, ruleEnd, 1);
    towerPreviewText(dst, "BASE", white, x1, labelY, leftSize(10));
    textBuf.clear(), appendFixed(textBuf, prof.BaseDPS, 1);
    towerPreviewText(dst, textBuf, white, x1, valueY + 18, leftSize(13));
    double x2 = x1 + 10 + 0.5 * (Q.W - (x1 - Q.X) - 24);
    towerPreviewText(dst, "PER $", white, x2, labelY, leftSize(10));
    textBuf.clear(), appendFixed(textBuf, prof.DPSPerCost, 2);
    towerPreviewText(dst, textBuf, green, x2, valueY + 18, leftSize(13));

    const UIRect& Y = L.Synergies;
    shapes::DrawRect(dst, {25, 30, 35, 150}, Y.X, Y.Y, Y.W, Y.H);
    shapes::DrawRectOutline(dst, {100, 150, 200, 100}, Y.X, Y.Y, Y.W, Y.H, 1);
    towerPreviewText(dst, "DISCOVERED SYNERGIES", white, Y.X + 12, Y.Y + 10, leftSize(12));
    if (discovered == 0) {
        towerPreviewText(dst, "None discovered yet", white, Y.X + 12, Y.Y + 36 + leftGrowth(12), ui::ReadableBaseSize(11));
    } else {
        // Synergies that do not fit are left out of the rows, but the count in the status box
        // still includes them.
        int rows = synergyRows(Y.H, discovered), j = 0;
        for (const data::SynergyDef* s : found) {
            if (j >= rows) break;
            const double ry = Y.Y + 34 + leftGrowth(12) + synergyPitch() * j++;
            towerPreviewText(dst, ui::TruncateUIText(towerPreviewSynergyLabel(id, *s), Y.W - 24, leftSize(10)), toRGBA(s->Color),
                             Y.X + 12, ry, leftSize(10));
            towerPreviewText(dst, ui::TruncateUIText(towerPreviewSynergyDescription(id, *s), Y.W - 24, leftSize(9)), white,
                             Y.X + 12, ry + synergyDetailOffset(), leftSize(9));
        }
    }

    const UIRect& T = L.Stats;
    neonBox(dst, T);
    statBuf[0].clear(), appendFixed(statBuf[0], def->Damage, 0);
    statBuf[1].clear(), appendFixed(statBuf[1], def->Range, 0);
    statBuf[2].clear(), appendFixed(statBuf[2], def->FireRate, 1), statBuf[2] += "/s";
    statBuf[3] = "$", appendFixed(statBuf[3], double(def->Cost), 0);
    static constexpr std::string_view labels[4] = {"DMG", "RNG", "RATE", "COST"};
    for (int c = 0; c < 4; ++c) {
        // Four equal columns, so a width of 400 starts them at 0, 100, 200 and 300, with a rule
        // before each but the first.
        double cx = T.X + T.W * c / 4;
        if (c > 0) shapes::DrawLine(dst, towerPreviewRule, cx, T.Y + 10, cx, T.Y + T.H - 10, 1);
        towerPreviewText(dst, labels[c], white, cx + 12, T.Y + 14, ui::ReadableBaseSize(11));
        towerPreviewText(dst, statBuf[c], white, cx + 12, T.Y + 40, 15);
    }
    hub.drawActionButton(dst, "SKILLS", divided(cyan, 4, 200), desktopSkillsButton(hub), cyan, white, false);
}

// The bottom of the box is the EVOLUTIONS control's.
int towersPage::synergyRows(double boxH, int discovered) {
    // The height left after the heading and the control, divided by the pitch and rounded down,
    // gives the rows: 108 left at a pitch of 34 makes 3. A box that is too short still gets one
    // row, and the inner max keeps the upper limit from falling below the lower one when nothing
    // is discovered, as std::clamp requires.
    return std::clamp(int(std::floor((boxH - 40 - leftGrowth(12) - evolutionEntryControlHeight() - 12) / synergyPitch())), 1,
                      std::max(1, discovered));
}

}  // namespace hw::stageselect
