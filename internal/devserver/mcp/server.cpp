// The HTTP side of the development server: a loopback listener, one
// asynchronous session per connection, and a bounded pool of call threads
// (tool calls block on the game loop, the network thread never does).
#include "internal/devserver/mcp/server.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <condition_variable>
#include <functional>
#include <thread>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/syserror.hpp"
#include "internal/devserver/mcp/listen.hpp"

namespace hw::devmcp {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// After refusing an oversized request the rest of it is read and dropped for
// a moment, so the client sees the answer instead of a reset connection.
constexpr auto drainTimeout = std::chrono::seconds(3);
// The drain ends at this many bytes, at the timeout or when the client closes, whichever comes
// first.
constexpr size_t drainBytes = 8 * 1024 * 1024;

// A fixed set of threads running the calls; refuses work beyond its bound.
class callPool {
public:
    // n is both the number of threads and the bound on accepted jobs.
    explicit callPool(int n) : cap(static_cast<size_t>(n)) {
        for (int i = 0; i < n; ++i) threads.emplace_back([this](std::stop_token st) { run(st); });
    }
    ~callPool() { Close(); }
    bool TryPost(std::function<void()> job) {
        std::lock_guard l(mu);
        // Queued and running jobs count together, so with four threads the fifth job is refused
        // rather than left waiting behind a long call.
        if (closing || jobs.size() + busy >= cap) return false;
        jobs.push_back(std::move(job));
        cv.notify_one();
        return true;
    }
    // Jobs already accepted still run, because a thread leaves its loop only when the queue is
    // empty. A second call finds nothing left to join. It must not be called from a job, which
    // would make a thread wait for itself.
    void Close() {
        {
            std::lock_guard l(mu);
            closing = true;
        }
        cv.notify_all();
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }

private:
    void run(const std::stop_token&) {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock l(mu);
                cv.wait(l, [&] { return closing || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                // Raised under the same lock that takes the job off the queue, so TryPost cannot
                // see the job in neither count.
                ++busy;
            }
            // The lock is released by now; holding it through a call would block TryPost and with
            // it the network thread.
            job();
            std::lock_guard l(mu);
            --busy;
        }
    }
    size_t cap;
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::function<void()>> jobs;
    size_t busy = 0;
    bool closing = false;
    std::vector<std::jthread> threads;
};

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, hence the unsigned char
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// An Origin of a page on this machine: http(s)://127.0.0.1, localhost or
// [::1], any port.
bool loopbackOrigin(std::string_view o) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (o.size() < scheme.size() || !iequals(o.substr(0, scheme.size()), scheme)) continue;
        std::string_view rest = o.substr(scheme.size());
        for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
            if (rest.size() < host.size() || !iequals(rest.substr(0, host.size()), host)) continue;
            std::string_view port = rest.substr(host.size());
            if (port.empty()) return true;
            // A host that merely begins with an allowed name, such as localhostx, leaves a rest
            // that does not start with a colon and is passed over. A colon without digits is
            // refused too.
            if (port[0] != ':' || port.size() == 1) continue;
            if (std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
        }
    }
    return false;
}

}  // namespace

// A unity build includes this file in another, so GCC takes the file's own
// unnamed-namespace types for a header's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
struct Server::impl {
    impl(Bridge& b, Limits l) : limits(l), endpoint(b), acceptor(ioc), pool(l.CallsInFlight) {}

    Limits limits;
    // Declared before ioc, so it is destroyed after it: handlers still held by ioc can own
    // sessions, and their destructors lower this count.
    std::atomic<int> connections{0};
    // Handed to each Post call and cancelled by Close, so that running tool calls can be told to
    // end.
    Context root = Context::Background().WithCancel();
    Endpoint endpoint;
    // Must stay ahead of acceptor, which is built on it and has to be destroyed first.
    net::io_context ioc;
    tcp::acceptor acceptor;
    callPool pool;
    std::jthread ioThread;
    uint16_t port = 0;
    std::once_flag closed;

    void accept();
    // True when the request may reach the handler: its Host names this
    // listener and it carries no foreign Origin.
    bool trusted(const http::request_header<>& h) const {
        std::string_view host = sv(h[http::field::host]);
        std::string p = std::to_string(port);
        // The port is part of the comparison: with 7777, "localhost:7777" passes in either case of
        // letters and "localhost" alone does not. A missing Host reads as empty and is refused.
        if (!(host == "127.0.0.1:" + p || iequals(host, "localhost:" + p))) return false;
        auto origin = h.find(http::field::origin);
        // Clients other than browsers usually send no Origin, so its absence is accepted.
        return origin == h.end() || loopbackOrigin(sv(origin->value()));
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// One connection, as a chain of asynchronous steps: header, body, call, answer, then the next
// request. Each pending step holds a shared_ptr to the session, so it is destroyed when no step is
// left. The stream is used on the connection's strand; a pool thread works out the reply and posts
// it back there.
class session : public std::enable_shared_from_this<session> {
public:
    // Counting in the constructor and destructor keeps the number right however the connection
    // ends.
    session(Server::impl& srv, tcp::socket s) : srv(srv), stream(std::move(s)) { ++srv.connections; }
    ~session() { --srv.connections; }

    void Start() { readHeader(); }

private:
    void readHeader() {
        // A parser handles a single message, so each request needs a new one, and the limits have
        // to be set again.
        parser.emplace();
        parser->header_limit(static_cast<uint32_t>(srv.limits.HeaderBytes));
        parser->body_limit(srv.limits.BodyBytes);
        stream.expires_after(srv.limits.HeaderWait);
        http::async_read_header(stream, buffer, *parser, beast::bind_front_handler(&session::onHeader, shared_from_this()));
    }

    // A kept-alive connection waits for its next request as long as the
    // client keeps it: the header's time starts with its first byte. A
    // client reusing the connection after a pause would otherwise find it
    // closed under its request.
    void awaitNextRequest() {
        // Bytes of the next request may have been read along with the last one; waiting for more
        // could then wait forever.
        if (buffer.size() > 0) return readHeader();
        stream.expires_never();
        stream.async_read_some(buffer.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return self->shut();
            self->buffer.commit(n);
            self->readHeader();
        });
    }

    void onHeader(beast::error_code ec, size_t) {
        if (ec == http::error::header_limit) return refuse(http::status::payload_too_large, "request header too large\n");
        // The parser can report this while still in the header, when Content-Length already
        // exceeds the limit.
        if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, "request body too large\n");
        if (ec) return shut();
        stream.expires_never();
        const auto& h = parser->get();
        // Decided from the header alone, before the body is read.
        if (!srv.trusted(h)) return refuse(http::status::forbidden, "forbidden: not a loopback request\n");
        // A declared length is refused up front. A chunked body declares none, and runs into the
        // parser's limit in onBody instead.
        if (auto n = parser->content_length(); n && *n > srv.limits.BodyBytes)
            return refuse(http::status::payload_too_large, "request body too large\n");
        if (parser->is_done()) return onBody({}, 0);
        http::async_read(stream, buffer, *parser, beast::bind_front_handler(&session::onBody, shared_from_this()));
    }

    void onBody(beast::error_code ec, size_t) {
        if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, "request body too large\n");
        if (ec) return shut();
        req = parser->release();
        std::string_view target = sv(req.target());
        std::string_view path = target.substr(0, target.find('?'));
        // The slash keeps other names out: "/mcp" and "/mcp/x" match, "/mcpx" does not.
        if (path != "/mcp" && !path.starts_with("/mcp/")) return answer(http::status::not_found, "404 page not found\n", "text/plain; charset=utf-8");
        if (req.method() == http::verb::delete_) {
            bool known = srv.endpoint.EndSession(sv(req["Mcp-Session-Id"]));
            return answer(known ? http::status::ok : http::status::not_found, "", "text/plain; charset=utf-8");
        }
        if (req.method() != http::verb::post) {
            // Reset here because the Allow header has to survive; answer is then told not to clear
            // the response again.
            res = {};
            res.set(http::field::allow, "POST, DELETE");
            return answer(http::status::method_not_allowed, "method not allowed\n", "text/plain; charset=utf-8", false);
        }
        auto self = shared_from_this();
        // The captured self keeps the session alive during the call. req can be read from the pool
        // thread because no new request is read until the answer has been written.
        bool posted = srv.pool.TryPost([self] {
            auto reply = self->srv.endpoint.Post(self->srv.root, self->req.body(), sv(self->req["Mcp-Session-Id"]));
            // The stream must not be touched from a pool thread, so the reply goes back to the
            // connection's strand.
            net::post(self->stream.get_executor(), [self, r = std::move(reply)] { self->deliver(r); });
        });
        // A full pool is answered at once and the connection stays usable; otherwise deliver sends
        // the answer.
        if (!posted) answer(http::status::service_unavailable, "too many calls in flight\n", "text/plain; charset=utf-8");
    }

    void deliver(const Endpoint::Reply& r) {
        res = {};
        if (!r.SessionID.empty()) res.set("Mcp-Session-Id", r.SessionID);
        answer(static_cast<http::status>(r.Status), r.Body, r.Body.empty() ? "" : "application/json", false);
    }

    void answer(http::status st, std::string body, std::string_view type, bool fresh = true) {
        if (fresh) res = {};
        res.version(11);
        res.result(st);
        res.set(http::field::server, "halcyonwarde");
        if (!type.empty()) res.set(http::field::content_type, beast::string_view(type.data(), type.size()));
        res.keep_alive(req.keep_alive());
        res.body() = std::move(body);
        res.prepare_payload();
        // async_write refers to res until it completes, which is why the response is a member and
        // not a local.
        http::async_write(stream, res, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec || !self->res.keep_alive()) return self->shut();
            self->req = {};
            self->awaitNextRequest();
        });
    }

    // Answers and closes a request whose rest is not read.
    void refuse(http::status st, std::string body) {
        res = {};
        res.version(11);
        res.result(st);
        res.set(http::field::server, "halcyonwarde");
        res.set(http::field::content_type, "text/plain; charset=utf-8");
        // The unread rest would be taken for the next request if the connection were kept.
        res.keep_alive(false);
        res.body() = std::move(body);
        res.prepare_payload();
        http::async_write(stream, res, [self = shared_from_this()](beast::error_code, size_t) { self->drain(); });
    }

    void drain() {
        beast::error_code ec;
        // Closes the sending side only: the client sees the end of the answer while its remaining
        // bytes can still be read.
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Set once for the whole drain, not for each read, so a slow sender cannot extend it.
        stream.expires_after(drainTimeout);
        drainBuf.resize(64 * 1024);
        readDrain();
    }
    void readDrain() {
        stream.async_read_some(net::buffer(drainBuf), [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->drained += n;
            if (ec || self->drained >= drainBytes) return self->close();
            self->readDrain();
        });
    }

    void shut() {
        beast::error_code ec;
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        close();
    }
    void close() {
        // Errors are ignored, as the other side may already have closed the socket.
        beast::error_code ec;
        stream.socket().close(ec);
    }

    Server::impl& srv;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::request<http::string_body> req;
    http::response<http::string_body> res;
    std::vector<char> drainBuf;
    size_t drained = 0;
};

}  // namespace

void Server::impl::accept() {
    // Each connection gets its own strand, which the session uses for its stream.
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket s) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            // Beyond the limit the socket is closed without an answer. The count includes
            // connections that are idle between requests.
            if (connections.load() >= limits.Connections) {
                beast::error_code ignored;
                s.close(ignored);
            } else {
                std::make_shared<session>(*this, std::move(s))->Start();
            }
        }
        // Accepts again after a failed accept as well, so one bad connection does not stop the
        // listener.
        accept();
    });
}

Server::Server(std::unique_ptr<impl> p) : p(std::move(p)) {}
Server::~Server() { Close(); }
uint16_t Server::Port() const { return p->port; }
int Server::Connections() const { return p->connections.load(); }

// The order matters. Cancelling first lets calls end early, the pool is then waited for, and only
// after that is ioc stopped and its thread joined. Replies that have not been written when ioc
// stops are lost. It must not run on a pool or network thread, which would join itself. call_once
// makes the destructor's call harmless after an explicit one.
void Server::Close() {
    std::call_once(p->closed, [this] {
        p->root.Cancel();
        // The acceptor belongs to the network thread while that runs, so the close is posted to
        // it.
        net::post(p->ioc, [this] {
            beast::error_code ec;
            p->acceptor.close(ec);
        });
        p->pool.Close();
        p->ioc.stop();
        if (p->ioThread.joinable()) p->ioThread.join();
        // The stop can win the race with the posted close; a game started
        // again on this port must find it free once Close returns.
        beast::error_code ec;
        p->acceptor.close(ec);
    });
}

// bridge is kept by reference in the endpoint and must outlive the server. Port 0 lets the system
// choose a free port.
Result<std::unique_ptr<Server>> ServeLoopback(uint16_t port, Bridge& bridge, Limits limits) {
    auto p = std::make_unique<Server::impl>(bridge, limits);
    std::string addr = Sprintf("127.0.0.1:%d", port);
    beast::error_code ec;
    tcp::endpoint ep(net::ip::make_address_v4("127.0.0.1"), port);
    p->acceptor.open(ep.protocol(), ec);
    // The option has to be set between open and bind to have an effect on the bind. Each step is
    // skipped once one has failed, so ec keeps the first error.
    if (!ec) reuseListenAddress(p->acceptor, ec);
    if (!ec) p->acceptor.bind(ep, ec);
    if (!ec) p->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return Fail(Errorf("devmcp: listen %s: %w", addr, Error(hw::ErrorText(ec))));
    // Reads back the real port, which may have been chosen by the system; trusted compares the
    // Host header with it.
    p->port = p->acceptor.local_endpoint().port();
    // Started before the thread, because run returns at once when ioc has no work.
    p->accept();
    // The impl stays at the same heap address when its unique_ptr moves into the Server, so the
    // thread's raw pointer remains valid.
    auto* raw = p.get();
    p->ioThread = std::jthread([raw] { raw->ioc.run(); });
    return std::unique_ptr<Server>(new Server(std::move(p)));
}

Result<std::unique_ptr<Server>> Serve(std::string_view address, Bridge& bridge) {
    constexpr std::string_view host = "127.0.0.1:";
    std::string_view port = address.starts_with(host) ? address.substr(host.size()) : std::string_view{};
    unsigned n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (!address.starts_with(host))
        return Fail(Errorf("devmcp: listen %s: %w", address, Error("the server listens on 127.0.0.1 only")));
    // The whole text has to be a number: "7777x" stops short of the end and "70000" is out of
    // range. Port 0 is refused here, although ServeLoopback takes it.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
        return Fail(Errorf("devmcp: listen %s: %w", address,
                           Errorf("invalid port %q (want a decimal number 1-65535)", port)));
    return ServeLoopback(static_cast<uint16_t>(n), bridge);
}

}  // namespace hw::devmcp
