#pragma once

// The reports' JSON encoding: a document that holds a number JSON cannot
// write (infinite or not a number) is refused, never written as null.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace hw::gameplay::agent {

using json = nlohmann::ordered_json;

// The document's text, or the encoder's message when it cannot be written.
struct encoded {
    std::optional<std::string> text;
    std::string err;
};
encoded encode(const json& doc);

// The text, or {"error":"<message>"}.
std::string encodeOrError(const json& doc);

}  // namespace hw::gameplay::agent

namespace hw::gameplay::agent {

class agentRoom;

// The capacity freeze's report; takes one check of an armed freeze.
json capacitySnapshot(agentRoom s);

}  // namespace hw::gameplay::agent
