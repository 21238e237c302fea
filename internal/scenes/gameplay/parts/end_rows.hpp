#pragma once

// The rows and small records of the end-of-level screen. Rows hold copies of
// identifiers and numbers; names are views into the content tables, which
// outlive the screen (generated enemies leave the table only when the
// encounter is released, after the screen is gone).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/world/tallies.hpp"

namespace hw::gameplay {

// The index of a tower type in the fixed tower order; -1 for none.
int64_t towerOrderIndex(std::string_view id);
// The number of tower types in the fixed order.
int64_t towerOrderCount();

// A value per tower type, held in the fixed tower order: sized once, so
// counting during play and at the end inserts nothing, and walking it
// visits the types in the game's order.
template <class T>
class perTowerType {
public:
    // Sized for every type and zeroed; keeps storage once sized.
    void prepare() { values.assign(size_t(towerOrderCount()), T{}); }
    void clear() { std::fill(values.begin(), values.end(), T{}); }
    size_t size() const { return values.size(); }
    T& operator[](std::string_view id) {
        if (values.empty()) prepare();
        int64_t i = towerOrderIndex(id);
        return i < 0 ? spare : values[size_t(i)];
    }
    T at(std::string_view id) const {
        int64_t i = towerOrderIndex(id);
        return i < 0 || size_t(i) >= values.size() ? T{} : values[size_t(i)];
    }
    T atIndex(size_t i) const { return i < values.size() ? values[i] : T{}; }
    T& refIndex(size_t i) { return values[i]; }
    void swap(perTowerType& o) noexcept {
        values.swap(o.values);
        std::swap(spare, o.spare);
    }

private:
    std::vector<T> values;
    T spare{};  // an id outside the order lands here and is never read
};

// Leaks of one enemy type.
struct ziziduStat {
    std::string_view EnemyID;
    std::string_view Name;
    int64_t Count = 0;
};

// One tower's figures on the end screen, standing or sold.
struct endTowerResult {
    uint32_t InstanceID = 0;
    std::string_view TowerID;
    std::string_view DisplayName;
    int64_t Level = 0;
    double Damage = 0;
    int64_t Kills = 0;
    double DPS = 0;
    int64_t Mode = 0;
    bool Sold = false;
};

// A tower type's figures on the end screen.
struct TowerTypeStats {
    std::string_view TowerID;
    int64_t Count = 0;
    double TotalDamage = 0;
    int64_t TotalKills = 0;
};

// The one damage total the end screen shows on every tab. The encounter's
// running total misses hits no damage number gathers (drone strikes, the
// staccato field, several hero and synergy hits), while every hit is credited
// to its tower; so the shown total is never below the towers' credited sum,
// and keeps the running total when that is larger (ARIA's damage is no
// tower's). The recorded figures stay the running total.
inline double endScreenShownDamage(double counted, const std::vector<TowerTypeStats>& types) {
    double credited = 0;
    for (const TowerTypeStats& r : types) credited += r.TotalDamage;
    return std::max(counted, credited);
}

// One observation of a tower type's timeline.
struct endScreenTimelineSample {
    double ElapsedSeconds = 0;
    double CumulativeDamage = 0;  // standing towers' damage plus the sold towers'
    int64_t TowerCount = 0;       // standing towers
};

// When a tower instance was first seen (0 for towers standing before recording began).
struct endScreenTimelinePlacement {
    uint32_t InstanceID = 0;
    double ElapsedSeconds = 0;
};

// A tower type's timeline. Its samples and placements live in the scene's
// two flat stores (sized before play), at fixed slots of this series.
struct endScreenTimelineSeries {
    std::string_view TowerID;
    size_t orderIndex = 0;  // the type's place in the fixed order when the series was made
    size_t sampleBase = 0, sampleCount = 0;
    size_t placementBase = 0, placementCount = 0, placementRoom = 0;
    double sampleInterval = 1, nextSample = 1;
    double lastDamage = 0;
    int64_t lastTowerCount = 0;
    double lastObservedAt = 0;
};

// The most samples a series holds; a full series is halved in resolution in place.
inline constexpr size_t endScreenTimelineMaxSamples = 720;

// Appends a sample to a list with room for endScreenTimelineMaxSamples:
// the same time and count (not a kept step) replaces the last sample; a
// full list is compacted first.
void appendEndScreenTimelineSample(endScreenTimelineSample* samples, size_t& count, double& interval,
                                   endScreenTimelineSample s, bool keptStep);
// Keeps the first and last samples and each window of 8's extremes and last
// sample; doubles the interval. Only a full list is compacted.
void compactEndScreenTimeline(endScreenTimelineSample* samples, size_t& count, double& interval);

using endScreenTab = uint8_t;
inline constexpr endScreenTab endTabOverview = 0, endTabTowers = 1, endTabTimeline = 2, endTabZizidues = 3,
                              endTabProgress = 4;

using endScreenActionID = uint8_t;
inline constexpr endScreenActionID endActionLeave = 0, endActionRetry = 1, endActionNext = 2, endActionAbandon = 3;

using endScreenActionAccent = uint8_t;

struct endScreenAction {
    endScreenActionID ID = 0;
    std::string_view Label;
    std::string_view Shortcut;
    endScreenActionAccent Accent = 0;
    bool Primary = false;
};

// The end screen's lists that scroll inside their ledger panes.
enum class endLedgerScroll : uint8_t { towerTypes, towerResults, ziziduTypes, ziziduEvents, timelineTypes };

struct endScreenTabbedState {
    bool initialized = false;
    endScreenTab activeTab = endTabOverview;
    int64_t focusedAction = 0;
    bool footerFocused = false;
    int64_t selectedTowerType = 0, selectedTowerRow = 0, selectedTimelineType = 0, selectedZizidu = 0,
            selectedZiziduRow = 0;
    bool detailFocused = false;
    double overviewScroll = 0, towerTypeScroll = 0, towerResultScroll = 0, timelineTypeScroll = 0,
           ziziduTypeScroll = 0, ziziduEventScroll = 0, progressScroll = 0;
};

}  // namespace hw::gameplay
