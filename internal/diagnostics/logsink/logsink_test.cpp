#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <ctime>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/diagnostics/logrelay/logrelay.hpp"
#include "internal/diagnostics/logsink/budget.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"
#include "internal/diagnostics/logsink/remote.hpp"

namespace hw::logsink {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class tempDir {
public:
    tempDir() {
        std::string tmpl = (fs::temp_directory_path() / "hw_logsink_XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~tempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

const std::regex startLines(
    "\n={40}\nHalcyonwarde started: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)\n={40}\n");

// A socket on 127.0.0.1 standing in for a relay.
class loopbackSocket {
public:
    explicit loopbackSocket(int type = SOCK_DGRAM) {
        fd = socket(AF_INET, type, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
        if (type == SOCK_STREAM) listen(fd, 4);
        timeval tv{0, 200 * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~loopbackSocket() {
        if (peer >= 0) close(peer);
        close(fd);
    }

    // One datagram within attempts x 200 ms.
    bool Receive(std::string& data, std::uint16_t* fromPort = nullptr, int attempts = 15) {
        static char buf[70000];
        for (int i = 0; i < attempts; ++i) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n >= 0) {
                data.assign(buf, static_cast<size_t>(n));
                if (fromPort != nullptr) *fromPort = ntohs(from.sin_port);
                return true;
            }
        }
        return false;
    }

    void SendTo(std::uint16_t port, std::string_view data) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    // TCP: accepts one peer and reads until want bytes arrived (about 3 s at most).
    std::string ReadStream(size_t want) {
        for (int i = 0; i < 15 && peer < 0; ++i) peer = accept(fd, nullptr, nullptr);
        if (peer < 0) return "";
        timeval tv{0, 200 * 1000};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string got;
        char buf[4096];
        for (int i = 0; i < 15 && got.size() < want; ++i) {
            ssize_t n = recv(peer, buf, sizeof buf, 0);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    int fd = -1;
    int peer = -1;
    std::uint16_t Port = 0;
};

std::string udpTarget(std::uint16_t port) { return "udp://127.0.0.1:" + std::to_string(port); }

TEST(ParseRemoteTarget, Forms) {
    struct Case {
        const char* name;
        const char* in;
        const char* network;
        const char* address;
        const char* err;
    };
    const Case cases[] = {
        {"no scheme", "192.168.1.20:9000", "udp", "192.168.1.20:9000", nullptr},
        {"udp", "udp://192.168.1.20:9000", "udp", "192.168.1.20:9000", nullptr},
        {"UDP with blanks", "  UDP:// 192.168.1.20:9000 ", "udp", "192.168.1.20:9000", nullptr},
        {"tcp", "tcp://192.168.1.20:9000", "tcp", "192.168.1.20:9000", nullptr},
        {"no port passes", "192.168.1.20", "udp", "192.168.1.20", nullptr},
        {"empty", "   ", "", "", nullptr},
        {"auto", " AUTO ", "", "", nullptr},
        {"ftp", "FTP://host:21", "", "", "unsupported remote log scheme \"ftp\""},
        {"scheme only", "udp://", "", "", "empty remote log address"},
        {"empty scheme", "://host:1", "", "", "unsupported remote log scheme \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ParseRemoteTarget(c.in);
        if (c.err != nullptr) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().Message(), c.err);
            continue;
        }
        ASSERT_TRUE(r) << r.error().Message();
        EXPECT_EQ(r->Network, c.network);
        EXPECT_EQ(r->Address, c.address);
    }
}

TEST(DefaultRemoteTarget, EnvironmentWins) {
    auto env = [](std::string v) {
        return [v](std::string_view name) { return name == "HALCYONWARDE_REMOTE_LOG" ? v : std::string(); };
    };
    EXPECT_EQ(DefaultRemoteTarget(" saved:1 ", env(" auto ")), "auto");
    EXPECT_EQ(DefaultRemoteTarget(" saved:1 ", env("  ")), "saved:1");
    EXPECT_EQ(DefaultRemoteTarget(" saved:1 ", nullptr), "saved:1");
}

TEST(Init, EmptyDirAndNoSession) {
    EXPECT_EQ(SetRemoteTarget("udp://127.0.0.1:9").error().Message(), "log sink not initialized");
    log::Writer* before = &log::Output();
    auto r = Init("");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "empty log dir");
    EXPECT_EQ(&log::Output(), before);
    EXPECT_EQ(LogFile(), nullptr);
}

TEST(Init, UnwritableFolderChangesNothing) {
    tempDir t;
    std::ofstream(t.path / "file") << "x";
    log::Writer* before = &log::Output();
    auto r = Init((t.path / "file" / "Halcyonwarde").string());
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().Message().find("mkdir"), std::string::npos) << r.error().Message();
    EXPECT_EQ(&log::Output(), before);
}

// The crash-log folder and its new parents are 0755 whatever the umask lets through.
TEST(Init, NewFoldersAre0755) {
    tempDir t;
    const mode_t old = ::umask(0);
    auto r = Init((t.path / "logs" / "Halcyonwarde").string());
    ::umask(old);
    ASSERT_TRUE(r);
    using p = fs::perms;
    const p want = p::owner_all | p::group_read | p::group_exec | p::others_read | p::others_exec;
    EXPECT_EQ(fs::status(t.path / "logs").permissions(), want);
    EXPECT_EQ(fs::status(t.path / "logs" / "Halcyonwarde").permissions(), want);
}

TEST(Init, RotationAboveOneMiB) {
    struct Case {
        const char* name;
        size_t size;
        bool kept;
    };
    const Case cases[] = {{"exactly 1 MiB stays", 1048576, true}, {"one byte more is replaced", 1048577, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tempDir t;
        std::ofstream(t.path / "crash.log", std::ios::binary) << std::string(c.size, 'o');
        ASSERT_TRUE(Init(t.path.string()));
        std::string got = readFile(t.path / "crash.log");
        if (c.kept) {
            ASSERT_GT(got.size(), c.size);
            EXPECT_EQ(got.substr(0, c.size), std::string(c.size, 'o'));
            EXPECT_TRUE(std::regex_match(got.substr(c.size), startLines));
        } else {
            EXPECT_TRUE(std::regex_match(got, startLines)) << got;
        }
    }
}

// A burst of one kind of line is a diagnosis in itself: every one of them is
// in the file, as long as the file stays within its size.
TEST(CrashLogLimits, EveryRepeatedLineReachesTheFile) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    auto quiet = File::OpenAppend((t.path / "stderr.txt").string());
    ASSERT_TRUE(quiet);
    SetProgramStderr(*quiet);
    for (int i = 0; i < 100; ++i) log::Printf("[FRAME-STALL] total=%dms", i);
    SetProgramStderr(nullptr);
    ASSERT_TRUE(Init((t.path / "next").string()));
    std::string crash = readFile(t.path / "crash.log");
    for (int i : {0, 19, 20, 99}) EXPECT_NE(crash.find(Sprintf("[FRAME-STALL] total=%dms\n", i)), std::string::npos) << i;
    EXPECT_EQ(crash.find("were left out"), std::string::npos);
}

TEST(CrashLogLimits, StaysSmallWithinASession) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    auto quiet = File::OpenAppend((t.path / "stderr.txt").string());
    ASSERT_TRUE(quiet);
    SetProgramStderr(*quiet);  // keeps the test's own output short
    // Lines of many kinds, none repeated: only the size limit holds them.
    for (int i = 0; i < 40000; ++i) log::Printf("message number %d %s", i, std::string(40, 'x'));
    log::Print("the last line");
    SetProgramStderr(nullptr);
    ASSERT_TRUE(Init((t.path / "next").string()));  // closes the first session's file
    std::string crash = readFile(t.path / "crash.log");
    EXPECT_LE(crash.size(), static_cast<size_t>(MaxCrashLogSize + (128 << 10)));
    EXPECT_NE(crash.find("the last line"), std::string::npos);
    EXPECT_NE(crash.find("[LOG] the crash log passed 1048576 bytes in this session: its older lines were dropped"),
              std::string::npos);
    EXPECT_EQ(crash.find("message number 0 "), std::string::npos);
    EXPECT_TRUE(std::regex_search(crash.substr(0, 40), std::regex("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d message number ")))
        << crash.substr(0, 40);  // cut at a line's start
}

TEST(Init, LineFormatReachesEveryDestinationOnce) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    auto other = File::OpenAppend((t.path / "stderr.txt").string());
    ASSERT_TRUE(other);
    SetProgramStderr(*other);  // standard error points elsewhere: both receive the line
    log::Printf("[LOG] first %d", 1);
    SetProgramStderr(LogFile());  // standard error is the crash log: the line lands once
    log::Print("[LOG Relay] second\n");
    log::Print("FATAL PANIC: boom\n  #0 frame\n");
    SetProgramStderr(nullptr);

    std::string crash = readFile(t.path / "crash.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(crash, m, startLines));
    std::string body = m.suffix();
    const std::regex want(
        "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d \\[LOG\\] first 1\n"
        "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d \\[LOG Relay\\] second\n"
        "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d FATAL PANIC: boom\n  #0 frame\n");
    EXPECT_TRUE(std::regex_match(body, want)) << body;
    EXPECT_EQ(count(readFile(t.path / "stderr.txt"), "[LOG] first 1\n"), 1u);
    EXPECT_EQ(count(readFile(t.path / "stderr.txt"), "second"), 0u);
}

TEST(RemoteWriter, UDPBlocksSplitInOrder) {
    loopbackSocket relay;
    remoteLogWriter w("udp", "127.0.0.1:" + std::to_string(relay.Port));
    std::string line(1201, 'a');
    line[1199] = 'y';
    line[1200] = 'z';
    EXPECT_EQ(w.Write(line), 1201u);
    std::string d1, d2;
    ASSERT_TRUE(relay.Receive(d1));
    ASSERT_TRUE(relay.Receive(d2));
    EXPECT_EQ(d1.size(), 1200u);
    EXPECT_EQ(d1.back(), 'y');
    EXPECT_EQ(d2, "z");
    w.Close();
    w.Close();
}

TEST(RemoteWriter, QueueLimitsDropSilently) {
    remoteLogWriter w("udp", "127.0.0.1:9", false);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(w.Write("line\n"), 5u);
    EXPECT_EQ(w.Queued(), 256);
    EXPECT_EQ(w.Write("one too many\n"), 13u);
    EXPECT_EQ(w.Queued(), 256);
    EXPECT_EQ(w.FreeBlocks(), 1024 - 256);

    remoteLogWriter big("udp", "127.0.0.1:9", false);
    std::string huge(1228801, 'h');
    EXPECT_EQ(big.Write(huge), huge.size());
    EXPECT_EQ(big.Queued(), 0);
    EXPECT_EQ(big.FreeBlocks(), 1024);
    EXPECT_EQ(big.Write(std::string(1228800, 'h')), 1228800u);  // exactly all blocks fits
    EXPECT_EQ(big.FreeBlocks(), 0);
}

TEST(RemoteWriter, QueuingDoesNotAllocate) {
    remoteLogWriter w("udp", "127.0.0.1:9", false);
    const std::string line(3000, 'l');
    testing::AllocationCounter allocs;
    for (int i = 0; i < 100; ++i) w.Write(line);
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_EQ(w.Queued(), 100);
}

TEST(RemoteTarget, SessionShipsLinesOverUDPAndTCP) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    loopbackSocket relay;
    ASSERT_TRUE(SetRemoteTarget(udpTarget(relay.Port)));
    log::Print("[LOG] over udp");
    std::string d;
    std::uint16_t src1 = 0, src2 = 0;
    ASSERT_TRUE(relay.Receive(d, &src1));
    EXPECT_TRUE(std::regex_match(d, std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d \\[LOG\\] over udp\n")));

    // The same text again keeps the connection (same source port).
    ASSERT_TRUE(SetRemoteTarget(" " + udpTarget(relay.Port) + " "));
    log::Print("[LOG] again");
    ASSERT_TRUE(relay.Receive(d, &src2));
    EXPECT_EQ(src1, src2);

    loopbackSocket tcp(SOCK_STREAM);
    ASSERT_TRUE(SetRemoteTarget("tcp://127.0.0.1:" + std::to_string(tcp.Port)));
    log::Print("[LOG] over tcp one");
    log::Print("[LOG] over tcp two");
    std::string stream = tcp.ReadStream(2 * (20 + 18));
    EXPECT_EQ(count(stream, "[LOG] over tcp one\n"), 1u) << stream;
    EXPECT_EQ(count(stream, "[LOG] over tcp two\n"), 1u) << stream;

    // Off: nothing more reaches the relays, the crash log keeps everything.
    ASSERT_TRUE(SetRemoteTarget(""));
    log::Print("[LOG] local only");
    EXPECT_FALSE(relay.Receive(d, nullptr, 1) && d.find("local only") != std::string::npos);
    std::string crash = readFile(t.path / "crash.log");
    for (const char* s : {"over udp", "again", "over tcp one", "over tcp two", "local only"}) {
        EXPECT_EQ(count(crash, s), 1u) << s;
    }
}

TEST(RemoteTarget, UnreachableTargetsKeepLogging) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    loopbackSocket closedTCP(SOCK_DGRAM);  // a port with no TCP listener
    for (std::string target : {std::string("127.0.0.1"), "tcp://127.0.0.1:" + std::to_string(closedTCP.Port),
                               std::string("udp://no-such-host.invalid:9000")}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(SetRemoteTarget(target));
        for (int i = 0; i < 3; ++i) log::Printf("[LOG] still here %s %d", target, i);
    }
    ASSERT_TRUE(SetRemoteTarget(""));
    std::string crash = readFile(t.path / "crash.log");
    EXPECT_EQ(count(crash, "[LOG] still here"), 9u);
}

class fixedTargets final : public logrelay::TargetSource {
public:
    explicit fixedTargets(std::uint16_t port) : port(port) {}
    std::vector<logrelay::UDPTarget> QueryTargets() override { return {{{127, 0, 0, 1}, port}}; }

private:
    std::uint16_t port;
};

TEST(RemoteTarget, AutoFollowsTheBestRelay) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    loopbackSocket relay;      // answers the queries
    loopbackSocket receiver;   // takes the log lines
    std::atomic<int> made{0};
    SetDiscovererFactory([&]() -> Result<std::unique_ptr<logrelay::Discoverer>> {
        ++made;
        return logrelay::NewDiscoverer(
            {.ListenIP = "127.0.0.1", .ListenPort = 0, .Targets = std::make_shared<fixedTargets>(relay.Port)});
    });
    ASSERT_TRUE(SetRemoteTarget(" Auto "));
    ASSERT_TRUE(SetRemoteTarget("auto"));
    EXPECT_EQ(made.load(), 1);

    std::string query;
    std::uint16_t discoverer = 0;
    ASSERT_TRUE(relay.Receive(query, &discoverer));
    relay.SendTo(discoverer, R"({"s":"HWLOG","h":"relay-a","p":)" + std::to_string(receiver.Port) + "}");

    bool arrived = false;
    std::string d;
    for (int i = 0; i < 30 && !arrived; ++i) {
        log::Print("[LOG] to the relay");
        arrived = receiver.Receive(d, nullptr, 1) && d.find("[LOG] to the relay") != std::string::npos;
    }
    EXPECT_TRUE(arrived);
    ASSERT_TRUE(SetRemoteTarget(""));
    SetDiscovererFactory(nullptr);
}

TEST(RemoteTarget, DiscoveryUnavailable) {
    tempDir t;
    ASSERT_TRUE(Init(t.path.string()));
    loopbackSocket taken;
    SetDiscovererFactory([&] {
        return logrelay::NewDiscoverer({.ListenIP = "127.0.0.1", .ListenPort = taken.Port,
                                        .Targets = std::make_shared<fixedTargets>(taken.Port)});
    });
    auto r = SetRemoteTarget("auto");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message().rfind("relay discovery unavailable: listen udp4 127.0.0.1:", 0), 0u)
        << r.error().Message();
    EXPECT_NE(r.error().Cause(), nullptr);
    SetDiscovererFactory(nullptr);
}

TEST(FormatRFC3339, ZoneOffsets) {
    struct Case {
        const char* tz;
        const char* want;
    };
    // POSIX zone rules: the sign is inverted, so XST-1:30 is 1 h 30 ahead of UTC.
    const Case cases[] = {
        {"UTC0", "2026-12-14T04:12:09Z"},
        {"XST-1:30", "2026-12-14T05:42:09+01:30"},
        {"XST5", "2026-12-13T23:12:09-05:00"},
    };
    const auto t = std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours{4} +
                   std::chrono::minutes{12} + std::chrono::seconds{9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(FormatRFC3339(t), c.want);
    }
}

}  // namespace
}  // namespace hw::logsink
