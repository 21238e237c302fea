#pragma once

// The MUSIC page: a jukebox of the tracks the player has heard. Playback
// belongs to the audio manager; the page only calls it, and its end-of-track
// watch moves on through the heard list whatever page is shown.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/scenes/stageselect/codex/codex_tabs.hpp"

namespace hw::stageselect {

class hubServices;
class AudioManager;
class SaveManager;

class musicPage {
public:
    // The page opens on the first heard track.
    void enter() { selectedTrack = 0; }
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // Every tick, whatever page is shown: a stop that is not a pause moves on.
    void watchEnd(hubServices& hub);
    // The tracks the profile has heard in table order; all of them without a profile.
    std::span<const musicTrackRow> heardTracks(hubServices& hub);

    // A row of the heard list, not a track number.
    int selected() const { return selectedTrack; }

private:
    void playOrResume(hubServices& hub, int64_t track);
    void step(hubServices& hub, int by);
    void handleControlClicks(hubServices& hub, int x, int y);
    void drawControls(drovik::Image* dst, hubServices& hub, double x, double y, double w, double h);

    int selectedTrack = 0;
    bool wasPlaying = false;  // written only by the end-of-track watch
    std::vector<musicTrackRow> heardBuf;
    drovik::ImageView listClip;  // the rows, cut at the list's foot
};

}  // namespace hw::stageselect
