#pragma once

// LAN discovery: a host announces itself in small JSON datagrams on UDP
// port 42424 and answers queries; a guest queries and lists the hosts it
// hears, dropping those that fall silent. Addresses, ports, targets, the
// interface list and the local-address finder come from injectable
// sources, so tests stay on 127.0.0.1; by default the sends stay inside the
// local subnet (at most a /24, private or link-local ranges only).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

inline constexpr uint16_t DiscoveryPort = 42424;

struct DiscoveryAnnounce {
    std::string Game;
    std::string Service;
    uint32_t ProtocolVersion = 0;
    std::string ContentHash;
    std::string Host;
    int64_t Port = 0;
    std::string IP;
    int64_t Query = 0;
    std::string MapName;
    std::string MapMode;
};

std::string encodeDiscoveryAnnounce(const DiscoveryAnnounce& a);
// Lenient: unknown keys are ignored, missing ones stay empty; anything but
// one JSON object with values of the right kinds is refused.
std::optional<DiscoveryAnnounce> decodeDiscoveryAnnounce(std::string_view datagram);

// IPv4 addresses as host-order integers.
struct InterfaceAddr {
    std::string Name;
    uint32_t Addr = 0;
    uint32_t Mask = 0;
};
struct DiscoveryTarget {
    uint32_t IP = 0;
    uint16_t Port = 0;
    bool operator==(const DiscoveryTarget&) const = default;
};

std::optional<uint32_t> parseIPv4(std::string_view text);
std::string formatIPv4(uint32_t ip);
bool privateOrLinkLocal(uint32_t ip);
// The broadcast address of the interface holding ip, or 255.255.255.255.
uint32_t subnetBroadcast(uint32_t ip, const std::vector<InterfaceAddr>& ifs);
// The unicast sweep: the hosts of ip's own subnet, at most its /24, less
// itself; empty unless ip is private or link-local and on an interface.
std::vector<uint32_t> sweepTargets(uint32_t ip, const std::vector<InterfaceAddr>& ifs);
// True when src lies inside the subnet of one of the interfaces.
bool sourceIsLocal(uint32_t src, const std::vector<InterfaceAddr>& ifs);

// The machine's IPv4 interfaces and the address its default route uses.
std::vector<InterfaceAddr> listInterfaces();
std::optional<uint32_t> findLocalAddress();

// Where discovery binds and sends; the defaults are the production ones.
struct DiscoveryNet {
    std::string BindAddress = "0.0.0.0";
    uint16_t Port = DiscoveryPort;  // 0: one the system picks
    std::function<std::vector<InterfaceAddr>()> Interfaces = listInterfaces;
    std::function<std::optional<uint32_t>()> LocalAddress = findLocalAddress;
    // When set, these replace the broadcast and sweep lists.
    std::optional<std::vector<DiscoveryTarget>> Broadcast, Sweep;
    // Query answers at most this often (a token bucket of one second).
    int AnswersPerSecond = 16;
    // The guest's expiry passes: how often, and the clock each one reads.
    std::chrono::milliseconds ExpireEvery{2000};
    std::function<std::chrono::steady_clock::time_point()> ExpireClock = std::chrono::steady_clock::now;
};

struct DiscoveredHost {
    std::string Addr;
    std::string HostName;
    std::chrono::steady_clock::time_point LastSeen;
    std::string MapName;
    std::string MapMode;
};

// The guest's table of hosts; its clock is the caller's.
class hostTable {
public:
    void recordHost(const std::string& addr, std::chrono::steady_clock::time_point t, const DiscoveryAnnounce& a);
    void expireHosts(std::chrono::steady_clock::time_point now);
    std::vector<DiscoveredHost> Hosts() const;
    uint64_t Revision() const;

private:
    mutable std::mutex mu;
    std::map<std::string, DiscoveredHost> hosts;
    uint64_t revision = 0;
};

class Broadcaster {
public:
    static Result<std::unique_ptr<Broadcaster>> New(const std::string& host, const std::string& ip, int port,
                                                    const std::string& mapName, const std::string& mapMode,
                                                    DiscoveryNet net = {});
    ~Broadcaster();
    void Close();
    uint16_t BoundPort() const;
    struct Impl;

private:
    std::shared_ptr<Impl> p;
};

class Discoverer {
public:
    static Result<std::unique_ptr<Discoverer>> New(DiscoveryNet net = {});
    ~Discoverer();
    void Close();
    std::vector<DiscoveredHost> Hosts() const;
    uint64_t HostsRevision() const;
    uint16_t BoundPort() const;
    struct Impl;

private:
    std::shared_ptr<Impl> p;
};

}  // namespace hw::multiplayer
