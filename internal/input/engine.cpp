/*
 * Forwards the input package's engine interface to the engine's key and mouse state, pad registry
 * and hold tracker. It keeps no input of its own, so each query reflects what those objects hold
 * at that moment. NewEngine wires it to the objects it is given, ProcessEngine to the process-wide
 * ones.
 */
#include "internal/input/engine.hpp"

#include "fork/drovik/cursor.hpp"
#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"

namespace hw::input {
namespace {

class engineState final : public Engine {
public:
    // Holds the three objects by reference, so they must outlive this one.
    engineState(drovik::inputstate::State& input, drovik::gamepad::Gamepads& pads, drovik::inpututil::Tracker& tracker,
                std::function<void(int)> setMode)
        : input(input), pads(pads), tracker(tracker), setMode(std::move(setMode)) {}

    bool IsKeyPressed(int key) override { return input.IsKeyPressed(key); }
    bool IsKeyJustPressed(int key) override { return input.IsKeyJustPressed(key); }
    void AppendJustPressedKeys(std::vector<int>& keys) override { input.AppendJustPressedKeys(keys); }
    bool IsMouseButtonJustPressed(int button) override { return input.IsMouseButtonJustPressed(button); }
    // Adds to ids without clearing it; the caller empties the list first.
    void AppendGamepadIDs(std::vector<PadID>& ids) override { pads.appendGamepadIDs(ids); }
    bool IsStandardGamepadLayoutAvailable(PadID id) override {
        // The registry may have no pad for an id. Such an id then reads as having no standard
        // layout, and in the methods below as an empty name, an unpressed button and an axis at 0.
        auto g = pads.get(id);
        return g && g->IsStandardLayoutAvailable();
    }
    std::string GamepadName(PadID id) override {
        auto g = pads.get(id);
        return g ? g->Name() : std::string();
    }
    int64_t StandardGamepadButtonPressDuration(PadID id, int button) override {
        return tracker.StandardGamepadButtonPressDuration(id, button);
    }
    bool IsStandardGamepadButtonPressed(PadID id, int button) override {
        auto g = pads.get(id);
        return g && g->IsStandardButtonPressed(button);
    }
    double StandardGamepadAxisValue(PadID id, int axis) override {
        auto g = pads.get(id);
        return g ? g->StandardAxisValue(axis) : 0;
    }
    void SetCursorMode(int mode) override {
        // An empty callback turns the request into a no-op; calling an empty std::function would
        // throw.
        if (setMode) setMode(mode);
    }

private:
    drovik::inputstate::State& input;
    drovik::gamepad::Gamepads& pads;
    drovik::inpututil::Tracker& tracker;
    std::function<void(int)> setMode;
};

}  // namespace

std::unique_ptr<Engine> NewEngine(drovik::inputstate::State& input, drovik::gamepad::Gamepads& pads,
                                  drovik::inpututil::Tracker& tracker, std::function<void(int)> setCursorMode) {
    return std::make_unique<engineState>(input, pads, tracker, std::move(setCursorMode));
}

Engine& ProcessEngine() {
    // Built on the first call and shared by later ones, so callers may keep the reference for the
    // life of the process.
    static engineState e(drovik::inputstate::Get(), drovik::gamepad::Default(), drovik::inpututil::Get(),
                         [](int mode) { drovik::SetCursorMode(mode); });
    return e;
}

}  // namespace hw::input
