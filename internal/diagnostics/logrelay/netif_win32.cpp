#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/diagnostics/logrelay/logrelay.hpp"

namespace hw::logrelay {

Result<std::vector<InterfaceAddr>> SystemInterfaces() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buf;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buf.resize(size);
        rc = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
    }
    if (rc != NO_ERROR) {
        return Fail(Error(Sprintf("route ip+net: GetAdaptersAddresses failed with %d", static_cast<int>(rc))));
    }
    std::vector<InterfaceAddr> out;
    for (auto* ad = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()); ad != nullptr; ad = ad->Next) {
        for (auto* u = ad->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const sockaddr* sa = u->Address.lpSockaddr;
            if (sa == nullptr || sa->sa_family != AF_INET) continue;
            InterfaceAddr a;
            std::memcpy(a.IP.data(), &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
            unsigned bits = u->OnLinkPrefixLength > 32 ? 32 : u->OnLinkPrefixLength;
            std::uint32_t mask = bits == 0 ? 0 : 0xFFFFFFFFu << (32 - bits);
            a.Mask = {static_cast<std::uint8_t>(mask >> 24), static_cast<std::uint8_t>(mask >> 16),
                      static_cast<std::uint8_t>(mask >> 8), static_cast<std::uint8_t>(mask)};
            out.push_back(a);
        }
    }
    return out;
}

}  // namespace hw::logrelay
