/*
 * Measures and draws the information panel of one enemy. The measuring function counts the rows,
 * effect lines and wrapped description that the drawing function will show, and the drawing
 * function calls it first to centre and size the frame. The two therefore have to use the same
 * conditions, font sizes and wrap width, or the content runs past the frame or leaves a gap.
 * Drawing then works downwards with a single running y, while one shared text builder composes the
 * values, each finished before the next begins.
 */
#include "internal/scenes/gameplay/hud/enemy_panel.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "internal/data/enemies.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr double panelW = 380, effectSize = 12.6;

// The effects in their listing order: slowed, poisoned, stunned, vulnerable, marked.
int64_t activeEffects(const Enemy& e) {
    // Each test must match the one guarding its line in the drawing code, as the count reserves
    // the height. An enemy with 2 s of slow and 1 s of stun counts 2.
    return int64_t(e.SlowTimer > 0) + int64_t(e.PoisonTimer > 0) + int64_t(e.StunTimer > 0) +
           int64_t(e.VulnerabilityTimer > 0) + int64_t(e.MarkedTimer > 0);
}

std::string_view auraLabel(data::AuraType t) {
    switch (t) {
        case data::AuraType::Speed: return "SPEED AURA";
        case data::AuraType::Shield: return "SHIELD AURA";
        case data::AuraType::Heal: return "HEAL AURA";
        case data::AuraType::Disable: return "DISABLE AURA";
        case data::AuraType::Drain: return "DRAIN AURA";
        default: return "AURA";
    }
}

// The panel's colours, all at its alpha.
struct panelInk {
    // Taken from the eased fade, so every colour made through this struct fades together; a
    // definition's own alpha is ignored.
    uint8_t a;
    RGBA operator()(uint8_t r, uint8_t g, uint8_t b) const { return {r, g, b, a}; }
    RGBA operator()(data::Color c) const { return {c.R, c.G, c.B, a}; }
};

// The label starts at the left edge and the value is measured so that it ends at the right one.
void enemyStatRow(drovik::Image* dst, std::string_view label, std::string_view value, double left, double right, double y,
             RGBA lc, RGBA vc) {
    ui::drawUITextTwinned(dst, label, lc, whole(left), whole(y), 18);
    const double vw = ui::MeasureText(value, 18).first;
    ui::drawUITextTwinned(dst, value, vc, whole(right - vw), whole(y), 18);
}

// Both numbers are rounded to whole ones, halves away from zero: 41.5 and 100 read "42 / 100".
ui::FrameText pair(frameTextBuilder& text, double a, double b) {
    auto& s = text.begin();
    appendInt(s, checkedInt(std::round(a)));
    s.append(" / ");
    appendInt(s, checkedInt(std::round(b)));
    return text.finish();
}

// Closes an effect line begun in the builder with its timer: "(1.5s)".
ui::FrameText withTimer(frameTextBuilder& text, std::string& b, double timer) {
    // b must be the string that text.begin() returned and that is still open, since finish()
    // closes that same builder.
    b.push_back('(');
    appendFixed(b, timer, 1);
    b.append("s)");
    return text.finish();
}

}  // namespace

// Needs a non-null Def, which it dereferences unchecked; the drawing function tests for that
// before calling.
enemyInfoPanelSize enemyInfoPanelMeasure(const Enemy& e) {
    enemyInfoPanelSize z;
    const data::EnemyDef& d = *e.Def;
    // Health, speed and armor are always listed, hence the 3. Phasing and blinking share one row,
    // so an enemy with both adds one, not two. A shielded flyer with an aura has 6 rows.
    z.rows = 3 + int64_t(e.MaxShield > 0) + int64_t(d.IsFlying) + int64_t(d.AuraRadius > 0) +
             int64_t(d.PhaseInterval > 0 || d.BlinkInterval > 0) + int64_t(d.SpawnOnDeathCount > 0);
    z.effects = activeEffects(e);
    if (!d.Description.empty())
        z.descriptionH = ui::getWrappedTextLayout(d.Description, 360, effectSize).totalHeight + 10;
    // A gap of 10, the heading and one line per effect: two effects take 10 plus three lines.
    // Without effects the section takes no room at all.
    const double E = z.effects > 0 ? 10 + double(z.effects + 1) * lineHeight(effectSize) : 0;
    // The 130 is the header with shape and name, and equals the offset at which the drawing code
    // starts its rows.
    z.h = 130 + double(z.rows) * lineHeight(18) + E + z.descriptionH + 10;
    return z;
}

ui::SurfaceRect drawEnemyInfoPanel(drovik::Image* dst, frameTextBuilder& text, const hudMetrics& m, const Enemy& e,
                                   double slide, double time) {
    // A cubic ease-out: a slide of 0.5 already gives 0.875, so the panel appears quickly and
    // settles slowly.
    const double ease = 1 - std::pow(1 - checkedFraction(slide), 3);
    if (ease < 0.001 || e.Def == nullptr) return {};
    const data::EnemyDef& d = *e.Def;
    const panelInk ink{checkedChannel(255 * ease)};
    const double M = lineHeight(18), L = lineHeight(effectSize);
    const auto size = enemyInfoPanelMeasure(e);
    const double X = (m.screenW - panelW) / 2, Y = (m.screenH - size.h) / 2;
    drawHUDPanel(dst, ink(d.Color), ink.a, X, Y, panelW, size.h, time, false);
    // X + 190 is the middle of the 380 wide panel, for the shape as for the name below it.
    shapes::DrawGlowShape(dst, shapetype::ShapeType(d.Shape), ink(d.Color), false, X + 190, Y + 58, 48, time * 0.5,
                          ink(d.GlowColor));
    const std::string_view name = d.IsBoss && !d.BossName.empty() ? d.BossName : d.Name;
    ui::DrawUITextCenteredSized(dst, name, whole(X + 190), whole(Y + 110), ink(d.Color), 18);
    shapes::DrawRect(dst, {d.Color.R, d.Color.G, d.Color.B, uint8_t(ink.a / 3)}, X + 10, Y + 125, 360, 1);

    const RGBA white = ink(255, 255, 255), yellow = ink(255, 255, 0), cyan = ink(0, 255, 255), red = ink(255, 50, 50),
               slowBlue = ink(100, 200, 255);
    const double left = X + 10, right = X + 370;
    double y = Y + 130;
    // Each call moves y down one line, so the order of the calls is the order on screen, and y
    // ends just below the last row.
    auto row = [&](std::string_view label, std::string_view value, RGBA vc) {
        enemyStatRow(dst, label, value, left, right, y, white, vc);
        y += M;
    };
    // The limits are strict: below 0.3 is red, exactly 0.3 is yellow, and from 0.6 on it is green.
    const double hp = safeRatio(e.HP, e.MaxHP);
    row("HEALTH", pair(text, e.HP, e.MaxHP), hp < 0.3 ? red : hp < 0.6 ? yellow : ink(0, 255, 100));
    if (e.MaxShield > 0) row("SHIELD", pair(text, e.Shield, e.MaxShield), ink(100, 150, 255));
    const bool slowed = e.SlowAmount > 0;
    // The figure is the effective speed: a base of 2 with multiplier 1 and a slow of 0.3 reads
    // 1.4.
    const double speed = d.Speed * e.SpeedMult * (slowed ? 1 - e.SlowAmount : 1);
    row("SPEED", text.frameFloatText("", 1, "", speed), slowed ? slowBlue : white);
    row("ARMOR", e.Armor <= 0 ? ui::FrameText(std::string_view("NONE")) : text.frameIntText("", checkedInt(e.Armor), ""),
        white);
    if (d.IsFlying) row("TYPE", "FLYING", cyan);
    if (d.AuraRadius > 0) row("AURA", auraLabel(d.AuraType), yellow);
    // Phasing wins when the enemy has both traits, in keeping with the single row measured for
    // them.
    if (d.PhaseInterval > 0 || d.BlinkInterval > 0) row("TRAIT", d.PhaseInterval > 0 ? "PHASING" : "BLINK", cyan);
    if (d.SpawnOnDeathCount > 0) row("TRAIT", text.frameIntText("SPAWNS ", d.SpawnOnDeathCount, " ON DEATH"), red);

    if (size.effects > 0) {
        shapes::DrawRect(dst, {d.Color.R, d.Color.G, d.Color.B, uint8_t(ink.a / 4)}, left, y + 5, 360, 1);
        ui::drawUITextTwinned(dst, "EFFECTS", white, whole(left), whole(y + 10), effectSize);
        // Starts below the heading line; each effect then moves ly down, and y takes it over at
        // the end so that the description follows the last effect.
        double ly = y + 10 + L;
        auto line = [&](const ui::FrameText& t, RGBA c) {
            ui::drawUITextTwinned(dst, t, c, whole(left), whole(ly), effectSize);
            ly += L;
        };
        if (e.SlowTimer > 0) {
            auto& b = text.begin();
            b.append("SLOWED ");
            appendInt(b, truncPercent(e.SlowAmount));
            b.append("% ");
            line(withTimer(text, b, e.SlowTimer), slowBlue);
        }
        if (e.PoisonTimer > 0) {
            auto& b = text.begin();
            b.append("POISON ");
            appendFixed(b, e.PoisonDamage, 1);
            b.append("/s ");
            line(withTimer(text, b, e.PoisonTimer), ink(50, 255, 50));
        }
        // append() returns the builder's own string, so the open text can be handed on to
        // withTimer directly.
        if (e.StunTimer > 0) line(withTimer(text, text.begin().append("STUNNED "), e.StunTimer), yellow);
        // The two damage effects differ in heading, multiplier, timer and colour; the rest of
        // their line is built here.
        auto damageUp = [&](std::string_view head, double mult, double timer, RGBA c) {
            auto& b = text.begin();
            b.append(head);
            appendInt(b, multiplierPercent(mult));
            b.append("% DMG ");
            line(withTimer(text, b, timer), c);
        };
        if (e.VulnerabilityTimer > 0) damageUp("VULNERABLE +", e.VulnerabilityMult, e.VulnerabilityTimer, yellow);
        if (e.MarkedTimer > 0) damageUp("MARKED +", e.MarkedMult, e.MarkedTimer, red);
        y = ly;
    }
    // The wrap width of 360 and the size must equal those used for measuring; the 5 above the text
    // is part of the 10 added there.
    if (!d.Description.empty()) ui::DrawUITextWrapped(dst, d.Description, white, left, y + 5, 360, effectSize);
    return {X, Y, panelW, size.h};
}

}  // namespace hw::gameplay::hud
