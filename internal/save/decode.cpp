/*
 * Turns save-file text into records in three stages: a nesting check on the raw bytes, a parse
 * into a JSON tree, and a typed walk that copies the tree into the record. decodeInto runs the
 * stages, and Decoder::value does the walk, choosing a branch by C++ type and calling itself for
 * lists, maps and records. A record exposes its members through its static Fields function, which
 * calls back with a key and a member reference. The first mismatch ends the walk, and values
 * copied before it stay in the target, so a failed decode can leave a mix of old and new data.
 */
#include "internal/save/decode.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "internal/core/container_traits.hpp"

namespace hw::save {

namespace {

using json = nlohmann::json;

template <class T>
const char* typeName() {
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, int8_t>) return "int8";
    else if constexpr (std::is_same_v<T, uint8_t>) return "uint8";
    else if constexpr (std::is_same_v<T, int64_t>) return "int64";
    else if constexpr (std::is_same_v<T, uint64_t>) return "uint64";
    else if constexpr (std::is_same_v<T, double>) return "float64";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (isVector<T>::value || isArray<T>::value) return "array";
    else if constexpr (isMap<T>::value) return "map";
    else return "object";
}

const char* jsonKind(const json& j) {
    if (j.is_boolean()) return "bool";
    if (j.is_number()) return "number";
    if (j.is_string()) return "string";
    if (j.is_array()) return "array";
    if (j.is_object()) return "object";
    return "null";
}

// Object keys are text in JSON, so maps keyed by numbers convert them here. The whole key must be
// one number that fits I: "12" passes, while an empty key, "12x" and an out-of-range number fail.
// from_chars accepts no plus sign, so a leading one is skipped first.
template <class I>
bool parseIntKey(const std::string& s, I& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+') ++b;
    if constexpr (std::is_unsigned_v<I>) {
        if (b != e && *b == '-') return false;
    }
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

struct Decoder {
    std::string err;
    // Key of the member entered last, which is the one an error message names. It is a view, so
    // the key text passed by Fields has to outlive the walk.
    std::string_view field = "";

    bool fail(const json& j, const char* want) {
        err = std::string("json: cannot unmarshal ") + jsonKind(j) + " into field \"" + std::string(field) +
              "\" of type " + want;
        return false;
    }

    template <class T>
    bool value(const json& j, T& out) {
        if constexpr (isOptional<T>::value) {
            if (j.is_null()) {
                out.reset();
                return true;
            }
            // An optional that already holds a value is decoded in place, so members whose keys
            // are absent keep their content.
            if (!out) out.emplace();
            return value(j, *out);
        } else {
            if (j.is_null()) return true;  // leaves plain values as they are
            if constexpr (std::is_same_v<T, bool>) {
                if (!j.is_boolean()) return fail(j, "bool");
                out = j.get<bool>();
                return true;
            } else if constexpr (std::is_integral_v<T>) {
                // The parser treats 5.0 and 1e3 as floating-point numbers, so they fail here
                // although their values are whole.
                if (!j.is_number_integer()) return fail(j, typeName<T>());
                // Literals without a minus sign are stored as unsigned, so the upper bound is
                // compared in uint64_t before the cast. For a uint8_t, 300 is above 255 and fails;
                // the cast alone would have turned it into 44.
                if (j.is_number_unsigned()) {
                    auto u = j.get<uint64_t>();
                    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return fail(j, typeName<T>());
                    out = static_cast<T>(u);
                    return true;
                }
                // Negative literals end up here. An unsigned target refuses -1, and an int8_t
                // takes -128 but refuses -129.
                auto i = j.get<int64_t>();
                if constexpr (std::is_unsigned_v<T>) {
                    if (i < 0 || static_cast<uint64_t>(i) > std::numeric_limits<T>::max()) return fail(j, typeName<T>());
                } else {
                    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
                        return fail(j, typeName<T>());
                }
                out = static_cast<T>(i);
                return true;
            } else if constexpr (std::is_floating_point_v<T>) {
                if (!j.is_number()) return fail(j, "float64");
                out = j.get<double>();
                return true;
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!j.is_string()) return fail(j, "string");
                out = j.get_ref<const std::string&>();
                return true;
            } else if constexpr (isVector<T>::value) {
                if (!j.is_array()) return fail(j, "array");
                out.clear();
                out.reserve(j.size());
                for (const auto& el : j) {
                    // Each element starts from its default, so a null in the list yields a default
                    // element and the positions of the others do not shift.
                    typename T::value_type v{};
                    if (!value(el, v)) return false;
                    out.push_back(std::move(v));
                }
                return true;
            } else if constexpr (isArray<T>::value) {
                if (!j.is_array()) return fail(j, "array");
                for (size_t i = 0; i < out.size(); ++i) {
                    // Missing elements become zero; extra ones are dropped.
                    out[i] = typename T::value_type{};
                    if (i < j.size() && !value(j[i], out[i])) return false;
                }
                return true;
            } else if constexpr (isMap<T>::value) {
                using K = typename T::key_type;
                if (!j.is_object()) return fail(j, "map");
                // Unlike a list, a map is not cleared first. Entries it already has stay unless
                // the file holds the same key, and then the new value replaces the old one whole,
                // without merging.
                out.reserve(j.size());
                for (auto it = j.begin(); it != j.end(); ++it) {
                    K key{};
                    if constexpr (std::is_same_v<K, std::string>) {
                        key = it.key();
                    } else if (!parseIntKey(it.key(), key)) {
                        err = "json: cannot unmarshal number " + it.key() + " into field \"" + std::string(field) +
                              "\" of type " + typeName<K>();
                        return false;
                    }
                    typename T::mapped_type v{};
                    if (!value(it.value(), v)) return false;
                    out[key] = std::move(v);
                }
                return true;
            } else {
                if (!j.is_object()) return fail(j, "object");
                bool ok = true;
                // The unnamed bool is the omit flag that the encoder's visitor reads. Accepting it
                // here lets one Fields function serve both directions.
                auto member = [&](std::string_view key, auto& m, bool = false) {
                    // Fields cannot be stopped midway, so after a failure its remaining calls
                    // return here and err keeps the first message.
                    if (!ok) return;
                    auto it = j.find(key);
                    if (it == j.end()) return;
                    field = key;
                    ok = value(*it, m);
                };
                T::Fields(member, out);
                return ok;
            }
        }
    }
};

// How deeply a save file may nest its arrays and objects; the records
// themselves use fewer than a dozen levels. Checked before the parse, so a
// file of nothing but opening brackets costs no memory.
constexpr int kMaxNesting = 64;

// Tracks bracket depth without building anything. The limit itself is allowed: with 64, the 65th
// unclosed bracket fails. Whether brackets match is left to the parser.
bool nestingWithin(std::string_view bytes, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Brackets inside a string are text and do not count. A backslash takes the next byte with
        // it, so an escaped quote does not end the string.
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

template <class T>
Result<void> decodeInto(std::string_view bytes, T& out) {
    if (!nestingWithin(bytes, kMaxNesting)) {
        return Fail(Error("json: nested deeper than " + std::to_string(kMaxNesting) + " levels"));
    }
    json doc;
    try {
        // The parser reports malformed text by throwing; the catch turns that into a failed Result
        // like the other errors.
        doc = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        return Fail(Error(std::string("json: ") + e.what()));
    }
    // A record is an object; null or any other value would leave it empty
    // and pass for a profile or settings that lost everything.
    if (!doc.is_object()) return Fail(Error(std::string("json: the document is ") + jsonKind(doc) + ", not an object"));
    Decoder d;
    if (!d.value(doc, out)) return Fail(Error(d.err));
    return Ok();
}

}  // namespace

Result<void> decodePlayerData(std::string_view bytes, PlayerData& out) { return decodeInto(bytes, out); }
Result<void> decodeSettings(std::string_view bytes, Settings& out) { return decodeInto(bytes, out); }

Result<EndlessSaveData> DecodeEndlessRunJSON(std::string_view text) {
    EndlessSaveData run;
    // The run is local, so a failure returns just the error and never a half-filled run.
    if (auto r = decodeInto(text, run); !r) return Fail(r.error());
    return run;
}

// Malformed text counts as not null, so false does not mean that the bytes would decode.
bool isJSONNull(std::string_view bytes) {
    try {
        return json::parse(bytes.begin(), bytes.end()).is_null();
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace hw::save
