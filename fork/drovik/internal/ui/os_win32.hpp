#pragma once

// The Windows calls of the window layer, each failure with its own text.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "internal/core/error.hpp"

namespace drovik::ui::win32 {

// GetSystemMetrics; 0 is its failure.
using systemMetricsFunc = std::function<int(int index)>;
int systemMetrics(int index);

// A decorated window's position kept on the monitor whose top-left corner is
// (left, top), with room for the title bar above the content.
hw::Result<std::pair<std::int64_t, std::int64_t>> adjustWindowPosition(std::int64_t x, std::int64_t y,
                                                                        std::int64_t left, std::int64_t top,
                                                                        bool decorated,
                                                                        const systemMetricsFunc& metrics = systemMetrics);

// The pointer's position on the desktop; none when reading it is denied
// (a secure desktop).
hw::Result<std::optional<std::pair<std::int64_t, std::int64_t>>> cursorPos();

}  // namespace drovik::ui::win32
