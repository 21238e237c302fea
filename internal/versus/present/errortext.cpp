#include "internal/versus/present/errortext.hpp"

namespace hw::versus::present {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string versusReplayErrorText(std::string_view message) {
    std::string out(message);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (out.size() <= 160) return out;
    // Never split a character: step back to the start of the one that would be cut.
    size_t n = 157;
    while (n > 0 && continuation(out[n])) --n;
    out.resize(n);
    return out + "...";
}

}  // namespace hw::versus::present
