#pragma once

// The scripted Reprise introduction of level 8. The first flyer brings ARIA's
// surprise line; its follow-up ("reprise_brace") slows the game to a stop and
// the prompt invites the player to rewind; the rewind ends with
// "reprise_explain", whose dismissal shows "reprise_warning"; dismissing that
// restores the game speed, grants the free Reprise and starts the missile
// tutorial.

#include <string_view>

#include "internal/scenes/gameplay/reprise/reprise.hpp"

namespace hw::gameplay {

class Scene;

// Granting the profile's free Reprise: an optional ability of the save
// manager, found by a cast where the introduction ends.
class freeRepriseGrant {
public:
    virtual ~freeRepriseGrant() = default;
    virtual void GrantFreeReprise() = 0;
};

// The introduction holds ARIA's channel: states 1 to 3 or the prompt up.
bool repriseIntroRunning(repriseRoomView s);

// The slow-motion lead-in, once per tick after the cooldowns: eases the game
// speed to 0.25 over 4 s, holds it to 5.5 s, then stops the game and shows
// the prompt. In playback the recorded speeds stand in for the easing.
void updateRepriseIntroSlowMo(repriseRoom s);

// The introduction's rewind (no corruption) with "reprise_explain" pending
// for its end. The prompt's answer starts it once the answer has gone out;
// a development capture clears the prompt out of its way with it, and then
// nothing is recorded.
void startReprisePromptRewind(repriseRoom s);

// ARIA's reaction to a dismissed line of the introduction; false when the
// line is not one of its steps in the state it was shown in.
bool onRepriseIntroOverlayDismissed(repriseRoom s, std::string_view id);

}  // namespace hw::gameplay
