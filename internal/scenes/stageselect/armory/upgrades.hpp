#pragma once

// What the UPGRADES tab reads and changes: the star tracks, the ARIA combat
// slots and the layout numbers the update and the draw share. The store and
// the achievement sink are optional abilities of the objects the host
// already hands the hub.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/star_upgrades.hpp"
#include "internal/game/layout.hpp"

namespace hw::stageselect {

using UIRect = game::UIRect;

// Optional on the hub's SaveManager: the four ARIA combat slots.
class ariaSlotStore {
public:
    virtual ~ariaSlotStore() = default;
    virtual std::array<int64_t, 4> GetARIASlots() = 0;
    virtual void SetARIASlot(int64_t slot, int64_t type) = 0;
};

// Optional on the hub's SaveManager: its star-upgrade operations, with the slots.
class starUpgradeStore : public ariaSlotStore {
public:
    virtual int64_t GetTotalStars() = 0;
    virtual int64_t GetAvailableStars() = 0;
    virtual int64_t GetSpentStars() = 0;
    virtual bool IsStarUpgradeUnlocked(std::string_view id) = 0;
    virtual bool CanUnlockStarUpgrade(std::string_view id) = 0;
    virtual bool UnlockStarUpgrade(std::string_view id) = 0;
    virtual bool RefundStarUpgrade(std::string_view id) = 0;
    virtual void RefundAllStarUpgrades() = 0;
    virtual std::vector<const data::StarUpgradeDef*> GetUnlockedARIAAbilities() = 0;
    virtual std::unordered_map<std::string, bool> GetStarUpgradesMap() = 0;
    virtual bool IsTransmissionSeen(std::string_view id) = 0;
    virtual void MarkTransmissionSeen(std::string_view id) = 0;
};

// Optional on the hub's AchievementFeed.
class upgradeAchievementSink {
public:
    virtual ~upgradeAchievementSink() = default;
    virtual void OnARIASlotUnlocked(int64_t abilities) = 0;
    virtual void OnTransmissionViewed() = 0;
};

inline constexpr int upgradeSectionTowerBuffs = 0, upgradeSectionARIA = 1, upgradeSectionMastery = 2;

// One star track: a category and its node ids in tier order.
struct upgradeTrack {
    std::string_view category;
    std::span<const std::string_view> ids;
};

// The tracks of a star section (0 or 1) in section order; empty otherwise.
std::span<const upgradeTrack> upgradeSectionTracks(int section);
// The node ids of a category's track; empty for an unknown key.
std::span<const std::string_view> starUpgradeIDsForCategory(std::string_view category);
// The definition at a position of a category's track, or nullptr.
const data::StarUpgradeDef* starUpgradeForCategoryIndex(std::string_view category, int index);
// The Reprise track shows only once its introduction has ended.
bool starUpgradeCategoryVisible(std::string_view category, bool repriseIntroComplete);
// The number of tracks a star section shows.
int visibleUpgradeTrackCount(int section, bool repriseIntroComplete);
// The highest owned tier of an ARIA ability's track, or nullptr.
const data::StarUpgradeDef* highestUnlockedARIAUpgrade(starUpgradeStore* store, int64_t type);
// The slot button's ability name for a type and tier; "???" when there is none.
std::string_view ariaSlotLabel(int64_t type, int64_t tier);

inline constexpr std::string_view repriseIntroMarker = "reprise_intro_complete";
inline constexpr std::string_view upgradesIntroMarker = "upgrades_tab_intro";
inline constexpr std::string_view firstARIAAbilityMarker = "aria_ability_first_unlock";

// Header boxes and the REFUND ALL rectangle.
struct upgradeHeaderLayout {
    UIRect titleBox, starsBox, availableBox, refundRect;
};
upgradeHeaderLayout computeUpgradeHeaderLayout(double x, double y, double w, double h);

// Star-track metrics at a UI text scale percent.
struct upgradeTrackMetrics {
    double headerH = 0, nodeH = 0, gap = 16, titleY = 0, tierY = 7, nameY = 0, descY = 0;
    double blockH() const { return headerH + nodeH; }
    double stride() const { return blockH() + gap; }
};
upgradeTrackMetrics upgradeTrackMetricsAt(int64_t uiScalePercent);
// Node i of n in a track, centred, 8 apart, at most maxW wide.
UIRect upgradeTrackNodeBounds(int n, int i, double x, double w, double y, double maxW, double nodeH);

// ARIA loadout block layout.
struct ariaLoadoutLayout {
    UIRect blockRect, headerRect, noticeRect;
    double slotY = 0, slotW = 0, slotH = 0, slotGap = 4;
    UIRect slotBounds(int i) const { return {blockRect.X + i * (slotW + 4), slotY, slotW, slotH}; }
};
ariaLoadoutLayout computeARIALoadoutLayout(double x, double y, double w, double m, int64_t uiScalePercent);

// The slot a newly bought ability went to, or -1. Reprise and type 0 are never slotted.
int autoAssignARIAAbility(starUpgradeStore& store, upgradeAchievementSink* sink, int64_t type);
// Empties slots whose ability is no longer owned, and any Reprise.
void syncARIASlots(starUpgradeStore& store);
// Owned ARIA upgrades that can sit in a slot (not Reprise).
int64_t countUnlockedSlottableARIAAbilities(starUpgradeStore& store);

// The tab's place in the hub.
struct upgradesTabState {
    int subSection = upgradeSectionTowerBuffs;
    double scrollOffset = 0;
    int focusCat = 0, focusNode = 0;
    bool focusDirty = false;
    std::string ariaEquipNotice;
    double ariaEquipNoticeTimer = 0;
    std::string textBuf;  // reused every frame for the header texts
};

// Where the pieces of a section lie; the update and the draw share it.
struct upgradeSectionGeometry {
    UIRect panel, header, well;
    double contentX = 0, contentW = 0;
};
upgradeSectionGeometry upgradeGeometry(double margin, double contentTop, double screenW, double gap,
                                       double listHeight);

// The scroll limit of a star section.
double upgradeContentHeight(const upgradeSectionGeometry& g, int section, bool repriseIntroComplete,
                            double loadoutBlockHeight, const upgradeTrackMetrics& m);

// What a tap on the star tracks did.
enum class upgradeTapResult { None, Refunded, Bought };

// A tap on the tracks of section 0 or 1 at (x, y); buys or refunds the node under it.
// A purchase in the ARIA section is equipped and announced through the state.
struct upgradeTapContext {
    starUpgradeStore& store;
    upgradeAchievementSink* sink;
    upgradesTabState& tab;
    const upgradeSectionGeometry& geometry;
    const upgradeTrackMetrics& metrics;
    double loadoutBlockHeight;  // 0 outside the ARIA section
    bool touchWording;
    std::string_view hotkeyLabels[4] = {"Q", "W", "E", "R"};
    // With the pad's cursor shown: its confirm prompt, such as "[A]"; empty otherwise.
    std::string padConfirm{};
};
// Buys or refunds one node (the granted Reprise is left alone).
upgradeTapResult toggleStarUpgrade(const upgradeTapContext& c, const data::StarUpgradeDef* def);
// The combat slot under a tap on the loadout's slot row, or -1.
int ariaSlotAt(const ariaLoadoutLayout& l, double x, double y, double clipTop, double clipBottom);
upgradeTapResult handleUpgradeTrackTap(const upgradeTapContext& c, double x, double y,
                                       const data::StarUpgradeDef** hit = nullptr);

// The equip notice after a purchase (empty for Reprise and type 0); marks the
// first-unlock marker when the long hint is shown.
// padConfirm (not empty while the pad's cursor is shown) turns the first "click "
// of the desktop hint into "aim and press " + padConfirm + " on ".
void setARIAEquipNotice(upgradesTabState& tab, starUpgradeStore* store, const data::StarUpgradeDef* def,
                        int slot, bool touchWording, std::string_view hotkey, std::string_view padConfirm = {});

// REFUND ALL of a star section: false when nothing was spent.
bool refundAllStarUpgrades(starUpgradeStore& store);

}  // namespace hw::stageselect
