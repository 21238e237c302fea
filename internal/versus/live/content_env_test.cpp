#include <gtest/gtest.h>

#include "internal/data/data.hpp"

namespace {

// The director's rules name content (the RUSH enemy, the FERMATA upgrade),
// so every test of this package runs with the tables loaded.
class ContentTables : public ::testing::Environment {
public:
    void SetUp() override { hw::data::Init(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ContentTables);

}  // namespace
