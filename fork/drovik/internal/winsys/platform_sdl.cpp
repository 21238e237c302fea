// The Linux platform half of the port, over SDL2.

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>
#endif

#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"

namespace drovik::winsys::platform {
namespace {

// Native state behind one portable Window, reached through w->platform. createWindow allocates it
// and stores it there before either handle is filled in, so window or gl can still be null when
// destroyWindow releases it. handle updates the cursor position and hover flag from events, and
// the getters report those stored values without asking SDL.
struct sdlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // Off the content area until the pointer is first seen over the window: a
    // window opened away from the pointer must not hover its top-left corner.
    double cursorX = -1, cursorY = -1;
    bool hovered = false;
    int winX = 0, winY = 0, winW = 0, winH = 0;  // windowed geometry kept while fullscreen
};

// Event type reserved by init for postEmptyEvent. handle has no case for it, so its only effect is
// to end a wait.
Uint32 emptyEvent = 0;
// Paths gathered between SDL_DROPBEGIN and SDL_DROPCOMPLETE, so that a drop of several files
// reaches the callback as one list.
std::vector<std::string> pendingDrop;
bool dropping = false;

// SDL_GetError holds only the latest message, so this must be called straight after the failing
// call, before another SDL call can replace the text. The wrapped error carries PlatformError as
// its code.
hw::Error sdlError(std::string_view call) {
    return hw::Errorf("winsys: %s failed: %w", call,
                      hw::Error(SDL_GetError(), &Code(PlatformError), PlatformError));
}

// Yields null before createWindow has run and after destroyWindow. destroyWindow and
// contextIsCurrent check for that; the other callers dereference the result directly and need a
// live window.
sdlWindow* nat(const Window* w) { return static_cast<sdlWindow*>(w->platform); }

#if defined(__SANITIZE_ADDRESS__)
// Leak reports are made at exit, after SDL has unloaded the GL driver; what
// the driver keeps for the life of the process would then show only as an
// unknown module, which no suppression can name. A sanitized build keeps
// every library it has loaded, so tools/lsan.supp names the driver.
void keepLibrariesLoaded() {
    // Names are gathered first and reopened after the walk, so that dlopen is not called from
    // inside the dl_iterate_phdr callback.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is listed with an empty name and is skipped, as there is no library
            // to pin.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            // Zero asks for the next entry; another value would end the walk early.
            return 0;
        },
        &names);
    // RTLD_NOLOAD loads nothing new and only finds what is already mapped, while RTLD_NODELETE
    // marks it to stay mapped. The handles are dropped on purpose: they are never closed.
    for (const auto& n : names) (void)dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
// Empty in ordinary builds, so createWindow can call it without a condition of its own.
void keepLibrariesLoaded() {}
#endif

// Returns null for an id that belongs to no listed window, which can happen when an event was
// queued before its window went away. The event cases test for null before they touch the window.
Window* windowByID(Uint32 id) {
    for (Window* w : library().windows) {
        if (w->platformID == id) return w;
    }
    return nullptr;
}

// Maps a physical key position, not the character on it, so the result does not change with the
// keyboard layout. Runs that are contiguous in both numberings are shifted by an offset:
// SDL_SCANCODE_C is two past SDL_SCANCODE_A and gives 65 + 2 = 67. keyName searches this mapping
// in reverse, so a change here also changes key names.
Key keyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 290 + (sc - SDL_SCANCODE_F1);
    // F13 to F24 need their own range because SDL does not number them directly after F12,
    // although the results do continue: F12 gives 301 and F13 gives 302.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 302 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 321 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        // SDL places 0 after 9, but its result lies below that of 1, so it cannot join the digit
        // range above. Keypad 0 is listed separately for the same reason.
        case SDL_SCANCODE_0: return 48;
        case SDL_SCANCODE_RETURN: return 257;
        case SDL_SCANCODE_ESCAPE: return 256;
        case SDL_SCANCODE_BACKSPACE: return 259;
        case SDL_SCANCODE_TAB: return 258;
        case SDL_SCANCODE_SPACE: return 32;
        case SDL_SCANCODE_MINUS: return 45;
        case SDL_SCANCODE_EQUALS: return 61;
        case SDL_SCANCODE_LEFTBRACKET: return 91;
        case SDL_SCANCODE_RIGHTBRACKET: return 93;
        case SDL_SCANCODE_BACKSLASH: return 92;
        // Shares 92 with the backslash key. Two scancodes may map to one key; keyName then uses
        // the one with the lower scancode.
        case SDL_SCANCODE_NONUSHASH: return 92;
        case SDL_SCANCODE_SEMICOLON: return 59;
        case SDL_SCANCODE_APOSTROPHE: return 39;
        case SDL_SCANCODE_GRAVE: return 96;
        case SDL_SCANCODE_COMMA: return 44;
        case SDL_SCANCODE_PERIOD: return 46;
        case SDL_SCANCODE_SLASH: return 47;
        case SDL_SCANCODE_CAPSLOCK: return 280;
        case SDL_SCANCODE_PRINTSCREEN: return 283;
        case SDL_SCANCODE_SCROLLLOCK: return 281;
        case SDL_SCANCODE_PAUSE: return 284;
        case SDL_SCANCODE_INSERT: return 260;
        case SDL_SCANCODE_HOME: return 268;
        case SDL_SCANCODE_PAGEUP: return 266;
        case SDL_SCANCODE_DELETE: return 261;
        case SDL_SCANCODE_END: return 269;
        case SDL_SCANCODE_PAGEDOWN: return 267;
        case SDL_SCANCODE_RIGHT: return 262;
        case SDL_SCANCODE_LEFT: return 263;
        case SDL_SCANCODE_DOWN: return 264;
        case SDL_SCANCODE_UP: return 265;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 282;
        case SDL_SCANCODE_KP_DIVIDE: return 331;
        case SDL_SCANCODE_KP_MULTIPLY: return 332;
        case SDL_SCANCODE_KP_MINUS: return 333;
        case SDL_SCANCODE_KP_PLUS: return 334;
        case SDL_SCANCODE_KP_ENTER: return 335;
        case SDL_SCANCODE_KP_0: return 320;
        case SDL_SCANCODE_KP_PERIOD: return 330;
        case SDL_SCANCODE_KP_EQUALS: return 336;
        case SDL_SCANCODE_NONUSBACKSLASH: return 162;
        case SDL_SCANCODE_INTERNATIONAL1: return 161;
        case SDL_SCANCODE_APPLICATION: return 348;
        case SDL_SCANCODE_MENU: return 348;
        case SDL_SCANCODE_LCTRL: return 341;
        case SDL_SCANCODE_LSHIFT: return 340;
        case SDL_SCANCODE_LALT: return 342;
        case SDL_SCANCODE_LGUI: return 343;
        case SDL_SCANCODE_RCTRL: return 345;
        case SDL_SCANCODE_RSHIFT: return 344;
        case SDL_SCANCODE_RALT: return 346;
        case SDL_SCANCODE_RGUI: return 347;
        default: return KeyUnknown;
    }
}

// The SHIFT, CTRL, ALT and GUI masks each cover the left and right key, so a nonzero test accepts
// either side. Caps and Num report the lock state, not whether the key is held down.
ModifierKey modsFrom(Uint16 m) {
    ModifierKey r = 0;
    if (m & KMOD_SHIFT) r |= ModShift;
    if (m & KMOD_CTRL) r |= ModControl;
    if (m & KMOD_ALT) r |= ModAlt;
    if (m & KMOD_GUI) r |= ModSuper;
    if (m & KMOD_CAPS) r |= ModCapsLock;
    if (m & KMOD_NUM) r |= ModNumLock;
    return r;
}

// Appends the code points of a zero-terminated string to out, without clearing it first. The lead
// byte gives the count n of continuation bytes, and each of those adds six bits. For the bytes C3
// A9, C3 leaves 3 with n = 1, then (3 << 6) | 0x29 = 0xE9, which is é.
void decodeUTF8(const char* s, std::vector<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        char32_t c = *p;
        int n = 0;
        if (c < 0x80) {
            n = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F, n = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F, n = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07, n = 3;
        } else {
            // A stray continuation byte or an impossible lead byte becomes the replacement
            // character. Skipping just one byte lets decoding resume at the next valid lead.
            out.push_back(0xFFFD);
            p++;
            continue;
        }
        p++;
        // The test on the top two bits also fails on the terminating zero, so a sequence cut short
        // at the end of the string cannot carry the loop past it.
        for (int i = 0; i < n && (*p & 0xC0) == 0x80; i++, p++) c = (c << 6) | (*p & 0x3F);
        out.push_back(c);
    }
}

// Compares the displays SDL lists now with the known monitors and reports the differences through
// inputMonitor, new ones first and vanished ones after. init runs it once at startup, and handle
// runs it again when a display is connected or disconnected.
void pollMonitors() {
    auto& lib = library();
    int n = SDL_GetNumVideoDisplays();
    // A copy, so that changes to lib.monitors during the scan cannot shift the entries that found
    // refers to by index.
    std::vector<Monitor*> known = lib.monitors;
    std::vector<bool> found(known.size(), false);
    for (int i = 0; i < n; i++) {
        const char* name = SDL_GetDisplayName(i);
        std::string nm = name != nullptr ? name : "";
        bool matched = false;
        for (size_t k = 0; k < known.size(); k++) {
            // Name and index must both agree, so a display that moves to another index is reported
            // as a new monitor and its old entry as disconnected. The found flag lets each known
            // entry be claimed once, which keeps identically named displays apart.
            if (!found[k] && known[k]->name == nm && known[k]->platformIndex == i) {
                found[k] = true;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        auto* m = new Monitor;
        // A display without a name gets one made from its index, such as "Display 1" for index 1.
        m->name = nm.empty() ? hw::Sprintf("Display %d", i) : nm;
        m->platformIndex = i;
        (void)inputMonitor(m, Connected, i == 0);
    }
    for (size_t k = 0; k < known.size(); k++) {
        if (!found[k]) (void)inputMonitor(known[k], Disconnected, false);
    }
}

// Turns one SDL event into changes on the portable Window and calls to its callbacks. pollEvents
// calls it for each queued event, so the callbacks run on the polling thread, inside that call.
void handle(const SDL_Event& e) {
    auto& lib = library();
    switch (e.type) {
        case SDL_QUIT:
            for (Window* w : lib.windows) {
                // The flag is set before the callback runs, so a close callback sees it as true
                // and can clear it to refuse the request.
                w->shouldClose = true;
                if (w->callbacks.close) w->callbacks.close(w);
            }
            break;
        case SDL_WINDOWEVENT: {
            Window* w = windowByID(e.window.windowID);
            if (w == nullptr) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    w->shouldClose = true;
                    if (w->callbacks.close) w->callbacks.close(w);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int pw = 0, ph = 0;
                    // The event's data1 and data2 are in window units, while the framebuffer
                    // callback needs pixels. The two can differ on a high-DPI display, so the
                    // pixel size is queried separately.
                    SDL_GetWindowSizeInPixels(nat(w)->window, &pw, &ph);
                    if (w->callbacks.size) w->callbacks.size(w, e.window.data1, e.window.data2);
                    if (w->callbacks.fbsize) w->callbacks.fbsize(w, pw, ph);
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_GAINED: w->inputWindowFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: w->inputWindowFocus(false); break;
                case SDL_WINDOWEVENT_ENTER: nat(w)->hovered = true; break;
                case SDL_WINDOWEVENT_LEAVE: nat(w)->hovered = false; break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Window* w = windowByID(e.key.windowID);
            if (w == nullptr) break;
            Key k = keyFromScancode(e.key.keysym.scancode);
            // The key doubles as an index into scancodes, so a negative key must not reach the
            // lookup and gets -1 instead. The event is still passed on, and so are auto-repeats,
            // which arrive as SDL_KEYDOWN and go out as Press.
            int sc = k >= 0 ? lib.scancodes[k] : -1;
            w->inputKey(k, sc, e.type == SDL_KEYDOWN ? Press : Release, modsFrom(e.key.keysym.mod));
            break;
        }
        case SDL_TEXTINPUT: {
            Window* w = windowByID(e.text.windowID);
            if (w == nullptr) break;
            std::vector<char32_t> cps;
            decodeUTF8(e.text.text, cps);
            // A text event carries no modifier state, so the current state is read from SDL. One
            // event can hold several characters, and each is sent separately; the last argument is
            // false while Alt is held.
            ModifierKey mods = modsFrom(SDL_GetModState());
            for (char32_t c : cps) w->inputChar(c, mods, (mods & ModAlt) == 0);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Window* w = windowByID(e.button.windowID);
            if (w == nullptr) break;
            int b = -1;
            // SDL counts left, middle, right as 1, 2, 3, whereas the port has right as 1 and
            // middle as 2, so subtracting one would swap those two. Further buttons do follow that
            // rule: SDL button 6 becomes 5.
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: b = 0; break;
                case SDL_BUTTON_RIGHT: b = 1; break;
                case SDL_BUTTON_MIDDLE: b = 2; break;
                case SDL_BUTTON_X1: b = 3; break;
                case SDL_BUTTON_X2: b = 4; break;
                default: b = e.button.button - 1; break;
            }
            w->inputMouseClick(b, e.type == SDL_MOUSEBUTTONDOWN ? Press : Release, modsFrom(SDL_GetModState()));
            break;
        }
        case SDL_MOUSEMOTION: {
            Window* w = windowByID(e.motion.windowID);
            if (w == nullptr) break;
            // Stored in both cursor modes, because getCursorPos answers from these fields.
            nat(w)->cursorX = e.motion.x;
            nat(w)->cursorY = e.motion.y;
            if (w->cursorMode == CursorDisabled) {
                // With the cursor disabled, SDL runs in relative mode and only the movement
                // matters. It is added to the virtual position, which is not bound to the window:
                // at x = 100, an xrel of 5 gives 105.
                w->inputCursorPos(w->virtualCursorPosX + e.motion.xrel, w->virtualCursorPosY + e.motion.yrel);
            } else {
                w->inputCursorPos(e.motion.x, e.motion.y);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            Window* w = windowByID(e.wheel.windowID);
            if (w == nullptr || !w->callbacks.scroll) break;
            double x = e.wheel.preciseX, y = e.wheel.preciseY;
            // A flipped event reports both axes with the opposite sign, so they are turned back
            // first. The callback's horizontal sign is then the reverse of SDL's: a flipped event
            // with x = 1 and y = -2 becomes -1 and 2 here, and the callback receives 1 and 2.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) x = -x, y = -y;
            w->callbacks.scroll(w, -x, y);
            break;
        }
        case SDL_DROPBEGIN:
            dropping = true;
            pendingDrop.clear();
            break;
        case SDL_DROPFILE: {
            if (e.drop.file != nullptr) {
                pendingDrop.emplace_back(e.drop.file);
                // The path string belongs to the receiver of the event and has been copied into
                // pendingDrop by now, so it is released here.
                SDL_free(e.drop.file);
            }
            // A file that arrives outside a begin and complete pair will get no closing event, so
            // it is delivered at once as a list of one.
            if (!dropping) {
                Window* w = windowByID(e.drop.windowID);
                if (w != nullptr && w->callbacks.drop) w->callbacks.drop(w, pendingDrop);
                pendingDrop.clear();
            }
            break;
        }
        case SDL_DROPCOMPLETE: {
            dropping = false;
            Window* w = windowByID(e.drop.windowID);
            // If the closing event names no known window, the first window receives the files. An
            // empty list never reaches the callback.
            if (w == nullptr && !lib.windows.empty()) w = lib.windows.front();
            if (w != nullptr && w->callbacks.drop && !pendingDrop.empty()) w->callbacks.drop(w, pendingDrop);
            pendingDrop.clear();
            break;
        }
        case SDL_DISPLAYEVENT:
            if (e.display.event == SDL_DISPLAYEVENT_CONNECTED || e.display.event == SDL_DISPLAYEVENT_DISCONNECTED)
                pollMonitors();
            break;
        default: break;
    }
}

}  // namespace

// Must succeed before windows are created or events polled: it brings up SDL's video and event
// subsystems, reserves the wake-up event type and fills the monitor list.
hw::Result<void> init() {
    createKeyTables();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return hw::Fail(sdlError("SDL_Init"));
    // handle relies on all three drop events: begin and complete frame the list, and the file
    // events fill it.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    emptyEvent = SDL_RegisterEvents(1);
    pollMonitors();
    return hw::Ok();
}

hw::Result<void> terminate() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return hw::Ok();
}

// SDL keeps each thread's current context itself.
hw::Result<void> createContextSlot() { return hw::Ok(); }
hw::Result<void> destroyContextSlot() { return hw::Ok(); }

// Builds the SDL window and, for OpenGL, its context, then records on w what was really obtained.
// The window starts hidden, so nothing appears on screen until the context and settings are in
// place.
hw::Result<void> createWindow(Window* w, const wndconfig& wc, const ctxconfig& cc, const fbconfig& fc) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (wc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!wc.decorated) flags |= SDL_WINDOW_BORDERLESS;
    if (wc.floating) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (cc.client == OpenGLAPI) {
        flags |= SDL_WINDOW_OPENGL;
        // SDL's GL attributes are global and take effect when the window and context are created.
        // Resetting them stops settings for an earlier window from carrying over, and they must
        // all be set before SDL_CreateWindow.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, cc.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, cc.minor);
        // An explicit profile wins. Otherwise version 3.2 and up asks for core, so 3.3 gives core,
        // while 3.1 gives 0 and the mask is left unset, since profiles exist only from 3.2 on.
        int profile = cc.profile == OpenGLCoreProfile     ? SDL_GL_CONTEXT_PROFILE_CORE
                      : cc.profile == OpenGLCompatProfile ? SDL_GL_CONTEXT_PROFILE_COMPATIBILITY
                      : (cc.major > 3 || (cc.major == 3 && cc.minor >= 2)) ? SDL_GL_CONTEXT_PROFILE_CORE
                                                                            : 0;
        if (profile != 0) SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        int ctxFlags = (cc.forward ? SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG : 0) |
                       (cc.debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, ctxFlags);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, fc.redBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, fc.greenBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, fc.blueBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, fc.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, fc.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, fc.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, fc.doublebuffer ? 1 : 0);
    } else if (cc.client == OpenGLESAPI) {
        // Returns before anything is allocated, so there is nothing to release on this path.
        return hw::Fail(hw::Errorf("winsys: OpenGL ES is not offered here: %w", CodeError(APIUnavailable)));
    }
    auto* n = new sdlWindow;
    // Attached before the calls that can fail, so that after an error destroyWindow can still find
    // and free what was built.
    w->platform = n;
    n->window = SDL_CreateWindow(wc.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, wc.width,
                                 wc.height, flags);
    if (n->window == nullptr) return hw::Fail(sdlError("SDL_CreateWindow"));
    // windowByID matches events against this id, so events cannot reach the window before it is
    // set.
    w->platformID = SDL_GetWindowID(n->window);
    if (cc.client == OpenGLAPI) {
        n->gl = SDL_GL_CreateContext(n->window);
        if (n->gl == nullptr)
            return hw::Fail(hw::Errorf("winsys: SDL_GL_CreateContext failed: %w",
                                       hw::Error(SDL_GetError(), &Code(VersionUnavailable), VersionUnavailable)));
        // Runs after the context is created, because the GL driver has been loaded by then and can
        // be pinned.
        keepLibrariesLoaded();
        // The driver may grant a different version or profile than requested, so the values are
        // read back. The forward and debug flags are recorded as requested.
        int major = 0, minor = 0, prof = 0;
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &prof);
        w->ctx.client = OpenGLAPI;
        w->ctx.source = cc.source;
        w->ctx.major = major;
        w->ctx.minor = minor;
        w->ctx.forward = cc.forward;
        w->ctx.debug = cc.debug;
        w->ctx.profile = prof == SDL_GL_CONTEXT_PROFILE_CORE            ? OpenGLCoreProfile
                         : prof == SDL_GL_CONTEXT_PROFILE_COMPATIBILITY ? OpenGLCompatProfile
                                                                        : 0;
        w->ctx.handle = n->gl;
        // The device back end makes it current on its own thread.
        SDL_GL_MakeCurrent(n->window, nullptr);
    }
    if (w->monitor != nullptr) {
        if (auto r = setMonitor(w, w->monitor, 0, 0, wc.width, wc.height, -1); !r) return r;
    } else if (wc.visible) {
        SDL_ShowWindow(n->window);
        if (wc.focused) SDL_RaiseWindow(n->window);
    }
    // SDL sends SDL_TEXTINPUT only while text input is active, and inputChar is fed from that
    // event alone.
    SDL_StartTextInput();
    return hw::Ok();
}

// Copes with a window that was only partly created, and a repeated call does nothing because
// platform is cleared at the end. The context is deleted before the window it was made for.
hw::Result<void> destroyWindow(Window* w) {
    auto* n = nat(w);
    if (n == nullptr) return hw::Ok();
    if (n->gl != nullptr) {
        // Current contexts are tracked per thread, so this unbinds only on the calling thread.
        if (SDL_GL_GetCurrentContext() == n->gl) SDL_GL_MakeCurrent(n->window, nullptr);
        SDL_GL_DeleteContext(n->gl);
    }
    // Clears the monitor's link back to this window, which would otherwise dangle.
    if (w->monitor != nullptr) w->monitor->window = nullptr;
    if (n->window != nullptr) SDL_DestroyWindow(n->window);
    delete n;
    w->platform = nullptr;
    return hw::Ok();
}

hw::Result<void> setTitle(Window* w, std::string_view title) {
    // A string_view need not end in a zero byte, so it is copied into a string before SDL reads
    // it.
    SDL_SetWindowTitle(nat(w)->window, std::string(title).c_str());
    return hw::Ok();
}

hw::Result<void> setIcon(Window* w, const std::vector<Image>& images) {
    if (images.empty()) return hw::Ok();
    // The window system takes one icon: use the largest candidate.
    const Image* best = &images.front();
    for (const auto& im : images) {
        // Strictly greater, so the first of several equally large images is kept. Between 32x32
        // and 48x48, 2304 pixels beat 1024.
        if (im.Width * im.Height > best->Width * best->Height) best = &im;
    }
    // The surface borrows the pixels instead of copying them, so images must stay alive until it
    // is freed below. A row is Width * 4 bytes, 128 for a width of 32, with no padding between
    // rows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(best->Pixels.data()), best->Width,
                                                        best->Height, 32, best->Width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return hw::Fail(sdlError("SDL_CreateRGBSurfaceWithFormatFrom"));
    SDL_SetWindowIcon(nat(w)->window, s);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(s);
    return hw::Ok();
}

hw::Result<std::pair<int, int>> getPos(const Window* w) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(nat(w)->window, &x, &y);
    return std::pair{x, y};
}

hw::Result<void> setPos(Window* w, int x, int y) {
    SDL_SetWindowPosition(nat(w)->window, x, y);
    return hw::Ok();
}

hw::Result<std::pair<int, int>> getSize(const Window* w) {
    int x = 0, y = 0;
    SDL_GetWindowSize(nat(w)->window, &x, &y);
    return std::pair{x, y};
}

hw::Result<void> setSize(Window* w, int width, int height) {
    SDL_SetWindowSize(nat(w)->window, width, height);
    // The offscreen driver confirms nothing by itself; report the new size like a window system would.
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(nat(w)->window, &pw, &ph);
    // SDL may also queue a size event for the same change, so the callback must tolerate hearing
    // one size twice.
    if (w->callbacks.fbsize) w->callbacks.fbsize(w, pw, ph);
    return hw::Ok();
}

hw::Result<void> setSizeLimits(Window* w, int minw, int minh, int maxw, int maxh) {
    SDL_SetWindowMinimumSize(nat(w)->window, std::max(minw, 0), std::max(minh, 0));
    // A maximum of zero or less is replaced by 16384, each axis on its own: 800 with -1 becomes
    // 800 by 16384.
    SDL_SetWindowMaximumSize(nat(w)->window, maxw > 0 ? maxw : 16384, maxh > 0 ? maxh : 16384);
    return hw::Ok();
}

hw::Result<std::pair<int, int>> getFramebufferSize(const Window* w) {
    int x = 0, y = 0;
    SDL_GetWindowSizeInPixels(nat(w)->window, &x, &y);
    return std::pair{x, y};
}

hw::Result<std::array<int, 4>> getFrameSize(const Window* w) {
    int top = 0, left = 0, bottom = 0, right = 0;
    // A window manager that does not tell leaves the frame unknown: no frame.
    if (SDL_GetWindowBordersSize(nat(w)->window, &top, &left, &bottom, &right) != 0) return std::array<int, 4>{};
    // SDL fills in top, left, bottom, right; the result is ordered left, top, right, bottom.
    return std::array<int, 4>{left, top, right, bottom};
}

// The Linux desktop is taken at scale 1, as its monitors are.
hw::Result<std::pair<float, float>> getContentScale(const Window*) { return std::pair{1.0f, 1.0f}; }

// SDL2 has no aspect-ratio constraint; the ratio stays recorded on the window.
hw::Result<void> setAspectRatio(Window*, int, int) { return hw::Ok(); }

hw::Result<void> iconify(Window* w) {
    SDL_MinimizeWindow(nat(w)->window);
    return hw::Ok();
}

hw::Result<void> restore(Window* w) {
    SDL_RestoreWindow(nat(w)->window);
    return hw::Ok();
}

hw::Result<void> maximize(Window* w) {
    SDL_MaximizeWindow(nat(w)->window);
    return hw::Ok();
}

hw::Result<void> show(Window* w) {
    SDL_ShowWindow(nat(w)->window);
    return hw::Ok();
}

hw::Result<void> hide(Window* w) {
    SDL_HideWindow(nat(w)->window);
    return hw::Ok();
}

hw::Result<void> focus(Window* w) {
    SDL_RaiseWindow(nat(w)->window);
    return hw::Ok();
}

void requestAttention(Window* w) { SDL_FlashWindow(nat(w)->window, SDL_FLASH_BRIEFLY); }

// These four read SDL's window flags afresh on each call, whereas hovered below returns what the
// enter and leave events last stored and so changes only while events are polled.
bool focused(const Window* w) { return (SDL_GetWindowFlags(nat(w)->window) & SDL_WINDOW_INPUT_FOCUS) != 0; }
bool iconified(const Window* w) { return (SDL_GetWindowFlags(nat(w)->window) & SDL_WINDOW_MINIMIZED) != 0; }
bool visible(const Window* w) { return (SDL_GetWindowFlags(nat(w)->window) & SDL_WINDOW_SHOWN) != 0; }
bool maximized(const Window* w) { return (SDL_GetWindowFlags(nat(w)->window) & SDL_WINDOW_MAXIMIZED) != 0; }
hw::Result<bool> hovered(const Window* w) { return nat(w)->hovered; }

hw::Result<void> setResizable(Window* w, bool v) {
    SDL_SetWindowResizable(nat(w)->window, v ? SDL_TRUE : SDL_FALSE);
    return hw::Ok();
}

hw::Result<void> setDecorated(Window* w, bool v) {
    SDL_SetWindowBordered(nat(w)->window, v ? SDL_TRUE : SDL_FALSE);
    return hw::Ok();
}

hw::Result<void> setFloating(Window* w, bool v) {
    SDL_SetWindowAlwaysOnTop(nat(w)->window, v ? SDL_TRUE : SDL_FALSE);
    return hw::Ok();
}

hw::Result<void> setMousePassthrough(Window*, bool) {
    // SDL2 has no passthrough; the attribute is kept by the portable half.
    return hw::Ok();
}

hw::Result<float> getOpacity(const Window* w) {
    float o = 1;
    if (SDL_GetWindowOpacity(nat(w)->window, &o) != 0) return hw::Fail(hw::Errorf("winsys: %s", SDL_GetError()));
    return o;
}

// A system without window opacity keeps the window opaque and says so.
hw::Result<void> setOpacity(Window* w, float opacity) {
    if (SDL_SetWindowOpacity(nat(w)->window, opacity) != 0) return hw::Fail(hw::Errorf("winsys: %s", SDL_GetError()));
    return hw::Ok();
}

bool framebufferTransparent(const Window* w) { return w->transparent; }

// With a monitor, the window goes fullscreen there; with null, it returns to windowed mode at the
// given position and size. Fullscreen here keeps the desktop's own mode, so x, y, width and height
// matter only in the windowed case, and the last argument is ignored in both.
hw::Result<void> setMonitor(Window* w, Monitor* m, int x, int y, int width, int height, int) {
    auto* n = nat(w);
    if (m != nullptr) {
        if (w->monitor == nullptr) {
            SDL_GetWindowPosition(n->window, &n->winX, &n->winY);
            SDL_GetWindowSize(n->window, &n->winW, &n->winH);
        }
        SDL_Rect b{};
        SDL_GetDisplayBounds(m->platformIndex, &b);
        // SDL makes a window fullscreen on the display it is on, so it is moved to the target
        // display first.
        SDL_SetWindowPosition(n->window, b.x, b.y);
        if (SDL_SetWindowFullscreen(n->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return hw::Fail(sdlError("SDL_SetWindowFullscreen"));
        // Links change only after SDL has succeeded, so a failure leaves them as they were. The
        // old link must be cleared before the new one is set: createWindow calls this with
        // w->monitor already equal to m, and the reverse order would wipe the link just made.
        if (w->monitor != nullptr) w->monitor->window = nullptr;
        w->monitor = m;
        m->window = w;
    } else {
        if (SDL_SetWindowFullscreen(n->window, 0) != 0) return hw::Fail(sdlError("SDL_SetWindowFullscreen"));
        if (w->monitor != nullptr) w->monitor->window = nullptr;
        w->monitor = nullptr;
        SDL_SetWindowSize(n->window, width, height);
        SDL_SetWindowPosition(n->window, x, y);
    }
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(n->window, &pw, &ph);
    if (w->callbacks.fbsize) w->callbacks.fbsize(w, pw, ph);
    return hw::Ok();
}

hw::Result<void> pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
    return hw::Ok();
}

hw::Result<void> waitEvents() {
    // With a null argument SDL waits until an event is there but leaves it in the queue, so
    // nothing is dispatched here and a later pollEvents still sees it.
    SDL_WaitEvent(nullptr);
    return hw::Ok();
}

// Wakes a thread blocked in waitEvents. SDL allows events to be pushed from any thread.
hw::Result<void> postEmptyEvent() {
    SDL_Event e{};
    e.type = emptyEvent;
    // Only a negative result is an error; zero means that an event filter dropped the event.
    if (SDL_PushEvent(&e) < 0) return hw::Fail(sdlError("SDL_PushEvent"));
    return hw::Ok();
}

// Gives the last position stored by a motion event or by setCursorPos, and -1, -1 before either
// has happened.
hw::Result<std::pair<double, double>> getCursorPos(const Window* w) {
    return std::pair{nat(w)->cursorX, nat(w)->cursorY};
}

hw::Result<void> setCursorPos(Window* w, double x, double y) {
    // SDL warps to whole units, so 10.7 moves the pointer to 10. The stored value stays 10.7 until
    // the next motion event is handled.
    SDL_WarpMouseInWindow(nat(w)->window, static_cast<int>(x), static_cast<int>(y));
    nat(w)->cursorX = x;
    nat(w)->cursorY = y;
    return hw::Ok();
}

// CursorNormal shows the pointer, CursorDisabled hides it and turns on the relative motion that
// handle adds up, and other modes just hide it. Both SDL settings are global, not tied to the
// window passed in.
hw::Result<void> setCursorMode(Window*, int mode) {
    SDL_SetRelativeMouseMode(mode == CursorDisabled ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(mode == CursorNormal ? SDL_ENABLE : SDL_DISABLE);
    return hw::Ok();
}

hw::Result<void> setRawMouseMotion(Window*, bool) { return hw::Ok(); }

hw::Result<void> createStandardCursor(Cursor* c, StandardCursor shape) {
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (shape) {
        case IBeamCursor: id = SDL_SYSTEM_CURSOR_IBEAM; break;
        case CrosshairCursor: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case PointingHandCursor: id = SDL_SYSTEM_CURSOR_HAND; break;
        case ResizeEWCursor: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case ResizeNSCursor: id = SDL_SYSTEM_CURSOR_SIZENS; break;
        case ResizeNWSECursor: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case ResizeNESWCursor: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case ResizeAllCursor: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
        case NotAllowedCursor: id = SDL_SYSTEM_CURSOR_NO; break;
        default: break;
    }
    // A video driver without cursors (offscreen) answers none; the cursor then stands for the arrow.
    c->handle = SDL_CreateSystemCursor(id);
    return hw::Ok();
}

hw::Result<void> createCursor(Cursor* c, const Image& image, int xhot, int yhot) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.Pixels.data()), image.Width,
                                                        image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return hw::Fail(sdlError("SDL_CreateRGBSurfaceWithFormatFrom"));
    // The cursor gets its own copy of the image, so the surface is freed right after. SDL returns
    // null if the hot spot lies outside the image, and setCursor then falls back to the default
    // cursor.
    c->handle = SDL_CreateColorCursor(s, xhot, yhot);
    SDL_FreeSurface(s);
    return hw::Ok();
}

hw::Result<void> destroyCursor(Cursor* c) {
    if (c->handle != nullptr) SDL_FreeCursor(static_cast<SDL_Cursor*>(c->handle));
    // Cleared so that a second call does not free the same cursor again.
    c->handle = nullptr;
    return hw::Ok();
}

hw::Result<void> setCursor(Window*, Cursor* c) {
    SDL_Cursor* h = c != nullptr ? static_cast<SDL_Cursor*>(c->handle) : nullptr;
    // SDL takes a null cursor as a request to redraw the current one, not to reset it, so the
    // default is passed explicitly when there is no cursor or no handle.
    SDL_SetCursor(h != nullptr ? h : SDL_GetDefaultCursor());
    return hw::Ok();
}

// Names a key by what the current layout puts on it: key 81 sits at the Q position and gives "a"
// on a French AZERTY layout. The scan stops at the first scancode that maps to the key, and a key
// that no scancode yields gives an empty string.
std::string keyName(Key key) {
    // Find the SDL scancode of the port key and ask the layout.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) {
        if (keyFromScancode(static_cast<SDL_Scancode>(sc)) == key) {
            SDL_Keycode kc = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
            // Keycodes with the scancode bit set, such as arrows, stand for no character, and
            // those below 32 are control codes. Both take SDL's own name instead, so Return gives
            // "Return".
            if (kc >= 32 && kc < 0x110000 && !(kc & SDLK_SCANCODE_MASK)) {
                std::string out;
                char32_t c = static_cast<char32_t>(kc);
                if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                } else if (c < 0x800) {
                    // The reverse of decodeUTF8 for two bytes: 0xE9 splits into 0xC0 | 3 = C3 and
                    // 0x80 | 0x29 = A9.
                    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                } else {
                    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
                return out;
            }
            return std::string(SDL_GetKeyName(kc));
        }
    }
    return std::string();
}

hw::Result<std::pair<int, int>> monitorPos(const Monitor* m) {
    SDL_Rect b{};
    if (SDL_GetDisplayBounds(m->platformIndex, &b) != 0) return hw::Fail(sdlError("SDL_GetDisplayBounds"));
    return std::pair{b.x, b.y};
}

std::array<int, 4> monitorWorkarea(const Monitor* m) {
    SDL_Rect b{};
    // A failed query gives an all-zero area, whereas monitorPos returns an error.
    if (SDL_GetDisplayUsableBounds(m->platformIndex, &b) != 0) return {0, 0, 0, 0};
    return {b.x, b.y, b.w, b.h};
}

hw::Result<std::pair<float, float>> monitorContentScale(const Monitor*) {
    // SDL2 reports physical DPI on X11, which is not the desktop's scale; the
    // Linux desktop is taken at scale 1.
    return std::pair{1.0f, 1.0f};
}

VidMode monitorVideoMode(const Monitor* m) {
    SDL_DisplayMode dm{};
    VidMode v;
    // On failure the caller receives a default-constructed mode, with no error reported.
    if (SDL_GetCurrentDisplayMode(m->platformIndex, &dm) != 0) return v;
    v.Width = dm.w;
    v.Height = dm.h;
    v.RefreshRate = dm.refresh_rate;
    // SDL gives only the total colour depth, 24 for SDL_PIXELFORMAT_RGB888, and splitBPP spreads
    // it over the three channels.
    splitBPP(static_cast<int>(SDL_BITSPERPIXEL(dm.format)), v.RedBits, v.GreenBits, v.BlueBits);
    return v;
}

namespace {

// EGL keeps per-thread state whose destructor lives in the EGL library. A
// thread that outlives the library (the render thread, after the window
// system has shut down and SDL has unloaded it) must hand that state back
// while the library is still there.
void releaseEGLThreadState() {
    // RTLD_NOLOAD finds the library only if it is already loaded, so a process running on GLX gets
    // null and does nothing. A successful open adds a reference, which dlclose gives back.
    void* lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) return;
    using releaseThread = unsigned (*)();
    if (auto f = reinterpret_cast<releaseThread>(dlsym(lib, "eglReleaseThread"))) f();
    dlclose(lib);
}

}  // namespace

// Acts on the calling thread only. A null window unbinds whatever is current there and then hands
// back EGL's thread state; the unbinding comes first, while that state still exists.
hw::Result<void> makeContextCurrent(Window* w) {
    if (w == nullptr) {
        if (SDL_GL_GetCurrentWindow() != nullptr) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        releaseEGLThreadState();
        return hw::Ok();
    }
    if (SDL_GL_MakeCurrent(nat(w)->window, nat(w)->gl) != 0) return hw::Fail(sdlError("SDL_GL_MakeCurrent"));
    return hw::Ok();
}

// False for a window without native state or without a context. A context current on another
// thread also gives false, as SDL answers for the calling thread.
hw::Result<bool> contextIsCurrent(const Window* w) {
    const auto* n = nat(w);
    return n != nullptr && n->gl != nullptr && SDL_GL_GetCurrentContext() == n->gl;
}

hw::Result<void> swapBuffers(Window* w) {
    SDL_GL_SwapWindow(nat(w)->window);
    return hw::Ok();
}

hw::Result<void> swapInterval(Window*, int interval) {
    // The interval belongs to the current context, so without one there is nothing to set it on.
    // This is the only failure reported.
    if (SDL_GL_GetCurrentContext() == nullptr) return hw::Fail(CodeError(NoCurrentContext));
    // Swap control is optional: a context without it (GLX on Xvfb) swaps at once.
    (void)SDL_GL_SetSwapInterval(interval);
    return hw::Ok();
}

void* getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// The context layer under SDL (GLX or EGL) is SDL's own business: no list of its own here.
bool contextExtensionSupported(std::string_view) { return false; }

// An SDL window is no Win32 window.
void* win32Window(const Window*) { return nullptr; }

}  // namespace drovik::winsys::platform
