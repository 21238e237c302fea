#pragma once

// The in-game developer console: a text panel toggled by the backquote key,
// its command interpreter, and layout edit mode (drag towers, save them).
// It reaches the game only through a Host handed in on every call.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik {
class Image;
}

namespace hw::devconsole {

// Names one placed tower; opaque to the console.
using TowerHandle = int64_t;

struct TowerEntry {
    std::string ID;
    double X = 0, Y = 0;
    int64_t Index = 0;
};

// A launchable tutorial, showcase, challenge or roguelike scenario.
struct TutorialEntry {
    std::string ID, Label, Description;
};

struct TowerHit {
    TowerHandle Handle = 0;
    double X = 0, Y = 0;
    bool Hit = false;
};

struct SavedLayout {
    std::string Path;
    std::optional<Error> Err;
};

// What the console does to the current scene.
class Host {
public:
    virtual ~Host() = default;
    virtual std::vector<TutorialEntry> AvailableChallenges() = 0;
    virtual std::vector<TutorialEntry> AvailableTutorials() = 0;
    virtual std::pair<double, double> CursorPos() = 0;
    virtual bool DeleteTower(TowerHandle h) = 0;
    virtual bool DeleteTowerAtIndex(int64_t i) = 0;
    virtual std::vector<TowerEntry> EnumerateTowers() = 0;
    virtual TowerHit HitTestTower(double x, double y) = 0;
    virtual Result<void> LaunchChallenge(const std::string& id) = 0;
    virtual Result<void> LaunchEndlessAtWave(int64_t wave) = 0;
    virtual Result<void> LaunchHeroShowcase() = 0;
    virtual Result<void> LaunchTowerShowcase(const std::string& towerID) = 0;
    virtual Result<void> LaunchTutorial() = 0;
    virtual std::string LayoutKey() = 0;
    virtual Result<void> Restart() = 0;
    virtual SavedLayout SaveCurrentLayout() = 0;
    virtual void SetEditMode(bool on) = 0;
    virtual void SetTowerPos(TowerHandle h, double x, double y) = 0;
    virtual std::string TowerLabelFor(TowerHandle h) = 0;
};

// The optional roguelike operations, found on the host by dynamic_cast.
class RogueScenarioHost {
public:
    virtual ~RogueScenarioHost() = default;
    virtual std::vector<TutorialEntry> AvailableRogueScenarios() = 0;
    virtual Result<void> LaunchRogueScenario(const std::string& id, const std::string& archetype) = 0;
};

// The scene capability through which a scene hands the console its own host;
// gameHost is the game host, untyped.
class DevConsoleHostProvider {
public:
    virtual ~DevConsoleHostProvider() = default;
    virtual Host* DevConsoleHost(void* gameHost) = 0;
};

// The tick's input as the console reads it.
class Input {
public:
    virtual ~Input() = default;
    virtual bool KeyJustPressed(int key) = 0;
    virtual bool MouseJustPressed(int button) = 0;
    virtual bool MousePressed(int button) = 0;
    virtual void AppendChars(std::vector<char32_t>& out) = 0;
};
// The engine's per-tick input.
Input& EngineInput();

class Console {
public:
    explicit Console(Input* in = nullptr);

    // One tick; true when the console took it from the scene.
    bool Update(Host* host, double dt);
    void Draw(drovik::Image* screen, double width, double height);
    // Runs one line and answers the lines it wrote, oldest first.
    std::vector<std::string> ExecCapture(Host* host, const std::string& line);
    void Log(std::string line);
    bool IsOpen() const { return open; }
    bool InEditMode() const { return editMode; }

    // Read by tests.
    const std::vector<std::string>& Output() const { return output; }
    const std::string& InputLine() const { return input; }
    int64_t Scroll() const { return scroll; }

private:
    void exec(Host* host, const std::string& line);
    void lineEditor(Host* host);
    void dragHandling(Host* host);
    void exitEditMode(Host* host);
    void saveAndExitEditMode(Host* host);
    void closePanel();
    void entries(const char* header, const std::vector<TutorialEntry>& list);

    Input* in;
    bool open = false, editMode = false;
    std::string input;
    std::vector<std::string> output;  // newest first
    int64_t scroll = 0;
    double blink = 0;
    std::vector<char32_t> runeBuf;
    TowerHandle dragHandle = 0;
    bool dragActive = false;
    std::string dragLabel;
    double dragOffsetX = 0, dragOffsetY = 0, dragOriginX = 0, dragOriginY = 0;
    std::vector<std::string>* capture = nullptr;
};

}  // namespace hw::devconsole
