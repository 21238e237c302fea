/*
 * Runs a training match against a bot as one scene, with the player in seat 0. Update reads the
 * input, playInput, pointerInput and towerAction turn it into actions, and stepMatch gives them to
 * the match for one tick, notes which towers came and went and has the career result stored after
 * the end. OnEnter builds the match from the pending terms; if that fails, match stays empty and
 * the scene shows an error. While held is set, Update just queues actions and MCPStepTicks moves
 * the match on.
 */
#include "internal/scenes/versusbot/scene.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::versusbot {

namespace present = versus::present;
using present::ArenaViewportRect;
using present::Contains;

namespace {

// A press within this many arena units of a tower selects it.
constexpr double towerPickRadius = 28;

// What one step_ticks call may take, as gameplay's.
constexpr int64_t maxStepTicks = 10800;
constexpr auto stepWallBudget = std::chrono::seconds(8);

std::string digestHex(const versus::VersusEngine& e) {
    auto d = e.GetDigest();
    return d ? versus::versusDigestHex(*d) : std::string("UNAVAILABLE");
}

// The order carries the meaning: index 0 resumes and index 1 leaves, in menuRow, in the rectangles
// of matchMenuRows and in the picks of menuInput.
const char* menuLabels[2] = {"RETURN TO MATCH", "LEAVE MATCH"};

}  // namespace

// Drawing, hit tests and the MCP item list share this layout, so a press lands on the row that is
// seen. At 1280 by 720 and scale 1 the rows are 360 by 50 at x 460, with tops at 314 and 376. On a
// narrow screen the width gives way to leave 32 on either side.
std::array<ArenaViewportRect, 2> matchMenuRows(double w, double h, double uiScale) {
    const double u = std::clamp(uiScale, 1.0, 2.0);
    const double rw = std::min(360.0 * u, w - 64), rh = 50 * u;
    const double x = (w - rw) / 2, cy = h / 2;
    return {ArenaViewportRect{x, cy - 21 * u - rh / 2, rw, rh}, ArenaViewportRect{x, cy + 41 * u - rh / 2, rw, rh}};
}

// Finish is called here, in OnExit and in leave, and leave keeps the match object, so one match
// can get the call several times.
Scene::~Scene() {
    // A game closed mid-match still leaves its recording.
    if (match) match->Finish();
}

// Clears what the previous match left before anything can fail, so an early return shows no old
// error or career result. The pending terms are used up by one entry: entering again without new
// ones gives the error screen.
void Scene::OnEnter() {
    menuOpen = false, menuRow = 0;
    held = false, heldActions.clear();
    selectedTower = 0, selectedDef.clear();
    view.reset();
    leaveButton = {};
    placedTypes.clear(), soldTypes.clear(), knownTowers.clear(), towerDefs.clear();
    career = {};
    err.reset();
    match.reset();
    if (!pending) {
        err = Error("no training match was set up");
        return;
    }
    terms = *pending;
    pending.reset();
    versus::versusLockstepBotMatchConfig c;
    c.seed = uint64_t(terms.seed);
    c.difficulty = terms.difficulty;
    c.playerID = services.playerID;
    c.playerName = services.playerName;
    c.gameVersion = services.gameVersion;
    c.timestamp = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // Without a saver from the services the match gets one that does nothing, so there is a
    // function to call either way.
    versus::versusRuntimeServices rs;
    rs.save = services.saveReplay ? services.saveReplay : versus::versusReplaySaver(
                                                              [](int64_t, std::vector<uint8_t>, int64_t) {});
    rs.maxReplays = services.maxReplays ? services.maxReplays() : 100;
    auto m = versus::versusLockstepBotMatch::New(c, std::move(rs));
    if (!m) {
        err = m.error();
        log::Printf("[VS Bot] training session unavailable: %v", err->Message());
        return;
    }
    match = std::move(*m);
    // Counts only matches that really started. persistCareer passes it on as EncounterSerial, so
    // two matches in this scene object with the same seed and difficulty still differ.
    ++serial;
    log::Printf("[VS Bot] lockstep training match started at difficulty %d", int(terms.difficulty));
}

void Scene::OnExit() {
    if (match) match->Finish();
    menuOpen = false;
}

void Scene::leave() {
    if (match && !match->Over()) log::Print("[VS Bot] training match left");
    if (match) match->Finish();
    menuOpen = false;
    if (setter) setter->SetScene(sceneHub);
}

// Returns the seat 0 view by value, empty only without a match. Pointers to its towers are good
// only while the caller keeps that copy, which is why callers hold it in a local.
std::optional<versus::VersusArenaView> Scene::localView() const {
    if (!match) return std::nullopt;
    return match->Engine().Views()[0];
}

void Scene::menuInput(const Input& in) {
    // The menu takes every press while it is open; the match plays on.
    if (in.Escape || in.Pause) {
        menuOpen = false;
        return;
    }
    // With two rows, up and down do the same. The move comes before Confirm is read, so both in
    // one tick pick the new row.
    if (in.Up || in.Down) menuRow = 1 - menuRow;
    int pick = in.Confirm ? menuRow : -1;
    const auto rows = matchMenuRows(in.ScreenW, in.ScreenH, present::versusScaleGrowth(in.Metrics));
    if (in.PointerPressed)
        for (int i = 0; i < 2; ++i)
            if (Contains(rows[size_t(i)], in.PointerX, in.PointerY)) pick = i;
    if (pick == 0) menuOpen = false;
    if (pick == 1) leave();
}

// leaveButton is the rectangle from the last Draw. Its width is 0 when no button was drawn, and
// the test keeps a press from hitting that; the keys work without it.
void Scene::endInput(const Input& in) {
    const bool onButton = in.PointerPressed && leaveButton.W > 0 && Contains(leaveButton, in.PointerX, in.PointerY);
    if (in.Escape || in.Confirm || onButton) leave();
}

// Turns a control number into at most one action: 0 upgrade, 1 sell, 2 targeting mode, 3 filter, 4
// undo. The numbers are also the indexes of the control rectangles and of the names in MCPUIState,
// so all three have to change together.
void Scene::towerAction(int control, std::vector<versus::VersusAction>& out) {
    const auto local = localView();
    if (!local) return;
    const versus::VersusTowerState* t = selectedTower ? present::versusTowerByID(*local, selectedTower) : nullptr;
    versus::VersusAction a;
    switch (control) {
        case 0:
        case 1:
            if (!t) return;
            a.Type = control == 0 ? replay::ActionUpgrade : replay::ActionSell;
            a.TowerID = t->ID;
            break;
        case 2:
        case 3:
            if (!t) return;
            a.Type = replay::ActionTargeting;
            a.TowerID = t->ID;
            // Control 2 steps the mode through 0 to 8: 3 becomes 4, 8 wraps to 0, and a negative
            // mode starts at 0. Control 3 steps the filter through 0 to 3. The action carries both
            // values, so the one not being changed has to be sent along.
            a.TargetingMode = int8_t(control == 2 ? (t->TargetingMode < 0 ? 0 : (t->TargetingMode + 1) % 9)
                                                  : std::max<int8_t>(t->TargetingMode, 0));
            a.TargetingFilter = int8_t(control == 3 ? (t->TargetingFilter + 1) % 4 : t->TargetingFilter);
            break;
        case 4: {
            // Undo needs no selection. It names the last tower that seat 0's simulation placed,
            // and with 0 there no action is made.
            const versus::VersusSimulation* sim = match->Engine().Simulation(0);
            if (!sim || sim->LastPlacedTower == 0) return;
            a.Type = replay::ActionUndo;
            a.TowerID = sim->LastPlacedTower;
            break;
        }
        default: return;
    }
    if (a.Validate(match->Engine().Match()->Config().Rules)) out.push_back(std::move(a));
}

// The first hit ends the press, tested in the order roster, tower controls, view button, hide
// button, opponent arena, own arena. A press on a button over the arena therefore doesn't also
// place a tower beneath it.
void Scene::pointerInput(const Input& in, std::vector<versus::VersusAction>& out) {
    const double x = in.PointerX, y = in.PointerY;
    const auto& rules = match->Engine().Match()->Config().Rules;
    const auto roster = present::versusRosterRects(in.ScreenW, in.ScreenH, present::versusRuntimeDepthGrowth(in.Metrics));
    for (size_t i = 0; i < roster.size(); ++i)
        if (Contains(roster[i], x, y)) {
            // The i-th rectangle stands for the i-th entry of CoreSet. Choosing a type drops the
            // tower selection, but selecting a tower later keeps the type, so a later press on
            // open ground still places it.
            selectedDef = rules.CoreSet[i], selectedTower = 0;
            return;
        }
    const auto controls = present::versusTowerControlRects(in.ScreenW, in.ScreenH, present::versusScaleGrowth(in.Metrics),
                                                           present::versusRuntimeDepthGrowth(in.Metrics));
    for (size_t i = 0; i < controls.size(); ++i)
        if (Contains(controls[i], x, y)) return towerAction(int(i), out);

    const auto l = present::NewVersusPresentationLayoutWithMetrics(view.presentationMetrics(in.Metrics), view.mode(), 0);
    if (!l.Ok) return;
    if (Contains(present::versusOpponentViewButtonRect(l.Value), x, y)) {
        view.update(false, true);
        return;
    }
    if (l.Value.PictureInPicture && Contains(present::versusPIPHideButtonRect(l.Value), x, y)) {
        view.togglePIP();
        return;
    }
    if (l.Value.Opponent.Visible && l.Value.Opponent.frameContains(x, y)) return;
    if (!l.Value.Local.Visible || !l.Value.Local.frameContains(x, y)) return;
    const present::worldPoint w = l.Value.MapLocalWorldInput(x, y);
    if (!w.Ok) return;
    const auto local = localView();
    const versus::VersusTowerState* near = nullptr;
    double best = towerPickRadius;
    for (const auto& t : local->Towers) {
        // Positions are stored in 256ths of an arena unit: 25600 is 100.0. With a tower at (100,
        // 100) and a press at (112, 116) the distance is 20, within 28, so it is picked. best
        // shrinks with each hit, leaving the nearest; equal distances go to the later tower.
        const double d = std::hypot(t.XQ8 / 256.0 - w.X, t.YQ8 / 256.0 - w.Y);
        if (d <= best) best = d, near = &t;
    }
    if (near) {
        selectedTower = near->ID;
        return;
    }
    selectedTower = 0;
    if (selectedDef.empty()) return;
    const auto px = versus::encodeVersusPosition(w.X), py = versus::encodeVersusPosition(w.Y);
    if (!px || !py) return;
    versus::VersusAction a;
    a.Type = replay::ActionPlace;
    a.TowerDefID = selectedDef;
    a.PosXQ8 = *px, a.PosYQ8 = *py;
    if (a.Validate(rules)) out.push_back(std::move(a));
}

// Called only with a match that isn't over and the menu closed. Digits come first, so a press in
// the same tick places the type just chosen; if several are down, the highest index wins.
void Scene::playInput(const Input& in, std::vector<versus::VersusAction>& out) {
    const auto& rules = match->Engine().Match()->Config().Rules;
    for (size_t i = 0; i < in.Digit.size() && i < rules.CoreSet.size(); ++i)
        if (in.Digit[i]) selectedDef = rules.CoreSet[i], selectedTower = 0;
    if (in.Upgrade) towerAction(0, out);
    if (in.Sell) towerAction(1, out);
    if (in.Target) towerAction(2, out);
    if (in.Filter) towerAction(3, out);
    if (in.Undo) towerAction(4, out);
    if (in.PointerPressed) pointerInput(in, out);
}

// Compares the arena with the towers known from the last step. With 1 and 2 known and 2 and 3
// present, 3 is noted as placed and 1 as sold. Only absence is seen, not its cause.
void Scene::noteTowers() {
    const auto local = localView();
    if (!local) return;
    std::set<uint32_t> now;
    for (const auto& t : local->Towers) {
        now.insert(t.ID);
        if (knownTowers.insert(t.ID).second) {
            placedTypes.insert(t.DefID);
            // Kept because the view no longer holds the tower's type once it is gone, which is
            // when soldTypes needs it.
            towerDefs[t.ID] = t.DefID;
        }
    }
    for (auto it = knownTowers.begin(); it != knownTowers.end();) {
        if (now.count(*it) == 0) {
            soldTypes.insert(towerDefs[*it]);
            towerDefs.erase(*it);
            it = knownTowers.erase(it);
        } else {
            ++it;
        }
    }
    if (selectedTower != 0 && now.count(selectedTower) == 0) selectedTower = 0;
}

// Stores the result at most once per match. Update calls it again on later ticks after the end:
// once persisted is set it returns at once, and until then the store is tried again.
void Scene::persistCareer() {
    const versus::versusSceneRuntime& rt = match->Runtime();
    // A match left before its result earns nothing.
    if (!rt.terminal || rt.endReason == 4 || career.persisted) return;
    const auto local = localView();
    versus::live::VersusCareerInputs in;
    in.VersusMode = true;
    in.Result = rt.result;
    in.LocalPlayerID = 0;
    in.WavesSurvived = versus::live::versusCareerWavesSurvived(std::nullopt, local ? local->WaveNumber : 0);
    in.BotDifficulty = terms.difficulty;
    in.SharedSeed = terms.seed;
    in.EncounterSerial = serial;
    in.PlacedTowerTypes.assign(placedTypes.begin(), placedTypes.end());
    in.SoldTowerTypes.assign(soldTypes.begin(), soldTypes.end());
    if (local)
        for (const auto& t : local->Towers) in.LiveTowerTypes.push_back(t.DefID);
    // One entry per standing tower, so two of a kind appear twice. Sorting makes the list
    // independent of the order of the towers.
    std::sort(in.LiveTowerTypes.begin(), in.LiveTowerTypes.end());
    versus::live::persistVersusCareerResult(career, in, services.career);
    if (career.persisted)
        log::Printf("[VS] career result stored: +%d XP (rank %d -> %d)", career.xpAwarded, career.previousRank,
                    career.newRank);
}

// Actions queued while held go in front of the new ones and all into this one tick, so the order
// of input is kept. An error is stored and also returned: Update ignores the return, MCPStepTicks
// reports it.
Result<void> Scene::stepMatch(std::vector<versus::VersusAction> actions) {
    if (!heldActions.empty()) {
        actions.insert(actions.begin(), std::make_move_iterator(heldActions.begin()),
                       std::make_move_iterator(heldActions.end()));
        heldActions.clear();
    }
    auto r = match->Step(actions);
    if (!r) {
        err = r.error();
        log::Printf("[VS Bot] training match halted: %v", err->Message());
    }
    noteTowers();
    if (match->Over()) {
        menuOpen = false;  // the menu never stays over the end screen
        // While held the career isn't stored; Update does it on the first tick after release.
        if (!held) persistCareer();
    }
    return r;
}

Result<void> Scene::Update() {
    const Input in = input ? input->Read() : Input{};
    // Kept for MCPUIState, which is given no input of its own but has to lay out the same
    // rectangles.
    screenW = in.ScreenW, screenH = in.ScreenH, metrics = in.Metrics;
    if (!match) {
        if (in.Escape || in.Confirm || in.Pause) leave();
        return Ok();
    }
    if (in.TogglePIP) view.togglePIP();
    view.update(in.PeekHeld, in.ToggleSplit);

    std::vector<versus::VersusAction> actions;
    if (match->Over()) {
        if (!held) persistCareer();
        endInput(in);
        return Ok();
    }
    if (menuOpen) {
        menuInput(in);
    } else if (in.Escape || in.Pause) {
        menuOpen = true, menuRow = 0;
    } else {
        playInput(in, actions);
    }
    if (match->Over()) return Ok();  // left from the menu
    // Queued for the next stepMatch, whether that comes from MCPStepTicks or from Update after
    // release.
    if (held) {
        for (auto& a : actions) heldActions.push_back(std::move(a));
        return Ok();
    }
    (void)stepMatch(std::move(actions));  // a halted match shows its error and plays no further
    return Ok();
}

void Scene::Draw(drovik::Image* screen) {
    if (!screen) return;
    const DrawFrame f = input ? input->Frame() : DrawFrame{};
    // Cleared first, so no return path leaves a button from an earlier frame for endInput to hit.
    leaveButton = {};
    if (!match) {
        present::drawVersusBlankScreen(screen, "MIRROR WARDE // TRAINING",
                                       "TRAINING UNAVAILABLE // " + (err ? err->Message() : std::string()),
                                       f.Modal.Screen);
        return;
    }
    const versus::versusSceneRuntime& rt = match->Runtime();
    present::versusRuntimeScreenFrame sf;
    sf.Modal = f.Modal;
    sf.Engine = &match->Engine();
    sf.LocalSeat = 0;
    sf.SelectedTower = selectedTower;
    sf.SelectedDef = selectedDef;
    sf.Terminal = rt.terminal;
    sf.Result = rt.result;
    sf.EndReason = rt.endReason;
    if (err && !rt.terminal) sf.Err = err->Message();
    sf.Freeze = rt.host ? std::optional(rt.host->FreezeState()) : std::nullopt;
    sf.RecoveryPending = match->RecoveryPending();
    sf.PIPHint = f.PIPHint;
    sf.View = view;
    sf.Metrics = f.Metrics;
    leaveButton = present::drawVersusScene(screen, sf);
    if (rt.terminal && leaveButton.W > 0) {
        std::string line = career.persisted ? Sprintf("CAREER +%d XP // RANK %d -> %d", career.xpAwarded,
                                                      career.previousRank, career.newRank)
                                            : career.errorText;
        if (!line.empty())
            ui::DrawUITextCenteredSized(screen, line, int(f.Modal.Screen.W / 2),
                                        int(leaveButton.Y + leaveButton.H + 34 * present::versusScaleGrowth(f.Metrics)),
                                        {0, 255, 100, 255}, 13);
    }
    if (!menuOpen) return;

    // The match menu: the match plays on behind it.
    ui::FlushReadableLayer(screen);
    const double W = f.Modal.Screen.W, H = f.Modal.Screen.H;
    shapes::DrawRect(screen, {0, 0, 0, 200}, 0, 0, W, H);
    const double u = present::versusScaleGrowth(f.Metrics);
    const auto rows = matchMenuRows(W, H, u);
    // The panel is measured from the rows, so it follows them. With the 1280 by 720 rows it is 400
    // wide at x 440, starts at 230 and is 376 + 50 + 24 - 230 = 220 high.
    const double pw = rows[0].W + 40 * u, px = rows[0].X - 20 * u, py = rows[0].Y - 84 * u;
    const double ph = rows[1].Y + rows[1].H + 24 * u - py;
    ui::SurfaceStyle panel;
    panel.Accent = {0, 255, 255, 255};
    panel.Fill = {10, 15, 25, 230};
    panel.Elevation = ui::SurfaceFloating, panel.AccentSide = ui::AccentTop, panel.Depth = 5, panel.Fixed = true;
    ui::DrawSurface(screen, px, py, pw, ph, panel);
    ui::DrawUITextCenteredSized(screen, "VERSUS // MATCH MENU", int(px + pw / 2), int(py + 42 * u), {0, 255, 255, 255}, 20);
    const shapes::RGBA colours[2] = {{0, 255, 100, 255}, {255, 50, 50, 255}};
    for (int i = 0; i < 2; ++i) {
        const auto r = rows[size_t(i)];
        const shapes::RGBA c = colours[i];
        ui::SurfaceStyle st;
        st.Accent = c;
        st.Fill = {uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), uint8_t(i == menuRow ? 200 : 150)};
        st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentBottom, st.Depth = 4, st.Fixed = true;
        // Keyboard focus wins over the pointer, so the row that Confirm would pick stays marked.
        st.State = i == menuRow ? ui::StateFocused : Contains(r, f.PointerX, f.PointerY) ? ui::StateHover : ui::StateIdle;
        const ui::SurfaceRect inner = ui::DrawSurface(screen, r.X, r.Y, r.W, r.H, st);
        ui::DrawVaveTextInBox(screen, menuLabels[i], c, inner.X, inner.Y, inner.W, inner.H, 14, 1.5);
    }
}

std::string Scene::matchLine() const {
    const auto views = match->Engine().Views();
    const auto arena = [](const char* who, const versus::VersusArenaView& v) {
        return Sprintf("%s WAVE %d $%d CORE %d TOWERS %d", who, v.WaveNumber, v.Foundation.Resources.Currency,
                       v.Foundation.Resources.Integrity, v.Towers.size());
    };
    return Sprintf("TICK %d // ", match->Engine().Match()->Tick()) + arena("YOU", views[0]) + " // " +
           arena("BOT", views[1]);
}

game::MCPUIState Scene::MCPUIState() {
    game::MCPUIState st;
    st.Scene = game::SceneIDString(game::SceneVersusBot);
    // Rectangles are given as fractions of the screen: x 460 of 1280 is about 0.36. Until Update
    // has seen a screen size no item is added, which avoids a division by zero.
    const auto item = [&](std::string label, std::string kind, ArenaViewportRect r, bool focused = false) {
        if (screenW > 0 && screenH > 0)
            st.Items.push_back({std::move(label), std::move(kind), r.X / screenW, r.Y / screenH, r.W / screenW,
                                r.H / screenH, focused});
    };
    if (!match) {
        st.View = "TRAINING UNAVAILABLE";
        st.Hint = err ? err->Message() : "";
        return st;
    }
    const versus::versusSceneRuntime& rt = match->Runtime();
    st.Hint = matchLine();
    if (!selectedDef.empty()) st.Hint += " // SELECTED " + selectedDef;
    if (selectedTower != 0) st.Hint += Sprintf(" // TOWER %d", selectedTower);
    if (rt.terminal) {
        st.View = "MATCH OVER";
        const present::versusVerdict v = present::versusTerminalText(rt.result, 0, rt.endReason);
        st.Hint += " // " + v.Title + ": " + v.Body;
        st.Hint += Sprintf(" // RESULT %d // DIGEST %s", int(rt.result), digestHex(match->Engine()));
        if (career.persisted) st.Hint += Sprintf(" // CAREER STORED +%d XP", career.xpAwarded);
        if (leaveButton.W > 0) item("LEAVE MATCH", "button", leaveButton);
    } else if (menuOpen) {
        st.View = "MATCH MENU";
        const auto rows = matchMenuRows(screenW, screenH, present::versusScaleGrowth(metrics));
        for (int i = 0; i < 2; ++i) item(menuLabels[i], "button", rows[size_t(i)], i == menuRow);
    } else {
        st.View = err ? "LOCKSTEP HALTED" : "MATCH";
        if (err) st.Hint += " // " + err->Message();
        const auto& rules = match->Engine().Match()->Config().Rules;
        const auto roster = present::versusRosterRects(screenW, screenH, present::versusRuntimeDepthGrowth(metrics));
        for (size_t i = 0; i < roster.size(); ++i) item(rules.CoreSet[i], "tower", roster[i], rules.CoreSet[i] == selectedDef);
        const auto controls = present::versusTowerControlRects(screenW, screenH, present::versusScaleGrowth(metrics),
                                                               present::versusRuntimeDepthGrowth(metrics));
        const char* names[5] = {"UPGRADE", "SELL", "TARGET", "FILTER", "UNDO"};
        for (size_t i = 0; i < controls.size(); ++i) item(names[i], "button", controls[i]);
        const auto l =
            present::NewVersusPresentationLayoutWithMetrics(view.presentationMetrics(metrics), view.mode(), 0);
        if (l.Ok) item("LOCAL ARENA", "arena", l.Value.Local.Viewport);
    }
    return st;
}

std::string Scene::MCPSetFrozen(bool f) {
    held = f;
    return f ? "held" : "running";
}

// Steps the match at once and leaves it held, even if it was running before; a refused call
// doesn't change that flag. At most 10800 ticks are taken, 180 seconds of game time at 60 a
// second, and the replies name the reduced count: a request for 20000 reports 10800.
Result<std::string> Scene::MCPStepTicks(int64_t ticks) {
    if (ticks < 1) return Fail(Error("ticks must be >= 1"));
    if (!match) return Fail(Error("no training match is playing" + (err ? ": " + err->Message() : std::string())));
    if (match->Over()) return Fail(Error("the training match is over — " + matchLine()));
    held = true;
    ticks = std::min(ticks, maxStepTicks);
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (; n < ticks && !match->Over(); ++n) {
        // The clock is read every 60 ticks, so a call can run over the budget by up to 60 ticks'
        // work. Ticks done so far are kept, and the next call goes on from there.
        if (n % 60 == 0 && std::chrono::steady_clock::now() - start > stepWallBudget)
            return Sprintf("wall-clock budget hit after %d/%d ticks — call step_ticks again to continue. %s", n,
                           ticks, matchLine());
        // The first step also carries the actions queued while held. n counts the ticks finished
        // before the one that failed.
        if (auto r = stepMatch({}); !r) return Fail(Errorf("training match halted after %d ticks: %v", n, r.error().Message()));
    }
    if (n < ticks)
        return Sprintf("advanced %d of %d ticks: the match ended — %s", n, ticks, matchLine());
    return Sprintf("advanced %d ticks (%.1fs game time) — %s", n, double(n) / 60, matchLine());
}

}  // namespace hw::versusbot
