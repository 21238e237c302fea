// The Windows back end against the system's DirectInput and XInput (Wine's in
// CI, where no controller is attached).

#include <gtest/gtest.h>

#include "fork/drovik/internal/gamepad/gamepad.hpp"

namespace drovik::gamepad {
namespace {

TEST(WindowsGamepads, StartsAndFindsNoControllerWithoutError) {
    Gamepads registry(newPlatformGamepads());
    // The first update loads the libraries and searches; later ones read states.
    for (int i = 0; i < 3; i++) {
        auto r = registry.update();
        ASSERT_TRUE(r) << r.error().Message();
    }
    std::vector<ID> ids;
    registry.appendGamepadIDs(ids);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace drovik::gamepad
