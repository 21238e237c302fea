#include "fork/mp3/internal/huffman/huffman.hpp"

#include <algorithm>
#include <vector>

#include "fork/mp3/internal/consts/tables.hpp"
#include "internal/core/format.hpp"

namespace mp3::huffman {
namespace {

// A binary tree per table in one array: node n has children kids[n][0/1];
// a child below 0 is the leaf with value ~child.
struct Tree {
    std::vector<int32_t> kids;  // pairs
    int newNode() {
        kids.push_back(0);
        kids.push_back(0);
        return static_cast<int>(kids.size() / 2 - 1);
    }
    void add(uint32_t code, int len, int value) {
        int n = 0;
        for (int i = len - 1; i >= 0; i--) {
            const int bit = static_cast<int>((code >> i) & 1);
            if (i == 0) {
                kids[2 * n + bit] = ~value;
            } else {
                if (kids[2 * n + bit] <= 0) {
                    const int c = newNode();
                    kids[2 * n + bit] = c;
                }
                n = kids[2 * n + bit];
            }
        }
    }
};

// The first 8 bits of a code looked up at once: a leaf with its length, or
// the tree node reached after 8 bits, or a missing branch.
struct Lut {
    struct Entry {
        int16_t value;  // leaf value, or the node to go on from
        int8_t len;     // 1-8 for a leaf, 0 to go on, -1 for a missing branch
    };
    Entry e[256];
    void build(const Tree& t) {
        for (int idx = 0; idx < 256; idx++) {
            int n = 0;
            e[idx] = {0, 0};
            for (int i = 0; i < 8; i++) {
                const int32_t c = t.kids[2 * n + ((idx >> (7 - i)) & 1)];
                if (c < 0) {
                    e[idx] = {static_cast<int16_t>(~c), static_cast<int8_t>(i + 1)};
                    break;
                }
                if (c == 0) {
                    e[idx] = {static_cast<int16_t>(n), -1};
                    break;
                }
                n = c;
                if (i == 7) e[idx] = {static_cast<int16_t>(n), 0};
            }
        }
    }
};

// The next 10 bits looked up at once with the sign bits that follow the
// code: the signed values and the bits taken, or len 0 where the code is
// longer, an escape follows, or (quadruples) the code is illegal.
constexpr int fastBits = 10;
struct FastPair {
    int8_t x, y;
    uint8_t len;
    // For a code that fits but whose escapes or signs do not: its length
    // and unsigned values, the rest read after it.
    uint8_t codeLen;
};
struct FastQuad {
    int8_t v[4];
    uint8_t len;
};

// Walks the tree from node n on bits from..to−1 of w (from the top): the
// leaf value with len its length from the top of w, or -1.
int walkBits(const Tree& t, int n, uint64_t w, int from, int to, int& len) {
    for (int i = from; i < to; i++) {
        const int32_t c = t.kids[2 * n + static_cast<int>((w >> (63 - i)) & 1)];
        if (c < 0) {
            len = i + 1;
            return ~c;
        }
        if (c == 0) return -1;
        n = c;
    }
    return -1;
}

// The leaf of the code at the top of idx's fastBits bits, or -1; len set.
int leafOf(const Tree& t, int idx, int& len) {
    return walkBits(t, 0, static_cast<uint64_t>(idx) << (64 - fastBits), 0, fastBits, len);
}

// Signs the value by the next bit of idx after `used` bits when it is not 0.
bool sign(int idx, int& used, int& v) {
    if (v == 0) return true;
    if (used >= fastBits) return false;
    if ((idx >> (fastBits - 1 - used)) & 1) v = -v;
    used++;
    return true;
}

struct Trees {
    Tree big[32];
    Tree quad[2];
    Lut bigLut[32];
    Lut quadLut[2];
    FastPair fastPair[32][1 << fastBits] = {};
    FastQuad fastQuad[2][1 << fastBits] = {};
    void buildFast(int t) {
        const int lin = consts::HuffTables[t].Linbits;
        for (int idx = 0; idx < (1 << fastBits); idx++) {
            int len = 0;
            const int v = leafOf(big[t], idx, len);
            if (v < 0) continue;
            int x = v >> 4, y = v & 15;
            const FastPair code{static_cast<int8_t>(x), static_cast<int8_t>(y), 0, static_cast<uint8_t>(len)};
            if ((lin > 0 && (x == 15 || y == 15)) || !sign(idx, len, x) || !sign(idx, len, y)) {
                fastPair[t][idx] = code;
                continue;
            }
            fastPair[t][idx] = {static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<uint8_t>(len), 0};
        }
    }
    void buildFastQuad(int t) {
        for (int idx = 0; idx < (1 << fastBits); idx++) {
            int len = 0;
            const int v = leafOf(quad[t], idx, len);
            if (v < 0) continue;
            FastQuad q{};
            bool fits = true;
            for (int k = 0; k < 4 && fits; k++) {
                int s = (v >> (3 - k)) & 1;
                fits = sign(idx, len, s);
                q.v[k] = static_cast<int8_t>(s);
            }
            if (!fits) continue;
            q.len = static_cast<uint8_t>(len);
            fastQuad[t][idx] = q;
        }
    }
    Trees() {
        for (int t = 0; t < 32; t++) {
            const auto& meta = consts::HuffTables[t];
            if (!meta.Used || t == 0) continue;
            big[t].newNode();
            for (int i = consts::HuffOffsets[t]; i < consts::HuffOffsets[t + 1]; i++) {
                const auto& r = consts::HuffRows[i];
                big[t].add(r.Code, r.Len, (r.X << 4) | r.Y);
            }
        }
        for (int t = 0; t < 2; t++) {
            quad[t].newNode();
            for (const auto& r : consts::QuadRows[t]) quad[t].add(r.Code, r.Len, r.VWXY);
            quadLut[t].build(quad[t]);
            buildFastQuad(t);
        }
        for (int t = 1; t < 32; t++)
            if (!big[t].kids.empty()) {
                bigLut[t].build(big[t]);
                buildFast(t);
            }
    }
};

const Trees& trees() {
    static const Trees t;
    return t;
}


// Walks the tree; gives the leaf value or -1 (point set) when no leaf comes
// within 32 bits.
inline int walk(const Tree& t, const Lut& lut, bits::Bits& b, int& point) {
    const auto& first = lut.e[b.Peek(8)];
    if (first.len > 0) {
        b.Skip(first.len);
        return first.value;
    }
    if (first.len < 0) {
        // Consume the bits up to the missing branch, as a bitwise walk would.
        int n = 0;
        for (;;) {
            const int32_t c = t.kids[2 * n + b.Bit()];
            if (c <= 0) break;
            n = c;
        }
        point = first.value;
        return -1;
    }
    b.Skip(8);
    int n = first.value;
    for (int i = 8; i < 32; i++) {
        const int32_t c = t.kids[2 * n + b.Bit()];
        if (c < 0) return ~c;
        if (c == 0) {
            point = n;
            return -1;
        }
        n = c;
    }
    point = n;
    return -1;
}

// walk on the bits at the top of w; gives the leaf value and its length in
// bits, or -1.
inline int walkWord(const Tree& t, const Lut& lut, uint64_t w, int& len) {
    const auto& first = lut.e[w >> 56];
    if (first.len > 0) {
        len = first.len;
        return first.value;
    }
    if (first.len < 0) return -1;
    return walkBits(t, first.value, w, 8, 32, len);
}

}  // namespace

int DecodePairs(bits::Bits& b, int table, float* is, int from, int to) {
    if (table == 0) {
        for (int i = from; i < to; i++) is[i] = 0;
        return to;
    }
    const Trees& ts = trees();
    const auto& t = ts.big[table];
    if (t.kids.empty()) return from;
    const Lut& lut = ts.bigLut[table];
    const FastPair* fast = ts.fastPair[table];
    const int lin = consts::HuffTables[table].Linbits;
    const int limit = b.LenInBytes() * 8;
    int pos = b.BitPos();
    int i = from;
    for (; i < to; i += 2) {
        // A code, two escapes and two signs: at most 19 + 2 × 14 bits.
        uint64_t w = b.PeekAt(pos);
        FastPair e = fast[w >> (64 - fastBits)];
        if (e.len != 0 && pos + 64 <= limit) {
            // Well inside the data: further codes come from the same word
            // while it holds a whole look-up (57 bits hold at least 5).
            int used = 0;
            for (;;) {
                is[i] = static_cast<float>(e.x);
                is[i + 1] = static_cast<float>(e.y);
                used += e.len;
                if (i + 2 >= to || used > 57 - fastBits) break;
                e = fast[(w << used) >> (64 - fastBits)];
                if (e.len == 0) break;
                i += 2;
            }
            pos += used;
            continue;
        }
        if (e.len != 0) {
            pos = std::min(pos + e.len, limit);
            is[i] = static_cast<float>(e.x);
            is[i + 1] = static_cast<float>(e.y);
            continue;
        }
        int n = 0, x, y;
        if (e.codeLen != 0) {
            n = e.codeLen;
            x = e.x, y = e.y;
        } else {
            const int v = walkWord(t, lut, w, n);
            if (v < 0) break;
            x = v >> 4, y = v & 15;
        }
        w <<= n;
        auto take = [&](int bits) {
            const uint32_t r = static_cast<uint32_t>(w >> (64 - bits));
            w <<= bits;
            n += bits;
            return r;
        };
        if (lin > 0 && x == 15) x += static_cast<int>(take(lin));
        if (x != 0 && take(1) == 1) x = -x;
        if (lin > 0 && y == 15) y += static_cast<int>(take(lin));
        if (y != 0 && take(1) == 1) y = -y;
        pos = std::min(pos + n, limit);
        is[i] = static_cast<float>(x);
        is[i + 1] = static_cast<float>(y);
    }
    b.SetPos(pos);
    return i;
}

int DecodeQuads(bits::Bits& b, int table, float* is, int from, int end, bool& illegal) {
    // Written out rather than a loop of four, which the sanitized build
    // keeps as a loop with a traced test a line.
    auto put = [](float* out, const FastQuad& e) {
        out[0] = static_cast<float>(e.v[0]);
        out[1] = static_cast<float>(e.v[1]);
        out[2] = static_cast<float>(e.v[2]);
        out[3] = static_cast<float>(e.v[3]);
    };
    const Trees& ts = trees();
    const FastQuad* fast = ts.fastQuad[table];
    const int limit = b.LenInBytes() * 8;
    int pos = b.BitPos();
    int i = from;
    // A code and its signs never pass 10 bits; a missing entry is an
    // illegal code.
    while (i <= 572 && pos < end) {
        const uint64_t w = b.PeekAt(pos);
        if (pos + 64 <= limit) {
            // Well inside the data: as many codes from the one word as it
            // holds whole look-ups for; the last or a faulty one goes the
            // single way below.
            int used = 0;
            while (used <= 57 - fastBits && i <= 572) {
                const FastQuad e = fast[(w << used) >> (64 - fastBits)];
                if (e.len == 0 || pos + used + e.len > end) break;
                put(is + i, e);
                i += 4;
                used += e.len;
                if (pos + used >= end) break;
            }
            if (used > 0) {
                pos += used;
                continue;
            }
        }
        const FastQuad e = fast[w >> (64 - fastBits)];
        if (e.len == 0) {
            illegal = true;
            break;
        }
        pos = std::min(pos + e.len, limit);
        if (pos > end) break;  // the last quadruple ran past the granule
        put(is + i, e);
        i += 4;
    }
    b.SetPos(pos);
    return i;
}

hw::Error IllegalCode(int bitsLeft, int point, int table) {
    return hw::Error(hw::Sprintf("mp3: illegal Huff code in data. bleft = %d, point = %d. tab = %d.", bitsLeft, point, table));
}

int Linbits(int table) { return consts::HuffTables[table].Linbits; }
bool Used(int table) { return consts::HuffTables[table].Used != 0; }

bool DecodePair(bits::Bits& b, int table, Pair& out, int& point) {
    if (table == 0) {
        out = {0, 0};
        return true;
    }
    const Trees& ts = trees();
    const auto& t = ts.big[table];
    if (t.kids.empty()) {
        point = 0;
        return false;
    }
    const int v = walk(t, ts.bigLut[table], b, point);
    if (v < 0) return false;
    int x = v >> 4, y = v & 15;
    const int lin = consts::HuffTables[table].Linbits;
    if (lin > 0 && x == 15) x += static_cast<int>(b.Bits_(lin));
    if (x != 0 && b.Bit() == 1) x = -x;
    if (lin > 0 && y == 15) y += static_cast<int>(b.Bits_(lin));
    if (y != 0 && b.Bit() == 1) y = -y;
    out = {x, y};
    return true;
}

bool DecodeQuad(bits::Bits& b, int table, int out[4], int& point) {
    const Trees& ts = trees();
    const int v = walk(ts.quad[table], ts.quadLut[table], b, point);
    if (v < 0) return false;
    for (int i = 0; i < 4; i++) {
        int q = (v >> (3 - i)) & 1;
        if (q != 0 && b.Bit() == 1) q = -q;
        out[i] = q;
    }
    return true;
}

}  // namespace mp3::huffman
