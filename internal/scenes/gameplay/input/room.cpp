/*
 * Implements the two handles through which player input reaches the encounter, one that can change
 * it and one that only reads. Both store pointers to parts owned elsewhere and keep no copy of the
 * game state, so a getter reports the current value on each call. Wave questions and commands are
 * forwarded to free functions with the world and the wave director.
 */
#include "internal/scenes/gameplay/handles/input_room.hpp"

#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

// The parts are kept by address, so they must outlive the handle and its copies.
inputRoom::inputRoom(sceneInputState& run, World& world, sceneHostServices& host, sceneShellState& shell,
                     sceneWaveDirector& waves, sceneModeStates& modes, scenePresentation& presentation,
                     const sceneDevHooks& dev, const sceneRepriseState& reprise, const sceneARIAState& aria,
                     inputShellSteps steps)
    : runPart(&run),
      worldPart(&world),
      hostPart(&host),
      shellPart(&shell),
      wavesPart(&waves),
      modesPart(&modes),
      presentationPart(&presentation),
      devPart(&dev),
      reprisePart(&reprise),
      ariaPart(&aria),
      steps(steps) {}

GameState inputRoom::State() const { return shellPart->state; }
double inputRoom::GameSpeed() const { return shellPart->gameSpeed; }
int64_t inputRoom::GameSpeedIndex() const { return shellPart->gameSpeedIndex; }
// The namespace prefix is needed: inside the class the bare name finds this member, which takes no
// arguments, and the call would not compile.
bool inputRoom::canSpawnNextWave() const { return gameplay::canSpawnNextWave(*worldPart, *wavesPart); }
bool inputRoom::sendNextWaveEarly() const { return gameplay::sendNextWaveEarly(*worldPart, *wavesPart); }
void inputRoom::showWaveSlotsFullMessage() const { gameplay::showWaveSlotsFullMessage(*worldPart, *wavesPart); }

inputRoomView::inputRoomView(const sceneInputState& run, const World& world, const sceneHostServices& host,
                             const sceneShellState& shell, const sceneWaveDirector& waves,
                             const sceneModeStates& modes, const scenePresentation& presentation,
                             const sceneDevHooks& dev, const sceneRepriseState& reprise, const sceneARIAState& aria,
                             inputShellView shellView)
    : runPart(&run),
      worldPart(&world),
      hostPart(&host),
      shellPart(&shell),
      wavesPart(&waves),
      modesPart(&modes),
      presentationPart(&presentation),
      devPart(&dev),
      reprisePart(&reprise),
      ariaPart(&aria),
      shellView(shellView) {}

// Lets a function holding the room call one that takes the view. The view points at the same
// parts, so it sees later changes made through the room.
inputRoomView::inputRoomView(const inputRoom& r)
    : inputRoomView(r.run(), r.world(), r.host(), r.shell(), r.waves(), r.modes(), r.presentation(), r.dev(),
                    r.repriseView(), r.ariaView(), r.shellSteps().readOnly()) {}

GameState inputRoomView::State() const { return shellPart->state; }
double inputRoomView::GameSpeed() const { return shellPart->gameSpeed; }
int64_t inputRoomView::GameSpeedIndex() const { return shellPart->gameSpeedIndex; }
bool inputRoomView::canSpawnNextWave() const { return gameplay::canSpawnNextWave(*worldPart, *wavesPart); }

}  // namespace hw::gameplay
