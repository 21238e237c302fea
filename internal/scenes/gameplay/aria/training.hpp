#pragma once

// Training lessons: short practice encounters started from the hub, played
// on a throwaway copy of the profile while the lesson's own progress goes to
// the real one.

#include <memory>
#include <string_view>

#include "internal/scenes/gameplay/deps.hpp"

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
bool setTrainingLesson(Scene& s, std::string_view id);
void initTrainingLesson(Scene& s);
// True ends the playing update for this tick.
bool updateTrainingLesson(Scene& s, double dt);
void finishTrainingLesson(Scene& s, bool practiced);
void recordTrainingProgress(Scene& s, bool practiced, bool completed, bool deferred);
void closeTrainingPractice(Scene& s);
bool trainingLessonKindIs(const Scene& s, std::string_view kind);

}  // namespace hw::gameplay
