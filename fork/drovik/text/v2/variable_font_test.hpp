#pragma once

// The tests' variable cut of the display font (weight axis), a WOFF2 file.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace drovik::text {

inline std::vector<uint8_t> readVariableFontBytes() {
    std::string path = std::string(HW_SOURCE_DIR_FOR_TEST) + "/testdata/orbitron-latin-wght-normal.woff2";
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// WOFF2 needs FreeType built with Brotli; the Windows build's FreeType is
// not, and reports the file as of unknown format (FreeType's error 2).
inline constexpr const char* kNoWOFF2 = "this FreeType reads no WOFF2 (built without Brotli)";

inline bool woff2Refused(const std::vector<uint8_t>& bytes, std::string_view err) {
    return bytes.size() >= 4 && bytes[0] == 'w' && bytes[1] == 'O' && bytes[2] == 'F' && bytes[3] == '2' &&
           err.ends_with("error 2");
}

}  // namespace drovik::text
