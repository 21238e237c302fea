// rogueevents: prints the event registry as JSON lines (--dump) and answers
// event draws read from a file (--draw FILE), one case a line:
//   act archetype storyStep wins value seen,ids,...|-
// The draw's one integer is value mod n. Each answer line is
//   id-or-none total-weight emptied(0|1)
// for an independent port to compare.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "internal/rogue/events/events.hpp"

namespace {

using namespace hw::rogue;
using namespace hw::rogue::events;

// Replaces chance with the number from the case line, so a draw can be repeated exactly. It also
// remembers the last bound it was asked for, which draw prints as the total weight; that stays 0
// when the selection never calls Intn.
class ValueSource final : public hw::data::RandomSource {
public:
    explicit ValueSource(int64_t v) : value(v) {}
    // With value 17 and a bound of 5 this returns 2 and leaves 5 in last.
    int64_t Intn(int64_t n) override {
        last = n;
        return value % n;
    }
    double Float64() override { return 0; }
    void Shuffle(int64_t, const std::function<void(int64_t, int64_t)>&) override {}
    int64_t value, last = 0;
};

// Puts a backslash before each quote and backslash and copies every other character unchanged.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// An absent restriction is written as a bare null, a present one as the enum's number.
std::string archetype(const std::optional<ArchetypeID>& a) {
    return a ? std::to_string(int64_t(*a)) : std::string("null");
}

void dump() {
    for (const EventDef& e : Registry().All()) {
        std::ostringstream o;
        o << "{\"id\":" << quote(e.ID) << ",\"title\":" << quote(e.Title) << ",\"min_act\":" << e.MinAct
          << ",\"min_story\":" << e.MinStoryStep << ",\"min_wins\":" << e.MinArchetypeWins
          << ",\"category\":" << int64_t(e.Category) << ",\"only\":" << archetype(e.ExclusiveArchetype)
          << ",\"story\":" << (e.IsStory ? "true" : "false") << ",\"story_step\":" << e.StoryStep
          << ",\"story_min_wins\":" << e.StoryMinWins << ",\"choices\":[";
        for (size_t i = 0; i < e.Choices.size(); ++i) {
            const EventChoice& c = e.Choices[i];
            o << (i ? "," : "") << "{\"label\":" << quote(c.Label) << ",\"effect\":" << quote(c.EffectDesc)
              << ",\"only\":" << archetype(c.ExclusiveArchetype) << "}";
        }
        o << "]}";
        std::cout << o.str() << "\n";
    }
}

// Stops at the first malformed line with exit code 1; the answers to earlier cases have been
// written by then.
int draw(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "rogueevents: cannot read %s\n", path);
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream ls(line);
        int64_t act = 0, arch = 0, step = 0, wins = 0, value = 0;
        std::string seenList;
        // The seen column has to be present even when nothing was seen, hence the "-". The
        // archetype's range is checked before it is cast to the enum.
        if (!(ls >> act >> arch >> step >> wins >> value >> seenList) || arch < 0 || arch >= archetypeCount) {
            std::fprintf(stderr, "rogueevents: bad case: %s\n", line.c_str());
            return 1;
        }
        // A fresh map for each case, so nothing seen in one line affects the next.
        std::unordered_map<std::string, bool> seen;
        if (seenList != "-") {
            std::istringstream ss(seenList);
            std::string id;
            while (std::getline(ss, id, ',')) seen[id] = true;
        }
        // Taken before the selection, which gets the map itself and may clear it. A list that was
        // empty from the start therefore does not count as emptied.
        size_t before = seen.size();
        ValueSource src(value);
        const EventDef* e = SelectEventForProgress(Registry(), src, act, seen, ArchetypeID(arch), step, wins);
        bool emptied = before > 0 && seen.empty();
        std::cout << (e ? e->ID : std::string("none")) << " " << src.last << " " << (emptied ? 1 : 0) << "\n";
    }
    return 0;
}

}  // namespace

// Exits with 0 on success, 1 when the case file fails and 2 for wrong usage, which includes --draw
// without a file.
int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--dump") {
        dump();
        return 0;
    }
    if (mode == "--draw" && argc > 2) return draw(argv[2]);
    std::fprintf(stderr, "usage: rogueevents --dump | --draw FILE\n");
    return 2;
}
