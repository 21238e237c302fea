#include <gtest/gtest.h>

#include "internal/appdir/appdir.hpp"

namespace hw::appdir {
namespace {

// Windows paths: both separators, drive letters and network shares kept.
TEST(WindowsPaths, CleanKeepsTheVolume) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"C:\\a\\..\\b", "C:\\b"},
        {"c:/x//y/./", "c:\\x\\y"},
        {"C:", "C:."},
        {"C:\\..", "C:\\"},
        {"\\\\server\\share\\..\\x", "\\\\server\\x"},
        {"//server/share", "\\\\server\\share"},
        {"1:\\a", "1:\\a"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace hw::appdir
