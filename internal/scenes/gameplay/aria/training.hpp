#pragma once

// Training lessons: short practice encounters started from the hub, played
// on a throwaway copy of the profile while the lesson's own progress goes to
// the real one.

#include <memory>
#include <string_view>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;

// Optional on the save manager: a practice copy for a lesson. The copy holds
// the profile and settings in memory only, is loaded with a fresh default
// profile whose selected hero is "hero_overture", and is never written.
class trainingPracticeSource {
public:
    virtual ~trainingPracticeSource() = default;
    virtual std::unique_ptr<SaveManager> NewTrainingPractice() = 0;
};

// False, changing nothing, for an unknown lesson, a save manager without
// practice copies, or while a lesson is set.
bool setTrainingLesson(ariaRoom s, std::string_view id);
void initTrainingLesson(ariaRoom s);
// True ends the playing update for this tick.
bool updateTrainingLesson(ariaRoom s, double dt);
void finishTrainingLesson(ariaRoom s, bool practiced);
void recordTrainingProgress(ariaRoom s, bool practiced, bool completed, bool deferred);
void closeTrainingPractice(ariaRoom s);
bool trainingLessonKindIs(ariaRoomView s, std::string_view kind);

}  // namespace hw::gameplay
