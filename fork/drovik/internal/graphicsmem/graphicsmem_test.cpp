#include <gtest/gtest.h>

#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"

namespace drovik::graphicsmem {
namespace {

TEST(Trim, RunsHooksInOrderOnce) {
    Trim();  // no hooks: nothing happens
    std::vector<int> calls;
    RegisterTrimHook([&] {
        calls.push_back(1);
        RegisterTrimHook([&] { calls.push_back(3); });  // registered during a trim: not run by it
    });
    RegisterTrimHook([&] { calls.push_back(2); });
    Trim();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace drovik::graphicsmem
