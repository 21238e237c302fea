#include "internal/scenes/gameplay/world/damage_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "internal/scenes/gameplay/world/text_measurer.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

constexpr std::string_view armorMark = "\xE2\x9B\xA8";  // U+26E8 black cross on shield
constexpr size_t liveLimit = 30;
constexpr data::Color dotColor{180, 100, 255, 255};
constexpr data::Color waveClearColor{0, 255, 255, 255};
// The centre of the desktop game area, where the wave's clear label rises from.
constexpr double clearX = 300 + 1600 * 0.5, clearY = 70 + 990 * 0.5;

double measured(const World& w, std::string_view text, double size) {
    return w.numberRules.measure != nullptr ? w.numberRules.measure->MeasureText(text, size, true) : 0;
}

bool numbersShown(const World& w, bool crit) { return w.numberRules.show && (crit || !w.perf.criticalQuality); }

// A record for the list, or none at the live limit or when the pool refuses.
DamageNumber* takeRecord(World& w) {
    if (w.damageNumbers.size() >= liveLimit) return nullptr;
    return w.acquireDamageNumber();
}

void spawnNumberWith(World& w, Rand& r, bool crit, bool armored, data::Color color, double x, double y,
                     double amount) {
    DamageNumber* d = takeRecord(w);
    if (d == nullptr) return;
    d->Pos = {x + 30 * (r.Float64() - 0.5), y - 30};
    d->Damage = amount;
    d->ArmorReduced = armored;
    d->IsCrit = crit;
    d->setDamageText(armored, amount);
    d->Timer = 0;
    d->Color = color;
    d->ScaleAnim = 0.8;
    if (crit) {
        d->MaxTime = 1.2;
        d->Vel = {30 * (r.Float64() - 0.5), -120};
        d->TextWidth = measured(w, d->Text(), 20);
        d->ScaleAnim = 1;
    } else {
        d->MaxTime = 0.8;
        const double r1 = r.Float64();
        d->Vel = {30 * (r1 - 0.5), -60 - 20 * r.Float64()};
        d->TextWidth = measured(w, d->Text(), double(damageNumberTextSize(amount)));
    }
    w.damageNumbers.push_back(d);
}

// A word or label that draws no random numbers.
DamageNumber* spawnWord(World& w, std::string_view text, data::Color color, geom::Vec2 at, geom::Vec2 vel,
                        double life, double size) {
    DamageNumber* d = takeRecord(w);
    if (d == nullptr) return nullptr;
    d->Pos = at;
    d->Vel = vel;
    d->setText(text);
    d->TextWidth = measured(w, d->Text(), size);
    d->Color = color;
    d->Timer = 0;
    d->MaxTime = life;
    w.damageNumbers.push_back(d);
    return d;
}

}  // namespace

std::string_view appendFormattedDamage(std::span<char> buf, bool armorReduced, double amount) {
    if (buf.empty()) return {};
    size_t n = 0;
    auto put = [&](std::string_view s) {
        const size_t k = std::min(s.size(), buf.size() - 1 - n);
        std::memcpy(buf.data() + n, s.data(), k);
        n += k;
    };
    if (armorReduced && buf.size() > armorMark.size()) put(armorMark);
    if (std::isnan(amount)) {
        put("?");
    } else if (std::isinf(amount)) {
        put(amount > 0 ? "INF" : "-INF");
    } else {
        // Room for the fixed text of any finite double; the copy into buf is cut.
        // to_chars rounds the exact value, exact halves to the even digit, the
        // same on every platform.
        std::array<char, 400> text{};
        const bool thousands = amount >= 1000;
        const auto r = thousands
                           ? std::to_chars(text.data(), text.data() + text.size() - 1, amount / 1000,
                                           std::chars_format::fixed, 1)
                           : std::to_chars(text.data(), text.data() + text.size() - 1, amount,
                                           std::chars_format::fixed, 0);
        if (r.ec == std::errc()) {
            size_t len = size_t(r.ptr - text.data());
            if (thousands) text[len++] = 'K';
            put({text.data(), len});
        }
    }
    buf[n] = 0;
    return {buf.data(), n};
}

int64_t damageNumberTextSize(double amount) {
    const double k = std::isfinite(amount) ? std::min(1.0, amount / 200) : 1;
    return 10 + int64_t(std::round(4 * std::max(k, 0.0)));
}

void DamageNumber::setDamageText(bool armorReduced, double amount) {
    textLength = uint8_t(appendFormattedDamage(textStorage, armorReduced, amount).size());
}

void DamageNumber::setText(std::string_view text) {
    size_t n = std::min(text.size(), textStorage.size());
    // Never end inside a character: back off over its continuation bytes.
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(textStorage.data(), text.data(), n);
    textLength = uint8_t(n);
}

damageNumberLayout layoutDamageNumberText(const DamageNumber* d) {
    if (d == nullptr) return {};
    double size = 0;
    if (d->IsText) {
        size = 14;
    } else if (d->IsStatus) {
        size = 11;
    } else if (d->IsDoT) {
        size = 8;
    } else if (d->IsCrit) {
        size = 20;
    } else {
        size = double(damageNumberTextSize(d->Damage));
    }
    const double scale = d->ScaleAnim;
    return {size, scale, d->Pos.X - d->TextWidth * scale / 2, d->Pos.Y - size * scale / 2};
}

void refreshDamageNumberRules(World& w) {
    damageNumberRules& r = w.numberRules;
    r.show = r.settings == nullptr || r.settings->IsShowDamageNums();
    r.preset = r.presets != nullptr ? r.presets->GetPresentationPreset() : 0;
}

Rand& ensureVisualRNG(World& w) {
    damageNumberRules& r = w.numberRules;
    if (r.visual != nullptr) return *r.visual;
    if (!r.ownVisual) r.ownVisual.emplace(0);
    return *r.ownVisual;
}

void AccumulateDamage(World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount) {
    // A broken amount never poisons the encounter's total.
    if (amount > 0 && std::isfinite(amount)) w.totalDamageDealt.fetch_add(amount, std::memory_order_relaxed);
    accumulateDamageNumber(w, e, crit, armored, color, amount);
}

void accumulateDamageNumber(World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount) {
    if (accumulateEnemyDamageNumber(w, e, crit, armored, color, amount)) ++w.numberRules.pendingAccumulators;
}

bool accumulateEnemyDamageNumber(const World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount) {
    if (e == nullptr || !numbersShown(w, crit) || !std::isfinite(amount)) return false;
    const bool opened = e->DmgAccum == 0;
    if (opened) e->DmgAccumTimer = 0;  // this hit opens a new window
    e->DmgAccum += amount;
    if (amount > e->DmgAccumMax) {
        e->DmgAccumMax = amount;
        e->DmgAccumColor = {color.R, color.G, color.B, color.A};
    }
    if (crit) e->DmgAccumCrit = true;
    if (armored) e->DmgAccumArmor = true;
    return opened;
}

void FlushDamageAccum(World& w, Enemy* e) {
    if (e == nullptr) return;
    if (e->DmgAccum > 0) {
        const enemyColor c = e->DmgAccumColor;
        SpawnDamageNumber(w, e->DmgAccumCrit, e->DmgAccumArmor, {c.R, c.G, c.B, c.A}, e->Pos.X, e->Pos.Y,
                          e->DmgAccum);
    }
    e->DmgAccum = e->DmgAccumTimer = e->DmgAccumMax = 0;
    e->DmgAccumColor = {};
    e->DmgAccumCrit = e->DmgAccumArmor = false;
}

double damageAccumWindow(int64_t preset, size_t n) {
    if (preset == 1) return n < 24 ? 0.20 : n >= 50 ? 0.45 : 0.32;
    return n < 36 ? 0.12 : n >= 72 ? 0.36 : 0.24;
}

void updateDamageAccumulators(World& w, double dt) {
    // Nothing accumulated since the last pass: the enemies' cold fields stay untouched.
    int64_t& pending = w.numberRules.pendingAccumulators;
    if (pending == 0) return;
    const double window = damageAccumWindow(w.numberRules.preset, w.enemies.size());
    int64_t still = 0;
    for (Enemy* e : w.enemies) {
        if (e->Dead || !(e->DmgAccum > 0)) continue;
        e->DmgAccumTimer += dt;
        if (e->DmgAccumTimer >= window) {
            FlushDamageAccum(w, e);
        } else {
            ++still;
        }
    }
    pending = still;
}

void SpawnDamageNumber(World& w, bool crit, bool armored, data::Color color, double x, double y, double amount) {
    Rand& r = ensureVisualRNG(w);
    if (!numbersShown(w, crit)) return;
    spawnNumberWith(w, r, crit, armored, color, x, y, amount);
}

void spawnDamageNumber(World& w, Rand& visual, bool crit, bool armored, double x, double y, double amount) {
    spawnNumberWith(w, visual, crit, armored, {255, 255, 255, 255}, x, y, amount);
}

void SpawnDoTNumber(World& w, data::Color, double x, double y, double amount) {
    Rand& r = ensureVisualRNG(w);
    if (!w.numberRules.show || w.perf.criticalQuality) return;
    // A crowded field shows no damage over time at all.
    if (w.enemies.size() > (w.numberRules.preset == 1 ? 11u : 31u)) return;
    DamageNumber* d = takeRecord(w);
    if (d == nullptr) return;
    d->Pos = {x + 20 * (r.Float64() - 0.5), y - 30};
    const double r1 = r.Float64();
    d->Vel = {30 + 20 * r1, -15 - 10 * r.Float64()};
    d->Damage = amount;
    d->setDamageText(false, amount);
    d->IsDoT = true;
    d->Timer = 0;
    d->MaxTime = 0.6;
    d->Color = dotColor;
    d->ScaleAnim = 0.9;
    d->TextWidth = measured(w, d->Text(), 8);
    w.damageNumbers.push_back(d);
}

void SpawnStatusText(World& w, std::string_view text, data::Color color, double x, double y) {
    if (DamageNumber* d = spawnWord(w, text, color, {x, y - 40}, {0, -25}, 1, 11); d != nullptr) {
        d->IsStatus = true;
        d->ScaleAnim = 0.8;
    }
}

void spawnFloatingText(World& w, std::string_view text, data::Color color, double x, double y) {
    if (DamageNumber* d = spawnWord(w, text, color, {x, y - 20}, {0, -30}, 2, 14); d != nullptr) d->IsText = true;
}

void spawnWaveClearLabel(World& w, std::string_view text) {
    const geom::Vec2 centre{clearX, clearY};
    if (DamageNumber* d = spawnWord(w, text, waveClearColor, centre, {0, -30}, 1.5, 14); d != nullptr) {
        d->IsText = true;
        d->ScaleAnim = 1;
    }
}

void updateDamageNumbers(World& w, double dt) {
    size_t kept = 0;
    for (DamageNumber* d : w.damageNumbers) {
        d->Timer += dt;
        if (d->Timer >= d->MaxTime) {
            w.pools.returnDamageNumber(d);  // cleared there
            continue;
        }
        if (d->Timer < 0.16) {
            // A pop to 1.6 settling at 1.2 for a critical number, to 1.3 settling at 1 for the rest.
            const double p = d->Timer / 0.16;
            if (d->IsCrit) {
                d->ScaleAnim = p < 0.5 ? 1 + 1.2 * p : 1.6 - 0.8 * (p - 0.5);
            } else {
                d->ScaleAnim = p < 0.5 ? 0.8 + p : 1.3 - 0.6 * (p - 0.5);
            }
        } else {
            d->ScaleAnim = d->IsCrit ? 1.2 : 1.0;
        }
        d->Pos = d->Pos.Add(d->Vel.Scale(dt));
        d->Vel.X *= 0.97;
        d->Vel.Y *= 0.95;
        w.damageNumbers[kept++] = d;
    }
    w.damageNumbers.resize(kept);
}

}  // namespace hw::gameplay
