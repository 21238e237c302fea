// LAN discovery over Asio UDP sockets; each side runs its socket work as
// asynchronous operations on one thread of its own, and the guest's expiry
// passes on another, so a failure of either leaves the other running.
#include "internal/multiplayer/discovery.hpp"

#include <utility>  // Boost.Asio 1.74 uses std::exchange without it

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/syserror.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {

namespace net = boost::asio;
using udp = net::ip::udp;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {
constexpr const char* gameTag = "HW";
constexpr const char* serviceName = "_halcyonwarde._udp";
constexpr uint32_t limitedBroadcast = 0xFFFFFFFFu;
// Every receive takes a whole datagram, however long: on Windows a datagram
// longer than the buffer fails the overlapped receive with WSAEMSGSIZE
// while its completion is still queued, and Asio then completes the one
// operation twice (the second time from freed memory). A host on the
// discovery port hears its own announcements, which are longer than the
// 128 bytes it reads of a query, so it crashed on its first one. Only the
// first `limit` bytes are decoded, as a short read would keep.
constexpr size_t datagramBuffer = 65536;
}  // namespace

// Empty strings and zero numbers are left out, except for "g", which is written in every case. The
// decoder's defaults put them back: an announcement with Query 0 carries no "q", and a query with
// Port 0 carries no "p".
std::string encodeDiscoveryAnnounce(const DiscoveryAnnounce& a) {
    JSONWriter w;
    w.BeginObject();
    w.Key("g");
    w.String(a.Game);
    auto text = [&](const char* k, const std::string& v) {
        // The comma operator keeps key and value under the one condition, so a key is not written
        // without its value.
        if (!v.empty()) w.Key(k), w.String(v);
    };
    text("s", a.Service);
    if (a.ProtocolVersion != 0) w.Key("v"), w.Uint(a.ProtocolVersion);
    text("c", a.ContentHash);
    text("h", a.Host);
    if (a.Port != 0) w.Key("p"), w.Int(a.Port);
    text("ip", a.IP);
    if (a.Query != 0) w.Key("q"), w.Int(a.Query);
    text("mn", a.MapName);
    text("mm", a.MapMode);
    w.EndObject();
    return w.Take();
}

std::optional<DiscoveryAnnounce> decodeDiscoveryAnnounce(std::string_view datagram) {
    auto v = readStrictJSON(datagram, 8, "trailing data");
    if (!v || v->kind != JSONValue::Object) return std::nullopt;
    DiscoveryAnnounce a;
    for (const auto& [k, val] : v->members) {
        // Stores the value only when it is a string. The false it returns otherwise makes the loop
        // refuse the whole datagram, so callers get no half-filled announcement.
        auto str = [&](std::string& out) {
            auto s = jsonString(val, k);
            if (s) out = *s;
            return s.has_value();
        };
        bool ok = true;
        if (k == "g") ok = str(a.Game);
        else if (k == "s") ok = str(a.Service);
        else if (k == "c") ok = str(a.ContentHash);
        else if (k == "h") ok = str(a.Host);
        else if (k == "ip") ok = str(a.IP);
        else if (k == "mn") ok = str(a.MapName);
        else if (k == "mm") ok = str(a.MapMode);
        else if (k == "v") {
            auto n = jsonUint(val, UINT32_MAX, k);
            ok = n.has_value(), a.ProtocolVersion = n ? static_cast<uint32_t>(*n) : 0;
        } else if (k == "p" || k == "q") {
            auto n = jsonInt(val, INT64_MIN, INT64_MAX, k);
            ok = n.has_value();
            (k == "p" ? a.Port : a.Query) = n ? *n : 0;
        }
        if (!ok) return std::nullopt;
    }
    return a;
}

std::optional<uint32_t> parseIPv4(std::string_view text) {
    boost::system::error_code ec;
    const auto a = net::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    if (a.is_v4()) return a.to_v4().to_uint();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6()).to_uint();
    }
    return std::nullopt;
}

std::string formatIPv4(uint32_t ip) { return net::ip::address_v4(ip).to_string(); }

bool privateOrLinkLocal(uint32_t ip) {
    // Each shift drops the host bits and compares the prefix that is left: 10/8, 172.16/12,
    // 192.168/16 and 169.254/16. For the second, 172 << 4 | 1 is 2753, which matches 172.16.x.x up
    // to 172.31.x.x, but 172.32.x.x gives 2754.
    return (ip >> 24) == 10 || (ip >> 20) == (172u << 4 | 1) || (ip >> 16) == (192u << 8 | 168) ||
           (ip >> 16) == (169u << 8 | 254);
}

uint32_t subnetBroadcast(uint32_t ip, const std::vector<InterfaceAddr>& ifs) {
    for (const auto& i : ifs) {
        if (i.Addr == ip) {
            const uint32_t b = i.Addr | ~i.Mask;
            log::Printf("[MP Discovery] Subnet broadcast for %s/%s = %s", formatIPv4(ip), i.Name, formatIPv4(b));
            return b;
        }
    }
    return limitedBroadcast;
}

std::vector<uint32_t> sweepTargets(uint32_t ip, const std::vector<InterfaceAddr>& ifs) {
    std::vector<uint32_t> out;
    // A public address's neighbours are strangers: sweeping them would probe
    // other people's machines across the internet.
    if (!privateOrLinkLocal(ip)) return out;
    for (const auto& i : ifs) {
        if (i.Addr != ip) continue;
        // The interface's own subnet, narrowed to the address's /24: an
        // address past a smaller subnet is reached through the gateway, on
        // another network.
        const uint32_t mask = i.Mask | 0xFFFFFF00u;
        const uint32_t netAddr = ip & mask;
        const uint32_t bcast = netAddr | ~mask;
        for (uint32_t t = netAddr + 1; t < bcast; ++t) {
            if (t != ip) out.push_back(t);
        }
        // Stopping at the first match keeps the targets unique when two entries carry the same
        // address.
        break;
    }
    return out;
}

// With an empty interface list no source is local, so a host that got no interfaces answers no
// queries.
bool sourceIsLocal(uint32_t src, const std::vector<InterfaceAddr>& ifs) {
    for (const auto& i : ifs) {
        if ((src & i.Mask) == (i.Addr & i.Mask)) return true;
    }
    return false;
}

namespace {

std::vector<DiscoveryTarget> onPort(const std::vector<uint32_t>& ips) {
    std::vector<DiscoveryTarget> out;
    for (uint32_t ip : ips) out.push_back(DiscoveryTarget{ip, DiscoveryPort});
    return out;
}

// The broadcast list: the subnet's address and the limited broadcast, once
// each, in the order the side wants.
std::vector<DiscoveryTarget> broadcastList(std::optional<uint32_t> ip, const std::vector<InterfaceAddr>& ifs,
                                           bool subnetFirst) {
    const uint32_t sub = ip ? subnetBroadcast(*ip, ifs) : limitedBroadcast;
    std::vector<uint32_t> ips = subnetFirst ? std::vector<uint32_t>{sub, limitedBroadcast}
                                            : std::vector<uint32_t>{limitedBroadcast, sub};
    // Without a known subnet both entries are the limited broadcast, and each round would send the
    // same datagram twice.
    if (sub == limitedBroadcast) ips.resize(1);
    return onPort(ips);
}

// A token bucket for query answers.
struct answerBudget {
    int perSecond;
    double tokens;
    steady::time_point last = steady::now();
    // The bucket starts full, so the first perSecond answers may go out in one burst.
    explicit answerBudget(int n) : perSecond(n), tokens(n) {}
    // Refills by the time since the last call, capped at perSecond, then spends one token if there
    // is one. At 16 per second, 16 quick answers empty the bucket and a new token takes 62.5 ms. A
    // refused call keeps the fraction gathered so far, so frequent calls do not delay the refill.
    // There is no lock: once the broadcaster runs, only its io thread calls this.
    bool take() {
        const auto now = steady::now();
        tokens = std::min<double>(perSecond, tokens + std::chrono::duration<double>(now - last).count() * perSecond);
        last = now;
        if (tokens < 1) return false;
        tokens -= 1;
        return true;
    }
};

udp::endpoint endpointOf(const DiscoveryTarget& t) { return {net::ip::address_v4(t.IP), t.Port}; }

// A failed option is logged and startup goes on: without SO_BROADCAST the system may refuse sends
// to broadcast addresses, but the unicast sweep still works.
void setSockOpts(udp::socket& s) {
    boost::system::error_code ec;
    s.set_option(net::socket_base::broadcast(true), ec);
    if (ec) log::Printf("[MP Discovery] SO_BROADCAST failed: %v", hw::ErrorText(ec));
    s.set_option(net::socket_base::reuse_address(true), ec);
    if (ec) log::Printf("[MP Discovery] SO_REUSEADDR failed: %v", hw::ErrorText(ec));
}

// The address must be a numeric IPv4 one; host names are not resolved. Port 0 lets the system pick
// a port.
Result<void> bindSocket(udp::socket& s, const std::string& address, uint16_t port) {
    boost::system::error_code ec;
    const auto ip = net::ip::make_address_v4(address, ec);
    if (ec) return Fail(Errorf("multiplayer: discovery address %q: %v", address, hw::ErrorText(ec)));
    s.open(udp::v4(), ec);
    if (!ec) s.bind(udp::endpoint(ip, port), ec);
    if (ec) {
        boost::system::error_code ignored;
        // Closing after a failure lets the caller try again with the same socket, since open fails
        // on a socket that is already open. Broadcaster::New relies on this for its second
        // attempt.
        s.close(ignored);
        return Fail(Errorf("multiplayer: discovery bind %s:%d: %v", address, port, hw::ErrorText(ec)));
    }
    return Ok();
}

}  // namespace

void hostTable::recordHost(const std::string& addr, steady::time_point t, const DiscoveryAnnounce& a) {
    std::lock_guard l(mu);
    auto it = hosts.find(addr);
    // The revision moves only for a new address or a changed name or map. A repeated announcement
    // just refreshes LastSeen, so a reader that compares revisions does not see a change every
    // second.
    if (it == hosts.end() || it->second.HostName != a.Host || it->second.MapName != a.MapName ||
        it->second.MapMode != a.MapMode) {
        ++revision;
    }
    hosts[addr] = DiscoveredHost{addr, a.Host, t, a.MapName, a.MapMode};
}

void hostTable::expireHosts(steady::time_point now) {
    std::lock_guard l(mu);
    for (auto it = hosts.begin(); it != hosts.end();) {
        // A host stays at exactly 5 s and goes after that. With passes every 2 s, a silent host
        // disappears between 5 and about 7 s after it was last heard.
        if (now - it->second.LastSeen > 5s) {
            it = hosts.erase(it);
            ++revision;
        } else {
            ++it;
        }
    }
}

std::vector<DiscoveredHost> hostTable::Hosts() const {
    std::lock_guard l(mu);
    std::vector<DiscoveredHost> out;
    for (const auto& [k, h] : hosts) out.push_back(h);
    return out;
}

// Hosts and Revision lock separately, so the table can change between the two calls. Reading the
// revision first may cost a needless second read of the hosts, but misses no change.
uint64_t hostTable::Revision() const {
    std::lock_guard l(mu);
    return revision;
}

// --- Broadcaster --------------------------------------------------------

// A unity build includes this file in another, so GCC takes the file's own
// unnamed-namespace types for a header's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// The broadcaster's state, shared by the owner, the io thread and the pending handlers, each of
// which holds a shared_ptr to it. Once the thread runs, the socket, timers, buffer and budget
// belong to it and have no lock; mu guards only closed.
struct Broadcaster::Impl : std::enable_shared_from_this<Broadcaster::Impl> {
    // Declared first so that it is built before the socket and timers that refer to it, and
    // destroyed after them.
    net::io_context ioc;
    udp::socket sock{ioc};
    net::steady_timer broadcastTick{ioc}, sweepTick{ioc};
    std::string announcement;
    std::vector<DiscoveryTarget> broadcast, sweep;
    std::vector<InterfaceAddr> ifs;
    bool injectedTargets = false;
    answerBudget budget{16};
    static constexpr size_t queryBytes = 128;
    std::vector<char> buf = std::vector<char>(datagramBuffer);
    udp::endpoint from;
    std::jthread thread;
    std::mutex mu;
    bool closed = false;

    // A failed target does not stop the others. The sweep passes false for logFailures, since up
    // to 253 addresses every 3 s could flood the log.
    void sendAll(const std::vector<DiscoveryTarget>& targets, bool logFailures) {
        for (const auto& t : targets) {
            boost::system::error_code ec;
            sock.send_to(net::buffer(announcement), endpointOf(t), 0, ec);
            if (!ec || !logFailures) continue;
            log::Printf("[MP Discovery] broadcast to %s failed: %v", formatIPv4(t.IP), hw::ErrorText(ec));
        }
    }

    // Keeps exactly one receive pending. The handler finishes with buf and from before it asks for
    // the next datagram, which overwrites both.
    void receive() {
        sock.async_receive_from(net::buffer(buf), from, [self = shared_from_this()](boost::system::error_code ec, size_t n) {
            // Only an abort or a closed socket ends the chain. After another error, such as one
            // reported for an earlier send to a port nobody listens on, the receive is armed again
            // and the host keeps hearing.
            if (ec == net::error::operation_aborted || !self->sock.is_open()) return;
            if (!ec) self->answer(n);
            self->receive();
        });
    }

    void answer(size_t n) {
        auto q = decodeDiscoveryAnnounce(std::string_view(buf.data(), std::min(n, queryBytes)));
        // Requiring Query to be 1 drops announcements, this host's own included, which carry no
        // "q". Otherwise hosts would answer each other's announcements. An empty Service is
        // accepted, a different one is not.
        if (!q || q->Game != gameTag || q->Query != 1 || !(q->Service.empty() || q->Service == serviceName)) return;
        if (!from.address().is_v4()) return;
        // Order matters in the checks that follow: a foreign source is turned away before take
        // runs, so it uses up no token meant for local guests.
        const uint32_t src = from.address().to_v4().to_uint();
        // Only guests on this machine's own subnets get an answer, and
        // only so often, so the host cannot be used to reflect traffic.
        if (!sourceIsLocal(src, ifs) || !budget.take()) return;
        boost::system::error_code ignored;
        // The answer goes to the address and port the query came from, so it also reaches a guest
        // that is not bound to the discovery port.
        sock.send_to(net::buffer(announcement), from, 0, ignored);
    }

    // Waits, sends and arms the same timer again, so the interval counts from the end of the
    // sends. The timer is captured by reference, which holds because self keeps the Impl that
    // contains it alive. In here sweepTick is the bool parameter, which hides the timer member of
    // that name.
    void tick(net::steady_timer& t, std::chrono::seconds every, bool sweepTick) {
        t.expires_after(every);
        t.async_wait([self = shared_from_this(), &t, every, sweepTick](boost::system::error_code ec) {
            // A tick already due when Close ran must not arm the next one, or
            // the io thread never runs out of work and Close never returns.
            if (ec || !self->sock.is_open()) return;
            if (sweepTick) {
                self->sendAll(self->sweep, false);
            } else {
                self->sendAll(self->broadcast, true);
            }
            self->tick(t, every, sweepTick);
        });
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Result<std::unique_ptr<Broadcaster>> Broadcaster::New(const std::string& host, const std::string& ip, int port,
                                                      const std::string& mapName, const std::string& mapMode,
                                                      DiscoveryNet netCfg) {
    auto b = std::unique_ptr<Broadcaster>(new Broadcaster);
    b->p = std::make_shared<Impl>();
    Impl& p = *b->p;
    // If the port is taken, a system-chosen one still lets the announcements out. Guests send
    // their queries to the discovery port, so those do not arrive here.
    if (!bindSocket(p.sock, netCfg.BindAddress, netCfg.Port)) {
        log::Printf("[MP Discovery] Port %d busy, using ephemeral (no query response)", netCfg.Port);
        if (auto r = bindSocket(p.sock, netCfg.BindAddress, 0); !r) return Fail(std::move(r.error()));
    }
    setSockOpts(p.sock);
    // The values are positional and must follow the field order of DiscoveryAnnounce. The 0 after
    // ip is Query, which marks this as an announcement.
    DiscoveryAnnounce a{gameTag, serviceName, uint32_t(ProtocolVersion), ContentTableHash(), host, port, ip, 0, mapName, mapMode};
    // Encoded once and then sent unchanged, so a new map name or mode needs a new Broadcaster.
    p.announcement = encodeDiscoveryAnnounce(a);
    p.ifs = netCfg.Interfaces ? netCfg.Interfaces() : std::vector<InterfaceAddr>{};
    p.budget = answerBudget(netCfg.AnswersPerSecond);
    // If ip does not parse, the default targets shrink to the limited broadcast alone, with no
    // sweep.
    const auto local = parseIPv4(ip);
    p.broadcast = netCfg.Broadcast ? *netCfg.Broadcast : broadcastList(local, p.ifs, true);
    p.sweep = netCfg.Sweep ? *netCfg.Sweep : (local ? onPort(sweepTargets(*local, p.ifs)) : std::vector<DiscoveryTarget>{});
    // Used only for the log line below; with injected Broadcast targets the sends may go
    // elsewhere.
    const uint32_t sub = local ? subnetBroadcast(*local, p.ifs) : limitedBroadcast;
    p.sendAll(p.broadcast, true);
    p.sendAll(p.sweep, false);
    // The receive and both timers are queued before the thread starts, because run returns as soon
    // as the context has no work. The sends above also happen before that, while this thread still
    // has the socket to itself.
    p.receive();
    p.tick(p.broadcastTick, 1s, false);
    p.tick(p.sweepTick, 3s, true);
    p.thread = std::jthread([impl = b->p] {
        // An exception that left the thread function would end the whole process through
        // std::terminate.
        try {
            impl->ioc.run();
        } catch (const std::exception& e) {
            log::Printf("[MP Discovery] broadcaster panic: %v", e.what());
        }
    });
    log::Printf("[MP Discovery] Broadcasting on port %d to %s (ws:%d)", netCfg.Port, formatIPv4(sub), port);
    return b;
}

Broadcaster::~Broadcaster() { Close(); }

// Stops the io thread and waits for it. Later calls return at once, so closing early and then
// destroying is fine; a second caller does not wait for the first one's join. It must not run on
// the io thread, which cannot join itself.
void Broadcaster::Close() {
    {
        std::lock_guard l(p->mu);
        if (p->closed) return;
        p->closed = true;
    }
    auto shut = [](Impl& impl) {
        boost::system::error_code ignored;
        // Cancelling ends both waits with an error and closing aborts the receive. None of the
        // handlers arms again, so run is left without work and returns.
        impl.broadcastTick.cancel(), impl.sweepTick.cancel();
        impl.sock.close(ignored);
    };
    // Without its io thread (a failed start) nothing would run a posted close,
    // and the post would keep the state alive for good.
    if (!p->thread.joinable()) return shut(*p);
    // The shutdown is posted because the socket and timers may not be used from two threads at
    // once; on the io thread it runs between handlers.
    net::post(p->ioc, [impl = p, shut] { shut(*impl); });
    p->thread.join();
}

uint16_t Broadcaster::BoundPort() const {
    boost::system::error_code ec;
    // After Close the endpoint query fails and yields a default endpoint, so the result is 0.
    return p->sock.local_endpoint(ec).port();
}

// --- Discoverer ---------------------------------------------------------

struct Discoverer::Impl : std::enable_shared_from_this<Discoverer::Impl> {
    net::io_context ioc;
    udp::socket sock{ioc};
    net::steady_timer queryTick{ioc};
    std::string query;
    std::vector<DiscoveryTarget> targets;
    static constexpr size_t announceBytes = 1024;
    std::vector<char> buf = std::vector<char>(datagramBuffer);
    udp::endpoint from;
    hostTable table;
    // The first runs the socket work and the second runs expire. They meet only in table, which
    // does its own locking.
    std::jthread thread, expirer;
    std::mutex mu;
    bool closed = false;
    uint16_t port = 0;

    void receive() {
        sock.async_receive_from(net::buffer(buf), from, [self = shared_from_this()](boost::system::error_code ec, size_t n) {
            if (ec == net::error::operation_aborted || !self->sock.is_open()) return;
            if (!ec) self->heard(n);
            self->receive();
        });
    }

    void heard(size_t n) {
        auto a = decodeDiscoveryAnnounce(std::string_view(buf.data(), std::min(n, announceBytes)));
        // The port test drops queries, including this guest's own when a broadcast brings them
        // back, because a query carries no port to join on.
        if (!a || a->Game != gameTag || a->Port == 0 || !(a->Service.empty() || a->Service == serviceName)) return;
        const auto ip = from.address();
        std::string host = ip.to_string();
        // IPv6 addresses contain colons, so brackets keep the port separable.
        if (ip.is_v6()) host = "[" + host + "]";
        table.recordHost(host + ":" + std::to_string(a->Port), steady::now(), *a);
    }

    // Sends the query to every target; false once the querier has failed
    // and stopped (the listener and the expirer go on).
    bool sendQueries() {
        try {
            for (const auto& t : targets) {
                boost::system::error_code ignored;
                sock.send_to(net::buffer(query), endpointOf(t), 0, ignored);
            }
            return true;
        } catch (const std::exception& e) {
            log::Printf("[MP Discovery] sendQueries panic: %v", e.what());
            return false;
        }
    }

    void everyQuery() {
        // The timer fires once per wait, so each handler has to arm the next one; the 2 s start
        // when the previous round of sends is done.
        queryTick.expires_after(2s);
        queryTick.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            // As the broadcaster's tick: nothing is re-armed once closed.
            if (ec || !self->sock.is_open()) return;
            if (!self->sendQueries()) return;
            self->everyQuery();
        });
    }

    // Until the stop: an expiry pass every `every`, at the clock's time.
    void expire(std::stop_token stop, std::chrono::milliseconds every,
                const std::function<steady::time_point()>& clock) {
        try {
            // Nothing ever notifies cv; it is there so that the sleep can be cut short by the stop
            // token, and Close need not sit out the interval. wait_for returns the predicate's
            // false both on timeout and on stop, so stop_requested tells them apart.
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock l(m);
            while (!cv.wait_for(l, stop, every, [] { return false; }) && !stop.stop_requested())
                table.expireHosts(clock());
        } catch (const std::exception& e) {
            log::Printf("[MP Discovery] expire panic: %v", e.what());
        }
    }
};

Result<std::unique_ptr<Discoverer>> Discoverer::New(DiscoveryNet netCfg) {
    auto d = std::unique_ptr<Discoverer>(new Discoverer);
    d->p = std::make_shared<Impl>();
    Impl& p = *d->p;
    // There is no second try on another port here: by default announcements go to the discovery
    // port, and a guest bound elsewhere would hear only the answers to its own queries.
    if (auto r = bindSocket(p.sock, netCfg.BindAddress, netCfg.Port); !r) return Fail(std::move(r.error()));
    setSockOpts(p.sock);
    DiscoveryAnnounce q;
    q.Game = gameTag, q.Service = serviceName, q.ProtocolVersion = ProtocolVersion, q.ContentHash = ContentTableHash();
    q.Query = 1;
    // The host decodes only the first 128 bytes of a query, so fields added here must keep the
    // text within that length.
    p.query = encodeDiscoveryAnnounce(q);
    const auto ifs = netCfg.Interfaces ? netCfg.Interfaces() : std::vector<InterfaceAddr>{};
    const auto local = netCfg.LocalAddress ? netCfg.LocalAddress() : std::nullopt;
    p.targets = netCfg.Broadcast ? *netCfg.Broadcast : broadcastList(local, ifs, false);
    const auto sweep =
        netCfg.Sweep ? *netCfg.Sweep : (local ? onPort(sweepTargets(*local, ifs)) : std::vector<DiscoveryTarget>{});
    // Broadcast and sweep share one list here, so each round queries all of it: by default up to 2
    // broadcasts and 253 unicasts every 2 s.
    p.targets.insert(p.targets.end(), sweep.begin(), sweep.end());
    // Read before the io thread takes over the socket, so BoundPort returns a plain value that
    // stays the same after Close.
    p.port = p.sock.local_endpoint().port();
    p.receive();
    // The first round goes out at once, so the guest need not wait 2 s for answers. Those that
    // arrive before the io thread starts wait in the socket's buffer.
    if (p.sendQueries()) p.everyQuery();
    // The interval and the clock are captured by value because netCfg is gone once New returns,
    // while the thread goes on using them.
    p.expirer = std::jthread([impl = d->p, every = netCfg.ExpireEvery, clock = netCfg.ExpireClock](std::stop_token st) {
        impl->expire(st, every, clock);
    });
    p.thread = std::jthread([impl = d->p] {
        try {
            impl->ioc.run();
        } catch (const std::exception& e) {
            log::Printf("[MP Discovery] listen panic: %v", e.what());
        }
    });
    log::Printf("[MP Discovery] Listening for hosts on port %d", netCfg.Port);
    return d;
}

Discoverer::~Discoverer() { Close(); }

void Discoverer::Close() {
    {
        std::lock_guard l(p->mu);
        if (p->closed) return;
        p->closed = true;
    }
    auto shut = [](Impl& impl) {
        boost::system::error_code ignored;
        impl.queryTick.cancel();
        impl.sock.close(ignored);
    };
    // The expirer is stopped before the check on the io thread, so it also ends when that thread
    // never started.
    p->expirer.request_stop();
    if (p->expirer.joinable()) p->expirer.join();
    // As the broadcaster's: a failed start has no io thread to run a post.
    if (!p->thread.joinable()) return shut(*p);
    net::post(p->ioc, [impl = p, shut] { shut(*impl); });
    p->thread.join();
}

// Still works after Close: the table keeps its last hosts, but nothing refreshes or expires them
// any more.
std::vector<DiscoveredHost> Discoverer::Hosts() const { return p->table.Hosts(); }
uint64_t Discoverer::HostsRevision() const { return p->table.Revision(); }
uint16_t Discoverer::BoundPort() const { return p->port; }

}  // namespace hw::multiplayer
