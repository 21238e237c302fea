#include <condition_variable>

#include "internal/diagnostics/logrelay/logrelay.hpp"

namespace hw::logrelay {
namespace {

constexpr IPv4 limitedBroadcast{255, 255, 255, 255};

class systemTargets final : public TargetSource {
public:
    std::vector<UDPTarget> QueryTargets() override {
        return BuildQueryTargets(PrimaryIPv4(), SystemInterfaces(), DiscoveryPort);
    }
};

}  // namespace

std::shared_ptr<TargetSource> SystemTargets() { return std::make_shared<systemTargets>(); }

IPv4 SubnetBroadcast(IPv4 primary, const Result<std::vector<InterfaceAddr>>& ifaces) {
    if (!ifaces) return limitedBroadcast;
    for (const InterfaceAddr& a : *ifaces) {
        if (a.IP != primary) continue;
        IPv4 out{};
        for (size_t i = 0; i < 4; ++i) {
            out[i] = static_cast<std::uint8_t>(a.IP[i] | static_cast<std::uint8_t>(~a.Mask[i]));
        }
        return out;
    }
    return limitedBroadcast;
}

std::vector<UDPTarget> BuildQueryTargets(std::optional<IPv4> primary, const Result<std::vector<InterfaceAddr>>& ifaces,
                                         std::uint16_t port) {
    std::vector<UDPTarget> out;
    out.push_back({limitedBroadcast, port});
    if (!primary) return out;
    if (IPv4 sub = SubnetBroadcast(*primary, ifaces); sub != limitedBroadcast) out.push_back({sub, port});
    // A fixed sweep of the primary address's 256-address block, whatever the mask.
    for (int j = 1; j <= 254; ++j) {
        IPv4 ip = *primary;
        ip[3] = static_cast<std::uint8_t>(j);
        if (ip == *primary) continue;
        out.push_back({ip, port});
    }
    return out;
}

void Signal::Notify() {
    {
        std::lock_guard lock(mu);
        if (closed || token) return;
        token = true;
    }
    cv.notify_one();
}

void Signal::Close() {
    {
        std::lock_guard lock(mu);
        closed = true;
    }
    cv.notify_all();
}

bool Signal::IsClosed() const {
    std::lock_guard lock(mu);
    return closed;
}

bool Signal::Wait() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return token || closed; });
    if (closed) return false;
    token = false;
    return true;
}

bool Signal::WaitFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mu);
    if (!cv.wait_for(lock, d, [&] { return token || closed; }) || closed) return false;
    token = false;
    return true;
}

}  // namespace hw::logrelay
