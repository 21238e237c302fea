/*
 * Turns touches into view actions for the versus screen: HUD commands, peeking, showing or hiding
 * the inset view, and dragging it. State lives in the pointer record between calls, and a touch
 * claimed by either entry point is kept in its owned list until the finger lifts. Both report
 * whether input was consumed, so the caller can tell claimed touches from free ones.
 */
#include "internal/versus/present/touch.hpp"

#include <algorithm>

namespace hw::versus::present {

namespace {

// The result points into the list and lasts only while the list is unchanged; null means the
// finger is no longer down.
const versusTouchSample* findTouch(const std::vector<versusTouchSample>& list, uint64_t id) {
    for (const auto& t : list)
        if (t.ID == id) return &t;
    return nullptr;
}

}  // namespace

// Keeps IDs unique, so claiming the same touch twice leaves one entry.
void appendVersusTouchID(std::vector<uint64_t>& ids, uint64_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void retainActiveVersusTouchIDs(std::vector<uint64_t>& ids, const std::vector<versusTouchSample>& active) {
    std::erase_if(ids, [&](uint64_t id) { return findTouch(active, id) == nullptr; });
}

bool activateVersusDirectorHUDTouches(const versusDirectorCommandHUDState& rush,
                                      const versusDirectorCommandHUDState& fermata,
                                      const std::vector<versusTouchSample>& started, const versusDirectorHUDLayout& l,
                                      const versusCommandRequest& request, versusTouchViewPointer& p) {
    bool consumed = false;
    // The loop goes on after a hit, so two fingers landing together can each trigger a command.
    for (const versusTouchSample& t : started) {
        if (!activateVersusDirectorHUDAt(rush, fermata, t.X, t.Y, l, request)) continue;
        appendVersusTouchID(p.ownedTouchIDs, t.ID);
        consumed = true;
    }
    return consumed;
}

versusViewControlAnswer updateVersusTouchViewControls(versusViewState& v, versusTouchViewPointer& p,
                                                      const versusTouchViewInput& in) {
    if (!arena::ValidArenaID(in.Local)) return {};
    const versusPresentationMetrics m = v.presentationMetrics(in.Metrics);
    const auto l = NewVersusPresentationLayoutWithMetrics(m, v.mode(), in.Local);
    // Without a usable layout no touch can be placed, so peek and owned claims are dropped rather
    // than left to act on a later layout.
    if (!l.Ok) {
        p.peekTouchIDs.clear();
        p.ownedTouchIDs.clear();
        return {};
    }
    bool split = false, consumed = false;
    for (const versusTouchSample& t : in.Started) {
        // Touches that start on the HUD panel are left unclaimed here, even where a view control
        // lies beneath.
        if (in.HUDPanel && Contains(*in.HUDPanel, t.X, t.Y)) continue;
        const uint8_t action = versusPointerViewAction(t.X, t.Y, l.Value);
        switch (action) {
            case versusViewActionHidePIP:
            case versusViewActionShowPIP:
                v.applyPIPVisibilityAction(action);
                appendVersusTouchID(p.ownedTouchIDs, t.ID);
                consumed = true;
                break;
            case versusViewActionSplitReturn:
                appendVersusTouchID(p.ownedTouchIDs, t.ID);
                split = consumed = true;
                break;
            case versusViewActionDragPIP:
                appendVersusTouchID(p.ownedTouchIDs, t.ID);
                // Outside a live match the inset cannot be dragged, so touching it asks for the
                // split view at once.
                if (!in.LiveMatch) {
                    split = true;
                } else if (!p.pipTouchDrag.active) {
                    p.pipTouchDragID = t.ID;
                    const ArenaViewportRect f = l.Value.Opponent.visualFrameRect();
                    p.pipTouchDrag.begin({t.X, t.Y}, {f.X, f.Y});
                }
                consumed = true;
                break;
            case versusViewActionPeek:
                appendVersusTouchID(p.ownedTouchIDs, t.ID);
                appendVersusTouchID(p.peekTouchIDs, t.ID);
                consumed = true;
                break;
            default:
                // While peeking no touch reaches the arena.
                if (l.Value.Mode == versusViewModePeek) {
                    appendVersusTouchID(p.ownedTouchIDs, t.ID);
                    consumed = true;
                }
                break;
        }
    }
    p.touchIDs.clear();
    for (const auto& t : in.Active) p.touchIDs.push_back(t.ID);
    if (in.LiveMatch && p.pipTouchDrag.active) {
        // The drag follows its own finger by ID, so others coming or going do not disturb it.
        if (const versusTouchSample* t = findTouch(in.Active, p.pipTouchDragID)) {
            if (const dragMove d = p.pipTouchDrag.move({t->X, t->Y}, m.TouchTarget); d.Ok) {
                // The anchor is worked out against the inset's frame in a layout built for that
                // mode, whatever mode the current layout has.
                if (auto pip = NewVersusPresentationLayoutWithMetrics(m, versusViewModePIP, in.Local); pip.Ok) {
                    const auto a = versusPIPAnchorForFrame(m, pip.Value.Opponent.visualFrameRect(), d.TopLeft.X,
                                                           d.TopLeft.Y);
                    v.setPIPAnchor(a[0], a[1]);
                }
            }
        } else if (p.pipTouchDrag.end()) {
            split = true;
        }
        consumed = true;
    }
    // This test must come before the pruning below. If owned finger 7 has just lifted, the list
    // still holds it, so this call reports consumed; the next call finds both lists empty and can
    // answer false.
    if (p.peekTouchIDs.empty() && p.ownedTouchIDs.empty()) return {false, split, consumed};
    retainActiveVersusTouchIDs(p.peekTouchIDs, in.Active);
    retainActiveVersusTouchIDs(p.ownedTouchIDs, in.Active);
    return {!p.peekTouchIDs.empty(), split, true};
}

}  // namespace hw::versus::present
