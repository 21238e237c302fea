// The evolution view: a full-screen page of cards over the evolution
// budget, the synergies' paths, replacements, saved setups and new rewards.
// Every change goes through the save manager, which validates and saves.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/game/scene.hpp"
#include "internal/scenes/stageselect/play/aria_picker.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr int keyV = 21;
constexpr RGBA evolutionUiGrey{150, 150, 150, 255}, evolutionUiBackdrop{10, 15, 25, 255}, evolutionUiPanelFill{10, 15, 25, 230};

// Takes the synergy's own colour at full alpha. An unknown ID falls back to cyan, so rows for
// content that no longer resolves can still be drawn.
RGBA synergyColor(std::string_view id) {
    const auto* s = data::GetSynergyByID(id);
    if (s == nullptr) return cyan;
    return {s->Color.R, s->Color.G, s->Color.B, 255};
}

bool contains(const std::vector<std::string>& l, std::string_view id) {
    return std::find(l.begin(), l.end(), id) != l.end();
}

// The right and bottom edges are outside, so a point on the border of two touching boxes belongs
// to one of them. A box without width or height contains nothing, which is how hidden controls
// stay out of hit tests.
bool evolutionUiInside(const UIRect& r, double x, double y) {
    return r.W > 0 && r.H > 0 && x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom();
}

evolutionRow infoRow(std::string title, std::string body, RGBA color) {
    evolutionRow r;
    r.title = std::move(title), r.body = std::move(body), r.color = color;
    return r;
}

// A row gets its button only through here. The label makes layout reserve a button box, while
// enabled decides whether it can be tapped or focused, so a disabled button is still laid out and
// drawn.
void withControl(evolutionRow& r, std::string label, evolutionCommand action, std::string id, bool enabled = true) {
    r.label = std::move(label), r.action = action, r.id = std::move(id), r.enabled = enabled;
}

// The cast gives null when the save manager does not implement the evolution interface. Callers
// must check for that: the view then still lays out its header, but has no rows and ignores
// commands.
evolutionPersistence* evolutionStoreOf(hubServices& hub) { return dynamic_cast<evolutionPersistence*>(hub.save()); }

}  // namespace

std::string evolutionTowerNames(const data::SynergyDef& s) {
    std::string out;
    for (const auto& t : s.TowerTypes) {
        const auto* d = data::GetTower(t);
        // Tower types without a definition are skipped before the separator is added, so a missing
        // one leaves no stray " + ".
        if (d == nullptr) continue;
        if (!out.empty()) out += " + ";
        out += d->Name;
    }
    return out;
}

evolutionHit evolutionContentActionAt(double x, double y, const evolutionLayout& l) {
    const UIRect& c = l.content;
    if (!evolutionUiInside(c, x, y)) return {};
    for (const auto& r : l.rows) {
        const UIRect& b = r.button;
        if (!r.enabled || !(b.H > 0) || !(b.W > 0)) continue;
        // A button cut by the scroll edge does not react. The 0.01 slack keeps a button that was
        // scrolled exactly to the edge usable despite floating-point rounding.
        if (b.Y < c.Y - 0.01 || b.Bottom() > c.Bottom() + 0.01) continue;
        // The returned id is a view into the row's string, so the hit is valid only as long as the
        // layout it came from.
        if (evolutionUiInside(b, x, y)) return {r.action, r.id, true};
    }
    return {};
}

void evolutionPage::open(hubServices& hub, std::string_view synergy, std::string_view tower, std::string notice) {
    // The whole state is reset before the arguments are stored, so synergy and tower must not be
    // views into this page's own state. The reset leaves setup at 0, a real index, hence the
    // explicit -1 further down.
    st = {};
    st.open = true;
    st.synergy = synergy;
    st.tower = tower;
    st.setup = -1;
    st.notice = std::move(notice);
    hub.endDrag();
    hub.clearTutorialSpotlight();
}

void evolutionPage::openSynergy(std::string_view synergy) {
    st = {};
    st.open = true, st.synergy = synergy, st.setup = -1;
}

void evolutionPage::prepareRewards(hubServices& hub) {
    // Resetting first means the page ends up closed when there is no evolution store or nothing is
    // pending.
    st = {};
    auto* store = evolutionStoreOf(hub);
    if (store == nullptr) return;
    store->PrepareEvolutionRewards();
    auto pending = store->GetPendingEvolutionRewards();
    if (pending.empty()) return;
    open(hub, pending.front().SynergyID, "", "");
    // Must come after open, which resets the state and would wipe the reward. With it set, rows
    // shows the reward cards and layout labels the back control LATER.
    st.reward = pending.front().SynergyID;
}

// Builds the cards for the current mode, taking the first that applies: rewards, replacement,
// saved setups, the overview when no synergy is chosen, else one synergy's paths. The modes return
// early, so their order is their priority. Geometry is left to layout, which fills the rectangles
// in afterwards.
std::vector<evolutionRow> evolutionPage::rows(hubServices& hub, const save::EvolutionState& es) const {
    std::vector<evolutionRow> rows;
    auto* store = evolutionStoreOf(hub);
    if (store == nullptr) return rows;
    const auto& ev = st;
    // A negative balance reads as 0 here, so the texts never offer a negative number of points.
    // The over-budget amount is worked out separately from Used and Capacity.
    const int64_t available = std::max<int64_t>(0, es.Available);
    const auto pending = store->GetPendingEvolutionRewards();

    if (!ev.reward.empty() && !ev.replacing) {
        for (const auto& w : pending) {
            const auto* path = data::GetEvolutionPath(w.PathID);
            const auto* syn = data::GetSynergyByID(w.SynergyID);
            evolutionRow r;
            // The title falls back from the path's name to the synergy's and then to the bare ID,
            // so a reward whose content cannot be found still has a heading.
            r.title = path ? path->Name : syn ? syn->Name : w.SynergyID;
            std::string prefix;
            if (path == nullptr) {
                r.body = "Evolution unlocked. Review the choices, or continue playing.";
                prefix = "Ready for your next stage";
            } else if (w.Equipped) {
                r.body = path->Name + " equipped for your next stage. " + path->Description;
                prefix = "Ready for your next stage";
            } else {
                r.body = Sprintf("%s unlocked. Needs %d points; %d available. Your equipped choices are unchanged.",
                                 path->Name, path->Cost, available);
                prefix = "Not equipped";
            }
            if (syn != nullptr) r.body += "\n" + evolutionTowerNames(*syn);
            r.status = prefix + Sprintf(" · %d / %d evolution points", es.Used, es.Capacity);
            r.color = synergyColor(w.SynergyID);
            withControl(r, "REVIEW EVOLUTIONS", evolutionCommand::review, w.SynergyID);
            rows.push_back(std::move(r));
        }
        return rows;
    }

    // Summary, notice and the rewards row.
    {
        evolutionRow r = infoRow(Sprintf("%d / %d evolution points", es.Used, es.Capacity),
                                 Sprintf("%d available. Equipped bonuses apply when their towers form a synergy. Changes "
                                         "are ready for your next stage.",
                                         available),
                                 cyan);
        // Unsupported and locked choices are counted together, and the status line stays empty,
        // taking no room, when there are none.
        if (size_t n = es.UnsupportedIDs.size() + es.LockedIDs.size(); n > 0)
            r.status = Sprintf("%d unavailable saved choices are preserved. They do not use points or apply bonuses.", n);
        if (es.OverBudget) {
            r.body = Sprintf("Your existing choices are preserved, %d points above the current limit. Remove choices to "
                             "free points before adding another evolution.",
                             es.Used - es.Capacity);
            r.color = amber;
        }
        rows.push_back(std::move(r));
    }
    if (!ev.notice.empty()) {
        evolutionRow r = infoRow(ev.notice, "", amber);
        // UNDO is offered only while its countdown runs; when undoTime reaches 0 the notice stays
        // as plain text.
        if (ev.undoTime > 0) withControl(r, "UNDO", evolutionCommand::undo, "");
        rows.push_back(std::move(r));
    }
    if (!ev.replacing && !pending.empty()) {
        evolutionRow r = infoRow(Sprintf("%d new evolution rewards", pending.size()), "", cyan);
        withControl(r, "REVIEW UNLOCKS", evolutionCommand::rewards, "");
        rows.push_back(std::move(r));
    }

    if (ev.replacing) {
        const auto* p = data::GetEvolutionPath(ev.replacement);
        if (p == nullptr) return rows;
        // Drops the summary, notice and rewards rows so that the proposal stands alone. It comes
        // after the null check, so an unknown replacement path still leaves the summary to show.
        rows.clear();
        // The preview is taken from the draft each time the rows are built, so the totals and the
        // APPLY control follow every KEEP or REMOVE without any stored result to keep in step.
        const auto res = store->PreviewEquippedEvolutions(ev.draft);
        evolutionRow h = infoRow("Equip " + p->Name, p->Description, synergyColor(p->SynergyID));
        h.status = Sprintf("Proposed: %d / %d points. Nothing changes until Apply.", res.Used, res.Capacity);
        if (res.Shortfall >= 1) h.status += Sprintf(" Remove at least %d points below.", res.Shortfall);
        withControl(h, "APPLY REPLACEMENT", evolutionCommand::apply, "", res.OK);
        rows.push_back(std::move(h));
        // The rows come from the equipped paths, while the draft began as all stored IDs plus the
        // new path. Stored choices that are not in Equipped therefore remain in the draft without
        // a row to drop them.
        for (const auto& id : es.Equipped) {
            const auto* e = data::GetEvolutionPath(id);
            if (e == nullptr) continue;
            const bool kept = contains(ev.draft, id);
            evolutionRow r = infoRow(e->Name, e->Description, synergyColor(e->SynergyID));
            r.status = Sprintf("%s · %d points", kept ? "Will remain equipped" : "Will be removed", e->Cost);
            withControl(r, kept ? "REMOVE" : "KEEP", evolutionCommand::draft, id);
            r.selected = kept;
            rows.push_back(std::move(r));
        }
        return rows;
    }

    if (ev.saved) {
        const auto loadouts = store->GetLoadouts();
        for (size_t i = 0; i < loadouts.size(); ++i) {
            const auto& lo = loadouts[i];
            std::string body;
            // A setup whose path list is unset is treated like an empty one, and both get the text
            // for an empty setup.
            if (lo.EquippedPaths) {
                for (const auto& id : *lo.EquippedPaths) {
                    if (!body.empty()) body += ", ";
                    const auto* p = data::GetEvolutionPath(id);
                    body += p ? p->Name : "Unavailable evolution (preserved)";
                }
            }
            if (body.empty()) body = "Empty setup. Using it equips no evolution bonuses.";
            evolutionRow r = infoRow(lo.Name, std::move(body), cyan);
            const auto s = store->GetEvolutionSetupState(int64_t(i));
            r.status = Sprintf("%d / %d points", s.Used, s.Capacity);
            if (s.OverBudget) r.status += " · Above current point limit";
            const bool active = int64_t(i) == es.ActiveSetup;
            if (active) r.status += " · Currently equipped";
            // Using a setup takes two steps: INSPECT stores its index, and on the next build that
            // row offers USE instead. An inspected index of -1 matches no row, and the setup
            // already equipped gets a disabled control.
            if (int64_t(i) == ev.setup) {
                withControl(r, "USE THIS SETUP", evolutionCommand::use, std::to_string(i), !active);
            } else {
                withControl(r, "INSPECT SETUP", evolutionCommand::inspect, std::to_string(i));
            }
            r.selected = active;
            rows.push_back(std::move(r));
        }
        return rows;
    }

    if (ev.synergy.empty()) {
        if (!es.Equipped.empty()) {
            rows.push_back(infoRow("EQUIPPED", "", cyan));
            for (const auto& id : es.Equipped) {
                const auto* p = data::GetEvolutionPath(id);
                if (p == nullptr) continue;
                const auto* syn = data::GetSynergyByID(p->SynergyID);
                evolutionRow r = infoRow(p->Name, syn ? evolutionTowerNames(*syn) + "\n" + p->Description : p->Description,
                                         synergyColor(p->SynergyID));
                r.status = Sprintf("%d points · Equipped", p->Cost);
                withControl(r, "CHANGE", evolutionCommand::synergy, p->SynergyID);
                r.selected = true;
                rows.push_back(std::move(r));
            }
        } else {
            rows.push_back(infoRow("No evolutions equipped",
                                   "Use compatible towers together to improve their synergy. At level 10, evolutions "
                                   "add new bonuses. You can keep playing without configuring anything.",
                                   cyan));
        }
        std::vector<const data::SynergyDef*> list;
        for (const auto* s : data::SynergyDefs()) {
            // With a tower set, synergies that do not include it are left out; an empty tower
            // lists them all. The EQUIPPED rows above are not narrowed.
            if (!ev.tower.empty() && std::find(s->TowerTypes.begin(), s->TowerTypes.end(), ev.tower) == s->TowerTypes.end())
                continue;
            // A synergy at level 10 is listed even if the codex has not recorded it; below that it
            // must have been discovered.
            if (store->GetSynergyLevel(s->ID) >= 10 || hub.discovered(hubServices::codexFind::synergy, s->ID)) list.push_back(s);
        }
        // Equal names keep the content's order, so rows never swap between frames.
        std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) { return a->Name < b->Name; });
        for (const auto* s : list) {
            evolutionRow r = infoRow(s->Name, evolutionTowerNames(*s), synergyColor(s->ID));
            r.status = Sprintf("Synergy level %d", store->GetSynergyLevel(s->ID));
            withControl(r, "VIEW EVOLUTIONS", evolutionCommand::synergy, s->ID);
            rows.push_back(std::move(r));
        }
        return rows;
    }

    const auto* syn = data::GetSynergyByID(ev.synergy);
    if (syn == nullptr) return rows;
    const int64_t level = store->GetSynergyLevel(syn->ID);
    const RGBA sc = synergyColor(syn->ID);
    // The summary row was added unconditionally above, so front() exists. Replacing it puts the
    // synergy's own heading first and keeps the notice and rewards rows beneath it.
    rows.front() = infoRow(syn->Name, evolutionTowerNames(*syn), sc);
    rows.front().status = Sprintf("Level %d · %d / %d points · %d available", level, es.Used, es.Capacity, available);
    for (const auto* p : data::EvolutionPathsForSynergy(syn->ID)) {
        const bool equipped = contains(es.Equipped, p->ID);
        evolutionRow r = infoRow(p->Name, p->Description, sc);
        std::string label;
        if (equipped) {
            r.status = Sprintf("%d points · Equipped", p->Cost);
            label = "REMOVE";
        } else if (level >= 10) {
            r.status = Sprintf("%d points", p->Cost);
            label = "EQUIP";
            // The label only announces what to expect. With cost 3 and 1 available, the status
            // reads "Needs 3 points; 1 available (2 more needed)", and the path command later asks
            // the store again before choosing between equipping and replacing.
            if (available < p->Cost) {
                r.status = Sprintf("Needs %d points; %d available (%d more needed)", p->Cost, available, p->Cost - available);
                label = "REVIEW REPLACEMENT";
            }
        } else {
            r.status = Sprintf("%d points", p->Cost);
            if (contains(es.LockedIDs, p->ID)) r.status += " · Saved choice preserved; not active until unlocked";
            label = "UNLOCKS AT LEVEL 10";
        }
        // An equipped path keeps its REMOVE control even if the synergy is below level 10, so its
        // points can be freed.
        withControl(r, std::move(label), evolutionCommand::path, p->ID, equipped || level >= 10);
        r.selected = equipped;
        rows.push_back(std::move(r));
    }
    evolutionRow closing = infoRow("Shared point budget",
                                   "Both evolutions can be equipped if they fit. Removing one frees its points; it "
                                   "stays unlocked. Changes are ready for your next stage.",
                                   cyan);
    withControl(closing, "EQUIPPED EVOLUTIONS", evolutionCommand::overview, "");
    rows.push_back(std::move(closing));
    return rows;
}

// Measures everything from the current state and can be called repeatedly, since it changes
// nothing in the page. Header boxes come first because the title's wrapped height sets where the
// content starts; rows are then stacked unscrolled and finally shifted by the scroll.
evolutionLayout evolutionPage::layout(hubServices& hub) const {
    evolutionLayout l;
    const auto& m = game::Layout();
    const bool native = m.nativeScaleValid && (m.screenClass == game::ScreenClassTablet || m.screenClass == game::ScreenClassPhone);
    if (native) {
        l.unit = m.nativeUIScale;
        l.panel = game::PanelRect();
        l.titleSize = 18 * l.unit, l.bodySize = 15 * l.unit, l.labelSize = 14 * l.unit;
    } else {
        l.panel = {40, 30, screenW() - 80, screenH() - 60};
    }
    const double u = l.unit, p = 12 * u, g = 8 * u;
    // The largest of three needs wins: a base of 44 units, the label at the user's text scale, and
    // the minimum touch size. With unit 1 and an 18 label, 100 percent needs 37.6, so 44 holds;
    // 200 percent needs 59.2 and takes over.
    l.controlH = std::max({44 * u, 1.2 * l.labelSize * ui::UIScalePercent() / 100 + 16 * u, minTouch()});
    const double hc = l.controlH;
    // Both assignments belong to the if, and X must move before W is cut. A panel at X 40 and 1400
    // wide, unit 1, becomes X 190 and 1100 wide.
    if (l.panel.W > 1100 * u) l.panel.X += (l.panel.W - 1100 * u) / 2, l.panel.W = 1100 * u;
    const UIRect& P = l.panel;
    l.backLabel = st.reward.empty() ? "BACK" : "LATER";
    l.setupsLabel = "SAVED SETUPS";
    l.titleText = "EVOLUTIONS";
    l.back = {P.X + p, P.Y + p, std::max(70 * u, ui::MeasureText(l.backLabel, l.labelSize).first + 24 * u), hc};
    const double sw = ui::MeasureText(l.setupsLabel, l.labelSize).first + 24 * u;
    l.setups = {P.Right() - p - sw, P.Y + p, sw, hc};
    auto* store = evolutionStoreOf(hub);
    std::vector<save::EvolutionReward> pending;
    if (store != nullptr && !st.reward.empty()) pending = store->GetPendingEvolutionRewards();
    if (st.saved) {
        l.titleText = "SAVED SETUPS";
    } else if (st.replacing) {
        l.titleText = "REPLACEMENT";
    } else if (!st.reward.empty()) {
        l.titleText = pending.size() > 1 ? Sprintf("%d EVOLUTIONS UNLOCKED", pending.size()) : "EVOLUTION UNLOCKED";
    }
    // Zero width is the mark for a hidden SAVED SETUPS control. Title width, taps, focus, drawing
    // and the report all test it, so they must agree on this one condition.
    if (st.saved || st.replacing || !st.reward.empty()) l.setups.W = 0;
    const double tx = l.back.Right() + g, limit = l.setups.W > 0 ? l.setups.X - g : P.Right() - p;
    // The lower bound of 1 keeps the wrap width positive when the header controls leave no room
    // for the title.
    const double tw = std::max(1.0, limit - tx), th = ui::MeasureUITextWrapped(l.titleText, tw, l.titleSize);
    const double hh = std::max(hc, th);
    l.title = {tx, l.back.Y + (hh - th) / 2, tw, th};
    l.content = {P.X + p, P.Y + p + hh + g, P.W - 2 * p, P.H - 2 * p - hh - g};
    if (store == nullptr) return l;
    l.rows = rows(hub, store->GetEvolutionState());
    const double wi = l.content.W - 2 * p, ix = l.content.X + p;
    double y = l.content.Y;
    for (auto& r : l.rows) {
        r.titleRect = {ix, y + p, wi, ui::MeasureUITextWrapped(r.title, wi, l.titleSize)};
        // b is the running bottom inside the card, kept one gap below the last box placed.
        double b = r.titleRect.Bottom() + g;
        auto box = [&](const std::string& s, UIRect& out, double size) {
            // An empty text takes neither height nor gap, and its rectangle keeps its default.
            if (s.empty()) return;
            out = {ix, b, wi, ui::MeasureUITextWrapped(s, wi, size)};
            b += out.H + g;
        };
        box(r.body, r.bodyRect, l.bodySize);
        box(r.status, r.statusRect, l.bodySize);
        if (!r.label.empty()) {
            r.button = {ix, b, wi, std::max(hc, ui::MeasureUITextWrapped(r.label, wi - 24 * u, l.labelSize) + 16 * u)};
            b += r.button.H + g;
        }
        // Takes back the last gap and adds the bottom padding. For y 100, padding 12, gap 8 and
        // only a title 26 high, b is 146 and the card is 50 high: 12 + 26 + 12.
        r.rect = {l.content.X, y, l.content.W, b - g - y + p};
        y += r.rect.H + g;
    }
    // The gap after the last card does not count as content. Without rows, or when they all fit,
    // the limit is 0.
    l.maxScroll = std::max(0.0, (y - g) - l.content.Bottom());
    // Clamped locally because the rows may have become shorter since the scroll was set; update
    // writes the clamped value back.
    const double s = std::clamp(st.scroll, 0.0, l.maxScroll);
    for (auto& r : l.rows)
        for (UIRect* q : {&r.rect, &r.titleRect, &r.bodyRect, &r.statusRect, &r.button}) q->Y -= s;
    return l;
}

// Goes back one level, innermost first: replacement, saved setups, a synergy's paths, then the
// page itself. A synergy opened by a reward is no level of its own, so LATER leaves the page at
// once.
void evolutionPage::close(hubServices& hub) {
    auto& ev = st;
    if (ev.replacing) {
        ev.replacing = false, ev.draft.clear();
    } else if (ev.saved) {
        ev.saved = false, ev.setup = -1;
    } else if (!ev.synergy.empty() && ev.reward.empty()) {
        ev.synergy.clear();
    } else {
        if (auto* store = evolutionStoreOf(hub); store != nullptr && !ev.reward.empty()) {
            // Leaving the reward cards dismisses all pending rewards, not just the first. The list
            // was returned by value, so dismissing entries does not disturb the loop.
            for (const auto& w : store->GetPendingEvolutionRewards()) store->DismissEvolutionReward(w.SynergyID);
        }
        ev = {};
        hub.leaveEvolutionTab();
    }
    ev.scroll = 0, ev.focus = 0;
    hub.claimCancel();
}

bool evolutionPage::applyIDs(hubServices& hub, const std::vector<std::string>& ids) {
    auto* store = evolutionStoreOf(hub);
    if (store == nullptr) return false;
    // Read before the change, since these stored IDs are what UNDO puts back.
    const auto before = store->GetEvolutionState();
    const auto r = store->SetEquippedEvolutions(ids);
    // A refusal leaves the earlier undo list and its countdown alone; only the notice changes, to
    // the store's reason.
    if (!r.OK) {
        st.notice = r.Reason;
        hub.playSound(SoundCancel);
        return false;
    }
    st.undo = before.StoredIDs;
    // No undo is offered after a change made from an over-budget state.
    st.undoTime = before.OverBudget ? 0 : 8.0;
    st.notice = "Equipped evolutions updated for your next stage.";
    hub.playSound(SoundConfirm);
    return true;
}

void evolutionPage::activate(hubServices& hub, evolutionCommand action, std::string_view idView) {
    auto* store = evolutionStoreOf(hub);
    if (store == nullptr) return;
    // Copied before anything else, because the view may point into strings that the commands below
    // clear or replace.
    const std::string id(idView);
    auto& ev = st;
    const auto es = store->GetEvolutionState();
    auto index = [&] {
        int64_t v = 0;
        auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
        // The whole text must be a number: "2" gives 2, while "2x" or an empty ID gives 0. The
        // rows write these IDs with std::to_string.
        return ec == std::errc{} && p == id.data() + id.size() ? v : int64_t(0);
    };
    if (action == evolutionCommand::back) {
        close(hub);
        return;
    } else if (action == evolutionCommand::path) {
        const auto* p = data::GetEvolutionPath(id);
        if (p == nullptr) return;
        // Edits start from the stored IDs rather than the equipped ones, so saved choices that are
        // currently unavailable are passed on with the change and not lost by it.
        auto ids = es.StoredIDs;
        if (contains(ids, id)) {
            std::erase(ids, id);
            applyIDs(hub, ids);
        } else {
            ids.push_back(id);
            if (store->PreviewEquippedEvolutions(ids).OK) {
                applyIDs(hub, ids);
            } else {
                ev.replacing = true;
                ev.replacement = id;
                // The draft starts with the new path already included and over the limit; the
                // player then removes others until the preview accepts it. Nothing is saved up to
                // that point.
                ev.draft = ids;
                ev.notice = Sprintf("Needs %d points; %d available.", p->Cost, std::max<int64_t>(0, es.Available));
            }
        }
    } else if (action == evolutionCommand::draft) {
        if (contains(ev.draft, id)) {
            std::erase(ev.draft, id);
        } else {
            ev.draft.push_back(id);
        }
        // Returns before the common reset, so toggling a path far down the list keeps the scroll
        // position and the focus there.
        return;
    } else if (action == evolutionCommand::apply) {
        // applyIDs receives the draft by reference, so it may be cleared only after the call. On
        // failure both the draft and the replacement mode are kept.
        if (applyIDs(hub, ev.draft)) ev.replacing = false, ev.draft.clear();
    } else if (action == evolutionCommand::undo) {
        if (ev.undoTime > 0) {
            // Goes to the store directly instead of through applyIDs, which would record a new
            // undo. The undo is used up whether or not the store accepts it.
            const auto r = store->SetEquippedEvolutions(ev.undo);
            ev.notice = r.OK ? "Previous equipped evolutions restored." : r.Reason;
            ev.undo.clear();
            ev.undoTime = 0;
        }
    } else if (action == evolutionCommand::saved) {
        store->EnsureDefaultLoadouts();
        ev.saved = true, ev.setup = -1;
    } else if (action == evolutionCommand::inspect) {
        ev.setup = index();
    } else if (action == evolutionCommand::use) {
        const auto r = store->UseEvolutionSetup(index());
        if (r.OK) {
            ev.notice = "Saved setup equipped for your next stage.";
            // The undo list was taken before the setup was switched, so the offer ends here. If
            // the switch fails, a running countdown continues.
            ev.undoTime = 0;
        } else {
            ev.notice = r.Reason;
        }
    } else if (action == evolutionCommand::review) {
        store->DismissEvolutionReward(id);
        ev.reward.clear();
        ev.synergy = id;
        ev.saved = false, ev.setup = -1;
    } else if (action == evolutionCommand::rewards) {
        auto pending = store->GetPendingEvolutionRewards();
        if (!pending.empty()) {
            if (ev.replacing) return;
            ev.saved = false, ev.setup = -1;
            ev.reward = pending.front().SynergyID;
        }
    } else if (action == evolutionCommand::synergy) {
        ev.synergy = id;
    } else if (action == evolutionCommand::overview) {
        ev.synergy.clear(), ev.tower.clear();
    }
    // The row list has usually changed by now, so the old scroll and focus index would point at
    // something unrelated.
    ev.scroll = 0, ev.focus = 0;
    hub.endDrag();
}

namespace {

// The focus list: BACK, SAVED SETUPS when shown, then every enabled row control.
struct focusTarget {
    // The pointer and the id view both borrow from the layout the list was built from, which must
    // outlive the list and stay unchanged.
    const UIRect* rect;
    evolutionCommand action;
    std::string_view id;
    bool header;
};

// The order of this list defines what a focus index means. BACK is always in it, so it is never
// empty. The draw code counts controls in the same order and under the same conditions.
std::vector<focusTarget> evolutionFocusList(const evolutionLayout& l) {
    std::vector<focusTarget> out;
    out.push_back({&l.back, evolutionCommand::back, "", true});
    if (l.setups.W > 0) out.push_back({&l.setups, evolutionCommand::saved, "", true});
    for (const auto& r : l.rows)
        if (r.enabled && r.button.H > 0) out.push_back({&r.button, r.action, r.id, false});
    return out;
}

}  // namespace

// One tick: cancel, undo countdown, scrolling, tap, then focus and confirm. Cancel and a tap on a
// control end the tick, so at most one command runs in it.
void evolutionPage::update(hubServices& hub) {
    auto& ev = st;
    if (!ev.open) return;
    hub.claimCancel();
    if (hub.justPressed(ActionCancel)) {
        close(hub);
        return;
    }
    // Whole ticks: eight seconds are exactly 480 of them, whatever the rounding.
    ev.undoTime -= 1.0 / 60;
    // With no undo running, the subtraction gives -1/60, and this test returns it to 0.
    if (ev.undoTime < 1e-9) ev.undoTime = 0;
    auto l = layout(hub);
    ev.scroll = std::clamp(ev.scroll, 0.0, l.maxScroll);
    if (double dy = hub.wheelY(); dy != 0) {
        auto [cx, cy] = hub.cursor();
        if (evolutionUiInside(l.content, cx, cy)) ev.scroll = std::clamp(ev.scroll - 40 * dy * l.unit, 0.0, l.maxScroll);
    }
    hub.dragScroll(ev.scroll, l.maxScroll, l.content.X, l.content.Y, l.content.Right(), l.content.Bottom());
    // The rectangles contain the scroll offset, so the layout is rebuilt after wheel and drag;
    // otherwise a tap would be tested against where the buttons were before.
    l = layout(hub);
    if (auto t = hub.overlayTap(nullptr); t.happened) {
        if (evolutionUiInside(l.back, t.x, t.y)) {
            activate(hub, evolutionCommand::back, "");
            return;
        }
        if (l.setups.W > 0 && evolutionUiInside(l.setups, t.x, t.y)) {
            activate(hub, evolutionCommand::saved, "");
            return;
        }
        if (auto hit = evolutionContentActionAt(t.x, t.y, l); hit.found) {
            activate(hub, hit.action, hit.id);
            return;
        }
    }
    // From here on l must not be reassigned, since the targets point into it.
    const auto targets = evolutionFocusList(l);
    const int count = int(targets.size());
    // The number of enabled controls can drop between ticks, for instance when UNDO runs out, so
    // the old index is brought back into range before it is used.
    ev.focus = std::clamp(ev.focus, 0, count - 1);
    int dir = 0;
    if (hub.justPressed(ActionNavDown) || hub.justPressed(ActionNavRight)) dir = 1;
    if (hub.justPressed(ActionNavUp) || hub.justPressed(ActionNavLeft)) dir = -1;
    if (dir != 0) {
        // Adding count keeps the left side of % from going negative: from 0 with dir -1 and 5
        // targets, the focus wraps to 4.
        ev.focus = (ev.focus + dir + count) % count;
        const auto& f = targets[size_t(ev.focus)];
        if (!f.header) {
            if (f.rect->Y < l.content.Y) {
                // Adding the scroll undoes the shift in the rectangle. With the content at Y 100,
                // a button at 60 and scroll 200, the new scroll is 160, which puts the button at
                // 100.
                ev.scroll = std::max(0.0, f.rect->Y + ev.scroll - l.content.Y);
            } else if (f.rect->Bottom() > l.content.Bottom()) {
                ev.scroll = std::min(l.maxScroll, f.rect->Bottom() + ev.scroll - l.content.Bottom());
            }
        }
    }
    // A pad confirm whose tap above hit a control ended the tick there; one
    // that hit nothing acts on the focused control.
    if (hub.justPressed(ActionConfirm)) {
        const auto& f = targets[size_t(ev.focus)];
        activate(hub, f.action, f.id);
    }
}

void evolutionPage::draw(drovik::Image* dst, hubServices& hub) {
    if (!st.open) return;
    const double time = hub.clock();
    const double W = screenW(), H = screenH();
    ui::FlushReadableRegion(dst, 0, 0, W, H);
    // The backdrop has full alpha and covers the screen, so the hub page underneath does not show
    // through the slightly transparent panel.
    shapes::DrawRect(dst, evolutionUiBackdrop, 0, 0, W, H);
    const auto l = layout(hub);
    ui::DrawSurface(dst, l.panel.X, l.panel.Y, l.panel.W, l.panel.H,
                    {cyan, evolutionUiPanelFill, ui::SurfaceRaised, ui::StateIdle, ui::AccentNone, 4, time});
    // Hover is enabled for this page's controls whatever the caller had set, and the earlier
    // setting is restored at the end. An early return added in between would have to restore it as
    // well.
    const bool before = ui::SetHoverInteractionsSuppressed(false);
    // Enabled controls are counted in focus-list order.
    int focusIndex = 0;
    auto control = [&](drovik::Image* to, const UIRect& r, std::string_view label, RGBA c, bool enabled) {
        drawModalControl(to, hub, r, label, c, enabled, enabled && focusIndex == st.focus, l.labelSize, false);
        // Adds 1 for an enabled control and 0 for a disabled one, after the comparison with the
        // focus, so calls must follow the order of evolutionFocusList.
        focusIndex += enabled;
    };
    control(dst, l.back, l.backLabel, evolutionUiGrey, true);
    if (l.setups.W > 0) control(dst, l.setups, l.setupsLabel, cyan, true);
    ui::DrawUITextWrapped(dst, l.titleText, white, l.title.X, l.title.Y, l.title.W, l.titleSize);
    drovik::Image* view = clipPhoneContent(dst, l.content, contentView);
    for (const auto& r : l.rows) {
        const bool drawn = r.rect.Bottom() > l.content.Y && r.rect.Y < l.content.Bottom();
        if (!drawn) {
            // A row scrolled out of view still counts its control; without this the highlight
            // would move to the wrong button as the list scrolls.
            if (r.enabled && r.button.H > 0) ++focusIndex;
            continue;
        }
        ui::DrawCardAnimated(view, r.rect.X, r.rect.Y, r.rect.W, r.rect.H, r.color, r.selected ? 2 : 0, time);
        ui::DrawUITextWrapped(view, r.title, r.color, r.titleRect.X, r.titleRect.Y, r.titleRect.W, l.titleSize);
        if (!r.body.empty()) ui::DrawUITextWrapped(view, r.body, white, r.bodyRect.X, r.bodyRect.Y, r.bodyRect.W, l.bodySize);
        if (!r.status.empty())
            ui::DrawUITextWrapped(view, r.status, white, r.statusRect.X, r.statusRect.Y, r.statusRect.W, l.bodySize);
        if (r.button.H > 0) control(view, r.button, r.label, r.color, r.enabled);
    }
    if (l.maxScroll > 0)
        ui::DrawScrollbar(dst, l.content.Right() - 4 * l.unit, l.content.Y, 3 * l.unit, l.content.H, st.scroll,
                          l.maxScroll, l.maxScroll + l.content.H, l.content.H);
    ui::SetHoverInteractionsSuppressed(before);
}

void evolutionPage::report(hubServices& hub, game::MCPUIState& s) const {
    auto item = [&](std::string_view label, std::string_view kind, const UIRect& r, bool focused) {
        reportItem(s, label, kind, r, focused);
    };
    const auto l = layout(hub);
    // The title carries the mode, so the view reads for example "EVOLUTIONS/REPLACEMENT".
    s.View = "EVOLUTIONS/" + l.titleText;
    s.Focus = l.titleText;
    s.Items.clear();
    item(l.backLabel, "button", l.back, st.focus == 0);
    if (l.setups.W > 0) item(l.setupsLabel, "button", l.setups, st.focus == 1);
    for (const auto& r : l.rows) {
        item(r.title, "card", r.rect, r.selected);
        if (r.button.H > 0) item(r.label, r.enabled ? "button" : "button_disabled", r.button, false);
    }
}

evolutionPage::entry evolutionPage::entryIn(std::string tower, const UIRect& B) {
    entry e;
    const double h = evolutionEntryControlHeight();
    e.tower = std::move(tower);
    // Anchored to the bottom of the box with a margin of 12 at the sides and 8 below. For a box at
    // (100, 50) sized 300 by 400 and a height of 44, this gives (112, 398) sized 276 by 44.
    e.rect = {B.X + 12, B.Bottom() - h - 8, B.W - 24, h};
    e.shown = true;
    return e;
}

evolutionPage::entry evolutionPage::entryForSynergy(std::string synergy, const UIRect& D) {
    // An empty tower means the page opens without a tower filter once the synergy is left.
    entry e = entryIn("", D);
    e.synergy = std::move(synergy);
    return e;
}

bool evolutionPage::updateEntry(hubServices& hub, const entry& e) {
    if (!e.shown) return false;
    const input::Actions* bound = hub.liveActions();
    // The pad is asked only when live actions exist; the key works without them. The tap is
    // queried afterwards, only if neither of these opened the view.
    bool opens = hub.keyJustPressed(keyV) || (bound != nullptr && bound->GamepadJustPressed(input::ActionUpgrade));
    if (!opens) {
        const auto t = hub.overlayTap(nullptr);
        const UIRect& r = e.rect;
        opens = t.happened && r.W > 0 && r.H > 0 && t.x >= r.X && t.x < r.Right() && t.y >= r.Y && t.y < r.Bottom();
    }
    if (!opens) return false;
    open(hub, e.synergy, e.tower, "");
    return true;
}

void evolutionPage::drawEntry(drovik::Image* dst, hubServices& hub, const entry& e) {
    if (!e.shown) return;
    const UIRect& r = e.rect;
    ui::FlushReadableRegion(dst, r.X, r.Y, r.W, r.H);
    shapes::DrawRect(dst, {10, 15, 25, 255}, r.X, r.Y, r.W, r.H);
    const bool hov = ui::IsHovered(r.X, r.Y, r.W, r.H);
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                              {cyan, {}, ui::SurfaceRaised, hov ? ui::StateHover : ui::StateIdle, ui::AccentNone, 0,
                               hub.clock()});
    // The key hint appears on desktop only; the other screen classes get the bare caption.
    const bool desktop = game::Layout().screenClass == game::ScreenClassDesktop;
    ui::DrawUITextInBoxSized(dst, desktop ? "EVOLUTIONS [V]" : "EVOLUTIONS", cyan, in.X, in.Y, in.W, in.H,
                             14 * evolutionEntryUnit());
}

}  // namespace hw::stageselect
