#include <gtest/gtest.h>

#include "cmd/desktop/key_table.hpp"

namespace desktop {
namespace {

// Every key the gameplay scene, its pause pages and its end screen ask for
// resolves outside the run too, whatever the keyboard layout.
TEST(KeyTable, NamesTheSceneUsesResolve) {
    const keyTable t;
    const std::pair<std::string_view, drovik::Key> cases[] = {
        {"H", drovik::KeyH},         {"L", drovik::KeyL},           {"F3", drovik::KeyF3}, {"F5", drovik::KeyF5},
        {"Tab", drovik::KeyTab},     {"Slash", drovik::KeySlash},   {"PageUp", drovik::KeyPageUp},
        {"PageDown", drovik::KeyPageDown}, {"R", drovik::KeyR},     {"N", drovik::KeyN},
        {"T", drovik::KeyT},         {"C", drovik::KeyC},           {"Y", drovik::KeyY},
        {"Escape", drovik::KeyEscape}, {"Enter", drovik::KeyEnter}, {"Space", drovik::KeySpace},
        {"1", drovik::KeyDigit1},    {"8", drovik::KeyDigit8},      {"9", drovik::KeyDigit9},
    };
    for (const auto& [name, key] : cases) {
        auto k = t.find(name);
        ASSERT_TRUE(k.has_value()) << name;
        EXPECT_EQ(*k, key) << name;
    }
    EXPECT_FALSE(t.find("").has_value());
    EXPECT_FALSE(t.find("h").has_value());
}

}  // namespace
}  // namespace desktop
