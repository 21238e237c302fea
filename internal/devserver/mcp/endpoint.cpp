// JSON-RPC 2.0 and the Model Context Protocol methods the server answers:
// initialize, ping, tools/list and tools/call, with every tool argument
// checked against its record before a handler sees it.
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "internal/core/format.hpp"
#include "internal/devserver/mcp/schema.hpp"
#include "internal/devserver/mcp/server.hpp"
#include "internal/devserver/mcp/tools.hpp"

namespace hw::devmcp {

using json = nlohmann::ordered_json;

namespace {

// newSession drops the oldest id once this many are held, so repeated initialize calls cannot grow
// the list without end.
constexpr size_t maxSessions = 256;
// The versions initialize echoes back when a client asks for one of them; a request for another,
// or for none, is answered with latestProtocol.
constexpr const char* protocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
constexpr const char* latestProtocol = "2025-06-18";

// JSON Schema has one integer type, so the integer widths share the default; InputSchema tells
// them apart by their bounds.
const char* typeName(FieldType t) {
    switch (t) {
        case FieldType::Bool: return "boolean";
        case FieldType::Number: return "number";
        case FieldType::String: return "string";
        default: return "integer";
    }
}

// Three bytes become four characters of six bits each. The uint8_t casts matter where char is
// signed: a byte of 0x80 or more would otherwise sign-extend and spoil the bits above it.
std::string base64(std::string_view in) {
    static constexpr char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += tbl[v >> 18], out += tbl[(v >> 12) & 63], out += tbl[(v >> 6) & 63], out += tbl[v & 63];
    }
    // After the loop i stands at the unpaired tail. One byte left gives two characters and "==",
    // two bytes give three and "=": "Ma" is 0x4D6100, which splits into 19, 22 and 4, so "TWE=". A
    // length divisible by three takes neither branch.
    if (i + 1 == in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        out += tbl[v >> 18], out += tbl[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += tbl[v >> 18], out += tbl[(v >> 12) & 63], out += tbl[(v >> 6) & 63], out += '=';
    }
    return out;
}

Endpoint::Reply reply(unsigned status, std::string body) {
    Endpoint::Reply r;
    r.Status = status;
    r.Body = std::move(body);
    return r;
}

json rpcError(const json& id, int code, std::string_view message) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json rpcResult(const json& id, json result) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// An integer field's value, refusing what its type cannot hold before any
// conversion (so -1 never becomes tower 4294967295).
Result<Args::Value> decodeInteger(const FieldDef& f, const json& v) {
    auto bad = [&](std::string_view why) {
        return Fail(Errorf("invalid arguments: property %q: %s", f.Key, why));
    };
    // Sign and magnitude are kept apart so that negative values and those above INT64_MAX can
    // share the range checks below.
    bool neg = false;
    uint64_t mag = 0;
    // is_number_integer is true for unsigned values as well, so this test has to come first;
    // otherwise 18446744073709551615 would be read through int64_t and turn negative.
    if (v.is_number_unsigned()) {
        mag = v.get<uint64_t>();
    } else if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        neg = i < 0;
        // Adding one before negating keeps INT64_MIN from overflowing: -5 becomes -(-4) + 1 = 5.
        mag = neg ? static_cast<uint64_t>(-(i + 1)) + 1 : static_cast<uint64_t>(i);
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // A whole number written as a float is accepted, so 3.0 counts as 3 while 3.5 is refused.
        if (!std::isfinite(d) || std::floor(d) != d) return bad("must be an integer");
        // The range is tested while the value is still a double, because converting one that the
        // integer type cannot hold is undefined. The upper bound is 2^64 itself, which no longer
        // fits, hence >=.
        if (d >= 18446744073709551616.0 || d < -9223372036854775808.0) return bad("integer out of range");
        neg = d < 0;
        mag = neg ? static_cast<uint64_t>(-(d + 1)) + 1 : static_cast<uint64_t>(d);
    } else {
        return bad("must be an integer");
    }
    switch (f.Type) {
        case FieldType::UInt32:
            if (neg) return bad("must be >= 0");
            if (mag > 4294967295ull) return bad("must be <= 4294967295");
            return Args::Value(mag);
        case FieldType::UInt64:
            if (neg) return bad("must be >= 0");
            return Args::Value(mag);
        default:
            // The negative side reaches one further than the positive: 2^63 is a valid magnitude
            // for INT64_MIN but too large without the sign.
            if (neg ? mag > 9223372036854775808ull : mag > 9223372036854775807ull) return bad("integer out of range");
            // The unsigned subtraction wraps to the two's complement pattern, so a magnitude of 5
            // becomes 2^64 - 5 and then -5, and 2^63 becomes INT64_MIN without a signed overflow.
            return Args::Value(neg ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag));
    }
}

}  // namespace

// Describes to the client what DecodeArgs and decodeInteger enforce; a change to the bounds, the
// required rule or the handling of extra properties has to be made on both sides.
json InputSchema(const RecordDef& r) {
    json props = json::object();
    json required = json::array();
    for (const auto& f : r.Fields) {
        json p;
        p["type"] = typeName(f.Type);
        p["description"] = f.Description;
        if (f.Type == FieldType::UInt32 || f.Type == FieldType::UInt64) p["minimum"] = 0;
        if (f.Type == FieldType::UInt32) p["maximum"] = 4294967295ull;
        props[std::string(f.Key)] = std::move(p);
        if (!f.Optional) required.push_back(f.Key);
    }
    json s;
    s["type"] = "object";
    s["properties"] = std::move(props);
    // The key is left out when the record has no required field.
    if (!required.empty()) s["required"] = std::move(required);
    s["additionalProperties"] = false;
    return s;
}

// Fields are decoded in the record's order, and the first failure ends the call, so a caller
// learns of one bad property at a time. Optional properties that are absent are not set in the
// result.
Result<Args> DecodeArgs(const RecordDef& r, const json& in) {
    Args out;
    // A call without arguments arrives here as null and is treated like an empty object: it passes
    // unless the record has a required field.
    if (in.is_null()) {
        for (const auto& f : r.Fields)
            if (!f.Optional) return Fail(Errorf("invalid arguments: missing required property %q", f.Key));
        return out;
    }
    if (!in.is_object()) return Fail(Error("invalid arguments: must be an object"));
    // Unknown names are looked for before values are read, so a misspelt optional property is
    // reported instead of being silently ignored.
    for (const auto& [key, _] : in.items()) {
        bool known = false;
        for (const auto& f : r.Fields) known = known || f.Key == key;
        if (!known) return Fail(Errorf("invalid arguments: unexpected property %q", key));
    }
    for (const auto& f : r.Fields) {
        auto it = in.find(std::string(f.Key));
        if (it == in.end()) {
            if (!f.Optional) return Fail(Errorf("invalid arguments: missing required property %q", f.Key));
            continue;
        }
        const json& v = *it;
        switch (f.Type) {
            case FieldType::Bool:
                if (!v.is_boolean()) return Fail(Errorf("invalid arguments: property %q: must be a boolean", f.Key));
                out.Set(f.Key, v.get<bool>());
                break;
            case FieldType::String:
                if (!v.is_string()) return Fail(Errorf("invalid arguments: property %q: must be a string", f.Key));
                out.Set(f.Key, v.get<std::string>());
                break;
            case FieldType::Number:
                // Integers pass too, and are converted to double: a Number field given 1 receives
                // 1.0.
                if (!v.is_number()) return Fail(Errorf("invalid arguments: property %q: must be a number", f.Key));
                out.Set(f.Key, v.get<double>());
                break;
            default: {
                auto val = decodeInteger(f, v);
                if (!val) return Fail(val.error());
                out.Set(f.Key, std::move(*val));
            }
        }
    }
    return out;
}

json ToolsListJSON() {
    json tools = json::array();
    for (const auto& t : Tools()) {
        // Each tool's Record must name a record that FindRecord knows, because the pointer is
        // dereferenced here and in CallTool without a test.
        const RecordDef* r = FindRecord(t.Record);
        json j;
        j["name"] = t.Name;
        j["description"] = t.Description;
        j["inputSchema"] = InputSchema(*r);
        tools.push_back(std::move(j));
    }
    return tools;
}

json ToolResultJSON(const ToolResult& r) {
    json content = json::array();
    for (const auto& c : r.Items) {
        if (c.Type == Content::Text) {
            content.push_back({{"type", "text"}, {"text", c.Body}});
        } else {
            // An image body holds raw bytes, which a JSON string cannot carry, hence the base64.
            content.push_back({{"type", "image"}, {"data", base64(c.Body)}, {"mimeType", c.MIME}});
        }
    }
    json j;
    j["content"] = std::move(content);
    if (r.IsError) j["isError"] = true;
    return j;
}

// index is a position in Tools(), and HandlerFor uses the same numbering, so the two must stay in
// step. Bad arguments come back as an error result inside a successful JSON-RPC answer, and the
// handler is not run.
ToolResult CallTool(const Context& ctx, Bridge& bridge, size_t index, const json& arguments) {
    const ToolDef& t = Tools()[index];
    auto args = DecodeArgs(*FindRecord(t.Record), arguments);
    if (!args) return ToolResult::ErrorResult(args.error());
    return HandlerFor(index)(ctx, *args, bridge);
}

std::string Endpoint::newSession() {
    // One generator per thread, so call threads can draw ids at the same time without a lock; mu
    // is needed just for the list.
    static thread_local std::mt19937_64 rng{std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32)};
    std::string id = Sprintf("%016x%016x", rng(), rng());
    std::lock_guard l(mu);
    // Eviction goes by age of creation: knownSession does not move an id when it is used, so a
    // busy old session is dropped before an idle newer one. Its next request gets a 404.
    if (sessions.size() >= maxSessions) sessions.pop_front();
    sessions.push_back(id);
    return id;
}

bool Endpoint::knownSession(std::string_view id) {
    std::lock_guard l(mu);
    for (const auto& s : sessions)
        if (s == id) return true;
    return false;
}

// False means the id was not in the list, which the HTTP side turns into a 404.
bool Endpoint::EndSession(std::string_view id) {
    std::lock_guard l(mu);
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if (*it == id) {
            sessions.erase(it);
            return true;
        }
    }
    return false;
}

namespace {

// The value of the four hex digits at s[i], or -1.
int hex4(std::string_view s, size_t i) {
    if (i + 4 > s.size()) return -1;
    int v = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const char c = s[k];
        // Both letter cases are accepted. "D83D" gives 13, 8, 3, 13 and so 55357, which is 0xD83D.
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// JSON's grammar allows a \u escape of half a surrogate pair, which names no
// character; it becomes U+FFFD, so a text holding one reaches the argument
// checks instead of failing the whole message.
std::string withoutLoneSurrogates(std::string_view body) {
    std::string out;
    size_t copied = 0;
    // Walks the raw text before it is parsed. "copied" marks the end of what has already gone to
    // out, so untouched stretches are appended in one piece.
    for (size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i] != '\\') continue;
        if (body[i + 1] != 'u') {
            ++i;  // another escape: its character is not a backslash
            continue;
        }
        const int v = hex4(body, i + 2);
        // Ordinary characters are left alone, and so is a malformed escape, for which hex4 gave
        // -1; the parser then rejects it. Five here and one from the loop skip the six characters
        // of the escape.
        if (v < 0xD800 || v > 0xDFFF) {
            i += 5;
            continue;
        }
        const bool paired = v <= 0xDBFF && i + 7 < body.size() && body[i + 6] == '\\' && body[i + 7] == 'u' &&
                            hex4(body, i + 8) >= 0xDC00 && hex4(body, i + 8) <= 0xDFFF;
        if (paired) {
            i += 11;
            continue;
        }
        out.append(body.substr(copied, i - copied)).append("\\uFFFD");
        copied = i + 6;
        i += 5;
    }
    // A replacement sets copied to at least 6, so zero means that nothing was changed.
    if (copied == 0) return std::string(body);
    out.append(body.substr(copied));
    return out;
}

}  // namespace

// Malformed messages get HTTP 400, an unknown session 404, and messages that need no answer 202
// with an empty body. Once the session is accepted, an unknown method or tool is a JSON-RPC error
// under status 200.
Endpoint::Reply Endpoint::Post(const Context& ctx, std::string_view body, std::string_view sessionID) {
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
    json msg = json::parse(withoutLoneSurrogates(body), nullptr, false);
    if (msg.is_discarded()) return reply(400, rpcError(nullptr, -32700, "parse error").dump());
    // The tests run in this order because the key lookup needs an object. A batch, being an array,
    // is refused here.
    if (!msg.is_object() || !msg.contains("jsonrpc") || msg["jsonrpc"] != "2.0")
        return reply(400, rpcError(nullptr, -32600, "invalid request: one JSON-RPC 2.0 message per POST").dump());
    bool hasID = msg.contains("id");
    json id = hasID ? msg["id"] : json(nullptr);
    // An id that is present but null, fractional or structured is refused; a missing id is a
    // different case and marks a notification.
    if (hasID && !(id.is_string() || id.is_number_integer() || id.is_number_unsigned()))
        return reply(400, rpcError(nullptr, -32600, "invalid request: bad id").dump());
    auto m = msg.find("method");
    if (m == msg.end()) return reply(202, {});  // a response from the client: nothing to answer
    if (!m->is_string()) return reply(400, rpcError(id, -32600, "invalid request: method must be a string").dump());
    std::string method = m->get<std::string>();

    if (method == "initialize") {
        if (!hasID) return reply(400, rpcError(nullptr, -32600, "invalid request: initialize needs an id").dump());
        std::string version = latestProtocol;
        if (auto p = msg.find("params"); p != msg.end() && p->is_object()) {
            // The client's version is taken over only if it is in the list, so the answer never
            // names a version outside it.
            if (auto v = p->find("protocolVersion"); v != p->end() && v->is_string())
                for (const char* s : protocolVersions)
                    if (*v == s) version = s;
        }
        json result;
        result["protocolVersion"] = version;
        result["capabilities"] = {{"tools", {{"listChanged", true}}}};
        result["serverInfo"] = {{"name", "halcyonwarde"}, {"title", "Halcyon Warde Dev Server"}, {"version", "0.1.0"}};
        Reply r = reply(200, rpcResult(id, std::move(result)).dump());
        // deliver in server.cpp sends this id as the Mcp-Session-Id header, which the client must
        // repeat on its later requests.
        r.SessionID = newSession();
        return r;
    }
    // initialize is handled above because it is what creates a session; the methods below need
    // one.
    if (sessionID.empty()) return reply(400, rpcError(id, -32600, "missing Mcp-Session-Id header").dump());
    if (!knownSession(sessionID)) return reply(404, rpcError(id, -32001, "session not found").dump());
    // This comes after the session test, so a notification for an ended session gets the 404. A
    // tools/call without an id stops here and is not run.
    if (!hasID) return reply(202, {});  // notifications (initialized, cancelled, ...) need no answer

    if (method == "ping") return reply(200, rpcResult(id, json::object()).dump());
    if (method == "tools/list") return reply(200, rpcResult(id, {{"tools", ToolsListJSON()}}).dump());
    if (method == "tools/call") {
        auto p = msg.find("params");
        if (p == msg.end() || !p->is_object() || !p->contains("name") || !(*p)["name"].is_string())
            return reply(200, rpcError(id, -32602, "invalid params: tools/call needs a tool name").dump());
        std::string name = (*p)["name"].get<std::string>();
        const auto& tools = Tools();
        for (size_t i = 0; i < tools.size(); ++i) {
            if (tools[i].Name != name) continue;
            // Missing arguments become null, which DecodeArgs accepts as no arguments.
            json args = p->contains("arguments") ? (*p)["arguments"] : json(nullptr);
            return reply(200, rpcResult(id, ToolResultJSON(CallTool(ctx, bridge, i, args))).dump());
        }
        return reply(200, rpcError(id, -32602, Sprintf("unknown tool %q", name)).dump());
    }
    return reply(200, rpcError(id, -32601, Sprintf("method %q not found", method)).dump());
}

// Empty text means the server stays off. Any agentEnv value turns it on when mcpEnv is empty, by
// standing in "1", which selects 7777. "8080" comes back unchanged, while "abc", "8080x" or a
// number too large for int64_t gives 7777. The range is not tested here: "70000" is returned as it
// is, and Serve refuses such a port.
std::string DevServerPortText(std::string_view mcpEnv, std::string_view agentEnv) {
    std::string port(mcpEnv);
    if (port.empty() && !agentEnv.empty()) port = "1";
    if (port.empty()) return {};
    int64_t n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (port == "1" || ec != std::errc() || end != port.data() + port.size()) return "7777";
    return port;
}

}  // namespace hw::devmcp
