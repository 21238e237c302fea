#pragma once

// What the development server reports of a co-op encounter: the operation
// and phase, the handoffs, the links standing, the Switchyard's gates and
// panel, and on the end screen the co-op card's lines.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hw::gameplay {

class sceneView;

// One link between two seats' towers, by the towers' identifiers.
struct coopLinkReport {
    std::string id;
    uint32_t a = 0, b = 0;
    int64_t ownerA = 0, ownerB = 0;
};

struct coopStateReport {
    int64_t operation = 0;
    int64_t phase = 0;
    std::string phaseName;
    double resonance = 0;
    std::array<int64_t, 2> handoffSetups{}, handoffFinishes{};
    std::vector<coopLinkReport> links;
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
