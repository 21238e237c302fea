/*
 * Paints ARIA's battlefield effects straight from the frame's state, with drawARIAEffects as the
 * entry point and the small helpers above it choosing colours, styles and sizes. Paint order is
 * layer order: barriers, boost zones, gates, the Fermata pass, marks, the armed slot's preview,
 * then the stun markers on top. Each definition's MutationID picks the look, and an unrecognised
 * one gets the fallback at the end of its lookup. Timers drive the fades, mostly over an effect's
 * last second, while in.time drives the pulses and rotation.
 */
#include "internal/scenes/gameplay/ariadraw/effects_draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/render/shapes/aria_effects.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;

struct rgb {
    uint8_t R, G, B;
    // The clamp comes before the cast because converting an out-of-range double to uint8_t is
    // undefined; callers can therefore pass raw products and pulses as alpha.
    RGBA at(double a) const { return {R, G, B, uint8_t(std::clamp(a, 0.0, 255.0))}; }
};
constexpr rgb effectsDrawCyan{0, 255, 255}, effectsDrawPurple{180, 80, 255}, red{255, 80, 60}, blue{80, 200, 255},
    gold{255, 220, 60}, lavender{200, 100, 255}, pink{255, 100, 200}, frostCore{100, 200, 255},
    frostGlow{150, 220, 255}, warning{255, 50, 50}, tick{255, 200, 255};

const std::string& variantOf(const data::StarUpgradeDef* d) {
    // Static so that the returned reference outlives the call; the other branch refers into the
    // definition itself.
    static const std::string none;
    return d != nullptr ? d->MutationID : none;
}

// With 64 sides the outline strays from a true circle by only about 0.12 % of the radius, some
// 0.24 at radius 200.
void ring(drovik::Image* dst, RGBA c, double x, double y, double r, double w) {
    shapes::DrawPolygonOutline(dst, c, x, y, r, 64, 0, w);
}
void disc(drovik::Image* dst, RGBA c, double x, double y, double r) { shapes::DrawFilledPolygon(dst, c, x, y, r, 64, 0); }

double enemySize(const Enemy* e) { return e->Def != nullptr ? e->Def->Size : 0; }

// Matches the same names as markVariant. DrawSforzando receives both results, so a new mutation
// needs an entry in each.
rgb markColour(const std::string& v) {
    if (v == "spotlight") return red;
    if (v == "double_time") return gold;
    if (v == "crescendo_mark") return lavender;
    return effectsDrawPurple;
}

int markVariant(const std::string& v) {
    if (v == "spotlight") return 1;
    if (v == "double_time") return 2;
    if (v == "crescendo_mark") return 3;
    return 0;
}

// The variant of the first slot holding an ability of type t with a definition.
const std::string& slotVariant(const ariaState& a, data::ARIAAbilityType t) {
    for (size_t i = 0; i < 4; ++i)
        if (a.abilities[i].Type == t && a.abilities[i].Def != nullptr) return a.abilities[i].Def->MutationID;
    // Borrows variantOf's static string, since a local one would leave the caller with a dangling
    // reference.
    return variantOf(nullptr);
}

rgb fermataColour(const std::string& v) {
    if (v == "cacophony") return pink;
    if (v == "sustained") return blue;
    if (v == "rallentando") return lavender;
    if (v == "syncopation") return gold;
    if (v == "fortissimo_strike") return red;
    return effectsDrawPurple;
}

// The fade a travels in Progress while both colours keep alpha 255. Each outline is about one and
// a half times as thick as its core, so it shows around it.
shapes::EnergyBeamStyle barrierStyle(const std::string& v, double a) {
    shapes::EnergyBeamStyle st;
    st.Beams = 1, st.Energy = 2, st.Roughness = 5, st.Frequency = 12, st.Speed = 2, st.Progress = a;
    if (v == "noise") {
        st.Thickness = 0.15, st.OutlineThickness = 0.22;
        st.Core = {255, 60, 200, 255}, st.Outline = {200, 30, 150, 255};
    } else if (v == "staccato_barrier") {
        st.Thickness = 0.08, st.OutlineThickness = 0.12;
        st.Core = {255, 220, 60, 255}, st.Outline = {255, 180, 0, 255};
    } else {
        st.Thickness = 0.12, st.OutlineThickness = 0.18;
        st.Core = {255, 100, 30, 255}, st.Outline = {255, 50, 0, 255};
    }
    return st;
}

// A zone with no definition, or with a radius of 0, still gets a circle, at 200.
double zoneRadius(const ARIABoostZone& z) { return z.Def != nullptr && z.Def->Radius != 0 ? z.Def->Radius : 200; }

void drawPreview(drovik::Image* dst, const World& w, const ariaState& a, const effectInputs& in) {
    // Must precede the indexing below: a slot of -1 cast to size_t would become a huge index.
    if (a.targetingSlot < 0 || a.targetingSlot > 3) return;
    const ARIAAbility& ab = a.abilities[size_t(a.targetingSlot)];
    if (ab.Def == nullptr) return;
    const double px = in.pointerX, py = in.pointerY;
    const std::string& v = ab.Def->MutationID;
    switch (ab.Type) {
        case data::ARIAAbilityType::DaCapo:
        case data::ARIAAbilityType::Dissonance: {
            const bool gate = ab.Type == data::ARIAAbilityType::DaCapo;
            closestPathDir c = gate ? findClosestSpawnPathDir(w, px, py) : findClosestPathDir(w, px, py);
            // Past 40 from the found path point, the preview stays at the pointer as a warning
            // ring; at exactly 40 it still snaps.
            if (c.distance > 40) {
                ring(dst, warning.at(100), px, py, 25, 2);
                break;
            }
            if (ab.Type == data::ARIAAbilityType::DaCapo) {
                ring(dst, effectsDrawCyan.at(180), c.point.X, c.point.Y, 25, 2);
                disc(dst, effectsDrawCyan.at(200), c.point.X, c.point.Y, 4);
                break;
            }
            const rgb col = v == "diminuendo" ? frostCore : rgb{255, 100, 0};
            // (-dir.Y, dir.X) is the path direction turned a quarter, so the line lies across the
            // path. With dir (1, 0) at point (300, 180) it runs from (300, 240) to (300, 120).
            shapes::DrawLine(dst, col.at(180), c.point.X - 60 * c.dir.Y, c.point.Y + 60 * c.dir.X,
                             c.point.X + 60 * c.dir.Y, c.point.Y - 60 * c.dir.X, 3);
            disc(dst, col.at(200), c.point.X, c.point.Y, 4);
            break;
        }
        case data::ARIAAbilityType::Fortissimo: {
            const rgb col = v == "dynamics" ? lavender : v == "standing_ovation" ? red : effectsDrawCyan;
            ring(dst, col.at(120), px, py, ab.Def->Radius > 0 ? ab.Def->Radius : 150, 2);
            break;
        }
        case data::ARIAAbilityType::Sforzando: {
            const rgb col = markColour(v);
            const Enemy* best = nullptr;
            // Starts as the reach limit and then shrinks to the best distance. The comparison is
            // strict, so an enemy at exactly 120 is not picked and a tie keeps the earlier one in
            // the list.
            double bestD = 120;
            for (const Enemy* e : w.enemies) {
                if (e->Dead) continue;
                double d = std::hypot(e->Pos.X - px, e->Pos.Y - py);
                if (d < bestD) best = e, bestD = d;
            }
            if (best != nullptr) {
                // The sine keeps this alpha between 40 and 200, so the lock-on pulses without
                // vanishing.
                const double p = (0.6 + 0.4 * std::sin(8 * in.time)) * 200;
                // The same formula as the shader-drawn mark in drawARIAEffects; change both
                // together so the preview keeps the mark's size. Size 20 gives 48, while size 6
                // gives 27 and is raised to 28.
                const double r = std::max(28.0, 1.5 * enemySize(best) + 18);
                const double x = best->Pos.X, y = best->Pos.Y;
                ring(dst, col.at(p), x, y, r, 2);
                ring(dst, col.at(p / 2), x, y, r / 2, 1.5);
                // The four ticks run from 0.7 to 1.4 of the radius, crossing the ring on each
                // axis.
                shapes::DrawLine(dst, tick.at(p), x - 1.4 * r, y, x - 0.7 * r, y, 1.5);
                shapes::DrawLine(dst, tick.at(p), x + 0.7 * r, y, x + 1.4 * r, y, 1.5);
                shapes::DrawLine(dst, tick.at(p), x, y - 1.4 * r, x, y - 0.7 * r, 1.5);
                shapes::DrawLine(dst, tick.at(p), x, y + 0.7 * r, x, y + 1.4 * r, 1.5);
                shapes::DrawLine(dst, col.at(140), px, py, x, y, 1);
            } else {
                // With no enemy in reach, a crosshair stays on the pointer, its alpha swinging
                // between 160 and 240.
                const double q = 160 + 80 * (0.5 + 0.5 * std::sin(6 * in.time));
                ring(dst, col.at(q), px, py, 18, 2);
                shapes::DrawLine(dst, tick.at(q), px - 14, py, px + 14, py, 2);
                shapes::DrawLine(dst, tick.at(q), px, py - 14, px, py + 14, 2);
            }
            break;
        }
        // Fermata lands here, so arming it shows no preview.
        default: break;
    }
}

}  // namespace

ariaEffectShaders registeredARIAEffectShaders() {
    // Positional, in the member order of ariaEffectShaders. The pointers are a snapshot: a shader
    // built later is not picked up until this is called again.
    return {shapes::EnergyBeam(), shapes::FrostBarrier(), shapes::Fortissimo(),
            shapes::DaCapo(),     shapes::Sforzando(),    shapes::Fermata()};
}

void drawARIAEffects(drovik::Image* dst, const World& w, const ariaState& a, const effectInputs& in) {
    const ariaEffectShaders& sh = in.shaders;
    const bool full = !in.reducedQuality;
    for (const ARIAFirewall& f : a.firewalls) {
        // A permanent barrier ignores its timer; others stay at full strength until the last
        // second, so 0.4 s left gives 0.4.
        double fade = f.Permanent ? 1 : std::min(f.Timer, 1.0);
        const std::string& v = variantOf(f.Def);
        if (v == "diminuendo") {
            if (sh.frostBarrier != nullptr) {
                sh.frostBarrier->DrawFrostBarrier(dst, f.Start.X, f.Start.Y, f.End.X, f.End.Y, in.time, frostCore.at(255),
                                                  frostGlow.at(255), fade, 0.5 + 0.5 * std::sin(3 * in.time));
                continue;
            }
            // At fade 0.5 the narrow line gets alpha 127 and the wide glow over it a third of
            // that, cut to 42.
            const double al = double(int(fade * 255));
            shapes::DrawLine(dst, frostCore.at(al), f.Start.X, f.Start.Y, f.End.X, f.End.Y, 4);
            shapes::DrawLine(dst, frostGlow.at(double(int(al / 3))), f.Start.X, f.Start.Y, f.End.X, f.End.Y, 12);
            // Leaves here so that a frost wall without its shader is not drawn as an energy beam
            // below.
            continue;
        }
        // Applied before the form is chosen, so the flicker dims the shader beam and the plain
        // lines alike.
        if (v == "noise" && f.Flickering) fade *= 0.15;
        if (sh.energyBeam != nullptr) {
            sh.energyBeam->DrawEnergyBeam(dst, f.Start.X, f.Start.Y, f.End.X, f.End.Y, in.time, barrierStyle(v, fade));
            continue;
        }
        const double al = double(int(fade * 255));
        shapes::DrawLine(dst, rgb{255, 100, 0}.at(al), f.Start.X, f.Start.Y, f.End.X, f.End.Y, 4);
        shapes::DrawLine(dst, rgb{255, 60, 0}.at(double(int(al / 3))), f.Start.X, f.Start.Y, f.End.X, f.End.Y, 10);
    }
    // Tower rings depend on this too: with no zone in the list, a boosted tower shows none.
    if (!w.ariaBoostZones.empty()) {
        if (sh.fortissimo != nullptr && full) {
            // Every boosted tower's spectrum ring, in one batch.
            sh.fortissimo->SetSpectrum(in.spectrum);
            // The batch belongs to the shader object, which outlives the frame, so it is reset
            // before towers are added and drawn once after the last.
            sh.fortissimo->ResetBatch();
            for (const Tower* tw : w.towers)
                if (tw != nullptr && (tw->ARIABoostDamage > 1 || tw->ARIABoostRate > 1))
                    sh.fortissimo->AddTowerToBatch(tw->Pos.X, tw->Pos.Y,
                                                   std::max(30.0, 4 * (tw->Def != nullptr ? tw->Def->Size : 0)));
            sh.fortissimo->DrawBatch(dst, in.time);
            for (const ARIABoostZone& z : w.ariaBoostZones)
                ring(dst, effectsDrawCyan.at(z.Timer < 1 ? z.Timer * 120 : 120), z.Pos.X, z.Pos.Y, zoneRadius(z), 1.5);
        } else {
            for (const ARIABoostZone& z : w.ariaBoostZones) {
                // The fill fades from 60 over the last second and the outline keeps three times
                // its alpha: at 0.5 s left they are 30 and 90.
                const double al = z.Timer < 1 ? z.Timer * 60 : 60;
                disc(dst, effectsDrawCyan.at(al), z.Pos.X, z.Pos.Y, zoneRadius(z));
                ring(dst, effectsDrawCyan.at(3 * al), z.Pos.X, z.Pos.Y, zoneRadius(z), 2);
            }
        }
    }
    for (const ARIADaCapoGate& g : a.daCapoGates) {
        const double fade = std::min(g.Timer, 1.0);
        const double x = g.Pos.X, y = g.Pos.Y;
        if (sh.daCapo != nullptr && full) {
            const std::string& v = variantOf(g.Def);
            const rgb col = v == "loop" ? blue : v == "impromptu" ? pink : effectsDrawPurple;
            sh.daCapo->DrawDaCapo(dst, col.at(255), v == "loop" ? 1 : v == "impromptu" ? 2 : 0, x, y, 70, fade, in.time);
            continue;
        }
        const double b = double(uint8_t(fade * 220));
        // The pulse moves between 0.4 and 1 of the faded base, so a gate at full strength runs
        // from 88 to 220.
        const double e = double(int(b * (0.7 + 0.3 * std::sin(4 * in.time))));
        shapes::DrawRect(dst, effectsDrawCyan.at(e), x - 11, y - 20, 3, 40);
        shapes::DrawRect(dst, effectsDrawCyan.at(e), x + 8, y - 20, 3, 40);
        ring(dst, rgb{120, 0, 255}.at(e / 2), x, y, 25, 2);
        disc(dst, effectsDrawCyan.at(e), x - 2, y - 5, 2);
        disc(dst, effectsDrawCyan.at(e), x - 2, y + 5, 2);
    }
    if (a.empFlashTimer > 0 || a.empStunDuration > 0) {
        // The update clears the stun's record once nobody is stunned.
        const bool stunned = a.empStunDuration > 0 && std::any_of(w.enemies.begin(), w.enemies.end(), [](const Enemy* e) {
                                 return !e->Dead && e->StunTimer > 0;
                             });
        // After the flash only the shader pass can continue, for as long as a living enemy is
        // stunned; the simple form ends with the flash.
        if (sh.fermata != nullptr && full && (a.empFlashTimer > 0 || stunned)) {
            // Runs from 0 to 1 as the timer falls from 0.3 to 0, with 0.15 giving 0.5. The clamp
            // holds longer timers at 0.
            const double progress = std::clamp(1 - a.empFlashTimer / 0.3, 0.0, 1.0);
            sh.fermata->DrawFermata(dst, fermataColour(slotVariant(a, data::ARIAAbilityType::Fermata)).at(255), progress,
                                    a.empFlashTimer > 0 ? 1 : 0.6, in.time);
        } else if (a.empFlashTimer > 0) {
            shapes::DrawRect(dst, rgb{180, 200, 255}.at(std::min(255.0, a.empFlashTimer / 0.3 * 120)), 0, 0, in.screenW,
                             in.screenH);
        }
    }
    // Read once from the slots as they are now, so all marks in a frame share one look.
    const std::string& markKey = slotVariant(a, data::ARIAAbilityType::Sforzando);
    for (const Enemy* e : w.enemies) {
        if (e->Dead || !(e->ARIAMarkedTimer > 0)) continue;
        const double m = std::min(e->ARIAMarkedTimer, 1.0);
        const double sz = enemySize(e);
        if (sh.sforzando != nullptr && full) {
            sh.sforzando->DrawSforzando(dst, markColour(markKey).at(255), markVariant(markKey), e->Pos.X, e->Pos.Y,
                                        std::max(28.0, 1.5 * sz + 18), m, in.time);
            continue;
        }
        ring(dst, warning.at(m * 200), e->Pos.X, e->Pos.Y, sz + 8, 2);
        shapes::DrawLine(dst, warning.at(m * 100), e->Pos.X, e->Pos.Y - 40, e->Pos.X, e->Pos.Y - 8, 2);
    }
    drawPreview(dst, w, a, in);
    // A second pass over the enemies, because drawing these in the mark loop would let a later
    // enemy's mark cover an earlier one's stun markers.
    for (const Enemy* e : w.enemies) {
        if (e->Dead || !(e->StunTimer > 0)) continue;
        // Fades over the last half second: 0.25 s left gives 110, and at 0.5 the two branches meet
        // at 220.
        const double s = e->StunTimer < 0.5 ? e->StunTimer * 2 * 220 : 220;
        const double x = e->Pos.X, y = e->Pos.Y;
        shapes::DrawLine(dst, rgb{160, 120, 255}.at(s), x - 6, y - 6, x + 6, y + 6, 1.5);
        shapes::DrawLine(dst, rgb{160, 120, 255}.at(s), x + 6, y - 6, x - 6, y + 6, 1.5);
        for (int k = 0; k < 3; ++k) {
            // Spaces the three stars a third of a turn apart on a flat ellipse above the enemy,
            // circling once in about 1.6 s.
            const double th = 4 * in.time + 2 * std::numbers::pi * k / 3;
            // Each star swells between 3.5 and 5.5, offset by k so that the three do not pulse
            // together.
            const double outer = 4.5 + std::sin(6 * in.time + 2 * k);
            shapes::DrawStar(dst, rgb{230, 200, 255}.at(s), x + 12 * std::cos(th), y - enemySize(e) - 22 + 4.2 * std::sin(th),
                             outer, 0.4 * outer, 4, th);
        }
    }
}

}  // namespace hw::gameplay::ariadraw
