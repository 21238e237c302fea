#pragma once

// Finding log relays on the local network: the game asks on UDP port 42425
// who offers the "HWLOG" service, keeps a table of the relays that answer,
// forgets those that fall silent, and signals every change that matters.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::logrelay {

inline constexpr std::uint16_t DiscoveryPort = 42425;

using IPv4 = std::array<std::uint8_t, 4>;

struct UDPTarget {
    IPv4 IP{};
    std::uint16_t Port = 0;
    bool operator==(const UDPTarget&) const = default;
};

// One IP-and-mask address of a network interface.
struct InterfaceAddr {
    IPv4 IP{};
    IPv4 Mask{};
};

// Where the queries go. The system source broadcasts on the local network;
// tests hand in their own so that nothing leaves the loopback interface.
class TargetSource {
public:
    virtual ~TargetSource() = default;
    // Worked out once, when the query task starts.
    virtual std::vector<UDPTarget> QueryTargets() = 0;
};

// The limited broadcast, the primary address's subnet broadcast and the sweep
// of its 256-address block, from the system's own addresses.
std::shared_ptr<TargetSource> SystemTargets();

// The query targets for a primary address and the interface list, in
// sending order (broadcasts, then the sweep).
std::vector<UDPTarget> BuildQueryTargets(std::optional<IPv4> primary, const Result<std::vector<InterfaceAddr>>& ifaces,
                                         std::uint16_t port);
// The subnet broadcast of the interface address equal to primary, else
// 255.255.255.255.
IPv4 SubnetBroadcast(IPv4 primary, const Result<std::vector<InterfaceAddr>>& ifaces);

// The system's interface addresses in the order the system lists them.
Result<std::vector<InterfaceAddr>> SystemInterfaces();
// The local IPv4 address the system would use to reach the internet.
std::optional<IPv4> PrimaryIPv4();

struct RelayEndpoint {
    std::string Addr;  // source address of the answer and its "p": "10.0.0.3:9000"
    std::string HostName;
    std::chrono::steady_clock::time_point LastSeen;
};

// A wake-up with room for one token that can also be closed for good.
class Signal {
public:
    // Puts a token when there is room; never waits.
    void Notify();
    void Close();
    bool IsClosed() const;
    // Takes a token (true) or returns false once the signal is closed.
    bool Wait();
    // As Wait, giving up after d (false).
    bool WaitFor(std::chrono::milliseconds d);

private:
    mutable std::mutex mu;
    std::condition_variable cv;
    bool token = false;
    bool closed = false;
};

struct Options {
    std::string ListenIP = "0.0.0.0";
    std::uint16_t ListenPort = DiscoveryPort;
    std::shared_ptr<TargetSource> Targets;  // null: SystemTargets()
};

class Discoverer {
public:
    ~Discoverer();
    Discoverer(const Discoverer&) = delete;
    Discoverer& operator=(const Discoverer&) = delete;

    // Stops discovery once; later calls do nothing.
    void Close();
    // A token means the relay table changed in a way that matters. It is
    // closed together with Done, so a waiter also wakes when discovery stops.
    Signal& Updates();
    // Closed when discovery stops.
    const Signal& Done() const;
    // Copies of all known relays sorted by Addr in byte order.
    std::vector<RelayEndpoint> Relays() const;
    // The Addr of the first of Relays, or "".
    std::string BestRelay() const;
    // The port the socket is bound to.
    std::uint16_t LocalPort() const;

    struct impl;

private:
    explicit Discoverer(std::unique_ptr<impl> p);
    friend Result<std::unique_ptr<Discoverer>> NewDiscoverer(Options opts);
    std::unique_ptr<impl> p;
};

// Opens the UDP socket (IPv4, all local addresses, port 42425 unless the
// options say otherwise) and starts listening, expiry and queries.
Result<std::unique_ptr<Discoverer>> NewDiscoverer(Options opts = {});

}  // namespace hw::logrelay
