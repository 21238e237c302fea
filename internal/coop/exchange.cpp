/*
 * Carries a finished result until both seats have stored it. The guest takes one result, each seat
 * notes its own store, and the host resends until AckMask is 3. All functions work on one
 * terminalExchange and leave the sending and storing to the caller. Built must be set, with the
 * result in Held, before a send falls due or an acknowledgement counts.
 */
#include "internal/coop/exchange.hpp"

namespace hw::coop {

bool hostTerminalSendDue(terminalExchange& x, bool connected) {
    if (!x.Built || !connected || x.AckMask == 3) return false;
    // After a send, 60 calls count down and the 61st sends again. The return above leaves the
    // count untouched while disconnected.
    if (x.ResendFrames > 0) {
        --x.ResendFrames;
        return false;
    }
    x.ResendFrames = TerminalResendUpdates;
    return true;
}

terminalReceipt guestTakeTerminal(terminalExchange& x, const terminalResult& r) {
    if (x.Built) {
        // Identity is compared before content, so Conflicting means the same session and nonce
        // with different content. Held stays as first taken.
        if (x.Held.SessionID != r.SessionID || x.Held.ResultNonce != r.ResultNonce) return terminalReceipt::Competing;
        if (!(x.Held == r)) return terminalReceipt::Conflicting;
        return terminalReceipt::SameAgain;
    }
    x.Built = true;
    x.Held = r;
    return terminalReceipt::Taken;
}

bool hostTakeAck(terminalExchange& x, uint8_t fromPlayer, std::string_view payload) {
    if (!x.Built || fromPlayer != 1) return false;
    auto a = multiplayer::DecodeCoopTerminalAck(payload);
    if (!a || a->SessionID != x.Held.SessionID || a->ResultNonce != x.Held.ResultNonce) return false;
    x.AckMask |= 2;
    return true;
}

void noteStored(terminalExchange& x, int64_t localSeat) {
    x.LocalPersisted = true;
    if (localSeat >= 0 && localSeat < 8) x.AckMask |= uint8_t(1u << localSeat);
}

std::string_view terminalPersistenceStatus(const terminalExchange& x, bool host, bool peer, bool confirmArmed,
                                           std::string_view storeError) {
    // Tested first, so an open confirmation outranks even a store error.
    if (peer && !x.settled(host) && confirmArmed) return "CONFIRM EXIT // UNSAVED OR UNACKNOWLEDGED REWARD MAY BE LOST";
    if (!x.Built) return "FINALIZING RESULT // DO NOT LEAVE";
    if (!storeError.empty()) return "SAVE RETRYING // RESULT WILL NOT ADVANCE";
    if (!x.LocalPersisted) return "PERSISTING LOCAL PROFILE";
    if (!host) return "LOCAL PROFILE SAVED // ACKNOWLEDGED";
    return x.AckMask == 3 ? "BOTH PROFILES SAVED // SESSION READY" : "LOCAL PROFILE SAVED // WAITING FOR PARTNER ACK";
}

}  // namespace hw::coop
