// The pause menu's SETTINGS, STATS and CONTROLS pages: geometry, the
// telemetry snapshot and formatters, and each page's input.

#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstdio>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/pause_input.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/endscreen/upper_case.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay {

namespace {

// The modes' names as the game gives them, without building a string.
std::string_view pauseModeName(GameMode m) {
    // The position in the table is the mode's numeric value, so the entries must keep the order of
    // GameMode. A new mode needs its name at the same index.
    static constexpr std::array<std::string_view, 17> names{
        "normal",     "endless",           "daily",         "demo",          "custom", "tutorial",
        "gauntlet",   "multiplayer",       "rogue",         "maze",          "maze_endless", "synesthesia",
        "escalation", "tutorial_challenge", "hero_showcase", "tower_showcase", "versus"};
    // With 17 names, 16 is the last valid value; a negative or larger one reads as "mode" instead
    // of indexing outside the table.
    return m >= 0 && m < int64_t(names.size()) ? names[size_t(m)] : std::string_view("mode");
}

// Appends, so callers that want a fresh text clear out first. The longest 64-bit value takes 20
// characters with its sign, which fits the 24 bytes with the terminator.
void appendDecimal(std::string& out, int64_t v) {
    char b[24];
    int n = std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
    if (n > 0) out.append(b, size_t(n));
}

}  // namespace

namespace {

// Value text at the right, the track (or switch) 8 to its left and at most
// trackMax wide, the label filling the rest up to 12 before the track.
pauseSettingsRowLayout settingsRowLayout(double x, double y, double w, double h, double valueMax, double trackMax,
                                         double trackH) {
    pauseSettingsRowLayout r;
    const double vw = std::min(valueMax, std::max(0.0, w));
    r.value = {x + w - vw, y, vw, h};
    const double right = x + w - vw - 8;
    // For a row at x 0, 400 wide, with a value of 44 and a track of up to 200: the value starts at
    // 356, the track may end at 348, it starts at 148, and the label gets 136. At 60 wide the
    // value still takes 44, and both the track and the label shrink to 0 instead of going
    // negative.
    const double tw = std::min(trackMax, std::max(0.0, right - x - 12));
    r.track = {right - tw, y + (h - trackH) / 2, tw, trackH};
    r.label = {x, y, std::max(0.0, r.track.x - 12 - x), h};
    return r;
}

}  // namespace

// Both row layouts below measure their value column at this size, so text drawn at another size
// would no longer match the column.
double pauseSettingsValueSize() { return ui::ReadableBaseSize(10); }

// The column is measured on the longest regular label, so the track does not shift while the
// volume changes. handlePauseSettingsClick calls this too and turns a click into a volume from the
// same track.
pauseSettingsRowLayout computePauseSettingsSliderLayout(double x, double y, double w, double h) {
    const double value = std::max(44.0, ui::MeasureText("100%", pauseSettingsValueSize()).first + 6);
    return settingsRowLayout(x, y, w, h, value, 200, 6);
}

// Measured on a fixed word instead of the current value, so the switch keeps its place when the
// setting flips.
pauseSettingsRowLayout computePauseSettingsToggleLayout(double x, double y, double w, double h) {
    const double value = std::max(30.0, ui::MeasureText("OFF", pauseSettingsValueSize()).first + 6);
    return settingsRowLayout(x, y, w, h, value, 56, 24);
}

namespace {

const std::array<std::string, 101>& volumeLabels() {
    // Built once, at first use during the start-up's text preparation.
    static const std::array<std::string, 101> labels = [] {
        // One text for each volume from 0 to 100. The array lives until the program ends, so views
        // into it stay valid.
        std::array<std::string, 101> a;
        for (int i = 0; i <= 100; ++i) a[size_t(i)] = std::to_string(i) + "%";
        return a;
    }();
    return labels;
}

}  // namespace

// Within 0 to 100 the view points into the shared table and fallback is not touched. Any other
// value is written to fallback, 120 becoming "120%", and the view then lasts only as long as the
// caller keeps that string unchanged.
std::string_view pauseVolumeLabel(int64_t v, std::string& fallback) {
    if (v >= 0 && v <= 100) return volumeLabels()[size_t(v)];
    fallback.clear();
    appendDecimal(fallback, v);
    fallback += '%';
    return fallback;
}

// A phone's panel fills the inset area less 10 on each side. Other screens get a panel centred
// with 40 left and right, between the top bar and the footer. Sizes are held at 0 or more for very
// small screens.
pauseStatsLayout currentPauseStatsLayout(const layoutMetrics& m) {
    pauseStatsLayout l;
    l.textScale = double(m.uiScalePercent) / 100;
    // A desktop ignores any insets the metrics carry.
    const bool insets = m.tablet() || m.phone();  // the safe area of a touch screen
    const double L = insets ? m.insetLeft : 0, T = insets ? m.insetTop : 0, R = insets ? m.insetRight : 0,
                 B = insets ? m.insetBottom : 0;
    const double SAW = std::max(0.0, m.screenW - L - R), SAH = std::max(0.0, m.screenH - T - B);
    if (m.phone()) {
        l.x = L + 10, l.y = T + 10, l.w = std::max(0.0, SAW - 20), l.h = std::max(0.0, SAH - 20), l.pad = 14;
        // The button follows the minimum touch target but does not go below 38 high and 86 wide.
        const double touch = std::max(38.0, m.minTouchTarget);
        l.backW = std::max(86.0, touch), l.backH = touch;
        l.backX = l.x + l.w - 14 - l.backW, l.backY = l.y + 17;
        l.phone = true;
        return l;
    }
    l.y = std::max(T + 24, m.barHeight() + 10);
    l.w = std::max(0.0, SAW - 80);
    l.x = L + (SAW - l.w) / 2;
    // Example without insets: on a screen 720 high with the panel at y 70, a footer of 60 gives a
    // bottom of 636, enough for 70 + 560 = 630. A footer of 80 gives 616, so the bottom moves to
    // 696, over the footer, and the panel is 626 high.
    double bottom = m.screenH - B - m.footerHeight - 24;
    // A panel that would be too short reaches over the footer.
    if (l.y + 560 > bottom) bottom = m.screenH - B - 24;
    l.h = std::max(0.0, bottom - l.y);
    l.pad = 24;
    // 42 high on a desktop; on a tablet it grows to the minimum touch target if that is larger.
    const double r = m.tablet() ? std::max(42.0, m.minTouchTarget) : 42;
    l.backW = std::max(126.0, r), l.backH = r;
    l.backX = l.x + l.w - 24 - l.backW, l.backY = l.y + 24;
    return l;
}

// Starts from the positions for 100 % text and then only pushes lines down: first for the text
// scale, then for the back button. contentTop takes part in each shift of lineY, so the gap
// between the rule and the body is kept.
pauseStatsHeader pauseStatsHeaderForLayout(const pauseStatsLayout& l) {
    pauseStatsHeader h;
    if (l.phone) {
        h = {18, 9, l.y + 19, l.y + 49, l.y + 64, l.y + 78};
    } else {
        h = {30, 13, l.y + 24, l.y + 72, l.y + 94, l.y + 116};
    }
    // A large text scale moves the meta line down by what the title's line grows, so it
    // keeps its 100 % gap under the title's feet, and the rule below both.
    // Display-font lines stand 1.35 sizes tall, UI-font lines 1.2.
    h.metaY += 1.35 * h.titleSize * std::max(0.0, l.textScale - 1);
    // On a desktop at scale 1.5 the meta line moves from 72 to 92.25 below the panel's top. Its
    // feet plus 2 come to 92.25 + 23.4 + 2 = 117.65, which is 23.65 past the rule at 94, so the
    // rule and the body both move by that much. At 100 % the result is -4.4 and nothing moves.
    const double below = h.metaY + 1.2 * h.metaSize * l.textScale + 2 - h.lineY;
    if (below > 0) h.lineY += below, h.contentTop += below;
    // The rule also has to clear the back button by 8. A phone button 38 high needs 17 + 38 + 8 =
    // 63, just above the rule at 64; one 48 high needs 73 and pushes the rule down by 9.
    const double need = l.backY + l.backH + 8;
    if (need > h.lineY) {
        // contentTop goes first because the shift is read from the old lineY.
        h.contentTop += need - h.lineY;
        h.lineY = need;
    }
    return h;
}

namespace {

// The heights the two arrangements of the body occupy at 100 %, and how many
// sections stand one above another in them: three stacked on the phone, two
// rows of them on the desktop.
double statsContent(bool phone) { return phone ? 573 : 686; }
int stackedSections(bool phone) { return phone ? 3 : 2; }

// The visible height between the header and the bottom padding, 0 if the header uses up the panel.
// The section growth and the scroll range both use it, so they work from the same figure.
double statsBodyHeight(const pauseStatsLayout& l) {
    return std::max(0.0, l.y + l.h - l.pad - pauseStatsHeaderForLayout(l).contentTop);
}

}  // namespace

double pauseStatsRowGrowth(bool phone) { return ui::UIScalePercent() > 100 ? ui::TextGrowth(phone ? 10 : 14) : 0; }

// How much taller each section may become for larger text. The wish is the growth of its title and
// of four rows; the limit is the spare body height shared by the stacked sections.
double pauseStatsSectionGrowth(const pauseStatsLayout& l) {
    if (ui::UIScalePercent() <= 100) return 0;
    const double want = ui::VaveTextGrowth(l.phone ? 12 : 16) + 4 * pauseStatsRowGrowth(l.phone);
    // A desktop body of 746 has 60 to spare over 686, so each of its two rows may grow by up to
    // 30. A body shorter than its content gives a negative value, which the clamp turns into 0: a
    // body that already scrolls gets no extra height.
    const double room = (statsBodyHeight(l) - statsContent(l.phone)) / stackedSections(l.phone);
    return std::clamp(room, 0.0, want);
}

// Measures the tower section's depth as if the text were at 100 %, so the larger header of a big
// text scale does not reduce it. The panel's own size is taken as it is.
double pauseStatsTowerDepthAt100(const pauseStatsLayout& l) {
    pauseStatsLayout at100 = l;
    at100.textScale = 1;
    const double top = pauseStatsHeaderForLayout(at100).contentTop;
    const double bodyH = std::max(0.0, l.y + l.h - l.pad - top);
    // The end of the content, not of the panel: what the body cannot show is added on. On a
    // desktop a body of 600 lacks 86, so the end lies 686 below top and the depth is 686 - 506 =
    // 180; a body of 700 gives 194.
    const double bottom = l.y + l.h + std::max(0.0, statsContent(l.phone) - bodyH) - l.pad;
    const double depth = bottom - (top + (l.phone ? 477 : 506));
    // The phone's floor is its full content less the section's offset, 573 - 477 = 96. It matters
    // when the panel is so short that the body height was held at 0.
    return l.phone ? std::max(96.0, depth) : depth;
}

// The rectangle the stats page scrolls in. handlePauseMenuStatsInput uses it for both clamping and
// dragging.
pauseStatsBodyRect pauseStatsBody(const pauseStatsLayout& l) {
    const pauseStatsHeader hd = pauseStatsHeaderForLayout(l);
    pauseStatsBodyRect b;
    b.bodyX = l.x + l.pad;
    b.bodyY = hd.contentTop;
    b.bodyW = std::max(0.0, l.w - 2 * l.pad);
    b.bodyH = statsBodyHeight(l);
    const double content = statsContent(l.phone) + stackedSections(l.phone) * pauseStatsSectionGrowth(l);
    // The growth only uses spare height, so it does not bring on scrolling by itself. A phone body
    // of 400 has no growth and scrolls by 573 - 400 = 173.
    b.bodyMaxScroll = std::max(0.0, content - b.bodyH);
    return b;
}

pauseStatsData::pauseStatsData() {
    // Room is set aside once so that refilling the texts for later snapshots seldom has to
    // allocate. A new text field belongs in this list as well.
    for (std::string* s : {&levelText, &modeText, &difficultyText, &waveText, &scoreText, &livesText, &livesLostText,
                           &timeText, &killsText, &activeEnemiesText, &damageText, &currencyText, &startCurrencyText,
                           &spentText, &incomeText, &lastIncomeText, &earlyBonusText, &multiplierText, &timeBonusText,
                           &rushedWavesText, &noPauseText, &towersText, &towerTypesText, &upgradesText,
                           &abilitiesText, &ziziduesText})
        s->reserve(48);
}

// This and the formatters that follow replace what out held, so one string can be refilled for
// each snapshot.
void pauseStatsInt(std::string& out, int64_t v) {
    out.clear();
    appendDecimal(out, v);
}

// Meant for values of 0 or more, since the plus is written without looking at the sign.
void pauseStatsSignedInt(std::string& out, int64_t v) {
    out.assign("+");
    appendDecimal(out, v);
}

// Writes pairs such as "3/10" for waves and lives.
void pauseStatsIntPair(std::string& out, int64_t a, char sep, int64_t b) {
    out.clear();
    appendDecimal(out, a);
    out += sep;
    appendDecimal(out, b);
}

void pauseStatsCurrency(std::string& out, int64_t v) {
    out.assign("$");
    appendDecimal(out, v);
}

void pauseStatsMultiplier(std::string& out, double v) {
    char b[64];
    int n = std::snprintf(b, sizeof b, "%.2fx", v);
    // snprintf returns the length it wanted, which for a huge value exceeds the buffer. The length
    // is cut to the 63 characters really written, and an error gives an empty text. A value of 1.5
    // reads "1.50x".
    out.assign(b, n > 0 ? std::min(size_t(n), sizeof b - 1) : 0);
}

void pauseStatsDuration(std::string& out, std::chrono::nanoseconds d) {
    // The shared formatter appends, so the old text must go first.
    out.clear();
    appendEndScreenDuration(out, d);
}

void pauseStatsLargeNumber(std::string& out, double v) {
    out.clear();
    appendLargeNumber(out, v);
}

// Three standing and two sold towers read "3 ACTIVE / 5 TOTAL"; total has to include the active
// ones already.
void pauseStatsTowerCount(std::string& out, int64_t active, int64_t total) {
    out.clear();
    appendDecimal(out, active);
    out += " ACTIVE / ";
    appendDecimal(out, total);
    out += " TOTAL";
}

namespace {

// Decodes one character at i; an invalid byte is one U+FFFD.
char32_t decodeUTF8(std::string_view s, size_t& i) {
    // i must be inside s. Each path moves i forward by at least one byte, which is what ends the
    // loop in pauseStatsUpper on malformed text too.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // Tests the bound before reading, so a sequence cut off at the end of the text counts as
    // invalid and nothing past it is read.
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (c < 0x80) return ++i, c;
    // Leads C0 and C1 are left out because they could only encode ASCII in two bytes. C3 A9 gives
    // 3 << 6 | 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
        char32_t v = char32_t(c & 0x1F) << 6 | (b(i + 1) & 0x3F);
        i += 2;
        return v;
    }
    if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
        char32_t v = char32_t(c & 0x0F) << 12 | char32_t(b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
        // Rejects values that fit a shorter form, and the surrogates. A rejected value falls
        // through to the end, where only the lead byte is consumed, so ED A0 80 becomes three
        // replacement characters.
        if (v >= 0x800 && !(v >= 0xD800 && v <= 0xDFFF)) return i += 3, v;
    }
    if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t v = char32_t(c & 0x07) << 18 | char32_t(b(i + 1) & 0x3F) << 12 | char32_t(b(i + 2) & 0x3F) << 6 |
                     (b(i + 3) & 0x3F);
        // Rejects forms that are too long and values above 10FFFF, which a lead of F4 can still
        // produce.
        if (v >= 0x10000 && v <= 0x10FFFF) return i += 4, v;
    }
    ++i;
    return 0xFFFD;
}

// out needs room for four bytes; no terminator is written and the length is returned. 0xE9 becomes
// C3 A9. The value is not checked, so it must be a valid code point, as the decoder's results are.
size_t encodeUTF8(char32_t c, char* out) {
    if (c < 0x80) return out[0] = char(c), 1;
    if (c < 0x800) return out[0] = char(0xC0 | (c >> 6)), out[1] = char(0x80 | (c & 0x3F)), 2;
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12)), out[1] = char(0x80 | ((c >> 6) & 0x3F)), out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18)), out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F)), out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

// Appends to out without clearing it, unlike the formatters above. The snapshot must have filled
// the level, mode and difficulty texts before.
void pauseStatsMetaText(std::string& out, const pauseStatsData& s) {
    out += "LEVEL ";
    out += s.levelText;
    out += "   ";
    out += s.modeText;
    out += "   ";
    out += s.difficultyText;
}

// Decodes, raises and encodes one character at a time, since the upper-case form may take a
// different number of bytes. text must not point into out, which is cleared before text is read.
void pauseStatsUpper(std::string& out, std::string_view text) {
    out.clear();
    char b[4];
    for (size_t i = 0; i < text.size();) {
        const size_t n = encodeUTF8(simpleUpper(decodeUTF8(text, i)), b);
        // Stops before the character that would pass 256 bytes, so the text is not cut in the
        // middle of one.
        if (out.size() + n > 256) break;
        out.append(b, n);
    }
}

// Wording 1 is for a controller, 2 for touch, and 0 for keyboard and mouse. The banner and the row
// table below use the same numbers.
std::string_view pauseControlsSubtitle(int wording) {
    switch (wording) {
        case 1: return "CONTROLLER COMMAND REFERENCE";
        case 2: return "TOUCH CONTROL REFERENCE";
        default: return "DESKTOP COMMAND REFERENCE";
    }
}

std::string_view pauseControlsBanner(int wording) {
    switch (wording) {
        case 1: return "Move the cursor to a control and use confirm to select it.";
        case 2: return "Tap a tower in the panel, then tap the battlefield to place it.";
        default: return "Select once, place rapidly. Use another tower key to switch the build target.";
    }
}

// Returns the four key and action pairs of one section by value. The table is indexed by wording,
// then section: placing towers, handling a tower, waves and abilities, and the run's own controls.
std::array<pauseControlsRow, 4> pauseControlsRows(int wording, int section) {
    using R = std::array<pauseControlsRow, 4>;
    static constexpr std::array<std::array<R, 4>, 3> table{{
        {{R{{{"H", "Select hero"}, {"1-8", "Select towers"}, {"CTRL+1-8", "Select more"},
             {"LMB", "Place selected tower"}}},
          R{{{"LMB TOWER", "Open tower panel"}, {"LMB/RMB FIELD", "Clear tower selection"},
             {"U", "Upgrade selected tower"}, {"S", "Sell selected tower"}}},
          R{{{"SPACE", "Send next wave"}, {"Q W E R", "ARIA abilities"}, {"T", "Reprise"},
             {"DRAG", "Select multiple towers"}}},
          R{{{"- / +", "Game speed"}, {"TAB", "Run telemetry"}, {"ESC", "Pause menu"}, {"?", "Controls"}}}}},
        {{R{{{"CURSOR", "Choose hero or tower"}, {"[confirm]", "Select tower"}, {"CURSOR", "Aim placement"},
             {"[confirm]", "Place selected tower"}}},
          R{{{"[confirm]", "Open tower panel"}, {"CANCEL", "Clear tower selection"}, {"UPGRADE", "Use tower panel"},
             {"SELL", "Use tower panel"}}},
          R{{{"WAVE", "Send next wave"}, {"ARIA", "Choose ability"}, {"REPRISE", "Undo recent combat"},
             {"CURSOR", "Aim selected ability"}}},
          R{{{"SPEED", "Change game speed"}, {"STATS", "Run telemetry"}, {"PAUSE", "Pause menu"},
             {"CANCEL", "Return to game"}}}}},
        {{R{{{"HERO", "Select hero"}, {"TOWER PANEL", "Select a tower"}, {"SCROLL", "Find more towers"},
             {"TAP FIELD", "Place selected tower"}}},
          R{{{"TAP TOWER", "Open tower panel"}, {"TAP FIELD", "Clear tower selection"},
             {"UPGRADE", "Upgrade selected tower"}, {"SELL", "Sell selected tower"}}},
          R{{{"WAVE", "Send next wave"}, {"ARIA", "Use selected ability"}, {"REPRISE", "Undo recent combat"},
             {"DRAG", "Select multiple towers"}}},
          R{{{"SPEED", "Change game speed"}, {"STATS", "Run telemetry"}, {"MENU", "Pause menu"},
             {"BACK", "Return to game"}}}}},
    }};
    // Both indexes are clamped, so a value out of range gives the nearest entry: section 7 reads
    // as section 3.
    return table[size_t(std::clamp(wording, 0, 2))][size_t(std::clamp(section, 0, 3))];
}

// --- The scene's side: the telemetry snapshot ---

layoutMetrics pauseLayoutMetrics(endOfLevelRoomView room) {
    const sceneHostServices& host = room.host();
    // Without an input host the metrics keep their defaults apart from the screen class, so the
    // layouts can still be computed.
    if (host.input != nullptr) return host.input->Layout();
    layoutMetrics m;
    m.screenClass = host.screenClass;
    return m;
}

// Gathers standing and sold towers into one row per type, then sorts the rows by damage.
// Everything happens in the arrays of out, so each call replaces the previous result.
void fillPauseTowerStats(endOfLevelRoomView room, pauseStatsData& out) {
    auto& rows = out.towerStats;
    int& n = out.towerStatCount;
    n = 0;
    // A type that already has a row is added to it. The limit of 32 is checked only for a new
    // type, so once the table is full known types still add up and further ones are dropped.
    auto add = [&](std::string_view id, int64_t count, double damage, int64_t kills) {
        for (int i = 0; i < n; ++i) {
            if (rows[size_t(i)].TowerID != id) continue;
            rows[size_t(i)].Count += count, rows[size_t(i)].TotalDamage += damage, rows[size_t(i)].TotalKills += kills;
            return;
        }
        if (n < 32) rows[size_t(n++)] = {id, count, damage, kills};
    };
    for (const Tower* t : room.world().towers) {
        const data::TowerDef* d = t == nullptr ? nullptr : towerDef(t);
        // Each standing tower counts as one and brings its own damage and kills; null entries and
        // towers without a definition are skipped.
        if (d != nullptr) add(d->ID, 1, t->TotalDamage, t->TotalKills);
    }
    // Sold types in the fixed tower order, so competing rows settle alike in every run.
    const endScreenState& e = room.endOfLevel().endScreen;
    const int64_t T = towerOrderCount();
    for (int64_t k = 0; k < T; ++k) {
        const int64_t c = e.soldTowerCounts.atIndex(size_t(k));
        if (c > 0)
            add(data::TowerOrder()[size_t(k)], c, e.soldTowerDamage.atIndex(size_t(k)),
                e.soldTowerKills.atIndex(size_t(k)));
    }
    // An insertion sort in place, enough for at most 32 rows.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0; --j) {
            const TowerTypeStats &a = rows[size_t(j)], &b = rows[size_t(j - 1)];
            // More damage comes first, and equal damage goes by the smaller TowerID. Each id has
            // one row, so no two rows tie: b with 80, a with 80 and c with 90 end up as c, a, b.
            if (!(a.TotalDamage > b.TotalDamage || (a.TotalDamage == b.TotalDamage && a.TowerID < b.TowerID))) break;
            std::swap(rows[size_t(j)], rows[size_t(j - 1)]);
        }
}

void fillPauseZiziduStats(endOfLevelRoomView room, pauseStatsData& out) {
    auto& rows = out.ziziduStats;
    int& n = out.ziziduStatCount;
    n = 0;
    const endScreenState& e = room.endOfLevel().endScreen;
    // Once the level's figures are final the stored list is copied in its own order, and the world
    // is not counted again.
    if (e.statsFinalized) {
        for (const ziziduStat& z : e.finalZiziduStats) {
            if (n >= 32) break;
            rows[size_t(n++)] = z;
        }
        return;
    }
    for (const coreZizidu& z : room.world().coreZizidues) {
        bool found = false;
        for (int i = 0; i < n && !found; ++i)
            if (rows[size_t(i)].EnemyID == z.EnemyID) ++rows[size_t(i)].Count, found = true;
        // As with the towers, a full table still counts the types it has and leaves out new ones.
        if (found || n >= 32) continue;
        std::string_view name = z.Name;
        // An entry without a name takes the one from the enemy data, and if there is no definition
        // its id is shown.
        if (name.empty()) {
            const data::EnemyDef* d = data::GetEnemy(z.EnemyID);
            name = d != nullptr ? std::string_view(d->Name) : z.EnemyID;
        }
        rows[size_t(n++)] = {z.EnemyID, name, 1};
    }
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0; --j) {
            const ziziduStat &a = rows[size_t(j)], &b = rows[size_t(j - 1)];
            // The larger count comes first, and equal counts go by EnemyID, so the order does not
            // depend on the order in the world.
            if (!(a.Count > b.Count || (a.Count == b.Count && a.EnemyID < b.EnemyID))) break;
            std::swap(rows[size_t(j)], rows[size_t(j - 1)]);
        }
}

// Fills all texts and both row tables from the scene in one pass. It changes nothing in the scene,
// and o can be used again because each field is replaced.
void pauseStatsSnapshot(endOfLevelRoomView room, pauseStatsData& o) {
    const World& w = room.world();
    const sceneWaveDirector& wd = room.waves();
    const sceneModeStates& m = room.modes();
    const sceneEndOfLevelState& end = room.endOfLevel();
    // A stored time that is not zero is used as it stands. Otherwise the time runs from the
    // level's start, and a start still at its default value leaves 0 instead of the clock's whole
    // age.
    std::chrono::nanoseconds elapsed = end.levelElapsedTime;
    if (elapsed.count() == 0 && end.levelStartTime != std::chrono::steady_clock::time_point{})
        elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - end.levelStartTime);
    // With 20 lives at the start, 17 left means 3 lost, 25 left means 0, and a negative count
    // means all 20.
    const int64_t livesLost = w.lives < 0 ? w.startingLives : std::max<int64_t>(0, w.startingLives - w.lives);
    fillPauseTowerStats(room, o);
    fillPauseZiziduStats(room, o);
    // Needs fillPauseTowerStats to have run: without recorded types, the number of rows it found
    // stands in.
    const int64_t typeCount = w.match.towerTypes.empty() ? o.towerStatCount : int64_t(w.match.towerTypes.size());
    const int64_t n = wd.waveMgr.WaveNumber, W = int64_t(wd.waves.size());
    // These modes have no fixed last wave to show, so the wave text is the number alone, "4"
    // instead of "4/20".
    const bool endlessKind = w.gameMode == ModeEndless || w.gameMode == ModeDaily || w.gameMode == ModeEscalation ||
                             w.gameMode == ModeVersus || w.gameMode == ModeEndlessMaze ||
                             (w.gameMode == ModeMaze && w.mazeEndless) ||
                             (w.gameMode == ModeCustom && w.rules.customEndless);

    pauseStatsInt(o.levelText, w.levelNum);
    pauseStatsUpper(o.modeText, pauseModeName(w.gameMode));
    // Difficulty 1 and any unknown value read NORMAL.
    switch (m.selectedDifficulty) {
        case 0: o.difficultyText.assign("EASY"); break;
        case 2: o.difficultyText.assign("HARD"); break;
        case 3: o.difficultyText.assign("EXTREME"); break;
        default: o.difficultyText.assign("NORMAL"); break;
    }
    if (W > 0 && !endlessKind)
        pauseStatsIntPair(o.waveText, n, '/', W);
    else
        pauseStatsInt(o.waveText, n);
    pauseStatsInt(o.scoreText, w.score);
    pauseStatsIntPair(o.livesText, w.lives, '/', w.startingLives);
    pauseStatsInt(o.livesLostText, livesLost);
    pauseStatsDuration(o.timeText, elapsed);
    pauseStatsInt(o.killsText, w.enemiesKilled);
    pauseStatsInt(o.activeEnemiesText, int64_t(w.enemies.size()));
    // A relaxed load is enough for a figure that is only displayed; nothing else is ordered by it.
    pauseStatsLargeNumber(o.damageText, w.totalDamageDealt.load(std::memory_order_relaxed));
    pauseStatsCurrency(o.currencyText, w.currency);
    pauseStatsCurrency(o.startCurrencyText, w.match.startCurrency);
    pauseStatsCurrency(o.spentText, w.match.currencySpent);
    pauseStatsCurrency(o.incomeText, w.waveIncome.currentWaveIncome);
    pauseStatsCurrency(o.lastIncomeText, w.waveIncome.lastWaveIncome);
    pauseStatsCurrency(o.earlyBonusText, wd.waveMgr.earlyBonus);
    // A multiplier below 1 is shown as 1.00x.
    pauseStatsMultiplier(o.multiplierText, std::max(1.0, w.scoreSkill.mult));
    pauseStatsSignedInt(o.timeBonusText, w.scoreSkill.waveBonus);
    pauseStatsIntPair(o.rushedWavesText, w.scoreSkill.wavesEarly, '/', w.scoreSkill.wavesTotal);
    o.noPauseText.assign(w.scoreSkill.paused ? "BROKEN" : "ELIGIBLE");
    // Sold towers have left the world's list, so they are added to the standing ones for the
    // total.
    pauseStatsTowerCount(o.towersText, int64_t(w.towers.size()),
                         int64_t(w.towers.size()) + end.endScreen.soldTotalTowers);
    pauseStatsInt(o.towerTypesText, typeCount);
    pauseStatsInt(o.upgradesText, w.match.upgradeCount);
    pauseStatsInt(o.abilitiesText, w.match.abilityUses);
    pauseStatsInt(o.ziziduesText, int64_t(w.coreZizidues.size()));
}

// --- SETTINGS ---

int pauseSettingsRowCount(endOfLevelRoomView room) { return pauseLayoutMetrics(room).phone() ? 6 : 5; }

// Passes true where the item list passes false. A hit on row n, one past the settings, is the way
// back, as handlePauseSettingsClick treats it.
pauseListLayout currentPauseSettingsLayout(endOfLevelRoomView room) {
    return currentPauseListLayout(endScreenView(room), true, pauseSettingsRowCount(room));
}

// Row 0 is the music and any other row the effects, so callers ask for rows 0 and 1 only. Without
// a save manager both read 100.
int64_t pauseMenuVolume(endOfLevelRoomView room, int row) {
    const sceneHostServices& host = room.host();
    if (host.saveManager == nullptr) return 100;
    return row == 0 ? host.saveManager->GetMusicVolume() : host.saveManager->GetSFXVolume();
}

// Rows 2 to 5 are the switches; the volume rows and unknown rows read as off.
bool pauseMenuToggle(endOfLevelRoomView room, int row) {
    const sceneHostServices& host = room.host();
    if (host.saveManager == nullptr) return false;
    switch (row) {
        case 2: return host.saveManager->IsShowDamageNums();
        case 3: return host.saveManager->IsScreenShake();
        case 4: return host.saveManager->AreHUDBarsGrouped();
        case 5: return getPauseMenuPhonePlacementPreview(room);
        default: return false;
    }
}

// The preview setting has its own reader in the host. A host without one reads as off.
bool getPauseMenuPhonePlacementPreview(endOfLevelRoomView room) {
    phonePlacementPreviewSetting* p = room.host().phonePreviewReader;
    return p != nullptr && p->IsPhonePlacementPreview();
}

// Stores the volume and applies it at once, 70 becoming 0.7 for the audio. The range is not
// checked here, so callers clamp to 0 to 100. Without a save manager the audio is left alone too.
void setPauseMenuVolume(endOfLevelRoom room, int row, int64_t volume) {
    const sceneHostServices& host = room.host();
    if (host.saveManager == nullptr) return;
    if (row == 0) {
        host.saveManager->SetMusicVolume(volume);
        if (host.audio != nullptr) host.audio->SetMusicVolume(double(volume) / 100);
    } else if (row == 1) {
        host.saveManager->SetSFXVolume(volume);
        if (host.audio != nullptr) host.audio->SetSFXVolume(double(volume) / 100);
    }
}

// Left and right act on the two volumes alone. The result stops at the ends, so 95 plus 10 gives
// 100.
void adjustPauseMenuSetting(endOfLevelRoom room, int row, int step) {
    if (row != 0 && row != 1) return;
    setPauseMenuVolume(room, row, std::clamp<int64_t>(pauseMenuVolume(room, row) + step, 0, 100));
}

// Flips one switch by writing the opposite of its stored value. The volume rows reach the default
// case, so confirm on them changes nothing.
void activatePauseMenuSetting(endOfLevelRoom room, int row) {
    const sceneHostServices& host = room.host();
    if (host.saveManager == nullptr) return;
    switch (row) {
        case 2: host.saveManager->SetShowDamageNums(!host.saveManager->IsShowDamageNums()); break;
        case 3: host.saveManager->SetScreenShake(!host.saveManager->IsScreenShake()); break;
        case 4: host.saveManager->SetHUDBarsGrouped(!host.saveManager->AreHUDBarsGrouped()); break;
        case 5:
            // Only phones have this row. Elsewhere there are five settings, and index 5 is the way
            // back.
            if (!pauseLayoutMetrics(room).phone()) break;
            if (phonePlacementPreviewSetting* p = host.phonePreviewReader) {
                p->SetPhonePlacementPreview(!p->IsPhonePlacementPreview());
                // Ends a preview in progress, so that it does not carry on under the old setting.
                room.stage().endPlacementPreview();
            }
            break;
        default: break;
    }
}

// Returns a settings row, the row count for the way back, or a negative value for a miss. Like the
// item list's hit test it clamps the stored scroll first.
int pauseSettingsHitTest(endOfLevelRoom room, double x, double y) {
    scenePresentation& pr = room.presentation();
    const pauseListLayout l = currentPauseSettingsLayout(room);
    pr.pause.scroll.clamp(l.body, l.maxScroll(), endScreenView(room).revision);
    return l.hit(x, y, pr.pause.scroll.offset);
}

// Clears only the settings flag, so the item list shows again. selected becomes 1, the id of
// SETTINGS there, and the scroll starts over because the list has a layout of its own.
void leavePauseSettings(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    if (host.audio != nullptr) host.audio->PlaySound(soundUICancel);
    pr.pause.settings = false;
    pr.pause.scroll = {};
    pr.pause.selected = 1;
}

void handlePauseSettingsClick(endOfLevelRoom room, double x, double y) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    const int n = pauseSettingsRowCount(room);
    const int r = pauseSettingsHitTest(room, x, y);
    // A click beside the rows does nothing here, while in the item list it closes the menu.
    if (r < 0) return;
    if (r == n) {
        leavePauseSettings(room);
        return;
    }
    pr.pause.selected = r;
    if (r > 1) {
        if (host.audio != nullptr) host.audio->PlaySound(soundUIConfirm);
        activatePauseMenuSetting(room, r);
        return;
    }
    // Computed after the hit test, which may have clamped the scroll, so the row's rectangle
    // matches the one that was hit.
    const pauseListLayout l = currentPauseSettingsLayout(room);
    const endScreenRect row = l.row(r, pr.pause.scroll.offset);
    const pauseSettingsRowLayout sl = computePauseSettingsSliderLayout(row.x, row.y, row.w, row.h);
    // A click left of the track only selects the row. With the track at 100 and 200 wide, x 150
    // gives 25; a click on the value text right of the track comes out above 100 and is clamped to
    // it.
    if (x >= sl.track.x && sl.track.w > 0) {
        const double v = std::round((x - sl.track.x) / sl.track.w * 100);
        setPauseMenuVolume(room, r, std::clamp<int64_t>(int64_t(v), 0, 100));
    }
}

// Reads one action a frame in the same order as the item list, and returns true throughout, since
// the page owns the input while it is open.
bool handlePauseMenuSettingsInput(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    auto pressed = [&](std::string_view a) { return host.input != nullptr && host.input->ActionPressed(a); };
    const int n = pauseSettingsRowCount(room);
    const pauseListLayout l = currentPauseSettingsLayout(room);
    pr.pause.scroll.clamp(l.body, l.maxScroll(), endScreenView(room).revision);
    if (host.input != nullptr) pr.pause.scroll.offset -= 40 * host.input->WheelY();
    pr.pause.scroll.clamp(l.body, l.maxScroll(), endScreenView(room).revision);
    const pauseNavSteps nav = readPauseNavSteps(host.input, true);
    const bool up = nav.up, down = nav.down, left = nav.left, right = nav.right;
    // Unlike in the item list, selected is a row here, and n stands for the way back. The clamp
    // covers a value left from a layout with more rows.
    int sel = int(std::clamp<int64_t>(pr.pause.selected, 0, n));
    if (up || down) {
        // Steps through n + 1 places, so up from row 0 lands on the way back and down from there
        // returns to row 0.
        sel = up ? (sel == 0 ? n : sel - 1) : (sel >= n ? 0 : sel + 1);
        pr.pause.selected = sel;
        // The keys' row holds until the pointer moves from where it rests.
        if (host.input != nullptr) {
            pr.pause.keyFocus = true;
            std::tie(pr.pause.keyFocusX, pr.pause.keyFocusY) = host.input->PointerPosition();
        }
        // The way back is not one of the list's rows, so it needs no scrolling into view.
        if (sel < n) pr.pause.scroll.reveal(l.row(sel, pr.pause.scroll.offset), l.body, l.maxScroll(), endScreenView(room).revision);
        return true;
    }
    if (left || right) {
        // The horizontal steps move a volume by 10; on a switch or the way back they are consumed
        // without effect.
        adjustPauseMenuSetting(room, sel, left ? -10 : 10);
        return true;
    }
    if (pressed("confirm")) {
        if (sel >= n) {
            leavePauseSettings(room);
        } else {
            if (host.audio != nullptr) host.audio->PlaySound(soundUIConfirm);
            activatePauseMenuSetting(room, sel);
        }
        return true;
    }
    if (pressed("cancel")) {
        leavePauseSettings(room);
        return true;
    }
    if (host.input == nullptr) return true;
    auto [x, y] = host.input->PointerPosition();
    if (pr.pause.keyFocus && (x != pr.pause.keyFocusX || y != pr.pause.keyFocusY)) pr.pause.keyFocus = false;
    if (!host.input->VirtualCursorActive() && !pr.pause.keyFocus) {
        // May also return n, so hovering can select the way back.
        const int hovered = pauseSettingsHitTest(room, x, y);
        if (hovered >= 0 && hovered != pr.pause.selected) pr.pause.selected = hovered;
    }
    host.input->JustPressedTouchIDs(pr.pause.newTouches);
    // As in the item list, a click that arrives together with a new touch, or during a drag, is
    // left to the touch code.
    if (host.input->MouseJustPressed() && pr.pause.newTouches.empty() && !pr.pause.scroll.active) {
        handlePauseSettingsClick(room, x, y);
        return true;
    }
    const bool scrolls = l.maxScroll() > 0;
    if (scrolls) {
        const auto tap = pr.pause.scroll.updateTouch(*host.input, pr.pause.newTouches, l.body, l.maxScroll(),
                                                     host.input->Layout().revision);
        if (tap.tap) {
            handlePauseSettingsClick(room, tap.x, tap.y);
            return true;
        }
    }
    for (int64_t id : pr.pause.newTouches) {
        double tx = 0, ty = 0;
        // In a page that scrolls, touches on the body belong to updateTouch above; what remains
        // here are touches outside it.
        if (!host.input->TouchPosition(id, tx, ty) || (scrolls && l.body.contains(tx, ty))) continue;
        handlePauseSettingsClick(room, tx, ty);
        break;
    }
    return true;
}

// --- STATS and CONTROLS ---

namespace {

// Any of the touches that began this frame on the back button, edges in.
bool newTouchOnBack(InputView& in, const std::vector<int64_t>& fresh, const pauseStatsLayout& l) {
    for (int64_t id : fresh) {
        double x = 0, y = 0;
        if (in.TouchPosition(id, x, y) && l.backContains(x, y)) return true;
    }
    return false;
}

}  // namespace

pauseStatsLayout currentPauseStatsLayoutForScene(endOfLevelRoomView room) {
    return currentPauseStatsLayout(pauseLayoutMetrics(room));
}

bool handlePauseMenuStatsInput(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    auto pressed = [&](std::string_view a) { return host.input != nullptr && host.input->ActionPressed(a); };
    auto key = [&](std::string_view k) { return host.input != nullptr && host.input->KeyJustPressed(k); };
    const bool phone = pauseLayoutMetrics(room).phone();
    // Tab closes the page except on phones. Escape is read as a key too, so it closes the page
    // whatever cancel is bound to.
    bool close = (!phone && key("Tab")) || pressed("cancel") || key("Escape");
    if (!close) {
        const pauseStatsLayout l = currentPauseStatsLayoutForScene(room);
        const pauseStatsBodyRect b = pauseStatsBody(l);
        // Clamped before the wheel, keys and drag move the offset, and again after them, so the
        // stored offset ends the frame within the body's range.
        pr.pause.scroll.clamp(b.rect(), b.bodyMaxScroll, endScreenView(room).revision);
        if (host.input != nullptr) pr.pause.scroll.offset -= 40 * host.input->WheelY();
        if (pressed("nav_down")) pr.pause.scroll.offset += 80;
        if (pressed("nav_up")) pr.pause.scroll.offset -= 80;
        if (host.input != nullptr) {
            // Has to run before newTouchOnBack below, which reads this list; otherwise it would
            // test touches from an earlier frame.
            host.input->JustPressedTouchIDs(pr.pause.newTouches);
            (void)pr.pause.scroll.updateTouch(*host.input, pr.pause.newTouches, b.rect(), b.bodyMaxScroll,
                                              host.input->Layout().revision);
        }
        pr.pause.scroll.clamp(b.rect(), b.bodyMaxScroll, endScreenView(room).revision);
        if (host.input != nullptr && host.input->MouseJustPressed()) {
            auto [x, y] = host.input->PointerPosition();
            // Only the back button closes the page; a click elsewhere is consumed without effect.
            close = l.backContains(x, y);
        }
        close = close || (host.input != nullptr && newTouchOnBack(*host.input, pr.pause.newTouches, l));
    }
    if (!close) return true;
    // Opened straight from play, the page takes the whole menu with it, and dismissPauseMenu
    // decides whether the game resumes. Opened from the list, it returns there with STATS, id 2,
    // selected.
    if (pr.pause.statsDirect) {
        dismissPauseMenu(room);
    } else {
        pr.pause.statsOpen = pr.pause.statsDirect = false;
        pr.pause.controlsOpen = pr.pause.controlsDirect = false;
        pr.pause.selected = 2;
    }
    return true;
}

bool handlePauseMenuControlsInput(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    auto pressed = [&](std::string_view a) { return host.input != nullptr && host.input->ActionPressed(a); };
    auto key = [&](std::string_view k) { return host.input != nullptr && host.input->KeyJustPressed(k); };
    // These keys close the page without a sound, while confirm and the back button play the cancel
    // sound. The two flags keep the cases apart.
    const bool silent = key("Slash") || pressed("cancel") || key("Escape");
    bool loud = false;
    if (!silent) {
        loud = pressed("confirm");
        const pauseStatsLayout l = currentPauseStatsLayoutForScene(room);
        if (!loud && host.input != nullptr && host.input->MouseJustPressed()) {
            auto [x, y] = host.input->PointerPosition();
            loud = l.backContains(x, y);
        }
        // Touches are looked at only if neither confirm nor the mouse has closed the page already.
        if (!loud && host.input != nullptr) {
            host.input->JustPressedTouchIDs(pr.pause.newTouches);
            loud = newTouchOnBack(*host.input, pr.pause.newTouches, l);
        }
    }
    if (!silent && !loud) return true;
    if (loud && host.audio != nullptr) host.audio->PlaySound(soundUICancel);
    // The same choice as on the stats page, with CONTROLS, id 3, selected on the way back to the
    // list.
    if (pr.pause.controlsDirect) {
        dismissPauseMenu(room);
    } else {
        pr.pause.statsOpen = pr.pause.statsDirect = false;
        pr.pause.controlsOpen = pr.pause.controlsDirect = false;
        pr.pause.selected = 3;
    }
    return true;
}

}  // namespace hw::gameplay
