/*
 * Turns a format string and typed arguments into text, and writes durations into fixed buffers.
 * FormatTo reads each directive into a Spec and hands it with the next argument to formatArg,
 * which picks a rendering by kind and verb and passes the text to pad for the width. Mistakes in a
 * format appear in the output behind %!; badVerb calls back into formatArg with a plain v, which
 * each kind accepts, so the two can't loop. Duration text goes through put functions that append
 * to a caller's buffer, stop at its capacity and return the new length.
 */
#include "internal/core/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace hw {
namespace {

using fmtdetail::Arg;

// -1 marks a width or precision that was not given, which is different from 0: %.0f prints no
// decimals, %f prints six.
struct Spec {
    bool minus = false, plus = false, sharp = false, space = false, zero = false;
    int width = -1;
    int prec = -1;
    char verb = 0;
};

void pad(std::string& out, std::string_view body, const Spec& sp, bool numeric) {
    int n = static_cast<int>(body.size());
    if (sp.width <= n) {
        out += body;
        return;
    }
    size_t fill = static_cast<size_t>(sp.width - n);
    // Left alignment comes first and so wins over zero fill.
    if (sp.minus) {
        out += body;
        out.append(fill, ' ');
    } else if (sp.zero && numeric) {
        // Zeros go after the sign.
        size_t signLen = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        out += body.substr(0, signLen);
        out.append(fill, '0');
        out += body.substr(signLen);
    } else {
        out.append(fill, ' ');
        out += body;
    }
}

void appendRune(std::string& out, char32_t r) {
    // Surrogates and values past the last code point have no valid UTF-8 form, so U+FFFD takes
    // their place.
    if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = 0xFFFD;
    if (r < 0x80) {
        out += static_cast<char>(r);
    } else if (r < 0x800) {
        out += static_cast<char>(0xC0 | (r >> 6));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        out += static_cast<char>(0xE0 | (r >> 12));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (r >> 18));
        out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    }
}

// Decodes one UTF-8 rune; size 1 and rune 0xFFFD for an invalid byte.
char32_t decodeRune(std::string_view s, size_t i, size_t& size) {
    // i must be below s.size(); the callers' loops see to that.
    auto b = static_cast<unsigned char>(s[i]);
    size = 1;
    if (b < 0x80) return b;
    int n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // A stray continuation byte has n 0, and a sequence cut off by the end of s fails here before
    // its missing bytes are read.
    if (n == 0 || i + n > s.size()) return 0xFFFD;
    // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t r = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        r = (r << 6) | (c & 0x3F);
    }
    // The smallest value per length rejects overlong forms, such as C0 80, which would decode to
    // 0.
    static constexpr char32_t minOf[] = {0, 0, 0x80, 0x800, 0x10000};
    if (r < minOf[n] || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return 0xFFFD;
    // Set last, so that each failure above consumes one byte and decoding resumes at the next.
    size = static_cast<size_t>(n);
    return r;
}

// Not a full Unicode table: it refuses control characters, the soft hyphen, line and paragraph
// separators, the byte order mark and the private use area U+E000 to U+F8FF, and lets the rest
// through.
bool isPrint(char32_t r) {
    if (r < 0x20 || r == 0x7F) return false;
    if (r >= 0x80 && r < 0xA0) return false;
    if (r == 0xAD || r == 0x2028 || r == 0x2029 || r == 0xFEFF) return false;
    if (r >= 0xE000 && r <= 0xF8FF) return false;
    return true;
}

void appendHex(std::string& out, unsigned long long v, int digits) {
    static const char hex[] = "0123456789abcdef";
    for (int k = digits - 1; k >= 0; --k) out += hex[(v >> (4 * k)) & 0xF];
}

void quoteRune(std::string& out, char32_t r, size_t width, std::string_view raw, char quote) {
    // Width 1 tells an invalid byte from a real U+FFFD in the text, which is three bytes wide and
    // is copied as it is.
    if (width == 1 && r == 0xFFFD) {
        out += "\\x";
        appendHex(out, static_cast<unsigned char>(raw[0]), 2);
        return;
    }
    // Of the two quote characters the one in use is escaped, so an apostrophe inside double quotes
    // stays bare.
    if (r == static_cast<char32_t>(quote) || r == '\\') {
        out += '\\';
        out += static_cast<char>(r);
        return;
    }
    if (isPrint(r)) {
        out += raw.substr(0, width);
        return;
    }
    switch (r) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\v': out += "\\v"; return;
        default: break;
    }
    if (r < 0x20 || r == 0x7F) {
        out += "\\x";
        appendHex(out, r, 2);
    } else if (r < 0x10000) {
        out += "\\u";
        appendHex(out, r, 4);
    } else {
        out += "\\U";
        appendHex(out, r, 8);
    }
}

std::string quoteString(std::string_view s, char quote) {
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (size_t i = 0; i < s.size();) {
        size_t w = 0;
        char32_t r = decodeRune(s, i, w);
        quoteRune(out, r, w, s.substr(i), quote);
        // decodeRune gives a width of at least 1, so the loop ends on invalid input as well.
        i += w;
    }
    out += quote;
    return out;
}

// Sign and magnitude come apart so that the most negative 64-bit value, whose magnitude no signed
// type of that width holds, needs no special case.
std::string formatInteger(bool negative, unsigned long long mag, const Spec& sp) {
    int base = 10;
    bool upper = false;
    switch (sp.verb) {
        case 'x': base = 16; break;
        case 'X': base = 16, upper = true; break;
        case 'o': case 'O': base = 8; break;
        case 'b': base = 2; break;
        default: break;
    }
    char digits[80];
    auto res = std::to_chars(digits, digits + sizeof digits, mag, base);
    std::string num(digits, res.ptr);
    if (upper) {
        for (auto& c : num) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (sp.prec >= 0) {
        // Precision is a minimum number of digits, and precision 0 prints the value 0 as nothing.
        if (sp.prec == 0 && mag == 0) num.clear();
        if (static_cast<int>(num.size()) < sp.prec) num.insert(0, static_cast<size_t>(sp.prec) - num.size(), '0');
    }
    const char* prefix = "";
    if (sp.sharp) {
        if (base == 16) prefix = upper ? "0X" : "0x";
        // A number that already starts with 0, through precision or by being 0, gets no second
        // one.
        if (base == 8 && (num.empty() || num[0] != '0')) prefix = "0";
        if (base == 2) prefix = "0b";
    }
    if (sp.verb == 'O') prefix = "0o";
    const char* sign = negative ? "-" : sp.plus ? "+" : sp.space ? " " : "";
    return std::string(sign) + prefix + num;
}

// Shortest digits of v with the position of the decimal point: v = 0.d1d2.. * 10^dp.
void shortestDigits(double v, bool f32, std::string& digs, int& dp) {
    char buf[64];
    std::to_chars_result res = f32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::scientific)
                                   : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    // v must be finite: infinity and NaN have no exponent to find. formatFloat handles both before
    // it comes here.
    size_t e = s.find('e');
    digs.clear();
    for (size_t k = 0; k < e; ++k) {
        if (s[k] >= '0' && s[k] <= '9') digs += s[k];
    }
    int exp = 0;
    // from_chars refuses a leading plus, so it is skipped; a minus is left in place.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
    // One digit stands before the point in scientific form. 123456 arrives as 1.23456e+05, so digs
    // is 123456 and dp is 6.
    dp = exp + 1;
    while (digs.size() > 1 && digs.back() == '0') digs.pop_back();
    if (digs == "0") dp = 1;
}

std::string goShortest(double v, bool f32, char e, bool forceExpBound = false) {
    std::string digs;
    int dp = 0;
    shortestDigits(std::fabs(v), f32, digs, dp);
    std::string out;
    // signbit rather than v < 0 keeps the sign of negative zero.
    if (std::signbit(v)) out += '-';
    int exp = dp - 1;
    int eprec = forceExpBound ? 21 : 6;
    // 0.0001 has exp -4 and stays positional, 1e-5 does not; 123456 has exp 5 and stays, 1e6 turns
    // into 1e+06.
    if (exp < -4 || exp >= eprec) {
        out += digs[0];
        if (digs.size() > 1) {
            out += '.';
            out.append(digs, 1);
        }
        out += e;
        out += exp < 0 ? '-' : '+';
        int ax = exp < 0 ? -exp : exp;
        if (ax < 10) out += '0';
        out += std::to_string(ax);
        return out;
    }
    // Three places for the point: 0.0001 has digs 1 and dp -3, so three zeros precede the digit;
    // 100 has digs 1 and dp 3, so two zeros follow; 2.5 has digs 25 and dp 1, so the point falls
    // between.
    if (dp <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-dp), '0');
        out += digs;
    } else if (static_cast<size_t>(dp) >= digs.size()) {
        out += digs;
        out.append(static_cast<size_t>(dp) - digs.size(), '0');
    } else {
        out.append(digs, 0, static_cast<size_t>(dp));
        out += '.';
        out.append(digs, static_cast<size_t>(dp));
    }
    return out;
}

std::string formatFloat(double v, bool f32, const Spec& sp) {
    std::string body;
    if (std::isnan(v)) {
        body = sp.plus ? "+NaN" : sp.space ? " NaN" : "NaN";
    } else if (std::isinf(v)) {
        // Positive infinity carries a plus even without the flag; a space flag alone replaces it.
        body = v < 0 ? "-Inf" : sp.space && !sp.plus ? " Inf" : "+Inf";
    } else {
        char verb = sp.verb == 'v' ? 'g' : sp.verb;
        if (verb == 'F') verb = 'f';
        if ((verb == 'g' || verb == 'G') && sp.prec < 0) {
            body = goShortest(v, f32, verb == 'G' ? 'E' : 'e');
        } else {
            char buf[512];
            std::chars_format cf = verb == 'e' || verb == 'E' ? std::chars_format::scientific
                                   : verb == 'f'              ? std::chars_format::fixed
                                                              : std::chars_format::general;
            int prec = sp.prec < 0 ? 6 : sp.prec;
            std::to_chars_result res = f32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), cf, prec)
                                           : std::to_chars(buf, buf + sizeof buf, v, cf, prec);
            // A large precision can outgrow buf; the shortest form, which needs little room, then
            // stands in.
            if (res.ec != std::errc()) {
                body = goShortest(v, f32, 'e');
            } else {
                body.assign(buf, res.ptr);
            }
            if (verb == 'E' || verb == 'G') {
                for (auto& c : body) {
                    if (c == 'e') c = 'E';
                }
            }
        }
        // NaN and infinity have settled their sign above, so the flags apply here to finite
        // values.
        if (body[0] != '-') {
            if (sp.plus) body = '+' + body;
            else if (sp.space) body = ' ' + body;
        }
    }
    return body;
}

void badVerb(std::string& out, const Spec& sp, const Arg& a);

// A verb that suits the kind returns from inside the switch; each break out of it leads to badVerb
// at the end.
void formatArg(std::string& out, const Spec& sp, const Arg& a) {
    char v = sp.verb;
    switch (a.kind) {
        case Arg::Bool:
            if (v == 'v' || v == 't') return pad(out, a.b ? "true" : "false", sp, false);
            break;
        case Arg::Int:
        case Arg::Uint: {
            bool neg = a.kind == Arg::Int && a.i < 0;
            // Subtracting from 0 in unsigned arithmetic gives the magnitude of the most negative
            // value, where -a.i would overflow.
            unsigned long long mag = a.kind == Arg::Uint ? a.u
                                     : neg              ? 0ULL - static_cast<unsigned long long>(a.i)
                                                        : static_cast<unsigned long long>(a.i);
            switch (v) {
                case 'v': case 'd': case 'x': case 'X': case 'o': case 'O': case 'b': {
                    Spec s2 = sp;
                    if (v == 'v') s2.verb = 'd';
                    // A precision turns zero fill off: 7 in %05.3d comes out as two spaces and
                    // 007.
                    return pad(out, formatInteger(neg, mag, s2), sp, sp.prec < 0);
                }
                case 'c': {
                    std::string r;
                    appendRune(r, static_cast<char32_t>(mag));
                    return pad(out, r, sp, false);
                }
                case 'q': {
                    std::string r;
                    appendRune(r, static_cast<char32_t>(mag));
                    return pad(out, quoteString(r, '\''), sp, false);
                }
                case 'U': {
                    std::string r = "U+";
                    char buf[20];
                    auto res = std::to_chars(buf, buf + sizeof buf, mag, 16);
                    std::string hx(buf, res.ptr);
                    for (auto& c : hx) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    if (hx.size() < 4) hx.insert(0, 4 - hx.size(), '0');
                    return pad(out, r + hx, sp, false);
                }
                case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
                    break;
                default: break;
            }
            break;
        }
        case Arg::Float64:
        case Arg::Float32:
            switch (v) {
                case 'v': case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
                    // Inf and NaN are filled with spaces even under the 0 flag.
                    return pad(out, formatFloat(a.f, a.kind == Arg::Float32, sp), sp, std::isfinite(a.f));
                default: break;
            }
            break;
        case Arg::Str:
        case Arg::Err: {
            std::string_view s = a.s;
            switch (v) {
                case 'v': case 's': case 'w': {
                    // %w is for errors and prints the same text as %v; for a plain string it
                    // counts as a wrong verb.
                    if (v == 'w' && a.kind != Arg::Err) break;
                    if (sp.prec >= 0) {
                        size_t i = 0;
                        // Precision counts runes, not bytes, so a multi-byte character is not cut
                        // in half.
                        for (int n = 0; n < sp.prec && i < s.size(); ++n) {
                            size_t w = 0;
                            decodeRune(s, i, w);
                            i += w;
                        }
                        s = s.substr(0, i);
                    }
                    return pad(out, s, sp, false);
                }
                case 'q': return pad(out, quoteString(s, '"'), sp, false);
                case 'x': case 'X': {
                    std::string h;
                    for (size_t i = 0; i < s.size(); ++i) {
                        if (sp.space && i > 0) h += ' ';
                        appendHex(h, static_cast<unsigned char>(s[i]), 2);
                    }
                    if (v == 'X') {
                        for (auto& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    }
                    return pad(out, h, sp, false);
                }
                default: break;
            }
            break;
        }
        case Arg::Dur:
            if (v == 'v' || v == 's') return pad(out, FormatDuration(std::chrono::nanoseconds(a.i)), sp, false);
            // %d prints the raw count of nanoseconds, so 1.5s becomes 1500000000.
            if (v == 'd') {
                Spec s2 = sp;
                bool neg = a.i < 0;
                unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(a.i) : static_cast<unsigned long long>(a.i);
                return pad(out, formatInteger(neg, mag, s2), sp, sp.prec < 0);
            }
            break;
        case Arg::Ptr:
            if (v == 'p' || v == 'v') {
                std::string h = "0x";
                char buf[20];
                auto res = std::to_chars(buf, buf + sizeof buf, reinterpret_cast<std::uintptr_t>(a.p), 16);
                h.append(buf, res.ptr);
                return pad(out, h, sp, false);
            }
            break;
        case Arg::Nil:
            return pad(out, "<nil>", sp, false);
    }
    badVerb(out, sp, a);
}

void badVerb(std::string& out, const Spec& sp, const Arg& a) {
    out += "%!";
    out += sp.verb;
    out += '(';
    out += a.typeName;
    out += '=';
    // A fresh Spec leaves out the width and flags of the failed directive, so the string x under
    // %5d gives %!d(string=x).
    Spec dv;
    dv.verb = 'v';
    formatArg(out, dv, a);
    out += ')';
}

}  // namespace

namespace fmtdetail {

// Appends to out and keeps what is there. argi is the next unused argument: one left over at the
// end is reported as EXTRA, one that is wanted but not there as MISSING.
void FormatTo(std::string& out, std::string_view f, std::span<const Arg> args) {
    size_t argi = 0;
    size_t i = 0;
    while (i < f.size()) {
        size_t pct = f.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, pct - i));
        i = pct + 1;
        if (i >= f.size()) {
            out += "%!(NOVERB)";
            break;
        }
        Spec sp;
        // Flags may come in any order and repeat. A 0 after a minus is ignored here; a 0 before
        // one loses in pad.
        for (; i < f.size(); ++i) {
            char c = f[i];
            if (c == '-') sp.minus = true;
            else if (c == '+') sp.plus = true;
            else if (c == '#') sp.sharp = true;
            else if (c == ' ') sp.space = true;
            else if (c == '0') sp.zero = !sp.minus;
            else break;
        }
        // A * takes its number from the next argument. One that is not an integer is used up all
        // the same and leaves dst as it was.
        auto readNum = [&](int& dst) {
            if (i < f.size() && f[i] == '*') {
                ++i;
                if (argi < args.size() && args[argi].kind == Arg::Int) dst = static_cast<int>(args[argi].i);
                else if (argi < args.size() && args[argi].kind == Arg::Uint) dst = static_cast<int>(args[argi].u);
                ++argi;
                return;
            }
            if (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                dst = 0;
                while (i < f.size() && f[i] >= '0' && f[i] <= '9') dst = dst * 10 + (f[i++] - '0');
            }
        };
        readNum(sp.width);
        // -8 from a * means width 8, aligned left.
        if (sp.width < -1) {
            sp.minus = true;
            sp.width = -sp.width;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            sp.prec = 0;
            readNum(sp.prec);
        }
        if (i >= f.size()) {
            out += "%!(NOVERB)";
            break;
        }
        // The verb may be a multi-byte rune; only ASCII verbs mean anything.
        sp.verb = f[i++];
        if (sp.verb == '%') {
            out += '%';
            continue;
        }
        if (argi >= args.size()) {
            out += "%!";
            out += sp.verb;
            out += "(MISSING)";
            continue;
        }
        formatArg(out, sp, args[argi++]);
    }
    if (argi < args.size()) {
        out += "%!(EXTRA ";
        for (size_t k = argi; k < args.size(); ++k) {
            if (k > argi) out += ", ";
            out += args[k].typeName;
            out += '=';
            Spec dv;
            dv.verb = 'v';
            formatArg(out, dv, args[k]);
        }
        out += ')';
    }
}

}  // namespace fmtdetail

std::string Quote(std::string_view s) { return quoteString(s, '"'); }

std::string FormatFloat(double v) {
    Spec sp;
    sp.verb = 'v';
    return formatFloat(v, false, sp);
}

namespace {

// Copies what fits and drops the rest; no terminator is written. The first test must precede cap -
// len, which would wrap if len were larger.
size_t putText(char* buf, size_t len, size_t cap, std::string_view t) {
    if (len >= cap) return len;
    size_t k = std::min(t.size(), cap - len);
    std::memcpy(buf + len, t.data(), k);
    return len + k;
}

size_t putUnsigned(char* buf, size_t len, size_t cap, unsigned long long v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    return putText(buf, len, cap, std::string_view(tmp, static_cast<size_t>(r.ptr - tmp)));
}

// v in units of u with its fraction, no trailing zeros.
size_t putUnits(char* buf, size_t len, size_t cap, unsigned long long v, unsigned long long u) {
    len = putUnsigned(buf, len, cap, v / u);
    unsigned long long rem = v % u;
    if (rem == 0) return len;
    len = putText(buf, len, cap, ".");
    // Writes one decimal per step until nothing remains, so zeros inside the fraction stay and
    // trailing ones don't appear. 1005 in units of 1000 gives 1, then rem 5 against d 100, 10 and
    // 1: 1.005. u must be a power of ten.
    for (unsigned long long d = u / 10; d > 0 && rem > 0; d /= 10) {
        char c = static_cast<char>('0' + rem / d);
        len = putText(buf, len, cap, std::string_view(&c, 1));
        rem %= d;
    }
    return len;
}

}  // namespace

size_t AppendDuration(char* buf, size_t len, size_t cap, std::int64_t d) {
    if (d == 0) return putText(buf, len, cap, "0s");
    unsigned long long u = d < 0 ? 0ULL - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
    if (d < 0) len = putText(buf, len, cap, "-");
    if (u < 1000ULL) return putText(buf, putUnsigned(buf, len, cap, u), cap, "ns");
    if (u < 1000000ULL) return putText(buf, putUnits(buf, len, cap, u, 1000ULL), cap, "µs");
    if (u < 1000000000ULL) return putText(buf, putUnits(buf, len, cap, u, 1000000ULL), cap, "ms");
    // 3723.5 seconds: h is 1, leaving 123.5 seconds, m is 2, leaving 3.5, and the text is
    // 1h2m3.5s.
    unsigned long long h = u / 3600000000000ULL;
    u -= h * 3600000000000ULL;
    unsigned long long m = u / 60000000000ULL;
    u -= m * 60000000000ULL;
    if (h > 0) len = putText(buf, putUnsigned(buf, len, cap, h), cap, "h");
    // A zero minute is kept once hours are written: one hour is 1h0m0s.
    if (h > 0 || m > 0) len = putText(buf, putUnsigned(buf, len, cap, m), cap, "m");
    return putText(buf, putUnits(buf, len, cap, u, 1000000000ULL), cap, "s");
}

std::string FormatDuration(std::chrono::nanoseconds d) {
    char b[64];
    return std::string(b, AppendDuration(b, 0, sizeof b, d.count()));
}

}  // namespace hw
