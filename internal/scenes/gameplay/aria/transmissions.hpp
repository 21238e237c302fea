#pragma once

// ARIA's transmission channel: one transmission shown at a time, revealed
// word by word, shown as the full overlay that holds the battlefield or as
// the compact bark that lets play run.

#include <string>
#include <string_view>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;
class sceneView;

// ARIA's texts as they are drawn: the viewports that scroll or page them and
// the panels a pointer can hit. Declared here, where the overlay and briefing
// updates ask; the drawing implements it and the host installs it with
// installAriaTextViews. Without it nothing pages, scrolls or hits a panel.
class ariaTextViews {
public:
    virtual ~ariaTextViews() = default;
    // A new transmission is shown (scroll too), or its reveal was completed (page only).
    virtual void ResetOverlayView(bool scroll) = 0;
    // Keeps the shown transmission's viewport in step: pages clamp, the wheel
    // scrolls once every word is revealed.
    virtual void UpkeepOverlayView(const sceneView& s, double wheelY) = 0;
    virtual bool AdvanceOverlayPage(const sceneView& s) = 0;
    // The compact bark's panel holds the point, edges included.
    virtual bool BarkContains(const sceneView& s, double x, double y) = 0;
    virtual void ResetBriefingView(bool scroll) = 0;
    virtual void UpkeepBriefingView(const sceneView& s, double wheelY) = 0;
    // Turns the briefing to its next page when the text is paged.
    virtual bool AdvanceBriefingPage(const sceneView& s) = 0;
    // What a fresh press at (x, y) means on the hero choice.
    virtual int64_t BriefingHeroPress(const sceneView& s, double x, double y) = 0;
};

// Outcomes of a press on the hero choice.
inline constexpr int64_t heroPressNone = 0, heroPressBack = 1, heroPressForward = 2, heroPressChoose = 3,
                         heroPressKeep = 4, heroPressChooseAnother = 5;

void installAriaTextViews(ariaRoom s, ariaTextViews* v);

// Seen marks go to the profile only with a save manager, outside the
// performance test, co-op and versus.
bool mayMarkTransmissionSeen(ariaRoomView s);
void queueAriaOverlay(ariaRoom s, std::string_view id, std::string_view text, data::AriaEmotion emotion);
// A row of the overlay table with its input placeholders filled; false when
// the table has no such row.
bool queueNarrativeOverlay(ariaRoom s, std::string_view id);
std::string renderNarrativeOverlayText(ariaRoomView s, std::string_view text);
void updateAriaOverlay(ariaRoom s, double dt);
bool usesCompactAriaBark(ariaRoomView s);
// A new touch on a shown bark (the phone's touch frame offers it): taken, and
// counted as continue on the overlay's next update.
bool queueCompactAriaBarkTouch(ariaRoom s, double x, double y);
void onAriaOverlayDismissed(ariaRoom s);
// Closes every shown transmission, chains included, for a clean capture.
void mcpDismissOverlaysForCapture(ariaRoom s);

// The host service over the scene's overlay state. The host installs one per
// scene with SetAriaOverlay; without it ARIA stays silent.
class ariaTransmissions final : public AriaOverlayQueue {
public:
    explicit ariaTransmissions(ariaRoom s) : scene(s) {}
    void QueueOverlay(std::string_view id, std::string_view text, int64_t emotion) override;
    void Update(double dt) override;
    bool HoldsGame() override;
    bool Showing() override;

private:
    ariaRoom scene;
};

}  // namespace hw::gameplay
