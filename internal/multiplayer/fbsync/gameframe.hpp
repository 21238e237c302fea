#pragma once

// The GameFrame table reader (flatc's own reads assume aligned fields). Every read copies its bytes out, so a buffer
// whose fields are not aligned reads the same as one that is; the caller
// proves the extents first (the layout validation of the state codec). A read outside the buffer still never
// touches memory past it: it yields zero and marks the reader faulted, for the caller to refuse the frame.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "internal/multiplayer/fbsync/gameframe_generated.h"

namespace hw::multiplayer::fbsync {

template <class T>
inline T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;  // the wire is little-endian, as every target is
}

class GameFrameReader {
public:
    GameFrameReader(std::span<const uint8_t> buf, size_t pos) : buf(buf), pos(pos) {}

    // True once any read has fallen outside the buffer.
    bool faulted() const { return fault; }

    // The table position of a slot's field, or 0 when it is absent.
    size_t fieldOffset(int slot) const {
        const size_t vt = pos - static_cast<size_t>(static_cast<int64_t>(at<int32_t>(pos)));
        const uint16_t vs = at<uint16_t>(vt);
        const size_t entry = 4 + 2 * static_cast<size_t>(slot);
        if (entry + 2 > vs) return 0;
        return at<uint16_t>(vt + entry);
    }
    template <class T>
    T scalar(int slot, T def) const {
        const size_t o = fieldOffset(slot);
        return o == 0 ? def : at<T>(pos + o);
    }

    uint32_t FrameNumber() const { return scalar<uint32_t>(0, 0); }
    uint8_t GameState() const { return scalar<uint8_t>(1, 0); }
    int8_t GameSpeedIndex() const { return scalar<int8_t>(2, 0); }
    uint16_t WaveNumber() const { return scalar<uint16_t>(3, 0); }
    int16_t Lives() const { return scalar<int16_t>(4, 0); }
    int32_t P0Currency() const { return scalar<int32_t>(5, 0); }
    int32_t P1Currency() const { return scalar<int32_t>(6, 0); }
    int32_t Score() const { return scalar<int32_t>(7, 0); }
    int16_t EarlyWaveBonus() const { return scalar<int16_t>(8, 0); }
    float WaveCooldown() const { return scalar<float>(9, 0); }
    uint8_t Flags() const { return scalar<uint8_t>(10, 0); }
    float BossEntranceTimer() const { return scalar<float>(11, 0); }
    uint8_t CrescendoChoice() const { return scalar<uint8_t>(12, 0); }
    uint8_t CrescendoCycle() const { return scalar<uint8_t>(13, 0); }
    uint8_t RepriseUsesP0() const { return scalar<uint8_t>(14, 0); }
    uint8_t RepriseUsesP1() const { return scalar<uint8_t>(15, 0); }
    float RepriseCooldownP0() const { return scalar<float>(16, 0); }
    float RepriseCooldownP1() const { return scalar<float>(17, 0); }
    uint8_t RepriseSnapCount() const { return scalar<uint8_t>(18, 0); }
    uint32_t BossMaxHealth() const { return scalar<uint32_t>(19, 0); }
    uint8_t MusicTrack() const { return scalar<uint8_t>(20, 0); }
    float MusicPositionSec() const { return scalar<float>(21, 0); }
    int32_t P0Score() const { return scalar<int32_t>(27, 0); }
    int32_t P1Score() const { return scalar<int32_t>(28, 0); }
    uint8_t VersusResult() const { return scalar<uint8_t>(29, 0); }
    uint16_t BossEntranceDefIndex() const { return scalar<uint16_t>(30, 0xFFFF); }
    float BossEntranceFlashTimer() const { return scalar<float>(31, 0); }

    size_t EnemiesLength() const { return vectorLength(22); }
    size_t ProjectilesLength() const { return vectorLength(23); }
    size_t TowersLength() const { return vectorLength(24); }
    size_t CloudsLength() const { return vectorLength(25); }
    size_t EventsLength() const { return vectorLength(26); }

    // Element j of a vector (j is not checked against its length); false
    // when the vector is absent.
    bool Enemies(EnemyWire& out, size_t j) const { return element(22, out, j); }
    bool Projectiles(ProjWire& out, size_t j) const { return element(23, out, j); }
    bool Towers(TowerVisWire& out, size_t j) const { return element(24, out, j); }
    bool Clouds(CloudWire& out, size_t j) const { return element(25, out, j); }
    bool Events(EventWire& out, size_t j) const { return element(26, out, j); }

private:
    // The position of the vector's count, or 0 when absent.
    size_t vectorStart(int slot) const {
        const size_t o = fieldOffset(slot);
        if (o == 0) return 0;
        return pos + o + at<uint32_t>(pos + o);
    }
    size_t vectorLength(int slot) const {
        const size_t v = vectorStart(slot);
        return v == 0 ? 0 : at<uint32_t>(v);
    }
    template <class S>
    bool element(int slot, S& out, size_t j) const {
        const size_t v = vectorStart(slot);
        if (v == 0) return false;
        if (!inside(v, 4) || j > (buf.size() - v - 4) / sizeof(S)) {
            fault = true;
            std::memset(static_cast<void*>(&out), 0, sizeof(S));
            return true;
        }
        std::memcpy(static_cast<void*>(&out), buf.data() + v + 4 + j * sizeof(S), sizeof(S));
        return true;
    }

    bool inside(size_t p, size_t n) const { return p <= buf.size() && buf.size() - p >= n; }
    template <class T>
    T at(size_t p) const {
        if (!inside(p, sizeof(T))) {
            fault = true;
            return T{};
        }
        return load<T>(buf.data() + p);
    }

    std::span<const uint8_t> buf;
    size_t pos;
    mutable bool fault = false;
};

}  // namespace hw::multiplayer::fbsync
