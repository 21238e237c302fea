#include "internal/game/watchdog.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <istream>
#include <string>
#include <thread>
#include <utility>

#include "internal/core/format.hpp"
#include "internal/core/syserror.hpp"

namespace hw::game {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::string_view pprofPrefix = "/debug/pprof/";
// A request line and headers larger than this are not a browser's.
constexpr size_t maxRequestBytes = 8192;

// The index of the profiling pages. This run time keeps no profiles of its
// own, so the index lists none.
constexpr std::string_view pprofIndex =
    "<html><head><title>/debug/pprof/</title></head><body>\n"
    "/debug/pprof/<br>\n<br>\nNo profiles are collected by this build.\n</body></html>\n";

std::string response(std::string_view status, std::string_view type, std::string_view body) {
    return Sprintf("HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s", status,
                   type, int64_t(body.size()), body);
}

// One request on the connection, answered and closed; a broken or
// oversized request is dropped.
void answer(tcp::socket& sock) {
    boost::system::error_code ec;
    net::streambuf in(maxRequestBytes);
    net::read_until(sock, in, "\r\n\r\n", ec);
    if (ec) return;
    std::istream lines(&in);
    std::string method, target;
    lines >> method >> target;
    std::string out;
    if (method != "GET" && method != "HEAD")
        out = response("405 Method Not Allowed", "text/plain; charset=utf-8", "method not allowed\n");
    else if (target == pprofPrefix || target == "/debug/pprof")
        out = response("200 OK", "text/html; charset=utf-8", pprofIndex);
    else
        out = response("404 Not Found", "text/plain; charset=utf-8", "404 page not found\n");
    if (method == "HEAD") out.resize(out.find("\r\n\r\n") + 4);
    net::write(sock, net::buffer(out), ec);
    sock.shutdown(tcp::socket::shutdown_both, ec);
}

}  // namespace

Error ServePprofPages(std::string_view address) {
    // Only the loopback host is served.
    const size_t colon = address.rfind(':');
    const std::string_view host = colon == std::string_view::npos ? address : address.substr(0, colon);
    if (host != "localhost" && host != "127.0.0.1") return Error(Sprintf("listen tcp %s: not a loopback address", address));
    int64_t port = 0;
    for (char c : address.substr(colon + 1)) {
        if (c < '0' || c > '9' || port > 65535) return Error(Sprintf("listen tcp %s: invalid port", address));
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return Error(Sprintf("listen tcp %s: invalid port", address));
    net::io_context ioc;
    tcp::acceptor acceptor(ioc);
    const tcp::endpoint ep(net::ip::make_address_v4("127.0.0.1"), uint16_t(port));
    boost::system::error_code ec;
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return Error(Sprintf("listen tcp %s: %s", address, ErrorText(ec)));
    for (;;) {
        tcp::socket sock(ioc);
        acceptor.accept(sock, ec);
        if (ec == net::error::operation_aborted || ec == net::error::bad_descriptor)
            return Error(Sprintf("accept tcp %s: %s", address, ErrorText(ec)));
        if (ec) continue;  // one failed connection ends nothing
        answer(sock);
    }
}

bool StartPprofIfEnabled(const EnvLookup& env, PprofServe serve) {
    if (env("HALCYONWARDE_PPROF") != "1") return false;
    // The task serves for the rest of the run; nothing waits for it.
    std::thread([serve = std::move(serve)] {
        log::Printf("[PPROF] Starting pprof server at http://localhost:6060%s", pprofPrefix);
        const Error e = serve("localhost:6060");
        log::Printf("[PPROF] Server error: %v", e);
    }).detach();
    return true;
}

}  // namespace hw::game
