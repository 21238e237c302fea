#pragma once

// Reading the save files back. The decode matches keys to the members of the
// record, ignores keys the record does not declare, leaves members whose key
// is absent at their starting value, and rejects the whole file on malformed
// JSON, trailing data, a value that does not fit its member, a document that
// is not an object (null included), or nesting deeper than the records ever
// use. Integers are read as 64-bit integers, never through a double.

#include <string_view>

#include "internal/core/error.hpp"
#include "internal/save/records.hpp"

namespace hw::save {

Result<void> decodePlayerData(std::string_view bytes, PlayerData& out);
Result<void> decodeSettings(std::string_view bytes, Settings& out);
// A saved endless run, as EncodeEndlessRunJSON writes it (an object).
Result<EndlessSaveData> DecodeEndlessRunJSON(std::string_view text);

// The decoded JSON is the literal null (which leaves a record unchanged).
bool isJSONNull(std::string_view bytes);

}  // namespace hw::save
