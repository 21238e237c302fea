#pragma once

// Floating damage numbers, status words and text labels over the battlefield.
// Hits add to an accumulator on the enemy; when its window runs out (or the
// enemy dies) the sum shows as one number in the colour of the largest hit.
// The World posts each number as a plain record; the presentation takes it
// into its own list, drawing its jitter from the visual generator, never the
// simulation's, so numbers never change the course of play. The text of a
// record is formatted into its own storage.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "internal/data/ids.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/world/combat_visuals.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"

namespace hw::gameplay {

struct World;
struct Enemy;
class TextMeasurer;

// The player's switch for the numbers: the save manager's setting.
class damageNumberSwitch {
public:
    virtual ~damageNumberSwitch() = default;
    virtual bool IsShowDamageNums() = 0;
};

// The presentation preset as the numbers read it: an optional ability of the
// save manager (0 default, 1 Tactical, 2 Cinematic); without it, the default.
class presentationPresetSource {
public:
    virtual ~presentationPresetSource() = default;
    virtual int64_t GetPresentationPreset() = 0;
};

struct DamageNumber {
    geom::Vec2 Pos;     // centre of the text, reference pixels
    geom::Vec2 Vel;     // drift per second, damped every update
    double Damage = 0;  // the amount shown; 0 for words and labels
    std::array<char, damageTextRoom> textStorage{};
    uint8_t textLength = 0;
    double TextWidth = 0;  // at the record's size, measured at spawn (0: not measured)
    bool IsCrit = false;
    bool IsText = false;
    bool IsDoT = false;
    bool IsStatus = false;
    bool ArmorReduced = false;
    double Timer = 0;
    double MaxTime = 0;
    data::Color Color{255, 255, 255, 255};
    double ScaleAnim = 0;

    // The text drawn; it lives in the record, so a copy carries its own.
    std::string_view Text() const { return {textStorage.data(), textLength}; }
    // The amount formatted into the record's storage.
    void setDamageText(bool armorReduced, double amount);
    // A word or label, cut to the storage at a character boundary.
    void setText(std::string_view text);
};

// What the numbers read of the encounter besides the World: the player's
// switch, the presentation preset, the visual generator and the text measure.
struct damageNumberRules {
    damageNumberSwitch* settings = nullptr;      // none: numbers on
    presentationPresetSource* presets = nullptr;  // none: the default preset
    bool show = true;        // the player's switch, as last read
    int64_t preset = 0;      // the presentation preset as last read; 1 is Tactical
    Rand* visual = nullptr;  // the scene's visual generator
    std::optional<Rand> ownVisual;          // made seeded with 0 when none is given
    TextMeasurer* measure = nullptr;        // none: widths are measured when drawn
    int64_t pendingAccumulators = 0;        // enemies that may hold an unflushed sum
};

// The amount's text into buf (the shield mark first when armour reduced it;
// thousands as "12.3K"; exact halves to the even digit). Inf and NaN read
// "INF" and "?"; the text never overruns buf and is NUL-terminated.
std::string_view appendFormattedDamage(std::span<char> buf, bool armorReduced, double amount);
// A plain number's text size: 10 to 14 by amount.
int64_t damageNumberTextSize(double amount);

struct damageNumberLayout {
    double size = 0, scale = 0, left = 0, top = 0;
};
// Size, visual scale and the text box's top left; all zero for no record.
damageNumberLayout layoutDamageNumberText(const DamageNumber* d);

// Reads the switch and the preset once per tick, so hits never ask the save manager.
void refreshDamageNumberRules(World& w);
// The visual generator, made seeded with 0 when the scene gave none.
Rand& ensureVisualRNG(World& w);

// Whether a hit's number, critical or not, shows under the current rules.
bool numbersShown(const World& w, bool crit);
// One hit on an enemy: always counted towards the encounter's total damage,
// shown (when numbers are on) once the enemy's window runs out.
void AccumulateDamage(World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount);
// The display half of a hit, for callers that count the total themselves.
void accumulateDamageNumber(World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount);
// Its enemy's half, which writes only the enemy: true when the hit opened a
// window, which the caller then counts in pendingAccumulators.
bool accumulateEnemyDamageNumber(const World& w, Enemy* e, bool crit, bool armored, data::Color color, double amount);
// The enemy's pending sum as one number now; the accumulator is emptied.
void FlushDamageAccum(World& w, Enemy* e);
// The accumulation window for the preset and the number of listed enemies.
double damageAccumWindow(int64_t preset, size_t enemies);
// Ages the live enemies' accumulators and flushes those whose window ran out.
void updateDamageAccumulators(World& w, double dt);

// The posts: each is checked against the switch and the field here, and
// placed (or refused at the live limit) when the presentation takes it.
void SpawnDamageNumber(World& w, bool crit, bool armored, data::Color color, double x, double y, double amount);
// The tower preview's numbers: jittered from its own generator when taken.
void spawnDamageNumber(World& w, bool crit, bool armored, data::Color color, double x, double y, double amount);
// A small damage-over-time number; the colour is always the damage-over-time violet.
void SpawnDoTNumber(World& w, data::Color color, double x, double y, double amount);
void SpawnStatusText(World& w, std::string_view text, data::Color color, double x, double y);
// A label rising 30 px/s for 2 s from just above (x, y).
void spawnFloatingText(World& w, std::string_view text, data::Color color, double x, double y);
// The wave's clear label at the game area's centre, 1.5 s.
void spawnWaveClearLabel(World& w, std::string_view text);
// The roguelike run's anomaly word, rising from (x, y) for 1.2 s.
void spawnAnomalyText(World& w, std::string_view text, data::Color color, double x, double y);

}  // namespace hw::gameplay
