/*
 * Turns a requested graphics library, or the environment when the request is automatic, into a
 * driver made by the given creator, and implements a creator and a frame pipeline that need no
 * device. Failures to get a driver travel back as error Results, while calling the pipeline out of
 * order panics. A frame runs from BeginFrame to EndFrame, and SwapBuffers or EndUnseenFrame may
 * come only outside that span; one flag, inFrame, tracks this.
 */
#include "fork/drovik/internal/ui/graphics.hpp"

#include <cstdlib>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

// The type is a plain int, so values outside the constants can arrive; they are printed as
// numbers, 9 giving "GraphicsLibrary(9)".
std::string GraphicsLibraryString(GraphicsLibrary g) {
    switch (g) {
        case GraphicsLibraryAuto: return "Auto";
        case GraphicsLibraryUnknown: return "Unknown";
        case GraphicsLibraryOpenGL: return "OpenGL";
        case GraphicsLibraryDirectX: return "DirectX";
        case GraphicsLibraryMetal: return "Metal";
        case GraphicsLibraryPlayStation5: return "PlayStation 5";
        default: return hw::Sprintf("GraphicsLibrary(%d)", g);
    }
}

hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> newGraphicsDriver(
    GraphicsDriverCreator& creator, GraphicsLibrary library) {
    // The variables count only for an automatic request; an explicit library ignores them. If the
    // first is unset or empty the second is read, and names must match exactly in lower case, so
    // "OpenGL" is an error and not a fallback to automatic.
    if (library == GraphicsLibraryAuto) {
        const char* env = std::getenv("DROVIKCORE_GRAPHICS_LIBRARY");
        if (env == nullptr || *env == '\0') env = std::getenv("DROVIK_GRAPHICS_LIBRARY");
        std::string v = env != nullptr ? env : "";
        if (v.empty() || v == "auto") library = GraphicsLibraryAuto;
        else if (v == "opengl") library = GraphicsLibraryOpenGL;
        else if (v == "directx") library = GraphicsLibraryDirectX;
        else if (v == "metal") library = GraphicsLibraryMetal;
        else if (v == "playstation5") library = GraphicsLibraryPlayStation5;
        else
            return hw::Fail(hw::Errorf("ui: an unsupported graphics library is specified by the environment variable: %s",
                                       v));
    }
    using Pair = std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>;
    // Pairs the driver with the library that was asked for, since only newAuto reports a choice of
    // its own.
    auto one = [](hw::Result<std::shared_ptr<GraphicsDriver>> r, GraphicsLibrary lib) -> hw::Result<Pair> {
        if (!r) return hw::Fail(r.error());
        return Pair{*r, lib};
    };
    switch (library) {
        case GraphicsLibraryAuto: {
            auto r = creator.newAuto();
            if (!r) return hw::Fail(r.error());
            // A creator may succeed with a null driver; turning that into an error keeps an
            // automatic choice from handing the caller an empty pointer.
            if (!r->first) return hw::Fail(hw::Error("ui: no graphics library is available"));
            return r;
        }
        case GraphicsLibraryOpenGL: return one(creator.newOpenGL(), library);
        case GraphicsLibraryDirectX: return one(creator.newDirectX(), library);
        case GraphicsLibraryMetal: return one(creator.newMetal(), library);
        case GraphicsLibraryPlayStation5: return one(creator.newPlayStation5(), library);
        default: return hw::Fail(hw::Errorf("ui: an unsupported graphics library is specified: %d", library));
    }
}

hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> NullDriverCreator::newAuto() {
    auto d = newOpenGL();
    if (!d) return hw::Fail(d.error());
    return std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>{*d, GraphicsLibraryOpenGL};
}

hw::Result<std::shared_ptr<GraphicsDriver>> NullDriverCreator::newDirectX() {
    // Both paths fail; the flag only selects which reason is reported.
    if (transparent) return hw::Fail(hw::Error("ui: DirectX is not available with a transparent window"));
    return hw::Fail(hw::Error("ui: DirectX is not available on this platform"));
}

hw::Result<std::shared_ptr<GraphicsDriver>> NullDriverCreator::newMetal() {
    return hw::Fail(hw::Error("ui: Metal is not supported in this environment"));
}

hw::Result<std::shared_ptr<GraphicsDriver>> NullDriverCreator::newOpenGL() {
    return std::shared_ptr<GraphicsDriver>(std::make_shared<NullGraphicsDriver>());
}

hw::Result<std::shared_ptr<GraphicsDriver>> NullDriverCreator::newPlayStation5() {
    return hw::Fail(hw::Error("ui: PlayStation 5 is not supported in this environment"));
}

hw::Result<void> NullFramePipeline::BeginFrame(GraphicsDriver&) {
    if (inFrame) hw::panicf("atlas: inFrame must be false in BeginFrame");
    inFrame = true;
    return hw::Ok();
}

hw::Result<void> NullFramePipeline::EndFrame(GraphicsDriver&) {
    if (!inFrame) hw::panicf("atlas: inFrame must be true in EndFrame");
    inFrame = false;
    frames++;
    return hw::Ok();
}

hw::Result<void> NullFramePipeline::SwapBuffers(GraphicsDriver&) {
    if (inFrame) hw::panicf("atlas: inFrame must be false in SwapBuffer");
    // The empty call still passes through whichever thread SetRenderThread installed, or the no-op
    // thread if there is none, so a present involves the render thread even though nothing is
    // drawn.
    RenderThread()->Call([] {});
    presents++;
    return hw::Ok();
}

hw::Result<void> NullFramePipeline::EndUnseenFrame(GraphicsDriver&) {
    if (inFrame) hw::panicf("atlas: inFrame must be false in EndFrameWithoutPresent");
    unseen++;
    return hw::Ok();
}

void NullFramePipeline::SetVsyncEnabled(bool enabled, GraphicsDriver& driver) {
    // Capturing by reference relies on Call returning only after the lambda has run. The driver's
    // Result is dropped because this method returns void.
    RenderThread()->Call([&] { (void)driver.SetVsyncEnabled(enabled); });
}

}  // namespace drovik::ui
