#include "internal/scenes/gameplay/render/prefetch.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace hw::gameplay::render {
namespace {

struct record {
    int id = 0;
    double far[40] = {};
};

// The sweep sees every record in order, empty slots included, and asks
// for each record's fields once, whatever the list's length and however
// far ahead it asks.
template <std::ptrdiff_t Distance>
void expectVisitsInOrderAndAsksOnce() {
    for (size_t n : {0u, 1u, 5u, 6u, 7u, 8u, 15u, 16u, 17u, 18u, 40u}) {
        std::vector<record> store(n);
        std::vector<record*> list;
        for (size_t i = 0; i < n; ++i) {
            store[i].id = int(i);
            list.push_back(i % 3 == 2 ? nullptr : &store[i]);
        }
        std::vector<const record*> seen;
        std::vector<int> asked(n, 0);
        for (const record* r : prefetched<Distance>(list, [&](const record& r) {
                 prefetchFields(&r.id, &r.far[39]);
                 ++asked[size_t(r.id)];
             }))
            seen.push_back(r);
        ASSERT_EQ(seen.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(seen[i], list[i]) << n << " records, at " << i << ", " << Distance << " ahead";
            EXPECT_EQ(asked[i], list[i] ? 1 : 0) << n << " records, at " << i << ", " << Distance << " ahead";
        }
    }
}

TEST(Prefetched, VisitsInOrderAndAsksOnce) {
    expectVisitsInOrderAndAsksOnce<prefetchDistance>();
    expectVisitsInOrderAndAsksOnce<16>();
}

}  // namespace
}  // namespace hw::gameplay::render
