// The event screen's logic: showing an event, applying a choice with the
// run's generator, the reroll, and what a choice records in the profile.

#include <algorithm>
#include <unordered_set>

#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/core/log.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

// The sound id of a confirm (the audio package's UI confirm).
constexpr int64_t soundUIConfirm = 11;

}  // namespace

// Both event pickers take this step to match story events to the archetype's progress. Without a
// run or a profile it reads 0, the same as a story not yet begun.
int64_t Scene::storyStep() const {
    if (!runState || saveManager == nullptr) return 0;
    return saveManager->GetRogueArchetypeStoryStep(int64_t(runState->Archetype));
}

// An empty result covers both a missing profile and an archetype with no totals. The manager hands
// back its map by value, so the entry is copied out before that local map dies.
std::optional<save::RogueArchetypeStat> Scene::archetypeStat(int64_t archetype) const {
    if (saveManager == nullptr) return std::nullopt;
    const auto stats = saveManager->GetRogueArchetypeStats();
    const auto it = stats.find(archetype);
    if (it == stats.end()) return std::nullopt;
    return it->second;
}

int64_t Scene::archetypeWins() const {
    if (!runState) return 0;
    const auto stat = archetypeStat(int64_t(runState->Archetype));
    return stat ? stat->Wins : 0;
}

std::vector<int64_t> Scene::visibleEventChoices() const {
    if (activeEvent == nullptr || !runState) return {};
    // The values are indices into the event's Choices, not card positions. With {0, 2} visible,
    // the second card applies choice 2.
    std::vector<int64_t> v = rogue::events::VisibleChoices(*activeEvent, runState->Archetype);
    // The screen has four choice cards; the catalogue never offers more, and
    // were it to, the first four show rather than the program stopping.
    if (v.size() > maxEventCards) {
        log::Print("rogue: event layout choice capacity exceeded");
        v.resize(maxEventCards);
    }
    return v;
}

void Scene::showEvent(const rogue::events::EventDef* e) {
    // Set first, because visibleEventChoices reads activeEvent. The scene keeps only the pointer,
    // so the definition must outlive the screen.
    activeEvent = e;
    eventVisibleChoices = visibleEventChoices();
    eventHover = eventSelected = -1;
    // A leftover outcome text would make updateEvent treat the new event as already answered.
    eventOutcome.clear();
    eventOutcomeTimer = eventOutcomeFlash = 0;
}

// Shows at most one story event per run and returns whether it did. The lookup takes no generator,
// so trying it leaves the run's random sequence untouched.
bool Scene::tryStartStoryEvent() {
    if (!runState || saveManager == nullptr || runState->StoryEventShownThisRun) return false;
    // The registry is sorted by ID, so the walk does not depend on a hash order.
    const rogue::events::EventDef* e = rogue::events::StoryEventFor(
        rogue::events::Registry(), runState->Act, runState->SeenEvents, runState->Archetype, storyStep(),
        archetypeWins());
    if (e == nullptr) return false;
    showEvent(e);
    runState->StoryEventShownThisRun = true;
    state = StateEvent;
    persistRun();
    return true;
}

// Each call that reaches the selection hands over the run's own generator, so an extra call can
// change what the same seed yields later.
const rogue::events::EventDef* Scene::selectProgressionEvent() {
    if (!runState || !runState->RNG) return nullptr;
    return rogue::events::SelectEventForProgress(rogue::events::Registry(), *runState->RNG, runState->Act,
                                                 runState->SeenEvents, runState->Archetype, storyStep(),
                                                 archetypeWins());
}

void Scene::applyEventChoice(int64_t k) {
    if (!runState || !runState->RNG || activeEvent == nullptr || !activeEvent->Apply) return;
    rogue::RunState& run = *runState;
    const rogue::events::EventDef& ev = *activeEvent;
    // Apply changes the run in place, so these values and the two sets below must be taken before
    // it to work out what the choice changed.
    const int64_t livesBefore = run.Lives, currencyBefore = run.Currency, heatBefore = run.Heat;
    const std::unordered_set<std::string> relicsBefore(run.Relics.begin(), run.Relics.end());
    const std::unordered_set<std::string> cardsBefore(run.Cards.begin(), run.Cards.end());

    eventOutcome = ev.Apply(run, *run.RNG, k);
    eventOutcomeTimer = 0;
    eventOutcomeFlash = 1;
    run.SeenEvents[ev.ID] = true;

    if (saveManager != nullptr) {
        // Compared by identifier: another copy of a card already held is not reported as a
        // discovery.
        for (const std::string& id : run.Relics)
            if (!relicsBefore.contains(id)) saveManager->DiscoverRogueRelic(id);
        for (const std::string& id : run.Cards)
            if (!cardsBefore.contains(id)) saveManager->DiscoverRogueCard(id);
        save::SavedAnomalyEncounter e;
        e.NodeType = -1;
        e.Victory = true;
        e.Act = run.Act;
        e.Archetype = int64_t(run.Archetype);
        // Gains count as no loss: going from 5 lives to 7 records 0. The currency difference keeps
        // its sign, so 100 falling to 60 records -40.
        e.LivesLost = std::max<int64_t>(0, livesBefore - run.Lives);
        e.CurrencyEarned = run.Currency - currencyBefore;
        e.BuildPressure = rogue::HeatBuildPressure(&run);
        e.HeatBefore = heatBefore;
        e.HeatAfter = run.Heat;
        e.HeatDelta = run.Heat - heatBefore;
        e.HeatPeak = run.HeatPeak;
        e.EventID = ev.ID;
        e.EventChoice = k;
        if (k >= 0 && k < int64_t(ev.Choices.size())) e.EventChoiceLabel = ev.Choices[size_t(k)].Label;
        e.Timestamp = clockSeconds();
        saveManager->AppendRogueAnomalyEncounter(e);

        if (ev.IsStory) {
            run.StoryEventShownThisRun = true;
            const int64_t a = int64_t(run.Archetype);
            const int64_t s = saveManager->GetRogueArchetypeStoryStep(a);
            // The step always rises. For an event of step 2, a profile at 1 or 2 moves to 3, and
            // one already at 3 moves to 4. A negative StoryStep just adds one.
            const int64_t next = ev.StoryStep >= 0 && s <= ev.StoryStep ? ev.StoryStep + 1 : s + 1;
            saveManager->SetRogueArchetypeStoryStep(a, next);
        }
    }
    persistRun();
}

void Scene::rerollEvent() {
    if (!runState || runState->EventRerollsLeft < 1 || activeEvent == nullptr || activeEvent->IsStory) return;
    // Marked before the draw, so the selection already receives the rejected event among the seen
    // ones.
    runState->SeenEvents[activeEvent->ID] = true;
    --runState->EventRerollsLeft;
    // May come back null; the reroll is still spent, and updateEvent then returns to the map.
    activeEvent = selectProgressionEvent();
    eventVisibleChoices = visibleEventChoices();
    eventHover = -1;
    eventOutcome.clear();
    eventOutcomeTimer = 0;
    persistRun();
}

void Scene::updateEvent() {
    if (activeEvent == nullptr) {
        state = StateMap;
        return;
    }
    if (eventOutcomeFlash > 0) eventOutcomeFlash = std::max(0.0, eventOutcomeFlash - 1.0 / 30);
    if (!eventOutcome.empty()) {
        eventOutcomeTimer += 1.0 / 60;
        // Each tick adds 1/60, so the outcome stays up for about 60 ticks before a confirm can
        // dismiss it. The press that made the choice therefore cannot also close its result.
        if (eventOutcomeTimer > 1 && confirmOrTap()) {
            activeEvent = nullptr;
            eventOutcome.clear();
            startTransition(StateMap);
            persistRun();
        }
        return;
    }
    // Story events report 0 rerolls whatever the run has left, which also disables the R key
    // below.
    const int64_t rerolls = activeEvent->IsStory || !runState ? 0 : runState->EventRerollsLeft;
    // Input handled by the pointer ends the tick, so a click and a key cannot both act on it.
    if (updateEventPointer(rerolls)) return;
    auto confirmSound = [&] {
        if (audioManager != nullptr) audioManager->PlaySound(soundUIConfirm);
    };
    // Keys 1 to 4 in that order; a number past the visible cards does nothing.
    for (int64_t i = 0; i < 4; ++i) {
        if (!keyPressed(keyCode.digits[size_t(i)])) continue;
        if (i < int64_t(eventVisibleChoices.size())) {
            confirmSound();
            applyEventChoice(eventVisibleChoices[size_t(i)]);
            // One choice per tick: with two digits pressed together, the lower one wins.
            return;
        }
    }
    if (rerolls >= 1 && keyPressed(keyCode.keyR)) {
        rerollEvent();
        eventSelected = -1;
        confirmSound();
    }
}

}  // namespace hw::roguescene
