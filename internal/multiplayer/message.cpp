/*
 * Turns session messages into JSON envelopes and back, with payload checks to run on a message
 * afterwards. Encoding leaves out an empty payload and decoding takes an absent one as empty, so
 * the two agree. Decoding stops at the first bad field and returns its error. It does not ask
 * whether the type is an assigned one: that is for KnownMsgType.
 */
#include "internal/multiplayer/message.hpp"

#include "internal/core/format.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {

std::string LobbyMatchKind::String() const {
    switch (value) {
        case Duet: return "duet";
        case Versus: return "versus";
        default: return Sprintf("unknown(%d)", value);
    }
}

bool KnownMsgType(uint8_t t) { return t == 1 || t == 3 || t == 4 || (t >= 6 && t <= 20); }

std::string encodeMessageEnvelope(const Message& m) {
    JSONWriter w;
    w.BeginObject();
    w.Key("type");
    w.Uint(static_cast<uint8_t>(m.Type));
    w.Key("pid");
    w.Uint(m.PlayerID);
    if (!m.Payload.empty()) {
        w.Key("payload");
        w.Bytes(m.Payload);
    }
    w.EndObject();
    return w.Take();
}

Result<Message> decodeMessageEnvelope(std::string_view bytes) {
    auto v = readStrictJSON(bytes, 1, "trailing message envelope data");
    if (!v) return Fail(std::move(v.error()));
    auto obj = JSONObjectReader::Of(*v);
    if (!obj) return Fail(std::move(obj.error()));
    Message m;
    // Without this key the type stays 0, which KnownMsgType turns down.
    if (const JSONValue* t = obj->Take("type")) {
        // The limit of 255 keeps the cast below lossless. A gap in the enum still decodes: 5
        // passes here and only KnownMsgType(5) is false.
        auto n = jsonUint(*t, 255, "type");
        if (!n) return Fail(std::move(n.error()));
        m.Type = static_cast<MsgType>(*n);
    }
    if (const JSONValue* p = obj->Take("pid")) {
        auto n = jsonUint(*p, 255, "pid");
        if (!n) return Fail(std::move(n.error()));
        m.PlayerID = static_cast<PlayerID>(*n);
    }
    if (const JSONValue* p = obj->Take("payload")) {
        auto s = jsonString(*p, "payload");
        if (!s) return Fail(std::move(s.error()));
        auto b = DecodeBase64(*s);
        if (!b) return Fail(std::move(b.error()));
        m.Payload = std::move(*b);
    }
    // Has to follow the last Take, since a key that none of them took is what makes it fail.
    if (auto r = obj->Finish(); !r) return Fail(std::move(r.error()));
    return m;
}

Result<void> boundedPayload(const Message& m, size_t bound) {
    // Counts decoded bytes, not Base64 text, and a payload of exactly bound bytes passes.
    if (m.Payload.size() > bound) {
        return Fail(Errorf("message %d payload exceeds %d bytes", static_cast<uint8_t>(m.Type), bound));
    }
    return Ok();
}

Result<void> emptyPayload(const Message& m) {
    if (!m.Payload.empty()) return Fail(Errorf("message %d must not carry a payload", static_cast<uint8_t>(m.Type)));
    return Ok();
}

}  // namespace hw::multiplayer
