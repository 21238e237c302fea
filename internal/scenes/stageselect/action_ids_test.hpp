#pragma once

// The table helper of the hub's action-ID tests.

#include <gtest/gtest.h>

#include <span>
#include <string_view>

#include "internal/scenes/stageselect/action_ids.hpp"

namespace hw::stageselect {

template <class Kind>
struct actionCase {
    const char* id;
    Kind kind;
    const char* item;
};

// Each id reads as its case's kind and item.
template <class Kind, class Read>
void expectActionsRead(Read read, std::span<const actionCase<Kind>> cases) {
    for (const auto& c : cases) {
        const actionCommand<Kind> cmd = read(c.id);
        EXPECT_EQ(cmd.kind, c.kind) << '"' << c.id << '"';
        EXPECT_EQ(cmd.item, std::string_view(c.item)) << '"' << c.id << '"';
    }
}

}  // namespace hw::stageselect
