#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "internal/core/format.hpp"
#include "internal/diagnostics/logrelay/logrelay.hpp"

namespace hw::logrelay {

Result<std::vector<InterfaceAddr>> SystemInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Fail(Error(Sprintf("route ip+net: %s", std::strerror(errno))));
    std::vector<InterfaceAddr> out;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_netmask == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        InterfaceAddr a;
        std::memcpy(a.IP.data(), &reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr, 4);
        std::memcpy(a.Mask.data(), &reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr, 4);
        out.push_back(a);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace hw::logrelay
