/*
 * Exercises the windowing layer in two groups: plain tests that need the library shut, and
 * WinsysLive tests, whose fixture starts it before the body and shuts it afterwards. Both work on
 * the one process-wide object behind library(), reading and altering its hints, key tables,
 * windows, cursors and stored errors directly. State set through the public calls is therefore
 * checked at its source, and a test that bypasses Init must put that object back in order itself.
 * Failures are compared by code where the kind matters and by full text where the message does.
 */
#include "fork/drovik/internal/winsys/winsys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "fork/drovik/internal/winsys/platform.hpp"

namespace drovik::winsys {
namespace {

TEST(Winsys, ErrorTexts) {
    EXPECT_EQ(ErrorMessage(InvalidValue), "invalid value for parameter");
    EXPECT_EQ(ErrorMessage(NotInitialized), "the winsys library is not initialized");
    // A code without a text of its own is reported by its decimal number.
    EXPECT_EQ(ErrorMessage(12345), "winsys error (12345)");
    EXPECT_TRUE(CodeError(InvalidEnum).Is(Code(InvalidEnum)));
    EXPECT_FALSE(CodeError(InvalidEnum).Is(Code(InvalidValue)));
}

TEST(Winsys, NotInitializedBeforeInit) {
    // The rest holds only while the library is shut, so a library left running stops the test
    // here.
    ASSERT_FALSE(Initialized());
    auto r = WindowHint(Resizable, 1);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(Code(NotInitialized)));
    EXPECT_FALSE(CreateWindow(10, 10, "", nullptr, nullptr));
    // A bare Window is enough, because the expected answer is about the library's state and not
    // the window's.
    Window unmade;
    auto native = unmade.GetWin32Window();
    ASSERT_FALSE(native);
    EXPECT_TRUE(native.error().Is(Code(NotInitialized)));
    auto ext = unmade.ExtensionSupported("GL_ARB_sync");
    ASSERT_FALSE(ext);
    EXPECT_TRUE(ext.error().Is(Code(NotInitialized)));
    auto clip = SetClipboardString("copied");
    ASSERT_FALSE(clip);
    EXPECT_TRUE(clip.error().Is(Code(NotInitialized)));
    // Shutting down a library that was never started counts as success, not as NotInitialized.
    EXPECT_TRUE(Terminate());
}

TEST(Winsys, SplitBPP) {
    struct Case {
        int bpp, r, g, b;
    };
    // Depths that do not divide evenly give the spare bit to green, so 16 becomes 5+6+5, while 32
    // yields the same 8+8+8 as 24.
    for (auto c : {Case{32, 8, 8, 8}, Case{24, 8, 8, 8}, Case{16, 5, 6, 5}, Case{15, 5, 5, 5}}) {
        int r, g, b;
        // The three channels go in uninitialised, so splitBPP has to write each of them.
        splitBPP(c.bpp, r, g, b);
        EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{c.r, c.g, c.b})) << c.bpp;
    }
}

TEST(Winsys, ContextValidation) {
    ctxconfig c;
    c.client = OpenGLAPI;
    c.major = 3, c.minor = 2, c.profile = OpenGLCoreProfile;
    EXPECT_TRUE(checkValidContextConfig(c));
    // OpenGL went from 3.3 to 4.0, so 3.4 names no version even though both numbers look
    // plausible.
    c.minor = 4;
    auto r = checkValidContextConfig(c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "winsys: invalid OpenGL version 3.4: invalid value for parameter");
    // 3.1 does exist, but the core profile still set in c needs at least 3.2.
    c.minor = 1;
    r = checkValidContextConfig(c);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(Code(InvalidValue)));
    // Starting from a fresh config leaves the client value as the only thing that can be refused.
    c = ctxconfig{};
    c.client = 7;
    EXPECT_TRUE(checkValidContextConfig(c).error().Is(Code(InvalidEnum)));
}

// The platform's own start builds the key tables (on Windows once it has
// the module it runs in).
TEST(Winsys, ThePlatformStartBuildsTheKeyTables) {
    // platform::init is called directly below, without Init's own guard, so it must not run over a
    // live library.
    if (Initialized()) GTEST_SKIP() << "needs the window system shut";
    // The final 0 keeps a video driver the environment already names; offscreen is only the
    // fallback.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto& lib = library();
    // Every value checked below is non-zero, so after this wipe only platform::init can have
    // supplied it.
    lib.keycodes.fill(0);
    lib.scancodes.fill(0);
    auto r = platform::init();
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(lib.keycodes[0x01E], 65);
    // A scancode with no key maps to -1, which keeps it apart from a real entry.
    EXPECT_EQ(lib.keycodes[0x054], -1);
    EXPECT_EQ(lib.scancodes[65], 0x01E);
    // What Terminate drops before the platform's own shut-down.
    for (Monitor* m : lib.monitors) delete m;
    // Emptying the list after the deletes keeps dangling pointers out of the shared library
    // object, which later tests start again.
    lib.monitors.clear();
    for (Monitor* m : lib.goneMonitors) delete m;
    lib.goneMonitors.clear();
    EXPECT_TRUE(platform::terminate());
}

// Gives each test a started library. A fatal failure in SetUp skips the test body but still runs
// TearDown, which works because Terminate also succeeds on a library that is not running. Tests
// may end with windows or cursors still open and leave them to Terminate.
class WinsysLive : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto r = Init();
        ASSERT_TRUE(r) << r.error().Message();
    }
    void TearDown() override { EXPECT_TRUE(Terminate()); }
};

TEST_F(WinsysLive, DefaultsAndHints) {
    // This is a reference to the live hints, so the later WindowHint calls show through it.
    auto& h = library().hints;
    // Client 0 asks for no OpenGL context, which the last test in this file depends on.
    EXPECT_EQ(h.context.client, 0);
    EXPECT_EQ(h.context.source, 0x00036001);
    EXPECT_EQ(h.context.major, 1);
    EXPECT_EQ(h.context.minor, 0);
    EXPECT_EQ(h.refreshRate, -1);
    EXPECT_TRUE(Init());  // a second call changes nothing
    // Boolean hints take any non-zero number as true, here 5.
    ASSERT_TRUE(WindowHint(Resizable, 5));
    EXPECT_TRUE(h.window.resizable);
    // Numeric hints are kept as given, including -1.
    ASSERT_TRUE(WindowHint(Samples, -1));
    EXPECT_EQ(h.framebuffer.samples, -1);
    auto r = WindowHint(Iconified, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "winsys: invalid window hint 0x00020002: invalid argument for enum parameter");
    EXPECT_TRUE(r.error().Is(Code(InvalidEnum)));
}

TEST_F(WinsysLive, AWindowProcedureFailureAnswersEveryLaterPoll) {
    // The failure is planted directly, so no real window message has to go wrong.
    library().windowProcErrors.push_back(hw::Error("winsys: ClipCursor failed"));
    // The second round shows that reporting the error does not consume it. TearDown then shows
    // that Terminate still succeeds with it stored.
    for (int i = 0; i < 2; i++) {
        auto r = PollEvents();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "winsys: ClipCursor failed");
    }
}

TEST_F(WinsysLive, ClipboardIsAPlaceholder) {
    EXPECT_DEATH((void)SetClipboardString("copied"), "winsys: platformSetClipboardString is not implemented");
}

TEST_F(WinsysLive, KeyTables) {
    auto& lib = library();
    EXPECT_EQ(lib.keycodes[0x01E], 65);
    EXPECT_EQ(lib.keycodes[0x15D], 348);
    EXPECT_EQ(lib.keycodes[0x054], -1);
    EXPECT_EQ(lib.scancodes[65], 0x01E);
    // A key without a scancode holds -1 in the reverse table, and GetKeyName below answers
    // InvalidValue for that same key 161.
    EXPECT_EQ(lib.scancodes[161], -1);
    EXPECT_EQ(lib.scancodes[314], -1);
    EXPECT_EQ(*GetKeyName(256, 0), "");
    // 31 is not a key at all, hence InvalidEnum; 161 is a key that has no scancode, hence
    // InvalidValue.
    EXPECT_TRUE(GetKeyName(31, 0).error().Is(Code(InvalidEnum)));
    EXPECT_TRUE(GetKeyName(161, 0).error().Is(Code(InvalidValue)));
    // With KeyUnknown the scancode argument decides, and 600 is refused as a value.
    EXPECT_TRUE(GetKeyName(KeyUnknown, 600).error().Is(Code(InvalidValue)));
}

TEST_F(WinsysLive, WindowValidation) {
    auto bad = CreateWindow(0, 10, "", nullptr, nullptr);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "winsys: invalid window size 0x10: invalid value for parameter");
    // A refused creation must leave nothing behind in the window list.
    EXPECT_TRUE(library().windows.empty());

    ASSERT_TRUE(WindowHint(Visible, 0));
    auto w = CreateWindow(320, 200, "t", nullptr, nullptr);
    ASSERT_TRUE(w) << w.error().Message();
    Window* win = *w;
    EXPECT_EQ(library().windows.size(), 1u);

    // -1 leaves a limit open, so the pair it belongs to is accepted.
    EXPECT_TRUE(win->SetSizeLimits(-1, 50, 100, 100));
    // The maximum may not fall below the minimum on either axis: height 300 fits over 200, but
    // width 100 does not.
    EXPECT_EQ(win->SetSizeLimits(200, 200, 100, 300).error().Message(),
              "winsys: invalid window maximum size 100x300: invalid value for parameter");
    // Only -1 means open; other negative sizes such as -5 are errors.
    EXPECT_EQ(win->SetSizeLimits(-5, 10, -1, -1).error().Message(),
              "winsys: invalid window minimum size -5x10: invalid value for parameter");
    EXPECT_TRUE(win->SetMonitor(nullptr, 0, 0, 320, 200, -1));
    // The same split applies to refresh rates: -1 is accepted above, -2 is not.
    EXPECT_EQ(win->SetMonitor(nullptr, 0, 0, 320, 200, -2).error().Message(),
              "winsys: invalid refresh rate -2: invalid value for parameter");
    EXPECT_TRUE(win->GetAttrib(DoubleBuffer).error().Is(Code(InvalidEnum)));
    EXPECT_EQ(*win->GetAttrib(Resizable), 1);
    EXPECT_EQ(win->SetAttrib(CenterCursor, 1).error().Message(),
              "winsys: invalid window attribute 0x00020009: invalid argument for enum parameter");

    EXPECT_EQ(win->SetInputMode(CursorMode, 0x00034004).error().Message(),
              "winsys: invalid cursor mode 0x00034004: invalid argument for enum parameter");
    EXPECT_TRUE(win->GetInputMode(0x33009).error().Is(Code(InvalidEnum)));
    // Valid buttons run from 0 to 7, so 8 and -1 test just outside each end.
    EXPECT_TRUE(win->GetMouseButton(8).error().Is(Code(InvalidEnum)));
    EXPECT_TRUE(win->GetMouseButton(-1).error().Is(Code(InvalidEnum)));
    // 349 is one past the highest key, 348.
    EXPECT_TRUE(win->GetKey(349).error().Is(Code(InvalidEnum)));
    EXPECT_TRUE(win->SetCursorPos(INFINITY, 0).error().Is(Code(InvalidValue)));
    ASSERT_TRUE(win->SetInputMode(CursorMode, CursorDisabled));
    EXPECT_EQ(*win->GetInputMode(CursorMode), CursorDisabled);
    // The cursor goes back to normal before the window is destroyed, so the disabled mode ends
    // while its window still exists.
    ASSERT_TRUE(win->SetInputMode(CursorMode, CursorNormal));
    EXPECT_TRUE(win->Destroy());
    // Destroy also takes the window off the library's list.
    EXPECT_TRUE(library().windows.empty());
}

TEST_F(WinsysLive, StickyKeysAndRepeats) {
    ASSERT_TRUE(WindowHint(Visible, 0));
    Window* w = *CreateWindow(64, 64, "", nullptr, nullptr);
    std::vector<std::pair<Key, Action>> got;
    // The lock-key bits must already be masked out of mods when the callback runs.
    auto old = w->SetKeyCallback([&](Window*, Key k, int, Action a, ModifierKey mods) {
        got.push_back({k, a});
        EXPECT_EQ(mods & (ModCapsLock | ModNumLock), 0);
    });
    EXPECT_FALSE(old);
    w->inputKey(65, 0x1E, Release, 0);  // up already: dropped
    w->inputKey(65, 0x1E, Press, 0x31);
    // A press of a key that is already down arrives as Repeat. With the release above dropped,
    // that makes exactly two calls.
    w->inputKey(65, 0x1E, Press, 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].second, Repeat);
    ASSERT_TRUE(w->SetInputMode(StickyKeysMode, 1));
    // In sticky mode a released key keeps reading as Press until one GetKey has seen it; that read
    // clears it, so the second returns Release.
    w->inputKey(65, 0x1E, Release, 0);
    EXPECT_EQ(*w->GetKey(65), Press);
    EXPECT_EQ(*w->GetKey(65), Release);
    w->inputKey(66, 0x30, Press, 0);
    // Losing focus releases the keys still held, so 66 gets a Release that no keyboard event
    // caused. Without it the key would stay down after the user switched away.
    w->inputWindowFocus(false);
    EXPECT_EQ(got.back(), (std::pair<Key, Action>{66, Release}));
    EXPECT_TRUE(w->Destroy());
}

TEST_F(WinsysLive, Cursors) {
    EXPECT_EQ(CreateStandardCursor(0x3600B).error().Message(),
              "winsys: invalid standard cursor 0x0003600B: invalid argument for enum parameter");
    EXPECT_EQ(CreateCursor(nullptr, 0, 0).error().Message(), "winsys: cursor image is nil: invalid value for parameter");
    // Four bytes per pixel: 16 * 16 * 4 = 1024.
    Image im{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255)};
    // The hot spot has to lie on the image, so x may be 0 to 15 and 16 is just outside. The later
    // call uses the last pixel, 15,15.
    EXPECT_TRUE(CreateCursor(&im, 16, 0).error().Is(Code(InvalidValue)));
    Image empty;
    EXPECT_TRUE(CreateCursor(&empty, 0, 0).error().Is(Code(InvalidValue)));
    auto c = CreateCursor(&im, 15, 15);
    ASSERT_TRUE(c);
    ASSERT_TRUE(WindowHint(Visible, 0));
    Window* w = *CreateWindow(64, 64, "", nullptr, nullptr);
    ASSERT_TRUE(w->SetCursor(*c));
    // Destroying a cursor in use also detaches it from its window, which would otherwise keep a
    // dangling pointer.
    ASSERT_TRUE((*c)->Destroy());
    EXPECT_EQ(w->cursor, nullptr);
    // Each call makes a cursor of its own even for a repeated shape, and the destroyed one has
    // left the list, so the count is 10.
    for (int i = 0; i < 10; i++) ASSERT_TRUE(CreateStandardCursor(IBeamCursor));
    EXPECT_EQ(library().cursors.size(), 10u);
}

TEST_F(WinsysLive, MonitorsAndOpenGLContext) {
    auto ms = GetMonitors();
    ASSERT_TRUE(ms);
    ASSERT_FALSE(ms->empty());
    auto mode = (*ms)[0]->GetVideoMode();
    ASSERT_TRUE(mode);
    EXPECT_GT(mode->Width, 0);
    ASSERT_TRUE(WindowHint(Visible, 0));
    ASSERT_TRUE(WindowHint(ClientAPI, OpenGLAPI));
    ASSERT_TRUE(WindowHint(ContextVersionMajor, 3));
    ASSERT_TRUE(WindowHint(ContextVersionMinor, 2));
    ASSERT_TRUE(WindowHint(OpenGLProfile, OpenGLCoreProfile));
    auto w = CreateWindow(64, 64, "", nullptr, nullptr);
    // A machine without OpenGL is a reason to skip, not a failure.
    if (!w) GTEST_SKIP() << "no OpenGL here: " << w.error().Message();
    EXPECT_EQ(*(*w)->GetAttrib(ClientAPI), OpenGLAPI);
    // The requested 3.2 is a minimum, as a driver may give a newer context: 3 * 10 + 2 = 32.
    EXPECT_GE((*w)->ctx.major * 10 + (*w)->ctx.minor, 32);
    ASSERT_TRUE((*w)->MakeContextCurrent());
    // Looking up OpenGL functions needs the context made current on the line before.
    EXPECT_NE(GetProcAddress("glClear"), nullptr);

    // Extensions are whole names of the context's list.
    using getStringiFn = const char* (*)(unsigned, unsigned);
    auto getStringi = reinterpret_cast<getStringiFn>(GetProcAddress("glGetStringi"));
    ASSERT_NE(getStringi, nullptr);
    const char* listed = getStringi(0x1F03, 0);
    ASSERT_NE(listed, nullptr);
    // The name comes from the running driver, so the positive case holds on whichever machine this
    // runs.
    std::string name = listed;
    struct Case {
        std::string name;
        bool want;
    };
    // The name cut by one letter would pass a plain substring search and must not; with
    // GL_ARB_sync that would be GL_ARB_syn.
    const Case cases[] = {{name, true}, {name.substr(0, name.size() - 1), false}, {name + "x", false},
                          {"GL_HW_no_such_extension", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto has = (*w)->ExtensionSupported(c.name);
        ASSERT_TRUE(has) << has.error().Message();
        EXPECT_EQ(*has, c.want);
    }
    EXPECT_TRUE((*w)->SwapBuffers());
    EXPECT_TRUE(DetachCurrentContext());
}

TEST_F(WinsysLive, ContextOperationsRefuseAWindowWithoutContext) {
    // No ClientAPI hint is set, so the window is created without a context.
    ASSERT_TRUE(WindowHint(Visible, 0));
    auto w = CreateWindow(32, 32, "", nullptr, nullptr);
    ASSERT_TRUE(w) << w.error().Message();
    EXPECT_TRUE((*w)->GetWin32Window());
    struct Case {
        const char* name;
        hw::Result<void> r;
        const char* text;
    };
    // The three operations run while this array is being built, in the order written; the loop
    // only inspects their results.
    const Case cases[] = {
        {"make current", (*w)->MakeContextCurrent(),
         "winsys: cannot make current with a window that has no OpenGL or OpenGL ES context: "},
        {"swap", (*w)->SwapBuffers(), "winsys: cannot swap buffers of a window that has no OpenGL or OpenGL ES context: "},
        {"interval", (*w)->SwapInterval(1),
         "winsys: cannot set the swap interval of a window that has no OpenGL or OpenGL ES context: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.r);
        EXPECT_TRUE(c.r.error().Is(Code(NoWindowContext)));
        // rfind with position 0 can match only at the start, so this is a prefix test that leaves
        // the end of the message open.
        EXPECT_EQ(c.r.error().Message().rfind(c.text, 0), 0u) << c.r.error().Message();
    }
}

}  // namespace
}  // namespace drovik::winsys
