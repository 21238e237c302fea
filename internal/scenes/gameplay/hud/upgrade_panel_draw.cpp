/*
 * Draws the panel of the selected tower, or of the one last shown while its panel slides away, and
 * hands a larger selection to the group panel. Each frame upgradePanelPlace turns the tower into a
 * layout, and drawSingleUpgradeUI then paints from top to bottom: three text lines, the upgrade
 * button, optional rows, ultimate, progress track, chips, sell button. A running cursor has to
 * take the same steps as the layout's height sum, or the rows leave the frame. The labels are
 * built in one shared text builder, so a line is finished before the next one begins. The
 * rectangles drawn are kept in towerPanelRects.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/coop.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/delta_box.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/upgrade_panel.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/versus/present/layout.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr RGBA darkRed{80, 40, 40, 255}, greyAccent{80, 80, 80, 255}, lockedAccent{100, 100, 100, 255};

void label(drovik::Image* dst, std::string_view text, const ui::SurfaceRect& r) {
    ui::DrawUITextInBox(dst, text, white, r.X, r.Y, r.W, r.H);
}

// A percentage of a fraction, truncated.
void appendPct(std::string& b, double fraction) {
    appendInt(b, truncPercent(fraction));
    b.push_back('%');
}

}  // namespace

void appendUpgradePanelStatLine(std::string& b, std::string_view id, const Tower& t) {
    auto range = [&] {
        b.append("  RNG:");
        appendFixed(b, t.Range, 0);
    };
    if (id == "nexus") {
        b.append("BUFF: DMG+");
        appendPct(b, t.NexusAuraDmgBuff);
        b.append(" SPD+");
        appendPct(b, t.NexusAuraRateBuff);
        range();
    } else if (id == "tempo") {
        b.append("CDR:");
        appendPct(b, t.PulseCooldownReduc);
        b.append(" ULT:+");
        appendPct(b, t.PulseUltCharge);
        range();
    } else if (id == "prism") {
        b.append("DMG:+");
        appendPct(b, t.PrismDamageBoost);
        b.append(" PRC:+");
        appendInt(b, t.PrismPierceBonus);
        range();
    } else if (id == "disruptor") {
        // The one branch without a range: the vulnerability figure stands in its place.
        b.append("DPS:");
        appendFixed(b, t.FireRate * t.Damage, 1);
        b.append("  VULN:+");
        appendPct(b, t.DisruptVulnAmount);
    } else if (id == "beam") {
        b.append("DPS:");
        appendFixed(b, t.FireRate * t.Damage, 1);
        range();
    } else {
        b.append("DMG:");
        appendFixed(b, t.Damage, 1);
        range();
    }
}

// Fills the layout's view of the tower and runs the layout twice. The width comes from the dealt
// line and the device alone, so the second pass, which adds the chips' height, yields the same
// width the chips were measured for.
upgradePanelLayout gameplayHUD::upgradePanelPlace(const sceneView& s, const Tower& t) {
    // Without a definition the size is 0, and the panel is placed from the tower's centre point
    // instead of its edge.
    const double size = t.Def != nullptr ? t.Def->Size : 0;
    upgradePanelTowerView view{.posX = t.Pos.X, .posY = t.Pos.Y, .size = size, .totalDamage = t.TotalDamage,
                               .totalKills = t.TotalKills};
    const auto g = s.world().gameMode;
    // The definition is required because the row's label may fall back to its target mode.
    view.targetingRow = t.Def != nullptr && (g == ModeRoguelike || g == ModeVersus || t.ManualTargetUnlock);
    // A single mode leaves nothing to switch to, so the row appears from two modes up.
    view.modeRow = t.AvailableModeCount >= 2;
    // The chips' height follows the wrap of the panel's width, which its
    // text sets: laid out once without them for it.
    const hudMetrics m = currentHUDMetrics();
    // A live versus pair draws its director panel over the arena's foot and
    // keeps every press on it: the panel stands above it there.
    if (s.versus().paired() && !s.world().versusArenaChild)
        if (const auto d = versus::present::newVersusDirectorHUDLayout(versusPresentationMetricsOf(m)); d.Ok)
            view.cover = {d.Value.Panel.X, d.Value.Panel.Y, d.Value.Panel.W, d.Value.Panel.H};
    // The 20 px are the 10 px margins left and right that the drawing uses too: a 320 px panel
    // wraps its chips at 300.
    const double w = desktopUpgradePanelLayout(m, text, view).w;
    view.chipsHeight = measureChipsHeight(infoText, s.world(), t, w - 20);
    return desktopUpgradePanelLayout(m, text, view);
}

// With nothing selected, the tower remembered by the animation is still drawn until the slide has
// fallen to 0.001, which lets a closed panel fade out instead of vanishing. A selected tower is
// passed on whatever the slide, and drawSingleUpgradeUI decides whether there is anything to see
// yet.
void gameplayHUD::drawUpgradeUI(drovik::Image* dst, const sceneView& s, const hudInputs& in) {
    const auto& sel = s.inputView().sel;
    const auto& anim = s.presentation().uiAnim;
    if (sel.towers.size() > 1) {
        drawMultiUpgradeUI(dst, s, in);
    } else if (const Tower* t = sel.towers.empty() ? anim.upgradePanelTower.get() : sel.towers.front().get();
               t != nullptr && (!sel.towers.empty() || anim.upgradePanelSlide > 0.001)) {
        drawSingleUpgradeUI(dst, s, in, *t, anim.upgradePanelSlide);
    }
}

// Paints one tower's panel at the place upgradePanelPlace gives. The slide does not move the
// panel: its eased value only decides whether to draw at all and is passed on to the delta box.
void gameplayHUD::drawSingleUpgradeUI(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t,
                                      double slide) {
    // Cubic ease-out, fast at first and slow at the end: a slide of 0.5 already gives 1 - 0.125 =
    // 0.875.
    const double e = 1 - std::pow(1 - checkedFraction(slide), 3);
    if (e < 0.001 || t.Def == nullptr) return;
    // The cast is unchecked, so it relies on Def pointing at a data::TowerDef; the null test has
    // to come first.
    const auto& def = *static_cast<const data::TowerDef*>(t.Def);
    const hudMetrics m = currentHUDMetrics();
    const auto& w = s.world();
    const double time = w.time;
    const auto l = upgradePanelPlace(s, t);
    const double bx = l.x + 10, bw = l.w - 20, B = l.buttonH;
    // The same line height as in desktopUpgradePanelLayout, and the two must change together. At
    // 100 % it is 21.6, so the text lines start 10, 31.6 and 53.2 px down and the upgrade button
    // follows at 84.8.
    const double lh = ui::UIScalePercent() * 18.0 / 100 * 1.2;

    const RGBA color{def.Color.R, def.Color.G, def.Color.B, 255};
    drawHUDPanel(dst, color, 230, l.x, l.y, l.w, l.h, time, false);
    // A frame shows one tower panel, the single or the group one.
    towerPanelRects.clear();
    // The panel is the first entry; the delta box may add a second at the end.
    towerPanelRects.push_back({l.x, l.y, l.w, l.h});

    auto& tb = text.begin();
    // The cache returns a view into its own vector, which a later new name may reallocate.
    // Appending copies the characters at once, so the view is not held.
    tb.append(names.displayName(def.Name, t.Level));
    if (t.Locked) tb.append(" [LOCKED]");
    ui::drawUITextTwinned(dst, text.finish(), white, whole(l.x) + 10, whole(l.y + 10), 18);

    appendUpgradePanelStatLine(text.begin(), def.ID, t);
    ui::drawUITextTwinned(dst, text.finish(), white, whole(l.x) + 10, whole(l.y + 10 + lh), 18);
    ui::drawUITextTwinned(dst, l.dealt, yellow, whole(l.x) + 10, whole(l.y + 10 + 2 * lh), 18);

    // Upgrade.
    const int64_t cap = s.modeStates().custom.maxUpgrade;
    // Three things end upgrading: level 3, a corruption effect, or the custom mode's cap. A
    // negative cap means no cap, while a cap of 0 blocks even the first upgrade.
    const bool maxed = t.Level >= 3 || t.CorruptionEffect != corruptionEffect::none || (cap >= 0 && t.Level >= cap);
    const UIRect up{bx, l.upgradeTop, bw, B};
    if (maxed) {
        const RGBA face{40, 40, 40, 200};
        // The button is an argument of label, so its face is painted before the text goes into the
        // rectangle it returns. The fixed state keeps the pointer from changing its look.
        label(dst, "[MAX LEVEL]", drawHUDButton(dst, greyAccent, 5, up.X, up.Y, up.W, up.H, time, &face));
    } else {
        // The price the upgrade charges: the tower's own cost multiplier, then the stars'.
        const int64_t cost = towerUpgradePrice(s, &t);
        // Having exactly the price is enough. The flag drives both the accent and the surface
        // state, so the two cannot disagree.
        const bool affordable = w.currency >= cost;
        auto r = drawHUDButton(dst, affordable ? green : darkRed,
                                 towerControlSurfaceState(affordable, false, hovered(in, up), in.leftHeld), up.X, up.Y,
                                 up.W, up.H, time);
        label(dst, text.frameIntText("UPGRADE: ", cost, ""), r);
    }

    // Sell: its label is fixed before the rows are drawn.
    const int64_t value = towerSellValue(w, &t);
    ui::FrameText sellLabel;
    RGBA sellAccent = red;
    // The confirmation belongs to this one tower and lapses after 3 s of world time: armed at
    // 10.0, it asks for the second click until just before 13.0. A lock takes precedence over it
    // in the label.
    const bool armed = in.sellArmedTower == &t && time - in.sellArmedAt < 3;
    if (t.Locked) sellLabel = ui::FrameText(std::string_view("SELL: LOCKED")), sellAccent = greyAccent;
    else if (armed) sellLabel = text.frameIntText("CLICK AGAIN: +", value, ""), sellAccent = amber;
    else sellLabel = text.frameIntText("SELL: +", value, "");

    // Top of the next row. A row that is shown moves it by a button and a 6 px gap, just as the
    // layout counts it; a hidden row leaves it alone, so the rows below close up.
    double cursor = l.upgradeTop + B + 6;
    if (l.modeRow) {
        const UIRect r{bx, cursor, bw, B};
        if (t.Reconfiguring) {
            auto in2 = drawHUDButton(dst, greyAccent, 5, r.X, r.Y, r.W, r.H, time);
            // The bar fills as the timer runs down from 1.5 s: with 0.3 s left it stands at 1 -
            // 0.2 = 0.8.
            drawControlProgressOverlay(dst, {color.R, color.G, color.B, 40}, in2.X, in2.Y, in2.W, in2.H,
                                       1 - t.ReconfigureTimer / 1.5);
            label(dst, "RECONFIGURING...", in2);
        } else {
            auto& b = text.begin();
            if (t.ActiveMode == 0) {
                b.append("MODE: DEFAULT");
            } else {
                b.append("MODE: ");
                // Only the ASCII letters a to z are raised, byte by byte, so the result does not
                // depend on the locale and other bytes pass unchanged.
                for (char c : TowerModeString(t.ActiveMode)) b.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
            }
            label(dst, text.finish(),
                  drawHUDButton(dst, color,
                                towerControlSurfaceState(true, t.ActiveMode != 0, hovered(in, r), in.leftHeld), r.X,
                                r.Y, r.W, r.H, time));
        }
        cursor += B + 6;
    }
    if (l.targetingRow) {
        // Active mode 39 shows label 4 whatever the override says. Otherwise an override of -1
        // means none is set, and the tower type's own mode is shown.
        const int64_t mode = t.ActiveMode == 39 ? 4
                             : int64_t(t.TargetingOverride) == -1 ? int64_t(def.TargetMode)
                                                                  : int64_t(t.TargetingOverride);
        auto& b = text.begin();
        b.append("TARGET: ");
        b.append(targetModeLabel(mode));
        if (t.TargetFilter == 1) b.append(" (GND)");
        else if (t.TargetFilter == 2) b.append(" (AIR)");
        else if (t.TargetFilter == 3) b.append(" (AIR ONLY)");
        const UIRect r{bx, cursor, bw, B};
        const auto& sel = s.inputView().sel;
        // Marked as active only while the modal is open for this very tower, not for another one.
        const bool modalOpen = sel.targetingModal && sel.targetingTower.is(&t);
        label(dst, text.finish(),
              drawHUDButton(dst, color, towerControlSurfaceState(true, modalOpen, hovered(in, r), in.leftHeld), r.X,
                            r.Y, r.W, r.H, time));
        cursor += B + 6;
    }

    // Ultimate.
    const UIRect ult{bx, cursor, bw, B};
    if (t.UltUnlocked) {
        // Ready here means it can be fired now, so an ultimate already running does not count. The
        // hover is masked with it, which keeps a charging or running button from lighting up under
        // the pointer.
        const bool ready = t.UltReady && !t.UltActive;
        RGBA accent = greyAccent;
        ui::FrameText lbl;
        // Active is tested before ready, so a tower with both flags set shows its running time.
        if (t.UltActive) accent = cyan, lbl = text.frameFloatText("ACTIVE: ", 1, "s", t.UltDuration);
        else if (t.UltReady) accent = yellow, lbl = ui::FrameText(std::string_view("ULTIMATE: READY"));
        else lbl = text.frameIntText("ULTIMATE: ", truncPercent(t.UltCharge), "%");
        auto r = drawHUDButton(dst, accent,
                                 towerControlSurfaceState(ready || t.UltActive, t.UltReady || t.UltActive,
                                                          hovered(in, ult) && ready, in.leftHeld),
                                 ult.X, ult.Y, ult.W, ult.H, time);
        // A running ultimate fills the bar by its duration over 6 s, so 3 s is half. While
        // charging, the charge itself is the fraction; the label truncates it, so 0.995 reads 99%.
        if (t.UltActive) drawControlProgressOverlay(dst, {0, 255, 255, 60}, r.X, r.Y, r.W, r.H, t.UltDuration / 6);
        else if (!t.UltReady) drawControlProgressOverlay(dst, {255, 255, 0, 40}, r.X, r.Y, r.W, r.H, t.UltCharge);
        label(dst, lbl, r);
    } else {
        const RGBA face{25, 25, 25, 200};
        label(dst, "ULT LOCKED", drawHUDButton(dst, lockedAccent, 6, ult.X, ult.Y, ult.W, ult.H, time, &face));
        // A tip that is already sticky is left in place instead of being replaced by a passing
        // hover.
        if (hovered(in, ult) && !towerInfoTip.sticky) towerInfoTip.hover(towerInfoUltLocked, t.ID, ult);
    }

    drawUpgradeProgressTrack(dst, s, in, t, bx, cursor + B + 10, bw);
    double y1 = cursor + B + 10 + upgradeXPTrackHeight();
    // The chips return where they end, and the sell button is placed from there. Without chips it
    // follows the track directly.
    if (l.chipsHeight > 0) y1 = drawTowerInfoChips(dst, s, in, t, bx, y1 + 6, bw, y1 + 6 - 1000, y1 + 6 + 10000);
    // The fixed gaps down to here add up to 20 + 6 + 10 + 10 = 46 of the 72 px the layout
    // reserves, which leaves 26 px under this button when there are no chips.
    const UIRect sell{bx, y1 + 10, bw, B};
    // A locked tower gets a fixed state, so neither hovering nor pressing changes the button.
    const uint8_t sellState = t.Locked ? 6 : towerControlSurfaceState(true, armed, hovered(in, sell), in.leftHeld);
    label(dst, sellLabel, drawHUDButton(dst, sellAccent, sellState, sell.X, sell.Y, sell.W, sell.H, time));

    if (!maxed) {
        // The preview of the next level makes sense only while there is one. A width of 0 means no
        // box was drawn, and then no rectangle is recorded.
        const auto box = drawUpgradeDeltaBox(dst, deltaMetrics, text, def, {t.Damage, t.Range, t.FireRate}, l.x,
                                             l.y, l.w, e, time, m.screenH);
        if (box[2] > 0) towerPanelRects.push_back({box[0], box[1], box[2], box[3]});
    }
}

// Appends the suite's label to b and returns how far the track is filled, from 0 to 1. From rank
// 15 on it is full and shows no numbers.
double appendCoopSuiteTrack(std::string& b, int64_t r, int64_t p) {
    if (r >= 15) {
        b.append("SUITE RANK 15 // MAX");
        return 1;
    }
    // Progress runs between the thresholds of this rank and the next: with 1000 and 3000, 1500 XP
    // gives 0.25. Rank 0 takes rank 1's threshold for both ends, and the guard below then returns
    // 0 instead of dividing by zero.
    const int64_t lower = data::CoopCommandXPForRank(std::max<int64_t>(r, 1)), upper = data::CoopCommandXPForRank(r + 1);
    b.append("SUITE RANK ");
    appendInt(b, r);
    b.append(" (");
    appendInt(b, p);
    b.push_back('/');
    appendInt(b, upper);
    b.push_back(')');
    return upper > lower ? std::clamp(double(p - lower) / double(upper - lower), 0.0, 1.0) : 0;
}

// Picks one of five readings, the first that fits: co-op suite rank, hero level, finished level 5,
// endless level 5 and beyond, or ordinary XP. Each fills the same label buffer and sets the
// progress; the drawing at the end is shared. Def must not be null, which drawSingleUpgradeUI has
// checked.
void gameplayHUD::drawUpgradeProgressTrack(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t,
                                           double x, double y, double w) {
    constexpr RGBA magenta{255, 80, 220, 255};
    const auto& def = *t.Def;
    const RGBA defColor{def.Color.R, def.Color.G, def.Color.B, 255};
    auto& b = text.begin();
    RGBA c = defColor;
    double progress = 0;
    bool hero = false;
    // Tested before the hero branch, so a hero that carries the suite shows the suite's rank and
    // keeps only the hero's text colouring.
    if (in.coopSuite && in.coopSuite->towerID == t.ID) {
        progress = appendCoopSuiteTrack(b, in.coopSuite->rank, in.coopSuite->claimedXP);
        hero = t.IsHero;
    } else if (t.IsHero) {
        hero = true;
        const int64_t n = t.HeroLevel;
        auto* store = s.world().towerSide.heroXP;
        // Stored XP plus what this tower has earned itself. Without a store only the latter
        // counts.
        const int64_t xp = (store != nullptr ? store->GetHeroXP(def.ID) : 0) + t.HeroXPEarned;
        // Total XP for a level, m² × 100 from level 2 on and 0 below. At level 2 the track runs
        // from 400 to 900, so 650 XP is half.
        auto need = [](int64_t m) { return m > 1 ? m * m * 100 : 0; };
        if (n < 20) {
            const int64_t lower = need(n), upper = need(n + 1);
            progress = upper > lower ? std::clamp(double(xp - lower) / double(upper - lower), 0.0, 1.0) : 0;
            b.append("HERO LV.");
            appendInt(b, n);
            b.append(" (");
            appendInt(b, xp);
            b.push_back('/');
            appendInt(b, upper);
            b.push_back(')');
        } else {
            b.append("HERO LV.MAX");
            progress = 1;
        }
    } else if (t.XPLevel >= 5 && !t.IsEndlessMode) {
        // Level 5 is final outside endless mode, so a full track carries a perk's name: the
        // level-4 perk if the tower has one, else its other XP perk, else a plain text.
        if (auto it = data::XPLevel4Perks().find(def.ID); it != data::XPLevel4Perks().end()) b.append(it->second.Name);
        else if (auto it3 = data::XPPerks().find(def.ID); it3 != data::XPPerks().end()) b.append(it3->second.Name);
        else b.append("MAX LEVEL");
        c = magenta, progress = 1;
    } else if (t.XPLevel >= 5) {
        // Each pseudo level moves the start by 10000 above 35000. For k = 2 it is 55000, so with a
        // threshold of 65000, 60000 XP is half.
        const int64_t th = GetTowerXPThreshold(t), k = t.XPPseudoLevel, base = k * 10000 + 35000;
        progress = th > base ? std::clamp(double(t.XP - base) / double(th - base), 0.0, 1.0) : 0;
        if (k <= 0) {
            b.append("XP: ");
            appendInt(b, t.XP);
            b.push_back('/');
            appendInt(b, th);
            b.append(" (Lv.5)");
        } else {
            b.append("Lv.5+");
            appendInt(b, k);
            b.append(" (");
            appendInt(b, t.XP);
            b.push_back('/');
            appendInt(b, th);
            b.push_back(')');
        }
        c = magenta;
    } else {
        static constexpr std::array<int64_t, 5> lowers{0, 400, 1500, 4000, 10000}, endlessLowers{0, 1500, 5000, 15000,
                                                                                                 35000};
        const int64_t th = GetTowerXPThreshold(t);
        // Level 1 and anything lower use the first entry, level 4 the fourth. At level 3 outside
        // endless mode the track starts at 1500, so with a threshold of 4000, 2750 XP is half.
        const size_t i = t.XPLevel < 2 ? 0 : size_t(std::min<int64_t>(t.XPLevel, 5) - 1);
        const int64_t lower = (t.IsEndlessMode ? endlessLowers : lowers)[i];
        progress = th > lower ? std::clamp(double(t.XP - lower) / double(th - lower), 0.0, 1.0) : 0;
        b.append("XP: ");
        appendInt(b, t.XP);
        b.push_back('/');
        appendInt(b, th);
        b.append(" (Lv.");
        appendInt(b, t.XPLevel);
        b.push_back(')');
        c = t.XPLevel == 2   ? RGBA{192, 192, 192, 255}
            : t.XPLevel == 3 ? RGBA{255, 215, 0, 255}
            : t.XPLevel == 4 ? RGBA{0, 220, 255, 255}
                             : RGBA{100, 180, 255, 255};
    }
    const auto lbl = text.finish();
    const auto track = drawUpgradeXPTrack(dst, c, x, y, w, upgradeXPTrackHeight(), progress);
    // A rough brightness with green weighted most: 240, 200, 60 gives 80 + 100 + 10 = 190, over
    // 140, so white text would be hard to read on it. Other tracks keep white text whatever their
    // colour.
    const bool dark = hero && c.R / 3 + c.G / 2 + c.B / 6 > 140;
    ui::DrawUITextInBoxSized(dst, lbl, dark ? RGBA{10, 10, 15, 255} : white, track.X, track.Y, track.W, track.H,
                             ui::ReadableBaseSize(10));
}

// Fills a button from the left, 2 px inside its edges so the frame stays visible: 104 px wide at
// 0.25 gives a 25 px bar. A box of 4 px or less in either direction draws nothing.
void drawControlProgressOverlay(drovik::Image* dst, ui::RGBA c, double x, double y, double w, double h,
                                double progress) {
    if (dst == nullptr) return;
    const double fw = std::max(0.0, w - 4) * checkedFraction(progress), fh = std::max(0.0, h - 4);
    if (fw > 0 && fh > 0) shapes::DrawRect(dst, c, x + 2, y + 2, fw, fh);
}

}  // namespace hw::gameplay::hud
