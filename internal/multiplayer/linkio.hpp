#pragma once

// What the host's and the guest's links share: the WebSocket link with its
// deadlines, and the writer that drains the queues one write at a time.
// Heavy (Boost.Beast): only the two endpoint sources include it.

#include <utility>  // Boost.Asio 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/queue.hpp"

namespace hw::multiplayer {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

inline constexpr auto writeDeadline = std::chrono::seconds(5);
inline constexpr auto pingInterval = std::chrono::seconds(10);
inline constexpr auto pongReadDeadline = std::chrono::seconds(30);
inline constexpr auto enqueueWait = std::chrono::milliseconds(500);

struct link {
    link(websocket::stream<beast::tcp_stream> s, net::io_context& ioc)
        : ws(std::move(s)), readTimer(ioc), writeTimer(ioc), pingTimer(ioc) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer readBuf;
    net::steady_timer readTimer, writeTimer, pingTimer;
    std::atomic<bool> ended{false};
    bool writing = false;
    bool pingDue = false;
    bool pinging = false;  // the write under way is a ping
    bool freshJoin = true;
    bool heard = false;  // host: a message of this link was admitted
    std::string ticket;  // host: the ticket this link was handed
    uint64_t epochBefore = 0;  // host: the epoch before this fresh join
    bool firstRead = true;
    // A pong moved the read deadline and so cancelled the wait under way:
    // that wait's handler waits once more, for the new expiry.
    bool readDeadlineMoved = false;
    bool leaveHeard = false;  // the peer's leave message, its last word on this link
    std::string outText;
    std::vector<uint8_t> outBinary;
    std::string remote;
    std::promise<void> donePromise;
    LinkDone done = donePromise.get_future().share();
    std::atomic<bool> doneMarked{false};
    void markDone() {
        if (!doneMarked.exchange(true)) donePromise.set_value();
    }
};

struct immediateWrite {
    std::string text;
    std::promise<Result<void>> done;
};

// The endpoint's queues and writer. Runs on the endpoint's network thread,
// except wake and the queues, which any thread may use.
class linkEngine : public std::enable_shared_from_this<linkEngine> {
public:
    linkEngine(const char* tag, bool host) : tag(tag), host(host), work(net::make_work_guard(ioc)) {}
    virtual ~linkEngine() = default;

    const char* tag;  // "[MP Server] " or "[MP Client] "
    const bool host;
    net::io_context ioc;
    net::executor_work_guard<net::io_context::executor_type> work;
    BoundedQueue<Message> sendCh{256}, recvCh{64}, stateCh{1}, presenceSendCh{1}, presenceRecvCh{1};
    // The host writes message 8 from stateCh; the guest receives it there.
    bool stateOutbound = false;
    // How far each pong pushes the read deadline; shorter in tests.
    std::chrono::steady_clock::duration pongDeadline = pongReadDeadline;

    void clearQueues();
    // Ends the link once (socket closed without a close frame), logging why
    // when a reason is given; the endpoint's own clean-up follows in
    // onLinkEnded, after the waiting senders and an immediate write are let go.
    void endLink(const std::shared_ptr<link>& lk, const std::string& why);
    // The same for a failed read, which goes unlogged once the endpoint is
    // closing: the close itself made it.
    void endLinkOnReadError(const std::shared_ptr<link>& lk, const std::string& why);
    virtual void onLinkEnded(const std::shared_ptr<link>& lk) = 0;
    virtual bool closing() = 0;

    // The read deadline, pushed on by every pong.
    void armReadDeadline(const std::shared_ptr<link>& lk, std::chrono::steady_clock::duration d);
    // No read deadline until the next arming (a read completed).
    void stopReadDeadline(const std::shared_ptr<link>& lk);
    void watchPongs(const std::shared_ptr<link>& lk);
    void schedulePing(const std::shared_ptr<link>& lk);
    // The writer: one write at a time; an immediate leave first, then the
    // session queue, then a due ping, a state frame or presence, one of those
    // ready taken at random.
    void kick(const std::shared_ptr<link>& lk);
    // Posts a wake-up of the link's writer from any thread.
    void wake(const std::shared_ptr<link>& lk);
    // Hands a leave to the writer ahead of the queues and waits for it.
    Result<void> writeImmediate(const std::shared_ptr<link>& lk, const Message& m);

    // Runs a reader's completion: a failure escaping it ends this link
    // alone, not the endpoint's thread.
    template <class F>
    void guardRead(const std::shared_ptr<link>& lk, F&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            log::Printf(host ? "[MP Server] readPump panic: %v" : "[MP Client] readPump panic: %v", e.what());
            endLink(lk, "");
        }
    }

private:
    void guardWrite(const std::shared_ptr<link>& lk, const std::function<void()>& body);
    void kickNow(const std::shared_ptr<link>& lk);
    void pingFailed(const std::shared_ptr<link>& lk, const std::string& why);
    void waitReadDeadline(const std::shared_ptr<link>& lk);
    void startWriteDeadline(const std::shared_ptr<link>& lk);
    std::mutex immMu;
    // The leave waiting for the writer, and the one being written; whoever
    // takes one out under immMu settles it.
    std::shared_ptr<immediateWrite> immediate, immediateWriting;
    std::minstd_rand writerChoice{std::random_device{}()};
};

}  // namespace hw::multiplayer
