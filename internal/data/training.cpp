/*
 * Builds the list of training lessons once and serves it whole or by ID. The tower lessons take
 * their title from the tower table and their text from the showcases, so both must be filled
 * before initTrainingLessons runs; readers see an empty list until then.
 */
#include "internal/data/training.hpp"

#include "internal/data/levels_startup.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {

namespace {

std::vector<TrainingLesson>& lessons() {
    static std::vector<TrainingLesson> l;
    return l;
}

}  // namespace

const std::vector<TrainingLesson>& TrainingLessons() { return lessons(); }

// Returns a copy, so the result stays usable if the list is rebuilt. The first match wins.
std::optional<TrainingLesson> GetTrainingLesson(std::string_view id) {
    for (const auto& l : lessons())
        if (l.ID == id) return l;
    return std::nullopt;
}

void initTrainingLessons() {
    auto& l = lessons();
    // Assignment replaces the whole list, so a second run does not double the lessons, but it
    // invalidates pointers to the old ones.
    l = {
        {"basics", "BASIC DEFENSE", "Place your first towers beside the route and hold back a short wave. About 2 minutes.",
         "basic", ""},
        {"controls", "GROUPS & WAVE CONTROLS",
         "Select towers as a group, call waves early and change the game speed. About 3 minutes.", "controls", ""},
        {"ability_fortissimo", "AIM AN ARIA ABILITY", "Aim Fortissimo at your tower cluster and boost it. About 1 minute.",
         "ability", ""},
        {"hero_overture", "OVERTURE", "Lead with Overture and strike before the wave reaches your towers. About 1 minute.",
         "hero", "hero_overture"},
        {"hero_adagio", "ADAGIO", "Hold a fast wave with Adagio's slowing field. About 1 minute.", "hero", "hero_adagio"},
        {"hero_staccato", "STACCATO", "Point Staccato at priority targets and finish them. About 1 minute.", "hero",
         "hero_staccato"},
        {"hero_crescendo", "CRESCENDO", "Keep Crescendo in the fight and let her power build. About 1 minute.", "hero",
         "hero_crescendo"},
        {"hero_cacophony", "CACOPHONY", "Break a packed crowd apart with Cacophony. About 1 minute.", "hero",
         "hero_cacophony"},
    };
    // This order is the order of the lessons.
    for (const char* id : {"splash", "beam", "rapid", "slowing", "poison", "tesla", "sniper", "gravity", "prism", "nexus",
                           "tempo", "disruptor", "sentinel", "drone"}) {
        const TowerDef* t = GetTower(id);
        auto s = GetTowerShowcase(id);
        // A tower without a record or a showcase gets no lesson.
        if (t == nullptr || !s) continue;
        // For "splash" the ID becomes "tower_splash" and the title "Blast Tower".
        l.push_back({std::string("tower_") + id, t->Name, s->PlayHint + " Short demonstration.", "specialist", id});
    }
}

}  // namespace hw::data
