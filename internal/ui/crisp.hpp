#pragma once

// The crisp UI layer: readable text and icons drawn into the scene image
// during a frame are queued and drawn after post-processing, either replayed
// onto the final image or composited from a layer image in 64-pixel tiles.
// Also the frame text arena: strings formatted during a frame live there
// until the next frame begins.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "fork/drovik/image.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::ui {

// A string that lies in the frame text arena, in the caller's storage, or
// (when the arena had no room) in storage of its own.
class FrameText {
public:
    FrameText() = default;
    explicit FrameText(std::string_view v) : view(v) {}
    explicit FrameText(std::string s) : owned(std::move(s)), heap(true) {}
    std::string_view View() const { return heap ? std::string_view(owned) : view; }
    operator std::string_view() const { return View(); }  // NOLINT: used like a string
    bool operator==(std::string_view s) const { return View() == s; }

private:
    std::string_view view;
    std::string owned;
    bool heap = false;
};

inline constexpr size_t frameArenaBytes = 262144;
inline constexpr size_t frameLinePoolSlots = 8192;
inline constexpr size_t crispQueueCapacity = 2048;
inline constexpr int crispTileSize = 64;

FrameText FrameString(std::string_view bytes);
FrameText frameStringJoin(std::string_view a, std::string_view b);
bool isFrameString(std::string_view s);
bool crispFrameOpen();
// The free slots of the frame's wrapped-line pool, and taking n of them.
std::span<std::string_view> frameLinePoolFree();
void frameLinePoolTake(size_t n);  // n beyond the free count marks the pool full

// ---- Frame protocol (the host, once per drawn frame) ----

void BeginCrispUIFrame(drovik::Image* target, drovik::Image* layer);
// Returns the regions to composite and whether to replay the queue.
std::pair<std::span<const drovik::Rectangle>, bool> FinishCrispUIFrameForDirectReplay(bool allowDirectReplay);
std::span<const drovik::Rectangle> FinishCrispUIFrameRegions();
void ReplayCrispUICommands(drovik::Image* dst);
void CompositeCrispUIRegions(drovik::Image* dst, drovik::Image* layer, std::span<const drovik::Rectangle> regions,
                             const drovik::DrawImageOptions* opts);
void PrepareCrispUIResources(drovik::Image* layer);

// ---- Queueing (false: not queued, the caller draws at once) ----

bool queueReadableUIText(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size);
bool queueReadableUITextGradient(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                                 RGBA b);
bool queueReadableVaveText(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                           double thickness);
bool queueReadableVaveTextScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y,
                                 double size, double visualScale, double thickness);
bool queueReadableVaveTextGradient(drovik::Image* dst, std::string_view text, RGBA c, double x, double y,
                                   double size, double thickness, RGBA b);
void DrawReadableImage(drovik::Image* dst, drovik::Image* img, const drovik::DrawImageOptions* opts);

// ---- Flushing queued text under opaque panels ----

struct ReadableRect {
    double X = 0, Y = 0, W = 0, H = 0;
};
void FlushReadableLayer(drovik::Image* dst);
void FlushReadableRegions(drovik::Image* dst, std::span<const ReadableRect> rects);
void FlushReadableRegion(drovik::Image* dst, double x, double y, double w, double h);

// ---- Package-internal, exposed for tests ----

size_t crispQueueLength();
// Merges runs of set tiles into rectangles (row runs, then equal-width stacks).
void appendCrispUITileRegions(std::vector<drovik::Rectangle>& out, std::span<const uint8_t> tiles, int cols,
                              int rows, drovik::Rectangle origin);

}  // namespace hw::ui
