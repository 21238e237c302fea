/*
 * Connects to one host:port over UDP or TCP and writes bytes to it, using asynchronous Boost.Asio
 * calls that look synchronous to the caller. Dial and WriteSome each start an operation whose
 * handler sets a done flag, and run drives the object's own io_context on the calling thread until
 * that flag, the deadline or an interruption. Handlers therefore run only inside these calls.
 * WriteSome needs a successful Dial first, and Interrupt is final: its flag is never cleared, so
 * later dials and writes fail at once.
 */
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <atomic>
#include <charconv>
#include <optional>

#include "internal/core/format.hpp"
#include "internal/core/syserror.hpp"
#include "internal/diagnostics/logsink/remote.hpp"

namespace hw::logsink {
namespace asio = boost::asio;
using boost::system::error_code;
using asio::ip::tcp;
using asio::ip::udp;

namespace {

// An IPv6 host is kept without its brackets, the form make_address parses.
struct hostPort {
    std::string host, port;
};

// host:port or [v6]:port, as the relay target gives it.
Result<hostPort> splitHostPort(std::string_view addr) {
    auto missing = [&] { return Fail(Error(Sprintf("address %s: missing port in address", addr))); };
    if (!addr.empty() && addr.front() == '[') {
        size_t close = addr.find(']');
        if (close == std::string_view::npos) return Fail(Error(Sprintf("address %s: missing ']' in address", addr)));
        // For "[::1]:514" close is 4, so index 5 must be the colon; the host is the 3 characters
        // from index 1 and the port starts at index 6.
        if (close + 1 >= addr.size() || addr[close + 1] != ':') return missing();
        return hostPort{std::string(addr.substr(1, close - 1)), std::string(addr.substr(close + 2))};
    }
    size_t colon = addr.rfind(':');
    if (colon == std::string_view::npos) return missing();
    // A bare "::1:514" is refused because the end of the host is ambiguous; IPv6 needs the
    // brackets.
    if (addr.substr(0, colon).find(':') != std::string_view::npos) {
        return Fail(Error(Sprintf("address %s: too many colons in address", addr)));
    }
    return hostPort{std::string(addr.substr(0, colon)), std::string(addr.substr(colon + 1))};
}

Error closedConn() { return Error("use of closed network connection"); }
Error timedOut(std::string_view op, std::string_view network, std::string_view addr) {
    return Error(Sprintf("%s %s %s: i/o timeout", op, network, addr));
}

class netTransport final : public remoteTransport {
public:
    netTransport(std::string network, std::string address)
        : network(std::move(network)), address(std::move(address)), tcpSock(ioc), udpSock(ioc) {}

    bool Connected() const override { return connected; }

    Result<void> Dial(std::chrono::milliseconds timeout) override {
        if (interrupted.load()) return Fail(closedConn());
        auto hp = splitHostPort(address);
        if (!hp) return Fail(Wrap(hp.error(), "dial %s", network));
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        // Numeric hosts need no lookup; names are resolved within the time-out.
        std::vector<asio::ip::address> addrs;
        unsigned short port = 0;
        error_code ec;
        asio::ip::address literal = asio::ip::make_address(hp->host, ec);
        auto [end, perr] = std::from_chars(hp->port.data(), hp->port.data() + hp->port.size(), port);
        // The whole port text must be a number that fits 16 bits. "514x" stops early and "70000"
        // is out of range, so both go to the resolver instead of being cut short.
        bool numericPort = perr == std::errc() && end == hp->port.data() + hp->port.size() && !hp->port.empty();
        if (!ec && numericPort) {
            addrs.push_back(literal);
        } else {
            // The lookup state outlives a time-out: its completion may come later.
            struct lookup {
                bool done = false;
                error_code ec;
                std::vector<std::pair<asio::ip::address, unsigned short>> found;
            };
            auto st = std::make_shared<lookup>();
            tcp::resolver resolver(ioc);
            resolver.async_resolve(hp->host, hp->port, [st](const error_code& e, tcp::resolver::results_type res) {
                st->ec = e;
                for (const auto& r : res) st->found.emplace_back(r.endpoint().address(), r.endpoint().port());
                st->done = true;
            });
            run(deadline, [&] { return st->done; });
            // An interruption also leaves run with done unset, so it is reported as a time-out
            // too.
            if (!st->done) {
                resolver.cancel();
                return Fail(timedOut("dial", network, address));
            }
            if (st->ec) return Fail(Error(Sprintf("dial %s %s: %s", network, address, hw::ErrorText(st->ec))));
            // One query asks for one service, so the entries share a port and keeping the last one
            // is enough.
            for (const auto& [a, p] : st->found) {
                addrs.push_back(a);
                port = p;
            }
        }
        if (addrs.empty()) return Fail(Error(Sprintf("dial %s %s: no such host", network, address)));

        if (network == "udp") {
            // Only the first address is used for UDP. Connecting a datagram socket just fixes the
            // peer and sends nothing, so success does not show that anyone is listening.
            udpSock.open(addrs.front().is_v4() ? udp::v4() : udp::v6(), ec);
            if (!ec) udpSock.connect({addrs.front(), port}, ec);
            if (ec) {
                udpSock.close(ec);
                return Fail(Error(Sprintf("dial udp %s: %s", address, hw::ErrorText(ec))));
            }
            connected = true;
            return Ok();
        }
        std::vector<tcp::endpoint> eps;
        for (const auto& a : addrs) eps.emplace_back(a, port);
        bool done = false;
        error_code cec;
        // Tries the endpoints in turn under the one deadline. The handler writes to locals by
        // reference, so Dial must not return while it is pending; abandon sees to that after a
        // time-out.
        asio::async_connect(tcpSock, eps, [&](const error_code& e, const tcp::endpoint&) {
            cec = e;
            done = true;
        });
        run(deadline, [&] { return done; });
        if (!done) {
            abandon(done);
            return Fail(timedOut("dial", network, address));
        }
        if (cec) {
            tcpSock.close(ec);
            return Fail(Error(Sprintf("dial tcp %s: %s", address, hw::ErrorText(cec))));
        }
        connected = true;
        return Ok();
    }

    // Makes a single write and returns its count, which over TCP may be less than data.size(),
    // leaving the rest to the caller. A time-out closes the connection, while a reported write
    // error leaves it open until CloseConn.
    Result<size_t> WriteSome(std::span<const char> data, std::chrono::milliseconds deadlineIn) override {
        if (!connected || interrupted.load()) return Fail(closedConn());
        const auto deadline = std::chrono::steady_clock::now() + deadlineIn;
        bool done = false;
        error_code wec;
        size_t written = 0;
        auto handler = [&](const error_code& e, size_t n) {
            wec = e;
            written = n;
            done = true;
        };
        if (network == "udp") {
            udpSock.async_send(asio::buffer(data.data(), data.size()), handler);
        } else {
            tcpSock.async_write_some(asio::buffer(data.data(), data.size()), handler);
        }
        run(deadline, [&] { return done; });
        if (!done) {
            abandon(done);
            return Fail(timedOut("write", network, address));
        }
        if (wec) return Fail(Error(Sprintf("write %s %s: %s", network, address, hw::ErrorText(wec))));
        return written;
    }

    // Can be called repeatedly or before any Dial: only open sockets are closed, and the
    // error_code overloads do not throw.
    void CloseConn() override {
        error_code ec;
        if (tcpSock.is_open()) tcpSock.close(ec);
        if (udpSock.is_open()) udpSock.close(ec);
        connected = false;
    }

    void Interrupt() override {
        // The flag is set before the stop, so a run loop woken by the stop finds it and ends
        // instead of restarting the context.
        interrupted.store(true);
        ioc.stop();
    }

private:
    // Runs the context until done() or the deadline or an interruption.
    template <class Done>
    void run(std::chrono::steady_clock::time_point deadline, Done done) {
        while (!done() && !interrupted.load()) {
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return;
            // A context that ran out of work or was stopped runs nothing more until restarted. One
            // handler runs per turn, so done is checked again after each.
            ioc.restart();
            ioc.run_one_for(deadline - now);
        }
    }

    // Gives up an operation in progress: closing the socket completes it
    // with an abort, which is run off at once.
    void abandon(bool& done) {
        CloseConn();
        // Waits for the aborted handler because it refers to the caller's locals. The interrupted
        // flag is not consulted, so this also works after Interrupt; a turn that runs nothing
        // within 50 ms ends the loop.
        for (int i = 0; i < 64 && !done; ++i) {
            ioc.restart();
            if (ioc.run_one_for(std::chrono::milliseconds(50)) == 0) break;
        }
    }

    std::string network;
    std::string address;
    // Declared before the sockets so that it is constructed before them and destroyed after them.
    asio::io_context ioc;
    tcp::socket tcpSock;
    udp::socket udpSock;
    bool connected = false;
    std::atomic<bool> interrupted{false};
};

}  // namespace

std::unique_ptr<remoteTransport> newNetTransport(std::string network, std::string address) {
    return std::make_unique<netTransport>(std::move(network), std::move(address));
}

}  // namespace hw::logsink
