#include "fork/tamsel/tamsel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tamsel {
namespace {

using namespace std::chrono_literals;

bool pollUntil(const std::function<bool()>& cond, std::chrono::seconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Tamsel, BufferSizeInBytes) {
    struct Case {
        const char* name;
        int rate, ch;
        std::chrono::nanoseconds d;
        int want;
    };
    const Case cases[] = {
        {"driver default", 48000, 2, 0ns, 0},
        {"100 ms at 48 kHz", 48000, 2, 100ms, 38400},
        {"1 ms at 44.1 kHz", 44100, 2, 1ms, 352},
        {"rounded to frames", 44100, 1, 1ms, 176},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bufferSizeInBytes({c.rate, c.ch, FormatFloat32, c.d}), c.want);
    }
}

// Candidates whose outcome a test sets; `gate` holds the choice back.
std::atomic<int> outcomeA{0}, outcomeB{0};
std::atomic<bool> gate{true};

hw::Result<std::unique_ptr<driver>> fakeCreate(std::atomic<int>& outcome) {
    while (!gate.load()) std::this_thread::sleep_for(1ms);
    if (outcome == 1) return hw::Fail(hw::Error::Wrapping("no endpoint", hw::Error(deviceNotFoundError())));
    return hw::Fail(hw::Error("code 0x88890008"));
}
const driverCandidate fakes[] = {
    {"WASAPI", [](int, int, mux::Mux&, int) { return fakeCreate(outcomeA); }},
    {"WinMM", [](int, int, mux::Mux&, int) { return fakeCreate(outcomeB); }},
};

TEST(Tamsel, DriverChoice) {
    {
        SCOPED_TRACE("one driver fails otherwise");
        outcomeA = 1, outcomeB = 2;
        gate = false;
        auto c = Context::start({48000, 2, FormatFloat32, 0ns}, fakes);
        EXPECT_FALSE(c->Err()) << "no error before the ready signal";
        gate = true;
        EXPECT_FALSE(c->Suspend());  // waits for the choice
        EXPECT_TRUE(c->Ready()->Raised());
        ASSERT_TRUE(c->Err());
        EXPECT_EQ(c->Err()->Message(),
                  "tamsel: initialization failed: WASAPI: no endpoint, WinMM: code 0x88890008");
    }
    {
        SCOPED_TRACE("no device anywhere: the silent driver drains players in real time");
        outcomeA = 1, outcomeB = 1;
        auto c = Context::start({48000, 2, FormatFloat32, 0ns}, fakes);
        c->Ready()->Wait();
        EXPECT_FALSE(c->Err());
        std::vector<std::byte> pcm(48000 / 10 * 8);  // 100 ms
        auto p = c->NewPlayer(std::make_shared<mux::BytesReader>(pcm));
        p.Play();
        EXPECT_TRUE(p.IsPlaying());
        EXPECT_TRUE(pollUntil([&] { return !p.IsPlaying(); }));
    }
}

// Each end stops the feed and the silent driver while they wait for their
// next turn, at varied moments; a wake-up lost there leaves the end waiting
// for good, so each end is watched with a bound instead of joined blindly.
TEST(Tamsel, ContextEndsWhileItsTasksWait) {
    outcomeA = 1, outcomeB = 1;
    for (int i = 0; i < 500; i++) {
        auto c = Context::start({48000, 2, FormatFloat32, 0ns}, fakes);
        c->Ready()->Wait();
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 8)));
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread end([c = std::move(c), ended]() mutable {
            c.reset();
            ended->store(true);
        });
        if (!pollUntil([&] { return ended->load(); })) {
            end.detach();  // stuck for good; the process ends it
            FAIL() << "context " << i << " did not end";
        }
        end.join();
    }
}

class failing : public Reader {
public:
    ReadResult Read(std::span<std::byte>) override { return mux::ReadFail(hw::Error("disk gone")); }
};

TEST(Tamsel, PlayerErrorIsWrappedAndCloseGivesNone) {
    outcomeA = 1, outcomeB = 1;
    auto c = Context::start({48000, 2, FormatFloat32, 0ns}, fakes);
    auto p = c->NewPlayer(std::make_shared<failing>());
    p.Play();
    EXPECT_FALSE(p.Close());
    ASSERT_TRUE(p.Err());
    EXPECT_EQ(p.Err()->Message(), "tamsel: audio error: disk gone");
}

TEST(Tamsel, OneContextPerProcessOnThePlatformDevice) {
    auto r = NewContext({48000, 2, FormatFloat32, 0ns});
    ASSERT_TRUE(r) << r.error().Message();
    r->Ready->Wait();
    EXPECT_FALSE(r->Ctx->Err());
    auto again = NewContext({48000, 2, FormatFloat32, 0ns});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().Message(), "tamsel: context is already created");

    std::vector<std::byte> pcm(48000 / 20 * 8);  // 50 ms
    auto p = r->Ctx->NewPlayer(std::make_shared<mux::BytesReader>(pcm));
    p.Play();
    EXPECT_TRUE(pollUntil([&] { return !p.IsPlaying(); })) << "the device drains the player";
    EXPECT_FALSE(r->Ctx->Suspend());
    EXPECT_FALSE(r->Ctx->Resume());
}

}  // namespace
}  // namespace tamsel
