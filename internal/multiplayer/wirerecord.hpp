/*
 * Turns records into JSON text and back by walking their visit method with three different
 * visitors. Encoding runs an Encoder over the fields into one JSONWriter and looks for a failed
 * number at the end. Decoding first gets the nesting bound from DepthVisitor, parses the text into
 * a tree, then runs a Decoder for each object, which takes the fields by key and afterwards
 * refuses leftover keys. The visitors all choose by field type, so a new field type needs an
 * Encoder::value, a Decoder::read and a depthOf branch that agree.
 */
#pragma once

// One description per JSON record serves its writer, its strict reader and
// its nesting bound. A record lists its fields once, in wire order:
//
//     template <class V> void visit(V& v) {
//         v("type", Type);
//         v("tid", TowerID, OmitEmpty);
//     }
//
// and sets `static constexpr bool wireRecord = true`. A record visits
// another's fields inline to embed it (its keys stand at the top level).
// Include this only where records are encoded or decoded.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/core/container_traits.hpp"
#include "internal/core/error.hpp"
#include "internal/core/format.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {

// A type without the member, or with it false, does not match, and depthOf then stops the build at
// its static_assert.
template <class T>
concept WireRecord = T::wireRecord;

namespace wire {

using Bytes = std::vector<uint8_t>;
using IntMap = std::map<std::string, int64_t>;

// Decides what OmitEmpty leaves out. An optional holding 0 is not empty and is written, while a
// plain 0 is left out. Arrays, nested records and raw blocks are never empty, so OmitEmpty has no
// effect on them.
template <class T>
bool isEmpty(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return !v;
    else if constexpr (std::is_arithmetic_v<T>) return v == 0;
    else if constexpr (std::is_same_v<T, std::string> || isVector<T>::value || std::is_same_v<T, IntMap>) return v.empty();
    else if constexpr (isOptional<T>::value) return !v.has_value();
    else return false;
}

void writeRaw(JSONWriter& w, const JSONValue& v);

// Bytes must keep its non-template overload: that one is preferred over the vector template, which
// would write a list of numbers instead of Base64.
class Encoder {
public:
    JSONWriter w;

    template <class T>
    void operator()(std::string_view key, const T& v, Omit omit = Keep) {
        // Decided before the key goes out, since a key once written must be followed by a value.
        if (omit == OmitEmpty && isEmpty(v)) return;
        w.Key(key);
        value(v, omit);
    }

    void value(bool v, Omit = Keep) { w.Bool(v); }
    void value(double v, Omit = Keep) { w.Float(v); }
    void value(const std::string& v, Omit = Keep) { w.String(v); }
    void value(const Bytes& v, Omit = Keep) { w.Bytes(v); }
    void value(const RawJSON& v, Omit = Keep) { writeRaw(w, v.value); }
    void value(const IntMap& v, Omit = Keep) {
        w.BeginObject();
        // The map iterates in key order, so equal maps give the same text.
        for (const auto& [k, n] : v) {
            w.Key(k);
            w.Int(n);
        }
        w.EndObject();
    }
    // bool satisfies std::unsigned_integral, so it has to be excluded by name.
    template <std::unsigned_integral T>
        requires(!std::is_same_v<T, bool>)
    void value(T v, Omit = Keep) {
        w.Uint(v);
    }
    template <std::signed_integral T>
    void value(T v, Omit = Keep) {
        w.Int(v);
    }
    template <class T>
    void value(const std::vector<T>& v, Omit = Keep) {
        w.BeginArray();
        // Elements are written with the default Keep: a zero inside a list stays, as dropping it
        // would shift the others. An empty list comes out as [].
        for (const auto& e : v) value(e);
        w.EndArray();
    }
    template <class T, size_t N>
    void value(const std::array<T, N>& v, Omit = Keep) {
        w.BeginArray();
        for (const auto& e : v) value(e);
        w.EndArray();
    }
    template <class T>
    void value(const std::optional<T>& v, Omit = Keep) {
        if (v) value(*v);
        else w.Raw("null");
    }
    template <WireRecord R>
    void value(const R& r, Omit = Keep) {
        w.BeginObject();
        // Visiting only reads the fields here.
        const_cast<R&>(r).visit(*this);
        w.EndObject();
    }
};

// Reads one object's fields. It holds the object reader by reference, so the reader must outlive
// it, and the keys taken here are the ones Finish later accepts.
class Decoder {
public:
    explicit Decoder(JSONObjectReader& o) : obj(o) {}

    Result<void> err = Ok();

    template <class T>
    void operator()(std::string_view key, T& out, Omit omit = Keep) {
        // visit cannot be cut short, so after the first error the remaining fields pass through
        // here untouched and that error is the one reported.
        if (!err) return;
        // An absent key is no error: the field keeps the value it had.
        if (const JSONValue* v = obj.Take(key)) err = read(*v, out, key, omit);
    }

    static Result<void> read(const JSONValue& v, bool& out, std::string_view key, Omit = Keep) {
        auto r = jsonBool(v, key);
        if (!r) return Fail(std::move(r.error()));
        out = *r;
        return Ok();
    }
    static Result<void> read(const JSONValue& v, double& out, std::string_view key, Omit = Keep) {
        auto r = jsonFloat(v, key);
        if (!r) return Fail(std::move(r.error()));
        out = *r;
        return Ok();
    }
    static Result<void> read(const JSONValue& v, std::string& out, std::string_view key, Omit = Keep) {
        auto r = jsonString(v, key);
        if (!r) return Fail(std::move(r.error()));
        out = std::move(*r);
        return Ok();
    }
    static Result<void> read(const JSONValue& v, Bytes& out, std::string_view key, Omit = Keep) {
        auto s = jsonString(v, key);
        if (!s) return Fail(std::move(s.error()));
        auto b = DecodeBase64(*s);
        if (!b) return Fail(std::move(b.error()));
        out = std::move(*b);
        return Ok();
    }
    // Accepts a value of any kind, null included, and takes no part in checking what is inside.
    static Result<void> read(const JSONValue& v, RawJSON& out, std::string_view, Omit = Keep) {
        out.value = v;
        return Ok();
    }
    static Result<void> read(const JSONValue& v, IntMap& out, std::string_view key, Omit = Keep) {
        if (v.kind != JSONValue::Object) return Fail(Errorf("json: cannot read a non-object into field %q", key));
        out.clear();
        for (const auto& m : v.members) {
            // An error names the map's field, not the entry's own key.
            auto n = jsonInt(m.second, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), key);
            if (!n) return Fail(std::move(n.error()));
            out.emplace(m.first, *n);
        }
        return Ok();
    }
    template <std::unsigned_integral T>
        requires(!std::is_same_v<T, bool>)
    static Result<void> read(const JSONValue& v, T& out, std::string_view key, Omit = Keep) {
        // The limit comes from the field's type: a uint8_t takes 255 and refuses 256, so the cast
        // below cannot lose bits.
        auto r = jsonUint(v, std::numeric_limits<T>::max(), key);
        if (!r) return Fail(std::move(r.error()));
        out = static_cast<T>(*r);
        return Ok();
    }
    template <std::signed_integral T>
    static Result<void> read(const JSONValue& v, T& out, std::string_view key, Omit = Keep) {
        auto r = jsonInt(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), key);
        if (!r) return Fail(std::move(r.error()));
        out = static_cast<T>(*r);
        return Ok();
    }
    template <class T>
    static Result<void> read(const JSONValue& v, std::vector<T>& out, std::string_view key, Omit = Keep) {
        // Cleared before the kind is checked, so a value that is not a list leaves the field
        // empty.
        out.clear();
        if (v.kind != JSONValue::Array) return Fail(Errorf("json: cannot read a non-array into field %q", key));
        out.resize(v.items.size());
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (auto r = read(v.items[i], out[i], key); !r) return r;
        }
        return Ok();
    }
    template <class T, size_t N>
    static Result<void> read(const JSONValue& v, std::array<T, N>& out, std::string_view key, Omit omit = Keep) {
        // With PadArray, [1,2] read into four elements gives 1, 2, 0, 0. Elements past N are not
        // read at all, so their kind goes unchecked. The mode is not handed down to the elements:
        // an array inside an array needs its exact length.
        if (v.kind != JSONValue::Array || (omit != PadArray && v.items.size() != N)) {
            return Fail(Errorf("json: field %q must be an array of %d values", key, N));
        }
        out = {};
        for (size_t i = 0; i < std::min(N, v.items.size()); ++i) {
            if (auto r = read(v.items[i], out[i], key); !r) return r;
        }
        return Ok();
    }
    // Null and an absent key both end as an empty optional in a fresh record. Any other value must
    // read as a T.
    template <class T>
    static Result<void> read(const JSONValue& v, std::optional<T>& out, std::string_view key, Omit = Keep) {
        out.reset();
        if (v.kind == JSONValue::Null) return Ok();
        out.emplace();
        return read(v, *out, key);
    }
    template <WireRecord R>
    static Result<void> read(const JSONValue& v, R& out, std::string_view, Omit = Keep) {
        auto o = JSONObjectReader::Of(v);
        if (!o) return Fail(std::move(o.error()));
        // Resets the whole record, so that absent keys mean defaults and not leftovers. A value
        // that is not an object fails above and leaves the record as it was.
        out = R{};
        Decoder d(*o);
        out.visit(d);
        if (!d.err) return d.err;
        // Has to follow the visit, because until then no key has been taken. A bad field is
        // therefore reported ahead of an unknown key.
        return o->Finish();
    }

private:
    JSONObjectReader& obj;
};

// Declared ahead because DepthVisitor and depthOf call each other.
template <class T>
int depthOf();

// The deepest nesting a record's fields reach.
class DepthVisitor {
public:
    int deepest = 0;
    template <class T>
    void operator()(std::string_view, T&, Omit = Keep) {
        deepest = std::max(deepest, depthOf<T>());
    }
};

// Containers count one level each; scalars and texts none. A carried block
// is allowed a fixed depth of its own.
template <class T>
int depthOf() {
    // Bytes is tested ahead of the vector branch, since it travels as one text and adds no level.
    // A record holding a list of records of scalars gives 1 + 1 + 1 = 3. An optional adds nothing,
    // as it is written as its value or null.
    if constexpr (std::is_same_v<T, Bytes> || std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) return 0;
    else if constexpr (std::is_same_v<T, IntMap>) return 1;
    else if constexpr (std::is_same_v<T, RawJSON>) return 6;
    else if constexpr (isVector<T>::value || isArray<T>::value) return 1 + depthOf<typename T::value_type>();
    else if constexpr (isOptional<T>::value) return depthOf<typename T::value_type>();
    else {
        static_assert(WireRecord<T>);
        // visit needs an object to walk, so records must be default-constructible. A record that
        // contains itself through a list or an optional would never finish here.
        T r{};
        DepthVisitor d;
        r.visit(d);
        return 1 + d.deepest;
    }
}

}  // namespace wire

template <WireRecord R>
Result<std::string> encodeRecord(const R& r) {
    wire::Encoder e;
    e.value(r);
    // The writer only remembers a NaN or infinity, so the check comes once the whole record is
    // written, and the text is then dropped.
    if (e.w.Failed()) return Fail(Error("json: unsupported value: a non-finite number"));
    return e.w.Take();
}

// Exactly one object of the record's shape, then only white space.
template <WireRecord R>
Result<R> decodeRecord(std::string_view bytes, std::string_view trailingMessage = "trailing payload data") {
    // Worked out once per record type, on the first call.
    static const int depth = wire::depthOf<R>();
    auto v = readStrictJSON(bytes, depth, trailingMessage);
    if (!v) return Fail(std::move(v.error()));
    R out{};
    if (auto r = wire::Decoder::read(*v, out, ""); !r) return Fail(std::move(r.error()));
    return out;
}

// As decodeRecord, but into the caller's record, which keeps whatever was
// decoded before a failure; trailing bytes are checked after the value.
template <WireRecord R>
Result<void> decodeRecordInto(std::string_view bytes, R& out, std::string_view trailingMessage) {
    static const int depth = wire::depthOf<R>();
    // Unlike readStrictJSON, this stops after the value, so a bad field is reported ahead of
    // trailing bytes.
    auto v = readJSONValue(bytes, depth);
    if (!v) return Fail(std::move(v.error()));
    if (auto r = wire::Decoder::read(v->first, out, ""); !r) return Fail(std::move(r.error()));
    // v->second is the length consumed, and so the index of the first byte after the value. When
    // this check fails, the caller's record is already filled.
    if (bytes.find_first_not_of(" \t\r\n", v->second) != std::string_view::npos)
        return Fail(Error(std::string(trailingMessage)));
    return Ok();
}

}  // namespace hw::multiplayer
