/*
 * Drains the World's posted visuals and numbers, turning each into a live mark, a flash or a call
 * on an effect sink; separate functions then move, age and retire the marks. Numbers and impacts
 * are pooled pointers that leave the free list through acquirePooled and go back through
 * returnPlain, so a record belongs to one list at a time. Rings and arcs are plain values in their
 * vectors. Once the World's capacity is frozen, those vectors must not grow past what was
 * reserved, and records that do not fit are dropped.
 */
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"

#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/text_measurer.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

constexpr size_t numberLiveLimit = 30;
constexpr data::Color dotColor{180, 100, 255, 255};
constexpr data::Color waveClearColor{0, 255, 255, 255};
// The centre of the desktop game area, where the wave's clear label rises from.
constexpr double clearX = 300 + 1600 * 0.5, clearY = 70 + 990 * 0.5;

// Without a measurer the width is 0, so text can still be placed.
double measured(const World& w, std::string_view text, double size) {
    return w.numberRules.measure != nullptr ? w.numberRules.measure->MeasureText(text, size, true) : 0;
}

// A record for the list, or none at the live limit or when the pool refuses.
DamageNumber* takeRecord(const World& w, combatMarks& m) {
    // The newcomer is dropped at the limit and the 30 already showing stay. Callers ask for a
    // record before they draw from the generator, so a refused number uses up no random values.
    if (m.numbers.size() >= numberLiveLimit) return nullptr;
    return acquirePooled(m.numbers, m.freeNumbers, w.capacityFrozen, w.capacityPlan.DamageNumbers, 30);
}

// Takes one random value for the position, then one for a critical hit's speed or two for any
// other hit's. Changing the number or order of draws shifts every later value of the same
// generator. A draw of 0.75 moves the number 7.5 to the right. No form flag is reset here, so a
// reused record must have come back cleared, or an old IsDoT or IsText would stick to a hit.
void placeHit(const World& w, combatMarks& m, Rand& r, const damageNumberPost& p) {
    DamageNumber* d = takeRecord(w, m);
    if (d == nullptr) return;
    d->Pos = {p.x + 30 * (r.Float64() - 0.5), p.y - 30};
    d->Damage = p.amount;
    d->ArmorReduced = p.armored;
    d->IsCrit = p.crit;
    // The text is set before the width is taken, since measured reads it back through Text().
    d->setDamageText(p.armored, p.amount);
    d->Timer = 0;
    d->Color = p.color;
    d->ScaleAnim = 0.8;
    if (p.crit) {
        d->MaxTime = 1.2;
        d->Vel = {30 * (r.Float64() - 0.5), -120};
        d->TextWidth = measured(w, d->Text(), 20);
        // The starting scales, 1 here and 0.8 for other hits, are what updateDamageNumbers
        // computes at time zero, so the pop begins without a jump.
        d->ScaleAnim = 1;
    } else {
        d->MaxTime = 0.8;
        const double r1 = r.Float64();
        d->Vel = {30 * (r1 - 0.5), -60 - 20 * r.Float64()};
        d->TextWidth = measured(w, d->Text(), double(damageNumberTextSize(p.amount)));
    }
    m.numbers.push_back(d);
}

void placeDoT(const World& w, combatMarks& m, Rand& r, const damageNumberPost& p) {
    DamageNumber* d = takeRecord(w, m);
    if (d == nullptr) return;
    d->Pos = {p.x + 20 * (r.Float64() - 0.5), p.y - 30};
    // Drawn on its own line, before the second value, which fixes which draw goes to X and which
    // to Y.
    const double r1 = r.Float64();
    d->Vel = {30 + 20 * r1, -15 - 10 * r.Float64()};
    d->Damage = p.amount;
    d->setDamageText(false, p.amount);
    d->IsDoT = true;
    d->Timer = 0;
    d->MaxTime = 0.6;
    d->Color = dotColor;
    d->ScaleAnim = 0.9;
    d->TextWidth = measured(w, d->Text(), 8);
    m.numbers.push_back(d);
}

// A word or label, which draws no random numbers.
DamageNumber* placeWord(const World& w, combatMarks& m, const damageNumberPost& p, data::Color color, geom::Vec2 at,
                        geom::Vec2 vel, double life, double size) {
    DamageNumber* d = takeRecord(w, m);
    if (d == nullptr) return nullptr;
    d->Pos = at;
    d->Vel = vel;
    d->setText(p.Text());
    d->TextWidth = measured(w, d->Text(), size);
    d->Color = color;
    d->Timer = 0;
    d->MaxTime = life;
    m.numbers.push_back(d);
    // The record is already in the live list; since that list holds pointers, the caller can still
    // set the flag and scale its form needs.
    return d;
}

void placeNumber(World& w, combatMarks& m, Rand* preview, const damageNumberPost& p) {
    switch (p.form) {
        case damageNumberForm::hit: placeHit(w, m, ensureVisualRNG(w), p); return;
        // A preview hit never falls back to the World's generator, so it leaves the World's visual
        // sequence as it was.
        case damageNumberForm::previewHit:
            if (preview != nullptr) placeHit(w, m, *preview, p);
            return;
        case damageNumberForm::dot: placeDoT(w, m, ensureVisualRNG(w), p); return;
        case damageNumberForm::status:
            if (DamageNumber* d = placeWord(w, m, p, p.color, {p.x, p.y - 40}, {0, -25}, 1, 11); d != nullptr) {
                d->IsStatus = true;
                d->ScaleAnim = 0.8;
            }
            return;
        case damageNumberForm::label:
            if (DamageNumber* d = placeWord(w, m, p, p.color, {p.x, p.y - 20}, {0, -30}, 2, 14); d != nullptr)
                d->IsText = true;
            return;
        case damageNumberForm::waveClear:
            if (DamageNumber* d = placeWord(w, m, p, waveClearColor, {clearX, clearY}, {0, -30}, 1.5, 14);
                d != nullptr) {
                d->IsText = true;
                d->ScaleAnim = 1;
            }
            return;
        case damageNumberForm::anomaly:
            if (DamageNumber* d = placeWord(w, m, p, p.color, {p.x, p.y}, {0, -24}, 1.2, 14); d != nullptr) {
                d->IsText = true;
                d->ScaleAnim = 0.95;
            }
            return;
    }
}

}  // namespace

// Live and free lists are both walked, which deletes each record once only as long as no pointer
// is in two lists.
combatMarks::~combatMarks() {
    for (auto* list : {&numbers, &freeNumbers})
        for (DamageNumber* d : *list) delete d;
    for (auto* list : {&impacts, &freeImpacts})
        for (ImpactEffect* e : *list) delete e;
}

void combatMarks::prepare(const EncounterCapacityPlan& plan) {
    reserveLists(plan);
    fillPools(plan);
}

// For rings and arcs this sets the real ceiling of a frozen World, because their placing functions
// also refuse at the vector's capacity.
void combatMarks::reserveLists(const EncounterCapacityPlan& plan) {
    reserveEncounterSlice(numbers, plan.DamageNumbers);
    reserveEncounterSlice(impacts, plan.ImpactEffects);
    reserveEncounterSlice(rings, plan.SplashRings);
    reserveEncounterSlice(arcs, plan.ChainArcs);
}

void combatMarks::fillPools(const EncounterCapacityPlan& plan) {
    growPointerPool(freeNumbers, plan.DamageNumbers, [] { return new DamageNumber(); });
    growPointerPool(freeImpacts, plan.ImpactEffects, [] { return new ImpactEffect(); });
}

// The live lists are emptied after every pointer has been handed over; left filled, they would
// hold records that are also free.
void combatMarks::clear() {
    for (DamageNumber* d : numbers) returnPlain(freeNumbers, d, damageNumberPoolCap);
    for (ImpactEffect* e : impacts) returnPlain(freeImpacts, e, impactEffectPoolCap);
    numbers.clear();
    impacts.clear();
}

void combatMarks::trim() {
    trimPool(freeNumbers, damageNumberPoolCap);
    trimPool(freeImpacts, impactEffectPoolCap);
}

// Only a particle burst looks at the record's side; the flash, impact, trail and impulse go to the
// tower sink whatever the side says.
void showCombatParticle(const combatEffectSinks& fx, const combatVisual& v) {
    towerEffectSink* towers = fx.towers;
    switch (v.kind) {
        case combatVisualKind::particleBurst:
            if (v.side == combatVisualSide::enemies) {
                if (fx.enemies != nullptr) fx.enemies->SpawnExplosion(v.x, v.y, v.count, v.color);
            } else if (towers != nullptr) {
                towers->SpawnExplosion(v.x, v.y, v.count, v.color);
            }
            return;
        case combatVisualKind::muzzleFlash:
            if (towers != nullptr) towers->SpawnMuzzleFlash(v.flash, v.x, v.y, v.angle, v.color);
            return;
        case combatVisualKind::particleImpact:
            if (towers != nullptr) towers->SpawnImpact(v.x, v.y, v.color);
            return;
        case combatVisualKind::particleTrail:
            if (towers != nullptr) towers->SpawnTrail(v.x, v.y, v.x2, v.y2, v.color);
            return;
        case combatVisualKind::warpImpulse:
            if (towers != nullptr) towers->ApplyImpulse(v.x, v.y, v.size, v.reach);
            return;
        default: return;
    }
}

namespace {

void placeSplashRing(const World& w, combatMarks& m, const combatVisual& v) {
    const splashRing ring{v.x, v.y, v.size, v.color, splashRingLife};
    // A finished ring is overwritten before any limit is looked at, so a full list with one
    // expired slot still accepts a new ring. The list is therefore not in order of age.
    for (splashRing& r : m.rings) {
        if (r.Timer <= 0) {
            r = ring;
            return;
        }
    }
    // A plan of 0 rings counts as no plan and falls back to splashRingLimit.
    const int64_t limit = (w.capacityFrozen && w.capacityPlan.SplashRings > 0) ? w.capacityPlan.SplashRings : splashRingLimit;
    if (int64_t(m.rings.size()) >= limit) return;
    // Even below the limit, a frozen list may not reallocate.
    if (w.capacityFrozen && m.rings.size() >= m.rings.capacity()) return;
    m.rings.push_back(ring);
}

// Before the freeze arcs have no limit. After it a plan of 0 refuses every arc, unlike the rings'
// plan, where 0 means the default.
void placeChainArc(const World& w, combatMarks& m, const combatVisual& v) {
    if (w.capacityFrozen &&
        (int64_t(m.arcs.size()) >= w.capacityPlan.ChainArcs || m.arcs.size() >= m.arcs.capacity()))
        return;
    m.arcs.push_back(chainArc{v.x, v.y, v.x2, v.y2, chainArcLife, v.color});
}

void placeImpactEffect(const World& w, combatMarks& m, const combatVisual& v) {
    if (int64_t(m.impacts.size()) >= impactEffectLiveLimit) return;
    ImpactEffect* fx = acquirePooled(m.impacts, m.freeImpacts, w.capacityFrozen, w.capacityPlan.ImpactEffects, 32);
    // The record is then assigned as a whole, so nothing of its former use remains, unlike the
    // numbers, which are filled field by field.
    if (fx == nullptr) return;
    *fx = ImpactEffect{v.x, v.y, v.x2, v.reach, v.size, v.color, v.count};
    m.impacts.push_back(fx);
}

}  // namespace

// True means the kind belongs to the marks, even if the record was refused for lack of room; the
// caller must not offer it elsewhere.
bool placeCombatMark(const World& w, combatMarks& m, const combatVisual& v) {
    switch (v.kind) {
        case combatVisualKind::splashRing: placeSplashRing(w, m, v); return true;
        case combatVisualKind::chainArc: placeChainArc(w, m, v); return true;
        case combatVisualKind::impactEffect: placeImpactEffect(w, m, v); return true;
        default: return false;
    }
}

void takeDamageNumbers(World& w, combatMarks& m, Rand* preview) {
    w.posted.drainNumbers([&](const damageNumberPost& p) { placeNumber(w, m, preview, p); });
}

void showCombatVisuals(World& w, const combatEffectSinks& fx, explosionPool& flashes, combatMarks& marks) {
    w.posted.drainVisuals([&](const combatVisual& v) {
        if (placeCombatMark(w, marks, v)) return;
        if (v.kind == combatVisualKind::explosionFlash) {
            flashes.Spawn(v.color, v.x, v.y, v.size);
            return;
        }
        showCombatParticle(fx, v);
    });
    // Numbers have a queue of their own, taken once the visuals are drained. No preview generator
    // is passed, so preview hits are consumed here without being shown.
    takeDamageNumbers(w, marks);
}

void ageCombatMarks(combatMarks& m, double s) {
    // Compacted in place: arcs still above 0 keep their order.
    size_t keep = 0;
    // keep never runs ahead of i, so a write lands on an arc already read. Timers of 0.3, 0.05 and
    // 0.2 with a step of 0.1 drop the second arc and move the third into slot 1.
    for (size_t i = 0; i < m.arcs.size(); ++i) {
        m.arcs[i].Timer -= s;
        if (m.arcs[i].Timer > 0) m.arcs[keep++] = m.arcs[i];
    }
    m.arcs.resize(keep);
    // Rings are not compacted: one at or below 0 stops counting and waits for placeSplashRing to
    // reuse its slot.
    for (splashRing& r : m.rings)
        if (r.Timer > 0) r.Timer -= s;
}

void updateDamageNumbers(combatMarks& m, double dt) {
    size_t kept = 0;
    for (DamageNumber* d : m.numbers) {
        d->Timer += dt;
        if (d->Timer >= d->MaxTime) {
            returnPlain(m.freeNumbers, d, damageNumberPoolCap);  // cleared there
            continue;
        }
        if (d->Timer < 0.16) {
            // A pop to 1.6 settling at 1.2 for a critical number, to 1.3 settling at 1 for the rest.
            const double p = d->Timer / 0.16;
            // At 0.04 seconds p is 0.25, giving 1.3 for a critical number and 1.05 for the rest.
            // The two halves meet at p = 0.5 and end on the resting scale at p = 1, so the size
            // never jumps.
            if (d->IsCrit) {
                d->ScaleAnim = p < 0.5 ? 1 + 1.2 * p : 1.6 - 0.8 * (p - 0.5);
            } else {
                d->ScaleAnim = p < 0.5 ? 0.8 + p : 1.3 - 0.6 * (p - 0.5);
            }
        } else {
            d->ScaleAnim = d->IsCrit ? 1.2 : 1.0;
        }
        // The move uses the speed from before the damping. The damping applies per call and is not
        // scaled by dt: ten calls leave about 74% of the X speed and 60% of the Y speed, so the
        // tick rate affects how far a number drifts.
        d->Pos = d->Pos.Add(d->Vel.Scale(dt));
        d->Vel.X *= 0.97;
        d->Vel.Y *= 0.95;
        m.numbers[kept++] = d;
    }
    m.numbers.resize(kept);
}

void updateImpactEffects(combatMarks& m, double now) {
    size_t keep = 0;
    for (ImpactEffect* fx : m.impacts) {
        // A zero or broken duration counts as finished rather than lingering forever.
        const double q = fx->Duration > 0 ? (now - fx->StartTime) / fx->Duration : 1;
        // Age comes from the clock, not from a stored timer, so now and StartTime must share one
        // clock. Started at 10 with a duration of 0.5, an effect stays at 10.3 (q is 0.6) and goes
        // at 10.5. A q that is not a number fails the test and is retired too.
        if (q < 1) {
            m.impacts[keep++] = fx;
        } else {
            returnPlain(m.freeImpacts, fx, impactEffectPoolCap);
        }
    }
    m.impacts.resize(keep);
}

}  // namespace hw::gameplay
