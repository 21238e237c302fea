/*
 * Compares JSON value trees, writes them back out as text, and builds the payload codecs for a
 * fixed list of record types. Both codecs forward straight to the record encoder and decoder. The
 * tree writer calls itself for nested arrays and objects, so its stack depth follows the nesting
 * of the value.
 */
#include "internal/multiplayer/payloads.hpp"

#include "internal/multiplayer/wirerecord.hpp"

namespace hw::multiplayer {

// Order counts: {a, b} and {b, a} are unequal even when their values match. Numbers compare by
// their text, so 1 and 1.0 differ.
bool JSONValue::operator==(const JSONValue& o) const {
    if (kind != o.kind || boolean != o.boolean || text != o.text || items != o.items) return false;
    if (members.size() != o.members.size()) return false;
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].first != o.members[i].first || !(members[i].second == o.members[i].second)) return false;
    }
    return true;
}

namespace wire {

void writeRaw(JSONWriter& w, const JSONValue& v) {
    switch (v.kind) {
        case JSONValue::Null: w.Raw("null"); break;
        case JSONValue::Bool: w.Bool(v.boolean); break;
        // The stored text goes out untouched, so no digits are lost through a double; it must
        // already be a valid JSON number.
        case JSONValue::Number: w.Raw(v.text); break;
        case JSONValue::String: w.String(v.text); break;
        case JSONValue::Array:
            w.BeginArray();
            for (const auto& e : v.items) writeRaw(w, e);
            w.EndArray();
            break;
        case JSONValue::Object:
            w.BeginObject();
            for (const auto& m : v.members) {
                w.Key(m.first);
                writeRaw(w, m.second);
            }
            w.EndObject();
            break;
    }
}

}  // namespace wire

template <class R>
Result<std::string> EncodePayload(const R& r) {
    return encodeRecord(r);
}

template <class R>
Result<R> DecodePayload(std::string_view bytes, std::string_view trailingMessage) {
    return decodeRecord<R>(bytes, trailingMessage);
}

// The template bodies are visible only in this source file, so a record type needs an entry here
// before other sources can link to its codecs.
#define HW_PAYLOAD(R)                                               \
    template Result<std::string> EncodePayload<R>(const R&); \
    template Result<R> DecodePayload<R>(std::string_view, std::string_view);
HW_PAYLOAD(VersusLobbyContract)
HW_PAYLOAD(ProfileSnapshot)
HW_PAYLOAD(ClientHelloPayload)
HW_PAYLOAD(GameStartPayload)
HW_PAYLOAD(ActionPayload)
HW_PAYLOAD(ARIAStatePayload)
HW_PAYLOAD(TowerSync)
HW_PAYLOAD(FullSyncPayload)
HW_PAYLOAD(FullSyncAckPayload)
#undef HW_PAYLOAD

}  // namespace hw::multiplayer
