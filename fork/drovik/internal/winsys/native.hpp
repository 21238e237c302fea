#pragma once

// The arithmetic of the Win32 platform half, kept free of system calls so
// that every build can test it: failure rules of the system calls, window
// styles, aspect-ratio sizing, framebuffer and video-mode matching, icon
// choice, OpenGL version strings and context attributes.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik::winsys::native {

// When a system call counts as failed, from its result word and the thread's
// last-error value read right after it.
enum class FailRule { Z32, ZW, ZN, HR, ONE, ALLONES, ATOM };
bool callFailed(FailRule rule, std::uint64_t result, std::uint32_t lastError);

// The style and extended style a window's attributes give it.
std::uint32_t windowStyle(bool fullscreen, bool decorated, bool resizable, int maxwidth, int maxheight);
std::uint32_t windowExStyle(bool floating);

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Corrects the outer rectangle being sized at edge (a WMSZ_ code) to the
// ratio numer / denom of the content; xoff, yoff are the frame's extent.
void applyAspectRatio(int numer, int denom, int edge, int xoff, int yoff, Rect& area);

// The index of the offered framebuffer closest to the request, none when
// every offer fails a hard requirement.
std::optional<std::size_t> chooseFBConfig(const fbconfig& desired, const std::vector<fbconfig>& offers);

// Sorts by total colour bits, area, width, refresh rate.
void sortVideoModes(std::vector<VidMode>& modes);
// The sorted mode closest to the request in colour, then size, then rate.
std::optional<VidMode> chooseVideoMode(const std::vector<VidMode>& sorted, const VidMode& desired);

// The image whose pixel count is closest to width x height; the first on a tie.
std::size_t chooseImage(const std::vector<Image>& images, int width, int height);

// A character message's code point: a high surrogate waits in pending and
// yields nothing; anything else clears it.
std::optional<char32_t> utf16Char(std::uint16_t& pending, std::uintptr_t wParam);

// The scroll offsets of the wheel messages.
double verticalWheelOffset(std::uintptr_t wParam);
double horizontalWheelOffset(std::uintptr_t wParam);

// The layered-window alpha of an opacity.
std::uint8_t opacityAlpha(float opacity);

// The context version a driver's GL_VERSION string reports. client is the
// requested client API; the result's client becomes OpenGL ES when the
// string says so.
struct glVersion {
    int client = OpenGLAPI, major = 0, minor = 0, revision = 0;
};
hw::Result<glVersion> parseGLVersion(std::string_view text, int requestedClient);

// Whether name is one of the space-separated words of an extension text.
bool extensionInList(std::string_view list, std::string_view name);

// What the WGL driver offers for context creation.
struct wglAbilities {
    bool createContextRobustness = false, contextFlushControl = false, createContextNoError = false;
};
// The 0-terminated attribute pairs of wglCreateContextAttribsARB.
std::vector<int> contextAttribs(const ctxconfig& c, const wglAbilities& abilities);

// The interval handed to the driver: a composited window waits for the
// compositor instead, so the driver's own interval is 0 then.
int driverSwapInterval(bool fullscreen, bool composited, int interval);

}  // namespace drovik::winsys::native
