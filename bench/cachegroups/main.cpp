// cache_groups tells which of this machine's cores share a cache right now,
// for pinning a worker-count benchmark to cores whose threads hand lines to
// each other cheaply. On a processor built of several core complexes (and on
// a virtual machine whose cores the host moves between them) two cores of one
// complex move a line in a nanosecond or two, two of different complexes in
// several times that, so a tick's helpers spread over two complexes lose to
// the line transfers what the third and fourth worker gain.
//
//   cache_groups                 every group of cores that share a cache now,
//                                the largest first: "group 0,1,2,3"
//   cache_groups --pick N        the N cores of the largest group that move
//                                lines fastest among themselves: "0,1,2,3"
//   cache_groups --check LIST    the slowest pair of LIST: "2.1 ns"
//   cache_groups --matrix        every pair's figure
//
// A pair's figure is the time a line takes to move when two threads pinned to
// the two cores take turns rewriting 2,048 lines in a shuffled order. Pairs
// under the limit (--limit NS, default 4) share a cache.
//
// Exit status: 0; 1 when --pick finds no group of N or --check finds a pair
// over the limit; 2 for bad flags or cores this process may not run on.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

constexpr int lines = 2048;
constexpr int warmTurns = 30, turns = 150;

struct alignas(64) line {
    long v[8];
};

bool pinTo(int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

std::vector<int> allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

// Nanoseconds a line takes to move between cores a and b; nullopt when a
// thread cannot be pinned.
std::optional<double> pairNs(int a, int b) {
    std::vector<line> buf(lines);
    std::vector<int> order(lines);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    std::atomic<int> turn{0};
    std::atomic<bool> pinned{true};
    std::chrono::steady_clock::time_point start;
    auto body = [&](int me, int core) {
        if (!pinTo(core)) pinned = false;
        long sum = 0;
        for (int r = 0; r < turns; ++r) {
            while (turn.load(std::memory_order_acquire) != 2 * r + me) {}
            if (me == 0 && r == warmTurns) start = std::chrono::steady_clock::now();
            for (int i : order) {
                line& l = buf[size_t(i)];
                sum += l.v[0];
                l.v[0] = sum + r;
            }
            turn.store(2 * r + me + 1, std::memory_order_release);
        }
    };
    std::jthread other(body, 1, b);
    body(0, a);
    other.join();
    if (!pinned) return std::nullopt;
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / (2.0 * (turns - warmTurns) * lines);
}

struct matrix {
    std::vector<int> cores;
    std::vector<double> ns;  // cores.size() squared
    double at(size_t i, size_t j) const { return ns[i * cores.size() + j]; }
};

std::optional<matrix> measure(const std::vector<int>& cores) {
    matrix m{cores, std::vector<double>(cores.size() * cores.size(), 0)};
    for (size_t i = 0; i < cores.size(); ++i)
        for (size_t j = i + 1; j < cores.size(); ++j) {
            const auto ns = pairNs(cores[i], cores[j]);
            if (!ns) return std::nullopt;
            m.ns[i * cores.size() + j] = m.ns[j * cores.size() + i] = *ns;
        }
    return m;
}

// Indexes into m.cores: each core joins the first group it shares a cache
// with in full, the largest group first.
std::vector<std::vector<size_t>> groupsOf(const matrix& m, double limit) {
    std::vector<std::vector<size_t>> groups;
    for (size_t c = 0; c < m.cores.size(); ++c) {
        auto fits = [&](const std::vector<size_t>& g) {
            return std::all_of(g.begin(), g.end(), [&](size_t x) { return m.at(c, x) < limit; });
        };
        auto g = std::find_if(groups.begin(), groups.end(), fits);
        if (g != groups.end())
            g->push_back(c);
        else
            groups.push_back({c});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) { return x.size() > y.size(); });
    return groups;
}

double worstPair(const matrix& m, const std::vector<size_t>& set) {
    double worst = 0;
    for (size_t i = 0; i < set.size(); ++i)
        for (size_t j = i + 1; j < set.size(); ++j) worst = std::max(worst, m.at(set[i], set[j]));
    return worst;
}

// Grows the pick from the group's closest pair, each step adding the core
// whose slowest pair with the pick is fastest.
std::vector<size_t> closest(const matrix& m, const std::vector<size_t>& group, size_t n) {
    std::vector<size_t> pick;
    double best = 1e300;
    for (size_t i = 0; i < group.size(); ++i)
        for (size_t j = i + 1; j < group.size(); ++j)
            if (m.at(group[i], group[j]) < best) best = m.at(group[i], group[j]), pick = {group[i], group[j]};
    while (pick.size() < n) {
        size_t next = 0;
        double nextWorst = 1e300;
        for (size_t c : group) {
            if (std::find(pick.begin(), pick.end(), c) != pick.end()) continue;
            double w = 0;
            for (size_t p : pick) w = std::max(w, m.at(c, p));
            if (w < nextWorst) nextWorst = w, next = c;
        }
        pick.push_back(next);
    }
    std::sort(pick.begin(), pick.end());
    return pick;
}

std::string listOf(const matrix& m, const std::vector<size_t>& set) {
    std::string s;
    for (size_t i : set) s += (s.empty() ? "" : ",") + std::to_string(m.cores[i]);
    return s;
}

std::optional<std::vector<int>> parseList(std::string_view text) {
    std::vector<int> cores;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string item(text.substr(0, comma));
        char* end = nullptr;
        const long c = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != 0 || c < 0 || c >= CPU_SETSIZE) return std::nullopt;
        cores.push_back(int(c));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    if (cores.size() < 2) return std::nullopt;
    return cores;
}

int usage() {
    std::fprintf(stderr, "usage: cache_groups [--limit NS] [--pick N | --check LIST | --matrix]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double limit = 4;
    std::optional<size_t> pick;
    std::optional<std::vector<int>> check;
    bool showMatrix = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--limit" && hasValue) {
            limit = std::atof(argv[++i]);
            if (!(limit > 0)) return usage();
        } else if (arg == "--pick" && hasValue) {
            const long n = std::atol(argv[++i]);
            if (n < 2 || n > CPU_SETSIZE) return usage();
            pick = size_t(n);
        } else if (arg == "--check" && hasValue) {
            check = parseList(argv[++i]);
            if (!check) return usage();
        } else if (arg == "--matrix") {
            showMatrix = true;
        } else {
            return usage();
        }
    }
    const auto m = measure(check ? *check : allowedCores());
    if (!m) {
        std::fprintf(stderr, "cache_groups: a core of the list is not one this process may run on\n");
        return 2;
    }
    std::vector<size_t> all(m->cores.size());
    std::iota(all.begin(), all.end(), 0);
    if (check) {
        const double worst = worstPair(*m, all);
        std::printf("%.1f ns\n", worst);
        return worst < limit ? 0 : 1;
    }
    if (showMatrix) {
        for (size_t i = 0; i < m->cores.size(); ++i) {
            std::printf("%3d", m->cores[i]);
            for (size_t j = 0; j < m->cores.size(); ++j) std::printf(i == j ? "     -" : " %5.1f", m->at(i, j));
            std::printf("\n");
        }
        return 0;
    }
    const auto groups = groupsOf(*m, limit);
    if (pick) {
        if (groups.empty() || groups.front().size() < *pick) {
            std::fprintf(stderr, "cache_groups: no %zu cores share a cache now\n", *pick);
            return 1;
        }
        std::printf("%s\n", listOf(*m, closest(*m, groups.front(), *pick)).c_str());
        return 0;
    }
    for (const auto& g : groups) std::printf("group %s\n", listOf(*m, g).c_str());
    return 0;
}
