#pragma once

// The phone codex page: the GLOSSARY sections and the archive tabs as one
// list of entries with a filter picker and a detail view, built from a
// collection that is cached per page key until the save's revision moves.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/stageselect/action_ids.hpp"
#include "internal/scenes/stageselect/phone_page.hpp"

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

// The bonus per cent of a synergy level, halves away from zero.
int64_t phoneSynergyBonusPercent(int64_t level);

}  // namespace hw::stageselect
