#pragma once

// The session's JSON: a strict reader and a canonical compact writer.
//
// The reader takes exactly one JSON value (RFC 8259) and refuses nesting
// deeper than the record it fills before it stores anything, so a peer's
// "[[[[..." costs nothing. Its choices, the same for every record:
// - keys match exactly, case included, and a key the record lacks is an
//   error, as is a key that appears twice in one object;
// - null is refused wherever a number, text, flag or list is expected;
// - an integer field takes only integer text: "1.0", "1e3" and "-0" are
//   refused, and so is a value outside the field's range;
// - Base64 is the standard alphabet with padding, nothing else: no line
//   breaks, no missing padding, no stray bits after the last symbol.
//
// The writer emits keys in the order it is given them, no white space,
// texts with the save files' escaping and floats in their shortest form.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

struct JSONMember;

// The most values one read decodes (some 25 MB of tree at worst): far above
// the largest record a peer sends, far below what a frame of "[0,0,..." of
// the largest admitted size would build.
inline constexpr size_t JSONMaxValues = 262144;

struct JSONValue {
    enum Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    bool boolean = false;
    // A number's text as written, or a string's decoded value.
    std::string text;
    std::vector<JSONValue> items;
    std::vector<JSONMember> members;

    bool operator==(const JSONValue& o) const;
};

struct JSONMember {
    std::string first;
    JSONValue second;
};

// How a record's field is written when it is empty (zero, false, "", an
// empty list or map, an absent record): OmitEmpty leaves the key out, Keep
// writes it (an absent record or list as null). PadArray reads a fixed-size
// array from a list of any length: missing elements stay 0, extra ones are
// ignored.
enum Omit : uint8_t { Keep, OmitEmpty, PadArray };

// A block held as decoded JSON and written back as the same JSON.
struct RawJSON {
    JSONValue value;
    bool operator==(const RawJSON&) const = default;
};

// Reads one value from the front of the bytes; answers it and the length it
// took. Depth 1 is a scalar or an empty container's own level: an object of
// scalars needs 1, an object holding a list of scalars 2.
Result<std::pair<JSONValue, size_t>> readJSONValue(std::string_view bytes, int maxDepth);

// One value and nothing after it but white space; trailingMessage is the
// error for anything else.
Result<JSONValue> readStrictJSON(std::string_view bytes, int maxDepth, std::string_view trailingMessage);

// Field readers over a decoded object. Each refuses a key the caller does
// not name through Take, and a value of the wrong kind or range.
class JSONObjectReader {
public:
    // Refuses anything that is not an object.
    static Result<JSONObjectReader> Of(const JSONValue& v);

    // The value under key, or nullptr when the key is absent.
    const JSONValue* Take(std::string_view key);
    // The keys that were never taken: "json: unknown field %q".
    Result<void> Finish() const;

private:
    const JSONValue* obj = nullptr;
    std::vector<bool> taken;
};

Result<uint64_t> jsonUint(const JSONValue& v, uint64_t max, std::string_view field);
Result<int64_t> jsonInt(const JSONValue& v, int64_t min, int64_t max, std::string_view field);
Result<double> jsonFloat(const JSONValue& v, std::string_view field);
Result<bool> jsonBool(const JSONValue& v, std::string_view field);
Result<std::string> jsonString(const JSONValue& v, std::string_view field);

// Standard Base64 with padding.
std::string EncodeBase64(std::span<const uint8_t> bytes);
Result<std::vector<uint8_t>> DecodeBase64(std::string_view text);

// A compact JSON writer with keys in call order.
class JSONWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void Uint(uint64_t v);
    void Int(int64_t v);
    // Refuses a NaN or an infinity: the writer's error then holds it.
    void Float(double v);
    void Bool(bool v);
    void String(std::string_view v);
    void Bytes(std::span<const uint8_t> v);
    void Raw(std::string_view json);

    const std::string& Text() const { return out; }
    std::string Take() { return std::move(out); }
    bool Failed() const { return failed; }

private:
    void comma();
    std::string out;
    std::vector<bool> first;  // per open container: nothing written yet
    bool afterKey = false;
    bool failed = false;
};

}  // namespace hw::multiplayer
