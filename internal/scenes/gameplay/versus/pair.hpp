#pragma once

// The live versus pair's rules that need no drawing: whether only the
// local arena is shown, the host's result decision, the surfaces'
// blit into a viewport, the per-seat tower cap, and the opponent child's
// idle connection.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "internal/data/waves.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay {

struct Tower;

// The view state and its mode are the presentation's (versus/present/view.hpp).

// What decides that the pair is not composed and only the local arena shows.
struct versusPresentationInputs {
    GameState state = 0;
    bool modalFocus = false;
    bool fullSyncPending = false;
    bool reconnecting = false;
    uint8_t result = 0;
};
bool versusDirectLocalPresentation(const versusPresentationInputs& in);

// The match result once decided: 0 none yet, arena id + 1 for a winner, 3 a
// draw (both cores fell in one tick, or both stand at the match cap).
uint8_t versusProductionResultFor(int64_t localLives, int64_t opponentLives, uint64_t matchTicks, uint64_t capTicks,
                                  uint8_t localArena, uint8_t opponentArena);

// A surface scaled uniformly to fit a viewport, centred in it; in pixels.
struct versusProductionBlit {
    double scale = 0, dx = 0, dy = 0, srcW = 0, srcH = 0;
};
std::optional<versusProductionBlit> newVersusProductionBlit(int64_t srcW, int64_t srcH, double x, double y, double w,
                                                            double h, double renderScale);

// A screen point in reference pixels mapped onto the arena a surface shows,
// in that arena's reference pixels; not ok off the drawn surface (its edges
// belong to it) or for a blit or scale that cannot map.
struct versusLocalPoint {
    bool ok = false;
    double x = 0, y = 0;
};
versusLocalPoint mapReferencePoint(const versusProductionBlit& b, double x, double y, double renderScale);
// The same through the blit of a surface of the render size into a viewport.
versusLocalPoint mapVersusSurfacePoint(double x, double y, double vx, double vy, double vw, double vh, int64_t renderW,
                                       int64_t renderH, double renderScale);

// The arena's waves: the authored fifteen and the extension after them, as
// many as can start before the match cap (a wave follows a clear after at
// least 8 s, so the cap bounds the count).
std::vector<data::WaveDef> versusArenaWaves();

// The waveform palette behind an arena of a live pair: the local player's
// career palette on its own arena when it names one, else one per arena.
uint8_t versusWaveformPalette(uint8_t arena, uint8_t careerPalette);

// The opponent child's connection: it never touches the wire and reports
// the root's link as its own.
class versusManagedConn final : public multiplayer::Conn {
public:
    explicit versusManagedConn(const multiplayer::Conn* const* rootConn) : root(rootConn) {}
    void Close() override {}
    bool Connected() const override { return root != nullptr && *root != nullptr && (*root)->Connected(); }
    multiplayer::BoundedQueue<multiplayer::Message>& Recv() override { return none; }
    multiplayer::BoundedQueue<multiplayer::Message>& RecvPresence() override { return none; }
    multiplayer::BoundedQueue<multiplayer::Message>* RecvState() override { return nullptr; }
    void Send(const multiplayer::Message&) override {}
    void SendPresence(const multiplayer::Message&) override {}

private:
    const multiplayer::Conn* const* root;  // the root scene's connection slot
    multiplayer::BoundedQueue<multiplayer::Message> none{0};
};

}  // namespace hw::gameplay
