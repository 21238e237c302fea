#pragma once

// The shell's steps of the music the encounter reacts to.

#include "internal/scenes/gameplay/parts/music_reactive.hpp"

namespace hw::gameplay {

class shellStepRoom;

// At entry: the state cleared and the source picked: in a replay with
// recorded music those readings; else a music-generated level's timeline
// when it has one; else the audio player's analysis when it offers one;
// else none (and a replay without recorded music plays without).
void enterMusicReactive(shellStepRoom s);
// Once per update before the tick, with the frame step.
void updateMusicReactive(shellStepRoom s, double dt);
// What the tower side reads: the scene's state while a source drives it,
// else none (towers then play as without music).
towerMusicView* encounterMusicView(shellStepRoom s);

}  // namespace hw::gameplay
