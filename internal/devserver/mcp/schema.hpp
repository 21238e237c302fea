#pragma once

// The JSON side of the catalogue: input schemas, argument decoding against
// them, and tool results as JSON. Only for files that include nlohmann's
// header themselves.

#include <nlohmann/json_fwd.hpp>

#include "internal/devserver/mcp/tools.hpp"

namespace hw::devmcp {

nlohmann::ordered_json InputSchema(const RecordDef& r);
Result<Args> DecodeArgs(const RecordDef& r, const nlohmann::ordered_json& in);
nlohmann::ordered_json ToolsListJSON();
nlohmann::ordered_json ToolResultJSON(const ToolResult& r);
ToolResult CallTool(const Context& ctx, Bridge& bridge, size_t index, const nlohmann::ordered_json& arguments);

}  // namespace hw::devmcp
