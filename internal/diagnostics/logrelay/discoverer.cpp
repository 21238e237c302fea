/*
 * Looks for log relays on the network by sending a query datagram to a list of UDP targets at a
 * fixed period and collecting the answers on the same socket. Answers go into a table, from which
 * a second timer drops expired entries, and changes are announced through a signal. NewDiscoverer
 * binds the socket and queues the first work before it starts the one thread that runs the
 * handlers. From then on the socket and timers belong to that thread until Close has joined it,
 * while callers read the table through Relays and BestRelay.
 */
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <array>
#include <mutex>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/syserror.hpp"
#include "internal/diagnostics/logrelay/logrelay.hpp"
#include "internal/diagnostics/logrelay/table.hpp"

namespace hw::logrelay {
namespace asio = boost::asio;
using udp = asio::ip::udp;
using boost::system::error_code;

namespace {

// Any routable public address serves: connecting a UDP socket sends nothing,
// it only makes the system pick the local address it would route from.
constexpr std::string_view routeProbeIP = "8.8.8.8";
constexpr unsigned short routeProbePort = 80;

udp::endpoint toEndpoint(const UDPTarget& t) { return {asio::ip::address_v4(t.IP), t.Port}; }

}  // namespace

// Gives nullopt when any step fails, for instance when the machine has no route, so callers need a
// fallback.
std::optional<IPv4> PrimaryIPv4() {
    asio::io_context ioc;
    udp::socket s(ioc);
    error_code ec;
    s.open(udp::v4(), ec);
    if (ec) return std::nullopt;
    s.connect({asio::ip::make_address_v4(routeProbeIP, ec), routeProbePort}, ec);
    if (ec) return std::nullopt;
    // Only after connect does the socket have a concrete local address; before it, this would be
    // the unspecified one.
    udp::endpoint local = s.local_endpoint(ec);
    if (ec) return std::nullopt;
    asio::ip::address a = local.address();
    if (a.is_v4()) return a.to_v4().to_bytes();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_bytes();
    }
    return std::nullopt;
}

// Member order matters: ioc is declared before the socket and timers built on it, so it is
// destroyed after them, and the thread comes last so that it is joined first.
struct Discoverer::impl {
    asio::io_context ioc;
    udp::socket sock{ioc};
    asio::steady_timer queryTimer{ioc};
    asio::steady_timer expireTimer{ioc};
    // One byte more than an answer may have, so an oversized datagram shows.
    std::array<char, maxDatagram + 1> buf{};
    // Like buf, this is written by the pending receive, so only one receive may be outstanding at
    // a time.
    udp::endpoint from;
    relayTable table;
    Signal updates;
    Signal done;
    std::shared_ptr<TargetSource> source;
    // Filled once, by startQueries on the handler thread; later rounds reuse the same list.
    std::vector<udp::endpoint> targets;
    std::once_flag closeOnce;
    std::uint16_t port = 0;
    std::jthread io;

    void listen() {
        sock.async_receive_from(asio::buffer(buf), from, [this](const error_code& ec, size_t n) {
            if (ec) {
                // Time-outs and stray errors (an ICMP reply to a query, say)
                // do not end discovery; only closing it does.
                if (done.IsClosed() || !sock.is_open()) return;
                listen();
                return;
            }
            // A length of maxDatagram + 1 means the datagram was too long, and it is dropped
            // unread.
            if (n <= maxDatagram) {
                error_code aec;
                std::string ip = from.address().to_string(aec);
                if (!aec && table.accept(std::string_view(buf.data(), n), ip, std::chrono::steady_clock::now())) {
                    updates.Notify();
                }
            }
            // Re-arming comes last because the next receive overwrites buf and from.
            listen();
        });
    }

    // Each target has its own error code, so one that cannot be reached does not stop the rest.
    void sendQueries() {
        const std::string& q = queryDatagram();
        for (const udp::endpoint& ep : targets) {
            error_code ec;
            sock.send_to(asio::buffer(q), ep, 0, ec);  // send errors are ignored
        }
    }

    // Posted so that looking up the targets runs on the handler thread and does not hold up
    // NewDiscoverer.
    void startQueries() {
        asio::post(ioc, [this] {
            if (done.IsClosed()) return;
            for (const UDPTarget& t : source->QueryTargets()) targets.push_back(toEndpoint(t));
            sendQueries();
            queryTimer.expires_after(discoveryPeriod);
            waitQuery();
        });
    }

    void waitQuery() {
        queryTimer.async_wait([this](const error_code& ec) {
            if (ec || done.IsClosed()) return;
            sendQueries();
            // Counts from the planned time and not from now, so a round that runs 50 ms late does
            // not shift the later ones.
            queryTimer.expires_at(queryTimer.expiry() + discoveryPeriod);
            waitQuery();
        });
    }

    void waitExpire() {
        expireTimer.async_wait([this](const error_code& ec) {
            if (ec || done.IsClosed()) return;
            if (table.expire(std::chrono::steady_clock::now()) > 0) updates.Notify();
            expireTimer.expires_at(expireTimer.expiry() + discoveryPeriod);
            waitExpire();
        });
    }

    // Cancelled handlers return without re-arming, which leaves ioc without work and lets run()
    // end. Calling it twice does no harm.
    void shutdown() {
        error_code ec;
        sock.close(ec);
        queryTimer.cancel();
        expireTimer.cancel();
    }
};

Discoverer::Discoverer(std::unique_ptr<impl> p) : p(std::move(p)) {}

Discoverer::~Discoverer() { Close(); }

// Repeated calls do nothing, so an explicit Close before the destructor is fine. It must not run
// on the handler thread, which it joins.
void Discoverer::Close() {
    std::call_once(p->closeOnce, [this] {
        p->table.close();
        // Closed before the socket, so that the aborted receive sees it and does not listen again.
        p->done.Close();
        p->updates.Close();
        // Posted because the socket and timers must not be touched from two threads at once.
        asio::post(p->ioc, [this] { p->shutdown(); });
        if (p->io.joinable()) p->io.join();
        // Covers the case where run() had already ended and the posted call never ran.
        p->shutdown();
    });
}

Signal& Discoverer::Updates() { return p->updates; }
const Signal& Discoverer::Done() const { return p->done; }
std::vector<RelayEndpoint> Discoverer::Relays() const { return p->table.list(); }

// Takes the first entry in the table's order; empty while no relay is known.
std::string Discoverer::BestRelay() const {
    auto list = Relays();
    return list.empty() ? std::string() : list.front().Addr;
}

std::uint16_t Discoverer::LocalPort() const { return p->port; }

Result<std::unique_ptr<Discoverer>> NewDiscoverer(Options opts) {
    auto p = std::make_unique<Discoverer::impl>();
    const std::string where = Sprintf("listen udp4 %s:%d", opts.ListenIP, static_cast<int>(opts.ListenPort));
    error_code ec;
    asio::ip::address_v4 ip = asio::ip::make_address_v4(opts.ListenIP, ec);
    if (ec) return Fail(Error(Sprintf("%s: %s", where, hw::ErrorText(ec))));
    p->sock.open(udp::v4(), ec);
    if (ec) return Fail(Error(Sprintf("%s: socket: %s", where, hw::ErrorText(ec))));
    p->sock.bind({ip, opts.ListenPort}, ec);
    if (ec) return Fail(Error(Sprintf("%s: bind: %s", where, hw::ErrorText(ec))));
    // Asks the socket, since with ListenPort 0 the system chooses the port.
    p->port = p->sock.local_endpoint(ec).port();

    p->sock.set_option(asio::socket_base::broadcast(true), ec);
    if (ec) log::Printf("[LOG Relay] SO_BROADCAST failed: %v", hw::ErrorText(ec));
    p->sock.set_option(asio::socket_base::reuse_address(true), ec);
    if (ec) log::Printf("[LOG Relay] SO_REUSEADDR failed: %v", hw::ErrorText(ec));

    p->source = opts.Targets ? opts.Targets : SystemTargets();
    // The handlers keep this plain pointer. It stays valid when p moves into the Discoverer,
    // because only ownership moves, not the object.
    Discoverer::impl* raw = p.get();
    raw->listen();
    raw->expireTimer.expires_after(discoveryPeriod);
    raw->waitExpire();
    raw->startQueries();
    // Started last: run() returns at once when nothing is pending, and until here no other thread
    // touches the state.
    raw->io = std::jthread([raw] { raw->ioc.run(); });
    return std::unique_ptr<Discoverer>(new Discoverer(std::move(p)));
}

}  // namespace hw::logrelay
