/*
 * Turns requests, driver offers and raw message words into plain values, so that decisions can be
 * made from arguments alone. Nothing here keeps state between calls; where a value must survive,
 * as with a pending surrogate or a rectangle being resized, the caller owns it and passes it by
 * reference. The matching functions share one scheme: score each candidate, compare the scores in
 * strict order of importance, and let the earlier candidate win a tie. Video modes are sorted
 * first and chosen afterwards, because that tie rule makes the input order matter.
 */
#include "fork/drovik/internal/winsys/native.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "internal/core/format.hpp"

namespace drovik::winsys::native {

// Z32 and ZW treat zero as ambiguous and let the last error decide, so a stale non-zero value
// there would turn a legitimate zero into a failure. The other rules ignore lastError.
bool callFailed(FailRule rule, std::uint64_t result, std::uint32_t lastError) {
    auto low = static_cast<std::uint32_t>(result);
    switch (rule) {
        // Tests the low 32 bits only: 0xFFFFFFFF00000000 with last error 5 fails here but passes
        // under ZW.
        case FailRule::Z32: return low == 0 && lastError != 0;
        case FailRule::ZW: return result == 0 && lastError != 0;
        case FailRule::ZN: return result == 0;
        // Any non-zero code fails, so the success code 1 counts as a failure too.
        case FailRule::HR: return low != 0;
        case FailRule::ONE: return low != 1;
        case FailRule::ALLONES: return low == 0xFFFFFFFFu;
        case FailRule::ATOM: return (result & 0xFFFF) == 0;
    }
    // Reached only by a value outside the enumeration, which is reported as failed.
    return true;
}

std::uint32_t windowStyle(bool fullscreen, bool decorated, bool resizable, int maxwidth, int maxheight) {
    constexpr std::uint32_t clip = 0x04000000 | 0x02000000;  // WS_CLIPSIBLINGS | WS_CLIPCHILDREN
    constexpr std::uint32_t popup = 0x80000000, caption = 0x00C00000, sysmenu = 0x00080000,
                            minimize = 0x00020000, maximize = 0x00010000, thick = 0x00040000;
    // Fullscreen overrides the other arguments, giving 0x86000000.
    if (fullscreen) return popup | clip;
    // An undecorated window ignores resizable and the size limits, so it gets no thick frame.
    if (!decorated) return popup | clip | sysmenu | minimize;
    std::uint32_t s = clip | caption | sysmenu | minimize;
    if (resizable) {
        s |= thick;
        // One limit is enough to drop the maximise bit: 0x06CF0000 becomes 0x06CE0000 with a
        // maximum width of 1920.
        if (maxwidth == DontCare && maxheight == DontCare) s |= maximize;
    }
    return s;
}

std::uint32_t windowExStyle(bool floating) { return 0x00040000u | (floating ? 0x8u : 0u); }

// The frame's extent is taken off before the ratio is applied and added back afterwards, because
// the ratio holds for the content and not for the outer rectangle. Both numer and denom must be
// non-zero, and fractions of a pixel are cut off.
void applyAspectRatio(int numer, int denom, int edge, int xoff, int yoff, Rect& area) {
    float ratio = static_cast<float>(numer) / static_cast<float>(denom);
    switch (edge) {
        case 1: case 2: case 7: case 8:
            // An outer width of 1296 with xoff 16 leaves 1280; at 16:9 that is 720, plus yoff 39
            // puts bottom 759 below top.
            area.bottom = area.top + yoff + static_cast<std::int32_t>(static_cast<float>(area.right - area.left - xoff) / ratio);
            break;
        case 4: case 5:
            // The top corners move the top edge, so the bottom stays where it is.
            area.top = area.bottom - yoff - static_cast<std::int32_t>(static_cast<float>(area.right - area.left - xoff) / ratio);
            break;
        case 3: case 6:
            area.right = area.left + xoff + static_cast<std::int32_t>(static_cast<float>(area.bottom - area.top - yoff) * ratio);
            break;
        default: break;
    }
}

// Scores are compared as missing buffers, then colour distance, then the remaining differences. A
// lower-ranked score counts only when those above it are equal.
std::optional<std::size_t> chooseFBConfig(const fbconfig& desired, const std::vector<fbconfig>& offers) {
    constexpr long long big = std::numeric_limits<long long>::max();
    long long leastMissing = big, leastColor = big, leastExtra = big;
    std::optional<std::size_t> best;
    auto sq = [](long long a, long long b) { return (a - b) * (a - b); };
    for (std::size_t i = 0; i < offers.size(); i++) {
        const fbconfig& c = offers[i];
        // Stereo is the one hard requirement; an offer without it is skipped however well the rest
        // fits.
        if (desired.stereo && !c.stereo) continue;
        long long missing = 0;
        if (desired.alphaBits > 0 && c.alphaBits == 0) missing++;
        if (desired.depthBits > 0 && c.depthBits == 0) missing++;
        if (desired.stencilBits > 0 && c.stencilBits == 0) missing++;
        // Counts each auxiliary buffer that is short, unlike the single point for other absent
        // buffers: 4 wanted and 1 offered adds 3.
        if (desired.auxBuffers > 0 && c.auxBuffers < desired.auxBuffers) missing += desired.auxBuffers - c.auxBuffers;
        if (desired.samples > 0 && c.samples == 0) missing++;
        // A mismatch counts in both directions, so an opaque request also ranks transparent offers
        // lower.
        if (desired.transparent != c.transparent) missing++;

        long long color = 0;
        if (desired.redBits != DontCare) color += sq(desired.redBits, c.redBits);
        if (desired.greenBits != DontCare) color += sq(desired.greenBits, c.greenBits);
        if (desired.blueBits != DontCare) color += sq(desired.blueBits, c.blueBits);

        // Squared distances punish too much as well as too little: depth 32 for a wanted 24 adds
        // 64.
        long long extra = 0;
        const std::pair<int, int> extras[] = {
            {desired.alphaBits, c.alphaBits},           {desired.depthBits, c.depthBits},
            {desired.stencilBits, c.stencilBits},       {desired.accumRedBits, c.accumRedBits},
            {desired.accumGreenBits, c.accumGreenBits}, {desired.accumBlueBits, c.accumBlueBits},
            {desired.accumAlphaBits, c.accumAlphaBits}, {desired.samples, c.samples},
        };
        for (auto [want, have] : extras) {
            if (want != DontCare) extra += sq(want, have);
        }
        if (desired.sRGB && !c.sRGB) extra++;

        // Strict comparisons keep the first of equal offers.
        if (missing < leastMissing || (missing == leastMissing && color < leastColor) ||
            (missing == leastMissing && color == leastColor && extra < leastExtra)) {
            best = i;
            leastMissing = missing, leastColor = color, leastExtra = extra;
        }
    }
    return best;
}

void sortVideoModes(std::vector<VidMode>& modes) {
    std::stable_sort(modes.begin(), modes.end(), [](const VidMode& a, const VidMode& b) {
        int ab = a.RedBits + a.GreenBits + a.BlueBits, bb = b.RedBits + b.GreenBits + b.BlueBits;
        if (ab != bb) return ab < bb;
        // The 1LL factor makes the products 64-bit before they are compared.
        long long aa = 1LL * a.Width * a.Height, ba = 1LL * b.Width * b.Height;
        if (aa != ba) return aa < ba;
        // Separates shapes of equal area: 1440x1000 comes before 1600x900, both 1,440,000 pixels.
        if (a.Width != b.Width) return a.Width < b.Width;
        return a.RefreshRate < b.RefreshRate;
    });
}

// On a full tie the earlier mode stays, so the sort order shows: with 50 and 70 Hz offered for a
// wanted 60, both are 10 away and 50 wins. An empty list gives no mode.
std::optional<VidMode> chooseVideoMode(const std::vector<VidMode>& sorted, const VidMode& desired) {
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t leastColor = top, leastSize = top, leastRate = top;
    std::optional<VidMode> best;
    auto absDiff = [](long long a, long long b) { return static_cast<std::uint64_t>(a > b ? a - b : b - a); };
    for (const VidMode& m : sorted) {
        std::uint64_t color = 0;
        if (desired.RedBits != DontCare) color += absDiff(m.RedBits, desired.RedBits);
        if (desired.GreenBits != DontCare) color += absDiff(m.GreenBits, desired.GreenBits);
        if (desired.BlueBits != DontCare) color += absDiff(m.BlueBits, desired.BlueBits);
        long long dw = m.Width - desired.Width, dh = m.Height - desired.Height;
        // Squared distance in pixels: 1280x720 is 86 and 48 away from 1366x768, which gives 9700.
        auto size = static_cast<std::uint64_t>(std::llabs(dw * dw + dh * dh));
        // Without a wanted rate, subtracting from the maximum gives faster modes smaller scores,
        // so 144 Hz beats 60 Hz.
        std::uint64_t rate = desired.RefreshRate != DontCare ? absDiff(m.RefreshRate, desired.RefreshRate)
                                                             : top - static_cast<std::uint64_t>(m.RefreshRate);
        if (color < leastColor || (color == leastColor && size < leastSize) ||
            (color == leastColor && size == leastSize && rate < leastRate)) {
            best = m;
            leastColor = color, leastSize = size, leastRate = rate;
        }
    }
    return best;
}

// Compares areas only, so a 10x90 image is as close to 30x30 as a 30x30 one. An empty list also
// returns 0, so check for that before indexing.
std::size_t chooseImage(const std::vector<Image>& images, int width, int height) {
    std::size_t best = 0;
    long long leastDiff = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < images.size(); i++) {
        long long diff = std::llabs(1LL * images[i].Width * images[i].Height - 1LL * width * height);
        if (diff < leastDiff) {
            best = i;
            leastDiff = diff;
        }
    }
    return best;
}

std::optional<char32_t> utf16Char(std::uint16_t& pending, std::uintptr_t wParam) {
    if (wParam >= 0xD800 && wParam <= 0xDBFF) {
        // A second high surrogate replaces the one still waiting.
        pending = static_cast<std::uint16_t>(wParam);
        return std::nullopt;
    }
    char32_t cp = 0;
    if (wParam >= 0xDC00 && wParam <= 0xDFFF) {
        // 0xD83D then 0xDE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600. A low surrogate with
        // nothing pending yields code point 0, not an empty result.
        if (pending != 0) cp = ((static_cast<char32_t>(pending) - 0xD800) << 10) + (wParam - 0xDC00) + 0x10000;
    } else {
        cp = static_cast<char32_t>(wParam & 0xFFFF);
    }
    // Clearing here drops an unpaired high surrogate, so it cannot join a later low one.
    pending = 0;
    return cp;
}

double verticalWheelOffset(std::uintptr_t wParam) {
    // The 16-bit cast restores the sign: a high word of 0xFF88 is -120 and gives -1.0. Partial
    // notches stay fractional.
    return static_cast<std::int16_t>(wParam >> 16 & 0xFFFF) / 120.0;
}

// Integer division drops partial notches and the sign is flipped: 60 gives 0 and 240 gives -2.
double horizontalWheelOffset(std::uintptr_t wParam) {
    auto delta = static_cast<std::int16_t>(wParam >> 16 & 0xFFFF);
    return static_cast<double>(static_cast<std::int16_t>(-(delta / 120)));
}

std::uint8_t opacityAlpha(float opacity) {
    // Truncates, so 0.5 becomes 127. Expects opacity from 0 to 1, since the mask does not clamp.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(255.0f * opacity) & 0xFF);
}

hw::Result<glVersion> parseGLVersion(std::string_view text, int requestedClient) {
    glVersion v;
    v.client = OpenGLAPI;
    // With no text to tell the API from, requestedClient picks the wording; it has no other
    // effect.
    if (text.empty()) {
        if (requestedClient == OpenGLAPI)
            return hw::Fail(hw::Errorf("winsys: OpenGL version string retrieval is broken: %w", CodeError(PlatformError)));
        return hw::Fail(hw::Errorf("winsys: OpenGL ES version string retrieval is broken: %w", CodeError(PlatformError)));
    }
    for (std::string_view prefix : {"OpenGL ES-CM ", "OpenGL ES-CL ", "OpenGL ES "}) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            v.client = OpenGLESAPI;
            break;
        }
    }
    // Reads digits from at, moves at past them and tells whether there were any. Clamping at every
    // digit keeps n within int however long the run is.
    auto number = [&](std::size_t& at, int& out) {
        std::size_t start = at;
        long long n = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            n = std::min<long long>(n * 10 + (text[at] - '0'), INT_MAX);
            at++;
        }
        out = static_cast<int>(n);
        return at > start;
    };
    std::size_t at = 0;
    // Digits must come right at the start, after any prefix: "Mesa 3.2" is rejected.
    if (!number(at, v.major)) {
        if (v.client == OpenGLAPI)
            return hw::Fail(hw::Errorf("winsys: no version found in OpenGL version string: %w", CodeError(PlatformError)));
        return hw::Fail(hw::Errorf("winsys: no version found in OpenGL ES version string: %w", CodeError(PlatformError)));
    }
    // A dot counts only with a digit behind it, so "2" and "2." both give 2.0. The cast is needed
    // because isdigit is undefined for negative char values.
    if (at + 1 < text.size() && text[at] == '.' && std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        at++;
        number(at, v.minor);
        if (at + 1 < text.size() && text[at] == '.' && std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
            at++;
            number(at, v.revision);
        }
    }
    return v;
}

bool extensionInList(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        std::size_t sp = list.find(' ');
        // Compares whole words, so a name that merely begins a longer one does not match. On the
        // last word sp is npos and substr takes the rest.
        if (list.substr(0, sp) == name) return true;
        if (sp == std::string_view::npos) break;
        list.remove_prefix(sp + 1);
    }
    return false;
}

// Options the driver does not offer are left out silently, so creation can go ahead without them.
std::vector<int> contextAttribs(const ctxconfig& c, const wglAbilities& a) {
    std::vector<int> attribs;
    int mask = 0, flags = 0;
    if (c.client == OpenGLAPI) {
        if (c.profile == OpenGLCoreProfile) mask = 0x1;
        if (c.profile == OpenGLCompatProfile) mask = 0x2;
        if (c.forward) flags |= 0x2;
    } else {
        mask = 0x4;
    }
    if (c.debug) flags |= 0x1;
    if (c.robustness != 0 && a.createContextRobustness) {
        attribs.insert(attribs.end(), {0x8256, c.robustness == 0x00031001 ? 0x8261 : 0x8252});
        // Set together with its pair, so the flag never appears without the ability.
        flags |= 0x4;
    }
    if (c.release != 0 && a.contextFlushControl) {
        // The value may itself be 0, so the list has to be read in pairs to find its end.
        attribs.insert(attribs.end(), {0x2097, c.release == 0x00035002 ? 0 : 0x2098});
    }
    if (c.noerror && a.createContextNoError) attribs.insert(attribs.end(), {0x31B3, 1});
    // Version 1.0 adds no pair, so a plain request yields just the terminator.
    if (c.major != 1 || c.minor != 0) attribs.insert(attribs.end(), {0x2091, c.major, 0x2092, c.minor});
    if (flags != 0) attribs.insert(attribs.end(), {0x2094, flags});
    if (mask != 0) attribs.insert(attribs.end(), {0x9126, mask});
    attribs.insert(attribs.end(), {0, 0});
    return attribs;
}

int driverSwapInterval(bool fullscreen, bool composited, int interval) {
    // Groups as (!fullscreen && composited) ? 0 : interval; fullscreen keeps the requested
    // interval even when composited.
    return !fullscreen && composited ? 0 : interval;
}

}  // namespace drovik::winsys::native
