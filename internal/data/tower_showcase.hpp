#pragma once

// Where the tutorials' showcase towers stand beside a route.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {

// Where a showcase tower stands beside a route; zero fields leave the choice to the scene.
struct ShowcaseAnchor {
    int64_t PathIndex = 0;
    int64_t SegmentIndex = 0;
    double PathPercent = 0;
    double Along = 0;
    double Side = 0;
    double Distance = 0;

    bool operator==(const ShowcaseAnchor&) const = default;
};

struct TowerShowcaseDef {
    data::TowerID TowerID;
    std::vector<data::TowerID> SupportTowers;
    std::vector<EnemyID> FeaturedEnemies;
    std::optional<ShowcaseAnchor> PrimaryAnchor;
    std::vector<ShowcaseAnchor> SupportAnchors;
    std::string IntroText;
    std::string PlayHint;
    std::string TipText;
    AriaEmotion IntroEmotion = AriaEmotion::Greeting;
    AriaEmotion TipEmotion = AriaEmotion::Greeting;
    WaveDef Wave;
    double EnemyHP = 1;
};

struct TowerShowcaseCopy {
    std::string IntroText;
    std::string PlayHint;
    std::string TipText;
    AriaEmotion IntroEmotion = AriaEmotion::Greeting;
    AriaEmotion TipEmotion = AriaEmotion::Greeting;
};

// A copy of the tower's showcase with its current copy applied, or none.
std::optional<TowerShowcaseDef> GetTowerShowcase(std::string_view tower);
const TowerShowcaseCopy* GetTowerShowcaseCopy(std::string_view tower);
void applyTowerShowcaseCopy(TowerShowcaseDef& s, const TowerShowcaseCopy* c);

// The showcases of the towers that become available at the level.
std::vector<TowerShowcaseDef> GetPendingTowerShowcases(int64_t level);

std::map<std::string, TowerShowcaseDef, std::less<>>& towerShowcaseTable();
std::map<std::string, TowerShowcaseCopy, std::less<>>& towerShowcaseCopyTable();

}  // namespace hw::data
