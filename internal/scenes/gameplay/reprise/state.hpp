#pragma once

// The Reprise room's part: its run and the rewinder it falls back on.

#include <memory>

#include "internal/scenes/gameplay/parts/reprise_state.hpp"

namespace hw::gameplay {

class RepriseRewinder;
class repriseRoom;
class repriseRoomView;
class SceneDoor;

// The Reprise room: its run and the rewinder the scene offers when the host
// gives none. Its own handle changes it; the rest of the encounter reads it.
class sceneReprise {
public:
    sceneReprise();
    ~sceneReprise();
    sceneReprise(const sceneReprise&) = delete;
    sceneReprise& operator=(const sceneReprise&) = delete;

    const sceneRepriseState& view() const { return run; }
    // The encounter's Reprise; none in this encounter.
    const RepriseState* active() const { return run.repriseState; }
    bool promptActive() const { return run.reprisePromptActive; }
    // The scripted introduction's step (sceneRepriseState::repriseIntroState).
    int64_t introState() const { return run.repriseIntroState; }
    // The first flyer of the introduction's level has shown its surprise line.
    void beginIntro() { run.repriseIntroState = 1; }
    // No Reprise until the next set-up: the run and its introduction cleared.
    void release();

private:
    friend class repriseRoom;
    friend class repriseRoomView;
    friend class SceneDoor;

    sceneRepriseState run;
    std::unique_ptr<RepriseRewinder> ownRewinder;
};

}  // namespace hw::gameplay
