#pragma once

// Decoding of the Layer III Huffman codes: the 32 big-value tables
// (table_select) and the two quadruple tables (count1table_select).

#include "fork/mp3/internal/bits/bits.hpp"
#include "internal/core/error.hpp"

namespace mp3::huffman {

struct Pair {
    int X, Y;
};

// Reads one code of the big-value table and its linbits and sign bits.
// False for a code that finds no leaf; point then names the tree position.
bool DecodePair(bits::Bits& b, int table, Pair& out, int& point);

// Reads one quadruple v, w, x, y with signs of table 0 (A) or 1 (B).
bool DecodeQuad(bits::Bits& b, int table, int out[4], int& point);

// Decodes the pairs of lines [from, to) into is with one table, and the
// quadruples from line `from` while fewer than 573 lines are filled and the
// position is before end (a quadruple that runs past end is dropped). Both
// give the line reached. A pair short of `to`, or a quadruple with illegal
// set, stopped at an illegal code (DecodePair or DecodeQuad at b's position
// then give the details).
int DecodePairs(bits::Bits& b, int table, float* is, int from, int to);
int DecodeQuads(bits::Bits& b, int table, float* is, int from, int end, bool& illegal);

// "mp3: illegal Huff code in data. bleft = %d, point = %d. tab = %d."
hw::Error IllegalCode(int bitsLeft, int point, int table);

// The table's linbits (0 for tables without escapes).
int Linbits(int table);
bool Used(int table);

}  // namespace mp3::huffman
