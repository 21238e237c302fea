#pragma once

// The screen of a scene running a deterministic versus runtime: both panes,
// the selected tower's ring, the Core Set roster, the tower controls, the
// hint line and the modal for leave prompts, verdicts and network trouble.
// The blank screen and the modal serve the replay viewer too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/versus/engine.hpp"
#include "internal/versus/lockstep/binding.hpp"
#include "internal/versus/present/draw/pane.hpp"
#include "internal/versus/present/view.hpp"

namespace hw::versus::present {

// The phone's own dialog, drawn by the scene in place of the modal.
using versusPhoneDialog = std::function<void(std::string_view title, std::string_view body, bool showLeave)>;

struct versusModalFrame {
    versusScreenFrame Screen;
    bool LeaveConfirm = false;
    versusPhoneDialog Phone;  // set on the phone screen class
};

// What one frame of the runtime screen reads; the engine is read only.
struct versusRuntimeScreenFrame {
    versusModalFrame Modal;
    bool HasRuntime = true;
    const VersusEngine* Engine = nullptr;  // the host's, else the client's
    uint8_t LocalSeat = 0;
    uint32_t SelectedTower = 0;
    std::string SelectedDef;
    bool Terminal = false;
    uint8_t Result = 0, EndReason = 0;
    std::optional<std::string> Err;
    bool RecoveryPending = false;
    std::optional<VersusFreezeState> Freeze;  // none: no host nor client
    double DisconnectedSeconds = -1;          // seconds since the disconnect, below 0 when connected
    uint64_t WaitingForInputTick = 0;         // host only
    std::string PIPHint;
    versusViewState View;
    versusPresentationMetrics Metrics;  // the screen's, without the anchor
};

// Draws the whole frame; answers the leave button's rectangle (width 0 when
// no modal shows it).
ArenaViewportRect drawVersusScene(drovik::Image* screen, const versusRuntimeScreenFrame& f);

// Builds the frame's layout from the view state and draws both panes.
maybe<VersusPresentationLayout> drawVersusPresentation(drovik::Image* screen, ArenaID local,
                                                        const versusArenaViews& views, const versusViewState& view,
                                                        const versusPresentationMetrics& metrics,
                                                        const versusScreenFrame& frame);
void drawVersusBlankScreen(drovik::Image* screen, std::string_view title, std::string_view detail,
                           const versusScreenFrame& frame);
// Answers the leave button's rectangle when shown, else the zero rectangle.
ArenaViewportRect drawVersusModal(drovik::Image* screen, std::string_view title, std::string_view body,
                                  bool showLeave, const versusModalFrame& f);

std::string_view versusTargetFilterName(int8_t filter);
std::string_view versusFreezeReasonText(VersusFreezeReason r);
const VersusTowerState* versusTowerByID(const VersusArenaView& v, uint32_t id);

struct versusTowerControlState {
    std::array<std::string, 5> Labels{"UPGRADE", "SELL", "TARGET", "FILTER", "UNDO"};
    std::array<bool, 5> Enabled{};
};
versusTowerControlState versusTowerControls(const VersusEngine* engine, uint8_t localSeat, uint32_t selected,
                                            const VersusArenaView& local);

struct versusVerdict {
    std::string Title, Body;
};
versusVerdict versusTerminalText(uint8_t result, uint8_t localSeat, uint8_t endReason);

}  // namespace hw::versus::present
