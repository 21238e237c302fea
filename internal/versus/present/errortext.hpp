#pragma once

// A refused replay's message as the viewer shows it: in capitals, and past
// 160 bytes cut to at most 157 bytes and "...".

#include <string>
#include <string_view>

namespace hw::versus::present {

std::string versusReplayErrorText(std::string_view message);

}  // namespace hw::versus::present
