/*
 * Builds a snapshot of the machine's network interfaces, with their IPv4 addresses in host byte
 * order, by folding the flat list from getifaddrs into one record per name. If the listing fails,
 * the interfaces stay empty but sendFrom is still filled.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "internal/multiplayer/discovery.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

namespace hw::stageselect {

systemNetView readSystemNet() {
    systemNetView out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
            if (i->ifa_name == nullptr) continue;
            systemInterface* at = nullptr;
            // getifaddrs gives an entry per address, so an interface with two addresses comes up
            // twice; both must land in the one record of that name.
            for (auto& k : out.interfaces)
                if (k.name == i->ifa_name) at = &k;
            if (at == nullptr) {
                at = &out.interfaces.emplace_back();
                at->name = i->ifa_name;
            }
            at->up = at->up || (i->ifa_flags & IFF_UP) != 0;
            at->loopback = at->loopback || (i->ifa_flags & IFF_LOOPBACK) != 0;
            // An entry without an address still leaves its name and flags in the view.
            if (i->ifa_addr == nullptr) continue;
            if (i->ifa_addr->sa_family == AF_INET) {
                at->addrs.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
            } else if (i->ifa_addr->sa_family == AF_INET6) {
                // An IPv4 address in its mapped 16-byte form counts as IPv4.
                const auto& a6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
                if (IN6_IS_ADDR_V4MAPPED(&a6)) {
                    uint32_t v = 0;
                    std::memcpy(&v, a6.s6_addr + 12, 4);
                    at->addrs.push_back(ntohl(v));
                }
            }
        }
        ::freeifaddrs(list);
    }
    out.sendFrom = multiplayer::findLocalAddress();
    return out;
}

}  // namespace hw::stageselect
