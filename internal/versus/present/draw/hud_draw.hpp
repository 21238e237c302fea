#pragma once

// The director HUD as it is drawn: the caller gathers one frame's facts
// (the HUD's logic answers them) and this paints the panel last, over
// everything else.

#include <optional>
#include <string>

#include "fork/drovik/image.hpp"
#include "internal/versus/present/career.hpp"
#include "internal/versus/present/hud.hpp"

namespace hw::versus::present {

struct versusDirectorHUDFrame {
    versusDirectorHUDLayout Layout;
    multiplayer::VersusDirectorSnapshotPayload Snapshot;
    ArenaID Seat = 0;
    uint64_t Now = 0;
    versusDirectorCommandHUDState Rush, Fermata;
    ProductionVersusDirectorRules Rules = DefaultProductionVersusDirectorRules();
    std::optional<versusCareerPresentation> Career;  // the local player's, when read
    // The input bindings' labels ("G", "F", a pad button); empty reads "TAP".
    std::string RushBinding, FermataBinding;
    bool Phone = false;
    bool GamepadCursor = false;  // a connected pad with its virtual cursor active
    double HoverX = -1, HoverY = -1;  // that cursor, else the mouse (reference pixels)
    bool Pressed = false;             // left button or the pad's "confirm" just pressed
    double Time = 0;                  // scene time, animates the surfaces
};

void drawVersusDirectorHUD(drovik::Image* target, const versusDirectorHUDFrame& f);
void drawVersusDirectorCommandControl(drovik::Image* target, std::string_view command, std::string_view binding,
                                      uint16_t cost, const versusDirectorCommandHUDState& state,
                                      ArenaViewportRect r, const versusDirectorHUDFrame& f);

}  // namespace hw::versus::present
