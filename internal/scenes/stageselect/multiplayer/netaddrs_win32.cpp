/*
 * Asks Windows for its adapters and turns each into a record of name, up and loopback flags, and
 * IPv4 addresses in host byte order. The adapter list lives inside buf and points into it, so
 * names and addresses are copied out before the vector goes. A failed query leaves the interfaces
 * empty; sendFrom is filled either way.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "internal/multiplayer/discovery.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

namespace hw::stageselect {

namespace {

// The adapter's name as the system shows it; its identifier when it has none.
std::string adapterName(const IP_ADAPTER_ADDRESSES* a) {
    if (a->FriendlyName != nullptr && a->FriendlyName[0] != 0) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, a->FriendlyName, -1, nullptr, 0, nullptr, nullptr);
        // With length -1 the count includes the terminating null: "LAN" gives n = 4, cut to 3
        // below. An n of 0 is a failed conversion and falls back to AdapterName.
        if (n > 1) {
            std::string out(size_t(n), '\0');
            WideCharToMultiByte(CP_UTF8, 0, a->FriendlyName, -1, out.data(), n, nullptr, nullptr);
            out.resize(size_t(n - 1));
            return out;
        }
    }
    return a->AdapterName != nullptr ? std::string(a->AdapterName) : std::string();
}

}  // namespace

systemNetView readSystemNet() {
    systemNetView out;
    ULONG size = 16384;
    std::vector<unsigned char> buf(size);
    ULONG rc = 0;
    // On overflow the call writes the needed bytes into size, but adapters can change before the
    // next call, so it gets three tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        rc = ::GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                    nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
        if (rc != ERROR_BUFFER_OVERFLOW) break;
        buf.resize(size);
    }
    if (rc == NO_ERROR) {
        for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()); a != nullptr; a = a->Next) {
            systemInterface& i = out.interfaces.emplace_back();
            i.name = adapterName(a);
            i.up = a->OperStatus == IfOperStatusUp;
            i.loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
            for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
                const sockaddr* sa = u->Address.lpSockaddr;
                if (sa == nullptr) continue;
                if (sa->sa_family == AF_INET) {
                    i.addrs.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr));
                } else if (sa->sa_family == AF_INET6) {
                    const auto& a6 = reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr;
                    if (IN6_IS_ADDR_V4MAPPED(&a6)) {
                        uint32_t v = 0;
                        // The IPv4 part sits in bytes 12 to 15, in network order: 10, 0, 0, 1 ends
                        // up as 0x0A000001.
                        std::memcpy(&v, a6.s6_addr + 12, 4);
                        i.addrs.push_back(ntohl(v));
                    }
                }
            }
        }
    }
    out.sendFrom = multiplayer::findLocalAddress();
    return out;
}

}  // namespace hw::stageselect
