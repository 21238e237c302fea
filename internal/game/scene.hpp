#pragma once

// What the host asks of every scene, the optional abilities it discovers on
// the current scene, and the scene numbers.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/ui/toast.hpp"

namespace drovik {
class Image;
}

namespace hw::game {

using SceneID = int64_t;
inline constexpr SceneID SceneMainMenu = 0, SceneProfileSelect = 1, SceneStageSelect = 2, SceneGameplay = 3,
                         ScenePause = 4, SceneGameOver = 5, SceneVictory = 6, SceneCredits = 7, SceneMapEditor = 8,
                         SceneRogue = 9, SceneVersusReplay = 10, SceneVersusBot = 11;
// "main_menu", ... ; another number prints as "scene_N".
std::string SceneIDString(SceneID id);

class Scene {
public:
    virtual ~Scene() = default;
    virtual void Draw(drovik::Image* screen) = 0;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
    virtual Result<void> Update() = 0;
};

// Optional abilities, found with dynamic_cast when a scene becomes current.
class CursorSelectableProvider {
public:
    virtual ~CursorSelectableProvider() = default;
    virtual bool CursorSelectableAt(double x, double y) = 0;
};
class EmissiveDrawer {
public:
    virtual ~EmissiveDrawer() = default;
    virtual void DrawEmissive(drovik::Image* image) = 0;
};
class ScreenShakeProvider {
public:
    virtual ~ScreenShakeProvider() = default;
    virtual std::pair<double, double> ScreenShakeOffset() = 0;
};
class OverlayDrawer {
public:
    virtual ~OverlayDrawer() = default;
    virtual void DrawOverlay(drovik::Image* image) = 0;
};
// A scene whose top right holds text of its own: where toasts drawn over it go.
class ToastRoomProvider {
public:
    virtual ~ToastRoomProvider() = default;
    virtual ui::ToastAnchor ToastRoom() = 0;
};
class LayoutChangeHandler {
public:
    virtual ~LayoutChangeHandler() = default;
    virtual void LayoutChanged() = 0;
};
class RenderTargetMetricsProvider {
public:
    virtual ~RenderTargetMetricsProvider() = default;
    virtual uint64_t RenderTargetAllocations() = 0;
    virtual uint64_t RenderTargetBytes() = 0;
};
class DebugSnapshotProvider {
public:
    virtual ~DebugSnapshotProvider() = default;
    virtual std::string DebugSnapshot() = 0;
};
// The append form of the scene snapshot; preferred over DebugSnapshot.
class debugSnapshotAppender {
public:
    virtual ~debugSnapshotAppender() = default;
    virtual void AppendDebugSnapshot(std::string& out) = 0;
};
class rogueReturner {
public:
    virtual ~rogueReturner() = default;
    virtual void SetReturnToRogue() = 0;
};

// The agent-readable UI record of a scene.
struct MCPUIItem {
    std::string Label, Kind;
    double X = 0, Y = 0, W = 0, H = 0;  // fractions of the reference size
    bool Focused = false;
};
struct MCPUIState {
    std::string Scene, View, Focus;
    std::vector<MCPUIItem> Items;
    std::string Hint;
    bool Transitioning = false;
    // The record as JSON, empty fields omitted.
    std::string JSON() const;
};
class mcpUIProvider {
public:
    virtual ~mcpUIProvider() = default;
    virtual ::hw::game::MCPUIState MCPUIState() = 0;
};
// A front-end scene whose animation clock the development server can hold:
// frozen, it shows its first tick until resumed, so that two runs draw the
// same frame. Answers the server's reply text.
class mcpClockProvider {
public:
    virtual ~mcpClockProvider() = default;
    virtual std::string MCPSetFrozen(bool frozen) = 0;
};
// A front-end scene with a simulation of its own (the versus replay viewer)
// that the development server steps by ticks. Answers the server's reply
// text, or an error.
class mcpTickStepper {
public:
    virtual ~mcpTickStepper() = default;
    virtual ::hw::Result<std::string> MCPStepTicks(int64_t ticks) = 0;
};

}  // namespace hw::game
