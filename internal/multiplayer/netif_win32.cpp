/*
 * Answers the same two questions through the Windows IP helper and Winsock, with addresses and
 * masks in host byte order and an empty result on failure. The socket call in findLocalAddress
 * works only once WSAStartup has run in the process.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "internal/multiplayer/discovery.hpp"

namespace hw::multiplayer {

std::vector<InterfaceAddr> listInterfaces() {
    std::vector<InterfaceAddr> out;
    ULONG size = 16384;
    std::vector<unsigned char> buf(size);
    ULONG rc = 0;
    // On overflow the call stores the size it needs in size, and the buffer grows to that.
    // Adapters can appear between two calls, hence the loop; a third overflow leaves rc set and
    // the list empty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        rc = ::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                    nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
        if (rc != ERROR_BUFFER_OVERFLOW) break;
        buf.resize(size);
    }
    if (rc != NO_ERROR) return out;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()); a != nullptr; a = a->Next) {
        // An adapter with several IPv4 addresses gives one entry for each, under the same name.
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            if (u->Address.lpSockaddr->sa_family != AF_INET) continue;
            const auto* in = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
            const uint8_t bits = u->OnLinkPrefixLength;
            // A prefix of 24 gives 1 << 8 = 256, less 1 is 0xFF, inverted 0xFFFFFF00. Prefix 0 is
            // taken apart because shifting a 32-bit value by 32 is undefined, and one above 32
            // would make the count negative.
            const uint32_t mask = bits == 0 ? 0 : bits >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - bits)) - 1);
            out.push_back(InterfaceAddr{a->AdapterName, ntohl(in->sin_addr.s_addr), mask});
        }
    }
    return out;
}

std::optional<uint32_t> findLocalAddress() {
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) return std::nullopt;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    ::inet_pton(AF_INET, "192.0.2.1", &to.sin_addr);
    std::optional<uint32_t> out;
    sockaddr_in me{};
    int len = sizeof me;
    // Connecting a UDP socket sends no datagram; it only makes the system pick the local address
    // that getsockname then reads.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&me), &len) == 0) {
        out = ntohl(me.sin_addr.s_addr);
    }
    ::closesocket(s);
    return out;
}

}  // namespace hw::multiplayer
