/*
 * Parses JSON text strictly into a tree of JSONValue, converts tree nodes into range-checked C++
 * values, and writes JSON and Base64 text. A decoder's path runs from readStrictJSON to
 * JSONObjectReader::Of, then Take and a json conversion for each field, and last Finish, which
 * refuses keys nobody took. Numbers stay as source text in the tree until a conversion knows the
 * type and range wanted. Failures come back as a Result, and the first one ends the parse.
 * JSONWriter works the other way: its calls append to one string, and its first stack and afterKey
 * flag decide where commas go.
 */
#include "internal/multiplayer/wirejson.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "internal/core/format.hpp"
#include "internal/save/encoder.hpp"

namespace hw::multiplayer {

namespace {

// Recursive descent over one shared cursor. Each reading method starts at its first character and
// on success leaves i just past what it read; on failure i stays near the fault, for the offset in
// the message. The text is only viewed, so it must outlive the parser.
class parser {
public:
    parser(std::string_view s, int maxDepth) : s(s), maxDepth(maxDepth) {}

    // depth is the number of containers already open, 0 at the top. With maxDepth 1, [1] is read
    // but [[1]] fails, because the inner array asks for depth 2.
    Result<void> value(JSONValue& out, int depth) {
        // Every value costs a tree node: a peer's frame of "[0,0,0,..." must
        // not cost hundreds of times its size.
        if (++nodes > JSONMaxValues) return Fail(Errorf("json: more than %d values", JSONMaxValues));
        skipSpace();
        if (i >= s.size()) return endOfInput();
        const char c = s[i];
        switch (c) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': out.kind = JSONValue::String; return string(out.text);
            case 't': out.kind = JSONValue::Bool; out.boolean = true; return literal("true");
            case 'f': out.kind = JSONValue::Bool; out.boolean = false; return literal("false");
            case 'n': out.kind = JSONValue::Null; return literal("null");
            default:
                // A leading plus sign or decimal point is not a JSON number and falls through to
                // the error.
                if (c == '-' || (c >= '0' && c <= '9')) return number(out);
                return invalid("looking for beginning of value");
        }
    }

    // Just the four blanks JSON allows; isspace would also let vertical tabs and form feeds
    // through.
    [[gnu::always_inline]] void skipSpace() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }

    // Public because readJSONValue reports it as the end of the value and readStrictJSON sets it
    // to resume from there.
    size_t i = 0;

private:
    Result<void> endOfInput() { return Fail(Error("json: unexpected end of input")); }
    Result<void> invalid(std::string_view context) {
        // Lets callers use this after a failed digit() without first telling a wrong character
        // from the end of the text.
        if (i >= s.size()) return endOfInput();
        return Fail(Errorf("json: invalid character %q at offset %d %s", std::string_view(&s[i], 1), i, context));
    }
    // Bounds the recursion through value, object and array. Without it a run of opening brackets
    // would use another set of stack frames per byte, up to the value limit.
    Result<void> deep(int depth) {
        if (depth > maxDepth) return Fail(Errorf("json: nesting deeper than %d", maxDepth));
        return Ok();
    }

    // Doesn't look past the word. For "truex" it succeeds and leaves the x, which the enclosing
    // container or the trailing data check then refuses.
    Result<void> literal(std::string_view word) {
        for (char w : word) {
            if (i >= s.size()) return endOfInput();
            if (s[i] != w) return invalid("in literal");
            ++i;
        }
        return Ok();
    }

    Result<void> object(JSONValue& out, int depth) {
        if (auto r = deep(depth); !r) return r;
        out.kind = JSONValue::Object;
        ++i;
        skipSpace();
        // The empty object is handled before the loop, so that inside the loop a key is required
        // after each comma and {"a":1,} is refused.
        if (i < s.size() && s[i] == '}') {
            ++i;
            return Ok();
        }
        for (;;) {
            skipSpace();
            if (i >= s.size()) return endOfInput();
            if (s[i] != '"') return invalid("looking for beginning of object key string");
            std::string key;
            if (auto r = string(key); !r) return r;
            for (const auto& m : out.members) {
                if (m.first == key) return Fail(Errorf("json: duplicate key %q", key));
            }
            skipSpace();
            if (i >= s.size()) return endOfInput();
            if (s[i] != ':') return invalid("after object key");
            ++i;
            // The member is added first and its value parsed in place. The reference stays valid
            // because the nested calls grow only the new value's own vectors, not this one.
            out.members.push_back(JSONMember{std::move(key), JSONValue{}});
            if (auto r = value(out.members.back().second, depth); !r) return r;
            skipSpace();
            if (i >= s.size()) return endOfInput();
            if (s[i] == ',') {
                ++i;
                continue;
            }
            if (s[i] == '}') {
                ++i;
                return Ok();
            }
            return invalid("after object key:value pair");
        }
    }

    Result<void> array(JSONValue& out, int depth) {
        if (auto r = deep(depth); !r) return r;
        out.kind = JSONValue::Array;
        ++i;
        skipSpace();
        if (i < s.size() && s[i] == ']') {
            ++i;
            return Ok();
        }
        for (;;) {
            // The element is added before it is parsed, so on [1,] value meets the closing bracket
            // and refuses it.
            out.items.emplace_back();
            if (auto r = value(out.items.back(), depth); !r) return r;
            skipSpace();
            if (i >= s.size()) return endOfInput();
            if (s[i] == ',') {
                ++i;
                continue;
            }
            if (s[i] == ']') {
                ++i;
                return Ok();
            }
            return invalid("after array element");
        }
    }

    bool digit() const { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

    // Checks the grammar and copies the text without converting it, so a large integer such as
    // 18446744073709551615 isn't rounded through a double.
    Result<void> number(JSONValue& out) {
        const size_t start = i;
        if (s[i] == '-') ++i;
        if (!digit()) return invalid("in numeric literal");
        // A leading zero must stand alone: for 01 the number ends after the 0, and the caller
        // refuses the 1 that follows.
        if (s[i] == '0') {
            ++i;
        } else {
            while (digit()) ++i;
        }
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (!digit()) return invalid("after decimal point in numeric literal");
            while (digit()) ++i;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (!digit()) return invalid("in exponent of numeric literal");
            while (digit()) ++i;
        }
        out.kind = JSONValue::Number;
        out.text.assign(s.substr(start, i - start));
        return Ok();
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which string() ensures. For 0x20AC
    // the third branch applies and gives E2 82 AC.
    static void appendUTF8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(uint32_t& v) {
        if (s.size() - i < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i + k];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= uint32_t(c - 'A' + 10);
            else return false;
        }
        i += 4;
        return true;
    }

    // Length of the well-formed UTF-8 sequence at i, or 0.
    size_t utf8Length() const {
        const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
        const uint8_t c = b(0);
        const size_t left = s.size() - i;
        // Checks the bound before reading, so a sequence cut off by the end of the text counts as
        // malformed.
        auto cont = [&](size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
        // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII characters.
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (!cont(1) || !cont(2)) return 0;
            // E0 followed by a byte below A0 would encode a value that fits in two bytes.
            if (c == 0xE0 && b(1) < 0xA0) return 0;
            if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogates
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3)) return 0;
            // The same overlong check for four bytes; the next line refuses values above 0x10FFFF.
            if (c == 0xF0 && b(1) < 0x90) return 0;
            if (c == 0xF4 && b(1) >= 0x90) return 0;
            return 4;
        }
        return 0;
    }

    // Appends the unescaped text to out without clearing it, so callers pass an empty string.
    // Escapes yield whole code points and raw bytes are checked, so the result is well-formed
    // UTF-8.
    Result<void> string(std::string& out) {
        ++i;  // the opening quote
        for (;;) {
            if (i >= s.size()) return endOfInput();
            const auto c = static_cast<uint8_t>(s[i]);
            if (c == '"') {
                ++i;
                return Ok();
            }
            if (c < 0x20) return invalid("in string literal");
            if (c == '\\') {
                ++i;
                if (i >= s.size()) return endOfInput();
                const char e = s[i++];
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u': {
                        uint32_t cp = 0;
                        if (!hex4(cp)) return Fail(Errorf("json: invalid \\u escape at offset %d", i));
                        // A high surrogate means nothing alone and must be followed at once by an
                        // escaped low one.
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            uint32_t lo = 0;
                            if (i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                                i += 2;
                                if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) {
                                    return Fail(Errorf("json: invalid surrogate pair at offset %d", i));
                                }
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                            } else {
                                return Fail(Errorf("json: invalid surrogate pair at offset %d", i));
                            }
                        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                            return Fail(Errorf("json: invalid surrogate pair at offset %d", i));
                        }
                        appendUTF8(out, cp);
                        break;
                    }
                    default:
                        // Steps back onto the character after the backslash, so that invalid()
                        // quotes it and gives its offset.
                        --i;
                        return invalid("in string escape code");
                }
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++i;
                continue;
            }
            const size_t n = utf8Length();
            if (n == 0) return Fail(Errorf("json: invalid UTF-8 at offset %d", i));
            out.append(s.substr(i, n));
            i += n;
        }
    }

    std::string_view s;
    int maxDepth;
    // Counts over the whole parse, nested values included, and is never reset.
    size_t nodes = 0;
};

const char* kindName(JSONValue::Kind k) {
    switch (k) {
        case JSONValue::Null: return "null";
        case JSONValue::Bool: return "bool";
        case JSONValue::Number: return "number";
        case JSONValue::String: return "string";
        case JSONValue::Array: return "array";
        case JSONValue::Object: return "object";
    }
    return "value";
}

Error mismatch(const JSONValue& v, std::string_view want, std::string_view field) {
    return Errorf("json: cannot read %s into %s field %q", kindName(v.kind), want, field);
}

// Refuses fractions and exponents even when the value is whole, such as 1.0 or 1e3. For jsonInt
// this is also the only check that stops -0, which from_chars would read as 0.
bool integerText(std::string_view t) { return t.find_first_of(".eE") == std::string_view::npos && t != "-0"; }

}  // namespace

// Returns the value with the offset just past it. Text after the value isn't looked at, so the
// caller must deal with the rest.
Result<std::pair<JSONValue, size_t>> readJSONValue(std::string_view bytes, int maxDepth) {
    parser p(bytes, maxDepth);
    JSONValue v;
    if (auto r = p.value(v, 0); !r) return Fail(std::move(r.error()));
    return std::pair<JSONValue, size_t>(std::move(v), p.i);
}

Result<JSONValue> readStrictJSON(std::string_view bytes, int maxDepth, std::string_view trailingMessage) {
    auto r = readJSONValue(bytes, maxDepth);
    if (!r) return Fail(std::move(r.error()));
    // A second parser is used only to skip blanks. For "{} {}" the value ends at 2, the blank
    // moves the cursor to 3, and 3 is not the size 5, so the text is refused.
    parser rest(bytes, maxDepth);
    rest.i = r->second;
    rest.skipSpace();
    if (rest.i != bytes.size()) return Fail(Error(std::string(trailingMessage)));
    return std::move(r->first);
}

Result<JSONObjectReader> JSONObjectReader::Of(const JSONValue& v) {
    if (v.kind != JSONValue::Object) return Fail(Errorf("json: cannot read %s into object", kindName(v.kind)));
    JSONObjectReader r;
    // The reader borrows the value: it must outlive the reader, and its members must not change,
    // because taken matches them by position.
    r.obj = &v;
    r.taken.assign(v.members.size(), false);
    return r;
}

// Returns null for a missing key, which leaves the choice between a default and an error to the
// caller. The pointer leads into the borrowed tree.
const JSONValue* JSONObjectReader::Take(std::string_view key) {
    for (size_t k = 0; k < obj->members.size(); ++k) {
        if (obj->members[k].first == key) {
            taken[k] = true;
            return &obj->members[k].second;
        }
    }
    return nullptr;
}

// Call this after the last Take, since a key not yet taken counts as unknown. The first such key
// in text order is named.
Result<void> JSONObjectReader::Finish() const {
    for (size_t k = 0; k < taken.size(); ++k) {
        if (!taken[k]) return Fail(Errorf("json: unknown field %q", obj->members[k].first));
    }
    return Ok();
}

Result<uint64_t> jsonUint(const JSONValue& v, uint64_t max, std::string_view field) {
    if (v.kind != JSONValue::Number) return Fail(mismatch(v, "integer", field));
    uint64_t n = 0;
    const auto& t = v.text;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // Comparing end with the end of the text refuses partly read numbers, ec catches values beyond
    // 64 bits, and max, itself allowed, narrows the rest: with max 255, 256 is an error and
    // doesn't wrap to 0.
    if (!integerText(t) || t[0] == '-' || ec != std::errc() || end != t.data() + t.size() || n > max) {
        return Fail(Errorf("json: cannot read number %s into field %q", t, field));
    }
    return n;
}

// Both bounds are inclusive. Unlike in jsonUint a minus sign is accepted, as from_chars reads it
// for signed types.
Result<int64_t> jsonInt(const JSONValue& v, int64_t min, int64_t max, std::string_view field) {
    if (v.kind != JSONValue::Number) return Fail(mismatch(v, "integer", field));
    int64_t n = 0;
    const auto& t = v.text;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (!integerText(t) || ec != std::errc() || end != t.data() + t.size() || n < min || n > max) {
        return Fail(Errorf("json: cannot read number %s into field %q", t, field));
    }
    return n;
}

Result<double> jsonFloat(const JSONValue& v, std::string_view field) {
    if (v.kind != JSONValue::Number) return Fail(mismatch(v, "number", field));
    double d = 0;
    const auto& t = v.text;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    // A number can be valid JSON and still not fit a double: 1e999 is refused here and doesn't
    // become infinity.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(d)) {
        return Fail(Errorf("json: cannot read number %s into field %q", t, field));
    }
    return d;
}

Result<bool> jsonBool(const JSONValue& v, std::string_view field) {
    if (v.kind != JSONValue::Bool) return Fail(mismatch(v, "bool", field));
    return v.boolean;
}

Result<std::string> jsonString(const JSONValue& v, std::string_view field) {
    if (v.kind != JSONValue::String) return Fail(mismatch(v, "string", field));
    return v.text;
}

namespace {
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of base64Alphabet, so the two must agree. The padding sign gives -1 like other
// foreign characters, which lets DecodeBase64 refuse it wherever padding isn't allowed.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

// Written through a pointer into the string sized once: a full sync's state
// is tens of thousands of characters, and a call per character (the
// string's append is not always inlined) was most of its encoding.
std::string EncodeBase64(std::span<const uint8_t> bytes) {
    // Rounds up to whole groups of three bytes, so 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    // Empty input gives an empty string.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t k = 0;
    for (; k + 3 <= bytes.size(); k += 3, o += 4) {
        const uint32_t v = uint32_t(bytes[k]) << 16 | uint32_t(bytes[k + 1]) << 8 | bytes[k + 2];
        o[0] = base64Alphabet[v >> 18], o[1] = base64Alphabet[v >> 12 & 63];
        o[2] = base64Alphabet[v >> 6 & 63], o[3] = base64Alphabet[v & 63];
    }
    // The last group's padding is already in place.
    const size_t left = bytes.size() - k;
    if (left > 0) {
        // Missing bytes count as zero bits. A single byte 4D makes 0x4D0000 and so "TQ==", with
        // the last two characters left as they were filled.
        const uint32_t v = uint32_t(bytes[k]) << 16 | (left == 2 ? uint32_t(bytes[k + 1]) << 8 : 0);
        o[0] = base64Alphabet[v >> 18], o[1] = base64Alphabet[v >> 12 & 63];
        if (left == 2) o[2] = base64Alphabet[v >> 6 & 63];
    }
    return out;
}

Result<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    // Padding is required, and the offset names the start of the incomplete group: 4 for a text of
    // 6 characters.
    if (text.size() % 4 != 0) return Fail(Errorf("base64: illegal data at input byte %d", text.size() / 4 * 4));
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t k = 0; k < text.size(); k += 4) {
        const bool last = k + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[k + j];
            // Padding may fill only the last two places of the last group.
            if (c == '=' && last && j >= 2) {
                v[j] = 0;
                ++pad;
                continue;
            }
            v[j] = base64Value(c);
            // The pad test refuses a character after padding, as in "TQ=A".
            if (v[j] < 0 || pad > 0) return Fail(Errorf("base64: illegal data at input byte %d", k + j));
        }
        const uint32_t w = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        // The bits after the last byte must be zero, so each text has one form.
        if ((pad == 1 && (w & 0xFF) != 0) || (pad == 2 && (w & 0xFFFF) != 0)) {
            // Points at the last character before the padding. "TR==" gives 0x4D1000, whose low 16
            // bits aren't zero, so it fails at byte 1.
            return Fail(Errorf("base64: illegal data at input byte %d", k + 3 - pad));
        }
        out.push_back(static_cast<uint8_t>(w >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(w >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(w));
    }
    return out;
}

// Runs before each key and value. After a key it writes nothing and clears the flag; otherwise it
// writes a comma unless this is the container's first item. For {"a":1,"b":2} only the call for
// "b" writes one. At the top level the stack is empty and nothing is separated.
[[gnu::flatten]] void JSONWriter::comma() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!first.empty()) {
        if (!first.back()) out += ',';
        first.back() = false;
    }
}

[[gnu::flatten]] void JSONWriter::BeginObject() {
    // Must come before the push: it settles the comma in the parent, whose flag is on top of the
    // stack until then.
    comma();
    out += '{';
    first.push_back(true);
}
[[gnu::flatten]] void JSONWriter::EndObject() {
    out += '}';
    // Uncovers the parent's flag, already cleared when this object began. Each End needs its
    // matching Begin, as popping an empty vector is undefined.
    first.pop_back();
}
[[gnu::flatten]] void JSONWriter::BeginArray() {
    comma();
    out += '[';
    first.push_back(true);
}
[[gnu::flatten]] void JSONWriter::EndArray() {
    out += ']';
    first.pop_back();
}
[[gnu::flatten]] void JSONWriter::Key(std::string_view key) {
    comma();
    save::appendProfileString(out, key);
    out += ':';
    // Keeps the value that follows from writing a comma after the colon. Exactly one value must
    // follow each key.
    afterKey = true;
}
void JSONWriter::Uint(uint64_t v) {
    comma();
    // The longest uint64_t has 20 digits. to_chars adds no terminator, so the text is appended up
    // to r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
void JSONWriter::Int(int64_t v) {
    comma();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
void JSONWriter::Float(double v) {
    comma();
    if (!save::formatProfileFloat(out, v)) {
        // The 0 fills the value's place, and the failure is visible only in this flag, so the
        // caller must check it before using the text.
        failed = true;
        out += '0';
    }
}
void JSONWriter::Bool(bool v) {
    comma();
    out += v ? "true" : "false";
}
void JSONWriter::String(std::string_view v) {
    comma();
    save::appendProfileString(out, v);
}
// The Base64 alphabet has no character that JSON escapes, so the text goes straight between the
// quotes.
void JSONWriter::Bytes(std::span<const uint8_t> v) {
    comma();
    out += '"';
    out += EncodeBase64(v);
    out += '"';
}
// Copies the text unchecked, so it must be one complete JSON value; it counts as a single item for
// the commas.
void JSONWriter::Raw(std::string_view json) {
    comma();
    out += json;
}

}  // namespace hw::multiplayer
