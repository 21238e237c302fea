#pragma once

// The remote log target dialog of the OPTIONS pages: the player types where
// the log relay sends the log, and only a checked, confirmed target is
// applied and stored.

#include <array>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/game/layout.hpp"

namespace hw::stageselect {

// The running log sink as the dialog drives it.
class remoteLogSink {
public:
    virtual ~remoteLogSink() = default;
    // Checks a target without touching the sink.
    virtual Result<void> Check(std::string_view target) = 0;
    // Switches the sink to the target at once.
    virtual Result<void> Apply(std::string_view target) = 0;
};
// The process's own log sink.
remoteLogSink& ProcessRemoteLogSink();

// Optional on the hub's InputSource: the characters typed this tick, in order.
class typedTextSource {
public:
    virtual ~typedTextSource() = default;
    virtual void AppendInputChars(std::vector<char32_t>& out) = 0;
};

inline constexpr size_t remoteLogInputMax = 96;

struct remoteLogDialogGeometry {
    bool phone = false;
    game::UIRect dialog, field;
    // Desktop buttons, or the phone keypad's.
    game::UIRect save, clear, cancel, del;
    std::array<game::UIRect, 12> keys{};
};
inline constexpr std::string_view remoteLogKeyLabels[12] = {"1", "2", "3", "4", "5", "6",
                                                              "7", "8", "9", ".", "0", ":"};
remoteLogDialogGeometry remoteLogDialogRect();

}  // namespace hw::stageselect
