#pragma once

// The tool catalogue as data: argument records with their fields, and the
// tools in registration order with their descriptions.

#include <string_view>
#include <vector>

namespace hw::devmcp {

enum class FieldType { Bool, Int, UInt32, UInt64, Number, String };

struct FieldDef {
    std::string_view Key;
    FieldType Type;
    bool Optional;
    std::string_view Description;
};

struct RecordDef {
    std::string_view Name;
    std::vector<FieldDef> Fields;
};

struct ToolDef {
    std::string_view Name;
    std::string_view Record;
    std::string_view Description;
};

const std::vector<RecordDef>& Records();
const std::vector<ToolDef>& Tools();
const RecordDef* FindRecord(std::string_view name);

}  // namespace hw::devmcp
