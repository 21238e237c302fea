/*
 * Bundles the scene's parts into the handles that its rooms work through, and turns a Scene into
 * any of these handles. A builder method on the scene lists the parts, and the handle's
 * constructor from a Scene delegates to that builder, so the list stands in one place. Calls back
 * run the other way: a room asks its steps or its stage, which asks the scene, and the scene
 * builds a new handle for that call. Const builders give the read-only handles, with a part's
 * view() where the writable handle takes its run. Handles point into the scene, so none may
 * outlive it.
 */
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/agent/console_host.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"

namespace hw::gameplay {

// Lists parts only and builds no other room, so rewinds() can include this handle in its own list
// without the builders calling each other in a circle.
rogueEncounterRoom Scene::rogueFight() {
    return {worldPart, modesPart,         ariaPart.view().aria, rogueCompanionPart, hostPart,
            wavesPart, shellPart,         reprisePart.view(),   endOfLevelPart.view()};
}
netRoom Scene::net() {
    // The list is matched by position, so a part added here needs the same place in the
    // constructor. rewinds() is built on the spot and brings its own rooms along; coopOperation()
    // must stay out of this list, because it calls net() itself and the two would recurse without
    // end.
    return {worldPart,       modesPart,         hostPart,           wavesPart,
            shellPart,       presentationPart,  rewinds(),         ariaPart.view().aria,
            inputPart.view(), coopPart,         versusPart,         shellStepRoom(*this),
            commandRoom(*this)};
}
// The scene's net() has to go on listing the parts. If it returned netRoom(*this), it would come
// back to this constructor and never finish.
netRoom::netRoom(Scene& s) : netRoom(s.net()) {}
rogueEncounterRoom::rogueEncounterRoom(Scene& s) : rogueEncounterRoom(s.rogueFight()) {}
// Has no builder on the scene: the three const accessors supply all that this view takes.
rogueEncounterRoomView::rogueEncounterRoomView(const Scene& s)
    : rogueEncounterRoomView(s.world(), s.modeStates(), s.waveDirector()) {}
const RepriseState* rogueEncounterRoom::reprise() const { return reprisePart->repriseState; }
// Returned by value, so a caller that keeps the number does not see a later change of the
// activating player.
uint8_t rogueEncounterRoom::repriseActivatingPlayer() const { return reprisePart->repriseActivatingPlayer; }

// These four give out the run state inside a part for writing. companion() and player() pass their
// own room's run and coopOperation() passes endRun(); elsewhere the handles mostly take the part's
// view().
sceneInputState& Scene::inputRun() { return inputPart.run; }
sceneEndOfLevelState& Scene::endRun() { return endOfLevelPart.run; }
sceneARIAState& Scene::ariaRun() { return ariaPart.run; }
sceneDevHooks& Scene::devRun() { return devPart.run; }
// The co-op room's handle: the room is the scene's member.
coopRoom Scene::coopOperation() {
    // Six other rooms are built with this one: net, level end, commands, companion, rewinds and
    // player. None of their builders may build a co-op room in turn. The companion and the player
    // do need one at times, so their step objects keep the scene and call coopOperation() only
    // when asked.
    return {coopPart,         worldPart,         modesPart,       shellPart,          wavesPart,
            hostPart,         endRun(),          devPart,         presentationPart,   ariaPart.view(),
            inputPart.view(), replayPart,        view(),          net(),              levelEnd(),
            commandRoom(*this), companion(),      rewinds(),         player()};
}
coopRoom::coopRoom(Scene& s) : coopRoom(s.coopOperation()) {}
versusRoom Scene::versusMatch() {
    return {versusStagePart, versusPart,      worldPart,  modesPart,         hostPart,  shellPart,
            wavesPart,      presentationPart, inputPart.view(), replayPart,  devPart.view()};
}
versusRoom::versusRoom(Scene& s) : versusRoom(s.versusMatch()) {}
// Gives the agent the scene's parts plus a stage. Other rooms are not stored: agentRoom's methods
// below ask the stage for them at each call.
agent::agentRoom Scene::agentControl() {
    return {agentStagePart, devPart, worldPart, modesPart,          shellPart,         presentationPart, replayPart,
            hostPart,  wavesPart,   endOfLevelPart.view(), ariaPart.view(), reprisePart.view(), inputPart.view()};
}
// Returns true only if the id was added, so a caller can tell a real change from a repeat. With
// the list {a, b}, widening by b returns false and changes nothing; widening by c gives {a, b, c}
// and returns true.
bool Scene::WidenBuildList(const std::string& id) {
    auto& list = inputRun().sel.cachedUnlocked;
    if (std::find(list.begin(), list.end(), id) != list.end()) return false;
    list.push_back(id);
    return true;
}
// Erases the first match only, which is enough while WidenBuildList keeps ids from repeating. The
// order of the rest stays: {a, b, c} without b is {a, c}. An id not in the list is ignored, and
// the test against end() is needed because erasing end() is undefined.
void Scene::NarrowBuildList(std::string_view id) {
    auto& list = inputRun().sel.cachedUnlocked;
    if (auto it = std::find(list.begin(), list.end(), id); it != list.end()) list.erase(it);
}
agent::agentRoom::agentRoom(Scene& s) : agentRoom(s.agentControl()) {}
shellStepRoom Scene::shellSteps() {
    return {shellStagePart, worldPart,    hostPart,  shellPart,  wavesPart,            modesPart,
            presentationPart, reprisePart, devPart,   replayPart, endOfLevelPart.view(), devPart.view()};
}
// Takes no stage and no Reprise part, so the read-only handle has no route to the other rooms as
// shellStepRoom has.
shellStepRoomView Scene::shellStepsView() const {
    return {worldPart,        hostPart,   shellPart,             wavesPart,     modesPart,
            presentationPart, replayPart, endOfLevelPart.view(), devPart.view()};
}
shellStepRoom::shellStepRoom(Scene& s) : shellStepRoom(s.shellSteps()) {}
shellStepRoomView::shellStepRoomView(const Scene& s) : shellStepRoomView(s.shellStepsView()) {}
// Built by the stage at each call and returned by value. Storing these rooms in the handle instead
// would make shellSteps() build them all, and net() builds a shellStepRoom while coopOperation()
// builds net(), which would close a circle.
commandRoom shellStepRoom::commands() const { return stagePart->commands(); }
rogueEncounterRoom shellStepRoom::rogueFight() const { return stagePart->rogueFight(); }
coopRoom shellStepRoom::coopOperation() const { return stagePart->coopOperation(); }
endOfLevelRoom shellStepRoom::levelEnd() const { return stagePart->levelEnd(); }
inputRoom shellStepRoom::player() const { return stagePart->player(); }
ariaRoom shellStepRoom::companion() const { return stagePart->companion(); }
sceneView shellStepRoom::view() const { return stagePart->view(); }
// Made from the handle's own pointers without going back to the scene, in the same order as
// shellStepsView(). All nine are dereferenced, so each must be set.
shellStepRoomView shellStepRoom::readOnly() const {
    return {*worldPart, *hostPart, *shellPart, *wavesPart, *modesPart, *presentationPart, *replayPart, *endPart, *devPart};
}
// Read through the pointer at each call: once completeVictory() has set StateVictory, a handle
// made earlier reports it too.
GameState shellStepRoom::State() const { return shellPart->state; }
worldCapacityHost shellStepRoom::capacityHost() const { return stagePart->capacityHost(); }
GameState shellStepRoomView::State() const { return shellPart->state; }
sceneCapacityView Scene::capacityView() const {
    return {worldPart,        hostPart,        wavesPart,          modesPart,       presentationPart,
            endOfLevelPart.view(), devPart.view(), replayPart,      reprisePart.view(), ariaPart.view(),
            inputPart.view()};
}
sceneCapacityView::sceneCapacityView(const Scene& s) : sceneCapacityView(s.capacityView()) {}
namespace agent {
commandRoom agentRoom::commands() const { return stagePart->commands(); }
coopRoom agentRoom::coopOperation() const { return stagePart->coopOperation(); }
versusRoom agentRoom::versusMatch() const { return stagePart->versusMatch(); }
endOfLevelRoom agentRoom::levelEnd() const { return stagePart->levelEnd(); }
ariaRoom agentRoom::companion() const { return stagePart->companion(); }
sceneView agentRoom::view() const { return stagePart->view(); }
sceneCapacityView agentRoom::capacityView() const { return stagePart->capacityView(); }
std::vector<ChallengeObjectiveStatus> agentRoom::GetChallengeObjectiveStatuses() const {
    return stagePart->GetChallengeObjectiveStatuses();
}
}  // namespace agent
// The companion's handle: the room is the scene's member.
ariaRoom Scene::companion() {
    // ARIA's run goes in for writing, while the end of level, Reprise and input come as views.
    // ariaShellSteps carries the way back to the scene for whatever the parts alone cannot do.
    return {ariaRun(),         worldPart,       hostPart,          shellPart,         wavesPart,
            modesPart,         presentationPart, endOfLevelPart.view(), devPart,      reprisePart.view(),
            replayPart,        inputPart.view(), ariaShellSteps(*this)};
}
ariaRoomView Scene::companionView() const {
    return {ariaPart.view(),  worldPart,        hostPart,        shellPart,          wavesPart,   modesPart,
            presentationPart, endOfLevelPart.view(), devPart,    reprisePart.view(), replayPart,  inputPart.view(),
            ariaShellView(*this)};
}
ariaRoom::ariaRoom(Scene& s) : ariaRoom(s.companion()) {}
ariaRoomView::ariaRoomView(const Scene& s) : ariaRoomView(s.companionView()) {}
// Goes back to the scene that the view points at and builds from there, so v.scene must still be
// alive.
ariaRoomView::ariaRoomView(const sceneView& v) : ariaRoomView(v.scene->companionView()) {}
// Const covers only the step object, not the scene it points at. That lets a const ariaRoom change
// the level through its steps.
void ariaShellSteps::SetLevel(int64_t level) const { scene->SetLevel(level); }
void ariaShellSteps::SetMode(int64_t mode) const { scene->SetMode(mode); }
void ariaShellSteps::SetDifficulty(int64_t tier) const { scene->SetDifficulty(tier); }
void ariaShellSteps::clearRuntimeCombatEntities() const { scene->clearRuntimeCombatEntities(); }
void ariaShellSteps::clearRuntimeTowerRoots() const { scene->clearRuntimeTowerRoots(); }
void ariaShellSteps::ensureOpeningHeroCurrency() const { scene->ensureOpeningHeroCurrency(); }
// The gameplay:: is needed: inside the class the plain name finds this member, which takes no
// arguments, and the call would not compile.
void ariaShellSteps::recordStartingHero() const { gameplay::recordStartingHero(*scene); }
void ariaShellSteps::mcpEmit(std::string_view kind, std::string_view detail) const { scene->mcpEmit(kind, detail); }
bool ariaShellSteps::onCrescendoOverlayDismissed(std::string_view id) const {
    return scene->onCrescendoOverlayDismissed(id);
}
Tower* ariaShellSteps::placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) const {
    return scene->placeTowerCore(def, cost, x, y);
}
Tower* ariaShellSteps::prePlaceTower(const data::TowerDef* def, double x, double y) const {
    return scene->prePlaceTower(def, x, y);
}
// The kind is fixed to Mark, so the companion can place no other setup this way. Each call builds
// a whole co-op handle, nested rooms included, only to reach its runtime(), which counts when
// marking many enemies in a loop.
void ariaShellSteps::coopSetupMark(Enemy& e, int64_t seat, double potency, double seconds) const {
    coop::applySetupForDuration(scene->coopOperation().runtime(), {e.CoopSetupTags, e.CoopSetupTagCount},
                                coop::CoopSetupKind::Mark, seat, 0, potency, seconds);
}
inputRoom ariaShellSteps::player() const { return scene->player(); }
endOfLevelRoom ariaShellSteps::stage() const { return scene->levelEnd(); }
repriseRoom ariaShellSteps::rewinds() const { return scene->rewinds(); }
rogueEncounterRoom ariaShellSteps::rogueFight() const { return scene->rogueFight(); }
// The co-op handle is a temporary that ends with this statement; only the pointer to the mission
// leaves.
const data::CoopMissionDef* ariaShellSteps::coopMission() const { return scene->coopOperation().mission(); }
bool ariaShellSteps::finishCoopBriefing() const { return gameplay::finishCoopBriefing(scene->coopOperation()); }
sceneView ariaShellSteps::view() const { return scene->view(); }
sceneView ariaShellView::view() const { return scene->view(); }
repriseRoomView ariaShellView::rewinds() const { return scene->rewindsView(); }
inputRoomView ariaShellView::player() const { return scene->playerView(); }
// Two hops lead to the room: the steps ask the scene, and the scene's player() lists the parts
// anew.
inputRoom ariaRoom::player() const { return steps.player(); }
endOfLevelRoom ariaRoom::stage() const { return steps.stage(); }
repriseRoom ariaRoom::rewinds() const { return steps.rewinds(); }
rogueEncounterRoom ariaRoom::rogueFight() const { return steps.rogueFight(); }
sceneView ariaRoom::view() const { return steps.view(); }
sceneView ariaRoomView::view() const { return rooms.view(); }
repriseRoomView ariaRoomView::rewinds() const { return rooms.rewinds(); }
inputRoomView ariaRoomView::player() const { return rooms.player(); }
// Player input's handle: the room is the scene's member.
inputRoom Scene::player() {
    return {inputRun(),        worldPart,       hostPart,        shellPart,         wavesPart,      modesPart,
            presentationPart,  devPart.view(),  reprisePart.view(), ariaPart.view(), inputShellSteps(*this)};
}
inputRoomView Scene::playerView() const {
    return {inputPart.view(),  worldPart,       hostPart,        shellPart,         wavesPart,      modesPart,
            presentationPart,  devPart.view(),  reprisePart.view(), ariaPart.view(), inputShellView(*this)};
}
inputRoom::inputRoom(Scene& s) : inputRoom(s.player()) {}
inputRoomView::inputRoomView(const Scene& s) : inputRoomView(s.playerView()) {}
inputRoomView::inputRoomView(const sceneView& v) : inputRoomView(v.scene->playerView()) {}
int64_t inputShellView::maxAllowedGameSpeedIndex() const { return scene->maxAllowedGameSpeedIndex(); }
int64_t inputShellView::modifiedTowerCost(const data::TowerDef* def) const { return scene->modifiedTowerCost(def); }
ariaRoomView inputShellView::companionView() const { return scene->companionView(); }
void inputShellSteps::ensurePathCacheForCount(int64_t layers) const { scene->ensurePathCacheForCount(layers); }
void inputShellSteps::mcpEmit(std::string_view kind, std::string_view detail) const { scene->mcpEmit(kind, detail); }
Tower* inputShellSteps::placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) const {
    return scene->placeTowerCore(def, cost, x, y);
}
void inputShellSteps::refreshTowerRosterSelection() const { scene->refreshTowerRosterSelection(); }
Tower* inputShellSteps::removeRuntimeTowerAt(int64_t index) const { return scene->removeRuntimeTowerAt(index); }
void inputShellSteps::sellTower(Tower* t) const { scene->sellTower(t); }
commandRoom inputShellSteps::commands() const { return scene->commands(); }
ariaRoom inputShellSteps::companion() const { return scene->companion(); }
coopRoom inputShellSteps::coopOperation() const { return scene->coopOperation(); }
netRoom inputShellSteps::net() const { return scene->net(); }
commandRoom inputRoom::commands() const { return steps.commands(); }
ariaRoom inputRoom::companion() const { return steps.companion(); }
// Taken from the read-only side of the steps, so the scene's const companionView() answers and the
// caller gets ARIA's view instead of its writable run.
ariaRoomView inputRoom::companionView() const { return steps.readOnly().companionView(); }
coopRoom inputRoom::coopOperation() const { return steps.coopOperation(); }
netRoom inputRoom::net() const { return steps.net(); }
ariaRoomView inputRoomView::companionView() const { return shellView.companionView(); }
sceneView inputShellView::view() const { return scene->view(); }
// Null whenever no replay is playing, so callers must test it; a header that is not null also
// tells them that a playback is running.
const replay::Header* inputShellView::playbackHeader() const {
    return scene->replayView().playing() ? scene->replayView().header() : nullptr;
}
// The scene converts through endOfLevelRoom's constructor, which calls levelEnd(), so the result
// matches that of ariaShellSteps::stage().
endOfLevelRoom inputShellSteps::stage() const { return *scene; }
sceneView inputShellSteps::view() const { return scene->view(); }
endOfLevelRoom inputRoom::stage() const { return steps.stage(); }
sceneView inputRoom::view() const { return steps.view(); }
sceneView inputRoomView::view() const { return shellView.view(); }


}  // namespace hw::gameplay
