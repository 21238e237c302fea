#pragma once

// What the development server reports of a co-op encounter: the operation
// and phase, the handoffs, the Switchyard's gates and panel, and on the end
// screen the co-op card's lines.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace hw::gameplay {

class sceneView;

struct coopStateReport {
    int64_t operation = 0;
    int64_t phase = 0;
    std::string phaseName;
    double resonance = 0;
    std::array<int64_t, 2> handoffSetups{}, handoffFinishes{};
    bool switchyard = false;  // operation 4: the fields below mean something
    bool panelOpen = false;
    std::array<int64_t, 2> choices{}, charges{};
    std::array<uint64_t, 2> gateRevisions{};
    // The end screen's co-op card.
    bool ended = false;
    std::string cardTitle, cardStatus, cardMedals;
};

// None outside the co-op mode.
std::optional<coopStateReport> coopStateReportOf(sceneView s);

}  // namespace hw::gameplay
