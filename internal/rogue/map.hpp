#pragma once

// The run's four-act map: layered rows of nodes linked row to row, a boss
// after the last row of each act. One seed always yields one map and leaves
// the generator at one position, so the order and number of draws are fixed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

struct Node {
    int64_t ID = 0;
    NodeType Type = NodeType::COMBAT;
    int64_t Row = 0;
    int64_t Col = 0;
    int64_t Act = 0;
    double Progress = 0;
    std::string PathRole{};
    std::optional<EliteDirectiveInstance> EliteDirective{};
    std::vector<int64_t> Children{};
    std::vector<int64_t> Parents{};
    bool Visited = false;
    std::vector<AnomalyInstance> Anomalies{};
    std::vector<ContractInstance> Contracts{};

    bool operator==(const Node&) const = default;
};

struct Act {
    std::vector<std::vector<int64_t>> Rows;  // the last row holds the boss alone
    int64_t BossNode = 0;
    bool operator==(const Act&) const = default;
};

// One row of the act table.
struct ActRow {
    int64_t Rows, MinWidth, MaxWidth, Upgrades, Shops, Rests, Events;
    double EliteChance;
};
inline constexpr std::array<ActRow, 4> actTable{{
    {10, 2, 4, 3, 1, 1, 1, 0.15},
    {12, 2, 5, 3, 1, 1, 2, 0.22},
    {13, 3, 5, 3, 1, 2, 3, 0.27},
    {10, 3, 5, 2, 1, 1, 2, 0.34},
}};

class NodeMap {
public:
    std::array<Act, 4> Acts{};

    // The node table, kept sorted by ID so every walk over it has one order.
    const std::vector<Node>& AllNodes() const { return nodes; }
    Node* Find(int64_t id);
    const Node* Find(int64_t id) const;
    // Adds a node, replacing one with the same ID.
    Node& Insert(Node n);
    size_t Size() const { return nodes.size(); }

    int64_t NextID() const { return nextID; }
    void SetNextID(int64_t id) { nextID = id; }

    // The node's children (empty for an ID the map lacks).
    std::vector<int64_t> GetReachableNodes(int64_t id) const;
    // Every node of the act, row by row and by column, the boss last; empty
    // for an act outside 0..3.
    std::vector<const Node*> GetCurrentActNodes(int64_t act) const;

    bool operator==(const NodeMap&) const = default;

private:
    friend struct mapBuilder;
    friend NodeMap GenerateMap(data::RandomSource& rng);
    std::vector<Node> nodes;
    int64_t nextID = 0;
};

// Generates acts 0 to 3 in order; node IDs run on across acts.
NodeMap GenerateMap(data::RandomSource& rng);

}  // namespace hw::rogue
