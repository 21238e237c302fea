#pragma once

// Optional on the scene's save manager: the codex's list of corruption
// effects met, which the glossary's corruptions page reads.

#include <string_view>

namespace hw::gameplay {

class corruptionCodexStore {
public:
    virtual ~corruptionCodexStore() = default;
    virtual void MarkCorruptionSeen(std::string_view effectName) = 0;
};

}  // namespace hw::gameplay
