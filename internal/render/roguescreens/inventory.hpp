#pragma once

// The inventory overlay of a run: every text it shows is prepared once per
// opening into a fixed-capacity presentation record, so a frame of the
// overlay formats no strings.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/tooltips.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/events/story.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/rogue/run_state.hpp"

namespace hw::roguescreens {

struct inventoryStoryPresentation {
    rogue::events::RogueStoryBeat beat;
    std::string episodeLabel, tooltipID, tooltipFooter;
};
struct inventoryCardPresentation {
    const rogue::RogueCard* card = nullptr;
    std::string typeLabel, tagsText, tooltipID, tooltipFooter;
};
struct inventoryAbilityPresentation {
    rogue::RogueARIAAbility ability;
    std::string typeLabel, hotkey, hotkeyLabel, tooltipID, tooltipFooter;
};
struct inventoryTowerPresentation {
    std::string id;
    const data::TowerDef* def = nullptr;
    const std::vector<std::string>* skills = nullptr;  // the run's own list; null for none
    std::string statsText, tooltipID, tooltipBody;
};
struct inventoryRelicPresentation {
    const rogue::Relic* relic = nullptr;
    std::string tooltipID, tooltipBody, tooltipFooter;
};

// The keys a fight casts ARIA's abilities with: the four slots, which take
// the abilities other than the Reprise in order, then the Reprise.
struct ariaAbilityKeys {
    std::array<std::string, 4> slots{"Q", "W", "E", "R"};
    std::string reprise = "T";
};

struct inventoryPresentationCache {
    bool ready = false;
    uint64_t runSerial = 0;  // the run it was built for; 0 without a run
    const rogue::Archetype* arch = nullptr;
    int64_t storyStep = 0, storyWins = 0;
    std::string storyProgress, nextUnlock, storyFitLabel;
    std::array<inventoryStoryPresentation, 16> stories;
    size_t storyCount = 0;
    std::string deckTagSummary;
    std::array<inventoryCardPresentation, 256> cards;
    size_t cardCount = 0;
    std::array<inventoryAbilityPresentation, 4> abilities;
    size_t abilityCount = 0;
    std::array<inventoryTowerPresentation, 64> towers;
    size_t towerCount = 0;
    std::array<inventoryRelicPresentation, 128> relics;
    size_t relicCount = 0;
    std::array<std::string, 8> modifierLabels;
    size_t modifierCount = 0;
    std::string livesText, creditsText, scoreText, statsLine;
};

// Rebuilds the record for the run (null: ready and empty). The serial names
// the run object: a new run, a restore and a continue each get a new one.
void refreshInventoryPresentation(inventoryPresentationCache& c, const rogue::RunState* run, uint64_t runSerial,
                                  int64_t storyStep, int64_t storyWins, const ariaAbilityKeys& keys = {});
std::string inventoryDeckTagSummary(const std::vector<rogue::BuildTagStatus>& tags);

// The screen the overlay is laid out on: its class, the safe-area insets and
// the smallest side of a touch target. The default is the desktop's.
struct inventoryScreen {
    ScreenClass cls = ScreenClass::Desktop;
    double left = 0, top = 0, right = 0, bottom = 0;
    double touch = 42;
};

screenRect inventoryPanelBounds(const inventoryScreen& s = {});
// Where the column starts below the panel's top: clear of the close button
// wherever that is touch-sized.
double inventoryContentStart(const inventoryScreen& s = {});
screenRect inventoryContentViewport(const screenRect& panel, const inventoryScreen& s = {});
screenRect inventoryCloseButton(const screenRect& panel, const inventoryScreen& s = {});
double inventoryPillHeight(ScreenClass cls);
double inventoryTowerCardHeightForSkills(const std::vector<std::string>* skills, double w, double s,
                                         ScreenClass cls = ScreenClass::Desktop);

struct inventoryGrid {
    int columns;
    double cardW, gap;
};
inventoryGrid inventoryRogueCardGridMetrics(double w, ScreenClass cls = ScreenClass::Desktop);
double inventoryRogueCardGridHeight(const inventoryPresentationCache& c, double w, double s,
                                    ScreenClass cls = ScreenClass::Desktop);
double inventoryContentHeight(const inventoryPresentationCache& c, const rogue::RunState& run, double w, double s,
                              const inventoryScreen& screen = {});
double inventoryMaxScroll(const inventoryPresentationCache& c, const rogue::RunState& run,
                          const inventoryScreen& screen = {});

// What a frame of the overlay reads besides the record.
struct inventoryFrame {
    double scrollY = 0;
    double cursorX = -1e9, cursorY = -1e9;
    bool leftHeld = false;
    double time = 0;
    int promptSource = 0, promptFamily = 0;  // the footer prompts' icons
    inventoryScreen screen{};
    ui::PointerClaims* pointer = nullptr;  // the host's claims the hover tooltip takes the pointer in
};
void drawInventory(drovik::Image* dst, const inventoryPresentationCache& c, const rogue::RunState& run,
                   TooltipHitList& hits, ClipView& clip, const inventoryFrame& f);

}  // namespace hw::roguescreens
