/*
 * Splits narration text into words and line-break tokens, and works out how many of them show
 * after a given time.
 */
#include <algorithm>

#include "internal/scenes/gameplay/aria/aria.hpp"

namespace hw::gameplay {

// Words are views into text, so text must outlive them. An end is the offset just past its token
// in text, and ends may be null.
void splitBriefingWordsWithEnds(std::vector<std::string_view>& words, std::vector<int64_t>* ends,
                                std::string_view text) {
    words.clear();
    if (ends != nullptr) ends->clear();
    auto push = [&](std::string_view tok, size_t end) {
        words.push_back(tok);
        if (ends != nullptr) ends->push_back(int64_t(end));
    };
    size_t start = 0;
    bool inToken = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            if (!inToken) start = i, inToken = true;
            ++i;
            continue;
        }
        if (inToken) push(text.substr(start, i - start), i), inToken = false;
        if (c != '\n') {
            ++i;
            continue;
        }
        // A run of line feeds is one token: a line break, or a paragraph break.
        size_t j = i;
        while (j < text.size() && text[j] == '\n') ++j;
        push(j - i == 1 ? std::string_view("\n") : std::string_view("\n\n"), j);
        i = j;
    }
    // A last word with no whitespace after it is still open here.
    if (inToken) push(text.substr(start), text.size());
}

int64_t ariaRevealTarget(double timer, int64_t tokens) {
    // The product is cut down, so 0.5 s shows 9 tokens and 0.05 s none.
    return std::min(tokens, int64_t(timer * 18));
}

}  // namespace hw::gameplay
