#include "internal/diagnostics/logrelay/table.hpp"

#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"

namespace hw::logrelay {
namespace {

constexpr std::string_view serviceWord = "HWLOG";

bool equalFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool readText(const nlohmann::ordered_json& v, std::string& out) {
    if (v.is_null()) return true;  // null leaves the field as it is
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool readInt(const nlohmann::ordered_json& v, std::int64_t& out) {
    if (v.is_null()) return true;
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        out = v.get<std::int64_t>();
        return true;
    }
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    return false;  // fractions, exponents, texts and flags do not fit an integer
}

}  // namespace

std::string encodeAnnounce(const announce& a) {
    std::string out = "{\"s\":" + nlohmann::json(a.Service).dump();
    if (!a.Host.empty()) out += ",\"h\":" + nlohmann::json(a.Host).dump();
    if (a.Port != 0) out += Sprintf(",\"p\":%d", a.Port);
    if (a.Query != 0) out += Sprintf(",\"q\":%d", a.Query);
    out += '}';
    return out;
}

const std::string& queryDatagram() {
    static const std::string q = [] {
        announce a;
        a.Service = serviceWord;
        a.Query = 1;
        return encodeAnnounce(a);
    }();
    return q;
}

std::optional<announce> decodeAnnounce(std::string_view datagram) {
    auto doc = nlohmann::ordered_json::parse(datagram.begin(), datagram.end(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    announce a;
    if (doc.is_null()) return a;
    if (!doc.is_object()) return std::nullopt;
    for (const auto& [key, value] : doc.items()) {
        bool ok = true;
        if (equalFold(key, "s")) {
            ok = readText(value, a.Service);
        } else if (equalFold(key, "h")) {
            ok = readText(value, a.Host);
        } else if (equalFold(key, "p")) {
            ok = readInt(value, a.Port);
        } else if (equalFold(key, "q")) {
            ok = readInt(value, a.Query);
        }
        if (!ok) return std::nullopt;
    }
    return a;
}

std::string relayAddr(std::string_view ip, std::int64_t port) {
    if (ip.find(':') != std::string_view::npos) return Sprintf("[%s]:%d", ip, port);
    return Sprintf("%s:%d", ip, port);
}

bool relayTable::accept(std::string_view datagram, std::string_view srcIP, std::chrono::steady_clock::time_point now) {
    if (datagram.size() > maxDatagram) return false;
    auto a = decodeAnnounce(datagram);
    // Queries, the game's own echoed back included, carry no port.
    if (!a || a->Service != serviceWord || a->Port == 0) return false;
    std::string addr = relayAddr(srcIP, a->Port);
    std::unique_lock lock(mu);
    if (closed) return false;
    auto it = relays.find(addr);
    bool changed = it == relays.end() || it->second.HostName != a->Host;
    relays[addr] = RelayEndpoint{addr, a->Host, now};
    return changed;
}

int relayTable::expire(std::chrono::steady_clock::time_point now) {
    std::unique_lock lock(mu);
    int removed = 0;
    for (auto it = relays.begin(); it != relays.end();) {
        if (now - it->second.LastSeen > relayTTL) {
            it = relays.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

std::vector<RelayEndpoint> relayTable::list() const {
    std::shared_lock lock(mu);
    std::vector<RelayEndpoint> out;
    out.reserve(relays.size());
    for (const auto& [addr, r] : relays) out.push_back(r);  // the map keeps byte order of Addr
    return out;
}

void relayTable::close() {
    std::unique_lock lock(mu);
    closed = true;
}

}  // namespace hw::logrelay
