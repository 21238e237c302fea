#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "fork/tamsel/tamsel.hpp"
#include "fork/tamsel/winerr_win32.hpp"

namespace tamsel {

hw::Result<std::unique_ptr<driver>> newWASAPIContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes);
hw::Result<std::unique_ptr<driver>> newWinMMContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes);
int64_t wasapiBufferDuration(int sampleRate, int channelCount, int bufferSizeInBytes);
uint32_t wasapiChannelMask(int channelCount);

namespace {

TEST(WindowsDrivers, CodeTexts) {
    EXPECT_EQ(win::MMResultText(7), "MMSYSERR_NOMEM");
    EXPECT_EQ(win::MMResultText(33), "WAVERR_STILLPLAYING");
    EXPECT_EQ(win::MMResultText(3), "MMRESULT (3)");
    EXPECT_EQ(win::AudclntText(0x88890004u), "AUDCLNT_E_DEVICE_INVALIDATED");
    EXPECT_EQ(win::AudclntText(0x88890026u), "AUDCLNT_E_RESOURCES_INVALIDATED");
    EXPECT_EQ(win::AudclntText(0x88890001u), "AUDCLNT_ERR(2290679809)");
    EXPECT_EQ(win::Win32ErrText(0x80070490u), "E_NOTFOUND");
    auto e = hw::Error::Wrapping("tamsel: waveOutWrite failed: MMSYSERR_NOMEM", win::MMResult(7));
    EXPECT_TRUE(win::Matches(e, win::MMResultCode(), 7));
    EXPECT_FALSE(win::Matches(e, win::MMResultCode(), 6));
}

TEST(WindowsDrivers, WASAPIFormatAndBuffer) {
    EXPECT_EQ(wasapiBufferDuration(48000, 2, 0), 500000);
    EXPECT_EQ(wasapiBufferDuration(48000, 2, 38400), 1000000);
    EXPECT_EQ(wasapiChannelMask(1), 4u);
    EXPECT_EQ(wasapiChannelMask(2), 3u);
    EXPECT_EQ(wasapiChannelMask(6), 0u);
}

// Each driver plays a short player to its end, or fails with a clear error
// (no device; Wine's audio engine also lacks IAudioClient2).
TEST(WindowsDrivers, OpenAndPlayOrReportNoDevice) {
    struct Case {
        const char* name;
        hw::Result<std::unique_ptr<driver>> (*create)(int, int, mux::Mux&, int);
    };
    const Case cases[] = {{"WASAPI", &newWASAPIContext}, {"WinMM", &newWinMMContext}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mux::Mux m(48000, 2, FormatFloat32);
        auto d = c.create(48000, 2, m, 0);
        if (!d) {
            std::printf("%s: %s\n", c.name, d.error().Message().c_str());
            EXPECT_EQ(d.error().Message().rfind("tamsel: ", 0), 0u) << d.error().Message();
            continue;
        }
        std::printf("%s: opened\n", c.name);
        std::vector<std::byte> pcm(48000 / 10 * 8);
        auto p = mux::NewPlayer(m, std::make_shared<mux::BytesReader>(pcm));
        p.Play();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (p.IsPlaying() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(p.IsPlaying()) << "the device drains the player";
        EXPECT_FALSE((*d)->Err());
        (*d)->Suspend();
        (*d)->Resume();
        p.Close();
    }
}

}  // namespace
}  // namespace tamsel
