#pragma once

// What the disconnect overlay shows of the encounter's link; the rooms that
// hold the pointer while it shows read it without the net room's header.

namespace hw::gameplay {

struct multiplayerState;

struct netLinkStatus {
    bool clientDisconnected = false;  // the host has lost its guest, or waits for its acknowledgement
    bool disconnected = false;        // the guest has lost its host, or waits for its ready
    bool reconnecting = false;        // the guest redials
    bool settled = false;             // a decided versus match: its verdict stands alone
};
netLinkStatus linkStatusOf(const multiplayerState& m);

}  // namespace hw::gameplay
