// The scene builds the handles of the rooms that own their state from its
// own members; each room gets the parts and rooms it reads, and no more.

#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

// The commands room is built here along with the parts; ARIA, the end of level and input are
// passed only through their views.
replayRoom Scene::replays() {
    return {replayPart, worldPart,        hostPart,  modesPart,        ariaPart.view().aria,  replayCompanionPart,
            devPart,    commands(),       shellPart, wavesPart,        presentationPart, endOfLevelPart.view(),
            inputPart.view()};
}
replayRoomView Scene::replaysView() const {
    return {replayPart, worldPart, hostPart, modesPart, ariaPart.view().aria, wavesPart, endOfLevelPart.view(),
            inputPart.view(), devPart.view()};
}
replayRoom::replayRoom(Scene& s) : replayRoom(s.replays()) {}
replayRoomView::replayRoomView(const Scene& s) : replayRoomView(s.replaysView()) {}

// Lists parts and no rooms, which lets rewinds() and coopOperation() both build it inside their
// own lists without a circle.
endOfLevelRoom Scene::levelEnd() {
    return {endOfLevelPart,  worldPart, shellPart, modesPart,       presentationPart,
            devPart,         stagePart, hostPart,  wavesPart,       ariaPart.view()};
}
endOfLevelRoomView Scene::levelEndView() const {
    return {endOfLevelPart.view(), worldPart, shellPart,       modesPart,    presentationPart,
            hostPart,              wavesPart, ariaPart.view(), devPart.view()};
}
endOfLevelRoom::endOfLevelRoom(Scene& s) : endOfLevelRoom(s.levelEnd()) {}
endOfLevelRoomView::endOfLevelRoomView(const Scene& s) : endOfLevelRoomView(s.levelEndView()) {}
// A reference into the part, not a copy: it follows later changes and is valid only as long as the
// part lives.
const sceneDevHooks& endOfLevelRoom::dev() const { return agentsPart->view(); }

// Builds three more rooms each time. One coopOperation() runs this at least twice, once inside
// net() and once directly, so it should stay cheap and free of side effects.
repriseRoom Scene::rewinds() {
    return {reprisePart, worldPart,    hostPart,        shellPart,   modesPart,    wavesPart,
            presentationPart, ariaPart.view().aria, commands(), rogueFight(), levelEnd(), rewindStagePart, replayPart,
            devPart.view()};
}
repriseRoomView Scene::rewindsView() const {
    return {reprisePart.view(), worldPart, hostPart, shellPart, modesPart, wavesPart, ariaPart.view().aria};
}
repriseRoom::repriseRoom(Scene& s) : repriseRoom(s.rewinds()) {}
repriseRoomView::repriseRoomView(const Scene& s) : repriseRoomView(s.rewindsView()) {}

// The scene itself goes first because ariaRoomView and inputRoomView, when made from a sceneView,
// follow that pointer back to their builders.
sceneView Scene::view() const {
    return {*this,       worldPart,          presentationPart, endOfLevelPart.view(), wavesPart, modesPart,
            reprisePart.view(), ariaPart.view(), inputPart.view(), coopPart,           versusPart, hostPart};
}
// Not const, unlike view(): the scene and the pause state go in as objects that can be changed,
// while the end screen and the guided state come through their parts' views.
sceneOverlayView Scene::overlayView() {
    return {*this, view(), presentationPart.pause, endOfLevelPart.view().endScreen, ariaPart.view().guided, worldPart,
            wavesPart};
}

}  // namespace hw::gameplay
