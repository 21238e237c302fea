#pragma once

// The skill trees as the hub shows them: what a set of owned skills adds up
// to, the panel's stat line, and the geometry of the tree overlay. Pure
// functions of the content tables and the layout, shared by the skills
// panel, the TOWERS page and the tests.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/game/layout.hpp"

namespace hw::data {
struct SynergyDef;
struct TowerDef;
}

namespace hw::stageselect {

class hubServices;

// The profile's view of one tree, read again whenever the save changes.
struct towerSkillsView {
    std::string tower, mode;
    std::vector<std::string> owned, modes;
    std::vector<const data::SynergyDef*> synergies;  // the discovered ones with this tower, in content order
    int64_t investment = 0;
    uint64_t revision = 0;
    bool valid = false;
    bool owns(std::string_view skill) const;
};

// Optional on the hub's SaveManager: the skill trees, firing modes and heroes
// of the profile. Each call takes the manager's own lock.
class progressionStore {
public:
    virtual ~progressionStore() = default;
    virtual bool IsSkillUnlocked(std::string_view tower, std::string_view skill) = 0;
    virtual bool CanUnlockSkill(std::string_view tower, std::string_view skill) = 0;
    virtual bool UnlockSkill(std::string_view tower, std::string_view skill) = 0;
    virtual bool RefundSkill(std::string_view tower, std::string_view skill) = 0;
    virtual std::vector<std::string> GetUnlockedSkillsForTower(std::string_view tower) = 0;
    virtual std::string GetActiveMode(std::string_view tower) = 0;
    virtual void SetActiveMode(std::string_view tower, std::string_view mode) = 0;
    virtual std::vector<std::string> GetUnlockedModes(std::string_view tower) = 0;
    virtual int64_t GetTotalSkillInvestment(std::string_view tower) = 0;
    virtual bool HasSeenFlyingEnemies() = 0;
    virtual int64_t GetHeroXP(std::string_view hero) = 0;
    virtual void SetSelectedHero(std::string_view hero) = 0;
};

// The profile's trees; null without a profile that keeps them.
progressionStore* progressionOf(hubServices& hub);

// The folded effect of a set of owned skills under one firing mode.
struct skillBonusTotals {
    double DamageMult = 1, RangeMult = 1, FireRateMult = 1, SplashMult = 1, SlowAmountMult = 1,
           SlowDurationMult = 1, PoisonDamageMult = 1, PoisonDurationMult = 1, ProjectileSpeedMult = 1;
    int64_t Pierce = 0, ChainCount = 0;
    double CritChance = 0, CritMultiplier = 2;
    int64_t BurstCount = 0;
    double BurstDamageMult = 0;
    bool CanTargetPoisoned = false;
    double ExecuteThreshold = 0, ArmorPiercing = 0, ArmorShred = 0, ShatterBonus = 0, ShrapnelBonus = 0;

    // Shots per burst times the damage share of each, or 1 without a burst.
    double burstFactor() const;
    // The share of damage one hit of a burst keeps: the skill's value when
    // below 1, else 1.
    double burstHitShare() const;
};

// Skills of unknown identifiers are skipped; mode "" is the standard mode.
skillBonusTotals calculateAllSkillBonuses(std::span<const std::string> ids, std::string_view mode);

// The panel's one-line stat text of a tower with base damage, range and rate,
// appended to out.
void appendSkillStats(std::string& out, const data::TowerDef& def, double damage, double range, double fireRate,
                      const skillBonusTotals& t);
std::string formatSkillStats(const data::TowerDef& def, double damage, double range, double fireRate,
                             const skillBonusTotals& t);
// v with a fixed number of decimals, rounded to nearest with ties to even.
void appendFixed(std::string& out, double v, int decimals);

// The chip values the stats bar and the preview bar show for a tower under
// some totals. DPS is the product of the damage and rate values as shown in
// the chips, so both bars round the same number.
struct skillChipValues {
    double Damage = 0, Range = 0, FireRate = 0, DPS = 0;
};
skillChipValues skillChipValuesOf(const data::TowerDef& def, const skillBonusTotals& t);

// ---- The tree overlay's geometry ----

struct skillNodeLayout {
    double X = 0, Y = 0, W = 0, H = 0;
    int PathIdx = 0;  // 0 damage, 1 utility, 2 speed, -1 the ultimate
    int Tier = 0;
    std::string_view Path;
    std::string SkillID;  // empty where the tree has no skill
    bool IsUltimate = false, IsMode = false;
};

struct traceLine {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int PathIdx = 0, FromNode = 0, ToNode = 0;
};

struct skillTreeLayout {
    std::array<skillNodeLayout, 13> Nodes;
    std::vector<traceLine> Traces;
    double PanelX = 0, PanelY = 0, PanelW = 0, PanelH = 0;
    double TreeAreaX = 0, TreeAreaW = 0, StatsBarY = 0, StatsBarH = 0;
    bool IsPhone = false;
    double CardW = 0, CardH = 0, ColGap = 0, RowGap = 0;
    int64_t ScreenW = 0, ScreenH = 0;
    bool PhonePanel = false;
    uint64_t PanelRevision = 0;
    int UIScale = 0;
    double PreviewBarY = 0, PreviewBarH = 0, PopupW = 0, PathLabelY = 0, TreeTopY = 0;
};

// Node index: path x 4 + tier - 1 for path nodes, 12 for the ultimate.
inline constexpr int skillUltimateNode = 12;

// The panel over the current layout for a tower or hero (any id).
skillTreeLayout computeSkillTreeLayout(std::string_view tower);

struct modeRowLayout {
    bool ok = false;
    double x = 0, y = 0, h = 0, w = 0, gap = 0, fontSize = 0;
    game::UIRect chip(int i) const { return {x + i * (w + gap), y, w, h}; }
};
// The firing-mode chips of the preview bar: n chips, the first the standard mode.
modeRowLayout previewModeRowLayout(const skillTreeLayout* l, int n);

// The node under a point, edges included; -1 for none.
int hitTestNode(const skillTreeLayout& l, double x, double y);

}  // namespace hw::stageselect
