#pragma once

// The main menu, scene 0: the title over a scrolling grid and the waveform,
// one START button with a QUIT hint, the shape row and the version. Any
// confirm, mouse press or release or new touch asks for the profile
// selection; cancel ends the program.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/game/scene.hpp"
#include "internal/game/version.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/shapes/waveform_shader.hpp"

namespace hw::input {
class Gamepad;
}

namespace hw::mainmenu {

// What the front-end scenes need of their neighbours; the host hands in the
// concrete objects.
class SceneSetter {
public:
    virtual ~SceneSetter() = default;
    virtual void SetScene(int64_t id) = 0;
};
class SaveManager {
public:
    virtual ~SaveManager() = default;
    virtual int64_t GetUIScale() = 0;
    virtual bool IsHighContrastTextEnabled() = 0;
    virtual bool IsPerfLoggingEnabled() = 0;
};
// Optional on a SaveManager.
class photosensitiveSetting {
public:
    virtual ~photosensitiveSetting() = default;
    virtual bool IsPhotosensitiveMode() = 0;
};
class AudioManager {
public:
    virtual ~AudioManager() = default;
    virtual void PlayMusic(int64_t track) = 0;
    virtual void PlaySound(int64_t sound) = 0;
    virtual void PlayCreditsMusic() = 0;
    virtual void SetScreenDimensions(int width, int height) = 0;
    // The waveform band's source.
    virtual shapes::AudioManager* Waveform() = 0;
};
// The resolved game actions of this tick.
class ActionState {
public:
    virtual ~ActionState() = default;
    virtual bool JustPressed(int action) const = 0;
};
// The pointer and touches of this tick; the engine's by default.
class PointerInput {
public:
    virtual ~PointerInput() = default;
    virtual bool LeftDown() = 0;
    virtual bool LeftJustPressed() = 0;
    virtual bool LeftJustReleased() = 0;
    virtual void AppendJustPressedTouches(std::vector<int64_t>& out) = 0;
    virtual std::pair<double, double> TouchPosition(int64_t id) = 0;
    virtual std::pair<int, int> CursorPosition() = 0;
    virtual bool KeyJustPressed(int key) = 0;
};
PointerInput& EnginePointer();

inline constexpr int ActionConfirm = 18, ActionCancel = 19, ActionNavLeft = 22, ActionNavRight = 23;
inline constexpr int64_t SoundConfirm = 11, SoundCancel = 12;
inline constexpr const char* Version = game::Version;

// The shape kinds of the floating shapes: triangle, square on its corner,
// pentagon, hexagon, five-pointed star.
inline constexpr int floatingShapes[5] = {0, 1, 2, 3, 5};

// The background grid the front-end scenes share: vertical lines every 60
// from -offset, horizontal lines every 60, 1 wide in (15, 30, 45, 255).
void drawGrid(drovik::Image* dst, shapes::LineBatch& batch, double w, double h, double offset);
// The grid's scroll offset: (10 t) mod 60.
double gridOffset(double time);

struct startFrameInput {
    bool confirm = false, mouseEdge = false, mouseRelease = false, mouseState = false, touch = false;
    bool requested() const { return confirm || mouseEdge || mouseRelease || mouseState || touch; }
    const char* source() const;
};

struct startButtonLayout {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }
};

class Scene final : public game::Scene,
                    public game::CursorSelectableProvider,
                    public game::mcpUIProvider,
                    public game::mcpClockProvider {
public:
    explicit Scene(SceneSetter* setter, PointerInput* pointer = nullptr);

    void SetAudioManager(AudioManager* a) { audioManager = a; }
    void SetSaveManager(SaveManager* m);
    void SetGamepad(const input::Gamepad* g) { gamepad = g; }
    void SetActions(const ActionState* a) { actions = a; }

    void OnEnter() override;
    void OnExit() override;
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;
    bool CursorSelectableAt(double x, double y) override;
    game::MCPUIState MCPUIState() override;
    std::string MCPSetFrozen(bool frozen) override;

    startButtonLayout buttonLayout() const;
    // The title's big and small sizes, held at their on-screen size at every
    // UI scale.
    static std::pair<double, double> titleTextSizes();
    double Time() const { return time; }
    bool StartQueued() const { return startQueued; }

private:
    bool requestStart(const startFrameInput& in);
    void prepareTitleText();
    void drawBackgroundGrid(drovik::Image* dst);
    void drawWaveform(drovik::Image* dst);
    void drawTitle(drovik::Image* dst);
    void drawMenuPanel(drovik::Image* dst);
    void drawShapeShowcase(drovik::Image* dst);
    void drawVersion(drovik::Image* dst);
    bool perfLogging() const;
    void playSound(int64_t s);

    SceneSetter* game;
    PointerInput* pointer;
    AudioManager* audioManager = nullptr;
    SaveManager* saveManager = nullptr;
    const input::Gamepad* gamepad = nullptr;
    const ActionState* actions = nullptr;
    double titlePulse = 0;
    double time = 0;
    // Held by the development server: the animation stays at its first tick.
    bool clockFrozen = false;
    bool titleCenterLogged = false;
    std::unique_ptr<shapes::WaveformShader> waveformShader;
    std::unique_ptr<shapes::LineBatch> gridBatch;
    std::unique_ptr<shapes::SpriteBatch> shapeBatch;
    std::chrono::steady_clock::time_point perfLastLogTime{};
    std::chrono::nanoseconds perfLogCooldown{std::chrono::seconds(2)};
    uint64_t perfFrameCount = 0, perfSlowFrames = 0;
    std::chrono::nanoseconds perfTimeUpdate{0}, perfTimeDraw{0}, perfFrameDelta{0};
    std::chrono::steady_clock::time_point perfLastFrameTime{};
    bool primaryMouseDown = false;
    bool startQueued = false;
    std::vector<int64_t> touchBuf;
    double quitSize = 13.2;
};

}  // namespace hw::mainmenu
