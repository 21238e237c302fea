/*
 * Writes records as indented JSON into a buffer that the encoder keeps between calls. encode and
 * encodeSettings start writeRecord at depth 0; it hands a RecordWriter to the record's Fields
 * function, which calls back for each member, and write picks the format by type and recurses. Map
 * keys are sorted as text first, so equal data gives equal bytes whatever the hash order. A number
 * JSON cannot express sets err without stopping the walk, and the entry points check err at the
 * end. The prepare and reserve methods grow the storage ahead of time so that later encodes
 * allocate less.
 */
#include "internal/save/encoder.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "internal/core/container_traits.hpp"
#include "internal/core/panic.hpp"

namespace hw::save {

namespace {

// Decides whether a member flagged omit is left out. An optional number holding 0 is present and
// therefore written, while a plain 0 is dropped. A list or map counts as empty here when it sits
// in an optional; one held directly is written even with no entries.
template <class T>
bool isEmptyValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return !v;
    } else if constexpr (std::is_integral_v<T>) {
        return v == 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        return v == 0;  // a NaN is not zero and is written
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v.empty();
    } else if constexpr (isOptional<T>::value) {
        using In = typename T::value_type;
        if constexpr (isVector<In>::value || isMap<In>::value) {
            return !v.has_value() || v->empty();
        } else {
            return !v.has_value();
        }
    } else if constexpr (isArray<T>::value) {
        return std::tuple_size_v<T> == 0;
    } else {
        return false;  // a record held by value is never left out
    }
}

void appendInt(std::string& out, int64_t v) {
    // The longest 64-bit value, sign included, takes 20 characters, so to_chars cannot run out of
    // room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendUint(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    // Past the end this gives 0x100, which lies outside each range tested below, so a sequence cut
    // off by the end of the text counts as invalid without a separate length check.
    auto at = [&](size_t k) -> unsigned { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0x100u; };
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        unsigned c = at(k);
        return c >= lo && c <= hi;
    };
    // The narrowed second-byte ranges shut out encodings longer than needed (after E0 and F0) and
    // code points above U+10FFFF (after F4). C0, C1 and F5 upwards match no case and give 0. For
    // example, E2 82 AC gives 3, but E2 82 alone gives 0.
    unsigned c = at(i);
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c == 0xE0) return cont(i + 1, 0xA0, 0xBF) && cont(i + 2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
    if (c == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;  // no surrogates
    if (c == 0xF0) return cont(i + 1, 0x90, 0xBF) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

// Writes the fewest digits that read back as the same F. to_chars supplies them in scientific
// form, and the code then places the decimal point itself. NaN and infinities return false with
// nothing appended.
template <class F>
bool formatShortest(std::string& out, F v) {
    if (std::isnan(v) || std::isinf(v)) return false;
    F a = std::fabs(v);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    size_t e = sci.find('e');
    char digits[40];
    int n = 0;
    for (size_t i = 0; i < e; ++i) {
        if (sci[i] != '.') digits[n++] = sci[i];
    }
    int exp = 0;
    // from_chars rejects a plus sign but reads a minus, so the start skips two characters for
    // "e+03" and one for "e-02".
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
    // signbit also catches negative zero, which is written as -0 and keeps its sign.
    if (std::signbit(v)) out.push_back('-');
    // Zero is excluded by name because it is below 1e-6 yet has to be written as 0. The lower
    // bound is inclusive for plain notation: 1e-6 becomes 0.000001, while 1e21 already takes an
    // exponent.
    bool expForm = a != 0 && (a < static_cast<F>(1e-6) || a >= static_cast<F>(1e21));
    if (expForm) {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<size_t>(n - 1));
        }
        out.push_back('e');
        out.push_back(exp < 0 ? '-' : '+');
        int ae = exp < 0 ? -exp : exp;
        // Two exponent digits at least, but a negative one-digit exponent
        // loses its leading zero (2.5e-7, 1e+21).
        if (exp >= 0 && ae < 10) out.push_back('0');
        appendInt(out, ae);
        return true;
    }
    // Three layouts, by where the point falls among the n digits. 1500 has digits 15 and exp 3, so
    // two zeros follow. 1234.5 has digits 12345 and exp 3, so the point goes after the fourth.
    // 0.05 has digit 5 and exp -2, so one zero goes between the point and the digit.
    if (exp >= n - 1) {
        out.append(digits, static_cast<size_t>(n));
        out.append(static_cast<size_t>(exp - (n - 1)), '0');
    } else if (exp >= 0) {
        out.append(digits, static_cast<size_t>(exp + 1));
        out.push_back('.');
        out.append(digits + exp + 1, static_cast<size_t>(n - exp - 1));
    } else {
        out.append("0.");
        out.append(static_cast<size_t>(-exp - 1), '0');
        out.append(digits, static_cast<size_t>(n));
    }
    return true;
}

// The visitor passed to Fields when writing. depth is the level of the record's own braces, so
// members go one level deeper. first stays true when no member was written, which writeRecord
// reads to close an empty record as {} on one line.
struct RecordWriter {
    profileEncoder* e;
    int depth;
    bool first = true;

    template <class M>
    void operator()(std::string_view key, const M& m, bool omit = false) {
        if (omit && isEmptyValue(m)) return;
        if (!first) e->buffer.push_back(',');
        first = false;
        profileIndent(e->buffer, depth + 1);
        e->buffer.push_back('"');
        // The key is copied without escaping, so names given in Fields must not contain quotes,
        // backslashes or control characters.
        e->buffer.append(key);
        e->buffer.append("\": ", 3);
        e->write(depth + 1, m);
    }
};

template <class K>
constexpr bool isTextKey = std::is_same_v<K, std::string>;

}  // namespace

// Orders number keys by their decimal text, not by value: 10 comes before 9, and 1 before 10
// because a prefix sorts first. The texts carry no terminator, so the lengths bound the
// comparison.
template <class I>
int compareProfileNumberKeys(const profileNumberKey<I>& a, const profileNumberKey<I>& b) {
    int n = std::min(a.length, b.length);
    int c = std::memcmp(a.text, b.text, static_cast<size_t>(n));
    if (c != 0) return c;
    return a.length - b.length;
}
// The template body is in this source file, so the two key types are instantiated here for callers
// elsewhere to link against.
template int compareProfileNumberKeys(const profileNumberKey<int64_t>&, const profileNumberKey<int64_t>&);
template int compareProfileNumberKeys(const profileNumberKey<uint64_t>&, const profileNumberKey<uint64_t>&);

void profileIndent(std::string& out, int n) {
    out.push_back('\n');
    out.append(static_cast<size_t>(2 * n), ' ');
}

// Flattened: every text of a profile and a full sync passes here a few
// characters at a time, and the string's appends must not each be a call.
namespace {

// The bytes a string copies as they are: printable ASCII but the quote, the
// backslash and the three HTML characters.
constexpr std::array<bool, 256> plainStringBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[size_t(c)] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
    return t;
}();

}  // namespace

// Appends s as a quoted JSON string. Bytes from start to i are pending and unchanged; flush copies
// them in one append and has to run before an escape is written, or the text would come out in the
// wrong order.
[[gnu::flatten]] void appendProfileString(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t start = 0;
    size_t i = 0;
    auto flush = [&] { out.append(s.data() + start, i - start); };
    while (i < s.size()) {
        // A run of plain bytes: one table look each.
        while (i < s.size() && plainStringBytes[static_cast<unsigned char>(s[i])]) ++i;
        if (i == s.size()) break;
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            flush();
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\b': out.append("\\b"); break;
                case '\t': out.append("\\t"); break;
                case '\n': out.append("\\n"); break;
                case '\f': out.append("\\f"); break;
                case '\r': out.append("\\r"); break;
                default:
                    out.append("\\u00");
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
            }
            start = ++i;
            continue;
        }
        size_t n = utf8SequenceLength(s, i);
        // One bad byte gives one replacement and the scan resumes at the next byte, so two stray
        // bytes give two and a good character after them survives.
        if (n == 0) {
            flush();
            out.append("\\ufffd");
            start = ++i;
            continue;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xA8) {
            flush();
            out.append(static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
            i += 3;
            start = i;
            continue;
        }
        // A valid sequence joins the pending run: i moves on but start does not.
        i += n;
    }
    flush();
    out.push_back('"');
}

bool formatProfileFloat(std::string& out, double v) { return formatShortest(out, v); }

void profileEncoder::appendFloat(std::string& out, int bits, double v) {
    if (std::isnan(v) || std::isinf(v)) {
        // The first unsupported number is the one reported. Nothing is appended for it, so the
        // buffer is no longer valid JSON and has to be discarded once err is set.
        if (!err) {
            const char* t = std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf");
            err = Error(std::string("json: unsupported value: ") + t);
        }
        return;
    }
    // Narrowing first gives the shortest digits for a float. The float nearest 0.1 prints as 0.1
    // here, but as 0.10000000149011612 when formatted as a double.
    if (bits == 32) {
        formatShortest(out, static_cast<float>(v));
    } else {
        formatShortest(out, v);
    }
}

template <class T>
void profileEncoder::writeRecord(int depth, const T& v) {
    buffer.push_back('{');
    RecordWriter w{this, depth};
    T::Fields(w, v);
    if (!w.first) profileIndent(buffer, depth);
    buffer.push_back('}');
}

template <class T>
void profileEncoder::write(int depth, const T& v) {
    // bool has to be tested before the integer branches, because it is an integral type too and
    // would be written as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        buffer.append(v ? "true" : "false");
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        appendInt(buffer, v);
    } else if constexpr (std::is_integral_v<T>) {
        appendUint(buffer, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        appendFloat(buffer, 64, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        appendProfileString(buffer, v);
    } else if constexpr (isOptional<T>::value) {
        if (!v) {
            buffer.append("null");
        } else {
            write(depth, *v);
        }
    } else if constexpr (isVector<T>::value || isArray<T>::value) {
        buffer.push_back('[');
        bool first = true;
        for (const auto& el : v) {
            if (!first) buffer.push_back(',');
            first = false;
            profileIndent(buffer, depth + 1);
            write(depth + 1, el);
        }
        if (!first) profileIndent(buffer, depth);
        buffer.push_back(']');
    } else if constexpr (isMap<T>::value) {
        using K = typename T::key_type;
        // Sorted keys go into a list picked by depth. A map nested in a value is written while the
        // outer loop still walks its own list, and being deeper it uses another one; a shared list
        // would be cleared mid-loop. The check stops before depth is used as an index.
        if (depth >= MaxDepth) panicf("save: map at depth %d", depth);
        buffer.push_back('{');
        bool first = true;
        auto entry = [&](auto keyWriter, const auto& value) {
            if (!first) buffer.push_back(',');
            first = false;
            profileIndent(buffer, depth + 1);
            keyWriter();
            buffer.append(": ", 2);
            write(depth + 1, value);
        };
        if constexpr (isTextKey<K>) {
            auto& keys = stringKeys[static_cast<size_t>(depth)];
            keys.clear();
            // Holds views and pointers into the map instead of copies, so the map must not change
            // during the encode. The value's type is erased because one list serves maps of
            // different types; the cast below restores it.
            for (const auto& kv : v) keys.emplace_back(std::string_view(kv.first), &kv.second);
            std::sort(keys.begin(), keys.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& k : keys) {
                using Val = typename T::mapped_type;
                entry([&] { appendProfileString(buffer, k.first); }, *static_cast<const Val*>(k.second));
            }
            // Blanks the used entries so that the list, which keeps its size and capacity, holds
            // no pointers into the record after the map is written.
            std::fill(keys.begin(), keys.end(), std::pair<std::string_view, const void*>());
        } else if constexpr (std::is_signed_v<K>) {
            auto& keys = intKeys[static_cast<size_t>(depth)];
            keys.clear();
            for (const auto& kv : v) {
                profileNumberKey<int64_t> k;
                k.value = kv.first;
                auto r = std::to_chars(k.text, k.text + sizeof k.text, static_cast<int64_t>(kv.first));
                k.length = static_cast<int>(r.ptr - k.text);
                keys.push_back(k);
            }
            std::sort(keys.begin(), keys.end(),
                      [](const auto& a, const auto& b) { return compareProfileNumberKeys(a, b) < 0; });
            for (const auto& k : keys) {
                // The key was taken from this same map, so the lookup finds it and it needs no
                // test against end().
                auto it = v.find(static_cast<K>(k.value));
                entry(
                    [&] {
                        buffer.push_back('"');
                        buffer.append(k.text, static_cast<size_t>(k.length));
                        buffer.push_back('"');
                    },
                    it->second);
            }
        } else {
            auto& keys = uintKeys[static_cast<size_t>(depth)];
            keys.clear();
            for (const auto& kv : v) {
                profileNumberKey<uint64_t> k;
                k.value = kv.first;
                auto r = std::to_chars(k.text, k.text + sizeof k.text, static_cast<uint64_t>(kv.first));
                k.length = static_cast<int>(r.ptr - k.text);
                keys.push_back(k);
            }
            std::sort(keys.begin(), keys.end(),
                      [](const auto& a, const auto& b) { return compareProfileNumberKeys(a, b) < 0; });
            for (const auto& k : keys) {
                auto it = v.find(static_cast<K>(k.value));
                entry(
                    [&] {
                        buffer.push_back('"');
                        buffer.append(k.text, static_cast<size_t>(k.length));
                        buffer.push_back('"');
                    },
                    it->second);
            }
        }
        if (!first) profileIndent(buffer, depth);
        buffer.push_back('}');
    } else {
        writeRecord(depth, v);
    }
}

// The returned view points into buffer and holds until the encoder is used again, by
// encodeSettings or headroom as well. A null record gives the text null, which decodePlayerData
// refuses. err is reset first so that an earlier failure does not fail this call.
Result<std::string_view> profileEncoder::encode(const PlayerData* p) {
    err.reset();
    buffer.clear();
    if (p == nullptr) {
        buffer.append("null");
    } else {
        writeRecord(0, *p);
    }
    if (err) return Fail(*err);
    return std::string_view(buffer);
}

Result<std::string_view> profileEncoder::encodeSettings(const Settings* s) {
    err.reset();
    buffer.clear();
    if (s == nullptr) {
        buffer.append("null");
    } else {
        writeRecord(0, *s);
    }
    if (err) return Fail(*err);
    return std::string_view(buffer);
}

// Makes room for about twice the current text, so a record that grows moderately still fits
// without reallocating. With 40000 bytes in a capacity of 65536, more than half is used and at
// least 80000 is reserved. The swap moves the text, so views returned earlier become invalid.
void profileEncoder::headroom() {
    size_t n = buffer.size();
    if (n > buffer.capacity() / 2) {
        std::string grown;
        grown.reserve(2 * n);
        grown.append(buffer);
        buffer.swap(grown);
    }
}

// Runs a full encode for its side effects: the buffer and key lists grow to what this record
// needs. The result is dropped, so a failure goes unreported here.
void profileEncoder::prepare(const PlayerData* p) {
    (void)encode(p);
    headroom();
}

void profileEncoder::prepareSettings(const Settings* s) {
    (void)encodeSettings(s);
    headroom();
}

// Reserves 256 keys at chosen depths. A map directly in the root record is at depth 1, and a map
// inside that map's values is deeper. Lists at other depths grow when first used.
void profileEncoder::prepareKeyStorage() {
    for (int d : {1, 2, 3}) {
        stringKeys[static_cast<size_t>(d)] = {};
        stringKeys[static_cast<size_t>(d)].reserve(256);
    }
    for (int d : {1, 2}) {
        intKeys[static_cast<size_t>(d)] = {};
        intKeys[static_cast<size_t>(d)].reserve(256);
    }
    uintKeys[4] = {};
    uintKeys[4].reserve(256);
}

// Enlarges the lists for maps held directly by the root record and never shrinks them. Each is
// emptied before reserve, so no old entries have to be moved.
void profileEncoder::reserveRootKeys(size_t textKeys, size_t intKeyCount) {
    if (stringKeys[1].capacity() < textKeys) {
        stringKeys[1] = {};
        stringKeys[1].reserve(textKeys);
    }
    if (intKeys[1].capacity() < intKeyCount) {
        intKeys[1] = {};
        intKeys[1].reserve(intKeyCount);
    }
}

profileEncoder newProfileEncoder() {
    profileEncoder e;
    e.buffer.reserve(65536);
    e.prepareKeyStorage();
    return e;
}

Result<std::string> EncodeEndlessRunJSON(const EndlessSaveData& run) {
    // The settings encoder's smaller buffer serves here as well; key lists that were not reserved
    // grow if a map needs them.
    profileEncoder e = newSettingsEncoder();
    e.writeRecord(0, run);
    if (e.err) return Fail(*e.err);
    // buffer is a member, so without the move the text would be copied. The encoder is local and
    // has no further use for it.
    return std::move(e.buffer);
}

profileEncoder newSettingsEncoder() {
    profileEncoder e;
    e.buffer.reserve(8192);
    return e;
}

}  // namespace hw::save
