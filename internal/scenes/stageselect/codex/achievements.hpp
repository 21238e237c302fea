#pragma once

// What the ACHIEVEMENTS tab reads: the catalogue and its progress through
// the achievement manager, and the profile's last-seen count. Both are
// optional abilities of the objects the host already hands the hub.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace hw::stageselect {

// One achievement as the tab shows it; the texts live as long as the book.
struct achievementRow {
    std::string_view ID, Name, Description;
    int64_t Category = 0;    // 0 to 7
    int64_t Difficulty = 0;  // 0 to 3
    bool Hidden = false;     // masked while locked
};

// Optional on the hub's AchievementFeed.
class achievementBook {
public:
    virtual ~achievementBook() = default;
    // Every definition, in definition order.
    virtual std::span<const achievementRow> Rows() = 0;
    virtual bool IsUnlocked(std::string_view id) = 0;
    // (current, target); target 0 for an achievement without a measurable goal.
    virtual std::pair<int64_t, int64_t> Progress(std::string_view id) = 0;
    virtual bool IsAintBrokeLevelDone(int64_t level) = 0;
};

// Optional on the hub's SaveManager.
class achievementSeenStore {
public:
    virtual ~achievementSeenStore() = default;
    virtual int64_t GetAchievementLastSeenCount() = 0;
    virtual void SetAchievementLastSeenCount(int64_t n) = 0;
};

inline constexpr int achievementCategoryCount = 8;

// The book's rows; without a book, the achievement table's, every one locked.
std::span<const achievementRow> achievementRows(achievementBook* book);

// The heading of a category; "UNKNOWN" outside 0..7.
std::string_view achievementCategoryName(int64_t c);
// The label of a difficulty; "UNKNOWN" outside 0..3.
std::string_view achievementDifficultyName(int64_t d);

}  // namespace hw::stageselect
