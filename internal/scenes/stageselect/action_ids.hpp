#pragma once

// A page's action ids read as kinds: a whole word, or a prefix followed by the
// item it names ("buy:" + an upgrade ID). The first form that fits wins.

#include <span>
#include <string_view>

namespace hw::stageselect {

template <class Kind>
struct actionForm {
    Kind kind;
    std::string_view text;
    bool prefix = false;
};

template <class Kind>
struct actionCommand {
    Kind kind{};  // the page's none
    std::string_view item;
};

template <class Kind>
actionCommand<Kind> readAction(std::span<const actionForm<Kind>> forms, std::string_view id) {
    for (const auto& f : forms) {
        if (!f.prefix && id == f.text) return {f.kind, {}};
        if (f.prefix && id.starts_with(f.text)) return {f.kind, id.substr(f.text.size())};
    }
    return {};
}

}  // namespace hw::stageselect
