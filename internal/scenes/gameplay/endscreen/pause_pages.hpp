#pragma once

// The pause menu's pages beyond the item list: the SETTINGS rows' geometry,
// the RUN TELEMETRY page's layout and snapshot, and the short texts they
// print. Pure functions of a few numbers, so input and drawing agree.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"

namespace hw::gameplay {

// A SETTINGS row: the label at the left, the slider's track or the
// toggle's switch, the value text at the right.
struct pauseSettingsRowLayout {
    endScreenRect label, track, value;
};

pauseSettingsRowLayout computePauseSettingsSliderLayout(double x, double y, double w, double h);
pauseSettingsRowLayout computePauseSettingsToggleLayout(double x, double y, double w, double h);
// The size of a settings row's value ("80%", "ON"): 10, grown with the UI
// scale from what it reads at 100 %; the value boxes widen to hold it.
double pauseSettingsValueSize();
// "0%" to "100%" built once; other values formatted into the fallback.
std::string_view pauseVolumeLabel(int64_t volume, std::string& fallback);

// The labels of the SETTINGS rows; the phone adds the sixth.
inline constexpr std::array<std::string_view, 6> pauseSettingsLabels{
    "MUSIC", "SFX", "DAMAGE NUMBERS", "SCREEN SHAKE", "GROUP HUD BARS", "TAP TWICE TO PLACE"};

// The RUN TELEMETRY page (also the CONTROLS page's frame).
struct pauseStatsLayout {
    double x = 0, y = 0, w = 0, h = 0, pad = 0;
    double backX = 0, backY = 0, backW = 0, backH = 0;
    bool phone = false;
    double textScale = 1;  // the UI text scale: the header's lines grow with it
    bool backContains(double px, double py) const {
        return px >= backX && px <= backX + backW && py >= backY && py <= backY + backH;
    }
};

struct pauseStatsHeader {
    double titleSize = 0, metaSize = 0, titleY = 0, metaY = 0, lineY = 0, contentTop = 0;
};

struct pauseStatsBodyRect {
    double bodyX = 0, bodyY = 0, bodyW = 0, bodyH = 0, bodyMaxScroll = 0;
    endScreenRect rect() const { return {bodyX, bodyY, bodyW, bodyH}; }
};

pauseStatsLayout currentPauseStatsLayout(const layoutMetrics& m);
pauseStatsHeader pauseStatsHeaderForLayout(const pauseStatsLayout& l);
pauseStatsBodyRect pauseStatsBody(const pauseStatsLayout& l);
// Above 100 % each of the body's four-row sections (COMBAT, ECONOMY and the
// rest) stands deeper by what its title and its rows grow, so the rows keep
// their 100 % leading, as far as the body holds them without scrolling; 0 at
// 100 %. A row's pitch may grow by its line's growth.
double pauseStatsSectionGrowth(const pauseStatsLayout& l);
double pauseStatsRowGrowth(bool phone);
// The depth the TOWER PERFORMANCE box stands at 100 % in this layout, so its
// rows can keep the pitch they have there when the scale grows them.
double pauseStatsTowerDepthAt100(const pauseStatsLayout& l);

// The running encounter's telemetry, as display-ready texts and two ranked
// tables of at most 32 rows. The caller keeps one record and refills it each
// frame: the texts keep their storage, so a refill allocates nothing.
struct pauseStatsData {
    std::string levelText, modeText, difficultyText, waveText, scoreText, livesText, livesLostText, timeText,
        killsText, activeEnemiesText, damageText, currencyText, startCurrencyText, spentText, incomeText,
        lastIncomeText, earlyBonusText, multiplierText, timeBonusText, rushedWavesText, noPauseText, towersText,
        towerTypesText, upgradesText, abilitiesText, ziziduesText;
    std::array<TowerTypeStats, 32> towerStats{};
    int towerStatCount = 0;
    std::array<ziziduStat, 32> ziziduStats{};
    int ziziduStatCount = 0;

    pauseStatsData();
};

// The telemetry's formatters; each replaces out's contents.
void pauseStatsInt(std::string& out, int64_t v);
void pauseStatsSignedInt(std::string& out, int64_t v);
void pauseStatsIntPair(std::string& out, int64_t a, char sep, int64_t b);
void pauseStatsCurrency(std::string& out, int64_t v);
void pauseStatsMultiplier(std::string& out, double v);
void pauseStatsDuration(std::string& out, std::chrono::nanoseconds d);
void pauseStatsLargeNumber(std::string& out, double v);
void pauseStatsTowerCount(std::string& out, int64_t active, int64_t total);
// The page's subtitle, appended to out: "LEVEL ", the level, the mode and the
// difficulty three spaces apart; the campaign's mode word, NORMAL, is left
// out where the difficulty says it again ("LEVEL 1   NORMAL   NORMAL").
void pauseStatsMetaText(std::string& out, const pauseStatsData& s);
// Upper-cased by the simple case mapping of the Latin, Greek and Cyrillic
// letters; stops before a character that would pass 256 bytes.
void pauseStatsUpper(std::string& out, std::string_view text);

// The CONTROLS page's texts per wording (0 keyboard, 1 controller, 2 touch).
struct pauseControlsRow {
    std::string_view key, description;
};
inline constexpr std::array<std::string_view, 4> pauseControlsSections{"BUILD", "MANAGE", "COMBAT", "SYSTEM"};
std::string_view pauseControlsSubtitle(int wording);
std::string_view pauseControlsBanner(int wording);
// Section s's four rows; "[confirm]" in the controller rows is the caller's to fill.
std::array<pauseControlsRow, 4> pauseControlsRows(int wording, int section);

}  // namespace hw::gameplay
