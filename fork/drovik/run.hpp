#pragma once

// The engine's front door: RunGameWithOptions drives the game on the
// engine's threads until it ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fork/drovik/geom.hpp"
#include "fork/drovik/internal/ui/ui.hpp"
#include "fork/drovik/termination.hpp"
#include "internal/core/error.hpp"

namespace drovik {

class Image;  // the engine's drawable image (the draw pipeline)

class Game {
public:
    virtual ~Game() = default;
    virtual void Draw(Image* screen) = 0;
    virtual std::pair<int, int> Layout(int outsideWidth, int outsideHeight) = 0;
    virtual hw::Result<void> Update() = 0;
};

class FinalScreen;

// Optional abilities of a Game, found by dynamic_cast.
class LayoutFer {
public:
    virtual ~LayoutFer() = default;
    virtual std::pair<double, double> LayoutF(double outsideWidth, double outsideHeight) = 0;
};
// Draws the off-screen image onto the window's screen itself, given the
// transform the engine would use.
class FinalScreenDrawer {
public:
    virtual ~FinalScreenDrawer() = default;
    virtual void DrawFinalScreen(FinalScreen& screen, Image* offscreen, const GeoM& geoM) = 0;
};
class OffscreenCapacityProvider {
public:
    virtual ~OffscreenCapacityProvider() = default;
    virtual std::pair<int, int> OffscreenCapacity() = 0;
};
// Asked before each frame's draw when the run draws on demand: true when the
// coming frame must be a real picture.
class PictureDemand {
public:
    virtual ~PictureDemand() = default;
    virtual bool PictureWanted() = 0;
};

using GraphicsLibrary = ui::GraphicsLibrary;

struct RunGameOptions {
    drovik::GraphicsLibrary GraphicsLibrary = 0;
    bool InitUnfocused = false;
    bool ScreenTransparent = false;
    bool SkipTaskbar = false;
    bool SingleThread = false;
    bool DisableHiDPI = false;
    int ColorSpace = 0;
    bool HDR = false;
    bool ApplePressAndHoldEnabled = false;
    std::string X11ClassName, X11InstanceName;
    // At most this many presents a second whatever the vertical sync (0: no
    // cap); ticks still run at their rate, several to a frame.
    int MaxFramesPerSecond = 0;
    // Every frame's logic runs, but a picture is drawn and presented only
    // when the game asks for one (PictureDemand) and after a size change;
    // for automated runs that look at few pictures.
    bool DrawOnDemand = false;
    // Where OpenGL keeps its compiled programs between runs: unset for the
    // user's cache folder, empty for no cache.
    std::optional<std::string> ProgramCachePath;
};

// One image of the draw pipeline as the run entry handles it.
class RunImage {
public:
    virtual ~RunImage() = default;
    virtual ui::Image* UI() = 0;
    virtual Image* Public() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Deallocate() = 0;
    virtual bool IsDisposed() const = 0;
};

// What the run entry needs of the draw pipeline's images; the wiring installs the real one.
class RunImages {
public:
    virtual ~RunImages() = default;
    // kind 1: the window's screen; 2: an image kept apart from the shared atlas.
    virtual std::unique_ptr<RunImage> NewImage(int width, int height, int kind) = 0;
    // Points the caller's view record at (0, 0)-(w, h) of root, reusing it.
    virtual RunImage* SubImageInto(std::unique_ptr<RunImage>& view, RunImage& root, int width, int height) = 0;
    // Fills a rectangle of the image with transparent black.
    virtual void ClearRect(RunImage& image, int x, int y, int width, int height) = 0;
    // Draws src onto dst scaled, then translated; filter 0 nearest, 1 linear.
    virtual void DrawFinal(RunImage& dst, RunImage& src, double scale, double tx, double ty, int filter,
                           bool mipmaps) = 0;
    // The screenshot key step after each update, and the writer after each draw.
    virtual hw::Result<void> UpdateScreenshotKey() { return hw::Ok(); }
    virtual hw::Result<void> DumpScreenshot(RunImage&, bool) { return hw::Ok(); }
    // Empties the vertex pools, trims the command queue and runs the graphics-memory trim hooks.
    virtual void TrimGraphicsMemory() {}
};

// What the wiring hands in before the run: the images, the frame pipeline and the driver creator.
void SetRunImages(RunImages* images);
void SetFramePipeline(ui::FramePipeline* pipeline);
void SetGraphicsDriverCreator(ui::DriverCreatorFactory factory);

// Runs the game until it ends; absent for a normal end (Termination included).
hw::Result<void> RunGameWithOptions(Game& game, RunGameOptions* options);
inline hw::Result<void> RunGame(Game& game) { return RunGameWithOptions(game, nullptr); }

// The engine's own final-screen drawing: the off-screen image onto the screen
// with the transform, filtered linearly unless it scales by a whole number.
void DefaultDrawFinalScreen(FinalScreen& screen, Image* offscreen, const GeoM& geoM);

void SetVsyncEnabled(bool enabled);
bool IsVsyncEnabled();
void SetLowLatency(bool enabled);
// Switches HDR output where the graphics driver offers it.
hw::Result<void> SetHDREnabled(bool enabled);
// The spatial upscaler, where the graphics driver offers one (none on Windows).
bool MetalFXSpatialAvailable();
void ReleaseMetalFXResources();
void RequestGraphicsMemoryTrim();
double ActualFPS();
double ActualTPS();
// The driver's running totals of draw calls issued and batched; 0, 0 where it counts none.
std::pair<std::uint64_t, std::uint64_t> DrawCallStats();
// Whether RunGameWithOptions has returned.
bool RunEnded();

struct DrawImageOptions;

namespace detail {
ui::RunOptions toUIRunOptions(RunGameOptions* options);
// The final-screen options: the transform, and the filter its horizontal scale calls for.
void setFinalScreenDrawOptions(DrawImageOptions& options, const GeoM& geoM);
// The run entry's adaptor, exposed for tests.
std::unique_ptr<ui::Game> newGameForUI(Game& game, RunImages& images, bool transparent);
}  // namespace detail

}  // namespace drovik
