/*
 * Runs a link's timers and its single writer on the endpoint's network thread. Other threads fill
 * the queues or leave an immediate write, then post a wake; kickNow picks one frame, and its
 * completion calls kickNow again until nothing is ready. Timeouts, failed writes and exceptions
 * caught by the guards lead to endLink, whose ended flag lets the first caller through. Timer
 * handlers hold shared pointers to engine and link and test ended when they run, since a queued
 * one can still arrive after the end.
 */
#include "internal/multiplayer/linkio.hpp"

#include <array>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/syserror.hpp"

namespace hw::multiplayer {

void linkEngine::clearQueues() {
    for (auto* q : {&sendCh, &stateCh, &presenceSendCh, &presenceRecvCh, &recvCh}) q->Clear();
}

void linkEngine::endLink(const std::shared_ptr<link>& lk, const std::string& why) {
    // The first caller sets ended and goes on; a later one, such as the aborted write's
    // completion, returns here, so onLinkEnded runs at most once per link.
    if (lk->ended.exchange(true)) return;
    if (!why.empty()) log::Printf("%s%s", tag, why);
    beast::error_code ignored;
    beast::get_lowest_layer(lk->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(lk->ws).socket().close(ignored);
    lk->readTimer.cancel(), lk->writeTimer.cancel(), lk->pingTimer.cancel();
    // Senders hold sendMu while they wait on the queue or an immediate write,
    // and the host's clean-up takes it: let them go first, or both would wait.
    std::shared_ptr<immediateWrite> waiting, writing;
    {
        // ended is set before this lock is taken, so a writeImmediate racing with the end either
        // stores its write in time for this swap or sees ended and fails at once.
        std::lock_guard l(immMu);
        waiting.swap(immediate);
        writing.swap(immediateWriting);
    }
    for (const auto& imm : {waiting, writing})
        if (imm) imm->done.set_value(Fail(Error("link ended before the write")));
    sendCh.Wake();
    recvCh.Wake();
    onLinkEnded(lk);
    lk->markDone();
}

void linkEngine::endLinkOnReadError(const std::shared_ptr<link>& lk, const std::string& why) {
    endLink(lk, closing() ? std::string() : why);
}

void linkEngine::armReadDeadline(const std::shared_ptr<link>& lk, std::chrono::steady_clock::duration d) {
    lk->readDeadlineMoved = false;  // this arming's own wait replaces a moved one
    lk->readTimer.expires_after(d);
    waitReadDeadline(lk);
}

void linkEngine::stopReadDeadline(const std::shared_ptr<link>& lk) {
    // Cleared along with the cancel, or an aborted wait from an earlier pong would take the flag
    // and start waiting again.
    lk->readDeadlineMoved = false;
    lk->readTimer.cancel();
}

void linkEngine::waitReadDeadline(const std::shared_ptr<link>& lk) {
    lk->readTimer.async_wait([self = shared_from_this(), lk](beast::error_code ec) {
        if (lk->ended) return;
        if (ec == net::error::operation_aborted) {
            // Cancelled by a pong's move: wait for the new expiry, once.
            if (std::exchange(lk->readDeadlineMoved, false)) self->waitReadDeadline(lk);
            return;
        }
        // The expiry moved after this wait had run out: wait for the new one.
        if (lk->readTimer.expiry() > std::chrono::steady_clock::now()) return self->waitReadDeadline(lk);
        self->endLinkOnReadError(lk, "read error: i/o timeout");
    });
}

// expires_after returns how many waits it cancelled. Zero can mean that the old wait has run out
// and its handler is queued; that handler finds the later expiry itself, so the flag stays clear.
void linkEngine::watchPongs(const std::shared_ptr<link>& lk) {
    // The stream keeps the callback: a weak hold, or the link would own itself.
    lk->ws.control_callback([w = std::weak_ptr<link>(lk), d = pongDeadline](websocket::frame_type kind, beast::string_view) {
        auto l = w.lock();
        if (!l || kind != websocket::frame_type::pong) return;
        // Moving the expiry cancels the wait under way; its handler waits again.
        if (l->readTimer.expires_after(d) > 0) l->readDeadlineMoved = true;
    });
}

void linkEngine::schedulePing(const std::shared_ptr<link>& lk) {
    lk->pingTimer.expires_after(pingInterval);
    lk->pingTimer.async_wait([self = shared_from_this(), lk](beast::error_code ec) {
        if (ec || lk->ended) return;
        // A flag, not a count: pings falling due during a long write merge into one.
        lk->pingDue = true;
        self->kick(lk);
        self->schedulePing(lk);
    });
}

void linkEngine::wake(const std::shared_ptr<link>& lk) {
    // Writer state such as writing and pingDue has no lock, so the kick is posted to the network
    // thread instead of run here.
    if (lk) net::post(ioc, [self = shared_from_this(), lk] { self->kick(lk); });
}

void linkEngine::startWriteDeadline(const std::shared_ptr<link>& lk) {
    lk->writeTimer.expires_after(writeDeadline);
    lk->writeTimer.async_wait([self = shared_from_this(), lk](beast::error_code ec) {
        if (ec || lk->ended) return;
        if (lk->pinging) return self->pingFailed(lk, "i/o timeout");
        self->endLink(lk, "write error: i/o timeout");
    });
}

void linkEngine::pingFailed(const std::shared_ptr<link>& lk, const std::string& why) {
    if (!lk->ended) log::Printf(host ? "[MP Server] ping error: %v" : "[MP Client] ping error: %v", why);
    endLink(lk, "");
}

void linkEngine::guardWrite(const std::shared_ptr<link>& lk, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        log::Printf(host ? "[MP Server] writePump panic: %v" : "[MP Client] writePump panic: %v", e.what());
        // When the exception came out of onLinkEnded, ended is already set and this call does
        // nothing.
        endLink(lk, "");
    }
}

void linkEngine::kick(const std::shared_ptr<link>& lk) {
    guardWrite(lk, [&] { kickNow(lk); });
}

void linkEngine::kickNow(const std::shared_ptr<link>& lk) {
    // A kick during a write can be dropped, since that write's completion looks at the queues
    // again.
    if (lk->ended || lk->writing || !lk->ws.is_open()) return;
    std::shared_ptr<immediateWrite> imm;
    {
        // The write moves between the slots in one locked step, so endLink finds it in one or the
        // other.
        std::lock_guard l(immMu);
        imm.swap(immediate);
        if (imm) immediateWriting = imm;
    }
    auto done = [self = shared_from_this(), lk, imm](beast::error_code ec, size_t) {
        self->guardWrite(lk, [&] {
            lk->writeTimer.cancel();
            // Must be clear before the kickNow below, or the writer would stop after one frame.
            lk->writing = false;
            const bool ping = std::exchange(lk->pinging, false);
            if (imm) {
                bool mine = false;
                {
                    std::lock_guard l(self->immMu);
                    // endLink may have taken and settled this write already; setting its promise
                    // twice would throw.
                    if (self->immediateWriting == imm) self->immediateWriting.reset(), mine = true;
                }
                if (mine) imm->done.set_value(ec ? Result<void>(Fail(Error(hw::ErrorText(ec)))) : Ok());
            }
            if (ec && ping) return self->pingFailed(lk, hw::ErrorText(ec));
            if (ec) return self->endLink(lk, Sprintf("write error: %v", hw::ErrorText(ec)));
            self->kickNow(lk);
        });
    };
    if (imm) {
        lk->writing = true;
        lk->outText = imm->text;
        lk->ws.text(true);
        startWriteDeadline(lk);
        lk->ws.async_write(net::buffer(lk->outText), done);
        return;
    }
    // The session queue first; else one of the ready others, taken at random
    // so that none of them can keep the rest waiting.
    std::optional<Message> m = sendCh.TryPop();
    if (!m) {
        enum { ping, state, presence };
        std::array<int, 3> ready{};
        size_t n = 0;
        if (lk->pingDue) ready[n++] = ping;
        // On the guest stateCh holds received frames, which must not go back out.
        if (stateOutbound && stateCh.Size() > 0) ready[n++] = state;
        if (presenceSendCh.Size() > 0) ready[n++] = presence;
        if (n == 0) return;
        const int pick = ready[n == 1 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(writerChoice)];
        if (pick == ping) {
            lk->pingDue = false;
            lk->writing = true;
            lk->pinging = true;
            startWriteDeadline(lk);
            lk->ws.async_ping({}, [done](beast::error_code ec) { done(ec, 0); });
            return;
        }
        m = (pick == state ? stateCh : presenceSendCh).TryPop();
        if (!m) return;
    }
    lk->writing = true;
    startWriteDeadline(lk);
    if (m->Type == MsgType::State) {
        // The link owns the bytes because async_write reads them until it completes; a state
        // payload goes out raw, without the text envelope.
        lk->outBinary = std::move(m->Payload);
        lk->ws.binary(true);
        lk->ws.async_write(net::buffer(lk->outBinary), done);
    } else {
        lk->outText = encodeMessageEnvelope(*m);
        lk->ws.text(true);
        lk->ws.async_write(net::buffer(lk->outText), done);
    }
}

// Blocks the caller, so it must run off the network thread, which has to be free to do the write.
Result<void> linkEngine::writeImmediate(const std::shared_ptr<link>& lk, const Message& m) {
    auto w = std::make_shared<immediateWrite>();
    w->text = encodeMessageEnvelope(m);
    auto result = w->done.get_future();
    {
        std::lock_guard i(immMu);
        // Ended already: its end let go of no write, and none would come.
        if (lk->ended) return Fail(Error("link ended before the write"));
        immediate = w;
    }
    wake(lk);
    // Waits 6 s, one more than the 5 s write deadline, so that a write started at once reports its
    // own timeout first.
    if (result.wait_for(writeDeadline + std::chrono::seconds(1)) != std::future_status::ready) {
        return Fail(Error("write error: i/o timeout"));
    }
    return result.get();
}

}  // namespace hw::multiplayer
