#include "cmd/desktop/save_notice.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace desktop {
namespace {

struct recordedToasts final : hw::game::ToastQueue {
    std::vector<std::string> titles, messages;
    void Push(std::string_view title, std::string_view message, std::string_view) override {
        titles.emplace_back(title);
        messages.emplace_back(message);
    }
};

TEST(SaveNotice, ToldOncePerEpisodeAndWhenItEnds) {
    recordedToasts rec;
    hw::game::ToastQueue* toasts = &rec;
    hw::save::SaveTrouble now;
    saveNotice n([&] { return now; }, toasts);
    auto second = [&] {
        for (int i = 0; i < 60; ++i) n.Update(1.0 / 60);
    };
    second();
    EXPECT_TRUE(rec.titles.empty());
    now = {true, "[SAVE] temp write error (path=/d/profile_1.json.tmp): No space left on device", 1};
    second();
    second();  // still the same failure: told once
    ASSERT_EQ(rec.titles, (std::vector<std::string>{"Saves are failing"}));
    EXPECT_EQ(rec.messages[0], "temp write error (path=/d/profile_1.json.tmp): No space left on device");
    now.Failing = false;
    second();
    now = {true, "[SAVE] atomic rename error: refused", 2};
    second();
    EXPECT_EQ(rec.titles, (std::vector<std::string>{"Saves are failing", "Saving works again", "Saves are failing"}));
}

}  // namespace
}  // namespace desktop
