/*
 * Loads the portraits in two stages: a background thread decodes and scales them, then
 * EnsureGPUUploaded turns the pixels into images that Portrait serves. The atomic flag hands the
 * decoded map over: the thread fills it before the release store, and the uploader reads it after
 * an acquire load sees true. The upload state itself is unsynchronised, so EnsureGPUUploaded and
 * Portrait belong on one thread.
 */
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "internal/core/assets.hpp"
#include "internal/core/log.hpp"
#include "internal/render/aria/aria.hpp"

namespace hw::aria {
namespace {

constexpr int kEmotions = 17;

using decodedMap = std::array<std::optional<drovik::RGBAImage>, kEmotions>;

std::once_flag loadOnce;
std::jthread decodeTask;
std::unique_ptr<decodedMap> decoded;
std::atomic<bool> decodedFlag{false};
std::array<std::unique_ptr<drovik::Image>, kEmotions> uploaded;
bool uploadedFlag = false;

hw::Result<drovik::RGBAImage> decodeFile(std::string_view file) {
    auto bytes = hw::assets::Get(file);
    return drovik::DecodePNG(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

drovik::RGBAImage downscale(const drovik::RGBAImage& img, drovik::Rectangle from) {
    return scaleBilinear(img, from, 300, 450);
}

void decodeSingle(decodedMap& m, std::string_view file, AriaEmotion e) {
    auto img = decodeFile(file);
    if (!img) {
        hw::log::Printf("[ARIA] Failed to decode portrait: %v", img.error());
        return;
    }
    // After a failed decode the slot stays empty, and Portrait later answers null for that emotion
    // alone.
    m[e] = downscale(*img, img->Bounds());
}

void decodeSheet(decodedMap& m, std::string_view file, std::array<AriaEmotion, 4> emotions) {
    auto img = decodeFile(file);
    if (!img) {
        hw::log::Printf("[ARIA] Failed to decode sprite sheet: %v", img.error());
        return;
    }
    auto b = img->Bounds();
    // Integer halves: a sheet 601 pixels wide gives quarters of 300 and drops the last column. The
    // quarters run top left, top right, bottom left, bottom right, matching the order of the
    // emotions.
    int w = b.Dx() / 2, h = b.Dy() / 2, x = b.Min.X, y = b.Min.Y;
    const drovik::Rectangle quads[4] = {
        drovik::Rectangle::Rect(x, y, x + w, y + h),         drovik::Rectangle::Rect(x + w, y, x + 2 * w, y + h),
        drovik::Rectangle::Rect(x, y + h, x + w, y + 2 * h), drovik::Rectangle::Rect(x + w, y + h, x + 2 * w, y + 2 * h),
    };
    for (int i = 0; i < 4; i++) m[emotions[i]] = downscale(*img, quads[i]);
}

void cpuLoad() {
    auto m = std::make_unique<decodedMap>();
    decodeSingle(*m, "aria/portrait_0.png", 0);
    decodeSheet(*m, "aria/portraits_1_4.png", {1, 2, 3, 4});
    decodeSheet(*m, "aria/portraits_5_8.png", {5, 6, 7, 8});
    decodeSheet(*m, "aria/portraits_9_12.png", {9, 10, 11, 12});
    decodeSheet(*m, "aria/portraits_13_16.png", {13, 14, 15, 16});
    int n = 0;
    for (const auto& p : *m) n += p.has_value();
    // The map must be in place before the flag is set, or the uploader could dereference a null
    // pointer.
    decoded = std::move(m);
    decodedFlag.store(true, std::memory_order_release);
    hw::log::Printf("[ARIA] Decoded %d portraits (CPU), awaiting GPU upload", n);
}

}  // namespace

void BeginLoad() {
    std::call_once(loadOnce, [] { decodeTask = std::jthread(cpuLoad); });
}

bool portraitsDecoded() { return decodedFlag.load(std::memory_order_acquire); }

void EnsureGPUUploaded() {
    // Cheap enough to call repeatedly: it returns at once both before decoding ends and after the
    // upload.
    if (uploadedFlag || !decodedFlag.load(std::memory_order_acquire)) return;
    int n = 0;
    for (int e = 0; e < kEmotions; e++) {
        if (!(*decoded)[e]) continue;
        uploaded[e] = drovik::NewImageFromImageWithOptions(*(*decoded)[e], nullptr);
        n++;
    }
    // Frees the CPU pixels. decodedFlag stays true, so uploadedFlag is what keeps a later call
    // from reading the released map.
    decoded.reset();
    uploadedFlag = true;
    hw::log::Printf("[ARIA] Uploaded %d portraits to GPU", n);
}

drovik::Image* Portrait(AriaEmotion e) {
    if (!uploadedFlag || e < 0 || e >= kEmotions) return nullptr;
    return uploaded[e].get();
}

}  // namespace hw::aria
