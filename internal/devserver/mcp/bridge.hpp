/*
 * Declares the abstract interface between the server's tools and the running game, together with
 * the two result types that are not plain text. An operation receives the call's Context first,
 * then its arguments, and answers a Result holding either a value or an error. Apart from the
 * screenshot and the audio history, that value is a string. The interface keeps no state of its
 * own.
 */
#pragma once

// What the development server needs of the game: one operation per tool
// (two for capture_burst). The game host's bridge implements it and runs
// each operation on the game loop; the server knows nothing else of the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/devserver/mcp/context.hpp"

namespace hw::devmcp {

// A frame as the player sees it: 4 bytes a pixel (red, green, blue, alpha),
// rows top to bottom, packed.
struct Frame {
    // Holds W * H * 4 bytes, with no padding between rows. Pixel (x, y) starts at (y * W + x) * 4:
    // in a frame 10 wide, pixel (3, 2) starts at byte 92.
    std::vector<std::uint8_t> Pix;
    int64_t W = 0, H = 0;
};

// Audio history, oldest column first, 15 columns a second: 32 spectrum
// values and 4 strip values (bass, mid, treble, beat) per column.
struct AudioHistory {
    // Both vectors must agree with Columns: 30 columns cover two seconds and need 960 spectrum
    // values and 120 strip values.
    std::vector<float> Spectrum;
    std::vector<float> Strips;
    int64_t Columns = 0;
    std::string Summary;
};

using Text = Result<std::string>;

// Operations are pure virtual, so a new one must be defined in each concrete implementation before
// that compiles again. The Context arrives by reference: work that may outlast the call has to
// hold its own copy, which is cheap and still sees a cancellation.
class Bridge {
public:
    virtual ~Bridge() = default;

    virtual Text ActivateARIA(const Context& ctx, int64_t slot) = 0;
    virtual Text ActivateReprise(const Context& ctx) = 0;
    // Here and in the other operations on a numbered tower, towerID is an integer. BuySkill,
    // PlaceTower and SkillsJSON use the same parameter name for a string, so the two kinds are not
    // interchangeable.
    virtual Text ActivateUltimate(const Context& ctx, uint32_t towerID) = 0;
    virtual Text AdvanceUntil(const Context& ctx, const std::string& condition, int64_t maxTicks) = 0;
    virtual Text AriaTarget(const Context& ctx, double x, double y) = 0;
    // The result type needs its namespace, because inside the class the plain name AudioHistory
    // means this method and hides the struct.
    virtual Result<devmcp::AudioHistory> AudioHistory(const Context& ctx, int64_t columns) = 0;
    virtual Text AudioStateJSON(const Context& ctx) = 0;
    virtual Text BuySkill(const Context& ctx, const std::string& towerID, const std::string& skillID) = 0;
    virtual Text CatalogJSON(const Context& ctx, const std::string& kind, const std::string& id) = 0;
    virtual Text CheckpointProfile(const Context& ctx) = 0;
    virtual Text Click(const Context& ctx, double x, double y, const std::string& button) = 0;
    virtual Text CombatTraceJSON(const Context& ctx, int64_t afterSeq, int64_t max) = 0;
    virtual Text CycleTowerMode(const Context& ctx, uint32_t towerID) = 0;
    // Three integers of one type stand side by side; swapping sinceTick, afterSeq and max would
    // compile without complaint.
    virtual Text Events(const Context& ctx, int64_t sinceTick, int64_t afterSeq, int64_t max, bool includeSFX) = 0;
    virtual Text ExecConsole(const Context& ctx, const std::string& command) = 0;
    virtual Text ExportReplay(const Context& ctx, const std::string& filename) = 0;
    virtual Text GamepadInput(const Context& ctx, const std::string& control, double value) = 0;
    virtual Text InspectEnemy(const Context& ctx, uint64_t enemyID) = 0;
    virtual Text InspectTower(const Context& ctx, uint32_t towerID) = 0;
    virtual Text KeyDown(const Context& ctx, const std::string& key) = 0;
    virtual Text KeyUp(const Context& ctx, const std::string& key) = 0;
    virtual Text ListReplays(const Context& ctx) = 0;
    // Five 64-bit integers follow mode and three flags end the list, so the compiler can't catch
    // arguments in the wrong order. Check a call against this order: seed, currency, lives,
    // startWave, difficulty, then skipIntro, recordStats, startFrozen.
    virtual Text LoadLevel(const Context& ctx, int64_t level, const std::string& mode, int64_t seed, int64_t currency,
                           int64_t lives, int64_t startWave, int64_t difficulty, bool skipIntro, bool recordStats,
                           bool startFrozen) = 0;
    virtual Text LoadProfileFixture(const Context& ctx, const std::string& fixture) = 0;
    virtual Text LoadReplay(const Context& ctx, const std::string& file) = 0;
    virtual Text LoadScenario(const Context& ctx, const std::string& id, int64_t seed, bool startFrozen) = 0;
    virtual Text MouseDown(const Context& ctx, double x, double y, const std::string& button) = 0;
    // Takes no position, unlike Click and MouseDown, so a caller can't name the point of release
    // in this call.
    virtual Text MouseUp(const Context& ctx, const std::string& button) = 0;
    virtual Text MoveCursor(const Context& ctx, double x, double y, int64_t ticks) = 0;
    virtual Text Perf(const Context& ctx) = 0;
    virtual Text PlaceTower(const Context& ctx, const std::string& towerID, double x, double y) = 0;
    virtual Text PlacementMapJSON(const Context& ctx, double cellSize) = 0;
    virtual Text PressContinue(const Context& ctx) = 0;
    virtual Text PressKey(const Context& ctx, const std::string& key) = 0;
    virtual Text ProfileDiffJSON(const Context& ctx) = 0;
    virtual Text ReplayStatus(const Context& ctx) = 0;
    virtual Text ResolveBlocker(const Context& ctx, const std::string& id, const std::string& choice) = 0;
    virtual Text RogueChoose(const Context& ctx, int64_t index) = 0;
    virtual Text RogueEnterNode(const Context& ctx, int64_t nodeID) = 0;
    virtual Text RogueReroll(const Context& ctx) = 0;
    virtual Text RogueShopBuy(const Context& ctx, int64_t index) = 0;
    virtual Text SaveSummaryJSON(const Context& ctx) = 0;
    // Answers raw pixels rather than text; turning them into an image format is left to the
    // caller.
    virtual Result<Frame> ScreenshotRGBA(const Context& ctx) = 0;
    virtual Text Scroll(const Context& ctx, double x, double y, double dx, double dy) = 0;
    virtual Text SellTower(const Context& ctx, uint32_t towerID) = 0;
    // The optionals keep "not given" apart from real values: position 0 and paused false are both
    // requests, while an empty optional carries none.
    virtual Text SetAudioTrack(const Context& ctx, const std::string& track, std::optional<double> positionSec,
                               std::optional<bool> paused) = 0;
    virtual Text SetCaptureMode(const Context& ctx, bool enabled) = 0;
    virtual Text SetCleanCapture(const Context& ctx, bool enabled) = 0;
    virtual Text SetGameSpeed(const Context& ctx, int64_t index) = 0;
    virtual Text SetPaused(const Context& ctx, bool paused) = 0;
    virtual Text SetTargeting(const Context& ctx, uint32_t towerID, const std::string& mode, int64_t filter) = 0;
    virtual Text SetTimeMode(const Context& ctx, bool frozen) = 0;
    // textOverride is a plain string, so a missing override and an empty one look the same here,
    // unlike the optionals of SetAudioTrack.
    virtual Text ShowTransmission(const Context& ctx, const std::string& id, const std::string& textOverride) = 0;
    virtual Text SkillsJSON(const Context& ctx, const std::string& towerID) = 0;
    // The tower number has 32 bits and the enemy number 64. Swapped arguments would still convert
    // implicitly, and a large enemy number would lose its upper half.
    virtual Text StartCombatTrace(const Context& ctx, uint32_t towerID, uint64_t enemyID) = 0;
    virtual Text StartWave(const Context& ctx) = 0;
    virtual Text StateDigest(const Context& ctx) = 0;
    virtual Text StateDigestRows(const Context& ctx) = 0;
    virtual Text StateJSON(const Context& ctx, bool includeEnemies, int64_t maxEnemies) = 0;
    virtual Text StepTicks(const Context& ctx, int64_t ticks) = 0;
    virtual Text StopCombatTrace(const Context& ctx) = 0;
    virtual Text TypeText(const Context& ctx, const std::string& text) = 0;
    virtual Text UIState(const Context& ctx) = 0;
    virtual Text UndoTower(const Context& ctx) = 0;
    virtual Text UpgradeTower(const Context& ctx, uint32_t towerID) = 0;
};

}  // namespace hw::devmcp
