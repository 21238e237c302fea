// The MP3 decoder against the reference decoder mpg123 on one core, and
// the cost of a seek.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "bench/audio_fixture.hpp"
#include "bench/figures.hpp"
#include "fork/mp3/mp3.hpp"

namespace {

// The stream mpg123 reads: a file of this run's own in the temporary folder,
// so two runs at once do not overwrite each other's; removed at exit.
struct streamFile {
    std::string path;
    streamFile() {
        std::string name = (std::filesystem::temp_directory_path() / "hw_mp3_bench_XXXXXX.mp3").string();
        const int fd = mkstemps(name.data(), 4);
        if (fd >= 0) {
            close(fd);
            path = name;
        }
    }
    ~streamFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
    streamFile(const streamFile&) = delete;
    streamFile& operator=(const streamFile&) = delete;
};

const streamFile& streamPath() {
    static const streamFile file;
    return file;
}

// 60 copies of the 2-second fixture joined: one stream of about 2 minutes.
const std::vector<uint8_t>& longStream() {
    static const std::vector<uint8_t> data = [] {
        std::ifstream in(hw::bench::FindFixture("fork/mp3/testdata/joint48.mp3"), std::ios::binary);
        std::vector<uint8_t> one((std::istreambuf_iterator<char>(in)), {});
        std::vector<uint8_t> all;
        for (int i = 0; i < 60; i++) all.insert(all.end(), one.begin(), one.end());
        std::ofstream out(streamPath().path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
        return all;
    }();
    return data;
}

// CPU time, not wall time: the machine may be shared, and both decoders are
// charged only for the time they ran.
double decodeSeconds() {
    const double t0 = hw::bench::ThreadCPUSeconds();
    auto d = mp3::NewDecoder(std::make_shared<mp3::BytesReader>(longStream()));
    if (!d) return -1;
    std::vector<uint8_t> buf(4608 * 4);
    while (!(*d)->Read(buf).Err) {
    }
    return hw::bench::ThreadCPUSeconds() - t0;
}

double childCPUSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Both decoders run on the same core, the one this thread is pinned to.
int pinnedCPU() {
    static const int cpu = [] {
        const int c = sched_getcpu();
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
        return c;
    }();
    return cpu;
}

double mpg123Seconds() {
    longStream();
    if (streamPath().path.empty()) return -1;
    const std::string cmd = "taskset -c " + std::to_string(pinnedCPU()) +
                            " mpg123 -q -s -e s16 --stereo --no-gapless --no-infoframe '" + streamPath().path +
                            "' > /dev/null";
    const double t0 = childCPUSeconds();
    const int rc = std::system(cmd.c_str());
    if (rc != 0) return -1;
    return childCPUSeconds() - t0;
}

void BM_DecodeAgainstMpg123(benchmark::State& state) {
    const double audioSeconds = 60 * 193536.0 / 2 / 48000;  // the fixture's samples, 60 times
    // The best of the runs of each, as the machine may be busy.
    pinnedCPU();
    double ours = 1e9, theirs = 1e9;
    for (auto _ : state) {
        const double o = decodeSeconds();
        if (o <= 0) {
            state.SkipWithError("the decoder could not open the fixture stream");
            return;
        }
        ours = std::min(ours, o);
        const double t = mpg123Seconds();
        if (t <= 0) {
            state.SkipWithError("mpg123 did not decode the fixture stream (is it installed?)");
            return;
        }
        theirs = std::min(theirs, t);
    }
    state.counters["ours_x_realtime"] = audioSeconds / ours;
    state.counters["mpg123_x_realtime"] = theirs > 0 ? audioSeconds / theirs : 0;
    state.counters["speed_vs_mpg123"] = theirs > 0 ? theirs / ours : 0;
    // The decoder must at least keep up with the reference.
    if (theirs > 0 && theirs / ours < 1) {
        const std::string msg = "slower than mpg123: " + std::to_string(theirs / ours) + "x (ours " +
                                std::to_string(audioSeconds / ours) + "x real time, mpg123 " +
                                std::to_string(audioSeconds / theirs) + "x)";
        state.SkipWithError(msg.c_str());
    }
}
BENCHMARK(BM_DecodeAgainstMpg123)->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_SeekLatency(benchmark::State& state) {
    auto d = mp3::NewDecoder(std::make_shared<mp3::BytesReader>(longStream()));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int64_t> pick(0, (*d)->Length() / 4608 - 2);
    std::vector<uint8_t> buf(4);
    for (auto _ : state) {
        auto r = (*d)->Seek(pick(rng) * 4608 + 4, mp3::SeekStart);
        benchmark::DoNotOptimize(r);
        (*d)->Read(buf);
    }
}
BENCHMARK(BM_SeekLatency)->Unit(benchmark::kMicrosecond);

}  // namespace
