#include <atomic>
#include <ctime>
#include <filesystem>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "internal/core/folders.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/diagnostics/logrelay/logrelay.hpp"
#include "internal/diagnostics/logsink/budget.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"
#include "internal/diagnostics/logsink/remote.hpp"
#include "internal/core/localtime.hpp"

namespace hw::logsink {
namespace fs = std::filesystem;

namespace {

std::string_view trimSpace(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isAuto(std::string_view s) { return lower(s) == "auto"; }

fs::path toPath(std::string_view s) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string fromPath(const fs::path& p) {
    std::u8string u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

// A running automatic discovery: the discoverer and the task that follows
// its change signal. Closing stops both.
struct autoDiscovery {
    std::unique_ptr<logrelay::Discoverer> d;
    std::jthread follower;

    ~autoDiscovery() { close(); }
    void close() {
        if (d) d->Close();
        if (follower.joinable()) follower.join();
    }
};

struct session;

class fanoutWriter final : public log::Writer {
public:
    explicit fanoutWriter(session* s) : s(s) {}
    Result<size_t> Write(std::string_view line) override;

private:
    session* s;
};

struct session {
    std::shared_mutex mu;
    std::string dir;
    std::string logPath;
    std::shared_ptr<File> file;
    fanoutWriter writer{this};
    std::shared_ptr<remoteLogWriter> remote;
    std::string target;
    std::string manualTarget;
    std::string autoTarget;
    std::shared_ptr<autoDiscovery> discoverer;
    // The crash log's size limit within the session (not under mu: it may
    // not wait for a writer of lines).
    std::atomic<std::int64_t> sinceSizeCheck{0};
    std::mutex cutMu;

    Result<void> close();
    void keepFileSmall(File& f, size_t written);
};

// Bytes written between two looks at the crash log's size.
constexpr std::int64_t sizeCheckEvery = 64 << 10;

void session::keepFileSmall(File& f, size_t written) {
    if (sinceSizeCheck.fetch_add(static_cast<std::int64_t>(written)) + static_cast<std::int64_t>(written) < sizeCheckEvery)
        return;
    std::unique_lock cut(cutMu, std::try_to_lock);
    if (!cut) return;  // another thread is cutting it now
    sinceSizeCheck.store(0);
    auto tail = cutCrashLog(logPath, MaxCrashLogSize, KeptCrashLogBytes);
    if (!tail) return;
    (void)f.Write(*tail);
    (void)f.Write(Sprintf("[LOG] the crash log passed %d bytes in this session: its older lines were dropped\n",
                          MaxCrashLogSize));
}

// The process-wide state is never destroyed: the last session stays open
// until the process ends, and replaced sessions stay allocated because a
// thread may still be inside their fan-out writer, once the logger's output.
struct processState {
    std::mutex currentMu;
    std::shared_ptr<session> current;
    std::vector<std::shared_ptr<session>> retired;
    std::mutex progStderrMu;
    std::shared_ptr<File> progStderr;
};

processState& state() {
    static auto* st = new processState();
    return *st;
}

std::mutex factoryMu;
DiscovererFactory discovererFactory;

std::shared_ptr<session> currentSession() {
    std::lock_guard lock(state().currentMu);
    return state().current;
}

Result<size_t> fanoutWriter::Write(std::string_view line) {
    if (line.empty()) return size_t{0};
    std::shared_ptr<File> file;
    std::shared_ptr<remoteLogWriter> remote;
    {
        std::shared_lock lock(s->mu);
        file = s->file;
        remote = s->remote;
    }
    std::shared_ptr<File> errStream;
    {
        std::lock_guard lock(state().progStderrMu);
        errStream = state().progStderr;
    }
    std::optional<Error> first;
    // With standard error redirected into this crash log the file below
    // receives the line; writing it twice would double every line.
    if (!(errStream && errStream == file)) {
        auto r = errStream ? errStream->Write(line) : log::Stderr().Write(line);
        if (!r && !first) first = r.error();
    }
    // Every line reaches the file; only its size is bounded, by dropping the
    // oldest part, so a long session cannot fill the disk.
    if (file) {
        auto r = file->Write(line);
        if (!r && !first) first = r.error();
        if (r) s->keepFileSmall(*file, line.size());
    }
    if (remote) remote->Write(line);
    if (first) return Fail(*first);
    return line.size();
}

Result<void> session::close() {
    std::shared_ptr<autoDiscovery> d;
    std::shared_ptr<remoteLogWriter> r;
    std::shared_ptr<File> f;
    {
        std::unique_lock lock(mu);
        d = std::exchange(discoverer, nullptr);
        r = std::exchange(remote, nullptr);
        f = std::exchange(file, nullptr);
    }
    if (d) d->close();
    if (r) r->Close();
    if (f) return f->Close();
    return Ok();
}

// Called with the session's exclusive lock held.
Result<void> setActiveRemoteTargetLocked(session& s, std::string_view targetIn, std::string network,
                                         std::string address) {
    std::string target(trimSpace(targetIn));
    if (!target.empty() && (network.empty() || address.empty())) {
        auto p = ParseRemoteTarget(target);
        if (!p) return Fail(p.error());
        network = p->Network;
        address = p->Address;
    }
    if (target == s.target) return Ok();  // the open connection stays
    std::shared_ptr<remoteLogWriter> w;
    if (!target.empty()) w = std::make_shared<remoteLogWriter>(network, address);
    std::shared_ptr<remoteLogWriter> old = std::exchange(s.remote, w);
    s.target = target;
    // Closed under the lock, so no line is handed to a writer being torn down
    // (bounded by one connect time-out or one write deadline).
    if (old) old->Close();
    return Ok();
}

void applyBestRelay(session& s, logrelay::Discoverer* d) {
    // The relay list is read before the session's lock is taken.
    auto relays = d->Relays();
    std::string addr = relays.empty() ? std::string() : relays.front().Addr;
    Result<void> r = Ok();
    {
        std::unique_lock lock(s.mu);
        if (!s.discoverer || s.discoverer->d.get() != d) return;
        s.autoTarget = addr;
        r = setActiveRemoteTargetLocked(s, addr, "", "");
    }
    if (!r) log::Printf("[LOG] discovered relay target rejected: %v", r.error());
}

Result<std::unique_ptr<logrelay::Discoverer>> newDiscoverer() {
    DiscovererFactory f;
    {
        std::lock_guard lock(factoryMu);
        f = discovererFactory;
    }
    if (f) return f();
    return logrelay::NewDiscoverer();
}

Result<void> startAutoDiscovery(const std::shared_ptr<session>& s) {
    {
        std::shared_lock lock(s->mu);
        if (s->discoverer) return Ok();  // discovery keeps running
    }
    auto d = newDiscoverer();
    if (!d) return Fail(Errorf("relay discovery unavailable: %w", d.error()));
    auto ad = std::make_shared<autoDiscovery>();
    ad->d = std::move(*d);
    logrelay::Discoverer* raw = ad->d.get();
    // The follower only acts while this discoverer is the session's one, so
    // it may start before the discoverer is installed.
    ad->follower = std::jthread([s, raw] {
        while (raw->Updates().Wait()) applyBestRelay(*s, raw);
    });
    std::shared_ptr<autoDiscovery> replaced;
    {
        std::unique_lock lock(s->mu);
        replaced = std::exchange(s->discoverer, ad);
        s->manualTarget.clear();
        s->autoTarget.clear();
    }
    if (replaced) replaced->close();
    applyBestRelay(*s, raw);
    return Ok();
}

void daysFromCivilOffset(const std::tm& local, std::time_t tt, long& offset) {
    // Seconds of the local broken-down time read as if it were UTC, minus
    // the real instant: the zone offset, without platform extensions.
    long long y = local.tm_year + 1900;
    unsigned m = static_cast<unsigned>(local.tm_mon + 1);
    unsigned d = static_cast<unsigned>(local.tm_mday);
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long days = era * 146097 + static_cast<long long>(doe) - 719468;
    long long asUTC = days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    offset = static_cast<long>(asUTC - static_cast<long long>(tt));
}

}  // namespace

std::string FormatRFC3339(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm = LocalTime(tt);
    long offset = 0;
    daysFromCivilOffset(tm, tt, offset);
    std::string out = Sprintf("%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                              tm.tm_min, tm.tm_sec);
    if (offset == 0) return out + "Z";
    char sign = offset < 0 ? '-' : '+';
    long a = offset < 0 ? -offset : offset;
    return out + Sprintf("%c%02d:%02d", sign, a / 3600, (a / 60) % 60);
}

Result<void> Init(std::string_view dir) {
    if (dir.empty()) return Fail(Error("empty log dir"));
    fs::path dirPath = toPath(dir);
    std::error_code ec;
    createFolders(dirPath, ec);  // 0755: a loose umask would leave the log folder writable by others
    if (ec) return Fail(Error(Sprintf("mkdir %s: %s", dir, ec.message())));
    fs::path logPath = dirPath / "crash.log";
    if (auto size = fs::file_size(logPath, ec); !ec && static_cast<std::int64_t>(size) > MaxCrashLogSize) {
        fs::remove(logPath, ec);
    }
    auto file = File::OpenAppend(fromPath(logPath));
    if (!file) return Fail(file.error());

    auto s = std::make_shared<session>();
    s->dir = std::string(dir);
    s->logPath = fromPath(logPath);
    s->file = *file;
    std::shared_ptr<session> old;
    {
        std::lock_guard lock(state().currentMu);
        old = std::exchange(state().current, s);
        if (old) state().retired.push_back(old);
    }
    log::SetOutput(&s->writer);
    const std::string rule(40, '=');
    (void)(*file)->Write(Sprintf("\n%s\nHalcyonwarde started: %s\n%s\n", rule,
                                 FormatRFC3339(std::chrono::system_clock::now()), rule));
    if (old) (void)old->close();
    return Ok();
}

std::shared_ptr<File> LogFile() {
    auto s = currentSession();
    if (!s) return nullptr;
    std::shared_lock lock(s->mu);
    return s->file;
}

Result<RemoteTarget> ParseRemoteTarget(std::string_view target) {
    std::string_view t = trimSpace(target);
    if (t.empty() || isAuto(t)) return RemoteTarget{};
    std::string scheme = "udp";
    std::string_view addr = t;
    if (size_t at = t.find("://"); at != std::string_view::npos) {
        scheme = lower(trimSpace(t.substr(0, at)));
        addr = trimSpace(t.substr(at + 3));
    }
    if (addr.empty()) return Fail(Error("empty remote log address"));
    if (scheme != "udp" && scheme != "tcp") return Fail(Errorf("unsupported remote log scheme %q", scheme));
    return RemoteTarget{scheme, std::string(addr)};
}

Result<void> SetRemoteTarget(std::string_view targetIn) {
    auto s = currentSession();
    if (!s) return Fail(Error("log sink not initialized"));
    std::string target(trimSpace(targetIn));
    if (isAuto(target)) return startAutoDiscovery(s);
    auto p = ParseRemoteTarget(target);
    if (!p) return Fail(p.error());
    std::shared_ptr<autoDiscovery> stopped;
    Result<void> r = Ok();
    {
        std::unique_lock lock(s->mu);
        stopped = std::exchange(s->discoverer, nullptr);
        s->autoTarget.clear();
        s->manualTarget = target;
        r = setActiveRemoteTargetLocked(*s, target, p->Network, p->Address);
    }
    if (stopped) stopped->close();
    return r;
}

std::string DefaultRemoteTarget(std::string_view configured, const EnvLookup& lookup) {
    if (lookup) {
        std::string v = lookup("HALCYONWARDE_REMOTE_LOG");
        if (std::string_view t = trimSpace(v); !t.empty()) return std::string(t);
    }
    return std::string(trimSpace(configured));
}

void SetProgramStderr(std::shared_ptr<File> f) {
    std::lock_guard lock(state().progStderrMu);
    state().progStderr = std::move(f);
}

void SetDiscovererFactory(DiscovererFactory f) {
    std::lock_guard lock(factoryMu);
    discovererFactory = std::move(f);
}

}  // namespace hw::logsink
