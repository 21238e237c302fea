#pragma once

// The versus room's records: the live pair's session (the opponent child,
// its idle link, the match and frame counters), the shared result and career
// bookkeeping, and the bot's loopback link when the match is against it.
// Only the room's handle writes them.

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/scenes/gameplay/parts/consumed_input.hpp"
#include "internal/versus/live/result.hpp"
#include "internal/versus/present/view.hpp"

namespace hw::versus {
class versusBotConn;
}

namespace hw::gameplay {

class Scene;
class netRules;
class versusManagedConn;
class versusDirectorBinding;
struct versusViewPointers;

struct versusProductionSession {
    std::unique_ptr<Scene> opponent;
    std::unique_ptr<versusManagedConn> opponentConn;  // the child's idle link
    std::unique_ptr<netRules> rules;                  // installed on the root's net session
    // The director (Signal, RUSH, FERMATA): the host's decides, the guest's mirrors it.
    std::unique_ptr<versusDirectorBinding> director;
    uint8_t localArena = 0;
    uint8_t syncTicks = 0;    // host ticks since the last dual frame, 0 to 2
    uint64_t matchTicks = 0;  // ticks both arenas stepped while no result was set
    // The two arenas' latest encoded frames, owned here so the dual record
    // never points into a buffer the next frame rewrites.
    std::vector<uint8_t> frame0, frame1;
    uint32_t dualFramesSent = 0;
    // The number the last pair of frames carried (both arenas' counters agree).
    uint32_t frameNumber = 0;
    // The view's layout on this tick's screen, and the pointer the view controls hold.
    versus::present::VersusPresentationLayout layout;
    bool layoutOK = false;
    std::unique_ptr<versusViewPointers> pointers;
};

// The room's fields; only its handle and its source reach them.
struct sceneVersusRecords {
    std::unique_ptr<versusProductionSession> production;
    uint8_t arena = 0;  // the arena this scene simulates
    bool inputBlock = false;
    versus::present::versusViewState viewState;
    versus::live::VersusCompetitiveState state;
    // The built-in opponent's loopback link, owned for the encounter it was set up for.
    std::unique_ptr<versus::versusBotConn> bot;
    // The input the match menu leaves the rest of its frame.
    consumedInput consumed;
    // The damage race's sources, reserved at entry and rewritten every tick.
    std::vector<versus::live::VersusDamageSource> liveDamage, soldDamage;
    // The career write runs in the attempt instead of on a task (tests).
    bool careerWritesInline = false;
};

class sceneVersus {
public:
    sceneVersus();
    ~sceneVersus();
    sceneVersus(const sceneVersus&) = delete;
    sceneVersus& operator=(const sceneVersus&) = delete;

    // A versus root with its opponent arena.
    bool paired() const { return rec.production != nullptr && rec.production->opponent != nullptr; }
    const versusProductionSession* session() const { return rec.production.get(); }
    const Scene* opponent() const { return rec.production ? rec.production->opponent.get() : nullptr; }
    uint8_t arenaID() const { return rec.arena; }
    bool inputBlocked() const { return rec.inputBlock; }
    const versus::present::versusViewState& view() const { return rec.viewState; }
    const versus::live::VersusCompetitiveState& competitive() const { return rec.state; }
    const versus::versusBotConn* botLink() const { return rec.bot.get(); }

private:
    friend class versusRoom;
    friend class SceneDoor;
    sceneVersusRecords rec;
};

}  // namespace hw::gameplay
