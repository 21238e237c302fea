// Joysticks through SDL2, on the main thread. State is read once per frame
// into the device record, so queries from the game-loop thread never call SDL.

#include <SDL2/SDL.h>

#include <vector>

#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "internal/core/format.hpp"

namespace drovik::gamepad {
namespace {

// One open SDL joystick and the last state read from it. The three vectors get their sizes when
// the device is added and keep them; update only overwrites the elements, and the getters answer 0
// or false for an index outside them.
class sdlGamepad final : public nativeGamepad {
public:
    SDL_Joystick* joy = nullptr;
    SDL_JoystickID instance = -1;
    std::vector<double> axes;
    std::vector<bool> buttons;
    std::vector<int> hats;

    ~sdlGamepad() override {
        // The handle was opened by sdlGamepads::update and belongs to this object alone, so it is
        // closed here.
        if (joy != nullptr) SDL_JoystickClose(joy);
    }
    int axisCount() override { return static_cast<int>(axes.size()); }
    double axisValue(int i) override { return i >= 0 && i < axisCount() ? axes[i] : 0; }
    int buttonCount() override { return static_cast<int>(buttons.size()); }
    double buttonValue(int i) override { return isButtonPressed(i) ? 1 : 0; }
    bool hasOwnStandardLayoutMapping() override { return false; }
    int hatCount() override { return static_cast<int>(hats.size()); }
    int hatState(int i) override { return i >= 0 && i < hatCount() ? hats[i] : 0; }
    bool isAxisReady(int i) override { return i >= 0 && i < axisCount(); }
    bool isButtonPressed(int i) override { return i >= 0 && i < buttonCount() && buttons[i]; }
    void vibrate(std::int64_t durationNs, double strong, double weak) override {
        // Whole milliseconds only: 1,500,000 ns becomes 1, and anything under a millisecond
        // becomes 0.
        auto ms = static_cast<Uint32>(durationNs / 1'000'000);
        // Strengths are expected in 0 to 1 and scale to 16 bits, so 0.5 gives 32767.
        SDL_JoystickRumble(joy, static_cast<Uint16>(strong * 0xFFFF), static_cast<Uint16>(weak * 0xFFFF), ms);
    }
    hw::Result<void> update(Gamepads& registry) override {
        // An unplugged joystick removes its own slot and reads nothing more. The loop ends right
        // after the removal, since it walks the list that was just changed.
        if (!SDL_JoystickGetAttached(joy)) {
            for (const auto& g : registry.slots()) {
                if (g && g->native() == this) {
                    registry.remove(g.get());
                    break;
                }
            }
            return hw::Ok();
        }
        // The half step makes both ends exact: -32768 gives -32767.5 / 32767.5 = -1 and 32767
        // gives 1. A centred raw 0 therefore reads about 0.000015, not 0.
        for (size_t i = 0; i < axes.size(); i++)
            axes[i] = (SDL_JoystickGetAxis(joy, static_cast<int>(i)) + 0.5) / 32767.5;
        for (size_t i = 0; i < buttons.size(); i++) buttons[i] = SDL_JoystickGetButton(joy, static_cast<int>(i)) != 0;
        // SDL's hat bits are the engine's: 1 up, 2 right, 4 down, 8 left.
        for (size_t i = 0; i < hats.size(); i++) hats[i] = SDL_JoystickGetHat(joy, static_cast<int>(i));
        return hw::Ok();
    }
};

class sdlGamepads final : public nativeGamepads {
public:
    hw::Result<void> init(Gamepads&) override {
        // The game controller part is needed for the mapping lookup in update.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
            return hw::Fail(hw::Errorf("gamepad: SDL_InitSubSystem failed: %s", SDL_GetError()));
        return hw::Ok();
    }

    hw::Result<void> update(Gamepads& registry) override {
        // Refreshes SDL's joystick state by hand; the device list and the readings below depend on
        // it.
        SDL_JoystickUpdate();
        int n = SDL_NumJoysticks();
        for (int i = 0; i < n; i++) {
            // The index i can name another device after a plug or unplug, while the instance ID
            // stays with one connection. Known devices are therefore recognised by the ID.
            SDL_JoystickID inst = SDL_JoystickGetDeviceInstanceID(i);
            bool known = false;
            for (const auto& g : registry.slots()) {
                auto* d = g ? dynamic_cast<sdlGamepad*>(g->native()) : nullptr;
                if (d != nullptr && d->instance == inst) known = true;
            }
            if (known) continue;
            SDL_Joystick* joy = SDL_JoystickOpen(i);
            // A joystick that can't be opened is not registered, so the next update tries it
            // again.
            if (joy == nullptr) continue;
            auto dev = std::make_unique<sdlGamepad>();
            dev->joy = joy;
            dev->instance = inst;
            // SDL reports failure as a negative count; without the max it would turn into a huge
            // vector size.
            dev->axes.assign(std::max(0, SDL_JoystickNumAxes(joy)), 0.0);
            dev->buttons.assign(std::max(0, SDL_JoystickNumButtons(joy)), false);
            dev->hats.assign(std::max(0, SDL_JoystickNumHats(joy)), 0);
            // 32 hex digits and the terminating zero.
            char guid[33] = {};
            SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joy), guid, sizeof guid);
            // On Linux SDL's own database knows most pads; hand its line to ours
            // when ours has none for this model.
            if (!gamepaddb::HasStandardLayoutMapping(guid)) {
                if (char* line = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUID(joy))) {
                    (void)gamepaddb::Update(std::string_view(line));
                    // SDL allocated the mapping string, and the caller has to free it.
                    SDL_free(line);
                }
            }
            const char* name = SDL_JoystickName(joy);
            registry.add(std::make_shared<Gamepad>(name != nullptr ? name : "", guid, std::move(dev)));
        }
        return hw::Ok();
    }
};

}  // namespace

std::unique_ptr<nativeGamepads> newPlatformGamepads() { return std::make_unique<sdlGamepads>(); }

}  // namespace drovik::gamepad
