// Run-screen kit frames at 1920x1080, recorded through the whole image
// pipeline onto the recording driver: 512 tooltip entries with the hovered
// one's tooltip, and a deck view of card faces and relic chips. Reports the
// CPU time per frame, its draw calls and allocations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/roguescreens/inventory.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/render/roguescreens/tooltips.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/test_source.hpp"

namespace {

hw::testing::AllocationCounter allocations(false);  // every thread

// Each frame rebuilds the whole hit list and then hovers the next entry in turn, so the figures
// average over tooltips placed all across the screen, including those near its edges.
void BM_TooltipFrame512(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    hw::roguescreens::TooltipHitList list;
    const std::string body = "Bosses take +18% damage. Elite-tier kills mark nearby enemies for three seconds.";
    int n = 0;
    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            // The list is kept between frames; without the reset each frame would add another 512
            // entries to it.
            list.Reset();
            // 32 columns by 16 rows of 50 px boxes, 60 px apart. The last entry, 511, sits at x
            // 1860, y 900.
            for (int i = 0; i < 512; ++i)
                list.Add("card:overture_elite_hunt", (i % 32) * 60, (i / 32) * 60, 50, 50, "Elite Hunt", body,
                         "OVERTURE DECK", {255, 190, 60, 255});
            // The centre of entry n's box: n = 33 gives 85, 85, inside the box at 60, 60. The row
            // wraps at 16, so n = 512 is back on entry 0.
            const double cx = 25 + (n % 32) * 60, cy = 25 + ((n / 32) % 16) * 60;
            hw::roguescreens::DrawHoverTooltip(screen.get(), nullptr, list, cx, cy, 0, 0, 1920, 1080,
                                               hw::roguescreens::ScreenClass::Desktop);
        });
        ++n;
    };
    // More than the 512 positions, so the pointer has been through the full cycle before anything
    // is measured.
    for (int i = 0; i < 600; i++) frame();  // every tooltip placement once
    // Measured frames start from the first entry again.
    n = 0;
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_TooltipFrame512)->Unit(benchmark::kMicrosecond);

// Twelve card faces in two rows with four relic chips below them, the same picture every frame.
void BM_DeckViewFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    const auto cards = hw::rogue::AllCards();
    const auto relics = hw::rogue::AllRelics();
    // The inventory prepares the type and tag lines once, in its cache.
    std::vector<std::string> types, tags;
    // Uses the same i * 7 index as the drawing loop below; the two must change together, or a card
    // would be drawn with another card's lines.
    for (int i = 0; i < 12; ++i) {
        types.push_back(hw::roguescreens::rogueCardTypeLabel(&cards[size_t(i * 7) % cards.size()]));
        tags.push_back(hw::roguescreens::rogueCardTagLine(&cards[size_t(i * 7) % cards.size()]));
    }
    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            // Six cards to a row: card 7 is at x 320, y 430. The second row ends at y 820, which
            // leaves 30 px above the relic chips at 850. Only the fourth card is drawn with its
            // first flag set.
            for (int i = 0; i < 12; ++i)
                hw::roguescreens::drawPhysicalRogueDeckCardPresented(
                    screen.get(), &cards[size_t(i * 7) % cards.size()], types[size_t(i)], tags[size_t(i)], i == 3,
                    false, 20 + (i % 6) * 300, 20 + (i / 6) * 410, 278.67, 390, 18, 1);
            for (int i = 0; i < 4; ++i)
                hw::roguescreens::drawRogueRelicChipCard(screen.get(), &relics[size_t(i * 11) % relics.size()], "",
                                                         "", false, 20 + i * 360, 850, 340, 200, 18, 1);
        });
    };
    for (int i = 0; i < 8; i++) frame();
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_DeckViewFrame)->Unit(benchmark::kMicrosecond);

// The inventory overlay of a run with 12 cards, 6 towers with skills and
// 8 relics, scrolled half way, the pointer over a card.
void BM_InventoryFrame(benchmark::State& state) {
    auto& g = hw::bench::RecordingDriver();
    auto screen = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    // Installed before the run is created and before the catalogues are read.
    hw::rogue::testing::InstallSeededSource();
    hw::rogue::RunState run = hw::rogue::NewRunState(7, hw::rogue::ArchetypeID::CRESCENDO);
    const auto cards = hw::rogue::AllCards();
    // Steps of 7 through the catalogue, wrapping at its end, pick a spread of cards that is the
    // same on every run.
    for (size_t i = 0; i < 12; ++i) run.Cards.emplace_back(cards[(i * 7) % cards.size()].ID);
    for (const char* t : {"pulse", "beam", "sniper", "slowing", "splash", "sentinel"}) run.AddTower(t);
    run.Skills["pulse"] = {"pulse_dmg_1", "pulse_spd_1", "pulse_util_1"};
    const auto relics = hw::rogue::AllRelics();
    for (size_t i = 0; i < 8; ++i) run.Relics.emplace_back(relics[(i * 5) % relics.size()].ID);
    auto cache = std::make_unique<hw::roguescreens::inventoryPresentationCache>();
    // Refreshed once the run has all its cards, towers, skills and relics, and outside the frame,
    // so the measured time covers drawing from a prepared cache.
    hw::roguescreens::refreshInventoryPresentation(*cache, &run, 1, 3, 1);
    // The hit list and the clip view are handed to every frame, so storage they have grown can be
    // reused.
    hw::roguescreens::TooltipHitList hits;
    hw::roguescreens::ClipView clip;
    // Half of the furthest scroll. It is computed from the cache, so it has to come after the
    // refresh.
    const double scroll = hw::roguescreens::inventoryMaxScroll(*cache, run) / 2;
    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            hw::roguescreens::drawInventory(screen.get(), *cache, run, hits, clip, {scroll, 700, 500, false, 1.5});
        });
    };
    // Eight frames settle first-use work before the measurement.
    for (int i = 0; i < 8; i++) frame();
    hw::bench::MeasureFrames(state, g, allocations, frame);
}
BENCHMARK(BM_InventoryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
