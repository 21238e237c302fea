#pragma once

// The writer of the two save files. Its output is byte for byte what a
// standard indented JSON writer with a two-space indent produces: members in
// declared order with their omission marks, map keys sorted by their raw
// bytes (integer keys by their decimal text), "<", ">" and "&" escaped, and
// floats in their shortest form. It keeps one output buffer and per-depth key
// lists from run to run, so a save during play needs no new storage.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/save/records.hpp"

namespace hw::save {

// One integer map key ready for sorting by its decimal text.
template <class I>
struct profileNumberKey {
    I value = 0;
    char text[24] = {};
    int length = 0;
};

template <class I>
int compareProfileNumberKeys(const profileNumberKey<I>& a, const profileNumberKey<I>& b);

// Appends a line feed and n times two spaces.
void profileIndent(std::string& out, int n);
// Appends the text as a JSON string with the save files' escaping.
void appendProfileString(std::string& out, std::string_view text);

class profileEncoder {
public:
    static constexpr int MaxDepth = 32;

    // The writers of one run; they hold their value by reference.
    std::string buffer;
    // Text keys carry a pointer to their entry, so the lookup after sorting
    // needs no key string of its own.
    std::array<std::vector<std::pair<std::string_view, const void*>>, MaxDepth> stringKeys;
    std::array<std::vector<profileNumberKey<int64_t>>, MaxDepth> intKeys;
    std::array<std::vector<profileNumberKey<uint64_t>>, MaxDepth> uintKeys;
    std::optional<Error> err;

    // One run each. The bytes are the encoder's buffer: valid until the next run.
    Result<std::string_view> encode(const PlayerData* p);
    Result<std::string_view> encodeSettings(const Settings* s);
    // A run whose output is dropped, then the headroom rule.
    void prepare(const PlayerData* p);
    void prepareSettings(const Settings* s);
    void prepareKeyStorage();
    void reserveRootKeys(size_t textKeys, size_t intKeyCount);

    // Appends v at bit size 64 (or 32), or records the unsupported-value
    // error and appends nothing.
    void appendFloat(std::string& out, int bits, double v);

    // Templates of the value writers; defined in encoder.cpp.
    template <class T>
    void write(int depth, const T& v);
    template <class T>
    void writeRecord(int depth, const T& v);

private:
    void headroom();
};

profileEncoder newProfileEncoder();
profileEncoder newSettingsEncoder();

// A saved endless run as the profile writes it: what a replay of the resumed
// run carries, so that playback resumes the same run.
Result<std::string> EncodeEndlessRunJSON(const EndlessSaveData& run);

// Shortest decimal form of a double under the save files' number rule;
// false for a NaN or an infinity.
bool formatProfileFloat(std::string& out, double v);

}  // namespace hw::save
