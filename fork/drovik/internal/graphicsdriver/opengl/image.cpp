/*
 * Makes, fills, reads back and frees the GL textures and framebuffers behind images. Image keeps
 * its logical size and goes through the context it shares with its Graphics, which remembers the
 * texture and framebuffer last bound so that repeated binds cost nothing. A framebuffer is made on
 * first need, by setViewport or ReadPixels, while WritePixels goes straight to the texture.
 * Whatever deletes a GL object must also clear its remembered name, or a later bind could be
 * skipped wrongly.
 */
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "internal/core/format.hpp"

namespace drovik::opengl {
namespace {

constexpr std::uint32_t GL_TEXTURE_2D = 0x0DE1;
constexpr std::uint32_t GL_RGBA = 0x1908;
constexpr std::uint32_t GL_UNSIGNED_BYTE = 0x1401;
constexpr std::uint32_t GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr std::uint32_t GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr std::uint32_t GL_TEXTURE_WRAP_S = 0x2802;
constexpr std::uint32_t GL_TEXTURE_WRAP_T = 0x2803;
constexpr std::uint32_t GL_NEAREST = 0x2600;
constexpr std::uint32_t GL_CLAMP_TO_EDGE = 0x812F;
constexpr std::uint32_t GL_UNPACK_ALIGNMENT = 0x0CF5;
constexpr std::uint32_t GL_FRAMEBUFFER = 0x8D40;
constexpr std::uint32_t GL_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr std::uint32_t GL_FRAMEBUFFER_COMPLETE = 0x8CD5;

}  // namespace

void context::bindTexture(std::uint32_t name) {
    // Holds only while texture binds go through here; a bind made directly on ctx would leave
    // lastTexture stale.
    if (name == lastTexture) return;
    ctx->BindTexture(GL_TEXTURE_2D, name);
    lastTexture = name;
}

// Leaves the new texture bound. The width and height are used as given, so rounding up to
// internalImageSize is left to the caller.
hw::Result<std::uint32_t> context::newTexture(int w, int h) {
    std::uint32_t t = ctx->CreateTexture();
    if (t == 0) return hw::Fail(hw::Error("opengl: creating texture failed"));
    bindTexture(t);
    ctx->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ctx->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ctx->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ctx->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An RGBA texel of one byte per channel takes 4 bytes, so rows meet this alignment at any
    // width and need no padding.
    ctx->PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ctx->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, {});
    return t;
}

// Leaves the new framebuffer bound and records w and h as its viewport size; the texture becomes
// its one colour attachment.
hw::Result<framebuffer> context::newFramebuffer(std::uint32_t texture, int w, int h) {
    std::uint32_t f = ctx->CreateFramebuffer();
    if (f == 0) {
        return hw::Fail(hw::Errorf("opengl: creating framebuffer failed: the returned value is not positive but %d", 0));
    }
    bindFramebuffer(f);
    ctx->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::uint32_t s = ctx->CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (s == GL_FRAMEBUFFER_COMPLETE) return framebuffer{f, w, h};
    if (s != 0) return hw::Fail(hw::Errorf("opengl: creating framebuffer failed: %v", s));
    // A status of 0 means the check itself raised a GL error, so the cause is asked of GetError.
    if (std::uint32_t e = ctx->GetError(); e != 0) {
        return hw::Fail(hw::Errorf("opengl: creating framebuffer failed: (glGetError) %d", e));
    }
    return hw::Fail(hw::Error("opengl: creating framebuffer failed: unknown error"));
}

void context::deleteFramebuffer(std::uint32_t name) {
    // The screen's framebuffer was taken over, not made here, so it outlives the image that stands
    // for it.
    if (name == screenFramebuffer) return;
    if (name == lastFramebuffer) {
        // GL may hand a deleted name out again. 0 can be a real framebuffer, so the value for none
        // is 0xFFFFFFFF; the viewport size is forgotten with it.
        lastFramebuffer = 0xFFFFFFFF;
        lastViewportWidth = lastViewportHeight = 0;
    }
    ctx->DeleteFramebuffer(name);
}

void context::deleteTexture(std::uint32_t name) {
    // GL itself falls back to texture 0 when the bound texture is deleted, so the cache then
    // agrees with it.
    if (name == lastTexture) lastTexture = 0;
    ctx->DeleteTexture(name);
}

// Reads the half-open rectangle from min to max into bytes, which must be exactly 4 bytes a pixel:
// 3 by 2 pixels need 24. A wrong length fails before any GL call.
hw::Result<void> context::framebufferPixels(std::span<std::uint8_t> bytes, const framebuffer& f, drovik::Point min,
                                            drovik::Point max) {
    int w = max.X - min.X, h = max.Y - min.Y;
    if (bytes.size() != static_cast<size_t>(4) * w * h) {
        return hw::Fail(hw::Errorf("opengl: len(buf) must be %d but was %d at framebufferPixels", 4 * w * h,
                                   bytes.size()));
    }
    ctx->Flush();
    bindFramebuffer(f.native);
    ctx->ReadPixels(bytes, min.X, min.Y, w, h, GL_RGBA, GL_UNSIGNED_BYTE);
    return hw::Ok();
}

hw::Result<void> Image::ensureFramebuffer() {
    if (fb) return hw::Ok();
    if (screen) {
        // The screen has no texture to attach and is not rounded up, so its viewport is the
        // logical size.
        fb = framebuffer{graphics->ctxw.screenFramebuffer, width, height};
        return hw::Ok();
    }
    // The viewport must match the texture's real size, not the logical one: a 10 by 300 image gets
    // 16 by 512.
    auto f = graphics->ctxw.newFramebuffer(texture, internalImageSize(width), internalImageSize(height));
    if (!f) return hw::Fail(f.error());
    fb = *f;
    return hw::Ok();
}

hw::Result<void> Image::setViewport() {
    if (auto r = ensureFramebuffer(); !r) return r;
    graphics->ctxw.setViewport(*fb);
    return hw::Ok();
}

hw::Result<void> Image::WritePixels(std::span<const gd::PixelsArgs> args) {
    // Checked before the empty list, so the screen refuses even a call with nothing to write.
    if (screen) return hw::Fail(hw::Error("opengl: WritePixels cannot be called on the screen"));
    if (args.empty()) return hw::Ok();
    auto& c = graphics->ctxw;
    // Draws issued since the last write are flushed before the texture changes; writes in a row
    // flush at most once.
    if (graphics->drawCalled) c.ctx->Flush();
    graphics->drawCalled = false;
    c.bindTexture(texture);
    for (const auto& a : args) {
        c.ctx->TexSubImage2D(GL_TEXTURE_2D, 0, a.Region.Min.X, a.Region.Min.Y, a.Region.Max.X - a.Region.Min.X,
                             a.Region.Max.Y - a.Region.Min.Y, GL_RGBA, GL_UNSIGNED_BYTE, a.Pixels);
    }
    return hw::Ok();
}

hw::Result<void> Image::ReadPixels(std::span<const gd::PixelsArgs> args) {
    if (auto r = ensureFramebuffer(); !r) return r;
    // Stops at the first region that fails; regions before it have already been filled.
    for (const auto& a : args) {
        if (auto r = graphics->ctxw.framebufferPixels(a.Pixels, *fb, a.Region.Min, a.Region.Max); !r) return r;
    }
    return hw::Ok();
}

// The framebuffer goes before the texture attached to it. Nothing may touch a member after
// removeImage, since the map owns this object.
void Image::Dispose() {
    if (fb) graphics->ctxw.deleteFramebuffer(fb->native);
    if (texture != 0) graphics->ctxw.deleteTexture(texture);
    graphics->removeImage(id);  // destroys this object
}

}  // namespace drovik::opengl
