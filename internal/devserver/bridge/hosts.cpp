// The developer console's two hosts: the current scene's own host with
// launches that end in the gameplay scene, and the fallback every other
// scene uses.
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/game/layout.hpp"

namespace hw::devbridge {

using devconsole::Host;
using devconsole::RogueScenarioHost;
using devconsole::TutorialEntry;

namespace {

// Yields null both when no scene is registered under the id and when the registered one is no
// DevConsoleHostProvider, because dynamic_cast passes a null pointer through. Callers therefore
// need just one null test.
Host* providedHost(game::Game& g, game::SceneID id) {
    auto* p = dynamic_cast<devconsole::DevConsoleHostProvider*>(g.RegisteredScene(id));
    return p != nullptr ? p->DevConsoleHost(&g) : nullptr;
}

// The roguelike scene's scenario operations: the scene's own, else its host's.
RogueScenarioHost* rogueScenarioHost(game::Game& g) {
    game::Scene* s = g.RegisteredScene(game::SceneRogue);
    // Kept apart from the cast below so that a missing scene ends the search here instead of going
    // on to providedHost.
    if (s == nullptr) return nullptr;
    if (auto* r = dynamic_cast<RogueScenarioHost*>(s)) return r;
    // A cast across from Host to RogueScenarioHost: it succeeds just when the concrete host
    // implements both interfaces, and a null host stays null.
    return dynamic_cast<RogueScenarioHost*>(providedHost(g, game::SceneRogue));
}

// Without a rogue host the list is empty, not an error; launchRogue reports the same situation as
// a failure.
std::vector<TutorialEntry> rogueScenarios(game::Game& g) {
    auto* r = rogueScenarioHost(g);
    return r != nullptr ? r->AvailableRogueScenarios() : std::vector<TutorialEntry>{};
}

// The result goes back as it is, with no switch to the gameplay scene, so rogue launches do not
// pass through intoGameplay.
Result<void> launchRogue(game::Game& g, const std::string& id, const std::string& arch) {
    auto* r = rogueScenarioHost(g);
    if (r == nullptr) return Fail(Error("rogue scene not registered"));
    return r->LaunchRogueScenario(id, arch);
}

// A launch that, on success, switches to the gameplay scene.
Result<void> intoGameplay(game::Game& g, Result<void> r) {
    // The launch has already run by now, since it was evaluated as the argument. A failed one
    // leaves the current scene in place and its error reaches the caller.
    if (r) g.SetScene(game::SceneGameplay);
    return r;
}

// Forwards to the current scene's host and adds the scene switch to the launches. Both pointers
// must be set before any call, because the methods dereference them unchecked;
// devConsoleHostForCurrentScene fills them before it hands the object out.
class sceneTransitionHost final : public Host, public RogueScenarioHost {
public:
    // Borrowed, and replaced at each look-up that finds a provider. It may be null between
    // look-ups, but the object is not handed out in that state.
    Host* scene = nullptr;
    game::Game* g = nullptr;

    std::vector<TutorialEntry> AvailableChallenges() override { return scene->AvailableChallenges(); }
    std::vector<TutorialEntry> AvailableTutorials() override { return scene->AvailableTutorials(); }
    std::pair<double, double> CursorPos() override { return scene->CursorPos(); }
    bool DeleteTower(devconsole::TowerHandle h) override { return scene->DeleteTower(h); }
    bool DeleteTowerAtIndex(int64_t i) override { return scene->DeleteTowerAtIndex(i); }
    std::vector<devconsole::TowerEntry> EnumerateTowers() override { return scene->EnumerateTowers(); }
    devconsole::TowerHit HitTestTower(double x, double y) override { return scene->HitTestTower(x, y); }
    // The scene's host prepares the launch first and the switch follows on success. The other
    // launches below keep the same order.
    Result<void> LaunchChallenge(const std::string& id) override { return intoGameplay(*g, scene->LaunchChallenge(id)); }
    Result<void> LaunchEndlessAtWave(int64_t w) override { return intoGameplay(*g, scene->LaunchEndlessAtWave(w)); }
    Result<void> LaunchHeroShowcase() override { return intoGameplay(*g, scene->LaunchHeroShowcase()); }
    Result<void> LaunchTowerShowcase(const std::string& id) override {
        return intoGameplay(*g, scene->LaunchTowerShowcase(id));
    }
    Result<void> LaunchTutorial() override { return intoGameplay(*g, scene->LaunchTutorial()); }
    std::string LayoutKey() override { return scene->LayoutKey(); }
    // Not wrapped in intoGameplay: a restart leaves the choice of scene to the host.
    Result<void> Restart() override { return scene->Restart(); }
    devconsole::SavedLayout SaveCurrentLayout() override { return scene->SaveCurrentLayout(); }
    void SetEditMode(bool on) override { scene->SetEditMode(on); }
    void SetTowerPos(devconsole::TowerHandle h, double x, double y) override { scene->SetTowerPos(h, x, y); }
    std::string TowerLabelFor(devconsole::TowerHandle h) override { return scene->TowerLabelFor(h); }
    // Rogue scenarios come from the rogue scene whichever scene is current, so this bypasses the
    // scene pointer.
    std::vector<TutorialEntry> AvailableRogueScenarios() override { return rogueScenarios(*g); }
    Result<void> LaunchRogueScenario(const std::string& id, const std::string& a) override {
        return launchRogue(*g, id, a);
    }
};

// Serves scenes without a console host. Launches, lists, restart and edit mode are passed to the
// gameplay scene's host; the operations on single towers do nothing and answer with false or empty
// values.
class fallbackDevConsoleHost final : public Host, public RogueScenarioHost {
public:
    game::Game* g = nullptr;

    // Looked up again on each call and not stored, so a gameplay scene registered later is still
    // found.
    Host* gameplayHost() { return providedHost(*g, game::SceneGameplay); }
    // Gives f a reference that is known to be non-null. Without a gameplay host f does not run and
    // the scene does not change.
    Result<void> launch(const std::function<Result<void>(Host&)>& f) {
        Host* h = gameplayHost();
        if (h == nullptr) return Fail(Error("gameplay scene not registered"));
        return intoGameplay(*g, f(*h));
    }

    std::vector<TutorialEntry> AvailableChallenges() override {
        Host* h = gameplayHost();
        return h != nullptr ? h->AvailableChallenges() : std::vector<TutorialEntry>{};
    }
    std::vector<TutorialEntry> AvailableTutorials() override {
        Host* h = gameplayHost();
        return h != nullptr ? h->AvailableTutorials() : std::vector<TutorialEntry>{};
    }
    // Read from the shared layout state, so a cursor position is available even with no gameplay
    // host.
    std::pair<double, double> CursorPos() override { return game::CursorPosRef(); }
    bool DeleteTower(devconsole::TowerHandle) override { return false; }
    bool DeleteTowerAtIndex(int64_t) override { return false; }
    std::vector<devconsole::TowerEntry> EnumerateTowers() override { return {}; }
    devconsole::TowerHit HitTestTower(double, double) override { return {}; }
    Result<void> LaunchChallenge(const std::string& id) override {
        return launch([&](Host& h) { return h.LaunchChallenge(id); });
    }
    Result<void> LaunchEndlessAtWave(int64_t w) override {
        return launch([&](Host& h) { return h.LaunchEndlessAtWave(w); });
    }
    Result<void> LaunchHeroShowcase() override {
        return launch([](Host& h) { return h.LaunchHeroShowcase(); });
    }
    Result<void> LaunchTowerShowcase(const std::string& id) override {
        return launch([&](Host& h) { return h.LaunchTowerShowcase(id); });
    }
    Result<void> LaunchTutorial() override {
        return launch([](Host& h) { return h.LaunchTutorial(); });
    }
    std::string LayoutKey() override { return {}; }
    // Reaches the gameplay host but, unlike the launches, does not make its scene current.
    Result<void> Restart() override {
        Host* h = gameplayHost();
        if (h == nullptr) return Fail(Error("gameplay scene not registered"));
        return h->Restart();
    }
    devconsole::SavedLayout SaveCurrentLayout() override {
        // The layout part is left empty and the error half carries the message for the caller.
        return {{}, Error("no active gameplay scene — launch a tutorial / showcase first, then drag")};
    }
    void SetEditMode(bool on) override {
        // Without a gameplay host the request is dropped silently, as the return type has no room
        // for an error.
        if (Host* h = gameplayHost()) h->SetEditMode(on);
    }
    void SetTowerPos(devconsole::TowerHandle, double, double) override {}
    std::string TowerLabelFor(devconsole::TowerHandle) override { return {}; }
    std::vector<TutorialEntry> AvailableRogueScenarios() override { return rogueScenarios(*g); }
    Result<void> LaunchRogueScenario(const std::string& id, const std::string& a) override {
        return launchRogue(*g, id, a);
    }
};

}  // namespace

// A unity build includes this file in another, so GCC takes the file's own
// unnamed-namespace types for a header's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// Owned by the bridge. Both hosts live inside it, so the pointers handed out stay valid as long as
// it does.
struct MCPBridge::consoleHosts {
    sceneTransitionHost transition;
    fallbackDevConsoleHost fallback;
    // The current scene's console capability, looked up once per scene.
    game::Scene* scene = nullptr;
    // Another view of the object that scene points to, or null if that scene offers no console
    // host. The two must change together.
    devconsole::DevConsoleHostProvider* provider = nullptr;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

MCPBridge::MCPBridge(game::Game& g, devconsole::Console* console)
    : g(g), console(console), hosts(std::make_unique<consoleHosts>()) {
    // Sets capacity only; the ring still starts empty.
    audioRing.reserve(1024);
}

// Close runs before the members are destroyed, so it can still use them.
MCPBridge::~MCPBridge() { Close(); }

// Does not return null. The result points to one of two reused objects whose fields the next call
// overwrites, so ask again after a scene change instead of keeping it.
devconsole::Host* MCPBridge::devConsoleHostForCurrentScene() {
    // Compares pointers, so the dynamic_cast runs only when the scene changes. With no current
    // scene at the start, null equals null and the provider stays null, which leads to the
    // fallback.
    if (hosts->scene != g.CurrentScene()) {
        hosts->scene = g.CurrentScene();
        hosts->provider = dynamic_cast<devconsole::DevConsoleHostProvider*>(hosts->scene);
    }
    if (auto* p = hosts->provider) {
        // The host itself is asked for on every call, and only the provider is remembered, so a
        // provider may answer differently from one call to the next.
        hosts->transition.scene = p->DevConsoleHost(&g);
        hosts->transition.g = &g;
        // A provider may have no host at the moment; the fallback then answers as if the scene had
        // no provider.
        if (hosts->transition.scene != nullptr) return &hosts->transition;
    }
    hosts->fallback.g = &g;
    return &hosts->fallback;
}

}  // namespace hw::devbridge
