/*
 * Turns a saved career record into the cosmetics shown in a match. The rank comes from the XP,
 * then a fixed table is walked and each entry that passes the rank and unlock checks fills one
 * field of the result. The identity line is joined last from those fields. The echo rings take
 * their colour from the chosen frame, while the flare rings are constant.
 */
#include "internal/versus/present/career.hpp"

#include "internal/versusrules/career.hpp"

namespace hw::versus::present {

namespace {

enum class field : uint8_t { insignia, waveform, banner, frame, echo, title, prismatic, glow };

// The id has to match both the career unlock list and the key in the saved map. Only insignia,
// banner, frame and title entries use text, only waveform entries use the number, and the rest
// just switch a flag on.
struct cosmetic {
    const char* id;
    field f;
    const char* text;
    uint8_t waveform;
};

// Walked in table order: a later unlocked entry overwrites the same field.
constexpr cosmetic cosmetics[] = {
    {"loadout_delta", field::insignia, "DELTA", 0},
    {"waveform_phase", field::waveform, "", 3},
    {"banner_first_zizidu", field::banner, "FIRST ZIZIDU", 0},
    {"arena_resonant", field::frame, "RESONANT", 0},
    {"deploy_echo", field::echo, "", 0},
    {"waveform_spectral", field::waveform, "", 4},
    {"title_signal_runner", field::title, "SIGNAL RUNNER", 0},
    {"ultimate_prismatic", field::prismatic, "", 0},
    {"announcer_zizidu", field::glow, "", 0},
    {"arena_sudden_death", field::frame, "SUDDEN DEATH", 0},
    {"banner_countermeasure", field::banner, "COUNTERMEASURE", 0},
    {"waveform_dual_phase", field::waveform, "", 5},
    {"title_zizidu_architect", field::title, "ZIZIDU ARCHITECT", 0},
    {"arena_mirror_master", field::frame, "MIRROR MASTER", 0},
};

}  // namespace

versusCareerPresentation versusCareerPresentationFromProgress(const save::VersusCareerProgress& p) {
    versusCareerPresentation out;
    out.rank = VersusCareerRankFromXP(p.XP);
    for (const cosmetic& c : cosmetics) {
        const auto entry = VersusCareerUnlockByID(c.id);
        // An entry must be known to the unlock list and within the rank, whatever the save says.
        // The saved map must then hold its id as true; a missing map, a missing id and a stored
        // false all skip it.
        if (!entry || out.rank < entry->Rank) continue;
        if (!p.CosmeticUnlocks) continue;
        const auto it = p.CosmeticUnlocks->find(c.id);
        if (it == p.CosmeticUnlocks->end() || !it->second) continue;
        switch (c.f) {
            case field::insignia: out.insignia = c.text; break;
            // With waveform_phase and waveform_dual_phase both on, this writes 3 and later 5, so 5
            // stays.
            case field::waveform: out.waveform = c.waveform; break;
            case field::banner: out.banner = c.text; break;
            case field::frame: out.frame = c.text; break;
            case field::title: out.title = c.text; break;
            case field::echo: out.deployEcho = true; break;
            case field::prismatic: out.prismaticUltimate = true; break;
            case field::glow: out.ziziduVerdictGlow = true; break;
        }
    }
    // The label is stored, so it has to be built after the loop, and a later change to a field
    // does not refresh it.
    out.identity = out.buildIdentityLabel();
    return out;
}

std::string versusCareerPresentation::buildIdentityLabel() const {
    std::string out;
    const auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!out.empty()) out += " // ";
        out += part;
    };
    // Insignia and frame are tested here because their added text would make the part non-empty
    // and get past the check in add. A title alone gives no separator.
    if (!insignia.empty()) add("\xCE\x94 " + insignia);
    add(banner);
    add(title);
    if (!frame.empty()) add(frame + " FRAME");
    return out;
}

// These names must equal the frame texts in the table. A frame without a match has no accent, and
// the echo rings then use the tower's glow.
std::optional<rgba> versusCareerPresentation::frameAccent() const {
    if (frame == "RESONANT") return rgba{255, 150, 0, 255};
    if (frame == "SUDDEN DEATH") return rgba{255, 50, 50, 255};
    if (frame == "MIRROR MASTER") return rgba{255, 255, 0, 255};
    return std::nullopt;
}

std::array<careerRing, 2> versusCareerDeploymentEchoRings(const versusCareerPresentation& p, rgba glow) {
    // Only red, green and blue are taken over; the alpha of the accent or glow is replaced by 210
    // for the inner ring and 135 for the wider one.
    rgba c = p.frameAccent().value_or(glow);
    return {careerRing{{c.R, c.G, c.B, 210}, 3.3}, careerRing{{c.R, c.G, c.B, 135}, 4.1}};
}

std::array<careerRing, 3> versusCareerUltimateFlareRings() {
    return {careerRing{{0, 255, 255, 230}, 3.1}, careerRing{{255, 0, 255, 185}, 3.9},
            careerRing{{255, 255, 0, 140}, 4.7}};
}

}  // namespace hw::versus::present
