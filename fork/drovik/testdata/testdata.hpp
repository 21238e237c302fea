#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace drovik::testdata {

// The bytes of a test file by its path under fork/drovik/testdata/; empty when absent.
std::span<const unsigned char> Get(std::string_view path);

// Paths of the test files that start with prefix, in path order.
std::vector<std::string_view> List(std::string_view prefix = {});

}  // namespace drovik::testdata
