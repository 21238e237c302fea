#pragma once

// The ROGUE tab's own types: what it reads and buys through the save
// manager, the dashboard's prebuilt texts and the desktop geometry.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

// Optional on a SaveManager: the roguelike profile as the ROGUE tab reads it.
class rogueProfileStore {
public:
    virtual ~rogueProfileStore() = default;
    struct archetypeStat {
        int64_t Runs = 0, Wins = 0, BestScore = 0;
    };
    struct summary {
        int64_t Runs = 0, Wins = 0, BestScore = 0, BestAct = 0, Ascension = 0, Seeds = 0;
        std::map<int64_t, archetypeStat> Archetypes;
        std::map<std::string, bool> Relics;
    };
    virtual summary GetRogueSummary() = 0;
    virtual int64_t GetRogueArchetypeMastery(int64_t archetype) = 0;
    virtual bool HasRogueAscensionMilestone(int64_t level) = 0;
    virtual int64_t GetRogueDataShards() = 0;
    virtual int64_t GetRogueUpgradeLevel(std::string_view id) = 0;
    // The next level of a catalogue upgrade in one save operation; the new
    // level, or -1 when maxed, unknown or unaffordable.
    virtual int64_t BuyRogueUpgrade(std::string_view id) = 0;
    // The crossover ability as (archetype, ability index); (-1, -1) for none.
    virtual std::pair<int64_t, int64_t> GetRogueCrossover() = 0;
    virtual void SetRogueCrossover(std::pair<int64_t, int64_t> choice) = 0;
    struct savedSeed {
        int64_t Seed = 0, Archetype = 0, Ascension = 0, BestScore = 0, ClearCount = 0, Timestamp = 0;
    };
    virtual std::vector<savedSeed> GetRogueSavedSeeds() = 0;
    // A finished run as the history shows it (skills as their total).
    struct runRecord {
        int64_t Archetype = 0, Score = 0, Act = 0, Shards = 0, Timestamp = 0, Seed = 0;
        bool Victory = false, HasSkills = false;
        int64_t SkillCount = 0, EnemiesKilled = 0, LivesRemaining = 0, MaxLives = 0, AscensionLevel = 0;
        double DurationSec = 0;
        std::vector<std::string> Towers, RelicsFound;
        int64_t NodesCleared = 0, ElitesDefeated = 0, BossesDefeated = 0, HeatPeak = 0, MutationsUsed = 0;
        std::vector<std::string> CardsFound;
        std::map<std::string, std::string> TowerModes;
        std::map<std::string, std::vector<std::string>> Skills;
    };
    // Oldest first, as the profile keeps them.
    virtual std::vector<runRecord> GetRogueRunHistory() = 0;
    virtual void SetRogueSelectedAscension(int64_t level) = 0;
    virtual void StageRogueReplay(int64_t seed, int64_t archetype, int64_t clears) = 0;
    virtual int64_t GetRogueArchetypeStoryStep(int64_t archetype) = 0;
    virtual std::map<std::string, bool> GetRogueCardsDiscovered() = 0;
    virtual std::string GetRogueInheritedRelicID() = 0;
    virtual void SetRogueInheritedRelicID(std::string_view id) = 0;
};

struct rogueDashboardSnapshot {
    std::array<std::string, 5> recordValues;
    std::array<std::string, 5> archetypeRecords;
    std::array<int64_t, 5> masteryXP{};
    std::array<int64_t, 5> masteryLevel{};
    std::array<std::string, 5> masteryLabel;
    int64_t ascensionLevel = 0;
    std::string ascensionTitle, ascensionLevelText;
    std::array<bool, 4> milestoneClaimed{};
    std::array<std::string, 4> milestoneLabels;
    std::map<std::string, bool> discoveredRelics;
    int64_t discoveredCount = 0;
    std::string relicHeader, relicLine, relicPercentLine, seedReplayLine;
    int64_t shardValue = 0;
    std::string shardText;
};

struct rogueRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct rogueDesktopTabLayout {
    rogueRect panelRect;
    double contentPad = 0, contentGap = 0;
    rogueRect commandRect, boardRect;
    double statusOffset = 0;
    rogueRect resumeRect, abandonRect, upgradesRect, historyRect, recordsRect, statsRect, masteryRect, metaRect,
        recentRunsRect, relicShowcaseRect, crossoverRect, inheritanceRect, seedMemoryRect;
    bool legacyOwnRow = false;  // the legacy buttons under the archive cards, across the block
};

// What the layout reads of the hub and the screen.
struct rogueTabMetrics {
    double margin = 0, contentTop = 0, height = 0, screenWidth = 0, controlHeight = 42;
    double statusOffset = 0;  // at least this far down the command column (a scaled font's text above it)
    double commandWidth = 0;  // the command column at least this wide (its buttons' labels at the text scale)
    bool tablet = false, phone = false;
};
rogueDesktopTabLayout computeRogueDesktopTabLayout(bool active, const rogueTabMetrics& m);

// The level the mastery points reach (0 to 10) and the dashboard's snapshot
// from a profile summary (no profile: the empty dashboard).
rogueDashboardSnapshot buildRogueDashboardSnapshot(rogueProfileStore* store);

// The shop's geometry: the grid of a panel and the categories' buttons.
struct rogueUpgradeCardGrid {
    double x = 0, cardW = 0, cardH = 0, gap = 0, top = 0, bottom = 0;
    int columns = 1;
};
rogueUpgradeCardGrid rogueUpgradeCardLayout(const rogueRect& panel, bool phone, double controlHeight);
rogueRect rogueUpgradeCategoryButtonBounds(int category, const rogueRect& panel, bool phone, double controlHeight);
rogueRect rogueUpgradeCloseButtonBounds(const rogueRect& panel, bool phone, double controlHeight);
double rogueUpgradeMaxScrollFor(size_t cards, const rogueRect& panel, bool phone, double controlHeight);

// The crossover picker's cards: every archetype's abilities but the rewind.
struct rogueCrossoverCard {
    rogueRect rect;
    int archetype = 0, ability = 0;
};
rogueRect rogueCrossoverPanel(double screenW, double screenH, bool phone = false);
// The phone form is one list, scrolled.
std::vector<rogueCrossoverCard> rogueCrossoverPickerLayout(const rogueRect& panel, bool phone = false,
                                                           double scroll = 0);

// An overlay header's close square and, when asked for, the button left of it.
struct rogueHeaderControls {
    double closeX = 0, closeY = 0, side = 0, secondX = 0, secondW = 0;
    rogueRect close() const { return {closeX, closeY, side, side}; }
    rogueRect second() const { return {secondX, closeY, secondW, side}; }
};
// A picker's header: its title at the panel's top and under it the
// subtitle, wrapped to the panel; the subtitle's top and bottom.
struct rogueModalHeader {
    double subtitleTop = 0, bottom = 0;
};
rogueModalHeader rogueModalHeaderLayout(const rogueRect& panel, std::string_view subtitle);
// The fixed steps of 100 %, widened as a larger UI scale makes the text taller.
double rogueUIGrowth();

rogueHeaderControls rogueModalHeaderControls(bool second, double px, double py, double pw, bool phone = false,
                                             double nativeSize = 0);

// One row of the seed memory.
struct rogueSeedReplayPresentation {
    rogueProfileStore::savedSeed seed;
    shapes::RGBA accent;
    std::string archetype, bestScore, ascension, seedLabel, clearCount, nextMultiplier;
};
rogueSeedReplayPresentation rogueSeedReplayRow(const rogueProfileStore::savedSeed& s);
struct rogueSeedReplayGeometry {
    rogueRect panel;
    std::array<rogueRect, 5> rows;
    double listTop = 0, listBottom = 0;
};
rogueSeedReplayGeometry rogueSeedReplayLayout(double screenW, double screenH);
// The seed memory's subtitle, which its layout makes room for.
extern const std::string_view rogueSeedReplaySubtitle;
// The ask-first box over the seed list while a run is active.
struct rogueSeedConfirmGeometry {
    rogueRect box, cancel, replay;
};
rogueSeedConfirmGeometry rogueSeedConfirmLayout(const rogueRect& panel);

// The relic helpers: the short score ("1.9K"), the grid order (tier by
// tier, ids in byte order, unknown ids left out), every relic in that order,
// and a relic's tier accent, letter and name.
std::string formatShortScore(int64_t n);
std::vector<std::string> sortRelicIDsForGrid(const std::vector<std::string>& ids);
const std::vector<std::string>& relicGridIDs();
shapes::RGBA relicTierAccent(std::string_view id);
std::string_view relicTierLetter(std::string_view id);
std::string_view relicTierName(std::string_view id);

// The relic showcase's grid in a panel of the given size.
struct rogueRelicGrid {
    double visible = 0, width = 0, cell = 0, content = 0, maxScroll = 0;
    int columns = 6;
};
rogueRelicGrid rogueRelicGridMetrics(double w, double h, size_t relics, bool phone);

// The inheritance picker: its relics (discovered, known, tier then id) and
// its 14-column grid.
void sortRogueInheritanceRelics(std::vector<std::string>& ids);
struct rogueInheritanceGeometry {
    rogueRect panel;
    double cell = 0, listTop = 0, listBottom = 0;
    rogueRect cellAt(size_t i, double scroll) const;
    double maxScroll(size_t relics) const;
};
rogueInheritanceGeometry rogueInheritanceLayout(double screenW, double screenH);

// One run history row's prebuilt texts.
struct rogueHistoryRowPresentation {
    std::string act, score, outcome, shards, date, towers, skills, relics, stats, recentAct, recentScore;
};
void fillRogueHistoryRow(rogueHistoryRowPresentation& p, const rogueProfileStore::runRecord& r);
std::string formatRunDuration(double seconds);
rogueRect rogueHistoryPanelFor(double screenW, double screenH, bool phone);
double rogueHistoryMaxScrollFor(size_t runs, bool unfolded, double panelH);

// The memory archive: the dashboard's two archive buttons (0 the card
// library, 1 the memory archive), an archetype's next-memory status, and the
// overlay's rectangles.
// Where the meta panel's left part (ascension, legacy buttons) ends, from the panel's left.
double rogueMetaSplit(const rogueDesktopTabLayout& L);
rogueRect rogueMetaArchiveButtonBounds(int index, const rogueDesktopTabLayout& L);
// A legacy button's width: 148 at 100 %, above it room for its label and a LOCKED value at those sizes.
double rogueLegacyButtonWidth(std::string_view label, double labelSize, double valueSize);
// The archive cards' height in a META PROGRESSION block that high.
double rogueMetaArchiveCardHeight(double blockHeight);
std::string_view rogueStoryNextText(int64_t step, int64_t wins);
struct rogueStoryGeometry {
    rogueRect panel, close, header, content;
    double subtitleY = 0;
};
rogueStoryGeometry rogueStoryArchiveLayout(double screenW, double screenH, bool phone, const rogueRect& phonePanel,
                                           double nativeSize);
double rogueStoryBeatCardHeight(std::string_view desc, double width, double fontBase);

// The card library's tables, built once: per card its texts, the five decks
// by rarity, name and id, and the locked tiles' deck names.
struct rogueCardArchivePresentation {
    std::string tags, typeLabel, tooltipFooter;
};
struct rogueCardArchiveTables {
    std::map<std::string, rogueCardArchivePresentation> presentations;
    std::array<std::vector<std::string>, 5> decks;
    std::array<std::string, 5> deckNames;
};
const rogueCardArchiveTables& rogueCardArchive();
struct rogueCardGrid {
    double gap = 18, colW = 0;
    int columns = 1;
};
rogueCardGrid rogueCardArchiveGridMetrics(double contentWidth, bool phone);
double rogueCardArchiveCardHeight(std::string_view id, double columnWidth, bool phone);
double rogueCardArchiveContentHeightFor(double contentWidth, bool phone);
std::pair<double, double> rogueCardArchiveFitWrappedTextSize(std::string_view t, double width, double limit,
                                                             double size, double smallest);
shapes::RGBA rogueCardRarityAccent(int64_t rarity, shapes::RGBA fallback);

struct rogueTabState {
    bool abandonConfirm = false;
    bool dashboardReady = false;
    rogueDashboardSnapshot dashboard;
    bool upgradeOpen = false;
    int upgradeHover = -1, upgradeCategory = 0;
    double upgradeScroll = 0;
    bool crossoverOpen = false;
    std::pair<int64_t, int64_t> crossover{-1, -1};
    bool crossoverReady = false;
    double crossoverScroll = 0;  // the phone list's
    bool inheritanceOpen = false, inheritanceReady = false;
    std::vector<std::string> inheritanceRelicIDs;
    double inheritanceScroll = 0;
    double relicScroll = 0;
    bool cardOpen = false, cardReady = false;
    double cardScroll = 0;
    std::map<std::string, bool> cardSeen;
    int64_t cardDiscovered = 0, cardTotal = 0;
    bool storyOpen = false, storyReady = false;
    double storyScroll = 0;
    std::array<int64_t, 5> storySteps{}, storyWins{}, storyShown{};
    bool historyOpen = false, historyReady = false;
    double historyScroll = 0;
    int historySelected = -1;  // display position of the unfolded row, 0 the newest
    std::vector<rogueProfileStore::runRecord> historyRuns;
    std::vector<rogueHistoryRowPresentation> historyRows;
    bool seedReplayOpen = false, seedReplayReady = false;
    int seedReplayCount = 0;
    std::array<rogueSeedReplayPresentation, 5> seedReplayRows;
    int seedReplayConfirm = -1;  // the row waiting for the player's yes while a run is active
};

}  // namespace hw::stageselect
