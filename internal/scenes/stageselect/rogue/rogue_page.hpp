/*
 * Keeps the tab's whole view state in one object and changes it through input methods, while the
 * draw methods paint from it. The two pickers show the pattern: an update takes cancel, wheel and
 * tap and changes st, the matching draw reads st, and both work out their layout afresh from the
 * screen size so that hit areas and pixels agree. Profile data comes through rogueStore, which can
 * be null, and is copied into caches that are refilled when their ready flag is unset. Drawing is
 * therefore not free of side effects: it can rebuild a cache.
 */
#pragma once

// The ROGUE tab on the desktop: the dashboard and its overlays (the shop,
// the run history, the card library, the memory archive, the crossover and
// inheritance pickers and the seed memory). The phone pages read its caches.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tab.hpp"

namespace hw::rogue {
struct RogueCard;
}

namespace hw::stageselect {

class hubServices;

class roguePage {
public:
    // The profile's roguelike side; null without one.
    static rogueProfileStore* rogueStore(hubServices& hub);
    static bool rogueRunActive(hubServices& hub);

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // The one open overlay takes the tick's input; false when none is open.
    bool updateOverlay(hubServices& hub);
    void drawOverlays(drovik::Image* dst, hubServices& hub);
    // Each overlay has its own flag in st, and the pickers close themselves by clearing theirs. A
    // new overlay must be added to this list, or callers would be told that nothing is open.
    bool overlayOpen() const {
        return st.upgradeOpen || st.historyOpen || st.cardOpen || st.storyOpen || st.crossoverOpen ||
               st.inheritanceOpen || st.seedReplayOpen;
    }

    // The caches the hub's entry rebuilds and the phone pages read.
    const rogueTabState& state() const { return st; }
    // Counts the caches' rebuilds, so a page built from them knows when it is stale.
    uint64_t revision() const { return rebuilds; }
    void refreshOnEntry(hubServices& hub);
    // The relic showcase and the replay button call this from their draw code when dashboardReady
    // is unset, so a rebuild can also happen in the middle of a frame.
    void refreshRogueDashboardCache(hubServices& hub);
    void refreshRogueCardArchiveCache(hubServices& hub);
    void refreshRogueStoryArchiveCache(hubServices& hub);
    void refreshRogueHistoryCache(hubServices& hub);
    // Reads the saved archetype and ability pair into st and marks it ready. It doesn't touch the
    // open flag or the scroll, so it can run while the picker is showing.
    void refreshRogueCrossoverPickerCache(hubServices& hub);
    // Collects the profile's relic IDs that the relic table knows and sorts them by tier, then ID.
    // The cell indices of the picker refer to this list, so its order decides which relic a tap
    // picks.
    void refreshRogueInheritancePickerCache(hubServices& hub);
    void refreshRogueSeedReplayCache(hubServices& hub);
    void launchRogueWithSavedSeed(hubServices& hub, const rogueProfileStore::savedSeed& s);
    // The dashboard's shard line, kept to the profile's current count.
    const std::string& rogueDashboardShardText(hubServices& hub);

private:
    // Takes the caller's own hover result, so that a caller can first rule out places where a
    // control is hidden, such as the clipped part of a scrolled card.
    static bool pressed(hubServices& hub, bool hovered);
    rogueDesktopTabLayout rogueTabLayout(hubServices& hub, bool active) const;
    bool rogueCancelPressed(hubServices& hub) const;
    // The pickers pass true for second to get the CLEAR control beside the X. Update and draw must
    // pass the same flag and panel, or the taps would miss the drawn controls.
    rogueHeaderControls rogueHeaderControlsFor(bool second, const rogueRect& panel) const;
    void drawRoguePickerControl(drovik::Image* dst, hubServices& hub, std::string_view label, RGBA c,
                                const rogueRect& r, double size) const;
    // Takes the cursor as cx and cy for the hover look and only draws; the rectangles come ready
    // made in L.
    void drawRogueLegacyPickerButtons(drovik::Image* dst, hubServices& hub, double cx, double cy,
                                      const rogueDesktopTabLayout& L);
    // What the card library and the memory archive share: input (false once
    // closed), the entry card, the frame with its header, a section's band.
    bool updateRogueArchiveOverlay(hubServices& hub, double& scroll, double maxScroll);
    void drawRogueArchiveEntryCard(drovik::Image* dst, hubServices& hub, bool hovered, const rogueRect& r,
                                   double fontBase, RGBA c, std::string_view title, std::string_view count,
                                   std::string_view action) const;
    rogueStoryGeometry drawRogueArchiveFrame(drovik::Image* dst, hubServices& hub, std::string_view title,
                                             std::string_view subtitle);
    void drawRogueArchiveSectionHeader(drovik::Image* dst, hubServices& hub, const rogueRect& content, double y,
                                       int64_t archetype) const;
    double rogueCardArchiveMaxScroll(hubServices& hub);
    void updateRogueCardArchive(hubServices& hub);
    void drawRogueCardArchiveCard(drovik::Image* dst, hubServices& hub, bool hovered, const rogueRect& r,
                                  double fontBase);
    RGBA drawRogueArchiveCard(drovik::Image* dst, hubServices& hub, const rogue::RogueCard& card,
                              const rogueCardArchivePresentation& p, RGBA color, const rogueRect& r,
                              bool hovered) const;
    void drawRogueArchiveLockedCard(drovik::Image* dst, hubServices& hub, RGBA color, const rogueRect& r,
                                    bool hovered) const;
    void drawRogueCardArchive(drovik::Image* dst, hubServices& hub);
    rogueStoryGeometry rogueStoryArchiveGeometry(hubServices& hub) const;
    int64_t rogueStoryUnlocked(hubServices& hub);
    double rogueStoryArchiveContentHeight(hubServices& hub, double width);
    double rogueStoryArchiveMaxScroll(hubServices& hub);
    void updateRogueStoryArchive(hubServices& hub);
    void drawRogueStoryArchiveCard(drovik::Image* dst, hubServices& hub, bool hovered, const rogueRect& r,
                                   double fontBase);
    void drawRogueStoryArchive(drovik::Image* dst, hubServices& hub);
    rogueRect rogueHistoryPanelLayout() const;
    double rogueHistoryMaxScroll() const;
    void updateRogueHistory(hubServices& hub);
    void drawRogueHistory(drovik::Image* dst, hubServices& hub);
    void drawHistoryRow(drovik::Image* dst, hubServices& hub, const rogueProfileStore::runRecord& r,
                        const rogueHistoryRowPresentation& p, const rogueRect& row, bool open, bool over) const;
    void drawHistoryExpanded(drovik::Image* dst, hubServices& hub, const rogueHistoryRowPresentation& p,
                             const rogueRect& band, double top, double bottom) const;
    void drawRogueRecentRuns(drovik::Image* dst, hubServices& hub, RGBA accent, const rogueRect& r, double fontBase);
    // Besides drawing, this reads the wheel and moves st.relicScroll, so the showcase scrolls only
    // while it is drawn. The font base isn't used.
    void drawRogueRelicShowcase(drovik::Image* dst, hubServices& hub, RGBA accent, const rogueRect& r,
                                double fontBase);
    // This and the crossover update rebuild their cache on demand, so a picker may be opened
    // without refreshing it first.
    void updateRogueInheritancePicker(hubServices& hub);
    void drawRogueInheritancePicker(drovik::Image* dst, hubServices& hub);
    void updateRogueSeedReplay(hubServices& hub);
    void drawRogueSeedReplay(drovik::Image* dst, hubServices& hub);
    void drawRogueDesktopActionButton(drovik::Image* dst, hubServices& hub, std::string_view label, RGBA face,
                                      bool hovered, const rogueRect& r, RGBA accent) const;
    rogueRect rogueUpgradePanelLayout(hubServices& hub) const;
    std::array<int, 3> rogueUpgradeCategoryProgress(hubServices& hub, int category);
    int rogueUpgradeIndexAt(double x, double y, const rogueRect& panel) const;
    int rogueUpgradeCategoryAt(double x, double y, const rogueRect& panel) const;
    void setRogueUpgradeCategory(int category, const rogueRect& panel);
    double rogueUpgradeMaxScroll(const rogueRect& panel) const;
    void updateRogueUpgrades(hubServices& hub);
    void drawRogueUpgrades(drovik::Image* dst, hubServices& hub);
    // A pick writes the pair to st and, when there is a store, to the profile as well. Both must
    // change together, because the dashboard button shows the pair in st.
    void updateRogueCrossoverPicker(hubServices& hub);
    void drawRogueCrossoverPicker(drovik::Image* dst, hubServices& hub);
    // Meant for the phone's single column: it always measures the phone layout, whatever the
    // window currently uses. The desktop columns don't scroll.
    double rogueCrossoverMaxScroll(const rogueRect& phonePanel) const;

    // Holds the open flags, the scroll offsets and the caches with their ready flags. Outsiders
    // get it only as const through state(), so changes go through this class and its friends.
    rogueTabState st;
    // Only a change in the value matters: a reader keeps the last number it saw and compares. A
    // refresh that forgets to raise it would leave such a page showing old data.
    uint64_t rebuilds = 0;

    // The two friends can reach the private methods and st directly, past the read-only state().
    friend struct hubTestAccess;
    friend struct rogueTabAccess;
};

}  // namespace hw::stageselect
