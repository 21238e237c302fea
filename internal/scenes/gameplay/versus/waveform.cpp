/*
 * Stands between the arenas and the music's audio, caching the waveform and scroll position for a
 * pass and spacing out sample takes by the root's frame counter. Without bound audio, reads leave
 * the caller's arrays untouched and takes do nothing.
 */
#include "internal/scenes/gameplay/versus/waveform.hpp"

namespace hw::gameplay {

bool versusWaveformAudio::ensureSnapshot() {
    if (inner == nullptr) return false;
    if (snapshotValid && snapshotPass == pass) return true;
    // Scroll is read together with the arrays, so both describe the same moment of the music.
    inner->GetWaveformSnapshot(snapshotAmplitude, snapshotWarmth, snapshotMidRatio);
    snapshotScroll = inner->GetScrollFraction();
    snapshotPass = pass;
    snapshotValid = true;
    return true;
}

void versusWaveformAudio::GetWaveformSnapshot(std::array<double, 240>& amplitudes, std::array<double, 240>& warmths,
                                              std::array<double, 240>& midRatios) {
    if (!ensureSnapshot()) return;
    // A caller may hand the caches themselves: nothing to copy then.
    if (&amplitudes != &snapshotAmplitude) amplitudes = snapshotAmplitude;
    if (&warmths != &snapshotWarmth) warmths = snapshotWarmth;
    if (&midRatios != &snapshotMidRatio) midRatios = snapshotMidRatio;
}

void versusWaveformAudio::ConsumeWaveformSample() {
    if (inner == nullptr) return;
    if (rootFrames == nullptr) {
        inner->ConsumeWaveformSample();
        return;
    }
    // A counter that has gone back, say from 15 to 3, takes a sample at once and spacing restarts
    // from 3.
    const uint64_t f = *rootFrames;
    // Two arenas drawing in one frame take one sample.
    if (consumed && f >= lastConsumeFrame && f - lastConsumeFrame < 2) return;
    inner->ConsumeWaveformSample();
    lastConsumeFrame = f;
    consumed = true;
}

}  // namespace hw::gameplay
