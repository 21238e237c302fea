#pragma once

// The one start-up call that builds every content table.

namespace hw::data {

// Builds every content table once, in the package's fixed order. Call it from
// one thread before any other thread reads a table; later calls do nothing.
void Init();

}  // namespace hw::data
