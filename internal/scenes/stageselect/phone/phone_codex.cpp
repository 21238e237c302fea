// The phone codex page: one list page per codex collection, a filter picker
// and an entry detail, with the opened entry handed back to the desktop tab's
// selection so both layouts address the same item.

#include <algorithm>
#include <charconv>

#include "fmt/format.h"
#include "internal/scenes/stageselect/codex/achievements.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_codex.hpp"
#include "internal/scenes/stageselect/phone/phone_runner.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/codex/replays_page.hpp"
#include "internal/scenes/stageselect/codex/transmissions_page.hpp"
#include "internal/scenes/stageselect/codex/achievements_page.hpp"
#include "internal/scenes/stageselect/codex/replays.hpp"

namespace hw::stageselect {
namespace {


// The replay a list row names: "entry:" and its file name.
bool namesReplay(std::string_view id, std::string_view file) {
    // 6 is the length of "entry:". With the exact total length asked for first, prefix and name
    // can't overlap or leave a gap: "entry:a.rep" names "a.rep", but not "rep", although it ends
    // that way.
    return id.size() == 6 + file.size() && id.starts_with("entry:") && id.ends_with(file);
}

// n of a decimal rest after the prefix; false when the rest is no integer.
bool decimalAfter(std::string_view id, std::string_view prefix, int64_t& n) {
    if (!id.starts_with(prefix)) return false;
    auto rest = id.substr(prefix.size());
    if (rest.empty()) return false;
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // from_chars stops at the first character it can't use, so the end check is what turns away
    // "3x". n already holds 3 by then; callers must not read it after a false.
    return ec == std::errc() && p == rest.data() + rest.size();
}

// Text only: the row has no ID, and activate() returns at once on an empty one.
phonePageRow codexTextRow(std::string_view title, std::string_view body, RGBA c) {
    phonePageRow r;
    r.Title = title, r.Body = body, r.Color = c, r.Enabled = false;
    return r;
}

}  // namespace

// The section counts only on the glossary tab; any other tab has a single key, 30 for a tab
// numbered 3. Sections have to stay below ten, or the keys of neighbouring tabs would meet.
int phoneCodexPage::currentPage(int tab) const {
    return phoneCodexPageKey(tab, glossaryTab.section(), tab == TabGlossary);
}

bool phoneCodexPage::subViewOpen(int tab) const {
    if (game::Layout().screenClass != game::ScreenClassPhone) return false;
    // One set of open flags serves all pages and belongs to codex.page, the page that opened the
    // view. On another tab or glossary section the view counts as closed though the flags stay
    // set, and it shows again on return unless another page has opened its own since.
    if (codex.page != currentPage(tab)) return false;
    return codex.detail || codex.filters;
}

void phoneCodexPage::clearCache() {
    codex.cache.clear();
    // A rebuilt collection may reuse the old one's storage: the page built
    // and keyed on its address must go with it.
    codex.presentation.valid = false;
}

// ---- Collections ----

phoneCodexCollection phoneCodexPage::build(hubServices& hub) {
    switch (hub.activeTab()) {
    case TabGlossary: return glossaryCollection(hub);
    case TabARIA: return transmissionCollection(hub);
    case TabAchievements: return achievementCollection(hub);
    case TabStats: return statsCollection(hub);
    case TabReplays: return replayCollection(hub);
    default: return {};
    }
}

// The reference points into the cache, or at codex.uncached. It holds until clearCache() or the
// next rebuild of that page, so a caller that causes either has to take the collection again.
const phoneCodexCollection& phoneCodexPage::collection(hubServices& hub) {
    const std::optional<uint64_t> revision = hub.phonePageRevision();
    if (!revision) {
        // Without a revision nothing tells when the content went stale, so each call builds anew.
        // The new lists may land at the old addresses, which is why the presentation is dropped as
        // well.
        codex.uncached = build(hub);
        codex.presentation.valid = false;
        return codex.uncached;
    }
    const uint64_t rev = *revision;
    const int key = currentPage(hub.activeTab());
    auto it = codex.cache.find(key);
    if (it != codex.cache.end() && it->second.revision == rev) return it->second.collection;
    auto built = build(hub);
    codex.presentation.valid = false;
    auto& slot = codex.cache[key];
    slot.revision = rev, slot.collection = std::move(built);
    return slot.collection;
}

// ---- The page ----

std::pair<const phonePageSpec*, phonePageState*> phoneCodexPage::spec(hubServices& hub, const phoneCodexCollection& c) {
    const int tab = hub.activeTab(), page = currentPage(tab);
    auto& st = codex.pages[page];
    auto& p = codex.presentation;
    // Compared in place: an idle frame copies no text.
    auto matches = [&](const phoneCodexPresentationKey& k) {
        // Lists are told apart by address and length alone: a change inside an entry goes
        // unnoticed here, and whoever replaces a collection has to reset p.valid. Empty lists are
        // keyed as null, since data() of an empty vector may return any pointer.
        return k.entries == (c.entries.empty() ? nullptr : c.entries.data()) &&
               k.filters == (c.filters.empty() ? nullptr : c.filters.data()) &&
               k.entryCount == int64_t(c.entries.size()) && k.filterCount == int64_t(c.filters.size()) &&
               k.page == page && k.filter == st.filter && k.title == c.title && k.selected == st.selected &&
               k.readOnly == c.readOnly && k.focused == subViewOpen(tab) && k.detail == codex.detail &&
               k.filtersOpen == codex.filters && k.deleteConfirm == codex.deleteConfirm;
    };
    if (p.valid && matches(p.key)) return {&p.spec, p.state};
    auto [spec, state] = buildSpec(hub, c);
    // The detail may have closed itself while building: key what was built.
    phoneCodexPresentationKey k;
    k.entries = c.entries.empty() ? nullptr : c.entries.data();
    k.filters = c.filters.empty() ? nullptr : c.filters.data();
    k.entryCount = int64_t(c.entries.size()), k.filterCount = int64_t(c.filters.size());
    k.page = page, k.filter = st.filter, k.title = c.title, k.selected = st.selected, k.readOnly = c.readOnly;
    k.focused = subViewOpen(tab);
    k.detail = codex.detail, k.filtersOpen = codex.filters, k.deleteConfirm = codex.deleteConfirm;
    p.valid = true, p.key = std::move(k), p.spec = std::move(spec), p.state = state;
    // The page layout is keyed on the rows' storage, which was just replaced.
    runner.invalidate();
    return {&p.spec, p.state};
}

// Describes one of four views, tried in this order: filter picker, delete prompt, entry detail,
// list. The first three scroll with codex.reader and the list with its page's own state, so the
// list keeps its position while a detail is open.
std::pair<phonePageSpec, phonePageState*> phoneCodexPage::buildSpec(hubServices& hub, const phoneCodexCollection& c) {
    const Tab activeTab = hub.activeTab();
    auto& st = codex.pages[currentPage(activeTab)];
    // A rebuilt collection may have fewer filters than the one the choice was made in. Going back
    // to 0, which shows everything, keeps the index into c.filters below within range.
    if (st.filter < 0 || size_t(st.filter) >= c.filters.size()) st.filter = 0;
    const RGBA accent = tabAccentColor(activeTab);
    phonePageSpec s;
    s.Title = c.title, s.Color = accent, s.Back = true, s.Focused = subViewOpen(activeTab);
    if (s.Focused && codex.filters) {
        s.Title = "FILTER " + c.title;
        for (size_t i = 0; i < c.filters.size(); ++i) {
            phonePageRow r;
            r.ID = fmt::format("filter:{}", i), r.Title = c.filters[i], r.Selected = int(i) == st.filter;
            r.Color = accent;
            s.Rows.push_back(std::move(r));
        }
        return {std::move(s), &codex.reader};
    }
    std::vector<const phoneCodexEntry*> shown;
    // An entry's group is the index of its filter: with filter 2 chosen, entries of group 2 pass.
    // The pointers lead into c.entries and are used within this call only.
    for (const auto& e : c.entries)
        if (st.filter == 0 || e.group == st.filter) shown.push_back(&e);
    if (s.Focused && codex.detail) {
        auto it = std::find_if(shown.begin(), shown.end(), [&](const phoneCodexEntry* e) { return e->id == st.selected; });
        // The selected entry can be missing after a rebuild, or be left out by the filter. This
        // pass then goes on to describe the list.
        if (it == shown.end()) {
            closeDetail(hub);
            s.Focused = false;
        } else if (codex.deleteConfirm) {
            const phoneCodexEntry& e = **it;
            s.Title = "DELETE REPLAY?";
            s.Rows.push_back(codexTextRow(e.title, "Move this recording to replay trash? It is retained for 30 days.", accent));
            s.Rows.push_back(codexTextRow("", e.meta, accent));
            s.Actions.push_back({"cancel_delete", "CANCEL", accent, true, false});
            s.Actions.push_back({"confirm_delete", "DELETE", deleteRed, true, false});
            return {std::move(s), &codex.reader};
        } else {
            const phoneCodexEntry& e = **it;
            phonePageRow head = codexTextRow(e.title, e.summary, e.color);
            head.Meta = e.meta, head.DrawIcon = e.icon;
            s.Rows.push_back(std::move(head));
            s.Rows.insert(s.Rows.end(), e.rows.begin(), e.rows.end());
            if (activeTab == TabARIA) {
                // it points at an entry here, so it + 1 is at most shown.end(). The flag is false
                // for PREVIOUS on the first shown entry and for NEXT on the last.
                s.Actions.push_back({"previous", "PREVIOUS", accent, it != shown.begin(), false});
                s.Actions.push_back({"next", "NEXT", accent, it + 1 != shown.end(), false});
            } else {
                s.Actions = e.actions;
            }
            return {std::move(s), &codex.reader};
        }
    }
    if (c.filters.size() >= 2)
        s.Actions.push_back({"filters", "FILTER: " + c.filters[size_t(st.filter)], accent, true, false});
    for (const phoneCodexEntry* e : shown) {
        phonePageRow r;
        // Rows of a read-only collection carry no ID, so they name nothing that activate() could
        // open.
        if (!c.readOnly) r.ID = "entry:" + e->id;
        r.Title = e->title, r.Body = e->summary, r.Meta = e->meta, r.Color = e->color;
        // Statistics entries have an empty id, which equals a selected that was never set. Without
        // the readOnly test they would all show as selected.
        r.Selected = !c.readOnly && e->id == st.selected;
        r.DrawIcon = e->icon;
        s.Rows.push_back(std::move(r));
    }
    if (shown.empty()) s.Rows.push_back(codexTextRow("NO ENTRIES", "There are no entries in this filter yet.", accent));
    return {std::move(s), &st.list};
}

// ---- Actions ----

bool phoneCodexPage::closeDetail(hubServices& hub) {
    // false tells the back action that nothing was open here; it then calls hub.back() instead.
    if (!subViewOpen(hub.activeTab())) return false;
    // One call goes back one level: from the delete prompt to the detail, at the scroll position
    // saved when the prompt opened, or from the detail or the filter picker to the list.
    if (codex.deleteConfirm) {
        codex.deleteConfirm = false;
        codex.reader = codex.beforeConfirm;
    } else {
        codex.detail = codex.filters = false;
        transmissionsTab.closeDetail();
        achievementsTab.closeDetail();
        codex.reader = {};
    }
    hub.stopScrolling();
    return true;
}

// The desktop tabs select by position, not by id, so e has to come from the shown tab's
// collection. Achievements need two numbers: the category and the place within it.
void phoneCodexPage::sync(hubServices& hub, const phoneCodexEntry& e) {
    switch (hub.activeTab()) {
    case TabGlossary: glossaryTab.selectItem(e.sourceIndex); break;
    case TabARIA:
        transmissionsTab.select(e.sourceIndex);
        transmissionsTab.openDetail();
        break;
    case TabAchievements:
        achievementsTab.select(e.categoryIndex, e.sourceIndex);
        achievementsTab.openDetail();
        break;
    case TabReplays: {
        auto& files = replaysTab.files();
        if (e.sourceIndex >= 0 && size_t(e.sourceIndex) < files.size()) {
            auto& f = files[size_t(e.sourceIndex)];
            const bool fresh = !f.parsed;
            ensureReplayParsed(f);
            if (fresh) clearCache();
        }
        replaysTab.selectIndex(e.sourceIndex);
        break;
    }
    default: break;
    }
}

phoneCodexCommand phoneCodexCommandOf(std::string_view id) {
    using A = phoneCodexAction;
    // The ids given out by buildSpec and the collections have to match these forms. The picker's
    // third row, for one, has the id "filter:2" and arrives in activate() as filter with the item
    // "2".
    static constexpr actionForm<A> forms[] = {
        {A::back, "back"},
        {A::filters, "filters"},
        {A::filter, "filter:", true},
        {A::entry, "entry:", true},
        {A::previous, "previous"},
        {A::next, "next"},
        {A::evolutions, "evolutions:", true},
        {A::watch, "watch"},
        {A::remove, "delete"},
        {A::cancelDelete, "cancel_delete"},
        {A::confirmDelete, "confirm_delete"},
    };
    return readAction<A>(forms, id);
}

// c has to be the collection the id was made from: "filter:" ids are positions in its filters, and
// "entry:" ids are looked up among its entries.
void phoneCodexPage::activate(hubServices& hub, std::string_view id, const phoneCodexCollection& c) {
    using A = phoneCodexAction;
    if (id.empty()) return;
    const phoneCodexCommand cmd = phoneCodexCommandOf(id);
    // Deleting takes two steps. A confirm_delete that arrives while the prompt isn't open is
    // dropped.
    if (cmd.kind == A::confirmDelete && !codex.deleteConfirm) return;
    const int page = currentPage(hub.activeTab());
    auto& st = codex.pages[page];
    // The same filter rule as in buildSpec, so PREVIOUS and NEXT walk the entries in the order the
    // list shows them.
    auto shown = [&](auto&& f) {
        for (const auto& e : c.entries)
            if (st.filter == 0 || e.group == st.filter) f(e);
    };
    int64_t n = 0;
    switch (cmd.kind) {
    case A::none: break;
    case A::back:
        if (!closeDetail(hub)) hub.back();
        break;
    case A::filters: codex.page = page, codex.filters = true, codex.reader = {}; break;
    case A::filter:
        // The empty prefix makes the whole item the number. It is checked against the filters
        // before it is narrowed to int. The list state is reset because its old scroll position
        // belonged to other rows.
        if (decimalAfter(cmd.item, "", n) && n >= 0 && n < int64_t(c.filters.size())) {
            st.filter = int(n), st.list = {}, codex.filters = false;
        }
        break;
    case A::entry: {
        auto want = cmd.item;
        auto it = std::find_if(c.entries.begin(), c.entries.end(), [&](const phoneCodexEntry& e) { return e.id == want; });
        if (it != c.entries.end()) {
            st.selected = it->id, codex.page = page, codex.detail = true, codex.reader = {};
            sync(hub, *it);
        }
        break;
    }
    case A::previous:
    case A::next: {
        // One pass finds both neighbours. prev trails behind until the selected entry is met and
        // then becomes hit; the next entry shown becomes after. With a, b, c shown and b selected,
        // hit is a and after is c. With a selected, hit stays null and PREVIOUS does nothing.
        const phoneCodexEntry *prev = nullptr, *hit = nullptr, *after = nullptr;
        bool found = false;
        shown([&](const phoneCodexEntry& e) {
            if (found) {
                if (after == nullptr) after = &e;
                return;
            }
            if (e.id == st.selected) {
                found = true, hit = prev;
                return;
            }
            prev = &e;
        });
        const phoneCodexEntry* to = cmd.kind == A::previous ? hit : after;
        if (found && to != nullptr) {
            st.selected = to->id, codex.reader = {};
            sync(hub, *to);
        }
        break;
    }
    case A::evolutions:
        evolution.openSynergy(cmd.item);
        hub.clearTutorialSpotlight();
        break;
    case A::watch: replaysTab.watchSelected(hub); break;
    // The prompt scrolls with the same reader as the detail, so the detail's state is set aside
    // for closeDetail() to put back on CANCEL.
    case A::remove: codex.beforeConfirm = codex.reader, codex.deleteConfirm = true, codex.reader = {}; break;
    case A::cancelDelete: closeDetail(hub); break;
    case A::confirmDelete:
        // This deletes the desktop tab's selection, which sync() set when the entry was opened
        // here.
        replaysTab.deleteSelected();
        // c may lie in the cache that goes here, so it must not be read past this line.
        clearCache();
        // Cleared before closeDetail(), which would otherwise only leave the prompt and keep the
        // detail of the deleted recording open.
        codex.deleteConfirm = false;
        closeDetail(hub);
        break;
    }
    hub.stopScrolling();
}

// ---- Tick and draw ----

void phoneCodexPage::update(hubServices& hub) {
    const Tab activeTab = hub.activeTab();
    // The recordings are loaded on the first tick that shows their tab. A collection cached
    // earlier was built from the list as it stood then, so it is dropped.
    if (activeTab == TabReplays && !replaysTab.loaded()) {
        replaysTab.load();
        clearCache();
    }
    // Showing the tab uses up its "new" mark: the number of unlocked entries, which are group 2,
    // is stored as the count last seen. With a save that has no achievementSeenStore the mark
    // stays.
    if (activeTab == TabAchievements && achievementsTab.hasNew() && hub.achievements() != nullptr &&
        hub.save() != nullptr) {
        if (auto* seen = dynamic_cast<achievementSeenStore*>(hub.save())) {
            const auto fresh = achievementCollection(hub);
            seen->SetAchievementLastSeenCount(
                std::count_if(fresh.entries.begin(), fresh.entries.end(), [](const phoneCodexEntry& e) { return e.group == 2; }));
            achievementsTab.clearNew();
        }
    }
    {
        const auto& c = collection(hub);
        auto [spec, state] = this->spec(hub, c);
        const auto& l = runner.measure(*spec, *state);
        // Which recordings are on screen is known only from a measured layout, hence this first
        // pass before the one that handles input.
        if (activeTab == TabReplays && !subViewOpen(activeTab)) updateReplayRows(hub, l);
    }
    // The replay rows may have grown: the collection and the layout are taken again.
    const auto& c = collection(hub);
    auto [spec, state] = this->spec(hub, c);
    const auto& l = runner.measure(*spec, *state);
    auto id = runner.update(hub, *state, l);
    // Last, because an action may drop the collection and change the view that spec and l
    // describe.
    activate(hub, id, c);
}

// Reads a recording only when its row comes into view, then rebuilds the page around what was
// read. Rows can change height by that, so the first visible row that has an ID is held at its
// place on the screen.
void phoneCodexPage::updateReplayRows(hubServices& hub, const phonePageLayout& l) {
    auto& files = replaysTab.files();
    bool parsedNow = false;
    const phonePageRowLayout *anchorRow = nullptr, *last = nullptr;
    for (const auto& r : l.Rows) {
        if (!(r.Rect.Y < l.Body.Bottom() && r.Rect.Bottom() > l.Body.Y)) continue;
        last = &r;
        if (anchorRow == nullptr && !r.Spec.ID.empty()) anchorRow = &r;
        for (auto& f : files) {
            if (!namesReplay(r.Spec.ID, f.Filename)) continue;
            if (!f.parsed) {
                ensureReplayParsed(f);
                parsedNow = true;
            }
            break;
        }
    }
    if (!parsedNow) return;
    if (anchorRow == nullptr) anchorRow = last;
    // Copied out first, because the layout they come from describes the page that clearCache()
    // retires.
    const std::string anchor = anchorRow != nullptr ? anchorRow->Spec.ID : std::string();
    const double anchorTop = anchorRow != nullptr ? anchorRow->Rect.Y : 0;
    clearCache();
    const auto& c = collection(hub);
    auto [spec, state] = this->spec(hub, c);
    const auto& nl = runner.measure(*spec, *state);
    for (const auto& r : nl.Rows) {
        if (r.Spec.ID != anchor) continue;
        // If the rows above grew by 30, the anchor's top went from 200 to 230; adding 30 to Scroll
        // brings it back to 200. The clamp wins at either end of the page, where the anchor may
        // still shift.
        state->Scroll = std::clamp(state->Scroll + (r.Rect.Y - anchorTop), 0.0, nl.MaxScroll);
        break;
    }
    // nl was laid out with the old Scroll, so the page is measured once more with the corrected
    // one.
    runner.measure(*spec, *state);
}

void phoneCodexPage::draw(hubServices& hub, drovik::Image* dst) {
    // Taken again and not kept from update(), whose action may have changed the view. When nothing
    // changed and the hub gives a revision, both calls return what is already stored.
    const auto& c = collection(hub);
    auto [spec, state] = this->spec(hub, c);
    runner.draw(hub, dst, runner.measure(*spec, *state));
}

}  // namespace hw::stageselect
