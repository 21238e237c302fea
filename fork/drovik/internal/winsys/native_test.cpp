/*
 * Checks the platform arithmetic with literal inputs and expected results, without opening a
 * window or creating a context. Table-driven tests name the running row through SCOPED_TRACE, so a
 * failure inside a loop points at its case. Several expectations pin down tie-breaking, truncation
 * and the treatment of empty input, which callers can observe, so a changed number there means
 * changed behaviour. In the character and video-mode tests the order of statements matters,
 * because later checks use state left by earlier ones.
 */
#include "fork/drovik/internal/winsys/native.hpp"

#include <gtest/gtest.h>

namespace drovik::winsys::native {
namespace {

// The same result word appears under different rules to show where they part: a high half of ones
// over a zero low half fails under Z32 and succeeds under ZW.
TEST(Native, FailureRules) {
    struct Case {
        const char* name;
        FailRule rule;
        std::uint64_t result;
        std::uint32_t lastError;
        bool failed;
    };
    const Case cases[] = {
        {"Z32 zero without last error succeeds", FailRule::Z32, 0, 0, false},
        {"Z32 zero with last error fails", FailRule::Z32, 0, 5, true},
        {"Z32 looks at the low 32 bits only", FailRule::Z32, 0xFFFFFFFF00000000ull, 5, true},
        {"ZW needs the whole word zero", FailRule::ZW, 0xFFFFFFFF00000000ull, 5, false},
        {"ZW zero without last error succeeds", FailRule::ZW, 0, 0, false},
        {"ZN fails on zero whatever the last error", FailRule::ZN, 0, 0, true},
        {"HR result code 1 fails", FailRule::HR, 1, 0, true},
        {"HR S_OK succeeds", FailRule::HR, 0, 7, false},
        {"ONE fails on another non-zero value", FailRule::ONE, 2, 0, true},
        {"ONE succeeds on 1", FailRule::ONE, 1, 0, false},
        {"ALLONES: 0 is a valid slot", FailRule::ALLONES, 0, 0, false},
        {"ALLONES fails on 0xFFFFFFFF", FailRule::ALLONES, 0xFFFFFFFF, 0, true},
        {"ATOM with low 16 bits 0 fails", FailRule::ATOM, 0x10000, 0, true},
        {"ATOM non-zero succeeds", FailRule::ATOM, 0xC001, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(callFailed(c.rule, c.result, c.lastError), c.failed);
    }
}

TEST(Native, WindowStyles) {
    EXPECT_EQ(windowStyle(true, true, true, DontCare, DontCare), 0x86000000u);
    // Resizable is true here on purpose: without decoration it must not add the thick frame or the
    // maximise box.
    EXPECT_EQ(windowStyle(false, false, true, DontCare, DontCare), 0x860A0000u);
    EXPECT_EQ(windowStyle(false, true, false, DontCare, DontCare), 0x06CA0000u);
    EXPECT_EQ(windowStyle(false, true, true, DontCare, DontCare), 0x06CF0000u);
    // A maximum size takes the maximise box away.
    EXPECT_EQ(windowStyle(false, true, true, 1920, DontCare), 0x06CE0000u);
    EXPECT_EQ(windowExStyle(false), 0x00040000u);
    EXPECT_EQ(windowExStyle(true), 0x00040008u);
}

TEST(Native, AspectRatio) {
    // The starting bottom of 500 is replaced, since dragging a side edge derives the height from
    // the width.
    Rect r{0, 0, 1296, 500};
    applyAspectRatio(16, 9, 2, 16, 39, r);  // right edge dragged
    EXPECT_EQ(r.bottom, 759);
    Rect top{0, 0, 1296, 1000};
    applyAspectRatio(16, 9, 4, 16, 39, top);  // top-left moves the top
    // The width again calls for an outer height of 759, but here it is measured up from the fixed
    // bottom, so top ends at 241.
    EXPECT_EQ(top.top, 1000 - 759);
    Rect side{0, 0, 100, 759};
    applyAspectRatio(16, 9, 6, 16, 39, side);  // bottom edge sets the width
    // 759 less the frame's 39 leaves 720 of content, which at 16:9 is 1280 wide; the frame's 16 is
    // then added.
    EXPECT_EQ(side.right, 16 + 1280);
    Rect other{1, 2, 3, 4};
    // Code 9 matches no edge, so the rectangle must come back unchanged.
    applyAspectRatio(16, 9, 9, 16, 39, other);
    EXPECT_EQ(other.right, 3);
    EXPECT_EQ(other.bottom, 4);
}

// Fields not set here keep the defaults that the request also starts from, so only the six given
// values can make offers differ.
fbconfig offer(int r, int g, int b, int a, int d, int s) {
    fbconfig f;
    f.redBits = r, f.greenBits = g, f.blueBits = b, f.alphaBits = a, f.depthBits = d, f.stencilBits = s;
    return f;
}

TEST(Native, FramebufferMatching) {
    fbconfig want;  // 8/8/8/8, depth 24, stencil 8
    // A missing buffer weighs more than any colour difference.
    EXPECT_EQ(chooseFBConfig(want, {offer(8, 8, 8, 0, 24, 8), offer(5, 6, 5, 8, 16, 8)}), 1u);
    // Nothing is missing and colour is equal, so the depth decides: 32 is 64 away in squared
    // distance, 24 is exact.
    EXPECT_EQ(chooseFBConfig(want, {offer(8, 8, 8, 8, 32, 8), offer(8, 8, 8, 8, 24, 8)}), 1u);
    // Identical offers, so the first is kept.
    EXPECT_EQ(chooseFBConfig(want, {offer(8, 8, 8, 8, 24, 8), offer(8, 8, 8, 8, 24, 8)}), 0u);
    fbconfig stereo = want;
    stereo.stereo = true;
    // The only offer lacks stereo, so there is no result instead of a nearest match.
    EXPECT_FALSE(chooseFBConfig(stereo, {offer(8, 8, 8, 8, 24, 8)}));
    EXPECT_FALSE(chooseFBConfig(want, {}));
}

TEST(Native, VideoModeChoice) {
    // Listed out of order so that the sort has work to do: the two 1280x720 modes must move ahead
    // of the larger one, with the slower first.
    std::vector<VidMode> modes = {
        {1920, 1080, 8, 8, 8, 60},
        {1280, 720, 8, 8, 8, 144},
        {1280, 720, 8, 8, 8, 60},
    };
    sortVideoModes(modes);
    EXPECT_EQ(modes[0].RefreshRate, 60);
    EXPECT_EQ(modes[1].RefreshRate, 144);
    struct Case {
        const char* name;
        VidMode want;
        int width, rate;
    };
    // The nearest-size row asks for 1366x768, whose squared distance is 9700 to 1280x720 but
    // 404260 to 1920x1080.
    const Case cases[] = {
        {"any rate picks the highest", {1280, 720, 8, 8, 8, DontCare}, 1280, 144},
        {"an exact rate", {1280, 720, 8, 8, 8, 60}, 1280, 60},
        {"nearest size", {1366, 768, 8, 8, 8, 60}, 1280, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = chooseVideoMode(modes, c.want);
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Width, c.width);
        EXPECT_EQ(m->RefreshRate, c.rate);
    }
    EXPECT_FALSE(chooseVideoMode({}, VidMode{}));
}

TEST(Native, IconChoice) {
    // Leaves the pixels empty, since the choice reads only width and height.
    auto square = [](int n) { return Image{n, n, {}}; };
    std::vector<Image> images = {square(16), square(32), square(48)};
    EXPECT_EQ(chooseImage(images, 32, 32), 1u);
    EXPECT_EQ(chooseImage(images, 16, 16), 0u);
    // Two images equally close: the first.
    EXPECT_EQ(chooseImage({square(16), square(48), square(16)}, 16, 16), 0u);
    // Both hold 900 pixels, so shape plays no part and the first is taken.
    EXPECT_EQ(chooseImage({Image{30, 30, {}}, Image{10, 90, {}}}, 30, 30), 0u);
}

TEST(Native, Characters) {
    // One variable serves the whole sequence, as it would across successive messages, so the calls
    // below cannot be reordered.
    std::uint16_t pending = 0;
    EXPECT_FALSE(utf16Char(pending, 0xD83D));
    EXPECT_EQ(utf16Char(pending, 0xDE00), U'\U0001F600');
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(utf16Char(pending, 0xDE00), 0u);  // unpaired: dropped later as a control code
    EXPECT_FALSE(utf16Char(pending, 0xD83D));
    // The waiting high surrogate is discarded and the letter comes through by itself.
    EXPECT_EQ(utf16Char(pending, 'a'), U'a');
    EXPECT_EQ(pending, 0);
}

TEST(Native, WheelOffsets) {
    // Puts the delta into the high word as a wheel message does. Narrowing to 16 bits first stops
    // a negative delta from filling the bits above: -120 becomes 0xFF880000.
    auto delta = [](int d) { return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(d)) << 16; };
    EXPECT_DOUBLE_EQ(verticalWheelOffset(delta(60)), 0.5);
    EXPECT_DOUBLE_EQ(verticalWheelOffset(delta(-120)), -1.0);
    // The same half notch that gives 0.5 vertically gives nothing horizontally.
    EXPECT_DOUBLE_EQ(horizontalWheelOffset(delta(60)), 0.0);
    EXPECT_DOUBLE_EQ(horizontalWheelOffset(delta(240)), -2.0);
    // 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(opacityAlpha(0.5f), 127);
    EXPECT_EQ(opacityAlpha(1.0f), 255);
}

TEST(Native, VersionStrings) {
    struct Case {
        const char* text;
        int client, major, minor, revision;
    };
    // Text after the number is ignored, and parts that are absent stay 0, as in the row "2".
    const Case ok[] = {
        {"OpenGL ES 3.2 Mesa 22.3", OpenGLESAPI, 3, 2, 0},
        {"4.6.0 NVIDIA 535", OpenGLAPI, 4, 6, 0},
        {"3.3 (Core Profile) Mesa 22.3.6", OpenGLAPI, 3, 3, 0},
        {"4.5.13399 Compatibility", OpenGLAPI, 4, 5, 13399},
        {"2", OpenGLAPI, 2, 0, 0},
    };
    for (const auto& c : ok) {
        SCOPED_TRACE(c.text);
        // Desktop OpenGL is requested for every row, so the ES result of the first one can only
        // come from its prefix.
        auto v = parseGLVersion(c.text, OpenGLAPI);
        ASSERT_TRUE(v) << v.error().Message();
        EXPECT_EQ(v->client, c.client);
        EXPECT_EQ(v->major, c.major);
        EXPECT_EQ(v->minor, c.minor);
        EXPECT_EQ(v->revision, c.revision);
    }
    // A version further along in the text is not searched for.
    auto none = parseGLVersion("Mesa 3.2", OpenGLAPI);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().Message(),
              "winsys: no version found in OpenGL version string: a platform-specific error occurred");
    // Requesting ES here selects the ES wording checked below.
    auto empty = parseGLVersion("", OpenGLESAPI);
    ASSERT_FALSE(empty);
    // The code must still be found through the wrapping message, so callers can test for it
    // without comparing text.
    EXPECT_TRUE(empty.error().Is(Code(PlatformError)));
    EXPECT_EQ(empty.error().Message(),
              "winsys: OpenGL ES version string retrieval is broken: a platform-specific error occurred");
}

TEST(Native, ExtensionLists) {
    EXPECT_TRUE(extensionInList("WGL_ARB_pixel_format WGL_EXT_swap_control", "WGL_EXT_swap_control"));
    // The name is a prefix of the listed word, which a plain substring search would accept.
    EXPECT_FALSE(extensionInList("WGL_EXT_swap_control_tear", "WGL_EXT_swap_control"));
    // Matching is case-sensitive.
    EXPECT_FALSE(extensionInList("wgl_ext_swap_control", "WGL_EXT_swap_control"));
    EXPECT_FALSE(extensionInList("", "WGL_EXT_swap_control"));
}

TEST(Native, ContextAttributes) {
    ctxconfig gl32;
    gl32.client = OpenGLAPI, gl32.major = 3, gl32.minor = 2;
    EXPECT_EQ(contextAttribs(gl32, {}), (std::vector<int>{0x2091, 3, 0x2092, 2, 0, 0}));
    ctxconfig gl10;
    gl10.client = OpenGLAPI;
    // Version 1.0 without options leaves only the closing pair.
    EXPECT_EQ(contextAttribs(gl10, {}), (std::vector<int>{0, 0}));
    ctxconfig full = gl32;
    full.profile = OpenGLCoreProfile, full.forward = true, full.debug = true, full.robustness = 0x00031002,
    full.release = 0x00035002, full.noerror = true;
    // Forward, debug and robustness add up as 0x2 + 0x1 + 0x4 = 0x7. The 0 after 0x2097 is a value
    // and not the end of the list.
    EXPECT_EQ(contextAttribs(full, {true, true, true}),
              (std::vector<int>{0x8256, 0x8252, 0x2097, 0, 0x31B3, 1, 0x2091, 3, 0x2092, 2, 0x2094, 0x7, 0x9126, 1,
                                0, 0}));
    // Abilities the driver lacks leave their pairs out.
    EXPECT_EQ(contextAttribs(full, {}),
              (std::vector<int>{0x2091, 3, 0x2092, 2, 0x2094, 0x3, 0x9126, 1, 0, 0}));
}

TEST(Native, SwapIntervals) {
    EXPECT_EQ(driverSwapInterval(false, true, 1), 0);  // the compositor waits instead
    // Fullscreen passes the interval through although composition is on.
    EXPECT_EQ(driverSwapInterval(true, true, 1), 1);
    EXPECT_EQ(driverSwapInterval(false, false, 1), 1);
}

}  // namespace
}  // namespace drovik::winsys::native
