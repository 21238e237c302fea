// The host's WebSocket endpoint on Boost.Beast. One thread runs the
// listener, the upgrade handler and both link tasks as asynchronous
// operations; senders on other threads only touch queues and post a wake-up.
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/server.hpp"

#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <future>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/syserror.hpp"
#include "internal/multiplayer/admission.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/linkio.hpp"
#include "internal/multiplayer/random.hpp"

namespace hw::multiplayer {

namespace http = beast::http;
using namespace std::chrono_literals;

namespace {

constexpr auto handshakeTimeout = 8s;
constexpr auto freshReadDeadline = 8s;
constexpr auto readDeadline = 30s;
constexpr size_t readLimit = 131072;
constexpr size_t headerLimit = 16384;

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The first value of a query key, or empty.
std::string queryValue(std::string_view target, std::string_view key) {
    const size_t q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        if (unescape(pair.substr(0, eq)) == key) {
            return eq == std::string_view::npos ? std::string() : unescape(pair.substr(eq + 1));
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return {};
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

bool allowOrigin(const std::optional<std::string_view>& origin, std::string_view host) {
    if (!origin) return true;
    std::string_view o = *origin;
    for (unsigned char c : o) {
        if (c <= ' ' || c == 0x7f) return false;  // not a URL
    }
    std::string_view authority;
    if (const size_t scheme = o.find("://"); scheme != std::string_view::npos) {
        // A URL's scheme is a letter, then letters, digits, "+", "-" or ".".
        const std::string_view name = o.substr(0, scheme);
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
        for (unsigned char c : name) {
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
        }
        authority = o.substr(scheme + 3);
        authority = authority.substr(0, authority.find_first_of("/?#"));
        if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
        // Its port, when it names one, is a number.
        const size_t close = authority.rfind(']');
        if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos &&
                                                     (close == std::string_view::npos || colon > close)) {
            for (unsigned char c : authority.substr(colon + 1)) {
                if (!std::isdigit(c)) return false;
            }
        }
    }
    const auto cut = [](std::string_view s) { return lower(s.substr(0, s.find(':'))); };
    return cut(authority) == cut(host);
}

int joinGuard::authorizeJoin(const std::string& remoteHost, std::string_view code, std::string_view joinCode,
                             Clock::time_point now) {
    const std::string key = remoteHost.empty() ? "unknown" : remoteHost;
    auto it = table.find(key);
    if (it != table.end() && now - it->second.lastSeen > 60s) {
        table.erase(it);
        it = table.end();
    }
    if (it != table.end() && now < it->second.retryAt) return 429;
    while (!recentFailures.empty() && now - recentFailures.front() >= failureWindow) recentFailures.pop_front();
    if (recentFailures.size() >= failureBudget) return 429;
    if (constantTimeEqual(code, joinCode)) {
        if (it != table.end()) table.erase(it);
        return 0;
    }
    if (it == table.end() && table.size() >= 128) {
        auto oldest = table.begin();
        for (auto e = table.begin(); e != table.end(); ++e) {
            if (e->second.lastSeen < oldest->second.lastSeen) oldest = e;
        }
        table.erase(oldest);
    }
    recentFailures.push_back(now);
    joinAuthFailure& f = table[key];
    if (f.failures < 255) ++f.failures;
    f.lastSeen = now;
    auto delay = std::chrono::milliseconds(250);
    for (int k = 1; k < f.failures && delay < 4s; ++k) delay *= 2;
    if (delay > 4s) delay = 4s;
    f.retryAt = now + delay;
    return 401;
}

struct Server::Impl : linkEngine {
    explicit Impl(std::string hash) : linkEngine("[MP Server] ", true), contentHash(std::move(hash)), acceptor(ioc) {
        stateOutbound = true;
    }

    std::shared_ptr<Impl> me() { return std::static_pointer_cast<Impl>(shared_from_this()); }

    std::string contentHash;
    // This build is versus-ready: a versus game start is checked against its contract.
    GameStartRules rules{contentHash, LocalVersusLobbyContract()};
    tcp::acceptor acceptor;
    net::steady_timer acceptRetry{ioc};
    std::chrono::milliseconds acceptBackoff{};
    std::jthread thread;
    std::string address;
    // The address as resolved, which a guest's Host header may name too.
    std::string boundIP;
    int port = 0;

    // Close holds it to the end, so a second call waits for the first to
    // finish; the upgrades take their turns on the network thread (`accepting`).
    std::mutex acceptMu;
    std::mutex sendMu;
    mutable std::mutex mu;
    std::shared_ptr<link> conn;
    std::shared_ptr<link> lastLink;
    bool closed = false;
    std::string joinCode;
    std::optional<Error> joinErr;
    std::string resumeTicket, graceTicket;
    uint64_t resumeEpoch = 0, graceEpoch = 0;
    bool gameStarted = false, matchKindBound = false, resumePending = false;
    LobbyMatchKind matchKind;
    joinGuard guard;
    std::optional<LinkDone> lastDone;
    // One upgrade at a time, on the network thread: a request arriving while
    // one is under way waits its turn, then is checked against what it left.
    bool accepting = false;
    std::shared_ptr<link> upgrading;
    Server::UpgradeGate upgradeGate;


    // --- HTTP and the upgrade -------------------------------------------

    void accept() {
        acceptor.async_accept(net::make_strand(ioc), [self = me()](beast::error_code ec, tcp::socket s) {
            if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
            if (!ec) {
                self->acceptBackoff = {};
                self->serveHTTP(std::move(s));
                return self->accept();
            }
            // Out of descriptors and the like: the listener stays and tries
            // again, slower each time, rather than spinning on the failure.
            log::Printf("[MP Server] serve error: %v", hw::ErrorText(ec));
            self->acceptBackoff = std::clamp(self->acceptBackoff * 2, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
            self->acceptRetry.expires_after(self->acceptBackoff);
            self->acceptRetry.async_wait([self](beast::error_code wec) {
                if (!wec && self->acceptor.is_open()) self->accept();
            });
        });
    }

    struct httpSession {
        explicit httpSession(tcp::socket s) : stream(std::move(s)) {}
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        http::request_parser<http::empty_body> parser;
    };

    // Requests still being read, so that Close can end them.
    std::vector<std::weak_ptr<httpSession>> pending;
    // Requests waiting for the upgrade under way, oldest first.
    std::deque<std::shared_ptr<httpSession>> acceptQueue;

    void serveHTTP(tcp::socket s) {
        auto hs = std::make_shared<httpSession>(std::move(s));
        std::erase_if(pending, [](const auto& w) { return w.expired(); });
        pending.push_back(hs);
        hs->parser.header_limit(headerLimit);
        hs->stream.expires_after(handshakeTimeout);
        http::async_read(hs->stream, hs->buffer, hs->parser,
                         [self = me(), hs](beast::error_code ec, size_t) {
                             if (ec) return;
                             self->handleWS(hs);
                         });
    }

    void refuse(const std::shared_ptr<httpSession>& hs, http::status st, std::string body,
                std::initializer_list<std::pair<const char*, std::string>> headers = {}) {
        auto res = std::make_shared<http::response<http::string_body>>(st, 11);
        res->set(http::field::content_type, "text/plain; charset=utf-8");
        for (const auto& [k, v] : headers) res->set(k, v);
        res->body() = body.empty() ? std::string(http::obsolete_reason(st)) : std::move(body);
        res->keep_alive(false);
        res->prepare_payload();
        http::async_write(hs->stream, *res, [hs, res](beast::error_code, size_t) {
            beast::error_code ignored;
            hs->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    void handleWS(const std::shared_ptr<httpSession>& hs) {
        const auto& req = hs->parser.get();
        const std::string_view target = sv(req.target());
        if (pathOf(target) != "/ws") return refuse(hs, http::status::not_found, "404 page not found\n");
        const auto originIt = req.find(http::field::origin);
        std::optional<std::string_view> origin;
        if (originIt != req.end()) origin = sv(originIt->value());
        const std::string_view host = sv(req[http::field::host]);
        // A page whose name was rebound to this machine is same-origin with
        // itself: a browser's request must also name this listener.
        const auto hostName = lower(host.substr(0, host.find(':')));
        if (!allowOrigin(origin, host) || (origin && hostName != lower(address) && hostName != boundIP)) {
            return refuse(hs, http::status::forbidden, "forbidden origin");
        }
        if (queryValue(target, "v") != std::to_string(ProtocolVersion)) {
            return refuse(hs, http::status::upgrade_required, "incompatible multiplayer protocol",
                          {{"X-Halcyonwarde-Protocol", std::to_string(ProtocolVersion)}});
        }
        if (queryValue(target, "content") != contentHash) {
            return refuse(hs, http::status::precondition_failed, "incompatible multiplayer content",
                          {{"X-Halcyonwarde-Content", contentHash}});
        }
        if (joinErr || joinCode.size() != 6) {
            return refuse(hs, http::status::service_unavailable, "multiplayer session unavailable");
        }
        admit(hs);
    }

    // The join itself, one request at a time: while an upgrade is under way
    // the next request waits, so that it meets the room as that upgrade left
    // it (a failed upgrade left it open).
    void admit(const std::shared_ptr<httpSession>& hs) {
        if (accepting) {
            acceptQueue.push_back(hs);
            return;
        }
        const auto& req = hs->parser.get();
        const std::string_view target = sv(req.target());
        std::unique_lock l(mu);
        if (closed || conn) return refuse(hs, http::status::conflict, "room full");
        const auto ticketIt = req.find("X-Halcyonwarde-Resume");
        const auto epochIt = req.find("X-Halcyonwarde-Epoch");
        const bool hasTicket = ticketIt != req.end(), hasEpoch = epochIt != req.end();
        const uint64_t epoch = resumeEpoch;
        const auto now = std::chrono::steady_clock::now();
        // Once a ticket is out only its holder links again, never a join with the code.
        const bool fresh = resumeTicket.empty();
        bool matchedCurrent = false;
        if (fresh) {
            if (hasTicket || hasEpoch) return refuse(hs, http::status::unauthorized, "");
            // A peer already gone has no address: its key is "unknown", where a throw here ended the
            // server's one network thread and the room stopped taking guests while shown open.
            beast::error_code gone;
            const auto ep = beast::get_lowest_layer(hs->stream).socket().remote_endpoint(gone);
            const std::string remote = gone ? std::string("unknown") : ep.address().to_string();
            const int st = guard.authorizeJoin(remote, queryValue(target, "code"), joinCode, now);
            if (st == 429) return refuse(hs, http::status::too_many_requests, "", {{"Retry-After", "1"}});
            if (st != 0) return refuse(hs, http::status::unauthorized, "");
        } else {
            const std::string ticket(hasTicket ? sv(ticketIt->value()) : std::string_view());
            const std::string_view epochText = hasEpoch ? sv(epochIt->value()) : std::string_view();
            uint64_t got = 0;
            const auto [end, ec] = std::from_chars(epochText.data(), epochText.data() + epochText.size(), got);
            const bool parsed = ec == std::errc() && end == epochText.data() + epochText.size() && !epochText.empty();
            matchedCurrent = parsed && got == resumeEpoch && constantTimeEqual(ticket, resumeTicket);
            const bool matchedGrace =
                parsed && !graceTicket.empty() && got == graceEpoch && constantTimeEqual(ticket, graceTicket);
            if (!queryValue(target, "code").empty() || !parsed || !(matchedCurrent || matchedGrace)) {
                return refuse(hs, http::status::unauthorized, "");
            }
        }
        auto ticket = generateResumeTicket();
        if (!ticket) return refuse(hs, http::status::service_unavailable, "multiplayer session unavailable");
        if (!websocket::is_upgrade(req)) {
            log::Printf("[MP Server] upgrade error: %v", hw::ErrorText(beast::error_code(websocket::error::no_upgrade)));
            return refuse(hs, http::status::bad_request, "Bad Request\n");
        }

        auto lk = std::make_shared<link>(websocket::stream<beast::tcp_stream>(hs->stream.release_socket()), ioc);
        // Small messages go out at once rather than waiting on delayed ACKs.
        beast::error_code nd;
        beast::get_lowest_layer(lk->ws).socket().set_option(tcp::no_delay(true), nd);
        lk->freshJoin = fresh;
        beast::error_code ignored;
        lk->remote = beast::get_lowest_layer(lk->ws).socket().remote_endpoint(ignored).address().to_string() + ":" +
                     std::to_string(beast::get_lowest_layer(lk->ws).socket().remote_endpoint(ignored).port());
        const std::string newTicket = *ticket;
        const uint64_t newEpoch = epoch + 1;
        lk->ws.set_option(websocket::stream_base::decorator([newTicket, newEpoch](websocket::response_type& res) {
            res.set("X-Halcyonwarde-Resume", newTicket);
            res.set("X-Halcyonwarde-Epoch", std::to_string(newEpoch));
        }));
        websocket::stream_base::timeout to{};
        to.handshake_timeout = handshakeTimeout;
        to.idle_timeout = websocket::stream_base::none();
        to.keep_alive_pings = false;
        lk->ws.set_option(to);
        lk->ws.read_message_max(readLimit);
        l.unlock();
        accepting = true;
        upgrading = lk;
        if (!upgradeGate) return upgrade(hs, lk, fresh, matchedCurrent, newTicket, newEpoch);
        upgradeGate([w = std::weak_ptr<Impl>(me()), hs, lk, fresh, matchedCurrent, newTicket, newEpoch] {
            if (auto self = w.lock()) {
                net::post(self->ioc, [w, hs, lk, fresh, matchedCurrent, newTicket, newEpoch] {
                    if (auto s = w.lock()) s->upgrade(hs, lk, fresh, matchedCurrent, newTicket, newEpoch);
                });
            }
        });
    }

    void upgrade(const std::shared_ptr<httpSession>& hs, const std::shared_ptr<link>& lk, bool fresh,
                 bool matchedCurrent, const std::string& newTicket, uint64_t newEpoch) {
        lk->ws.async_accept(hs->parser.get(), [self = me(), hs, lk, fresh, matchedCurrent, newTicket,
                                               newEpoch](beast::error_code ec) {
            std::unique_lock l(self->mu);
            if (ec || self->closed) {
                l.unlock();
                if (ec) log::Printf("[MP Server] upgrade error: %v", hw::ErrorText(ec));
                lk->ended = true;
                lk->markDone();
                beast::error_code ignored;
                beast::get_lowest_layer(lk->ws).socket().close(ignored);
                return self->acceptDone();
            }
            // The link counts as current only now that it is upgraded: until
            // then a send had no link to queue on, a leave none to wait on,
            // and a second joiner waited for this outcome.
            self->conn = lk;
            if (fresh) {
                self->graceTicket.clear();
                self->graceEpoch = 0;
                self->resumePending = false;
                lk->epochBefore = self->resumeEpoch;
            } else {
                if (matchedCurrent) self->graceTicket = self->resumeTicket, self->graceEpoch = self->resumeEpoch;
                self->resumePending = self->gameStarted;
            }
            self->resumeTicket = newTicket;
            self->resumeEpoch = newEpoch;
            // What an older link left unread (the leave handed on after its
            // end) is not this link's word: it must not end the guest now back.
            self->recvCh.Clear();
            self->presenceRecvCh.Clear();
            lk->ticket = newTicket;
            self->lastLink = lk;
            self->lastDone = lk->done;
            l.unlock();
            beast::get_lowest_layer(lk->ws).expires_never();
            log::Printf("[MP Server] client connected from %s", lk->remote);
            self->watchPongs(lk);
            self->read(lk);
            self->schedulePing(lk);
            self->kick(lk);
            self->acceptDone();
        });
    }

    // The upgrade under way is over: the requests that waited for it are
    // taken in turn, until one starts an upgrade of its own.
    void acceptDone() {
        accepting = false;
        upgrading.reset();
        while (!accepting && !acceptQueue.empty()) {
            auto next = std::move(acceptQueue.front());
            acceptQueue.pop_front();
            // Its answer gets the full write time, however long it waited.
            next->stream.expires_after(handshakeTimeout);
            admit(next);
        }
    }

    // --- the link tasks ---------------------------------------------------

    void read(const std::shared_ptr<link>& lk) {
        armReadDeadline(lk, lk->firstRead && lk->freshJoin ? freshReadDeadline : readDeadline);
        lk->ws.async_read(lk->readBuf, [self = me(), lk](beast::error_code ec, size_t) {
            self->guardRead(lk, [&] {
                self->stopReadDeadline(lk);
                if (lk->ended) return;
                if (ec) return self->endLinkOnReadError(lk, Sprintf("read error: %v", hw::ErrorText(ec)));
                const bool binary = lk->ws.got_binary();
                const auto data = lk->readBuf.data();
                const std::string text(static_cast<const char*>(data.data()), data.size());
                lk->readBuf.consume(lk->readBuf.size());
                if (binary) return self->endLink(lk, "rejected client binary state frame");
                auto m = decodeMessageEnvelope(text);
                if (!m) return self->endLink(lk, Sprintf("rejected message envelope: %v", m.error()));
                bool started, bound, pending;
                LobbyMatchKind kind;
                {
                    std::lock_guard l(self->mu);
                    started = self->gameStarted, bound = self->matchKindBound, pending = self->resumePending;
                    kind = self->matchKind;
                }
                const bool first = lk->firstRead && lk->freshJoin;
                lk->firstRead = false;
                auto ok = sanitizeClientInbound(*m, first, started, kind, bound, self->rules);
                if (!ok) {
                    return self->endLink(lk, Sprintf("rejected inbound message type=%d: %v", uint8_t(m->Type), ok.error()));
                }
                if (pending && !clientRecoveryOutboundAllowed(kind, bound, m->Type)) {
                    return self->endLink(lk, Sprintf("rejected message type=%d before full sync commit", uint8_t(m->Type)));
                }
                ok->PlayerID = 1;
                lk->heard = true;
                // A guest that leaves closes its link straight after: the leave
                // is handed on once the link has ended, as ending it empties the
                // queues, so the game always hears why its guest went.
                if (ok->Type == MsgType::Leave) {
                    lk->leaveHeard = true;
                    return self->endLink(lk, "");
                }
                if (ok->Type == MsgType::DuetPresence) {
                    self->presenceRecvCh.PutLatest(std::move(*ok));
                } else if (!self->recvCh.PushWait(std::move(*ok), enqueueWait, [&] { return lk->ended || self->isClosed(); })) {
                    return self->endLink(lk, "");
                }
                self->read(lk);
            });
        });
    }

    bool isClosed() {
        std::lock_guard l(mu);
        return closed;
    }

    bool closing() override { return isClosed(); }

    void onLinkEnded(const std::shared_ptr<link>& lk) override {
        std::lock_guard s(sendMu);
        std::lock_guard l(mu);
        if (conn == lk) {
            conn = nullptr;
            // A joiner turned away before a word of it was admitted (a bad
            // frame, a wrong first message, silence) held the code, not the
            // seat: its ticket goes with it and the room stays open to the code.
            if (lk->freshJoin && !lk->heard && !gameStarted && resumeTicket == lk->ticket) {
                resumeTicket.clear();
                resumeEpoch = lk->epochBefore;
                lastLink = nullptr;
            }
            clearQueues();
            if (lk->leaveHeard) (void)recvCh.TryPush(Message{MsgType::Leave, 1, {}});
        }
    }

    void wakeCurrent() {
        std::shared_ptr<link> lk;
        {
            std::lock_guard l(mu);
            lk = conn;
        }
        wake(lk);
    }

    // --- senders ----------------------------------------------------------

    // The host's outbound rules; false closes the link.
    bool admitOutbound(const Message& m, bool log) {
        std::lock_guard l(mu);
        if (m.Type == MsgType::GameStart) {
            auto kind = decodeGameStartKind(m, rules);
            if (!kind) {
                if (log) log::Printf("[MP Server] rejected outbound game start: %v", kind.error());
                return false;
            }
            if (gameStarted || matchKindBound) return false;
            gameStarted = true;
            matchKind = *kind;
            matchKindBound = true;
            return true;
        }
        if (matchKindBound && m.Type != MsgType::Leave && m.Type != MsgType::Ping && m.Type != MsgType::Pong &&
            (!hostToGuestKindAllows(matchKind, m.Type) || m.Type == MsgType::DuetPresence)) {
            if (log && conn) {
                log::Printf("[MP Server] rejected outbound message type=%d for %s gameplay", uint8_t(m.Type), matchKind.String());
            }
            return false;
        }
        if (resumePending && !serverRecoveryOutboundAllowed(matchKind, matchKindBound, m.Type)) {
            if (log && conn) log::Printf("[MP Server] rejected outbound message type=%d before full sync commit", uint8_t(m.Type));
            return false;
        }
        return true;
    }

    void closeCurrent() {
        std::shared_ptr<link> lk;
        {
            std::lock_guard l(mu);
            lk = conn;
        }
        if (lk) net::post(ioc, [self = me(), lk] { self->endLink(lk, ""); });
    }

    // The whole call under sendMu; a close it asks for is posted to the
    // network thread, whose clean-up takes sendMu once this call is done.
    bool send(const Message& m, bool wait) {
        std::lock_guard s(sendMu);
        if (!admitOutbound(m, wait)) {
            closeCurrent();
            return false;
        }
        std::shared_ptr<link> lk;
        {
            std::lock_guard l(mu);
            lk = conn;
            if (!lk || lk->ended) return false;
            if (m.Type == MsgType::State) stateCh.PutLatest(m);
        }
        if (m.Type != MsgType::State) {
            const bool ok = wait ? sendCh.PushWait(m, enqueueWait, [&] { return lk->ended.load() || isClosed(); })
                                 : sendCh.TryPush(m);
            if (!ok) {
                // That link alone: a newer one is never closed for its failure.
                net::post(ioc, [self = me(), lk] { self->endLink(lk, ""); });
                return false;
            }
        }
        wake(lk);
        return true;
    }
};

Server::Server() : Server(ContentTableHash()) {}

Server::Server(std::string contentHash) : p(std::make_shared<Impl>(std::move(contentHash))) {
    auto code = generateJoinCode();
    if (code) {
        p->joinCode = *code;
    } else {
        p->joinErr = code.error();
    }
}

Server::~Server() { Close(); }

void Server::SetUpgradeGate(UpgradeGate gate) { p->upgradeGate = std::move(gate); }

const std::string& Server::JoinCode() const { return p->joinCode; }
int Server::Port() const { return p->port; }

Result<int> Server::Start(const std::string& address) {
    if (p->joinErr) return Fail(*p->joinErr);
    beast::error_code ec;
    auto ip = net::ip::make_address_v4(address, ec);
    if (ec) {
        // A host name: its first IPv4 address.
        tcp::resolver resolver(p->ioc);
        const auto found = resolver.resolve(tcp::v4(), address, "0", ec);
        if (ec || found.empty()) {
            if (!ec) ec = net::error::host_not_found;
            return Fail(Errorf("multiplayer: listen on %q: %v", address, hw::ErrorText(ec)));
        }
        ip = found.begin()->endpoint().address().to_v4();
    }
    const tcp::endpoint ep(ip, 0);
    p->acceptor.open(ep.protocol(), ec);
    if (!ec) p->acceptor.bind(ep, ec);
    if (!ec) p->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return Fail(Errorf("multiplayer: listen on %q: %v", address, hw::ErrorText(ec)));
    p->address = address;
    p->boundIP = ip.to_string();
    p->port = p->acceptor.local_endpoint().port();
    p->accept();
    p->thread = std::jthread([impl = p] {
        try {
            impl->ioc.run();
        } catch (const std::exception& e) {
            log::Printf("[MP Server] serve panic: %v", e.what());
        }
    });
    log::Printf("[MP Server] listening on port %d", p->port);
    return p->port;
}

void Server::Close() {
    std::lock_guard a(p->acceptMu);
    {
        std::lock_guard s(p->sendMu);
        std::lock_guard l(p->mu);
        if (p->closed) return;
        p->closed = true;
    }
    if (p->thread.joinable()) {
        net::post(p->ioc, [impl = p] {
            beast::error_code ignored;
            impl->acceptor.close(ignored);
            impl->acceptRetry.cancel();
            std::shared_ptr<link> lk;
            {
                std::lock_guard l(impl->mu);
                lk = impl->conn;
            }
            if (lk) impl->endLink(lk, "");
            // A joiner still upgrading is not the link yet: its socket ends too.
            if (impl->upgrading) beast::get_lowest_layer(impl->upgrading->ws).socket().close(ignored);
            impl->acceptQueue.clear();
            for (auto& w : impl->pending) {
                if (auto hs = w.lock()) hs->stream.close();
            }
            // Every operation now ends aborted and its handler lets go of
            // the server, so the thread's run returns by itself.
            impl->work.reset();
        });
        p->thread.join();
    }
    std::lock_guard s(p->sendMu);
    std::lock_guard l(p->mu);
    p->conn = nullptr;
    p->clearQueues();
}

bool Server::Connected() const {
    std::lock_guard l(p->mu);
    // Not the link's own ended flag: it is set before the end is dealt with,
    // and until then the seat (GuestEverConnected) and the leave still stand
    // as for a live link. Both change together once the end is dealt with.
    return p->conn != nullptr && p->lastLink == p->conn;
}

bool Server::GuestEverConnected() const {
    std::lock_guard l(p->mu);
    return p->lastLink != nullptr;
}

Server::GuestSeat Server::Seat() const {
    std::lock_guard l(p->mu);
    return {p->conn != nullptr && p->lastLink == p->conn, p->lastLink != nullptr};
}

BoundedQueue<Message>& Server::Recv() { return p->recvCh; }
BoundedQueue<Message>& Server::RecvPresence() { return p->presenceRecvCh; }

void Server::Send(const Message& m) {
    if (m.Type == MsgType::DuetPresence) return SendPresence(m);
    p->send(m, true);
}

bool Server::TrySend(const Message& m) {
    if (m.Type == MsgType::DuetPresence) {
        SendPresence(m);
        return true;
    }
    return p->send(m, false);
}

void Server::SendPresence(const Message& m) {
    if (m.Type != MsgType::DuetPresence || !DecodeCoopPresence(payloadText(m))) return;
    {
        std::lock_guard s(p->sendMu);
        std::lock_guard l(p->mu);
        if (p->closed || !p->conn || p->conn->ended || !p->matchKindBound || p->matchKind.value != LobbyMatchKind::Duet ||
            p->resumePending) {
            return;
        }
        p->presenceSendCh.PutLatest(m);
    }
    p->wakeCurrent();
}

Result<void> Server::SendImmediate(const Message& m) {
    if (m.Type != MsgType::Leave) return Fail(Error("multiplayer server immediate send is terminal-only"));
    // The write too under sendMu: no send slips in while the leave goes out.
    std::lock_guard s(p->sendMu);
    std::shared_ptr<link> lk;
    {
        std::lock_guard l(p->mu);
        if (p->closed || !p->conn) return Fail(Error("multiplayer server is disconnected"));
        if (p->conn->ended) return Fail(Error("multiplayer server generation is closed"));
        lk = p->conn;
    }
    return p->writeImmediate(lk, m);
}

std::optional<LinkDone> Server::DisconnectNotify() const {
    std::lock_guard l(p->mu);
    return p->lastDone;
}

uint64_t Server::SessionEpoch() const {
    std::lock_guard l(p->mu);
    return p->resumeEpoch;
}

bool Server::CommitSessionEpoch(uint64_t epoch) {
    std::lock_guard l(p->mu);
    if (epoch == 0 || epoch != p->resumeEpoch) return false;
    p->graceTicket.clear();
    p->graceEpoch = 0;
    p->resumePending = false;
    return true;
}

}  // namespace hw::multiplayer
