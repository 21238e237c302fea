// A plain stand-in for the event screen: the category, title and text, one
// line per visible choice with its key, the reroll, and the outcome.

#include <algorithm>

#include "internal/render/shapes/primitives.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace {

constexpr std::array<ui::RGBA, 3> categoryColors = {
    ui::RGBA{0, 255, 100, 255}, ui::RGBA{255, 190, 60, 255}, ui::RGBA{255, 60, 60, 255}};

// Centres on x = 960, the middle of the 1920-wide screen: text 200 wide starts at 860.
void centred(drovik::Image* dst, std::string_view text, double y, double size, ui::RGBA c) {
    ui::DrawVaveText(dst, text, c, 960 - ui::MeasureVaveText(text, size) / 2, y, size, 1.5);
}

}  // namespace

void Scene::drawEvent(drovik::Image* dst) {
    if (activeEvent == nullptr) return;
    const rogue::events::EventDef& ev = *activeEvent;
    // Clamped so that a category outside 0 to 2 still indexes the three-entry colour table.
    const size_t cat = size_t(std::clamp<int64_t>(int64_t(ev.Category), 0, 2));
    const ui::RGBA accent = categoryColors[cat];
    shapes::DrawRect(dst, {10, 15, 25, 220}, 0, 0, 1920, 1080);
    centred(dst, rogue::events::EventCategoryName(ev.Category), 200, 16, accent);
    centred(dst, ev.Title, 240, 24, {180, 100, 255, 255});
    centred(dst, ev.Desc, 290, 16, {255, 255, 255, 255});
    // An outcome replaces the choices and the reroll line; its continue prompt waits until the
    // timer has passed 1.
    if (!eventOutcome.empty()) {
        centred(dst, eventOutcome, 590, 20, accent);
        if (eventOutcomeTimer > 1) centred(dst, "ENTER  CONTINUE", 650, 18, {0, 255, 255, 255});
        return;
    }
    double y = 380;
    for (size_t p = 0; p < eventVisibleChoices.size(); ++p) {
        // The list holds indices into ev.Choices; one out of range is skipped without taking up a
        // row.
        const int64_t k = eventVisibleChoices[p];
        if (k < 0 || k >= int64_t(ev.Choices.size())) continue;
        const rogue::events::EventChoice& c = ev.Choices[size_t(k)];
        // The key shown is the position in the visible list, not the choice's own index: with
        // choices 0 and 2 visible, choice 2 is drawn as [2].
        centred(dst, "[" + std::to_string(p + 1) + "]  " + c.Label, y, 20, accent);
        centred(dst, c.EffectDesc, y + 30, 14, {255, 255, 255, 255});
        y += 80;
    }
    // Story events offer no reroll, and the line disappears once none are left.
    if (!ev.IsStory && runState && runState->EventRerollsLeft >= 1)
        centred(dst, "REROLL (" + std::to_string(runState->EventRerollsLeft) + ") [R]", y + 20, 16, {0, 255, 255, 255});
}

}  // namespace hw::roguescene
