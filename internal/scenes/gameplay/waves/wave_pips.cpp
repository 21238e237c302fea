/*
 * Tracks up to six live waves as 64-bit atomic words, each packing a wave number, the enemies
 * drained so far and the total. beginWavePipSlot and addWavePipEnemies fill slots,
 * drainWavePipEnemy counts enemies off, and a slot whose count is complete becomes zero.
 * compactWavePipSlots then sorts the survivors to the front and refreshes a one-word snapshot that
 * readers can load without walking the slots. The remaining functions turn that state into display
 * data, status text and the blocked-send message.
 */
#include <algorithm>
#include <charconv>

#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

// The counter limit doubles as the 22-bit mask in unpackWavePipSlot, so it must stay one less than
// a power of two and agree with the shifts by 22 and 44.
constexpr int64_t counterMax = (int64_t(1) << 22) - 1;  // 4,194,303
constexpr int64_t waveMax = (int64_t(1) << 20) - 1;     // 1,048,575

int64_t clampWavePipCounter(int64_t v) { return std::clamp<int64_t>(v, 0, counterMax); }

bool live(uint64_t w) {
    int64_t wave, drained, total;
    unpackWavePipSlot(w, wave, drained, total);
    return wave != 0 && drained < total;
}

int64_t waveOf(uint64_t w) { return int64_t(w >> 44); }

}  // namespace

// Lays out wave in the top 20 bits, drained in the middle 22 and total in the low 22. Wave 3 with
// 2 of 10 drained becomes 3 << 44 | 2 << 22 | 10. Zero means an empty slot, and is also the result
// for a completed count, so a finished wave frees its slot by being packed.
uint64_t packWavePipSlot(int64_t wave, int64_t drained, int64_t total) {
    if (wave <= 0 || total <= 0) return 0;
    drained = clampWavePipCounter(drained);
    total = std::min(total, counterMax);
    // Runs after total is capped, so the stored drained count can't exceed the stored total.
    drained = std::min(drained, total);
    if (drained == total) return 0;
    return uint64_t(std::min(wave, waveMax)) << 44 | uint64_t(drained) << 22 | uint64_t(total);
}

void unpackWavePipSlot(uint64_t word, int64_t& wave, int64_t& drained, int64_t& total) {
    wave = int64_t(word >> 44);
    drained = int64_t((word >> 22) & uint64_t(counterMax));
    total = int64_t(word & uint64_t(counterMax));
}

void clearWavePipSlots(World& s) {
    for (auto& w : s.enemySide.pips.words) w.exchange(0);
    refreshWavePipSnapshot(s);
}

// Looks for a slot in three steps: one already holding this wave, then an empty one, then the one
// with the lowest wave number, which is overwritten. Compaction afterwards restores the ascending
// order.
void beginWavePipSlot(World& s, int64_t wave, int64_t total) {
    if (wave <= 0 || total <= 0) {
        refreshWavePipSnapshot(s);
        return;
    }
    auto& words = s.enemySide.pips.words;
    const uint64_t word = packWavePipSlot(wave, 0, total);
    // Words hold the capped wave number, so the search must use the capped value too or very high
    // waves would never match.
    const int64_t stored = std::min(wave, waveMax);
    bool placed = false;
    for (auto& w : words) {
        if (waveOf(w.load()) == stored) {
            w.exchange(word);
            placed = true;
            break;
        }
    }
    if (!placed) {
        for (auto& w : words) {
            if (w.load() == 0) {
                w.exchange(word);
                placed = true;
                break;
            }
        }
    }
    if (!placed) {
        size_t low = 0;
        for (size_t i = 1; i < words.size(); ++i)
            if (waveOf(words[i].load()) < waveOf(words[low].load())) low = i;
        words[low].exchange(word);
    }
    compactWavePipSlots(s);
}

// Raises the total of a wave that already has a slot, or opens a new slot for it with nothing
// drained.
void addWavePipEnemies(World& s, int64_t wave, int64_t n) {
    if (wave <= 0 || n <= 0) return;
    auto& words = s.enemySide.pips.words;
    const int64_t stored = std::min(wave, waveMax);
    for (auto& w : words) {
        uint64_t cur = w.load();
        while (waveOf(cur) == stored && cur != 0) {
            int64_t wv, dr, tot;
            unpackWavePipSlot(cur, wv, dr, tot);
            // A failed exchange reloads cur, and the loop condition then checks again that the
            // slot still belongs to this wave.
            if (w.compare_exchange_weak(cur, packWavePipSlot(wave, dr, tot + n))) return;
        }
    }
    for (auto& w : words) {
        uint64_t cur = w.load();
        while (cur == 0) {
            if (w.compare_exchange_weak(cur, packWavePipSlot(wave, 0, n))) {
                compactWavePipSlots(s);
                return;
            }
        }
    }
}

// Counts one enemy off its wave's slot. Going from 9 to 10 of 10 packs to zero, which empties the
// slot and triggers compaction; earlier drains leave order and snapshot alone.
void drainWavePipEnemy(World& s, int64_t wave) {
    if (wave <= 0) return;
    const int64_t stored = std::min(wave, waveMax);
    for (auto& w : s.enemySide.pips.words) {
        uint64_t cur = w.load();
        for (;;) {
            int64_t wv, dr, tot;
            unpackWavePipSlot(cur, wv, dr, tot);
            if (cur == 0 || wv != stored || dr >= tot) break;
            uint64_t next = packWavePipSlot(wave, dr + 1, tot);
            if (w.compare_exchange_weak(cur, next)) {
                if (next == 0) compactWavePipSlots(s);
                return;
            }
        }
    }
}

void compactWavePipSlots(World& s) {
    auto& words = s.enemySide.pips.words;
    std::array<uint64_t, 6> kept{};
    size_t n = 0;
    for (auto& w : words) {
        uint64_t v = w.load();
        if (!live(v)) continue;
        // Insertion by wave number while copying, so slots 5, empty, 3 come out as 3, 5 and zeros.
        size_t at = n++;
        while (at > 0 && waveOf(kept[at - 1]) > waveOf(v)) kept[at] = kept[at - 1], --at;
        kept[at] = v;
    }
    for (size_t i = 0; i < words.size(); ++i) words[i].exchange(i < n ? kept[i] : 0);
    refreshWavePipSnapshot(s);
}

// Low bits carry the live slot count, 256 marks a wave in progress and 512 that another may be
// sent. Two live slots with sending allowed give 2 + 256 + 512 = 770.
void refreshWavePipSnapshot(World& s) {
    uint32_t count = 0;
    for (auto& w : s.enemySide.pips.words)
        if (live(w.load())) ++count;
    uint32_t snap = std::min<uint32_t>(count, 6);
    if (count > 0 || (s.waveView != nullptr && s.waveView->WaveActive())) snap |= 256;
    if (s.waveView != nullptr && s.waveView->CanSpawnNextWave()) snap |= 512;
    s.enemySide.pips.snapshot.exchange(snap);
}

uint32_t loadWavePipSnapshot(const World& s) { return s.enemySide.pips.snapshot.load(); }

// Fills the front of out in ascending wave order and returns how many entries are valid; the
// caller must not read past that count.
int64_t loadWavePipDisplaySlots(const World& s, std::array<wavePipDisplay, 6>& out) {
    int64_t n = 0;
    for (auto& w : s.enemySide.pips.words) {
        uint64_t v = w.load();
        if (!live(v)) continue;
        wavePipDisplay d;
        unpackWavePipSlot(v, d.Wave, d.Drained, d.Total);
        int64_t at = n++;
        while (at > 0 && out[size_t(at - 1)].Wave > d.Wave) out[size_t(at)] = out[size_t(at - 1)], --at;
        out[size_t(at)] = d;
    }
    return n;
}

int64_t wavePipReachableSlotCount(const World& w, const sceneWaveDirector& d, bool moreWaves, int64_t live) {
    live = std::clamp<int64_t>(live, 0, 6);
    if (hasUnboundedWaveSource(w, d)) return 6;
    if (!moreWaves) return live;
    // With 2 live slots, 10 authored waves and wave 8 started, 2 more can come, so 4 slots are
    // reachable.
    return std::min<int64_t>(6, live + std::max<int64_t>(0, int64_t(d.waves.size()) - d.waveMgr.WaveNumber));
}

// The view points into the shared statusBuf and lasts only until the next call. A cooldown of 47
// tenths gives 4.7s; another kind gives empty text.
std::string_view getWaveStatusText(World& s, std::string_view kind, int64_t tenths) {
    std::string& buf = s.enemySide.statusBuf;
    buf.clear();
    if (kind == "cooldown") {
        char digits[24];
        buf.append(digits, std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr);
        buf.push_back('.');
        buf.append(digits, std::to_chars(digits, digits + sizeof digits, tenths % 10).ptr);
        buf.push_back('s');
    }
    return buf;
}

void showWaveSlotsFullMessage(World& world, sceneWaveDirector& d) {
    if (!hasMoreWavesToSpawn(world, d) || activeWavePipCount(world) < 6) return;
    d.waveBlockedText = "CLEAR A WAVE FIRST";
    d.waveBlockedTimer = 1.6;
    world.posted.sound(soundUICancel);
}

}  // namespace hw::gameplay
