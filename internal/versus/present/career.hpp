#pragma once

// The local player's versus career as cosmetics: read once per live match,
// never written back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "internal/save/records.hpp"

namespace hw::versus::present {

struct rgba {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const rgba&) const = default;
};

struct versusCareerPresentation {
    int rank = 0;
    std::string insignia;
    std::string banner;
    std::string title;
    std::string frame;
    std::string identity;
    uint8_t waveform = 0;  // 0 none, 3 phase, 4 spectral, 5 dual phase
    bool deployEcho = false;
    bool prismaticUltimate = false;
    bool ziziduVerdictGlow = false;

    std::string buildIdentityLabel() const;
    const std::string& identityLabel() const { return identity; }
    std::optional<rgba> frameAccent() const;
    bool operator==(const versusCareerPresentation&) const = default;
};

versusCareerPresentation versusCareerPresentationFromProgress(const save::VersusCareerProgress& p);

// What the save manager offers when it keeps a career.
class versusCareerProgressReader {
public:
    virtual ~versusCareerProgressReader() = default;
    virtual save::VersusCareerProgress GetVersusCareerProgress() const = 0;
};
// Any object: one without career access gives the empty record at rank 1.
template <class T>
versusCareerPresentation readVersusCareerPresentation(const T* saveManager) {
    if (const auto* r = dynamic_cast<const versusCareerProgressReader*>(saveManager))
        return versusCareerPresentationFromProgress(r->GetVersusCareerProgress());
    versusCareerPresentation none;
    none.rank = 1;
    return none;
}

// A splash ring the arena adds at a tower: colour and radius in tower sizes.
struct careerRing {
    rgba Color;
    double SizeMult = 0;
};
// The deployment echo's two rings, in the frame's accent or the tower's glow.
std::array<careerRing, 2> versusCareerDeploymentEchoRings(const versusCareerPresentation& p, rgba glow);
// The prismatic flare's three rings when an ultimate fires.
std::array<careerRing, 3> versusCareerUltimateFlareRings();

}  // namespace hw::versus::present
