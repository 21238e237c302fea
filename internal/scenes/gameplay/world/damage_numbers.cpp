/*
 * Gathers the hits on an enemy into one floating number, and formats, sizes and posts such numbers
 * and words. A hit enters through AccumulateDamage, which adds to the encounter's total and to the
 * enemy's running sum; updateDamageAccumulators later flushes sums whose window has passed, and
 * SpawnDamageNumber posts the result to w.posted. Words and damage-over-time amounts skip the
 * gathering and are posted directly. What is shown depends on w.numberRules, which
 * refreshDamageNumberRules fills from the settings.
 */
#include "internal/scenes/gameplay/world/damage_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// At critical quality crits still show and ordinary hits do not; with show off, neither does.
bool numbersShown(const World& w, bool crit) { return w.numberRules.show && (crit || !w.perf.criticalQuality); }

namespace {

constexpr std::string_view armorMark = "\xE2\x9B\xA8";  // U+26E8 black cross on shield


void post(World& w, damageNumberForm form, bool crit, bool armored, data::Color color, double x, double y,
          double amount) {
    damageNumberPost p;
    p.form = form, p.crit = crit, p.armored = armored, p.color = color;
    p.x = x, p.y = y, p.amount = amount;
    w.posted.number(p);
}

// The text is copied into the record, so the caller's string need not outlive the call.
void postWord(World& w, damageNumberForm form, std::string_view text, data::Color color, double x, double y) {
    damageNumberPost p;
    p.form = form, p.color = color, p.x = x, p.y = y;
    p.textLength = copyDamageText(p.text, text);
    w.posted.number(p);
}

}  // namespace

// The returned view points into buf and lives no longer than it. Text that does not fit is cut,
// with one byte kept for the closing zero.
std::string_view appendFormattedDamage(std::span<char> buf, bool armorReduced, double amount) {
    if (buf.empty()) return {};
    size_t n = 0;
    auto put = [&](std::string_view s) {
        const size_t k = std::min(s.size(), buf.size() - 1 - n);
        std::memcpy(buf.data() + n, s.data(), k);
        n += k;
    };
    // The mark takes three bytes and is written only when it fits whole together with the closing
    // zero, so it is never cut in the middle.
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
        // The choice is made before rounding: 999.6 prints as "1000", while 1250 becomes 1.25, an
        // exact half, and prints as "1.2K".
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

// Grows from 10 to 14 with the amount: 100 gives 12, 200 and above give 14. Negative amounts stay
// at 10, and NaN or infinity takes 14.
int64_t damageNumberTextSize(double amount) {
    const double k = std::isfinite(amount) ? std::min(1.0, amount / 200) : 1;
    return 10 + int64_t(std::round(4 * std::max(k, 0.0)));
}

void DamageNumber::setDamageText(bool armorReduced, double amount) {
    textLength = uint8_t(appendFormattedDamage(textStorage, armorReduced, amount).size());
}

// Unlike setDamageText this writes no closing zero, so the text must be read by textLength.
void DamageNumber::setText(std::string_view text) { textLength = copyDamageText(textStorage, text); }

// The first flag set decides the size, so a text that is also a crit gets 14, not 20. The scaled
// box is centred on Pos: size 20 at scale 1.5 puts its top 15 above Pos.Y.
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
    // Without a settings source numbers are shown, and without a preset source the preset is 0.
    r.show = r.settings == nullptr || r.settings->IsShowDamageNums();
    r.preset = r.presets != nullptr ? r.presets->GetPresentationPreset() : 0;
}

Rand& ensureVisualRNG(World& w) {
    damageNumberRules& r = w.numberRules;
    if (r.visual != nullptr) return *r.visual;
    // The fallback generator is built once, on first use, from a fixed 0, so its draws repeat from
    // run to run.
    if (!r.ownVisual) r.ownVisual.emplace(0);
    return *r.ownVisual;
}

void AccumulateDamage(World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount) {
    // A broken amount never poisons the encounter's total.
    if (amount > 0 && std::isfinite(amount)) w.totalDamageDealt.fetch_add(amount, std::memory_order_relaxed);
    // Runs after the total is counted, so hiding the numbers never lowers totalDamageDealt.
    accumulateDamageNumber(w, e, crit, armored, color, amount);
}

void accumulateDamageNumber(World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount) {
    if (accumulateEnemyDamageNumber(w, e, crit, armored, color, amount)) ++w.numberRules.pendingAccumulators;
}

// Changes only the enemy, not the World. True means this hit opened a window, and a direct caller
// has to add that to pendingAccumulators itself, or updateDamageAccumulators may return before
// reaching the enemy.
bool accumulateEnemyDamageNumber(const World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount) {
    if (e == nullptr || !numbersShown(w, crit) || !std::isfinite(amount)) return false;
    const bool opened = e->DmgAccum == 0;
    if (opened) e->DmgAccumTimer = 0;  // this hit opens a new window
    e->DmgAccum += amount;
    // The colour follows the largest single hit: 30 in red, 50 in blue and 20 in red show as 100
    // in blue. The crit and armour flags stay set once any hit brings them.
    if (amount > e->DmgAccumMax) {
        e->DmgAccumMax = amount;
        e->DmgAccumColor = {color.R, color.G, color.B, color.A};
    }
    if (crit) e->DmgAccumCrit = true;
    if (armored) e->DmgAccumArmor = true;
    return opened;
}

// Posts the sum at the enemy's present position and resets the window even when there was nothing
// to post. pendingAccumulators is left alone; the next update pass recounts it.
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

// More enemies mean longer windows and so fewer numbers: 30 enemies wait 0.32 seconds under preset
// 1 and 0.12 under the others.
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
    // The fresh count replaces the old one, so enemies that died or were flushed elsewhere drop
    // out without being subtracted one by one.
    pending = still;
}

void SpawnDamageNumber(World& w, bool crit, bool armored, data::Color color, double x, double y, double amount) {
    // Checked again at posting, so a sum gathered while numbers were shown is dropped if they have
    // been hidden since.
    if (!numbersShown(w, crit)) return;
    post(w, damageNumberForm::hit, crit, armored, color, x, y, amount);
}

// Posts without asking numbersShown, so preview hits appear whatever the settings say.
void spawnDamageNumber(World& w, bool crit, bool armored, data::Color color, double x, double y, double amount) {
    post(w, damageNumberForm::previewHit, crit, armored, color, x, y, amount);
}

void SpawnDoTNumber(World& w, data::Color, double x, double y, double amount) {
    if (!w.numberRules.show || w.perf.criticalQuality) return;
    // A crowded field shows no damage over time at all.
    if (w.enemies.size() > (w.numberRules.preset == 1 ? 11u : 31u)) return;
    post(w, damageNumberForm::dot, false, false, {}, x, y, amount);
}

void SpawnStatusText(World& w, std::string_view text, data::Color color, double x, double y) {
    postWord(w, damageNumberForm::status, text, color, x, y);
}

void spawnFloatingText(World& w, std::string_view text, data::Color color, double x, double y) {
    postWord(w, damageNumberForm::label, text, color, x, y);
}

void spawnWaveClearLabel(World& w, std::string_view text) { postWord(w, damageNumberForm::waveClear, text, {}, 0, 0); }

void spawnAnomalyText(World& w, std::string_view text, data::Color color, double x, double y) {
    postWord(w, damageNumberForm::anomaly, text, color, x, y);
}

}  // namespace hw::gameplay
