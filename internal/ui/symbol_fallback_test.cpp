/*
 * Checks that text never asks for a character that cannot be drawn. One test scans the string
 * literals of the source tree, collects their characters above ASCII, and asks the glyph lookup
 * about each. The other follows the star through lookup, detection and measuring.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fork/drovik/text/v2/utf8.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/symbol_fallback.hpp"

namespace hw::ui {
namespace {

// Encodes up to three bytes, enough for runes below 0x10000 such as the star.
void appendRune(std::string& out, char32_t r) {
    if (r < 0x80) {
        out += char(r);
    } else if (r < 0x800) {
        out += char(0xC0 | (r >> 6)), out += char(0x80 | (r & 0x3F));
    } else {
        out += char(0xE0 | (r >> 12)), out += char(0x80 | ((r >> 6) & 0x3F)), out += char(0x80 | (r & 0x3F));
    }
}

// The characters above ASCII in the string literals of a source file (raw
// UTF-8 and \u escapes), skipping comments and character literals.
void literalRunes(const std::string& s, std::map<char32_t, std::string>& out, const std::string& file) {
    // emplace keeps the first file seen for a rune, and that is the one a failure names.
    auto add = [&](char32_t r) { out.emplace(r, file); };
    size_t i = 0, n = s.size();
    while (i < n) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) return;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) return;
            i += 2;
        } else if (s[i] == '\'') {
            // Character literals are stepped over whole, so that a quote inside one does not open
            // a string.
            for (++i; i < n && s[i] != '\''; ++i) {
                if (s[i] == '\\') ++i;
            }
            ++i;
        } else if (s[i] == '"') {
            for (++i; i < n && s[i] != '"';) {
                if (s[i] == '\\' && i + 1 < n && (s[i + 1] == 'u' || s[i + 1] == 'U')) {
                    size_t len = s[i + 1] == 'u' ? 4 : 8;
                    add(char32_t(std::stoul(s.substr(i + 2, len), nullptr, 16)));
                    i += 2 + len;
                } else if (s[i] == '\\') {
                    // Skips the escaped character too, so an escaped quote does not end the
                    // string.
                    i += 2;
                } else if (uint8_t(s[i]) >= 0x80) {
                    size_t k = 1;
                    add(drovik::text::decodeAt(s, i, k));
                    i += k;
                } else {
                    ++i;
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
}

// Every character the game's texts use is drawn: from the UI font, or for a
// symbol it lacks from the vector letters.
TEST(SymbolFallback, EveryCharacterOfTheGamesTextsHasAGlyph) {
    std::map<char32_t, std::string> runes;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(HW_SOURCE_DIR) + "/internal")) {
        auto p = e.path().string();
        // Test sources are left out, since their strings are not shown by the game.
        if (!e.is_regular_file() || p.ends_with("_test.cpp") || !(p.ends_with(".cpp") || p.ends_with(".hpp"))) continue;
        std::ifstream f(e.path());
        std::stringstream b;
        b << f.rdbuf();
        literalRunes(b.str(), runes, p);
    }
    // Guards against a scan that finds nothing, which would let the loop below pass without
    // checking a thing.
    ASSERT_TRUE(runes.contains(0x2605)) << "the star is among them";
    for (const auto& [r, file] : runes) EXPECT_TRUE(UITextHasGlyph(r)) << "U+" << std::hex << uint32_t(r) << " in " << file;
}

TEST(SymbolFallback, TheStarTakesTheVectorLetterAndKeepsItsWidth) {
    EXPECT_FALSE(uiFontHasRune(0x2605));
    EXPECT_TRUE(uiFontHasRune(0x2014)) << "the font's own dash stays the font's";
    std::string s = "TUTORIAL ";
    appendRune(s, 0x2605);
    EXPECT_TRUE(uiTextNeedsSymbols(s));
    EXPECT_FALSE(uiTextNeedsSymbols("TUTORIAL \u2014"));
    double plain = MeasureText("TUTORIAL ", 12).first, starred = MeasureText(s, 12).first;
    // Loose bounds on the star's advance, between half and one and a half times the effective
    // size, so the symbol's exact proportions may change.
    EXPECT_GT(starred, plain + 0.5 * EffectiveTextSize(12));
    EXPECT_LT(starred, plain + 1.5 * EffectiveTextSize(12));
}

}  // namespace
}  // namespace hw::ui
