/*
 * Runs a game by putting an adapter between the game's callbacks and the ui engine, and forwards
 * the public switches to that engine. The engine is built on first use by engine(), which takes
 * the pipeline and driver creator installed by then. During a run the engine calls the adapter to
 * lay out, update and draw; the game draws into an offscreen view, which is then scaled onto the
 * screen image. Images come from an installed RunImages or, without one, from null versions that
 * let the engine run without drawing.
 */
#include "fork/drovik/run.hpp"

#include <atomic>
#include <cmath>
#include <mutex>

#include "fork/drovik/image.hpp"
#include "fork/drovik/inpututil/inpututil.hpp"
#include "fork/drovik/internal/clock/clock.hpp"
#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/panic.hpp"

namespace drovik {

// Set by SetWindowPosition: the start-up centring then leaves the window where
// the program put it.
std::atomic<bool> windowPositionSetExplicitly{false};

namespace {

// Set when a run ends for whatever reason and not cleared by a later run.
std::atomic<bool> runEnded{false};
// Holds the transparency of the latest run, which a run with null options takes over.
std::atomic<bool> screenTransparent{false};
// Borrowed, not owned: the installed object must outlive its use. It is looked up on each images()
// call.
RunImages* installedImages = nullptr;
// Read once, when the engine is built, as is the creator below. Setting either after the first
// engine() call has no effect on that engine.
ui::FramePipeline* installedPipeline = nullptr;
ui::DriverCreatorFactory installedCreator;

// Images with no device behind them: the engine runs, nothing is drawn.
class nullRunImage final : public RunImage {
public:
    nullRunImage(int w, int h) : img(w, h) {}
    ui::Image* UI() override { return &img; }
    // There is no public image here, so callers have to test for null before drawing.
    Image* Public() override { return nullptr; }
    int Width() const override { return img.w; }
    int Height() const override { return img.h; }
    void Deallocate() override { img.Deallocate(); }
    bool IsDisposed() const override { return img.disposed; }
    ui::NullImage img;
};

class nullRunImages final : public RunImages {
public:
    std::unique_ptr<RunImage> NewImage(int w, int h, int) override { return std::make_unique<nullRunImage>(w, h); }
    RunImage* SubImageInto(std::unique_ptr<RunImage>& view, RunImage&, int w, int h) override {
        // An existing view is resized in place, so pointers to it stay valid. Ownership stays with
        // the caller's unique_ptr.
        if (!view) {
            view = std::make_unique<nullRunImage>(w, h);
        } else {
            // The cast holds because the views this class is handed back are the ones it made
            // itself.
            auto* v = static_cast<nullRunImage*>(view.get());
            v->img.w = w;
            v->img.h = h;
        }
        return view.get();
    }
    void ClearRect(RunImage&, int, int, int, int) override {}
    void DrawFinal(RunImage&, RunImage&, double, double, double, int, bool) override {}
};

RunImages& images() {
    static nullRunImages none;
    return installedImages != nullptr ? *installedImages : none;
}

// Builds the engine once, in its start-up order.
ui::UserInterface& engine() {
    // A function-local static makes the first caller build the engine while other threads wait.
    // Nothing called in here may call engine() again, since re-entering a static's initialisation
    // is undefined.
    static ui::UserInterface* u = [] {
        gamepaddb::LoadEmbedded();
        inpututil::Install();
        ui::Dependencies d;
        d.pipeline = installedPipeline;
        d.driverCreator = installedCreator;
        // The dependencies have to be in place before ui::Get hands out the interface.
        ui::SetDefaultDependencies(d);
        return &ui::Get();
    }();
    return *u;
}

void initializeWindowPositionIfNeeded(int w, int h) {
    // A position the program chose stands; only an unplaced window is centred.
    if (windowPositionSetExplicitly.load()) return;
    auto& u = engine();
    ui::Monitor* m = u.GetMonitor();
    if (m == nullptr) return;
    // Monitor bounds are divided by the content scale to match the window size's units: 1920x1080
    // at scale 1.5 counts as 1280x720.
    double s = m->contentScale;
    auto mw = static_cast<std::int64_t>((m->maxX - m->minX) / s);
    auto mh = static_cast<std::int64_t>((m->maxY - m->minY) / s);
    // Centred across, but a third of the free height from the top. A 640x480 window on 1280x720
    // goes to x = (1280 - 640) / 2 = 320 and y = (720 - 480) / 3 = 80.
    u.GetWindow().SetPosition(static_cast<int>((mw - w) / 2), static_cast<int>((mh - h) / 3));
}

// Presents a game to the engine as a ui::Game and owns the images it draws through. Optional
// abilities are looked up once by dynamic_cast at construction; a null pointer means the game
// lacks that one. The game and the image factory are held by reference and must outlive the
// adapter.
class gameForUI final : public ui::Game {
public:
    gameForUI(drovik::Game& g, RunImages& imgs, bool transparent)
        : game(g),
          layoutF(dynamic_cast<LayoutFer*>(&g)),
          finalDrawer(dynamic_cast<FinalScreenDrawer*>(&g)),
          offscreenCapacity(dynamic_cast<OffscreenCapacityProvider*>(&g)),
          pictureDemand(dynamic_cast<PictureDemand*>(&g)),
          imgs(imgs),
          transparent(transparent) {}

    void DrawFinalScreen(double scale, double ox, double oy) override {
        // Until both images have been created there is nothing to show.
        if (!screen || offscreen == nullptr) return;
        GeoM geoM;
        geoM.Scale(scale, scale);
        geoM.Translate(ox, oy);
        // The game's own drawer comes first. If the screen has no public image it is not called,
        // and no other path draws in its place.
        if (finalDrawer != nullptr) {
            if (Image* s = screen->Public(); s != nullptr) finalDrawer->DrawFinalScreen(*s, offscreen->Public(), geoM);
            return;
        }
        if (offscreenCapacity != nullptr) {
            // The root's views are drawn with mipmaps off.
            DrawImageOptions o;
            // Only the filter chosen here is used; the scale and offsets go to DrawFinal as plain
            // numbers.
            detail::setFinalScreenDrawOptions(o, geoM);
            imgs.DrawFinal(*screen, *offscreen, scale, ox, oy, o.Filter == FilterLinear ? 1 : 0, false);
            return;
        }
        if (Image* s = screen->Public(); s != nullptr) DefaultDrawFinalScreen(*s, offscreen->Public(), geoM);
    }

    hw::Result<void> DrawOffscreen() override {
        // The game may be handed null, as happens with the null images.
        game.Draw(offscreen != nullptr ? offscreen->Public() : nullptr);
        // The dump comes after Draw so that it sees the finished picture.
        if (offscreen != nullptr) return imgs.DumpScreenshot(*offscreen, transparent);
        return hw::Ok();
    }

    std::pair<double, double> Layout(double w, double h) override {
        if (layoutF != nullptr) return layoutF->LayoutF(w, h);
        // Sizes are raised to at least 1 and then cut to whole numbers, so 0.4 becomes 1 and 800.7
        // becomes 800. A game with LayoutF gets the unrounded values instead.
        auto [lw, lh] = game.Layout(static_cast<int>(std::max(w, 1.0)), static_cast<int>(std::max(h, 1.0)));
        return {static_cast<double>(lw), static_cast<double>(lh)};
    }

    // Returns a view of the wanted size cut from the root image. With a capacity the root may be
    // larger than the view, so a resize within it only recuts the view: with capacity 1920x1080,
    // going from 1280x720 to 1600x900 keeps the root. Without one, the root must match the size
    // exactly and is replaced on each change.
    ui::Image* NewOffscreenImage(int width, int height) override {
        int nw = width, nh = height;
        if (offscreenCapacity != nullptr) {
            auto [cw, ch] = offscreenCapacity->OffscreenCapacity();
            nw = std::max(nw, cw);
            nh = std::max(nh, ch);
        }
        bool keep = false;
        if (root) {
            if (root->IsDisposed()) hw::panicf("drovik: the image is already disposed");
            keep = root->Width() >= nw && root->Height() >= nh &&
                   (offscreenCapacity != nullptr || (root->Width() == width && root->Height() == height));
        }
        if (!keep) {
            // With a capacity the root never shrinks on either axis: a 1920x1080 root asked for
            // 1280x1200 becomes 1920x1200.
            if (root && offscreenCapacity != nullptr) {
                nw = std::max(nw, root->Width());
                nh = std::max(nh, root->Height());
            }
            if (root) root->Deallocate();
            root = imgs.NewImage(nw, nh, 2);
            imgs.ClearRect(*root, 0, 0, nw, nh);
            // The loop clears the view before every frame's draw; its own
            // clears here and below come before any draw is dropped.
            if (root->Public() != nullptr) root->Public()->SetRedrawnEveryFrame(true);
            // A fresh root is clear everywhere; the old view went with the old root.
            view.reset();
            // It pointed at the view just destroyed. Null also skips the edge clearing below,
            // which a fresh root does not need.
            offscreen = nullptr;
        }
        // Only a one-pixel border outside the new view is cleared. For 1280x720 in a 1920x1080
        // root that is column 1280, 721 pixels high, and row 720, 1281 pixels wide, so the corner
        // is covered; min keeps both inside the root.
        if (offscreen != nullptr && (offscreen->Width() != width || offscreen->Height() != height)) {
            // Linear filtering at the view's edges must not pick up stale pixels.
            if (width < root->Width()) imgs.ClearRect(*root, width, 0, 1, std::min(root->Height(), height + 1));
            if (height < root->Height()) imgs.ClearRect(*root, 0, height, std::min(root->Width(), width + 1), 1);
        }
        offscreen = imgs.SubImageInto(view, *root, width, height);
        return offscreen->UI();
    }

    ui::Image* NewScreenImage(int width, int height) override {
        // The device memory is released before its replacement is allocated. Pointers from an
        // earlier call die with the old image.
        if (screen) screen->Deallocate();
        screen = imgs.NewImage(width, height, 1);
        return screen->UI();
    }

    bool PictureWanted() override { return pictureDemand != nullptr && pictureDemand->PictureWanted(); }

    bool OffscreenCapacityChanged() override {
        if (offscreenCapacity == nullptr || !root) return false;
        if (root->IsDisposed()) hw::panicf("drovik: the image is already disposed");
        auto [cw, ch] = offscreenCapacity->OffscreenCapacity();
        // Only growth counts: for a 1920x1080 root, a capacity of 1280x720 is no change but
        // 1920x1200 is.
        return root->Width() < cw || root->Height() < ch;
    }

    hw::Result<void> Update() override {
        // An error from the game, including the one that asks for termination, goes straight back
        // and skips the screenshot key.
        if (auto r = game.Update(); !r) return r;
        return imgs.UpdateScreenshotKey();
    }

    void UpdateInputState(const std::function<void(ui::InputState&)>& fill) override {
        inputstate::Get().Update(fill);
    }

    RunImage* rootForTesting() { return root.get(); }

private:
    drovik::Game& game;
    LayoutFer* layoutF;
    FinalScreenDrawer* finalDrawer;
    OffscreenCapacityProvider* offscreenCapacity;
    PictureDemand* pictureDemand;
    RunImages& imgs;
    bool transparent;
    // root owns the pixels, view is the part of it in use, and screen is the separate target of
    // the final draw.
    std::unique_ptr<RunImage> root, view, screen;
    // Not owned: it is what SubImageInto returned for view, and must be reset whenever view is.
    RunImage* offscreen = nullptr;
};

}  // namespace

hw::Error Termination() { return ui::Termination(); }
bool IsTermination(const hw::Error& e) { return ui::IsTermination(e); }

void SetRunImages(RunImages* i) { installedImages = i; }
void SetFramePipeline(ui::FramePipeline* p) { installedPipeline = p; }
void SetGraphicsDriverCreator(ui::DriverCreatorFactory f) { installedCreator = std::move(f); }

namespace detail {

ui::RunOptions toUIRunOptions(RunGameOptions* o) {
    ui::RunOptions r;
    if (o == nullptr) {
        r.ScreenTransparent = screenTransparent.load();
        r.ColorSpace = 1;
        r.X11ClassName = "Drovikcore-Application";
        r.X11InstanceName = "drovikcore-application";
        return r;
    }
    // The default names are written into the caller's own options, so they are still there after
    // the call.
    if (o->X11ClassName.empty()) o->X11ClassName = "Drovikcore-Application";
    if (o->X11InstanceName.empty()) o->X11InstanceName = "drovikcore-application";
    r.GraphicsLibrary = o->GraphicsLibrary;
    r.InitUnfocused = o->InitUnfocused;
    r.ScreenTransparent = o->ScreenTransparent;
    r.SkipTaskbar = o->SkipTaskbar;
    r.SingleThread = o->SingleThread;
    r.DisableHiDPI = o->DisableHiDPI;
    r.MaxFramesPerSecond = o->MaxFramesPerSecond;
    r.DrawOnDemand = o->DrawOnDemand;
    // 0 counts as unset and becomes 1, the same value that null options give.
    r.ColorSpace = o->ColorSpace == 0 ? 1 : o->ColorSpace;
    r.HDR = o->HDR;
    r.ApplePressAndHoldEnabled = o->ApplePressAndHoldEnabled;
    r.X11ClassName = o->X11ClassName;
    r.X11InstanceName = o->X11InstanceName;
    r.ProgramCachePath = o->ProgramCachePath;
    return r;
}

void setFinalScreenDrawOptions(DrawImageOptions& o, const GeoM& geoM) {
    o.GeoM = geoM;
    const double a = geoM.Element(0, 0);
    // A whole-number scale such as 2 keeps pixels sharp with nearest filtering, while 1.5 or 0.5
    // needs linear. Only the horizontal scale is examined, which is enough where both axes are
    // scaled alike.
    o.Filter = a != std::floor(a) ? FilterLinear : FilterNearest;
}

std::unique_ptr<ui::Game> newGameForUI(Game& game, RunImages& imgs, bool transparent) {
    return std::make_unique<gameForUI>(game, imgs, transparent);
}

}  // namespace detail

hw::Result<void> RunGameWithOptions(Game& game, RunGameOptions* options) {
    // Marks the end from a destructor, so an error return or an exception counts too. Being
    // declared first, it is destroyed last, after the adapter and its images are gone.
    struct EndMark {
        ~EndMark() { runEnded.store(true); }
    } mark;
    auto& u = engine();
    auto [w, h] = u.GetWindow().Size();
    // Placement comes before Run so that the window opens where it belongs.
    initializeWindowPositionIfNeeded(w, h);
    ui::RunOptions opts = detail::toUIRunOptions(options);
    screenTransparent.store(opts.ScreenTransparent);
    gameForUI adaptor(game, images(), opts.ScreenTransparent);
    auto r = u.Run(adaptor, opts);
    // A requested termination is a normal end and is reported as success; other errors reach the
    // caller.
    if (r || IsTermination(r.error())) return hw::Ok();
    return r;
}

void DefaultDrawFinalScreen(FinalScreen& screen, Image* offscreen, const GeoM& geoM) {
    DrawImageOptions o;
    detail::setFinalScreenDrawOptions(o, geoM);
    screen.DrawImage(offscreen, &o);
}

void SetVsyncEnabled(bool enabled) {
    engine().SetFPSMode(enabled ? ui::FPSModeVsyncOn : ui::FPSModeVsyncOffMaximum);
}

// Every mode other than plain vsync reads as off.
bool IsVsyncEnabled() { return engine().FPSMode() == ui::FPSModeVsyncOn; }

void SetLowLatency(bool enabled) { engine().SetLowLatency(enabled); }

// A driver without HDR output has nothing to switch: no error.
hw::Result<void> SetHDREnabled(bool enabled) { return engine().SetHDREnabled(enabled); }

bool MetalFXSpatialAvailable() { return engine().MetalFXSpatialAvailable(); }

void ReleaseMetalFXResources() { engine().ReleaseMetalFXResources(); }

// Goes to the image factory and not the engine, so it does not cause the engine to be built.
void RequestGraphicsMemoryTrim() { images().TrimGraphicsMemory(); }

double ActualFPS() { return clock::ActualFPS(); }
double ActualTPS() { return clock::ActualTPS(); }
std::pair<std::uint64_t, std::uint64_t> DrawCallStats() { return engine().DrawCallStats(); }
bool RunEnded() { return runEnded.load(); }

// Lets other sources of this namespace, such as the key functions, reach engine(), which is local
// to this one.
ui::UserInterface& engineForRootPackage() { return engine(); }

}  // namespace drovik
