#pragma once

// Tool calls as the server runs them: the decoded arguments, the result
// items, argument validation and the handlers of the 66 tools.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "internal/devserver/mcp/bridge.hpp"
#include "internal/devserver/mcp/catalogue.hpp"

namespace hw::devmcp {

// The argument record of one call after validation; an omitted optional
// field reads as its zero value.
class Args {
public:
    using Value = std::variant<bool, int64_t, uint64_t, double, std::string>;
    void Set(std::string_view key, Value v);
    bool Has(std::string_view key) const { return find(key) != nullptr; }
    bool Bool(std::string_view key) const;
    int64_t Int(std::string_view key) const;
    uint64_t UInt(std::string_view key) const;
    double Num(std::string_view key) const;
    std::string Str(std::string_view key) const;

private:
    const Value* find(std::string_view key) const;
    std::vector<std::pair<std::string, Value>> vals;
};

struct Content {
    enum Kind { Text, Image } Type = Text;
    std::string Body;                // the text, or the image bytes
    std::string MIME = "image/png";  // images only
};

struct ToolResult {
    std::vector<Content> Items;
    bool IsError = false;
    static ToolResult TextResult(std::string text) { return {{{Content::Text, std::move(text)}}, false}; }
    static ToolResult ErrorResult(const Error& e) { return {{{Content::Text, e.Message()}}, true}; }
};

using Handler = ToolResult (*)(const Context&, const Args&, Bridge&);

// The handler of a tool by its catalogue index.
Handler HandlerFor(size_t toolIndex);

// The image tools' handlers.
ToolResult screenshotTool(const Context& ctx, const Args& a, Bridge& b);
ToolResult captureBurstTool(const Context& ctx, const Args& a, Bridge& b);
ToolResult spectrogramTool(const Context& ctx, const Args& a, Bridge& b);

}  // namespace hw::devmcp
