// The guest's WebSocket endpoint on Boost.Beast, sharing the host's link
// engine; dials and handshakes run on the client's thread, the caller waits.
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/client.hpp"

#include <boost/beast/http.hpp>

#include <charconv>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/syserror.hpp"
#include "internal/multiplayer/admission.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/linkio.hpp"
#include "internal/multiplayer/server.hpp"

namespace hw::multiplayer {

namespace http = beast::http;
using namespace std::chrono_literals;

namespace {

constexpr auto dialTimeout = 45s;

// A refused handshake in words a player can act on: the lobby shows it
// after "Connection failed: ".
std::string refusalText(unsigned status) {
    switch (status) {
        case 401: return "the host refused the join code (a wrong code, or its match has already begun)";
        case 429: return "too many wrong join codes; wait a moment and try again";
        case 409: return "the host's room is full";
        case 403: return "the host refused this connection";
        case 503: return "the host's session is unavailable";
        default: return Sprintf("the host refused the connection (status %d)", status);
    }
}
constexpr auto startReadDeadline = 8s;
constexpr auto playReadDeadline = 30s;
constexpr auto commitWait = 8s;
constexpr size_t clientReadLimit = 8388608;

std::string urlEscape(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%', out += hex[c >> 4], out += hex[c & 15];
        }
    }
    return out;
}

bool isTicket(std::string_view t) {
    return t.size() == 64 && t.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// Presence goes only through SendPresence.
bool guestOutboundAllows(LobbyMatchKind kind, MsgType t) {
    return guestToHostKindAllows(kind, t) && t != MsgType::DuetPresence;
}

constexpr ErrorCode lookupTimedOut{"host name lookup timed out"};

}  // namespace

Result<std::vector<std::string>> systemHostLookup(const std::string& host) {
    net::io_context io;
    tcp::resolver resolver(io);
    beast::error_code ec;
    const auto found = resolver.resolve(host, "0", tcp::resolver::numeric_service, ec);
    if (ec) return Fail(Error(hw::ErrorText(ec)));
    std::vector<std::string> out;
    for (const auto& e : found) out.push_back(e.endpoint().address().to_string());
    return out;
}

Result<std::pair<std::string, uint64_t>> resumeCredential(const handshakeMetadata* res, uint64_t previousEpoch) {
    if (res == nullptr) return Fail(Error("multiplayer host did not return handshake metadata"));
    const std::string ticket = res->ticket.value_or("");
    const std::string epochText = res->epoch.value_or("");
    uint64_t epoch = 0;
    const auto [end, ec] = std::from_chars(epochText.data(), epochText.data() + epochText.size(), epoch);
    if (!isTicket(ticket) || epochText.empty() || ec != std::errc() || end != epochText.data() + epochText.size() ||
        epoch <= previousEpoch)
        return Fail(Error("multiplayer host returned an invalid resume credential"));
    return std::pair{ticket, epoch};
}

struct Client::Impl : linkEngine {
    Impl(std::string hash, HostLookup lookup)
        : linkEngine("[MP Client] ", false), contentHash(std::move(hash)), lookup(std::move(lookup)) {}

    std::shared_ptr<Impl> me() { return std::static_pointer_cast<Impl>(shared_from_this()); }

    std::string contentHash;
    HostLookup lookup;
    // This build is versus-ready: a versus game start is checked against its contract.
    GameStartRules rules{contentHash, LocalVersusLobbyContract()};
    std::jthread thread;
    std::mutex reconnectMu, sendMu;
    mutable std::mutex mu;
    std::shared_ptr<link> conn;
    // The last link's end, which Close waits for once its tasks are told to stop.
    std::optional<LinkDone> lastDone;
    bool closed = false;
    std::string address, ticket;
    uint64_t epoch = 0;
    LobbyMatchKind kind;
    bool bound = false;
    bool hasGate = false;      // made by a reconnect
    bool gatePending = false;  // and open once CommitFullSync matched
    std::shared_ptr<net::steady_timer> gateTimer;
    // A host-name lookup on a thread of its own, which a dial waits on no longer
    // than it may. A system lookup cannot be cut short: one the dial gave up on
    // finishes alone, holding only this call, never the client (which may be gone).
    struct lookupCall : std::enable_shared_from_this<lookupCall> {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        Result<std::vector<std::string>> found = Fail(Error("no answer"));

        void abandon() {
            {
                std::lock_guard l(m);
                abandoned = true;
            }
            cv.notify_all();
        }
        bool wasAbandoned() {
            std::lock_guard l(m);
            return abandoned;
        }

        // The addresses, or why there are none: abandoned, past the deadline
        // (lookupTimedOut), or the lookup's own failure.
        Result<std::vector<std::string>> run(const HostLookup& lookup, const std::string& host,
                                             std::chrono::steady_clock::time_point deadline) {
            {
                std::lock_guard l(m);
                if (abandoned) return Fail(Error("operation was canceled"));
            }
            auto self = shared_from_this();
            try {
                // Detached: nothing can stop a system lookup, and waiting for it is
                // what this call avoids; it ends when the system's lookup returns.
                std::thread([self, lookup, host] {
                    Result<std::vector<std::string>> r = Fail(Error("no answer"));
                    try {
                        r = lookup(host);
                    } catch (const std::exception& e) {
                        r = Fail(Error(e.what()));
                    }
                    {
                        std::lock_guard l(self->m);
                        self->found = std::move(r);
                        self->done = true;
                    }
                    self->cv.notify_all();
                }).detach();
            } catch (const std::system_error& e) {
                return Fail(Errorf("multiplayer: look up %q: %v", host, e.what()));
            }
            std::unique_lock l(m);
            if (!cv.wait_until(l, deadline, [&] { return done || abandoned; })) return Fail(Error(lookupTimedOut));
            if (abandoned) return Fail(Error("operation was canceled"));
            return found;
        }
    };

    // A dial in progress: its name lookup and stream, and whether it was
    // aborted. `aborted` is touched only on the stream's strand.
    struct dialAbort {
        std::shared_ptr<websocket::stream<beast::tcp_stream>> ws;
        std::shared_ptr<lookupCall> lookup;
        bool aborted = false;
        void operator()() {
            aborted = true;
            lookup->abandon();
            // Closed, not only cancelled: a cancel reaches only the operation
            // pending now, and the handshake's next step would wait out the
            // dial's 45 s (Close waiting with it).
            beast::error_code ignored;
            beast::get_lowest_layer(*ws).socket().close(ignored);
        }
    };
    // The dial Close aborts, in its name lookup, connect or handshake.
    std::weak_ptr<dialAbort> pendingDial;

    bool closing() override {
        std::lock_guard l(mu);
        return closed;
    }

    void onLinkEnded(const std::shared_ptr<link>& lk) override {
        std::lock_guard l(mu);
        if (conn == lk) conn = nullptr;
    }

    struct dialResult {
        std::shared_ptr<link> lk;
        std::string ticket;
        uint64_t epoch = 0;
    };

    // Dials and handshakes on the network thread; the caller waits.
    // A resume dial sends the held ticket and epoch; a join sends neither.
    Result<dialResult> dial(const std::string& addr, const std::string& code, uint64_t previousEpoch, bool resume,
                            std::chrono::milliseconds limit = dialTimeout, std::stop_token cancel = {}) {
        // The address as typed: a host name, an IPv4 address or a bracketed IPv6 one, then ":port".
        const size_t colon = addr.rfind(':');
        if (colon == std::string::npos) return Fail(Errorf("multiplayer: bad host address %q", addr));
        std::string host = addr.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        int port = 0;
        const auto [portEnd, portErr] = std::from_chars(addr.data() + colon + 1, addr.data() + addr.size(), port);
        if (host.empty() || portErr != std::errc() || portEnd != addr.data() + addr.size() || port <= 0 || port > 65535)
            return Fail(Errorf("multiplayer: bad host address %q", addr));
        std::string target = "/ws?";
        if (!code.empty()) target += "code=" + urlEscape(code) + "&";
        target += "content=" + urlEscape(contentHash) + "&v=" + std::to_string(ProtocolVersion);

        auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(net::make_strand(ioc));
        auto res = std::make_shared<websocket::response_type>();
        res->result(0u);  // a response starts at 200: a dial that got none must not read as one
        std::promise<beast::error_code> done;
        auto fut = done.get_future();
        std::string resumeTicket;
        uint64_t resumeEpoch = 0;
        auto abort = std::make_shared<dialAbort>(dialAbort{ws, std::make_shared<lookupCall>()});
        {
            std::lock_guard l(mu);
            if (closed || cancel.stop_requested()) return Fail(Error("operation was canceled"));
            if (resume) resumeTicket = ticket, resumeEpoch = epoch;
            pendingDial = abort;
        }
        // A stop asked of the dial ends it now rather than at its time-out, as Close does.
        std::stop_callback cancelDial(cancel, [abort] {
            abort->lookup->abandon();
            net::post(abort->ws->get_executor(), [abort] { (*abort)(); });
        });
        // The handshake time-out covers the whole dial, the name's lookup too.
        const auto deadline = std::chrono::steady_clock::now() + std::min<std::chrono::milliseconds>(limit, dialTimeout);
        beast::error_code err;
        std::optional<Error> lookupErr;
        bool abandoned = false;
        std::vector<tcp::endpoint> endpoints;
        beast::error_code notIP;
        const auto ip = net::ip::make_address(host, notIP);
        if (!notIP) {
            endpoints.emplace_back(ip, static_cast<unsigned short>(port));
        } else {
            auto found = abort->lookup->run(lookup, host, deadline);
            if (!found) {
                abandoned = abort->lookup->wasAbandoned();
                if (abandoned) err = net::error::operation_aborted;
                else if (found.error().Code() == &lookupTimedOut) err = beast::error::timeout;
                else lookupErr = std::move(found.error());
            } else {
                for (const auto& a : *found) {
                    beast::error_code bad;
                    const auto addrIP = net::ip::make_address(a, bad);
                    if (!bad) endpoints.emplace_back(addrIP, static_cast<unsigned short>(port));
                }
                if (endpoints.empty()) err = net::error::host_not_found;
            }
        }
        auto connected = [ws, res, &done, addr, target, resumeTicket, resumeEpoch, resume, abort](
                             beast::error_code ec, const tcp::endpoint&) {
                if (ec || abort->aborted) return done.set_value(ec ? ec : net::error::operation_aborted);
                beast::error_code nd;
                beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true), nd);
                if (resume) {
                    ws->set_option(websocket::stream_base::decorator([=](websocket::request_type& req) {
                        req.set("X-Halcyonwarde-Resume", resumeTicket);
                        req.set("X-Halcyonwarde-Epoch", std::to_string(resumeEpoch));
                    }));
                }
                ws->async_handshake(*res, addr, target, [&done](beast::error_code ec) { done.set_value(ec); });
            };
        if (!err && !lookupErr) {
            beast::get_lowest_layer(*ws).expires_at(deadline);
            net::post(ws->get_executor(), [ws, endpoints, &done, connected, abort] {
                // An abort that came during the lookup ends the dial here.
                if (abort->aborted) return done.set_value(net::error::operation_aborted);
                beast::get_lowest_layer(*ws).async_connect(endpoints, connected);
            });
            err = fut.get();
        }
        {
            std::lock_guard l(mu);
            pendingDial.reset();
        }
        // A cancel Close posted before the reset runs first on the strand,
        // while the stream is still ours to cancel.
        std::promise<void> drained;
        net::post(ws->get_executor(), [&drained] { drained.set_value(); });
        drained.get_future().wait();
        if (lookupErr) return Fail(std::move(*lookupErr));
        if (err) {
            ws->next_layer().close();
            if (abandoned || abort->aborted || cancel.stop_requested()) return Fail(Error("operation was canceled"));
            const unsigned st = res->result_int();
            if (st == 426) {
                const auto h = res->find("X-Halcyonwarde-Protocol");
                return Fail(Errorf("incompatible multiplayer protocol (host %s, client %d)",
                                   h == res->end() ? std::string("unknown") : std::string(h->value()), ProtocolVersion));
            }
            if (st == 412) {
                const auto h = res->find("X-Halcyonwarde-Content");
                return Fail(Errorf("incompatible multiplayer content (host %s, client %s)",
                                   h == res->end() ? std::string("unknown") : std::string(h->value()), contentHash));
            }
            if (st != 0) return Fail(Error(refusalText(st)));
            return Fail(Error(hw::ErrorText(err)));  // no answer: the dial's own error
        }
        dialResult out;
        handshakeMetadata meta;
        if (const auto t = res->find("X-Halcyonwarde-Resume"); t != res->end()) meta.ticket = std::string(t->value());
        if (const auto e = res->find("X-Halcyonwarde-Epoch"); e != res->end()) meta.epoch = std::string(e->value());
        // A handshake that read no answer has a status of 0 still.
        auto cred = resumeCredential(res->result_int() == 0 ? nullptr : &meta, previousEpoch);
        if (!cred) {
            ws->next_layer().close();
            return Fail(std::move(cred.error()));
        }
        out.ticket = std::move(cred->first), out.epoch = cred->second;
        beast::get_lowest_layer(*ws).expires_never();
        websocket::stream_base::timeout to{};
        to.handshake_timeout = dialTimeout;
        to.idle_timeout = websocket::stream_base::none();
        to.keep_alive_pings = false;
        ws->set_option(to);
        ws->read_message_max(clientReadLimit);
        out.lk = std::make_shared<link>(std::move(*ws), ioc);
        return out;
    }

    void startLink(const std::shared_ptr<link>& lk, uint8_t phase) {
        net::post(ioc, [self = me(), lk, phase] {
            self->watchPongs(lk);
            self->read(lk, phase);
            self->schedulePing(lk);
            self->kick(lk);
        });
    }

    void read(const std::shared_ptr<link>& lk, uint8_t phase) {
        armReadDeadline(lk, phase == 2 ? playReadDeadline : startReadDeadline);
        lk->ws.async_read(lk->readBuf, [self = me(), lk, phase](beast::error_code ec, size_t n) {
            self->guardRead(lk, [&] {
                self->stopReadDeadline(lk);
                if (lk->ended) return;
                if (ec) return self->endLinkOnReadError(lk, Sprintf("read error: %v", hw::ErrorText(ec)));
                serverInbound in{phase, {}, false};
                {
                    std::lock_guard l(self->mu);
                    in.kind = self->kind, in.bound = self->bound;
                }
                const auto data = lk->readBuf.data();
                std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data.data()),
                                           static_cast<const uint8_t*>(data.data()) + data.size());
                lk->readBuf.consume(lk->readBuf.size());
                if (lk->ws.got_binary()) {
                    if (n < 1 || n > MaxStateFrameBytes || phase != 2 || !in.bound || !in.kind.Valid()) {
                        return self->endLink(lk, Sprintf("rejected binary state frame size=%d phase=%d family=%s bound=%v",
                                                         n, phase, in.kind.String(), in.bound));
                    }
                    self->stateCh.PutLatest(Message{MsgType::State, 0, std::move(bytes)});
                    return self->read(lk, phase);
                }
                auto m = decodeMessageEnvelope(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
                if (!m) return self->endLink(lk, Sprintf("rejected message envelope: %v", m.error()));
                auto out = validateServerInbound(*m, in, self->rules);
                if (!out) {
                    return self->endLink(lk, Sprintf("rejected inbound message type=%d: %v", uint8_t(m->Type), out.error()));
                }
                if (out->kind != in.kind || out->bound != in.bound) {
                    bool stale = false;
                    {
                        std::lock_guard l(self->mu);
                        stale = self->conn != lk || (self->bound && self->kind != out->kind);
                        if (!stale) self->kind = out->kind, self->bound = out->bound;
                    }
                    // The link's end takes the client's lock itself.
                    if (stale) return self->endLink(lk, "");
                }
                const bool ready = m->Type == MsgType::FullSyncReady;
                if (m->Type == MsgType::DuetPresence) {
                    self->presenceRecvCh.PutLatest(std::move(*m));
                } else if (!self->recvCh.PushWait(std::move(*m), enqueueWait, [&] { return lk->ended || self->closing(); })) {
                    return self->endLink(lk, "");
                }
                if (ready) return self->awaitCommit(lk);
                self->read(lk, out->phase);
            });
        });
    }

    // After message 13 the reader waits for CommitFullSync, then plays on.
    void awaitCommit(const std::shared_ptr<link>& lk) {
        std::lock_guard l(mu);
        if (!hasGate) {
            net::post(ioc, [self = me(), lk] { self->endLink(lk, ""); });
            return;
        }
        if (!gatePending) {  // committed already
            net::post(ioc, [self = me(), lk] { self->read(lk, 2); });
            return;
        }
        gateTimer = std::make_shared<net::steady_timer>(ioc, commitWait);
        gateTimer->async_wait([self = me(), lk, timer = gateTimer](beast::error_code ec) {
            if (lk->ended) return;
            if (ec == net::error::operation_aborted) return self->read(lk, 2);  // the gate opened
            self->endLink(lk, "reconnect-ready commit timed out");
        });
    }

    bool admitOutbound(const Message& m, bool log) {
        std::lock_guard l(mu);
        if (bound && !guestOutboundAllows(kind, m.Type)) {
            if (log && conn) log::Printf("[MP Client] rejected outbound message type=%d for %s gameplay", uint8_t(m.Type), kind.String());
            return false;
        }
        if (gatePending && !clientRecoveryOutboundAllowed(kind, bound, m.Type)) {
            if (log && conn) log::Printf("[MP Client] rejected outbound message type=%d before full sync commit", uint8_t(m.Type));
            return false;
        }
        return true;
    }

    std::shared_ptr<link> current() {
        std::lock_guard l(mu);
        return conn;
    }

    bool send(const Message& m, bool wait) {
        std::unique_lock s(sendMu);
        auto lk = current();
        if (!admitOutbound(m, wait)) {
            if (lk) net::post(ioc, [self = me(), lk] { self->endLink(lk, ""); });
            return false;
        }
        if (!lk || lk->ended) return false;
        const bool ok = wait ? sendCh.PushWait(m, enqueueWait, [&] { return lk->ended.load() || closing(); })
                             : sendCh.TryPush(m);
        if (!ok) {
            net::post(ioc, [self = me(), lk] { self->endLink(lk, ""); });
            return false;
        }
        wake(lk);
        return true;
    }

    // Makes a dialled link current and starts its tasks: a fresh join in
    // phase 0 with the kind unbound, a reconnect in phase 1 behind a gate.
    Result<void> install(const dialResult& d, const std::string& addr, bool reconnect) {
        {
            std::lock_guard l(mu);
            if (closed) {
                beast::error_code ignored;
                beast::get_lowest_layer(d.lk->ws).socket().close(ignored);
                return Fail(Error("operation was canceled"));
            }
            conn = d.lk;
            lastDone = d.lk->done;
            address = addr, ticket = d.ticket, epoch = d.epoch;
            hasGate = reconnect, gatePending = reconnect;
            gateTimer.reset();
            if (!reconnect) bound = false, kind = {};
        }
        log::Printf(reconnect ? "[MP Client] reconnected to %s" : "[MP Client] connected to %s", addr);
        startLink(d.lk, reconnect ? 1 : 0);
        return Ok();
    }

    // No limit: a context that never ends.
    Result<void> reconnect(std::optional<std::chrono::milliseconds> limit, const std::string& addr,
                           std::stop_token cancel);

    // Ends the current link and waits until its clean-up ran.
    void dropCurrent() {
        auto lk = current();
        if (!lk) return;
        std::promise<void> done;
        net::post(ioc, [self = me(), lk, &done] {
            self->endLink(lk, "");
            done.set_value();
        });
        done.get_future().wait();
    }
};

Client::Client() : Client(ContentTableHash()) {}

Client::Client(std::string contentHash) : Client(std::move(contentHash), systemHostLookup) {}

Client::Client(std::string contentHash, HostLookup lookup)
    : p(std::make_shared<Impl>(std::move(contentHash), std::move(lookup))) {
    p->thread = std::jthread([impl = p] {
        try {
            impl->ioc.run();
        } catch (const std::exception& e) {
            log::Printf("[MP Client] network thread panic: %v", e.what());
        }
    });
}

Client::~Client() {
    Close();
    // With the link ended and the gate's timer cancelled, every handler has
    // let go of the client and the thread's run returns by itself.
    net::post(p->ioc, [impl = p] {
        if (impl->gateTimer) impl->gateTimer->cancel();
        impl->work.reset();
    });
    if (p->thread.joinable()) p->thread.join();
}

Result<void> Client::ConnectWithJoinCode(const std::string& address, const std::string& code) {
    std::lock_guard r(p->reconnectMu);
    std::lock_guard s(p->sendMu);
    auto d = p->dial(address, code, 0, false);
    if (!d) return Fail(std::move(d.error()));
    return p->install(*d, address, false);
}

Result<void> Client::Connect(const std::string& address) { return ConnectWithJoinCode(address, ""); }

Result<void> Client::Reconnect(const std::string& address, std::stop_token cancel) {
    return p->reconnect(std::nullopt, address, std::move(cancel));
}

Result<void> Client::ReconnectContext(std::chrono::milliseconds limit, const std::string& address,
                                      std::stop_token cancel) {
    return p->reconnect(limit, address, std::move(cancel));
}

Result<void> Client::Impl::reconnect(std::optional<std::chrono::milliseconds> limit, const std::string& addr,
                                     std::stop_token cancel) {
    // Senders first: one in progress ends before the link is dropped.
    std::lock_guard r(reconnectMu);
    std::lock_guard s(sendMu);
    const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds::zero());
    if (limit && *limit <= std::chrono::milliseconds::zero()) return Fail(Error("context deadline exceeded"));
    if (closing() || cancel.stop_requested()) return Fail(Error("operation was canceled"));
    dropCurrent();
    clearQueues();
    uint64_t held = 0;
    {
        std::lock_guard l(mu);
        if (ticket.empty() || epoch == 0) {
            return Fail(Error("multiplayer reconnect unavailable: missing resume credential"));
        }
        held = epoch;
    }
    // Without a limit only the dial's own handshake time-out, Close and a stop end it.
    auto d = dial(addr, "", held, true, limit.value_or(dialTimeout), cancel);
    if (!d) return Fail(std::move(d.error()));
    // The time limit may have run out while the dial finished.
    const bool expired = limit && std::chrono::steady_clock::now() >= deadline;
    if (expired || cancel.stop_requested()) {
        beast::error_code ignored;
        beast::get_lowest_layer(d->lk->ws).socket().close(ignored);
        return Fail(Error(expired ? "context deadline exceeded" : "operation was canceled"));
    }
    return install(*d, addr, true);
}

void Client::Close() {
    std::shared_ptr<Impl::dialAbort> dialing;
    std::shared_ptr<link> lk;
    {
        std::lock_guard l(p->mu);
        if (!p->closed) {
            p->closed = true;
            dialing = p->pendingDial.lock();
        }
        lk = std::exchange(p->conn, nullptr);
    }
    // A dial in progress ends now rather than at its time-out, in its lookup,
    // connect or handshake; the stream's own strand runs the abort, and a
    // lookup is let go at once, whatever that thread is doing.
    if (dialing) {
        dialing->lookup->abandon();
        net::post(dialing->ws->get_executor(), [dialing] { (*dialing)(); });
    }
    if (lk) net::post(p->ioc, [impl = p, lk] { impl->endLink(lk, ""); });
    // Every call, not only the first, returns with the link's tasks over and
    // the queues empty.
    std::lock_guard r(p->reconnectMu);
    { std::lock_guard s(p->sendMu); }  // a send in progress ends first
    std::optional<LinkDone> last;
    {
        std::lock_guard l(p->mu);
        last = p->lastDone;
    }
    if (last) last->wait();
    std::lock_guard s(p->sendMu);
    p->clearQueues();
}

bool Client::Connected() const {
    std::lock_guard l(p->mu);
    return p->conn != nullptr;
}

BoundedQueue<Message>& Client::Recv() { return p->recvCh; }
BoundedQueue<Message>& Client::RecvPresence() { return p->presenceRecvCh; }
BoundedQueue<Message>* Client::RecvState() { return &p->stateCh; }

void Client::Send(const Message& m) {
    if (m.Type == MsgType::DuetPresence) return SendPresence(m);
    p->send(m, true);
}

bool Client::TrySend(const Message& m) {
    if (m.Type == MsgType::DuetPresence) {
        SendPresence(m);
        return true;
    }
    if (p->closing()) return false;
    return p->send(m, false);
}

void Client::SendPresence(const Message& m) {
    if (m.Type != MsgType::DuetPresence || !DecodeCoopPresence(payloadText(m))) return;
    std::shared_ptr<link> lk;
    {
        std::lock_guard s(p->sendMu);
        std::lock_guard l(p->mu);
        if (p->closed || !p->conn || p->conn->ended || !p->bound || p->kind.value != LobbyMatchKind::Duet ||
            p->gatePending) {
            return;
        }
        p->presenceSendCh.PutLatest(m);
        lk = p->conn;
    }
    p->wake(lk);
}

Result<void> Client::SendImmediate(const Message& m) {
    if (m.Type != MsgType::Leave) return Fail(Error("multiplayer client immediate send is terminal-only"));
    // The write too under sendMu: no send slips in while the leave goes out.
    std::lock_guard s(p->sendMu);
    std::shared_ptr<link> lk;
    {
        std::lock_guard l(p->mu);
        if (p->closed || !p->conn) return Fail(Error("multiplayer client is disconnected"));
        if (p->conn->ended) return Fail(Error("multiplayer client generation is closed"));
        lk = p->conn;
    }
    return p->writeImmediate(lk, m);
}

std::string Client::ServerAddr() const {
    std::lock_guard l(p->mu);
    return p->address;
}

uint64_t Client::SessionEpoch() const {
    std::lock_guard l(p->mu);
    return p->epoch;
}

bool Client::AwaitingFullSync() const {
    std::lock_guard l(p->mu);
    return p->hasGate && p->gatePending;
}

bool Client::CommitFullSync(uint64_t epoch) {
    std::lock_guard l(p->mu);
    if (p->closed || !p->conn || !p->hasGate || epoch == 0 || epoch != p->epoch) return false;
    if (!p->gatePending) return true;
    p->gatePending = false;
    if (p->gateTimer) {
        auto t = p->gateTimer;
        net::post(p->ioc, [t] { t->cancel(); });
    }
    return true;
}

}  // namespace hw::multiplayer
