/*
 * Checks the enumerator's list when the platform table is empty, and the UTF-16 to UTF-8
 * conversion on null, empty, plain, paired and unpaired input.
 */
#include "internal/audio/devices/devices.hpp"

#include <gtest/gtest.h>

namespace hw::devices {
namespace {

// The list stays this short because the test does not initialise SDL audio, which leaves the Linux
// table empty.
TEST(Devices, SystemDefaultAloneOnLinux) {
    auto e = NewEnumerator();
    EXPECT_TRUE(e->IsSupported());
    auto [list, err] = e->ListOutputDevices();
    EXPECT_FALSE(err);
    EXPECT_EQ(list, (std::vector<AudioDevice>{{"", "System Default", true}}));
}

TEST(Devices, WideStrings) {
    struct Case {
        const char16_t* in;
        std::string want;
    };
    const Case cases[] = {
        {nullptr, ""},
        {u"", ""},
        {u"Speakers", "Speakers"},
        {u"Kopfh\u00f6rer", "Kopfh\xc3\xb6rer"},
        {u"\U0001F3A7", "\xf0\x9f\x8e\xa7"},  // a surrogate pair
        {u"a\xd800z", "a\xef\xbf\xbdz"},     // a lone surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(wcharToString(c.in), c.want);
}

}  // namespace
}  // namespace hw::devices
