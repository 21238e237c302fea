#pragma once

// The session's envelope and message types. Every message but the host's
// state frames travels as a JSON envelope in a WebSocket text frame; state
// frames (message 8) travel as binary frames holding the payload alone.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

// The session protocol version both sides must speak.
inline constexpr int ProtocolVersion = 8;

// Seat: 0 the host, 1 the guest.
using PlayerID = uint8_t;

struct LobbyMatchKind {
    uint8_t value = 0;

    static constexpr uint8_t Duet = 0;
    static constexpr uint8_t Versus = 1;

    bool Valid() const { return value <= 1; }
    std::string String() const;
    bool operator==(const LobbyMatchKind&) const = default;
};

enum class MsgType : uint8_t {
    Leave = 1,
    GameStart = 3,
    Action = 4,
    Ping = 6,
    Pong = 7,
    State = 8,
    FullSync = 9,
    ClientHello = 10,
    FullSyncAck = 11,
    ARIAState = 12,
    FullSyncReady = 13,
    V3Frame = 14,
    DuetDirector = 15,
    DuetTerminal = 16,
    DuetTerminalAck = 17,
    DuetPresence = 18,
    VersusCommand = 19,
    VersusDirector = 20,
};

// True for the assigned types 1, 3, 4, 6 to 20.
bool KnownMsgType(uint8_t t);

struct Message {
    MsgType Type{};
    uint8_t PlayerID = 0;  // the seat
    std::vector<uint8_t> Payload;

    bool operator==(const Message&) const = default;
};

// The envelope as compact JSON: "type", "pid", then "payload" in Base64
// when the payload is not empty.
std::string encodeMessageEnvelope(const Message& m);

// Strict decoding: unknown keys, duplicate keys, values out of range and
// anything after the envelope but white space are refused.
Result<Message> decodeMessageEnvelope(std::string_view bytes);

// "message %d payload exceeds %d bytes" when the payload is longer than bound.
Result<void> boundedPayload(const Message& m, size_t bound);
// "message %d must not carry a payload" when the payload is not empty.
Result<void> emptyPayload(const Message& m);

}  // namespace hw::multiplayer
