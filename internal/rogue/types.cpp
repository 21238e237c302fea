/*
 * Turns node kinds into map labels and reduces a node's requested role to one that its kind may
 * carry.
 */
#include "internal/rogue/types.hpp"

namespace hw::rogue {

std::string_view NodeTypeName(NodeType t) {
    switch (t) {
        case NodeType::COMBAT: return "COMBAT";
        case NodeType::ELITE: return "ELITE";
        case NodeType::BOSS: return "BOSS";
        case NodeType::SHOP: return "SHOP";
        case NodeType::REST: return "REST";
        case NodeType::EVENT: return "EVENT";
        case NodeType::UPGRADE: return "UPGRADE";
    }
    // Reached only by a number outside the enum, such as a cast 9.
    return "UNKNOWN";
}

std::string NormalizePathRole(NodeType t, std::string_view role) {
    switch (t) {
        case NodeType::COMBAT:
            // Texts must match exactly: "air" is kept, while "Air" becomes "standard".
            if (role == RoleAir || role == RoleElite || role == RoleFlood || role == RoleZizidu)
                return std::string(role);
            return std::string(RoleStandard);
        case NodeType::ELITE:
        case NodeType::BOSS: return std::string(RoleElite);
        default: return {};
    }
}

}  // namespace hw::rogue
