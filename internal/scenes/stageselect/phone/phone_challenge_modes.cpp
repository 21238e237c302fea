// The GAUNTLET, ENDLESS and ESCALATION pages of the phone: each a list of
// what can be played, a focused detail for one entry and its start action;
// and the way a tab reaches its mode page.

#include <algorithm>
#include <span>

#include "fmt/format.h"
#include "internal/data/gauntlet.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/waves.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/endless_page.hpp"
#include "internal/scenes/stageselect/experimental/escalation_page.hpp"
#include "internal/scenes/stageselect/play/gauntlet_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_mode_pages.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"

namespace hw::stageselect {
namespace {


// Leaves ID empty. Detail pages use such rows for reading matter, while a row that can be picked
// gets its ID from phoneChallengeModesListRow.
phonePageRow textRow(std::string title, std::string body, RGBA c = {}) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Color = c;
    return r;
}

// Builds on textRow and adds the two fields a list entry needs: the ID that activate later reads
// back, and the Meta line with its status.
phonePageRow phoneChallengeModesListRow(std::string id, std::string title, std::string body, std::string meta, RGBA c = {}) {
    phonePageRow r = textRow(std::move(title), std::move(body), c);
    r.ID = std::move(id), r.Meta = std::move(meta);
    return r;
}

// The level with number n, or level 1 when there is none.
int64_t mapLevel(int64_t n) { return n >= 1 && n <= data::TotalLevels() ? n : 1; }

}  // namespace

// Picks the page description for a tab. TabStages has no case of its own and falls to the gauntlet
// page, which is why the gauntlet code below passes TabStages when it writes ids. The result is a
// pair of pointers, to the spec and to the page name, which callers dereference.
phoneModePages::described phoneModePages::spec(Tab t, hubServices& hub, stageServices& stages) {
    switch (t) {
    case TabMaze: return mazeSpec(hub);
    case TabSynesthesia: return synesthesiaSpec(hub, stages);
    case TabEndless: return endlessSpec(hub, stages);
    case TabEscalation: return escalationSpec(hub, stages);
    default: return gauntletSpec(hub, stages);
    }
}

// One frame of input: get the current page, let the hub run it, then act on the id it reports. An
// empty id means nothing was chosen. The action comes last because it can change the selection or
// the detail flag, after which the page in hand no longer matches the state.
void phoneModePages::update(Tab t, hubServices& hub, stageServices& stages) {
    if (t == TabSynesthesia) {
        synTab.initBrowser();
        // A result that arrived this frame shows in the same frame.
        synTab.pollAnalysis();
    }
    auto [s, page] = spec(t, hub, stages);
    auto id = hub.runPhonePage(*page, *s).first;
    if (!id.empty()) activate(t, hub, stages, id);
}

// Asks for the spec again instead of keeping the one from update, so a detail opened or closed by
// this frame's action is what gets drawn.
void phoneModePages::draw(Tab t, drovik::Image* dst, hubServices& hub, stageServices& stages) {
    auto [s, page] = spec(t, hub, stages);
    hub.drawPhonePage(dst, *page, *s);
}

// Turns an id into a command once, by the tab's own forms, then hands it to the tab's handler.
// Handlers check the index range and the locks themselves, since the parsed command guarantees
// neither. An id that matches no form gives a default command, which the handlers in this file
// ignore.
void phoneModePages::activate(Tab t, hubServices& hub, stageServices& stages, std::string_view id) {
    const phoneModeCommand c = phoneModeCommandOf(t, id);
    switch (t) {
    case TabMaze: activateMaze(hub, c); break;
    case TabSynesthesia: activateSynesthesia(hub, c); break;
    case TabEndless: activateEndless(hub, c); break;
    case TabEscalation: activateEscalation(hub, stages, c); break;
    default: activateGauntlet(hub, stages, c); break;
    }
}

namespace {

using modeAct = phoneModeAction;
// An id of a kind: the whole id, or a prefix before an entry's number.
// Earlier forms win, so "gate:resume:" is read before "gate:".
struct modeIDForm {
    modeAct kind;
    std::string_view text;
    bool indexed = false;
};
// Fixed ids such as "maze:start" share their prefix with the numbered form "maze:", so the
// numbered form stands last.
constexpr modeIDForm mazeForms[] = {{modeAct::back, "back"},
                                {modeAct::start, "maze:start"},
                                {modeAct::endless, "maze:endless"},
                                {modeAct::pick, "maze:", true}};
// "syn:files" and "syn:file:" differ only in the last character: the first is matched whole, the
// second needs an entry number after the colon, as in "syn:file:3".
constexpr modeIDForm synesthesiaForms[] = {{modeAct::back, "back"},           {modeAct::play, "syn:play"},
                                       {modeAct::files, "syn:files"},     {modeAct::retry, "syn:retry"},
                                       {modeAct::cancel, "syn:cancel"},   {modeAct::review, "syn:review"},
                                       {modeAct::pick, "syn:file:", true}};
constexpr modeIDForm gauntletForms[] = {
    {modeAct::back, "back"}, {modeAct::start, "gauntlet:start"}, {modeAct::pick, "gauntlet:", true}};
constexpr modeIDForm endlessForms[] = {
    {modeAct::back, "back"}, {modeAct::resume, "gate:resume:", true}, {modeAct::pick, "gate:", true}};
constexpr modeIDForm escalationForms[] = {
    {modeAct::back, "back"}, {modeAct::start, "escalation:start"}, {modeAct::pick, "escalation:", true}};

// No numbered form here, so an id such as "daily:3" reads as nothing.
constexpr modeIDForm dailyForms[] = {
    {modeAct::back, "back"}, {modeAct::start, "daily:start"}, {modeAct::cancel, "daily:cancel"}};

// The returned span points at the constexpr tables above, which live for the whole program, so it
// can be kept or iterated freely. The default matches the one in phoneModePages::spec: a tab
// without a case uses the gauntlet forms.
std::span<const modeIDForm> formsOf(Tab t) {
    switch (t) {
    case TabDaily: return dailyForms;
    case TabMaze: return mazeForms;
    case TabSynesthesia: return synesthesiaForms;
    case TabEndless: return endlessForms;
    case TabEscalation: return escalationForms;
    default: return gauntletForms;
    }
}

}  // namespace

// Tries the tab's forms in table order and takes the first that fits. With TabEndless,
// "gate:resume:2" gives resume with 2 and "gate:3" gives pick with 3, while "gate:x" fits neither
// and gives the default command. A negative number such as "-1" still parses, so the handler must
// reject it.
phoneModeCommand phoneModeCommandOf(Tab t, std::string_view id) {
    for (const auto& f : formsOf(t)) {
        if (!f.indexed) {
            if (id == f.text) return {f.kind, 0};
        } else if (auto [i, ok] = phoneModeIndex(id, f.text); ok) {
            return {f.kind, i};
        }
    }
    return {};
}

// The inverse of phoneModeCommandOf, working from the same tables so that written and read ids
// can't drift apart. TabEndless, resume and 2 give "gate:resume:2"; for a fixed form the index is
// ignored. A kind the tab has no form for gives an empty string.
std::string phoneModeID(Tab t, phoneModeAction kind, int64_t index) {
    for (const auto& f : formsOf(t)) {
        if (f.kind == kind) return f.indexed ? fmt::format("{}{}", f.text, index) : std::string(f.text);
    }
    return {};
}

// Null means the tab keeps no detail flag in this class. The gauntlet page is such a case: whether
// its detail is open is held by the stage services, through gauntletPreviewOpen and
// showGauntletDetail.
bool* phoneModePages::detailFlag(Tab t) {
    switch (t) {
    case TabMaze: return &mazeDetail;
    case TabEndless: return &endlessDetail;
    case TabEscalation: return &escalationDetail;
    default: return nullptr;
    }
}

// The read-only counterpart of detailFlag. A tab that gains a detail flag has to be added to both
// switches, or closing and querying would disagree.
bool phoneModePages::detailOpen(Tab t) const {
    switch (t) {
    case TabMaze: return mazeDetail;
    case TabEndless: return endlessDetail;
    case TabEscalation: return escalationDetail;
    default: return false;
    }
}

// Returns true only when a detail was open and is now closed, so a second call in a row returns
// false. The caller can use that to tell whether the step back was used up here.
bool phoneModePages::closeDetail(Tab t) {
    bool* f = detailFlag(t);
    if (f == nullptr || !*f) return false;
    *f = false;
    return true;
}

// Level is a 1-based number, so level 1 draws slot 0 of the stage list. The range is checked when
// the picture is drawn, not when the row is built, because the list is only looked at then; out of
// range draws nothing. The drawer holds stages by reference, so the services must outlive any page
// that keeps it.
phonePageDrawer phoneLevelMapPreview(stageServices& stages, int64_t level) {
    return [&stages, level](drovik::Image* dst, double x, double y, double w, double h) {
        if (level < 1 || size_t(level) > stages.levels().size()) return;
        stages.drawMiniMap(dst, stages.presentation(size_t(level - 1)), {x, y, w, h});
    };
}

// ---- GAUNTLET ----

std::pair<phonePageSpec, std::string> phoneModePages::buildGauntlet(hubServices& hub, stageServices& stages) {
    // Builds either the list or the focused detail, together with a page name. The list and each
    // gauntlet have different names, "gauntlets" and "gauntlet:" plus the ID, so the hub can tell
    // the pages apart.
    const auto& all = data::AllGauntlets();
    const int sel = gauntletTab.selected();
    // An open preview without a valid selection falls back to the list, which keeps the indexing
    // of all below in range.
    const bool detail = stages.gauntletPreviewOpen() && sel >= 0 && size_t(sel) < all.size();
    // Entry 0 has no predecessor, so it gets an empty text instead of reading all[i - 1]. Callers
    // add their own ending, "to unlock" in the list and a full sentence in the detail.
    auto lockedText = [&](size_t i) { return i == 0 ? std::string() : "Complete " + all[i - 1].Name; };
    phonePageSpec s;
    if (!detail) {
        s.Title = "GAUNTLETS", s.Subtitle = "Complete a sequence of stages under one set of rules.";
        s.Back = true, s.Color = amber;
        for (size_t i = 0; i < all.size(); ++i) {
            const auto& g = all[i];
            bool unlocked = gauntletPage::unlocked(hub.save(), i);
            // Completion is looked at only for an unlocked gauntlet; a locked one names the
            // gauntlet that has to be completed first.
            std::string status = unlocked && gauntletPage::completed(hub.save(), i) ? "Completed"
                                 : unlocked                      ? "Ready"
                                                                 : lockedText(i) + " to unlock";
            auto r = phoneChallengeModesListRow(
                phoneModeID(TabStages, modeAct::pick, int64_t(i)), g.Name, g.Description,
                fmt::format("{} stages • {} bonus stars • {}", g.Levels.size(), g.RewardStars, status));
            r.Selected = int64_t(i) == sel;
            s.Rows.push_back(std::move(r));
        }
        return {std::move(s), "gauntlets"};
    }
    const size_t gi = size_t(sel);
    const auto& g = all[gi];
    const bool unlocked = gauntletPage::unlocked(hub.save(), gi);
    s.Title = g.Name, s.Subtitle = fmt::format("{} stages • {} bonus mastery stars", g.Levels.size(), g.RewardStars);
    s.Back = true, s.Focused = true, s.Color = amber;
    s.Rows.push_back(textRow("CHALLENGE", g.Description));
    for (const auto& m : g.Modifiers) s.Rows.push_back(textRow(m.Name, m.Description, orange));
    if (g.Modifiers.empty()) s.Rows.push_back(textRow("MODIFIERS", "No additional modifiers."));
    std::string towers;
    // A tower id without data is left out of the names. An empty AllowedTowers list is not a ban:
    // it means there is no restriction, and the row below says so.
    for (const auto& id : g.AllowedTowers) {
        if (const auto* t = data::GetTower(id)) towers += (towers.empty() ? "" : ", ") + t->Name;
    }
    s.Rows.push_back(textRow("ALLOWED TOWERS", g.AllowedTowers.empty() ? "All towers you have unlocked are allowed."
                                                                        : towers));
    for (size_t k = 0; k < g.Levels.size(); ++k) {
        // The row number is the place in the gauntlet and n is the campaign stage, so a first
        // entry of 7 reads "1. STAGE 7: ...". mapLevel keeps the level lookup and the preview on
        // an existing level.
        int64_t n = g.Levels[k];
        const auto& lvl = data::GetLevel(mapLevel(n));
        auto r = textRow(fmt::format("{}. STAGE {}: {}", k + 1, n, lvl.Name), "");
        r.Meta = fmt::format("{} waves • {:.1f}x base difficulty", data::GetLevelWaves(n).size(), lvl.DifficultyMult);
        r.PreviewHeight = 100;
        r.DrawPreview = phoneLevelMapPreview(stages, mapLevel(n));
        s.Rows.push_back(std::move(r));
    }
    if (!unlocked) s.Rows.push_back(textRow("LOCKED", lockedText(gi) + " to unlock this gauntlet."));
    // The action stays on the page of a locked gauntlet but is disabled, so the player still sees
    // it next to the LOCKED row. An empty stage list disables it too.
    s.Actions.push_back(
        {phoneModeID(TabStages, modeAct::start), "START GAUNTLET", amber, unlocked && !g.Levels.empty(), false});
    return {std::move(s), "gauntlet:" + g.ID};
}

phoneModePages::described phoneModePages::gauntletSpec(hubServices& hub, stageServices& stages) {
    // The key holds the two selection values that buildGauntlet reads. Anything further the
    // builder comes to depend on has to be covered by the key or by the page revision, or a cached
    // page could be shown out of date.
    phoneSelectionKey key{gauntletTab.selected(), stages.gauntletPreviewOpen()};
    return cachedPhonePage(gauntlet, hub.phonePageRevision(), key, [&] { return buildGauntlet(hub, stages); });
}

void phoneModePages::activateGauntlet(hubServices& hub, stageServices& stages, phoneModeCommand c) {
    const auto& all = data::AllGauntlets();
    if (c.kind == modeAct::back) {
        hub.phonePageBack();
    } else if (c.kind == modeAct::start) {
        // Selection and lock are checked again here, because an id can reach this handler without
        // passing through the enabled state of the action.
        const int sel = gauntletTab.selected();
        if (sel >= 0 && size_t(sel) < all.size() && gauntletPage::unlocked(hub.save(), size_t(sel)))
            gauntletTab.launch(hub, stages, size_t(sel));
    } else if (c.kind == modeAct::pick && c.index >= 0 && size_t(c.index) < all.size()) {
        // A locked gauntlet can be picked as well: its detail opens with the start action
        // disabled. The selection is set along with the preview, since the detail shows whichever
        // entry is selected.
        gauntletTab.select(c.index);
        stages.showGauntletDetail();
    }
}

// ---- ENDLESS ----

std::pair<phonePageSpec, std::string> phoneModePages::buildEndless(hubServices& hub, stageServices& stages) {
    const auto& gates = endlessGates();
    SaveManager* saveManager = hub.save();
    // Without a save manager the highest gate is 0 and all bests are 0, so the page still builds,
    // with only gate 0 unlocked.
    int64_t highest = saveManager != nullptr ? saveManager->GetEndlessGateHighestUnlocked() : 0;
    // With highest at 1, gates 0 and 1 are open and gate 2 is locked. The locked text of gate 2
    // then names gate 1 and its wave threshold. lockedText must not be called for gate 0, which
    // has no gate before it; gate 0 is always unlocked, so it isn't.
    auto unlocked = [&](size_t i) { return i == 0 || highest >= int64_t(i); };
    auto best = [&](size_t i) { return saveManager != nullptr ? saveManager->GetEndlessGateBestWaves(int64_t(i)) : 0; };
    auto lockedText = [&](size_t i) {
        const auto& p = gates[i - 1];
        return fmt::format("Survive {} waves in {} to unlock", p.WaveThreshold, p.Name);
    };
    phonePageSpec s;
    if (!endlessDetail) {
        s.Title = "ENDLESS PROTOCOL";
        s.Subtitle = "Survive each gate's target to unlock the next. Campaign towers are available here.";
        s.Back = true, s.Color = cyanC;
        // Puts at most one CONTINUE row on top, for the first unlocked gate with a saved run. This
        // row shifts the gate rows by one, so a row's position is not its gate number; the number
        // comes from the ID.
        for (size_t i = 0; i < gates.size(); ++i) {
            if (!unlocked(i)) continue;
            if (auto run = endlessPage::savedRunFor(saveManager, int64_t(i))) {
                auto r = phoneChallengeModesListRow(phoneModeID(TabEndless, modeAct::resume, int64_t(i)),
                                                    "CONTINUE " + std::string(gates[i].Name),
                                                    fmt::format("Saved at wave {}", run->Wave), "", amber);
                r.Action = "RESUME";
                s.Rows.push_back(std::move(r));
                break;
            }
        }
        for (size_t i = 0; i < gates.size(); ++i) {
            const auto& g = gates[i];
            std::string meta;
            // Cleared is judged by the best wave count against the gate's threshold, and is tested
            // before the lock, so a gate that has met its target shows its record.
            if (best(i) >= g.WaveThreshold) {
                meta = fmt::format("Cleared • Best {} waves • First-clear rewards collected", best(i));
            } else if (unlocked(i)) {
                meta = fmt::format("Target {} waves • Best {} • First clear: {} crystals", g.WaveThreshold,
                                   best(i), endlessGateFirstClearPayout(int64_t(i)));
            } else {
                meta = lockedText(i);
            }
            s.Rows.push_back(phoneChallengeModesListRow(phoneModeID(TabEndless, modeAct::pick, int64_t(i)),
                                                        std::string(g.Name), std::string(g.Description),
                                                        std::move(meta), g.Color));
        }
        return {std::move(s), "endless"};
    }
    // An out-of-range stored gate falls back to gate 0, so the detail always has an entry to show.
    size_t gi = endlessGate >= 0 && endlessGate < int(gates.size()) ? size_t(endlessGate)
                                                                                          : 0;
    const auto& g = gates[gi];
    s.Title = std::string(g.Name), s.Subtitle = "ENDLESS PROTOCOL";
    s.Back = true, s.Focused = true, s.Color = g.Color;
    std::string objective =
        fmt::format("{}\nSurvive {} waves. First clear awards {} crystals and a permanent +2% crystal reward bonus.",
                    g.Description, g.WaveThreshold, endlessGateFirstClearPayout(int64_t(gi)));
    if (best(gi) >= g.WaveThreshold) objective += " First-clear rewards have already been collected.";
    s.Rows.push_back(textRow("OBJECTIVE", std::move(objective)));
    int64_t score = saveManager != nullptr ? saveManager->GetEndlessGateBestScore(int64_t(gi)) : 0;
    s.Rows.push_back(textRow("RECORD", fmt::format("Best: {} waves • Score: {}", best(gi), score)));
    auto map = textRow("MAP PREVIEW", "");
    map.PreviewHeight = 140;
    map.DrawPreview = phoneLevelMapPreview(stages, mapLevel(g.Level));
    s.Rows.push_back(std::move(map));
    auto run = endlessPage::savedRunFor(saveManager, int64_t(gi));
    if (run) s.Rows.push_back(textRow("SAVED RUN", fmt::format("Resume this gate at wave {}.", run->Wave), amber));
    if (!unlocked(gi)) s.Rows.push_back(textRow("LOCKED", lockedText(gi) + "."));
    // Both labels carry the same resume id: RESUME and START GATE go through one launch call, and
    // the label only reflects whether a saved run was found.
    s.Actions.push_back({phoneModeID(TabEndless, modeAct::resume, int64_t(gi)), run ? "RESUME" : "START GATE", g.Color,
                         unlocked(gi), false});
    return {std::move(s), fmt::format("endless:{}", gi)};
}

phoneModePages::described phoneModePages::endlessSpec(hubServices& hub, stageServices& stages) {
    phoneSelectionKey key{endlessGate, endlessDetail};
    return cachedPhonePage(endless, hub.phonePageRevision(), key, [&] { return buildEndless(hub, stages); });
}

void phoneModePages::activateEndless(hubServices& hub, phoneModeCommand c) {
    if (c.kind == modeAct::back) {
        hub.phonePageBack();
        return;
    }
    int64_t highest = hub.save() != nullptr ? hub.save()->GetEndlessGateHighestUnlocked() : 0;
    if (c.kind == modeAct::resume) {
        // The gate must be within 0 to 4 and unlocked by the same rule as in the list. With
        // highest at 1, "gate:resume:1" launches and "gate:resume:2" does nothing.
        if (c.index >= 0 && c.index <= 4 && (c.index == 0 || highest >= c.index)) endlessTab.launch(hub, c.index);
    } else if (c.kind == modeAct::pick && c.index >= 0 && c.index <= 4) {
        // The lock isn't tested for a pick, so a locked gate opens its detail, with the LOCKED row
        // and a disabled action.
        endlessGate = c.index;
        endlessDetail = true;
    }
}

// ---- ESCALATION ----

std::pair<phonePageSpec, std::string> phoneModePages::buildEscalation(stageServices& stages) {
    const auto& levels = stages.levels();
    const int selectedLevel = stages.selectedLevel();
    // The selected level belongs to the stage services; only the detail flag is kept here. Both
    // have to agree before the detail is built, otherwise the list is shown.
    bool detail = escalationDetail && selectedLevel >= 0 && selectedLevel < int(levels.size());
    phonePageSpec s;
    if (!detail) {
        s.Title = "ESCALATION", s.Subtitle = "Survive 20 waves. Modifiers accumulate as the battle escalates.";
        s.Back = true, s.Color = orange;
        for (size_t i = 0; i < levels.size(); ++i) {
            const auto& l = levels[i];
            // The id carries the position in the list, while the title and the detail's page name
            // use the level's own ID. Picking "escalation:1" thus opens the page named
            // "escalation:2" when the second level has ID 2.
            auto r = phoneChallengeModesListRow(
                phoneModeID(TabEscalation, modeAct::pick, int64_t(i)), fmt::format("{}: {}", l.ID, l.Name), "",
                l.Unlocked ? "Ready" : "Complete the previous campaign stage to unlock");
            r.Selected = int(i) == selectedLevel;
            s.Rows.push_back(std::move(r));
        }
        return {std::move(s), "escalation"};
    }
    const auto& l = levels[size_t(selectedLevel)];
    const auto& lvl = data::GetLevel(mapLevel(l.ID));
    s.Title = fmt::format("STAGE {}: {}", l.ID, l.Name), s.Subtitle = "ESCALATION";
    s.Back = true, s.Focused = true, s.Color = orange;
    s.Rows.push_back(textRow("OBJECTIVE", "Survive 20 waves. Choose from new modifiers as the battle escalates; their "
                                          "effects accumulate for the run."));
    auto map = textRow("MAP PREVIEW", "");
    map.PreviewHeight = 150;
    map.DrawPreview = phoneLevelMapPreview(stages, mapLevel(l.ID));
    s.Rows.push_back(std::move(map));
    s.Rows.push_back(textRow("STARTING CONDITIONS",
                             fmt::format("${} credits • {} lives • {:.1f}x base difficulty",
                                         lvl.StartingCurrency, lvl.StartingLives, lvl.DifficultyMult)));
    if (!l.Unlocked) s.Rows.push_back(textRow("LOCKED", "Complete the previous campaign stage to unlock this map."));
    s.Actions.push_back({phoneModeID(TabEscalation, modeAct::start), "START ESCALATION", orange, l.Unlocked, false});
    return {std::move(s), fmt::format("escalation:{}", l.ID)};
}

phoneModePages::described phoneModePages::escalationSpec(hubServices& hub, stageServices& stages) {
    const auto& levels = stages.levels();
    const int selectedLevel = stages.selectedLevel();
    // Besides the selection and the flag, the key records where the level list lies, its length,
    // and the selected level's ID, name and lock. An edit to the selected level that leaves the
    // list in place therefore still changes the key. With no valid selection the level fields keep
    // their defaults.
    phoneEscalationKey key;
    key.selected = selectedLevel, key.detail = escalationDetail;
    key.first = levels.empty() ? nullptr : levels.data(), key.count = int64_t(levels.size());
    if (selectedLevel >= 0 && selectedLevel < int(levels.size())) {
        const auto& l = levels[size_t(selectedLevel)];
        key.id = l.ID, key.name = l.Name, key.unlocked = l.Unlocked;
    }
    return cachedPhonePage(escalation, hub.phonePageRevision(), key, [&] { return buildEscalation(stages); });
}

void phoneModePages::activateEscalation(hubServices& hub, stageServices& stages, phoneModeCommand c) {
    if (c.kind == modeAct::back) {
        hub.phonePageBack();
    } else if (c.kind == modeAct::start) {
        // A start from the list is ignored: it counts only once a detail has been opened.
        if (escalationDetail) escalationTab.start(stages);
    } else if (c.kind == modeAct::pick && c.index >= 0 && size_t(c.index) < stages.levels().size()) {
        // Selects through the stage services, so the choice is shared with whatever else reads
        // selectedLevel. An index past the end of the list changes neither the selection nor the
        // flag.
        stages.selectLevel(c.index);
        escalationDetail = true;
    }
}

}  // namespace hw::stageselect
