#pragma once

// ARIA's HUD deck on screen: a card for each ability slot and the Reprise
// card, with icons, key badges, cooldown rings, seconds and charges. The HUD's
// desktop and tablet pass calls drawARIAHUD right after its footer.

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"

namespace hw::gameplay::ariadraw {

// What the deck reads besides ARIA's record, gathered by the HUD each frame.
struct deckInputs {
    layoutMetrics metrics;
    double upgradePanelLeft = -1;  // tablet: a placed tower's upgrade panel
    double pointerX = -1, pointerY = -1;
    bool mouseHeld = false;
    bool hoverSuppressed = false;
    double time = 0;
    int source = 0;  // prompts::Source of the badges
    int family = 0;  // the pad's controller family
    // The encounter's Reprise, when it shows its card.
    bool hasReprise = false;
    int64_t repriseUses = 0, repriseCount = 0;
    double repriseCooldown = 0, repriseMaxCooldown = 0;
    bool repriseRewinding = false;
};

// Returns the hovered card (0 to 4) for the tooltip, or -1.
int drawARIAHUD(drovik::Image* dst, const ariaState& a, const deckInputs& in);

void drawARIACooldownClamp(drovik::Image* dst, shapes::RGBA c, double x, double y, double slot, double progress,
                           double intensity, double time);
void drawARIAReadyFlash(drovik::Image* dst, shapes::RGBA c, double x, double y, double slot, double flash);

}  // namespace hw::gameplay::ariadraw
