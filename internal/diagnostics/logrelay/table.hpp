#pragma once

// The discovery datagram and the relay table, apart from any socket.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/diagnostics/logrelay/logrelay.hpp"

namespace hw::logrelay {

// The largest datagram taken as an answer.
inline constexpr size_t maxDatagram = 1024;
// A relay silent for longer than this is forgotten (exactly this long stays).
inline constexpr std::chrono::seconds relayTTL{5};
// Period of the queries and of the expiry pass.
inline constexpr std::chrono::seconds discoveryPeriod{2};

struct announce {
    std::string Service;      // "s"
    std::string Host;         // "h", left out when empty
    std::int64_t Port = 0;    // "p", left out when 0
    std::int64_t Query = 0;   // "q", left out when 0
};

std::string encodeAnnounce(const announce& a);
// Decodes a datagram; keys match without regard to letter case, other keys
// are ignored. Nothing when the JSON does not decode into the fields.
std::optional<announce> decodeAnnounce(std::string_view datagram);
// The query every discoverer sends: {"s":"HWLOG","q":1}.
const std::string& queryDatagram();

// "ip:port", with an IPv6 address in square brackets.
std::string relayAddr(std::string_view ip, std::int64_t port);

class relayTable {
public:
    // Takes a datagram from srcIP; true when the table changed in a way that
    // matters (a new address or a new host name).
    bool accept(std::string_view datagram, std::string_view srcIP, std::chrono::steady_clock::time_point now);
    // Removes relays last seen more than relayTTL before now; the count removed.
    int expire(std::chrono::steady_clock::time_point now);
    std::vector<RelayEndpoint> list() const;
    // Marks the table closed; later datagrams are ignored.
    void close();

private:
    mutable std::shared_mutex mu;
    std::map<std::string, RelayEndpoint> relays;
    bool closed = false;
};

}  // namespace hw::logrelay
