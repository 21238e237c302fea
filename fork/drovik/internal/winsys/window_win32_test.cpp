// The Win32 half against the system's own window manager (Wine's in CI):
// messages sent to a real window go through the window procedure.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fork/drovik/internal/winsys/platform_win32.hpp"

namespace drovik::winsys {
namespace {

// Sends real messages to real windows and checks the styles, callbacks and library state that
// result. The fixture initialises the library before a test and terminates it afterwards, so a
// test can leave its windows to that last step. SendMessageW to a window of the same thread runs
// the window procedure before it returns, so its callbacks have fired by the next line, while
// posted messages wait for PollEvents. Library state is shared across the process, so a test that
// puts an error in the list takes it out again. The tests outside the fixture call Init themselves
// or use the system bindings directly.
class Win32Window : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = Init();
        // A fatal failure here skips the test body, though TearDown still runs.
        ASSERT_TRUE(r) << r.error().Message();
        // Must follow Init, since hints are refused while the library is uninitialised. Windows
        // start hidden unless a test sets the hint again.
        ASSERT_TRUE(WindowHint(Visible, 0));
    }
    void TearDown() override { EXPECT_TRUE(Terminate()); }

    // Returns null on failure and records it without stopping the test, because the fatal ASSERT
    // macros need a function returning void. Callers therefore check the pointer themselves.
    Window* make(int w = 320, int h = 200) {
        auto r = CreateWindow(w, h, "win32 test", nullptr, nullptr);
        EXPECT_TRUE(r) << r.error().Message();
        return r ? *r : nullptr;
    }
    static HWND handle(Window* w) { return win32::pw(w)->handle; }
    static DWORD style(Window* w) { return static_cast<DWORD>(GetWindowLongW(handle(w), GWL_STYLE)); }
    static DWORD exStyle(Window* w) { return static_cast<DWORD>(GetWindowLongW(handle(w), GWL_EXSTYLE)); }

    // The first monitor and its current mode.
    static void firstMonitor(Monitor*& m, VidMode& mode) {
        // The ASSERT macros return from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop before they use an unset monitor or mode.
        auto monitors = GetMonitors();
        ASSERT_TRUE(monitors);
        ASSERT_FALSE(monitors->empty());
        m = (*monitors)[0];
        auto current = m->GetVideoMode();
        ASSERT_TRUE(current);
        mode = *current;
    }
    // A 640x480 window made fullscreen on the monitor at the monitor's own
    // mode, so the display is not switched.
    void fullscreenOn(Monitor* m, const VidMode& mode, Window*& w) {
        w = make(640, 480);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->SetMonitor(m, 0, 0, mode.Width, mode.Height, mode.RefreshRate));
    }
};

TEST_F(Win32Window, NativeHandleIsTheWindow) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    auto native = w->GetWin32Window();
    ASSERT_TRUE(native) << native.error().Message();
    auto h = static_cast<HWND>(*native);
    EXPECT_EQ(h, handle(w));
    EXPECT_TRUE(IsWindow(h));
}

TEST_F(Win32Window, ClassAndTitle) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    wchar_t cls[32] = {};
    // The count includes the terminating null, so up to 31 characters fit.
    GetClassNameW(handle(w), cls, 32);
    EXPECT_EQ(std::wstring(cls), L"WINSYS30");
    ASSERT_TRUE(w->SetTitle("Halcyon Warde: Tower Defense"));
    wchar_t title[64] = {};
    GetWindowTextW(handle(w), title, 64);
    EXPECT_EQ(std::wstring(title), L"Halcyon Warde: Tower Defense");
    auto size = w->GetSize();
    ASSERT_TRUE(size);
    // The size given to make is that of the content area, without the frame.
    EXPECT_EQ(*size, (std::pair{320, 200}));
    EXPECT_EQ(*w->GetFramebufferSize(), *size);
}

TEST_F(Win32Window, CharactersFromSurrogatePairs) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    std::vector<char32_t> got;
    w->SetCharModsCallback([&](Window*, char32_t c, ModifierKey) { got.push_back(c); });
    // The first half of a pair is held back until the second arrives: 0x10000 + (0xD83D - 0xD800)
    // * 0x400 + (0xDE00 - 0xDC00) = 0x1F600. The callback fires once, on the second message.
    SendMessageW(handle(w), WM_CHAR, 0xD83D, 0);
    SendMessageW(handle(w), WM_CHAR, 0xDE00, 0);
    SendMessageW(handle(w), WM_CHAR, 0xDE00, 0);  // unpaired: nothing
    // A high half followed by an ordinary character is dropped, and the 'a' still comes through by
    // itself.
    SendMessageW(handle(w), WM_CHAR, 0xD83D, 0);
    SendMessageW(handle(w), WM_CHAR, 'a', 0);
    EXPECT_EQ(got, (std::vector<char32_t>{U'\U0001F600', U'a'}));
    // UNICODE_NOCHAR is the system's way of asking whether a window takes WM_UNICHAR; 1 means yes,
    // and no character is delivered.
    EXPECT_EQ(SendMessageW(handle(w), WM_UNICHAR, UNICODE_NOCHAR, 0), 1);
}

TEST_F(Win32Window, ScrollCloseAndKeys) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    std::vector<std::pair<double, double>> scrolls;
    w->SetScrollCallback([&](Window*, double x, double y) { scrolls.push_back({x, y}); });
    // The wheel distance sits in the high word, with 120 to a notch: 60 gives 0.5 vertically.
    // Horizontal movement changes sign, so 240 gives -2.
    SendMessageW(handle(w), WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
    SendMessageW(handle(w), WM_MOUSEHWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(scrolls, (std::vector<std::pair<double, double>>{{0, 0.5}, {-2, 0}}));

    int closes = 0;
    w->SetCloseCallback([&](Window*) { closes++; });
    SendMessageW(handle(w), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(*w->ShouldClose());
    EXPECT_TRUE(IsWindow(handle(w)));  // asked to close, not destroyed

    std::vector<std::tuple<Key, int, Action>> keys;
    w->SetKeyCallback([&](Window*, Key k, int sc, Action a, ModifierKey) { keys.push_back({k, sc, a}); });
    // Print Screen is reported as a press and a release at once; with Alt its
    // scan code is 0x54 and it still reads as Print Screen.
    SendMessageW(handle(w), WM_KEYDOWN, VK_SNAPSHOT, static_cast<LPARAM>(0x54u << 16));
    ASSERT_EQ(keys.size(), 2u);
    // The scan code is carried in bits 16 to 23 of the last parameter. The 0x54 sent there is
    // replaced by 0x137 in both events.
    EXPECT_EQ(keys[0], (std::tuple<Key, int, Action>{283, 0x137, Press}));
    EXPECT_EQ(keys[1], (std::tuple<Key, int, Action>{283, 0x137, Release}));
    keys.clear();
    // Marks both shift keys as held without going through messages. The two presses are then
    // cleared from the list so that it will hold just the releases.
    w->inputKey(340, 0x2A, Press, 0);
    w->inputKey(344, 0x36, Press, 0);
    keys.clear();
    // Releasing either shift key releases both.
    SendMessageW(handle(w), WM_KEYUP, VK_SHIFT, static_cast<LPARAM>((0x2Au << 16) | (1u << 31) | (1u << 30)));
    // The message named the left key's scan code, 0x2A, with bits 31 and 30 marking a release of a
    // key that was down. The right key, 344, is released by the same message.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(std::get<0>(keys[0]), 340);
    EXPECT_EQ(std::get<0>(keys[1]), 344);
    EXPECT_EQ(std::get<2>(keys[1]), Release);
}

TEST_F(Win32Window, MouseButtonsCaptureTheMouseOnce) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    std::vector<std::pair<MouseButton, Action>> got;
    w->SetMouseButtonCallback([&](Window*, MouseButton b, Action a, ModifierKey) { got.push_back({b, a}); });
    // Capture starts with the first button down and ends with the last one up, so a release
    // outside the window during a drag still arrives.
    SendMessageW(handle(w), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(GetCapture(), handle(w));
    SendMessageW(handle(w), WM_RBUTTONDOWN, 0, 0);
    SendMessageW(handle(w), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), handle(w));  // the right button is still down
    SendMessageW(handle(w), WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The high word says which extra button it is. These messages are answered with 1 when
    // handled, unlike those for the ordinary buttons.
    EXPECT_EQ(SendMessageW(handle(w), WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 0), 1);
    EXPECT_EQ(SendMessageW(handle(w), WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 0), 1);
    // XBUTTON2 is reported as button 4. The order shows that overlapping presses are tracked one
    // by one.
    EXPECT_EQ(got, (std::vector<std::pair<MouseButton, Action>>{
                       {0, Press}, {1, Press}, {0, Release}, {1, Release}, {4, Press}, {4, Release}}));
}

TEST_F(Win32Window, DisabledCursorComesBackWhereItWas) {
    // Overrides the fixture's hint, as a hidden window cannot take the focus this test depends on.
    ASSERT_TRUE(WindowHint(Visible, 1));
    Window* w = make(200, 200);
    ASSERT_NE(w, nullptr);
    // Lets the messages from showing the window be handled before the focus is read.
    ASSERT_TRUE(PollEvents());
    if (*w->GetAttrib(Focused) != 1) GTEST_SKIP() << "the window did not get the focus";
    // The fractions are there to show what is lost: the position comes back as whole pixels.
    ASSERT_TRUE(w->SetCursorPos(30.7, 40.2));
    ASSERT_TRUE(w->SetInputMode(CursorMode, CursorDisabled));
    // Disabling the cursor both hides its movement and confines it, and the state tracks the
    // window for each separately. Both pointers must be cleared on the way back.
    EXPECT_EQ(win32::state().disabledCursorWindow, w);
    EXPECT_EQ(win32::state().capturedCursorWindow, w);
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(handle(w), &p);
    // The window is 200 by 200, so the centre is 200 / 2 = 100 each way. GetCursorPos answers in
    // screen coordinates, hence the conversion before the comparison.
    EXPECT_EQ(p.x, 100);  // centred in the content area
    EXPECT_EQ(p.y, 100);
    ASSERT_TRUE(PollEvents());
    ASSERT_TRUE(w->SetInputMode(CursorMode, CursorNormal));
    EXPECT_EQ(win32::state().disabledCursorWindow, nullptr);
    EXPECT_EQ(win32::state().capturedCursorWindow, nullptr);
    EXPECT_EQ(*w->GetCursorPos(), (std::pair{30.0, 40.0}));  // to the pixel, truncated
}

TEST_F(Win32Window, StylesFollowAttributes) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    // Keeps the window style bits in the high word, less the three that describe the window's
    // present state and can change without any attribute being set.
    constexpr DWORD derived = 0xFFFF0000u & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    // Made up of the two clipping bits (0x06000000), caption (0x00C00000), system menu
    // (0x00080000), sizing border (0x00040000), minimise box (0x00020000) and maximise box
    // (0x00010000).
    EXPECT_EQ(style(w) & derived, 0x06CF0000u);
    ASSERT_TRUE(w->SetSizeLimits(160, 120, 1920, 1080));
    EXPECT_EQ(style(w) & derived, 0x06CE0000u);  // a maximum size: no maximise box
    ASSERT_TRUE(w->SetAttrib(Decorated, 0));
    // Without decoration the caption and sizing border go and WS_POPUP (0x80000000) comes in. The
    // clipping bits, system menu and minimise box stay, and the maximise box is still absent
    // because of the size limits.
    EXPECT_EQ(style(w) & derived, 0x860A0000u);
    ASSERT_TRUE(w->SetAttrib(Decorated, 1));
    auto size = w->GetSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair{320, 200}));  // restyling keeps the content area
    EXPECT_EQ(exStyle(w) & WS_EX_TOPMOST, 0u);

    RECT frame{};
    // Growing an empty rectangle gives the frame alone: left and top turn negative, so right -
    // left is the thickness of both sides together.
    AdjustWindowRectEx(&frame, style(w), FALSE, exStyle(w));
    MINMAXINFO mmi{};
    SendMessageW(handle(w), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The system tracks outer sizes while the limits are for the content, so the frame is added.
    // With a frame 16 wide in total, a minimum of 160 becomes 176.
    EXPECT_EQ(mmi.ptMinTrackSize.x, 160 + (frame.right - frame.left));
    EXPECT_EQ(mmi.ptMinTrackSize.y, 120 + (frame.bottom - frame.top));
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 1920 + (frame.right - frame.left));
    EXPECT_EQ(mmi.ptMaxTrackSize.y, 1080 + (frame.bottom - frame.top));
}

TEST_F(Win32Window, FloatingWindowIsTopmost) {
    // The hint is read at creation, so it has to be set before the window is made.
    ASSERT_TRUE(WindowHint(Floating, 1));
    Window* w = make();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(exStyle(w) & WS_EX_TOPMOST, 0u);
}

TEST_F(Win32Window, MousePassthrough) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SetAttrib(MousePassthrough, 1));
    // Passing the mouse through takes both styles together. Turning it off clears both here
    // because the window has no opacity of its own.
    EXPECT_EQ(exStyle(w) & (WS_EX_TRANSPARENT | WS_EX_LAYERED), static_cast<DWORD>(WS_EX_TRANSPARENT | WS_EX_LAYERED));
    ASSERT_TRUE(w->SetAttrib(MousePassthrough, 0));
    EXPECT_EQ(exStyle(w) & (WS_EX_TRANSPARENT | WS_EX_LAYERED), 0u);
}

TEST_F(Win32Window, OpacityThroughALayeredWindow) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    // One value above the range, one below it and one that is not a number. NaN compares false
    // with everything, so a check for being under 0 or over 1 would let it in.
    for (float bad : {1.5f, -0.1f, std::nanf("")}) {
        auto e = w->SetOpacity(bad);
        ASSERT_FALSE(e);
        // A search backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(e.error().Message().rfind("winsys: invalid window opacity ", 0), 0u) << e.error().Message();
    }
    // The refused values leave the opacity as it was.
    EXPECT_EQ(*w->GetOpacity(), 1.0f);
    ASSERT_TRUE(w->SetOpacity(0.5f));
    EXPECT_NE(exStyle(w) & WS_EX_LAYERED, 0u);
    // Opacity is kept as a byte: 0.5 * 255 = 127.5 is cut to 127, which reads back as about 0.498.
    EXPECT_EQ(*w->GetOpacity(), 127.0f / 255.0f);
    // Passthrough off keeps a translucent window layered.
    ASSERT_TRUE(w->SetAttrib(MousePassthrough, 1));
    ASSERT_TRUE(w->SetAttrib(MousePassthrough, 0));
    EXPECT_EQ(exStyle(w) & (WS_EX_TRANSPARENT | WS_EX_LAYERED), static_cast<DWORD>(WS_EX_LAYERED));
    EXPECT_EQ(*w->GetOpacity(), 127.0f / 255.0f);
    // Full opacity removes the layered style, where 255 / 255 would otherwise need it for nothing.
    ASSERT_TRUE(w->SetOpacity(1));
    EXPECT_EQ(exStyle(w) & WS_EX_LAYERED, 0u);
    EXPECT_EQ(*w->GetOpacity(), 1.0f);
    ASSERT_TRUE(w->SetOpacity(0));
    EXPECT_EQ(*w->GetOpacity(), 0.0f);
    EXPECT_EQ(*w->GetAttrib(TransparentFramebuffer), 0) << "an opaque framebuffer was asked for";
}

TEST_F(Win32Window, Icons) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    // Four bytes to a pixel, so the 16 by 16 image takes 1024 bytes.
    auto square = [](int n) { return Image{n, n, std::vector<std::uint8_t>(static_cast<std::size_t>(n * n * 4), 200)}; };
    ASSERT_TRUE(w->SetIcon({square(16), square(32), square(48)}));
    auto* p = win32::pw(w);
    EXPECT_NE(p->bigIcon, nullptr);
    EXPECT_NE(p->smallIcon, nullptr);
    // Asks the window itself, to show that the handle kept by the library is the one the system
    // was given.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(handle(w), WM_GETICON, ICON_BIG, 0)), p->bigIcon);
    // An empty list takes the icons away, and the stored handles must go null with them.
    ASSERT_TRUE(w->SetIcon({}));
    EXPECT_EQ(p->bigIcon, nullptr);
    EXPECT_EQ(p->smallIcon, nullptr);
}

TEST_F(Win32Window, QuitMessageAsksEveryWindowToClose) {
    Window* a = make();
    Window* b = make();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<Window*> order;
    a->SetCloseCallback([&](Window* w) { order.push_back(w); });
    b->SetCloseCallback([&](Window* w) { order.push_back(w); });
    // Puts a quit request on this thread's queue. It belongs to no window, so the poll that finds
    // it has to pass it on to the windows.
    PostQuitMessage(0);
    ASSERT_TRUE(PollEvents());
    // The windows are asked in the order they were made. Their close flags are set, but nothing is
    // destroyed.
    EXPECT_EQ(order, (std::vector<Window*>{a, b}));
    EXPECT_TRUE(a->shouldClose);
    EXPECT_TRUE(b->shouldClose);
}

TEST_F(Win32Window, WindowProcedureErrorsReachEveryPoll) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    library().windowProcErrors.push_back(hw::Error("winsys: test failure"));
    // The second round shows that reporting an error does not remove it from the list.
    for (int i = 0; i < 2; i++) {
        auto r = PollEvents();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "winsys: test failure");
    }
    // Until the list is emptied, polls keep failing, including those of later tests.
    library().windowProcErrors.clear();
    EXPECT_TRUE(PollEvents());
}

// A failure raised while a poll drains the queue is that poll's success and
// the next poll's answer.
TEST_F(Win32Window, AnErrorRaisedDuringAPollIsTheNextPollsAnswer) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    w->SetCloseCallback([](Window*) { library().windowProcErrors.push_back(hw::Error("winsys: test failure")); });
    // Posted, not sent, so that the callback runs inside the coming poll and not before it.
    ASSERT_TRUE(PostMessageW(handle(w), WM_CLOSE, 0, 0));
    EXPECT_TRUE(PollEvents());
    ASSERT_FALSE(library().windowProcErrors.empty()) << "the close went through the window procedure";
    auto r = PollEvents();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "winsys: test failure");
    library().windowProcErrors.clear();
}

// A DPI change hands the new scale to the window's scale callback: x from
// the high word, y from the low word, over 96.
TEST_F(Win32Window, DpiChangeDeliversTheContentScale) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    std::vector<std::pair<float, float>> got;
    w->SetContentScaleCallback([&](Window*, float x, float y) { got.emplace_back(x, y); });
    RECT r{};
    ASSERT_TRUE(GetWindowRect(handle(w), &r));
    // The words differ so that a swap would show: 144 / 96 = 1.5 for x and 120 / 96 = 1.25 for y.
    // The last parameter points to the suggested window rectangle, here the present one.
    SendMessageW(handle(w), WM_DPICHANGED, MAKEWPARAM(120, 144), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(got, (std::vector<std::pair<float, float>>{{1.5f, 1.25f}}));
    auto old = w->SetContentScaleCallback(nullptr);
    EXPECT_TRUE(bool(old)) << "the setter hands back the callback it replaced";
}

TEST_F(Win32Window, UserPointerRoundTrips) {
    Window* w = make();
    ASSERT_NE(w, nullptr);
    int mark = 0;
    auto none = w->GetUserPointer();
    ASSERT_TRUE(none);
    // An unset pointer reads as null and is no error.
    EXPECT_EQ(*none, nullptr);
    ASSERT_TRUE(w->SetUserPointer(&mark));
    EXPECT_EQ(*w->GetUserPointer(), &mark);
}

TEST_F(Win32Window, FullscreenAndBack) {
    Monitor* m = nullptr;
    VidMode mode{};
    Window* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(firstMonitor(m, mode));
    ASSERT_NO_FATAL_FAILURE(fullscreenOn(m, mode, w));
    // The monitor also points back to its fullscreen window, and this link must be undone when the
    // window leaves.
    EXPECT_EQ(m->window, w);
    EXPECT_NE(style(w) & WS_POPUP, 0u);
    // WS_CAPTION is two bits together, so this says that neither is set; the check after the
    // return to windowed mode compares with the whole mask for the same reason.
    EXPECT_EQ(style(w) & WS_CAPTION, 0u);
    RECT r{};
    GetWindowRect(handle(w), &r);
    EXPECT_EQ(r.right - r.left, mode.Width);
    EXPECT_EQ(r.bottom - r.top, mode.Height);
    // The requested mode equals the current one, so no change is recorded for the monitor.
    EXPECT_FALSE(win32::pm(m).modeChanged);

    // A null monitor means windowed, and the position and size then describe the content area on
    // the desktop.
    ASSERT_TRUE(w->SetMonitor(nullptr, 40, 50, 640, 480, 0));
    EXPECT_EQ(m->window, nullptr);
    EXPECT_EQ(style(w) & WS_POPUP, 0u);
    EXPECT_EQ(style(w) & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_EQ(*w->GetSize(), (std::pair{640, 480}));
    // Each fullscreen window's hold on a monitor is counted, and going windowed has to bring the
    // count back to zero.
    EXPECT_EQ(win32::state().acquiredMonitorCount, 0);
}

TEST_F(Win32Window, VideoModesAreListedByAFullscreenSwitch) {
    Monitor* m = nullptr;
    VidMode mode{};
    Window* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(firstMonitor(m, mode));
    auto before = m->GetVideoModes();
    ASSERT_TRUE(before);
    // The list is not filled until a fullscreen switch needs it, and an empty one is a valid
    // answer.
    EXPECT_TRUE(before->empty());
    ASSERT_NO_FATAL_FAILURE(fullscreenOn(m, mode, w));
    auto modes = m->GetVideoModes();
    ASSERT_TRUE(modes);
    ASSERT_FALSE(modes->empty());
    bool current = false;
    for (std::size_t i = 0; i < modes->size(); i++) {
        const VidMode& v = (*modes)[i];
        EXPECT_GE(v.RedBits + v.GreenBits + v.BlueBits, 15);
        current = current || v.equals(mode);
        // Compares each mode with all those before it, so a repeat is found even when the two are
        // not neighbours.
        for (std::size_t k = 0; k < i; k++) EXPECT_FALSE(v.equals((*modes)[k])) << "listed twice: " << i;
        if (i == 0) continue;
        const VidMode& p = (*modes)[i - 1];
        // Tuples compare field by field: colour depth first, then area, width and refresh rate. At
        // equal depth 800x600 (480000) comes before 1024x768 (786432). The area is computed in 64
        // bits so that the product cannot overflow an int.
        auto key = [](const VidMode& x) {
            return std::tuple(x.RedBits + x.GreenBits + x.BlueBits, std::int64_t{x.Width} * x.Height, x.Width,
                              x.RefreshRate);
        };
        EXPECT_LE(key(p), key(v)) << "out of order at " << i;
    }
    EXPECT_TRUE(current);
    ASSERT_TRUE(w->SetMonitor(nullptr, 40, 50, 640, 480, 0));
}

TEST_F(Win32Window, WorkareaLiesOnTheMonitor) {
    Monitor* m = nullptr;
    VidMode mode{};
    ASSERT_NO_FATAL_FAILURE(firstMonitor(m, mode));
    auto pos = m->GetPos();
    auto wa = m->GetWorkarea();
    ASSERT_TRUE(pos && wa);
    auto [x, y, width, height] = *wa;
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // The work area may equal the whole monitor where no taskbar or the like takes space, so the
    // bounds allow equality.
    EXPECT_GE(x, pos->first);
    EXPECT_GE(y, pos->second);
    EXPECT_LE(x + width, pos->first + mode.Width);
    EXPECT_LE(y + height, pos->second + mode.Height);
}

TEST_F(Win32Window, FrameSizeOfDecoratedAndPlainWindows) {
    Window* w = make(320, 200);
    ASSERT_NE(w, nullptr);
    auto f = w->GetFrameSize();
    ASSERT_TRUE(f) << f.error().Message();
    RECT outer{}, inner{};
    GetWindowRect(handle(w), &outer);
    GetClientRect(handle(w), &inner);
    auto [left, top, right, bottom] = *f;
    EXPECT_GT(top, left);  // the title bar
    // A client rectangle starts at 0, 0, so its right and bottom are the content's width and
    // height. Frame and content must add up to the outer window exactly.
    EXPECT_EQ(left + right + inner.right, outer.right - outer.left);
    EXPECT_EQ(top + bottom + inner.bottom, outer.bottom - outer.top);
    ASSERT_TRUE(w->SetAttrib(Decorated, 0));
    auto plain = w->GetFrameSize();
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(Win32Window, AspectRatioAndContentScale) {
    Window* w = make(640, 480);
    ASSERT_NE(w, nullptr);
    auto bad = w->SetAspectRatio(0, 9);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message().rfind("winsys: invalid window aspect ratio 0:9: ", 0), 0u) << bad.error().Message();
    ASSERT_TRUE(w->SetAspectRatio(16, 9));
    // The width is kept and the height follows from it: 640 * 9 / 16 = 360.
    EXPECT_EQ(*w->GetSize(), (std::pair{640, 360}));
    ASSERT_TRUE(w->SetAspectRatio(DontCare, DontCare));
    // Lifting the ratio leaves the current size alone and does not bring back 480.
    EXPECT_EQ(*w->GetSize(), (std::pair{640, 360}));

    Monitor* m = nullptr;
    VidMode mode{};
    ASSERT_NO_FATAL_FAILURE(firstMonitor(m, mode));
    auto want = m->GetContentScale();
    auto got = w->GetContentScale();
    ASSERT_TRUE(want && got);
    EXPECT_EQ(*got, *want);
}

TEST_F(Win32Window, LosingTheMonitorLeavesTheWindowWindowedAtTheOrigin) {
    Monitor* m = nullptr;
    VidMode mode{};
    Window* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(firstMonitor(m, mode));
    ASSERT_NO_FATAL_FAILURE(fullscreenOn(m, mode, w));
    std::vector<PeripheralEvent> events;
    ASSERT_TRUE(SetMonitorCallback([&](Monitor*, PeripheralEvent e) { events.push_back(e); }));
    // Reports the monitor as unplugged by calling the library's own handler, since a test cannot
    // pull the cable. The window has to leave fullscreen before its monitor goes.
    auto r = inputMonitor(m, Disconnected, false);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(w->monitor, nullptr);
    EXPECT_EQ(events, (std::vector<PeripheralEvent>{Disconnected}));
    auto f = w->GetFrameSize();
    ASSERT_TRUE(f);
    RECT outer{};
    GetWindowRect(handle(w), &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    auto pos = w->GetPos();
    ASSERT_TRUE(pos);
    // The outer corner is at 0, 0, so the content starts one frame in. With a left edge of 8 and a
    // top of 31 the position is 8, 31.
    EXPECT_EQ(*pos, (std::pair{(*f)[0], (*f)[1]}));
    // Asked for at the fullscreen size; the system may keep a window with a
    // frame inside the desktop (Wine takes the caption off the height).
    auto size = w->GetSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, mode.Width);
    EXPECT_GT(size->second, mode.Height / 2);
    EXPECT_LE(size->second, mode.Height);
    // The callback refers to the local list of events, so it is taken off before that list goes
    // out of scope.
    ASSERT_TRUE(SetMonitorCallback(nullptr));
}

TEST_F(Win32Window, StandardCursorsAndScancodeNames) {
    auto bad = CreateStandardCursor(NotAllowedCursor + 1);
    ASSERT_FALSE(bad);
    // The shapes are consecutive numbers ending at NotAllowedCursor, which is why one more than
    // that was refused above.
    for (StandardCursor s = ArrowCursor; s <= NotAllowedCursor; s++) {
        auto c = CreateStandardCursor(s);
        ASSERT_TRUE(c) << s;
        EXPECT_NE((*c)->handle, nullptr);
    }
    Image im{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
    auto custom = CreateCursor(&im, 1, 1);
    ASSERT_TRUE(custom);
    EXPECT_NE((*custom)->handle, nullptr);
    EXPECT_TRUE((*custom)->Destroy());
    // The name of a printable key comes from the keyboard layout.
    auto name = GetKeyName(KeyUnknown, 0x01E);
    ASSERT_TRUE(name);
    // With KeyUnknown the scan code decides. 0x1E is the A key on a US keyboard; another layout
    // may print a different letter there.
    EXPECT_EQ(*name, "a");
}

// The current context is kept in a thread-local slot made by Init: each
// thread reads its own, and an empty slot reads as none without an error.
TEST_F(Win32Window, TheCurrentContextLivesInEachThreadsSlot) {
    // Held by reference, so the later reads see the slot as it is at that moment.
    const win32::tlsSlot& slot = win32::state().contextSlot;
    ASSERT_TRUE(slot.allocated);
    auto empty = slot.get();
    ASSERT_TRUE(empty) << empty.error().Message();
    EXPECT_EQ(*empty, nullptr);
    ASSERT_TRUE(WindowHint(ClientAPI, OpenGLAPI));
    auto w = CreateWindow(64, 64, "", nullptr, nullptr);
    if (!w) GTEST_SKIP() << "no OpenGL here: " << w.error().Message();
    ASSERT_TRUE((*w)->MakeContextCurrent());
    EXPECT_EQ(*slot.get(), *w);
    // Starts as a non-null value, so finding null afterwards proves that the thread read its slot
    // and stored the answer. The join must come before that check.
    void* other = *w;
    std::thread([&] { other = *slot.get(); }).join();
    EXPECT_EQ(other, nullptr) << "another thread has no current context";
    ASSERT_TRUE(DetachCurrentContext());
    EXPECT_EQ(*slot.get(), nullptr);
    // Destroying the window whose context is current releases it first:
    // the thread is left with no context and an empty slot.
    ASSERT_TRUE((*w)->MakeContextCurrent());
    ASSERT_TRUE((*w)->Destroy());
    EXPECT_EQ(*slot.get(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// A failing release of the context slot, the last step of a shut-down,
// still leaves the library uninitialised: its windows, class and helper
// window are gone by then. The next Init starts afresh.
TEST(Win32Lifecycle, AFailedSlotReleaseStillEndsUninitialised) {
    // This test stands outside the fixture because it makes Terminate fail, which the fixture's
    // TearDown would report as an error.
    ASSERT_TRUE(Init());
    const win32::tlsSlot& slot = win32::state().contextSlot;
    ASSERT_TRUE(slot.allocated);
    ASSERT_TRUE(TlsFree(slot.index));  // freed behind the port's back: its own release fails
    auto r = Terminate();
    ASSERT_FALSE(r);
    // The shut-down carries on to its end and still hands back the error, naming the call that
    // failed.
    EXPECT_NE(r.error().Message().find("TlsFree"), std::string::npos) << r.error().Message();
    EXPECT_FALSE(Initialized());
    // The slot must count as released even though the release failed, or the next Init could take
    // the old index for a live one.
    EXPECT_FALSE(slot.allocated);
    EXPECT_TRUE(WindowHint(Visible, 0).error().Is(Code(NotInitialized)));
    auto again = Init();
    ASSERT_TRUE(again) << again.error().Message();
    EXPECT_TRUE(slot.allocated);
    EXPECT_TRUE(Terminate());
}

// The system answers the version questions: at least its own version and
// service pack, not one step above in any of the three fields.
TEST(Win32Binding, VersionTestsAskTheSystem) {
    using fn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    // RtlGetVersion gives the real version, whereas the older version calls may answer according
    // to the program's manifest.
    auto get = reinterpret_cast<fn>(reinterpret_cast<void*>(::GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(get, nullptr);
    OSVERSIONINFOEXW v{};
    // The size tells the system which form of the structure it is filling, so it is set before the
    // call.
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_EQ(get(&v), 0);
    const auto major = WORD(v.dwMajorVersion), minor = WORD(v.dwMinorVersion), sp = v.wServicePackMajor;
    EXPECT_TRUE(win32::isWindowsVersionOrGreater(major, minor, sp));
    // The fields are compared in order of weight. On 10.0 with service pack 0, the questions
    // 10.0.1, 10.1.0 and 11.0.0 must each be answered no.
    EXPECT_FALSE(win32::isWindowsVersionOrGreater(major, minor, WORD(sp + 1)));
    EXPECT_FALSE(win32::isWindowsVersionOrGreater(major, WORD(minor + 1), 0));
    EXPECT_FALSE(win32::isWindowsVersionOrGreater(WORD(major + 1), 0, 0));
    EXPECT_TRUE(win32::IsWindowsXPOrGreater());
    EXPECT_EQ(win32::IsWindows10OrGreater(), major >= 10);
    // Build numbers are tested just for major version 10, which Windows 11 reports as well.
    if (major == 10) {
        EXPECT_TRUE(win32::isWindows10BuildOrGreater(WORD(v.dwBuildNumber)));
        EXPECT_FALSE(win32::isWindows10BuildOrGreater(WORD(v.dwBuildNumber + 1)));
    }
}

// Both forms of GetModuleHandleExW: by a name (empty: the program's own
// module) and by an address inside the module.
TEST(Win32Binding, ModuleHandleByNameAndByAddress) {
    // With this flag the module's reference count is left alone, so the handles need no
    // FreeLibrary.
    const DWORD keep = GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    auto self = win32::_GetModuleHandleExW(keep, std::wstring_view{});
    ASSERT_TRUE(self) << self.error().Message();
    EXPECT_EQ(*self, GetModuleHandleW(nullptr));
    auto kernel = win32::_GetModuleHandleExW(keep, std::wstring_view{L"kernel32.dll"});
    ASSERT_TRUE(kernel) << kernel.error().Message();
    auto byAddress = win32::_GetModuleHandleExW(keep | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                                reinterpret_cast<const void*>(&GetModuleHandleW));
    // Only success is checked, as the address of an imported function may be a stub in the program
    // and not lie in kernel32.
    ASSERT_TRUE(byAddress);
    EXPECT_NE(*kernel, nullptr);
    auto missing = win32::_GetModuleHandleExW(keep, std::wstring_view{L"no_such_module_here.dll"});
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().Message().starts_with("winsys: GetModuleHandleExW failed: "));
}

TEST_F(Win32Window, ContextSwapInterval) {
    ASSERT_TRUE(WindowHint(ClientAPI, OpenGLAPI));
    // Core profiles begin with OpenGL 3.2, so the version hints go together with the profile hint,
    // and all of them before the window is made.
    ASSERT_TRUE(WindowHint(ContextVersionMajor, 3));
    ASSERT_TRUE(WindowHint(ContextVersionMinor, 2));
    ASSERT_TRUE(WindowHint(OpenGLProfile, OpenGLCoreProfile));
    auto w = CreateWindow(64, 64, "", nullptr, nullptr);
    if (!w) GTEST_SKIP() << "no OpenGL here: " << w.error().Message();
    EXPECT_EQ((*w)->ctx.profile, OpenGLCoreProfile);
    // Window creation leaves no context current on its thread.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The swap interval, the extension queries and the WGL check below work on the thread's
    // current context, so this has to come first.
    ASSERT_TRUE((*w)->MakeContextCurrent());
    EXPECT_EQ(wglGetCurrentContext(), win32::pw(*w)->context.handle);
    ASSERT_TRUE((*w)->SwapInterval(1));
    EXPECT_EQ(win32::pw(*w)->context.interval, 1);
    // Not an OpenGL extension: answered by WGL's own list.
    auto wgl = (*w)->ExtensionSupported("WGL_ARB_pixel_format");
    ASSERT_TRUE(wgl) << wgl.error().Message();
    EXPECT_TRUE(*wgl);
    // The start of a listed name is not itself a name: the search must match whole entries, not
    // any piece of the list.
    auto none = (*w)->ExtensionSupported("WGL_ARB_pixel");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_TRUE((*w)->SwapBuffers());
    ASSERT_TRUE(DetachCurrentContext());
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace drovik::winsys
