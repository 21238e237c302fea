/*
 * Runs one replay viewer as a game scene. Entering hands the waiting bytes to a newly made viewer;
 * from then on each update feeds it one tick of input and asks the setter for the hub once the
 * viewer reports that the player left. Drawing, the UI record and tick stepping read that same
 * viewer, and each has its own answer for a null one.
 */
#include "internal/scenes/versusreplay/scene.hpp"

#include <new>
#include <string_view>
#include <utility>

#include "internal/core/format.hpp"
#include "internal/versus/present/draw/screen.hpp"

namespace hw::versusreplay {

namespace present = versus::present;

namespace {

// The nothrow form gives null when memory runs out, a case the scene's viewer checks already
// handle.
std::unique_ptr<present::versusReplayViewer> makeViewer() {
    return std::unique_ptr<present::versusReplayViewer>(new (std::nothrow) present::versusReplayViewer());
}

constexpr std::string_view noViewer = "VIEWER UNAVAILABLE";

}  // namespace

// The first viewer comes from makeViewer even when a maker is passed; make is first called by
// OnEnter.
Scene::Scene(SceneSetter* setter, InputSource* input, ViewerMaker make)
    : setter(setter), input(input), make(make ? std::move(make) : ViewerMaker(makeViewer)), viewer(makeViewer()) {}

void Scene::OnEnter() {
    std::erase_if(retiring, [](const auto& v) { return v->LoadFinished(); });
    // This has to precede the assignment below, which destroys whatever viewer is still held here.
    if (viewer && !viewer->LoadFinished()) retiring.push_back(std::move(viewer));
    viewer = make();
    // The exchange spends the freeze on this entry; if no viewer was made, the freeze stays set
    // for the next one.
    if (viewer) viewer->Begin(std::move(pending), std::exchange(frozen, false));
    pending = {};
}

Result<void> Scene::Update() {
    const auto in = input ? input->Read() : present::versusReplayInput{};
    screenW = in.ScreenW, screenH = in.ScreenH;
    // Without a viewer the screen only says so; Escape still leaves it.
    const bool left = viewer ? viewer->Update(in) : in.Escape || in.Cancel;
    if (left && setter) setter->SetScene(sceneHub);
    return Ok();
}

void Scene::Draw(drovik::Image* screen) {
    const present::versusReplayDrawFrame f = input ? input->Frame() : present::versusReplayDrawFrame{};
    if (!viewer) {
        present::drawVersusBlankScreen(screen, "MIRROR WARDE // REPLAY", noViewer, f.Modal.Screen);
        return;
    }
    viewer->Draw(screen, f);
}

game::MCPUIState Scene::MCPUIState() {
    game::MCPUIState st;
    st.Scene = game::SceneIDString(game::SceneVersusReplay);
    if (!viewer) {
        st.View = std::string(noViewer);
        return st;
    }
    const present::versusReplayViewer& v = *viewer;
    const versus::VersusReplayPlayback* p = v.Playback();
    // Order matters: a finished playback is paused too, so completion is tested before the pause.
    st.View = v.Loading()                 ? "LOADING RECORDING"
              : v.Err()                   ? "REPLAY REJECTED"
              : p == nullptr              ? "RECORDING REJECTED"
              : p->Finished()             ? "REPLAY COMPLETE"
              : v.Paused()                ? "REPLAY PAUSED"
                                          : "PLAYING";
    st.Hint = Sprintf("TICK %d / %d, SPEED %.0fX", v.BandTick(), v.BandEndTick(), v.Speed());
    if (v.Err()) {
        st.Hint += " // " + v.Err()->Message();
    } else if (p != nullptr && p->Finished()) {
        const present::versusVerdict o = present::versusReplayOutcomeText(p);
        st.Hint += " // " + o.Title + ": " + o.Body;
        // The final state's digest, to set beside the match that was recorded.
        if (const versus::VersusEngine* e = p->Engine())
            if (auto d = e->GetDigest()) st.Hint += " // DIGEST " + versus::versusDigestHex(*d);
    }
    const bool playLabel = v.Paused() && !(p && p->Finished());
    const auto rects = present::versusReplayControlRects(screenW, screenH);
    const std::string labels[4] = {playLabel ? "PLAY [P]" : "PAUSE [P]", Sprintf("SPEED %.0fX", v.Speed()),
                                   "RESTART [R]", "EXIT [ESC]"};
    // Rects become fractions of the screen, so a zero size gives no items instead of a division by
    // zero. At 1920 wide, an X of 1759.5 becomes about 0.916.
    if (screenW > 0 && screenH > 0)
        for (size_t i = 0; i < rects.size(); ++i)
            st.Items.push_back({labels[i], "button", rects[i].X / screenW, rects[i].Y / screenH, rects[i].W / screenW,
                                rects[i].H / screenH});
    return st;
}

// The reply echoes the request, not the viewer's state: a finished playback stays paused and still
// answers "running".
std::string Scene::MCPSetFrozen(bool f) {
    if (viewer) viewer->Hold(f);
    return f ? "held" : "running";
}

Result<std::string> Scene::MCPStepTicks(int64_t ticks) {
    if (ticks < 1 || ticks > 100000) return Fail(Error(Sprintf("ticks %d: want 1 to 100000", ticks)));
    if (!viewer) return Fail(Error("no recording is playing"));
    const versus::VersusReplayPlayback* p = viewer->Playback();
    if (p == nullptr) return Fail(Error(viewer->Loading() ? "the recording is still loading" : "no recording is playing"));
    // Holding first keeps later updates from playing on past the tick reported below.
    viewer->Hold(true);
    viewer->AdvanceCommits(int(ticks));
    return Sprintf("stepped to tick %d of %d — state=versus_replay tick=%d/%d paused=%t finished=%t", p->Tick(),
                   p->EndTick(), p->Tick(), p->EndTick(), viewer->Paused(), p->Finished());
}

}  // namespace hw::versusreplay
