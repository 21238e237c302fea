#include <gtest/gtest.h>

#include "internal/data/data.hpp"

namespace {

// The operation catalogue is built once, before any test reads it.
class contentEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { hw::data::Init(); }
};

[[maybe_unused]] auto* const content = ::testing::AddGlobalTestEnvironment(new contentEnvironment);

}  // namespace
