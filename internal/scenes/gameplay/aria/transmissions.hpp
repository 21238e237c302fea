#pragma once

// ARIA's transmission channel: one transmission shown at a time, revealed
// word by word, shown as the full overlay that holds the battlefield or as
// the compact bark that lets play run.

#include <string>
#include <string_view>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/deps.hpp"

namespace hw::gameplay {

class Scene;

void queueAriaOverlay(Scene& s, std::string_view id, std::string_view text, data::AriaEmotion emotion);
// A row of the overlay table with its input placeholders filled; false when
// the table has no such row.
bool queueNarrativeOverlay(Scene& s, std::string_view id);
std::string renderNarrativeOverlayText(const Scene& s, std::string_view text);
void updateAriaOverlay(Scene& s, double dt);
bool usesCompactAriaBark(const Scene& s);
void onAriaOverlayDismissed(Scene& s);
// Closes every shown transmission, chains included, for a clean capture.
void mcpDismissOverlaysForCapture(Scene& s);

// The host service over the scene's overlay state. The host installs one per
// scene with SetAriaOverlay; without it ARIA stays silent.
class ariaTransmissions final : public AriaOverlayQueue {
public:
    explicit ariaTransmissions(Scene& s) : scene(s) {}
    void QueueOverlay(std::string_view id, std::string_view text, int64_t emotion) override;
    void Update(double dt) override;
    bool HoldsGame() override;
    bool Showing() override;

private:
    Scene& scene;
};

}  // namespace hw::gameplay
