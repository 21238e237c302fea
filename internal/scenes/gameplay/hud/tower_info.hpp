#pragma once

// The selected tower's information chips (its XP perk card, one chip per
// synergy it is part of, its corruption) and their tooltips: the texts are
// prepared once from the content tables, the column is measured and drawn
// with the same steps, and the tooltip state remembers the chip under the
// pointer this frame or the one a click pinned.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
struct World;
struct Tower;
struct activeSynergy;
}  // namespace hw::gameplay

namespace hw::gameplay::hud {

enum towerInfoKind : int64_t {
    towerInfoNone = 0,
    towerInfoSynergy = 1,
    towerInfoCorruption = 2,
    towerInfoUltLocked = 3,
    towerInfoPerks = 4,
};

struct towerInfoSynergyText {
    std::string partners;
    std::vector<std::string> effects;
    std::string plus;
    std::string radius;
};

struct towerInfoPerkCopy {
    std::string level2Title = "LV.2 STAT UPLINK";
    std::string level2Description = "+12% damage.";
    std::string level3StatTitle = "LV.3 STAT TIER";
    std::string level3StatDesc = "+25% damage, +10% range.";
    std::string level3Title, level3Description;
    std::string level4StatTitle = "LV.4 STAT TIER";
    std::string level4StatDesc = "+40% damage, +15% range.";
    std::string level4Title, level4Description;
    std::string level5Title = "LV.5 OVERLIMIT";
    std::string level5Description = "+60% damage, +25% range, +10% fire rate.";
    std::array<std::string, 4> heroTitles, heroDescriptions;
    std::string heroLockedTitle, heroLockedDesc;
    std::string cardLevel3Title = "Tower Perk";
    std::string cardLevel3Desc = "+25% damage, +10% range.";
    std::string cardLevel4Title = "Enhanced Perk";
    std::string cardLevel4Desc = "+40% damage, +15% range.";
    std::string cardLevel5Title = "Overlimit";
    std::string cardLevel5Desc = "+60% damage, +25% range, +10% fire rate.";
    std::array<std::string, 4> heroCardTitles, heroCardDescs;
};

// Both caches, built once from the content tables and only read afterwards.
// A key that is absent reads as an all-empty record.
struct towerInfoTextCaches {
    std::unordered_map<std::string, towerInfoSynergyText, data::IDHash, data::IDEqual> synergy;
    std::unordered_map<std::string, towerInfoPerkCopy, data::IDHash, data::IDEqual> perks;
    bool built = false;

    const towerInfoSynergyText& synergyText(std::string_view id) const;
    const towerInfoPerkCopy& perkCopy(std::string_view tower) const;
};
std::unordered_map<std::string, towerInfoSynergyText, data::IDHash, data::IDEqual> buildTowerInfoSynergyTextCache();
std::unordered_map<std::string, towerInfoPerkCopy, data::IDHash, data::IDEqual> buildTowerInfoPerkCopyCache();

// "TITLE — text" (or "TITLE - text") as (title, text), trimmed; no dash: all title.
std::pair<std::string_view, std::string_view> splitHeroPerkText(std::string_view text);

struct towerXPPerkCard {
    int64_t level = 0;
    std::string_view badge;
    std::string_view title;
    ui::FrameText description;
    ui::RGBA color;
    bool active = false;
};
// The level colours shared by the perk card and the perk tooltip rows.
ui::RGBA perkLevelColor(int64_t level, bool hero);
inline constexpr ui::RGBA perkGrey{150, 150, 150, 255};

bool towerXPPerkCardForTower(const towerInfoTextCaches& c, const Tower* t, towerXPPerkCard& out);
bool heroXPPerkCardForTower(const towerInfoTextCaches& c, const Tower* t, towerXPPerkCard& out);

// Appends, never past the buffer's 512 bytes and never inside a character.
void appendBounded(std::string& buf, std::string_view piece);
// The description with " Endless growth: +25% damage, +10% range." for an
// endless tower past level 5 that has grown.
void appendEndlessPerkDescription(std::string& buf, const Tower* t, std::string_view description);
// "Name (Partner + Partner)": the other towers of the synergy, in its order.
void appendTowerSynergyChipLabel(std::string& buf, const World& w, const activeSynergy* entry, const Tower* t);

// The towers of a formed synergy.
std::span<Tower* const> synergyTowers(const World& w, const activeSynergy& a);
bool synergyHasTower(const World& w, const activeSynergy& a, const Tower* t);

struct towerPerkTooltipRow {
    std::string_view Title;
    ui::FrameText Description;
    ui::RGBA Color;
    bool Active = false;
};

inline constexpr size_t towerInfoLabelBytes = 512;

struct towerInfoTooltipState {
    towerInfoKind kind = towerInfoNone;
    std::string synergyID;  // reserved once: a hover never allocates
    int64_t corruptID = 0;
    uint32_t towerID = 0;
    double anchorX = 0, anchorY = 0, anchorW = 0, anchorH = 0;
    bool sticky = false;
    std::string labelBuf;
    std::array<towerPerkTooltipRow, 4> perkRows{};
    std::array<double, 4> perkHeights{};

    towerInfoTooltipState() {
        synergyID.reserve(64);
        labelBuf.reserve(towerInfoLabelBytes);
    }
    // Every field back to zero, the buffers kept.
    void clear();
    // A hovered target: kind, tower, anchor (and the IDs of kinds 1 and 2); sticky stays false.
    void hover(towerInfoKind k, uint32_t tower, const UIRect& anchor, std::string_view synergy = {},
               int64_t corrupt = 0);
};

size_t towerPerkTooltipRows(const towerInfoTextCaches& c, const Tower* t, std::span<towerPerkTooltipRow, 4> rows,
                            std::string& buf);
size_t regularTowerPerkTooltipRows(const towerInfoTextCaches& c, const Tower* t,
                                   std::span<towerPerkTooltipRow, 4> rows, std::string& buf);
size_t heroPerkTooltipRows(const towerInfoTextCaches& c, const Tower* t, std::span<towerPerkTooltipRow, 4> rows);

// The tooltip's top-left corner for the state's anchor.
std::pair<double, double> placeTowerInfoTooltip(const hudMetrics& m, const towerInfoTooltipState& s, double w,
                                                double h);

// A corruption effect that names a row of the corruption table; any other
// value (none, or out of the table) has no chip.
inline bool corruptionChipShown(int64_t effect) { return effect > 0 && effect < 16; }

// The chip column's height: 82 with a card, 14 + 26 per synergy, 40 with a corruption.
// How much taller the chips' size-10 captions stand than at 100 % (0 there):
// what follows a caption moves down by it.
double chipCaptionGrowth();
// The perk card's description size: what it reads at 100 %, grown with the
// UI scale from there.
double perkDescriptionSize(bool phone);
// The lines the card gives its description in a chip column that wide: two
// (the phone's three) at 100 %; above it as many as the grown text takes,
// two more at most, so it reads whole where it fitted at 100 %.
int perkDescriptionLines(bool phone, std::string_view description, double width);
int perkDescriptionLines(const towerInfoTextCaches& c, const Tower& t, bool phone, double width);
// How much taller the perk card stands than its 64 when its title and its
// description's lines grow (0 at 100 %).
double perkCardGrowth(bool phone, int lines);
// A chip's room for its label in one that wide: its width less the left pad,
// the "i" mark of a 22-high chip and their margins.
inline double chipLabelWidth(double width) { return width - (12 + 2 * 0.22 * 22) - 8; }
// A synergy chip's height in a column that wide: 22, or above 100 % a line
// deeper where its label, grown, would be cut on one line, so it reads whole
// on two.
double synergyChipHeight(const World& w, const activeSynergy& a, const Tower& t, double width);
// The chip column's height in a column that wide.
double measureChipsHeight(const towerInfoTextCaches& c, const World& w, const Tower& t, double width);

struct towerInfoTarget {
    towerInfoKind kind = towerInfoNone;
    std::string_view synergyID;
    int64_t corruptID = 0;
    UIRect anchor;
};
// The chip column at (x, y) of width w in the band [bt, bb).
towerInfoTarget infoChipUnderPointInLayout(const towerInfoTextCaches& c, const World& w, const Tower& t, double px,
                                           double py, double x, double y, double width, double bt, double bb);

}  // namespace hw::gameplay::hud
