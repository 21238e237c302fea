/*
 * Runs both ends of a reconnect. When the link returns the host asks for a full sync and waits for
 * its acknowledgement; a matching one commits the epoch, ends the host's recovery and is encoded
 * again as the ready message. The guest redials on a worker thread and stays disconnected, even
 * with the link up, until a ready matching its installed sync commits. The worker shares its
 * report and attempt count under a mutex, and the rest of the state has no lock of its own.
 */
#include "internal/multiplayer/match/recovery.hpp"

#include <exception>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/admission.hpp"

namespace hw::multiplayer::match {

HostRecovery::Step HostRecovery::Update(bool lost, bool versusDecided, RecoveryClock::time_point now) {
    Step s;
    if (lost) {
        if (!clientDisconnected) {
            clientDisconnected = true;
            s.pause = !versusDecided;
        }
        // Cleared on every lost update, so the first update after the link returns asks for a full
        // sync at once instead of waiting out an old deadline.
        pending = false;
        deadline.reset();
        return s;
    }
    if (!clientDisconnected) return s;
    if (pending && deadline && now > *deadline) {
        pending = false;
        s.timedOut = true;
    }
    // A timed-out transfer falls through to here and is retried in the same update. The deadline
    // stays in the past until Sent or SendRefused moves it, so each update keeps asking until one
    // of them is called.
    if (!pending && (!deadline || now >= *deadline)) s.sendFullSync = true;
    return s;
}

void HostRecovery::Sent(FullSyncIdentity sent, RecoveryClock::time_point now) {
    awaited = std::move(sent);
    pending = true;
    deadline = now + FullSyncAckWait;
}

void HostRecovery::SendRefused(RecoveryClock::time_point now) { deadline = now + FullSyncAckWait; }

HostRecovery::AckOutcome HostRecovery::HandleAck(std::string_view payload, uint64_t linkEpoch,
                                                 const std::function<bool(uint64_t)>& commit) {
    AckOutcome out;
    if (!pending || payload.empty() || payload.size() > FullSyncAckMaxBytes) return out;
    auto ack = DecodePayload<FullSyncAckPayload>(payload);
    if (!ack) return out;
    if (!fullSyncAckMatches(*ack, awaited, linkEpoch, 1)) {
        out.kind = AckOutcome::Mismatched;
        out.log = Sprintf("[MP Host] ignored mismatched full sync ACK transfer=%d epoch=%d seat=%d", ack->TransferID,
                          ack->ResumeEpoch, ack->SeatID);
        return out;
    }
    // An unset commit counts as success here, unlike on the guest's side. On refusal the transfer
    // stays pending and its deadline keeps running, so a timeout can still trigger a resend.
    if (commit && !commit(ack->ResumeEpoch)) {
        out.kind = AckOutcome::CommitRefused;
        out.log = Sprintf("[MP Host] full sync ACK could not commit transport epoch %d", ack->ResumeEpoch);
        return out;
    }
    auto ready = EncodePayload(*ack);
    if (!ready) return out;
    pending = false;
    deadline.reset();
    clientDisconnected = false;
    out.kind = AckOutcome::Committed;
    out.ready.assign(ready->begin(), ready->end());
    out.log = Sprintf("[MP Host] reconnect committed: transfer=%d frame=%d", ack->TransferID, ack->StateFrame);
    return out;
}

ReconnectWorker::ReconnectWorker(Dial d, std::string addr, RecoveryClock::duration every)
    : dial(std::move(d)), address(std::move(addr)), interval(every) {
    // Started in the body, once the other members are initialised, because run uses them from its
    // first step.
    thread = std::jthread([this](std::stop_token st) { run(st); });
}

ReconnectWorker::~ReconnectWorker() { Stop(); }

void ReconnectWorker::Stop() {
    thread.request_stop();
    // The joinable test lets the destructor call Stop again after an explicit one.
    if (thread.joinable()) thread.join();
}

std::optional<Result<void>> ReconnectWorker::TakeReport() {
    std::lock_guard l(mu);
    return std::exchange(report, std::nullopt);
}

int ReconnectWorker::Attempts() const {
    std::lock_guard l(mu);
    return attempts;
}

void ReconnectWorker::run(std::stop_token st) {
    auto put = [&](Result<void> r) {
        std::lock_guard l(mu);
        // An outcome that arrives after a stop request is dropped, and an untaken report is not
        // overwritten.
        if (!st.stop_requested() && !report) report = std::move(r);
    };
    try {
        for (;;) {
            {
                // The predicate is always false, so this sleeps the whole interval unless stopped,
                // also before the first dial. The scope releases the lock before dialling, so
                // TakeReport and Attempts do not wait on the network.
                std::unique_lock l(mu);
                (void)cv.wait_for(l, st, interval, [] { return false; });
                if (st.stop_requested()) return;
                ++attempts;
            }
            auto r = dial(st);
            if (r) {
                log::Printf("[MP Client] reconnected to %s", address);
                put(Ok());
                return;
            }
            if (st.stop_requested()) return;
            log::Printf("[MP Client] reconnect attempt failed: %v", r.error());
        }
    } catch (const std::exception& e) {
        log::Printf("[MP Client] reconnectLoop panic: %v", e.what());
        put(Fail(Error("reconnect worker panic")));
    }
}

void GuestRecovery::CollectReport() {
    if (worker) {
        // Success and failure both end the worker. Destroying it joins a thread that has nothing
        // left to do after its report.
        if (auto report = worker->TakeReport()) worker.reset();
    }
}

void GuestRecovery::Update(bool connected, const Dial& dial, const std::string& address) {
    CollectReport();
    if (connected) return;
    disconnected = true;
    // If the worker died on an exception and its report was just collected, this starts a fresh
    // one in the same update.
    if (!worker && dial) worker = std::make_unique<ReconnectWorker>(dial, address, interval);
}

GuestRecovery::ReadyOutcome GuestRecovery::HandleReady(std::string_view payload, uint64_t linkEpoch, PlayerID localSeat,
                                                       const std::function<bool(uint64_t)>& commit) {
    ReadyOutcome out;
    if (!disconnected || payload.empty() || payload.size() > FullSyncAckMaxBytes) return out;
    auto ready = DecodePayload<FullSyncAckPayload>(payload);
    if (!ready) return out;
    if (localSeat != 1 || !fullSyncAckMatches(*ready, installed, linkEpoch, localSeat)) {
        out.kind = ReadyOutcome::Mismatched;
        out.log = Sprintf("[MP Client] ignored mismatched full sync ready transfer=%d epoch=%d", ready->TransferID,
                          ready->ResumeEpoch);
        return out;
    }
    if (!commit || !commit(ready->ResumeEpoch)) {
        out.kind = ReadyOutcome::Abandon;
        out.log = "transport generation changed before reconnect ready";
        disconnected = true;
        return out;
    }
    disconnected = false;
    out.kind = ReadyOutcome::Resumed;
    out.log = Sprintf("[MP Client] reconnect generation active: transfer=%d frame=%d", ready->TransferID,
                      ready->StateFrame);
    return out;
}

void GuestRecovery::Stop() { worker.reset(); }

bool multiplayerRecoveryPending(const RecoveryView& v) {
    if (!v.hasConn || v.versusDecided) return false;
    if (v.observationPending || !v.connected) return true;
    return v.isHost ? v.hostRecovering : v.guestRecovering;
}

}  // namespace hw::multiplayer::match
