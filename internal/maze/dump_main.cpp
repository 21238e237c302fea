// Prints the maze catalogue, its scripted waves and the endless waves after
// them, one record a line, for the reference check.
#include <cstdio>

#include "internal/maze/maps.hpp"
#include "internal/maze/waves.hpp"

namespace {

// The casts to long long match %lld on platforms where int64_t is a plain long. Doubles go out as
// %.17g, enough digits to read back the identical value, so a delay that differs in its last bit
// still shows.
void printWave(const char* kind, int64_t id, const hw::data::WaveDef& w) {
    std::printf("%s %lld %lld %lld", kind, (long long)id, (long long)w.Number, (long long)w.BonusCurrency);
    for (const auto& s : w.Spawns)
        std::printf(" %s:%lld:%.17g:%.17g", s.EnemyID.c_str(), (long long)s.Count, s.Delay, s.StartAt);
    std::printf("\n");
}

void printCells(const char* kind, const std::vector<hw::maze::GridCell>& cells) {
    std::printf("%s", kind);
    for (auto c : cells) std::printf(" %lld,%lld", (long long)c.Col, (long long)c.Row);
    std::printf("\n");
}

}  // namespace

int main() {
    for (const hw::maze::MazeMapDef* m : hw::maze::MazeMaps()) {
        std::printf("map %lld|%s|%s|%lld|%lld|%.17g|%lld|%lld|%lld\n", (long long)m->ID, m->Name.c_str(),
                    m->Description.c_str(), (long long)m->Cols, (long long)m->Rows, m->CellSize,
                    (long long)m->Currency, (long long)m->Lives, (long long)m->Waves);
        std::printf("difficulty %.17g\n", m->Difficulty);
        printCells("spawns", m->Spawns);
        printCells("cores", m->Cores);
        printCells("water", m->Water);
        for (const auto& w : hw::maze::GetMazeWaves(m->ID)) printWave("wave", m->ID, w);
        // Numbering starts at 1, not after the last scripted wave, so the generator is also asked
        // for the scripted numbers. Map 1 has 10 waves and therefore gets 130 endless records, for
        // waves 1 to 130.
        for (int64_t w = 1; w <= m->Waves + 120; ++w)
            printWave("endless", m->ID, hw::maze::GenerateMazeEndlessWave(w, m->Waves, m->Difficulty));
    }
    return 0;
}
