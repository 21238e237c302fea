/*
 * Generates the four-act map and answers lookups in it. GenerateMap runs one mapBuilder per act
 * over a shared node table; the builder creates the rows, links them downward, sets the node types
 * and last hands out path roles. The random choices all come from the one generator passed in, so
 * adding, dropping or moving a draw changes what is generated after it. The builder uses an ID as
 * an index into the table, which holds because GenerateMap starts from an empty map and appends
 * nodes as it numbers them.
 */
#include "internal/rogue/map.hpp"

#include <algorithm>

#include "internal/core/numconv.hpp"

namespace hw::rogue {

Node* NodeMap::Find(int64_t id) { return const_cast<Node*>(static_cast<const NodeMap*>(this)->Find(id)); }

const Node* NodeMap::Find(int64_t id) const {
    // Generated maps number their nodes from 0 without gaps.
    if (id >= 0 && uint64_t(id) < nodes.size() && nodes[size_t(id)].ID == id) return &nodes[size_t(id)];
    // Tables with gaps, such as ones filled through Insert, can miss the check above and need this
    // search, which relies on the table being sorted by ID.
    auto it = std::lower_bound(nodes.begin(), nodes.end(), id, [](const Node& n, int64_t v) { return n.ID < v; });
    return it != nodes.end() && it->ID == id ? &*it : nullptr;
}

// The returned reference, like a pointer from Find, holds only until the table next grows or
// shifts. Acts and nextID are not touched here.
Node& NodeMap::Insert(Node n) {
    auto it = std::lower_bound(nodes.begin(), nodes.end(), n.ID, [](const Node& a, int64_t v) { return a.ID < v; });
    if (it != nodes.end() && it->ID == n.ID) {
        *it = std::move(n);
        return *it;
    }
    return *nodes.insert(it, std::move(n));
}

std::vector<int64_t> NodeMap::GetReachableNodes(int64_t id) const {
    const Node* n = Find(id);
    return n ? n->Children : std::vector<int64_t>{};
}

std::vector<const Node*> NodeMap::GetCurrentActNodes(int64_t act) const {
    std::vector<const Node*> out;
    if (act < 0 || act > 3) return out;
    for (const auto& row : Acts[size_t(act)].Rows)
        for (int64_t id : row)
            if (const Node* n = Find(id)) out.push_back(n);
    return out;
}

// Builds one act into the map; nodes are appended in ID order, so the table
// stays sorted and a node's ID is its index.
struct mapBuilder {
    data::RandomSource& rng;
    NodeMap& m;
    std::vector<std::vector<int64_t>> rows;  // the act's rows, boss row last

    // Uses the ID as an index without a check: row and col must lie inside the rows built so far.
    Node& at(int64_t row, int64_t col) { return m.nodes[size_t(rows[size_t(row)][size_t(col)])]; }
    int64_t width(int64_t row) const { return int64_t(rows[size_t(row)].size()); }

    void link(int64_t parent, int64_t child) {
        m.nodes[size_t(parent)].Children.push_back(child);
        m.nodes[size_t(child)].Parents.push_back(parent);
    }

    void build(int64_t act, const ActRow& shape) {
        const int64_t R = shape.Rows;
        std::vector<int64_t> widths(static_cast<size_t>(R));
        // Both ends can occur: widths 2 to 4 give Intn(3). The widths of the whole act are drawn
        // before its first node is made.
        for (auto& w : widths) w = shape.MinWidth + rng.Intn(shape.MaxWidth - shape.MinWidth + 1);

        for (int64_t r = 0; r < R; ++r) {
            std::vector<int64_t> row;
            for (int64_t c = 0; c < widths[size_t(r)]; ++c) {
                Node n;
                n.ID = m.nextID++;
                n.Row = r;
                n.Col = c;
                n.Act = act;
                // Runs from 0 in the first row to 1 in the last, so row 3 of 10 gets 3/9. A single
                // row would divide by zero.
                n.Progress = R < 2 ? 0 : double(r) / double(R - 1);
                row.push_back(n.ID);
                m.nodes.push_back(std::move(n));
            }
            rows.push_back(std::move(row));
        }
        Node boss;
        boss.ID = m.nextID++;
        boss.Type = NodeType::BOSS;
        boss.Row = R;
        boss.Act = act;
        boss.Progress = 1;
        rows.push_back({boss.ID});
        m.nodes.push_back(std::move(boss));

        for (int64_t r = 0; r < R; ++r) {
            const int64_t next = width(r + 1);
            for (int64_t c = 0; c < width(r); ++c) {
                int64_t parent = rows[size_t(r)][size_t(c)];
                // Just the boss row has width 1, since no MinWidth in actTable is below 2. These
                // links use no draws.
                if (next == 1) {
                    link(parent, rows[size_t(r + 1)][0]);
                    continue;
                }
                // k is 0 or 1, giving one or two children. Entries of a permutation are distinct,
                // so no child is linked twice by one parent; the permutation is drawn whichever k
                // came up.
                int64_t k = rng.Intn(2);
                auto p = data::Perm(rng, next);
                for (int64_t i = 0; i <= k; ++i) link(parent, rows[size_t(r + 1)][size_t(p[size_t(i)])]);
            }
            // A node that no parent chose gets one from the row above, or it could not be reached.
            // That parent can thus exceed two children.
            for (int64_t c = 0; c < next; ++c) {
                int64_t child = rows[size_t(r + 1)][size_t(c)];
                if (!m.nodes[size_t(child)].Parents.empty()) continue;
                link(rows[size_t(r)][size_t(rng.Intn(width(r)))], child);
            }
        }
        // Types must be final before roles: roles go to COMBAT nodes alone, and normalisation
        // depends on the type.
        assignSpecialNodes(shape);
        assignPathRoles();
    }

    void assignSpecialNodes(const ActRow& shape) {
        const int64_t R = shape.Rows;
        std::vector<int64_t> candidates;  // middle rows, ascending
        for (int64_t r = 1; r < R; ++r) candidates.push_back(r);

        // For longer acts the special row lies in 2..R-2: with R = 10, Intn(7) gives rows 2 to 8.
        int64_t d = R <= 4 ? 2 : 2 + rng.Intn(R - 3);
        static constexpr NodeType special[3] = {NodeType::UPGRADE, NodeType::SHOP, NodeType::EVENT};
        if (d < R)
            for (int64_t c = 0; c < width(d); ++c) at(d, c).Type = special[c % 3];

        // The last three rows must offer a SHOP and a REST; with R = 10 these are rows 7 to 9.
        const int64_t s = std::max<int64_t>(R - 3, 1);
        for (NodeType t : {NodeType::SHOP, NodeType::REST}) {
            bool present = false;
            for (int64_t r = s; r < R && !present; ++r)
                for (int64_t c = 0; c < width(r); ++c) present = present || at(r, c).Type == t;
            if (present) continue;
            int64_t row = s + rng.Intn(R - s);
            // Overwrites whatever type stands there, so the REST may replace a SHOP.
            at(row, rng.Intn(width(row))).Type = t;
        }

        const std::pair<NodeType, int64_t> spread[4] = {{NodeType::UPGRADE, shape.Upgrades},
                                                        {NodeType::SHOP, shape.Shops},
                                                        {NodeType::REST, shape.Rests},
                                                        {NodeType::EVENT, shape.Events}};
        std::vector<int64_t> open;
        // The four types share one pool of rows, and a drawn row leaves it whether or not its node
        // was still COMBAT. So the loop must end, no row receives two of these placements, and
        // count is a ceiling that is missed when rows run out.
        for (auto [type, count] : spread) {
            for (int64_t placed = 0; placed < count;) {
                open.clear();
                for (int64_t r : candidates)
                    if (r != d) open.push_back(r);
                if (open.empty()) break;
                int64_t t = open[size_t(rng.Intn(int64_t(open.size())))];
                Node& n = at(t, rng.Intn(width(t)));
                if (n.Type == NodeType::COMBAT) {
                    n.Type = type;
                    ++placed;
                }
                candidates.erase(std::find(candidates.begin(), candidates.end(), t));
            }
        }

        // Float64 is drawn for COMBAT nodes alone, because && stops before it otherwise; the
        // number of draws thus depends on the types placed above.
        for (int64_t r = 1; r < R; ++r)
            for (int64_t c = 0; c < width(r); ++c)
                if (Node& n = at(r, c); n.Type == NodeType::COMBAT && rng.Float64() < shape.EliteChance)
                    n.Type = NodeType::ELITE;

        // The column is drawn even if the node then proves not to be COMBAT and stays as it is.
        if (int64_t h = R / 2; h > 0 && h < R)
            if (Node& n = at(h, rng.Intn(width(h))); n.Type == NodeType::COMBAT) n.Type = NodeType::ELITE;

        // The steps above work from row 1 on, so the first row is still all COMBAT and, with two
        // or more nodes, gains exactly one UPGRADE.
        bool upgrade = false;
        for (int64_t c = 0; c < width(0); ++c) upgrade = upgrade || at(0, c).Type == NodeType::UPGRADE;
        if (!upgrade && width(0) >= 2) at(0, rng.Intn(width(0))).Type = NodeType::UPGRADE;
    }

    void normalize() {
        for (auto& row : rows)
            for (int64_t id : row) {
                Node& n = m.nodes[size_t(id)];
                n.PathRole = NormalizePathRole(n.Type, n.PathRole);
            }
    }

    void assignPathRoles() {
        const int64_t a = at(0, 0).Act;
        const int64_t R = int64_t(rows.size()) - 1;
        normalize();

        struct roleCount {
            std::string_view role;
            int64_t count;
        };
        // Integer division raises the quotas with the act: acts 0 to 3 give flood 1, 1, 2, 2 and
        // zizidu 1, 2, 2, 3.
        std::vector<roleCount> roles = {{RoleFlood, a / 2 + 1}, {RoleZizidu, (a + 1) / 2 + 1}};
        if (a >= 1) roles.push_back({RoleAir, (a - 1) / 2 + 1});

        std::vector<int64_t> given;
        struct candidate {
            int64_t id, score;
        };
        std::vector<candidate> cands;
        // Earlier roles pick first, and the nodes they take are closed to later ones.
        for (auto [role, count] : roles) {
            cands.clear();
            for (int64_t r = 1; r < R; ++r)
                for (int64_t c = 0; c < width(r); ++c) {
                    const Node& n = at(r, c);
                    if (n.Type != NodeType::COMBAT) continue;
                    if (std::find(given.begin(), given.end(), n.ID) != given.end()) continue;
                    // Later rows score higher. A flood candidate at row 4, column 1, in a row of 3
                    // and with 2 children gets 41 + 36 + 10 = 87.
                    int64_t score = r * 10 + c;
                    if (role == RoleFlood) score += 12 * width(r) + 5 * int64_t(n.Children.size());
                    if (role == RoleZizidu) score += ClampToInt(40 * n.Progress) + (n.Children.size() < 2 ? 8 : 0);
                    if (role == RoleAir) score += ClampToInt(30 * n.Progress) + (n.Parents.size() >= 2 ? 6 : 0);
                    cands.push_back({n.ID, score});
                }
            // Candidates come in row and column order, which is ascending ID.
            std::stable_sort(cands.begin(), cands.end(),
                             [](const candidate& x, const candidate& y) { return x.score > y.score; });
            int64_t left = count;
            while (left > 0 && !cands.empty()) {
                // Draws among the four best left; erasing the pick lets the next one move up. If
                // candidates run out, the role stays short of its quota.
                int64_t i = rng.Intn(std::min<int64_t>(int64_t(cands.size()), 4));
                int64_t id = cands[size_t(i)].id;
                if (std::find(given.begin(), given.end(), id) == given.end()) {
                    m.nodes[size_t(id)].PathRole = std::string(role);
                    given.push_back(id);
                    --left;
                }
                cands.erase(cands.begin() + i);
            }
        }
        normalize();
    }
};

NodeMap GenerateMap(data::RandomSource& rng) {
    NodeMap m;
    // Upper bound of the node count, 41 + 61 + 66 + 51 = 219, so the table does not reallocate
    // while it fills.
    size_t total = 0;
    for (const auto& s : actTable) total += size_t(s.Rows * s.MaxWidth + 1);
    m.nodes.reserve(total);
    for (int64_t a = 0; a < 4; ++a) {
        mapBuilder b{rng, m, {}};
        b.build(a, actTable[size_t(a)]);
        // Must come before the move below, which takes the rows out of the builder.
        m.Acts[size_t(a)].BossNode = b.rows.back().front();
        m.Acts[size_t(a)].Rows = std::move(b.rows);
    }
    return m;
}

}  // namespace hw::rogue
