#pragma once

// The phone codex page: the GLOSSARY sections and the archive tabs as one
// list of entries with a filter picker and a detail view, built from a
// collection that is cached per page key until the save's revision moves.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/stageselect/action_ids.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace hw::stageselect {

struct phoneCodexEntry {
    std::string id, title, summary, meta;
    int group = 0;
    PageRGBA color{};
    std::vector<phonePageRow> rows;
    std::vector<phonePageAction> actions;
    int sourceIndex = 0, categoryIndex = 0;
    phonePageDrawer icon;
};

struct phoneCodexCollection {
    std::string title;
    std::vector<std::string> filters;
    std::vector<phoneCodexEntry> entries;
    bool readOnly = false;
};

struct phoneCodexCacheEntry {
    uint64_t revision = 0;
    phoneCodexCollection collection;
};

struct phoneCodexCollectionState {
    phonePageState list;
    int filter = 0;
    std::string selected;
};

// The lists count by identity (first element), the texts by content.
struct phoneCodexPresentationKey {
    const void *entries = nullptr, *filters = nullptr;
    int64_t entryCount = 0, filterCount = 0;
    int page = 0, filter = 0;
    std::string title, selected;
    bool readOnly = false, focused = false, detail = false, filtersOpen = false, deleteConfirm = false;
    bool operator==(const phoneCodexPresentationKey&) const = default;
};

struct phoneCodexPresentation {
    bool valid = false;
    phoneCodexPresentationKey key;
    phonePageSpec spec;
    phonePageState* state = nullptr;  // the list's or the reader's, both owned by phoneCodexState
};

struct phoneCodexState {
    std::map<int, phoneCodexCollectionState> pages;  // nodes stay put as keys are added
    bool detail = false, filters = false, deleteConfirm = false;
    int page = 0;
    phonePageState reader, beforeConfirm;
    std::map<int, phoneCodexCacheEntry> cache;
    phoneCodexCollection uncached;  // the last collection built without a revision to cache by
    phoneCodexPresentation presentation;
};

// The codex pages' actions. An action that names an item carries it after its
// prefix ("entry:" + an entry's id); item is that text.
enum class phoneCodexAction : uint8_t {
    none, back, filters, filter, entry, previous, next, evolutions, watch, remove, cancelDelete, confirmDelete
};
using phoneCodexCommand = actionCommand<phoneCodexAction>;
phoneCodexCommand phoneCodexCommandOf(std::string_view id);

// The page key of a codex tab: the tab times ten, plus the glossary section.
inline int phoneCodexPageKey(int tab, int glossarySection, bool glossary) {
    return tab * 10 + (glossary ? glossarySection : 0);
}

class hubServices;
class phonePageRunner;
class glossaryPage;
class transmissionsPage;
class achievementsPage;
class replaysPage;
class evolutionPage;

// The page over the codex tab shown (the hub's active tab): its collection,
// the list, filter picker and detail described over it, and their actions,
// which move the desktop tabs' selections too. The page runs on the hub's
// one page runner.
class phoneCodexPage {
public:
    phoneCodexPage(phonePageRunner& runner, glossaryPage& glossary, transmissionsPage& transmissions,
                   achievementsPage& achievements, replaysPage& replays, evolutionPage& evolution)
        : runner(runner),
          glossaryTab(glossary),
          transmissionsTab(transmissions),
          achievementsTab(achievements),
          replaysTab(replays),
          evolution(evolution) {}
    const phoneCodexState& state() const { return codex; }
    // Whether the tab's page shows its detail or its filter picker.
    bool subViewOpen(int tab) const;
    // The collections built so far go, with the page described over them.
    void clearCache();

    // hub: the hub's own services, lasting as long as the hub: the rows'
    // icons keep them for their drawing.
    void update(hubServices& hub);
    void draw(hubServices& hub, drovik::Image* dst);
    // The shown tab's collection, kept per page until the profile's
    // presentation revision moves; the page described over it, and the list
    // or reader state it runs on; one of its action ids carried out.
    const phoneCodexCollection& collection(hubServices& hub);
    std::pair<const phonePageSpec*, phonePageState*> spec(hubServices& hub, const phoneCodexCollection& c);
    void activate(hubServices& hub, std::string_view id, const phoneCodexCollection& c);
    // A row's icon of a tower: a hero's model, else the tower's glow shape.
    phonePageDrawer towerIcon(hubServices& hub, std::string_view tower);

private:
    int currentPage(int tab) const;
    phoneCodexCollection build(hubServices& hub);
    std::pair<phonePageSpec, phonePageState*> buildSpec(hubServices& hub, const phoneCodexCollection& c);
    void sync(hubServices& hub, const phoneCodexEntry& e);
    bool closeDetail(hubServices& hub);
    void updateReplayRows(hubServices& hub, const phonePageLayout& l);
    phoneCodexCollection glossaryCollection(hubServices& hub);
    phoneCodexCollection transmissionCollection(hubServices& hub);
    phoneCodexCollection achievementCollection(hubServices& hub);
    phoneCodexCollection statsCollection(hubServices& hub);
    phoneCodexCollection replayCollection(hubServices& hub);

    phonePageRunner& runner;
    glossaryPage& glossaryTab;
    transmissionsPage& transmissionsTab;
    achievementsPage& achievementsTab;
    replaysPage& replaysTab;
    evolutionPage& evolution;
    phoneCodexState codex;
    drovik::ImageView iconView;
};

// The bonus per cent of a synergy level, halves away from zero.
int64_t phoneSynergyBonusPercent(int64_t level);

}  // namespace hw::stageselect
