#pragma once

// What the versus room asks of the scene whose arena it is: the arena scene
// itself for the pair's set-up, frames and link (they work on whole
// scenes), the scene's own frame, the rooms it works through, and the
// match's set-up steps. The scene implements it.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace hw::multiplayer {
class Conn;
}

namespace hw::gameplay {

class Scene;
class commandRoom;
class endOfLevelRoom;
class netRoom;

class versusStage {
public:
    // The arena scene: the root of a live pair, or a scene alone.
    virtual Scene& arena() = 0;
    virtual Result<void> updateProductionFrame() = 0;
    virtual void recordDevEvent(std::string_view kind) = 0;
    virtual void clearScreenShake() = 0;
    // The transmission overlay gives way to the result.
    virtual void clearAriaOverlay() = 0;

    virtual commandRoom commands() = 0;
    virtual endOfLevelRoom levelEnd() = 0;
    virtual netRoom net() = 0;

    virtual void SetMultiplayerConn(multiplayer::Conn* conn, bool host, int64_t seed, int64_t localSeat) = 0;
    virtual void SetMultiplayerMatchKind(int64_t kind) = 0;
    virtual void SetMultiplayerMapMode(std::string mode) = 0;
    virtual void SetMode(int64_t mode) = 0;
    virtual void SetLevel(int64_t level) = 0;

protected:
    ~versusStage() = default;
};

}  // namespace hw::gameplay
