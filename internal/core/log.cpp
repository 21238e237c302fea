#include "internal/core/log.hpp"
#include "internal/core/localtime.hpp"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace hw::log {
namespace {

class stderrWriter final : public Writer {
public:
    Result<size_t> Write(std::string_view line) override {
        size_t n = std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        if (n != line.size()) return Fail(Error("write /dev/stderr: short write"));
        return n;
    }
};

// Never destroyed: a worker still running while the process exits (an
// image decode begun at start-up) may log after every static is gone. Made
// on first use, since not every standard library's mutex is constexpr.
union lasting {
    struct {
        stderrWriter out;
        std::mutex mu;
    } v;
    lasting() : v() {}
    ~lasting() {}
};
lasting& state() {
    static lasting s;
    return s;
}
// None: the standard-error writer.
std::atomic<Writer*> output{nullptr};

void put2(char* p, int v) {
    p[0] = static_cast<char>('0' + (v / 10) % 10);
    p[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

Writer& Stderr() { return state().v.out; }

Writer& Output() {
    Writer* w = output.load(std::memory_order_acquire);
    return w != nullptr ? *w : state().v.out;
}

void SetOutput(Writer* w) { output.store(w, std::memory_order_release); }

void FormatHeader(char (&out)[HeaderSize], std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm = LocalTime(tt);
    int year = tm.tm_year + 1900;
    out[0] = static_cast<char>('0' + (year / 1000) % 10);
    out[1] = static_cast<char>('0' + (year / 100) % 10);
    put2(out + 2, year % 100);
    out[4] = '/';
    put2(out + 5, tm.tm_mon + 1);
    out[7] = '/';
    put2(out + 8, tm.tm_mday);
    out[10] = ' ';
    put2(out + 11, tm.tm_hour);
    out[13] = ':';
    put2(out + 14, tm.tm_min);
    out[16] = ':';
    put2(out + 17, tm.tm_sec);
    out[19] = ' ';
}

void Print(std::string_view message) {
    char header[HeaderSize];
    FormatHeader(header, std::chrono::system_clock::now());
    std::string line;
    line.reserve(HeaderSize + message.size() + 1);
    line.append(header, HeaderSize);
    line.append(message);
    if (line.back() != '\n') line += '\n';
    std::lock_guard lock(state().v.mu);
    (void)Output().Write(line);
}

}  // namespace hw::log
