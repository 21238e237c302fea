/*
 * Lists this machine's IPv4 interfaces and finds its outgoing address through the POSIX socket
 * calls, giving addresses in host byte order. Failure carries no error: the list comes back empty,
 * the single address as nullopt.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "internal/multiplayer/discovery.hpp"

namespace hw::multiplayer {

std::vector<InterfaceAddr> listInterfaces() {
    std::vector<InterfaceAddr> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // An interface may have no address at all, so the null tests come before sa_family is
        // read. The casts below hold for AF_INET only.
        if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        const auto* m = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask);
        out.push_back(InterfaceAddr{i->ifa_name, ntohl(a->sin_addr.s_addr), ntohl(m->sin_addr.s_addr)});
    }
    ::freeifaddrs(list);
    return out;
}

// The address the default route uses: a UDP socket "connected" outward
// sends nothing but learns it.
std::optional<uint32_t> findLocalAddress() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return std::nullopt;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    ::inet_pton(AF_INET, "192.0.2.1", &to.sin_addr);
    std::optional<uint32_t> out;
    sockaddr_in me{};
    socklen_t len = sizeof me;
    // Order matters: the local address is chosen by connect, and before it getsockname would give
    // 0.0.0.0. With no route, connect fails and the result stays empty.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&me), &len) == 0) {
        out = ntohl(me.sin_addr.s_addr);
    }
    ::close(s);
    return out;
}

}  // namespace hw::multiplayer
