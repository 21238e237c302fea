/*
 * Drives saveNotice by hand, with a fake toast queue and a lambda in place of the save manager,
 * and checks which toasts come out. Time is only a count of Update calls, 60 to a look, so the
 * tests need no clock and no disk.
 */
#include "cmd/desktop/save_notice.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace desktop {
namespace {

// Copies the texts into strings, because the views given to Push may point at temporaries that are
// gone once Update returns.
struct recordedToasts final : hw::game::ToastQueue {
    std::vector<std::string> titles, messages, details;
    void Push(std::string_view title, std::string_view message, std::string_view detail) override {
        titles.emplace_back(title);
        messages.emplace_back(message);
        details.emplace_back(detail);
    }
};

TEST(SaveNotice, ToldOncePerEpisodeAndWhenItEnds) {
    recordedToasts rec;
    hw::game::ToastQueue* toasts = &rec;
    hw::save::SaveTrouble now;
    // The lambda captures now by reference, so an assignment to it below is what the notice sees
    // at its next look.
    saveNotice n([&] { return now; }, toasts);
    // Exactly one look: calls 1 to 59 return early, and the 60th reaches the limit and resets the
    // counter.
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
    // A new serial marks a new episode, so the failure is told again.
    now = {true, "[SAVE] atomic rename error: refused", 2};
    second();
    EXPECT_EQ(rec.titles, (std::vector<std::string>{"Saves are failing", "Saving works again", "Saves are failing"}));
}

// The advice follows the cause: free space does not help a file that cannot be read.
TEST(SaveNotice, AdviceByCause) {
    using C = hw::save::SaveTroubleCause;
    struct Case {
        C cause;
        const char* has;
    };
    const Case cases[] = {
        {C::Disk, "Free space on the disk or make the data folder writable."},
        {C::Unreadable, "cannot be read, so it is kept and not written over"},
        {C::Encoding, "report this with the crash log"},
    };
    // Each case gets a fresh notice, whose last shown serial is 0, so serial 1 counts as new every
    // time.
    for (const auto& c : cases) {
        recordedToasts rec;
        hw::game::ToastQueue* toasts = &rec;
        hw::save::SaveTrouble now{true, "[SAVE] not saving settings: /d/settings.json could not be read at start", 1, c.cause};
        saveNotice n([&] { return now; }, toasts);
        for (int i = 0; i < 60; ++i) n.Update(1.0 / 60);
        ASSERT_EQ(rec.details.size(), 1u);
        EXPECT_NE(rec.details[0].find(c.has), std::string::npos) << rec.details[0];
        if (c.cause != C::Disk) { EXPECT_EQ(rec.details[0].find("Free space"), std::string::npos) << rec.details[0]; }
    }
}

// Settings put back to their defaults at start are told once, with the kept file.
TEST(SaveNotice, RepairedSettingsToldOnce) {
    recordedToasts rec;
    hw::game::ToastQueue* toasts = &rec;
    std::string pending = "\"screen_shake\"";
    // The exchange hands the text out once and leaves an empty string. 180 updates make three
    // looks, and only the first finds something to tell.
    saveNotice n([] { return hw::save::SaveTrouble{}; }, toasts, [&] { return std::exchange(pending, std::string()); });
    for (int i = 0; i < 180; ++i) n.Update(1.0 / 60);
    ASSERT_EQ(rec.titles, (std::vector<std::string>{"Settings repaired"}));
    EXPECT_NE(rec.messages[0].find("\"screen_shake\""), std::string::npos) << rec.messages[0];
    EXPECT_NE(rec.details[0].find("settings.json.corrupt"), std::string::npos) << rec.details[0];
}

}  // namespace
}  // namespace desktop
