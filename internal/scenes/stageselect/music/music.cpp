#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "internal/data/narrative.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/music/music_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA listFace{10, 15, 25, 230}, rightFace{15, 25, 40, 220};
constexpr int keyBracketLeft = 35, keyBracketRight = 36;

double musicLineH() { return ui::UIScalePercent() * 18 / 100 * 1.2; }
double musicRowPitch() { return 2 * musicLineH() + 24; }
// Above 100 % ARIA's note grows once more with the text scale, up to the
// page's own line size, so it reads beside the grown lines around it; grown,
// it keeps two lines of room and wraps into them.
double musicNoteSize() { return std::min(18.0, 12 * std::max(1.0, ui::UIScalePercent() / 100.0)); }
double musicNoteGrowth() {
    const double size = musicNoteSize();
    // Grown, the note also gives room to its label's grown face above it.
    if (size > 12) return 2 * ui::TextHeight(size) - 1.2 * 12 + std::max(0.0, ui::VaveTextHeight(10) + 2 - 16);
    return ui::TextGrowth(12);
}
// How much the foot's lines (the note, the selection, the keys) grow at a large
// UI scale; the waveform and its controls give way by as much.
double musicFootGrowth() { return 2 * ui::TextGrowth(18) + musicNoteGrowth(); }
double at(double v) { return double(int(v)); }

// The transport buttons PREV, play/pause and NEXT: 60 by 22, 70 apart from
// x, their row's top at y. Above 100 % each grows with its label's face, up
// from the row's bottom, so its label draws larger and not fitted back.
// What a transport label keeps beside it past its 3: with the button's frame,
// 4 window pixels from its edge in any window.
double transportLabelRoom() {
    const double L = shapes::WindowScale();
    return L > 0 ? std::max(0.0, 4.5 / L - 3) : 0;
}

// In a small window, where the readable floor holds PREV and NEXT larger than
// the face fits them to, the buttons widen so the labels keep their room.
std::array<UIRect, 3> musicTransport(double x, double y) {
    const double k = std::max(1.0, ui::EffectiveTextSize(16) / 16), h = 22 * k;
    // The labels as narrow as they draw: at the readable floor.
    const double widest = std::max(ui::MeasureVaveText("PREV", 1), ui::MeasureVaveText("NEXT", 1));
    const double w = std::max(60 * k, widest + 10 + 2 * transportLabelRoom());
    return {UIRect{x, y + 22 - h, w, h}, UIRect{x + w + 10, y + 22 - h, w, h}, UIRect{x + 2 * (w + 10), y + 22 - h, w, h}};
}

// The track list's width: 400, grown at a large UI scale by as much as its
// widest name and the playing mark beside it grow, so no name is cut there.
double musicListW(std::span<const musicTrackRow> heard) {
    double names = 0;
    for (const musicTrackRow& r : heard) names = std::max(names, ui::TextWidthGrowth(r.Name, 18));
    return 400 + names + std::max(ui::TextWidthGrowth("NOW PLAYING", 18), ui::TextWidthGrowth("PAUSED", 18));
}

// The panels' recessed surface: left trim, depth 3.
void musicPanel(drovik::Image* dst, RGBA accent, RGBA face, double x, double y, double w, double h, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = ui::SurfaceRecessed, st.AccentSide = ui::AccentLeft;
    st.Depth = 3, st.Time = time;
    ui::DrawSurface(dst, x, y, w, h, st);
}

// The time text into a small buffer: the frame allocates nothing.
struct timeText {
    std::array<char, 48> buf{};
    std::string_view view;
    static int put(char* out, size_t room, int64_t nanos) {
        const int64_t s = std::max<int64_t>(0, nanos) / 1000000000;
        return std::snprintf(out, room, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    }
    timeText(int64_t position, int64_t duration) {
        int n = put(buf.data(), buf.size(), position);
        n = std::clamp(n, 0, int(buf.size()) - 1);
        n += std::snprintf(buf.data() + n, buf.size() - size_t(n), " / ");
        n = std::clamp(n, 0, int(buf.size()) - 1);
        n += put(buf.data() + n, buf.size() - size_t(n), duration);
        view = std::string_view(buf.data(), size_t(std::clamp(n, 0, int(buf.size()) - 1)));
    }
};

musicPlayer* jukebox(hubServices& hub) { return dynamic_cast<musicPlayer*>(hub.audio()); }

// A control button's raised face: pressed while hovered with the button held.
ui::SurfaceRect controlSurface(drovik::Image* dst, hubServices& hub, RGBA accent, double x, double y, double w,
                               double h, RGBA face) {
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = face, st.Elevation = ui::SurfaceRaised;
    const bool hovered = ui::IsHovered(x, y, w, h);
    st.State = hovered && !ui::HoverInteractionsSuppressed() && hub.leftDown() ? ui::StatePressed
               : hovered                                                       ? ui::StateHover
                                                                               : ui::StateIdle;
    st.AccentSide = ui::AccentBottom, st.Depth = 4, st.Time = hub.clock();
    return ui::DrawSurface(dst, x, y, w, h, st);
}

void drawControlButton(drovik::Image* dst, hubServices& hub, std::string_view label, double x, double y, double w,
                       double h) {
    const RGBA accent = tabAccentColor(TabMusic);
    const ui::SurfaceRect in = controlSurface(dst, hub, accent, x, y, w, h, divided(accent, 4, 255));
    double size = std::max(10.0, 0.8125 * in.H);
    const double room = in.W - 6 - 2 * transportLabelRoom();
    if (const double lw = ui::MeasureVaveText(label, size); lw > room && lw > 0) size *= room / lw;
    // The label's measured height, at the UI scale, must fit the button as well as its width.
    if (const double lh = ui::VaveTextHeight(size); lh > in.H - 2 && lh > 0) size *= (in.H - 2) / lh;
    const double lw = ui::MeasureVaveText(label, size), lh = ui::VaveTextHeight(size);
    double y0 = in.Y + (in.H - size) / 2;
    if (y0 + lh > in.Y + in.H - 1) y0 = in.Y + (in.H - lh) / 2;  // centred on its measured height instead
    ui::DrawVaveText(dst, label, white, in.X + (in.W - lw) / 2, y0, size, 1.5);
}

}  // namespace

std::string formatDuration(int64_t nanos) {
    std::array<char, 32> buf{};
    const int n = timeText::put(buf.data(), buf.size(), nanos);
    return std::string(buf.data(), size_t(std::clamp(n, 0, int(buf.size()) - 1)));
}

// One row on from the current track's, round the heard list; from its ends
// when the current track is none or not heard.
void musicPage::step(hubServices& hub, int by) {
    musicPlayer* p = jukebox(hub);
    const std::span<const musicTrackRow> heard = heardTracks(hub);
    if (p == nullptr || heard.empty()) return;
    const int n = int(heard.size());
    const int64_t current = p->GetCurrentTrack();
    const auto it = std::find_if(heard.begin(), heard.end(), [&](const musicTrackRow& r) { return r.ID == current; });
    const int row = int(it - heard.begin());
    const int next = it == heard.end() ? (by > 0 ? 0 : n - 1) : (row + by + n) % n;
    selectedTrack = next;
    p->PlaySpecificTrack(heard[size_t(next)].ID);
}

std::span<const musicTrackRow> musicPage::heardTracks(hubServices& hub) {
    heardBuf.clear();
    musicPlayer* p = jukebox(hub);
    if (p == nullptr) return {};
    const std::span<const musicTrackRow> all = p->MusicTracks();
    heardBuf.reserve(all.size());
    SaveManager* save = hub.save();
    auto* heard = dynamic_cast<musicHeardReader*>(save);
    for (const musicTrackRow& r : all)
        if (save == nullptr || (heard != nullptr && heard->IsMusicHeard(r.ID))) heardBuf.push_back(r);
    return heardBuf;
}

void musicPage::playOrResume(hubServices& hub, int64_t track) {
    musicPlayer* p = jukebox(hub);
    if (p == nullptr) return;
    if (hub.audio()->IsMusicPaused() && track == p->GetCurrentTrack()) {
        p->ResumeMusic();
    } else {
        p->PlaySpecificTrack(track);
    }
}

void musicPage::watchEnd(hubServices& hub) {
    AudioManager* audio = hub.audio();
    if (audio == nullptr) return;
    const bool playing = audio->IsMusicPlaying();
    // A pause is not an end: only a stop that is not a pause moves on.
    if (wasPlaying && !playing && !audio->IsMusicPaused()) step(hub, +1);
    wasPlaying = playing;
}

void musicPage::update(hubServices& hub) {
    musicPlayer* p = jukebox(hub);
    AudioManager* audio = hub.audio();
    if (p != nullptr && audio->IsMusicPlaying() && !audio->IsMusicPaused()) {
        const int64_t d = p->MusicDurationNanos();
        if (d > 0 && p->MusicPositionNanos() >= d) step(hub, +1);
    }
    const std::span<const musicTrackRow> heard = heardTracks(hub);
    const int n = int(heard.size());
    int& sel = selectedTrack;
    if (hub.justPressed(ActionNavUp)) sel = sel - 1 < 0 ? n - 1 : sel - 1;
    if (hub.justPressed(ActionNavDown)) sel = sel + 1 >= n ? 0 : sel + 1;
    // Space is one of confirm's keys but on this page it pauses: the press
    // that brought the confirm is the pause's alone.
    const bool space = hub.keyJustPressed(keySpace);
    if (!space && hub.justPressed(ActionConfirm) && n > 0 && sel >= 0 && sel < n &&
        p != nullptr)
        playOrResume(hub, heard[size_t(sel)].ID);
    if (space && p != nullptr) {
        if (audio->IsMusicPaused()) {
            p->ResumeMusic();
        } else if (audio->IsMusicPlaying()) {
            p->PauseMusic();
        }
    }
    if (hub.keyJustPressed(keyBracketLeft)) step(hub, -1);
    if (hub.keyJustPressed(keyBracketRight)) step(hub, +1);

    const UIRect panel = hub.contentPanel();
    const double m = panel.X, T = hub.listTop(), H = panel.H, t = musicRowPitch(), L = musicListW(heard);
    double& scroll = hub.listScroll();
    if (const auto tp = hub.pageTap(); tp.left) {
        return;
    } else if (tp.happened) {
        if (tp.x >= m + 10 && tp.x <= m + L - 10) {
            for (int i = 0; i < n; ++i) {
                const double top = T + 45 + i * t - scroll;
                if (tp.y < top || tp.y > top + t - 4) continue;
                if (i != sel) {
                    sel = i;
                } else if (p != nullptr) {
                    playOrResume(hub, heard[size_t(i)].ID);
                }
                break;
            }
        }
        handleControlClicks(hub, tp.x, tp.y);
    }
    const double maxScroll = std::max(0.0, n * t - (H - 45));
    if (const double y = hub.wheelY(); y != 0) scroll = std::clamp(scroll - 40 * y, 0.0, maxScroll);
    if (const double y = hub.padScrollY(); y != 0) scroll += 10 * y;
    hub.dragScroll(scroll, maxScroll, 50, T, screenW(), T + H);
}

void musicPage::handleControlClicks(hubServices& hub, int x, int y) {
    musicPlayer* p = jukebox(hub);
    if (p == nullptr) return;
    AudioManager* audio = hub.audio();
    const UIRect panel = hub.contentPanel();
    const double m = panel.X, T = hub.listTop(), H = panel.H;
    const double D = m + musicListW(heardTracks(hub)) + 20, E = screenW() - D - 50, f = D + 15,
                 by = T + H - 145 - musicFootGrowth();
    const auto b = musicTransport(f, by);
    if (y >= b[0].Y && y <= b[0].Y + b[0].H) {
        if (x >= b[0].X && x <= b[0].X + b[0].W) {
            step(hub, -1);
            return;
        }
        if (x >= b[1].X && x <= b[1].X + b[1].W) {
            if (audio->IsMusicPaused()) {
                p->ResumeMusic();
            } else if (audio->IsMusicPlaying()) {
                p->PauseMusic();
            }
            return;
        }
        if (x >= b[2].X && x <= b[2].X + b[2].W) {
            step(hub, +1);
            return;
        }
    }
    if (x >= f && x <= f + E - 30 && y >= by + 30 && y <= by + 42) {
        const int64_t d = p->MusicDurationNanos();
        if (d <= 0) return;
        const double fraction = std::clamp((x - f) / (E - 30), 0.0, 1.0);
        p->SeekMusicTo(int64_t(double(d) * fraction));
    }
}

void musicPage::draw(drovik::Image* dst, hubServices& hub) {
    const std::span<const musicTrackRow> heard = heardTracks(hub);
    const int n = int(heard.size());
    const RGBA accent = tabAccentColor(TabMusic);
    const UIRect panel = hub.contentPanel();
    const double m = panel.X, T = hub.listTop(), H = panel.H, S = screenW(), o = musicLineH(), t = musicRowPitch();
    const double time = hub.clock(), scrollOffset = hub.listScroll();
    const double L = musicListW(heard), D = m + L + 20, E = S - D - 50;
    musicPanel(dst, accent, listFace, m, T, L, H, time);
    ui::drawUITextTwinned(dst, "MUSIC PLAYER", accent, at(m + 15), at(T + 10), 20);
    if (n == 0) {
        constexpr std::string_view empty = "No tracks heard yet. Play any mode to discover music.";
        const auto [tw, th] = ui::MeasureText(empty, 18);
        ui::drawUITextTwinned(dst, empty, white, at(m + (L - tw) / 2), at(T + 45 + (H - 45 - th) / 2), 18);
        constexpr std::string_view first = "No tracks discovered yet!", second = "Play the game to unlock music.";
        ui::drawUITextTwinned(dst, first, white, at(m + (L - ui::MeasureText(first, 18).first) / 2), at(T + H / 2), 18);
        ui::drawUITextTwinned(dst, second, white, at(m + (L - ui::MeasureText(second, 18).first) / 2),
                              at(T + H / 2 + o + 10), 18);
    }
    musicPlayer* p = jukebox(hub);
    const int64_t current = p != nullptr ? p->GetCurrentTrack() : 0;
    // The rows are cut at the list's band, in the image's pixels; a line shows
    // only when it fits whole, so the foot's card is never half a word.
    const double listTop = T + 45, listBottom = T + H, k = game::LayoutScale();
    drovik::Image* rows = dst->SubImageInto(
        &listClip, drovik::Rectangle{{int(std::floor(k * m)), int(std::floor(k * listTop))},
                                     {int(std::ceil(k * (m + L))), int(std::ceil(k * listBottom))}});
    const auto whole = [&](double y) { return y >= listTop - 1 && y + o <= listBottom + 1; };
    for (int i = 0; i < n && rows != nullptr; ++i) {
        const double top = T + 45 + i * t - scrollOffset;
        if (top + t < T + 45 || top > T + H) continue;
        const musicTrackRow& r = heard[size_t(i)];
        const int style = i == selectedTrack ? 2 : ui::IsHovered(m + 10, top, L - 20, t - 4) ? 1 : 0;
        ui::DrawCardAnimated(rows, m + 10, top, L - 20, t - 4, accent, style, time);
        if (p != nullptr && r.ID == current) {
            const std::string_view mark = hub.audio()->IsMusicPaused() ? "PAUSED" : "NOW PLAYING";
            const double markX = m + L - 30 - ui::MeasureText(mark, 18).first;
            // A name that would run into the mark is cut before it (at a large UI scale).
            if (whole(top + 10))
                ui::drawUITextTwinned(rows, ui::TruncateUIText(r.Name, markX - 8 - (m + 20), 18), white, at(m + 20),
                                      at(top + 10), 18);
            if (whole(top + 15)) ui::drawUITextTwinned(rows, mark, accent, at(markX), at(top + 15), 18);
        } else if (whole(top + 10)) {
            ui::drawUITextTwinned(rows, r.Name, white, at(m + 20), at(top + 10), 18);
        }
        if (whole(top + 10 + o)) ui::drawUITextTwinned(rows, r.Usage, white, at(m + 20), at(top + 10 + o), 18);
    }
    const double maxScroll = std::max(0.0, n * t - (H - 45));
    ui::DrawScrollbar(dst, m + L + 4, T, 6, H, scrollOffset, maxScroll, n * t, H - 45);

    musicPanel(dst, accent, rightFace, D, T, E, H, time);
    ui::drawUITextTwinned(dst, "WAVEFORM", accent, at(D + 15), at(T + 10), 20);
    hub.drawAudioWaveform(dst, D + 10, T + 45, E - 20, H - 215 - musicFootGrowth());
    if (p != nullptr) drawControls(dst, hub, D, T, E, H);

    const int sel = selectedTrack;
    if (n == 0 || sel < 0 || sel >= n) return;
    const musicTrackRow& r = heard[size_t(sel)];
    const double Y = T + H, g = ui::TextGrowth(18), up = 2 * g + musicNoteGrowth();
    if (const std::string_view note = data::GetMusicDescription(r.ID); !note.empty()) {
        // A grown note of one line sits on the lower of its two, its label with it.
        const double size = musicNoteSize(), room = 2 * ui::TextHeight(size);
        const double down = size > 12 ? room - std::min(room, ui::MeasureUITextWrapped(note, E - 30, size)) : 0;
        ui::DrawVaveText(dst, "ARIA", rgb(amber, 160), at(D + 15), at(Y - 90 - up + down), 10, 1);
        // Below the label's measured height when the UI scale makes it taller than 16.
        const double noteY = std::max(Y - 74, Y - 90 + ui::VaveTextHeight(10) + 2) - up + down;
        if (size > 12) {
            ui::DrawUITextWrappedMaxLines(dst, note, rgb(amber, 140), 2, at(D + 15), at(noteY), E - 30, size);
        } else {
            ui::DrawUITextWrapped(dst, note, rgb(amber, 140), at(D + 15), at(noteY), E - 30, 12);
        }
    }
    std::array<char, 160> buf{};
    auto joined = [&](std::string_view head, std::string_view tail) {
        const int len = std::snprintf(buf.data(), buf.size(), "%.*s%.*s", int(head.size()), head.data(), int(tail.size()),
                                      tail.data());
        return std::string_view(buf.data(), size_t(std::clamp(len, 0, int(buf.size()) - 1)));
    };
    ui::drawUITextTwinned(dst, joined("Selected: ", r.Name), white, at(D + 15), at(Y - 50 - 2 * g), 18);
    const std::string_view by = joined("Composed by ", r.Artist);
    ui::drawUITextTwinned(dst, by, white, at(D + E - 15 - ui::MeasureText(by, 18).first), at(Y - 50 - 2 * g), 18);
    ui::drawUITextTwinned(dst, "[ENTER] Play  [SPACE] Pause  [/] Prev/Next", white, at(D + 15), at(Y - 45 + o - 2 * g), 18);
}

void musicPage::drawControls(drovik::Image* dst, hubServices& hub, double x, double y, double w, double h) {
    musicPlayer* p = jukebox(hub);
    if (p == nullptr) return;
    const double time = hub.clock();
    const RGBA accent = tabAccentColor(TabMusic);
    const double by = y + h - 145 - musicFootGrowth();
    const auto b = musicTransport(x + 15, by);
    drawControlButton(dst, hub, "PREV", b[0].X, b[0].Y, b[0].W, b[0].H);
    drawControlButton(dst, hub, hub.audio()->IsMusicPlaying() ? "\xE2\x8F\xB8" : "\xE2\x96\xB8", b[1].X, b[1].Y,
                      b[1].W, b[1].H);
    drawControlButton(dst, hub, "NEXT", b[2].X, b[2].Y, b[2].W, b[2].H);
    const int64_t position = p->MusicPositionNanos(), duration = p->MusicDurationNanos();
    const timeText tt(position, duration);
    ui::drawUITextTwinned(dst, tt.view, white, at(x + w - 15 - ui::MeasureText(tt.view, 18).first), at(by + 5), 18);

    ui::SurfaceStyle st;
    st.Accent = rgb(accent, 120), st.Fill = divided(accent, 6, 255), st.Elevation = ui::SurfaceRecessed;
    st.AccentSide = ui::AccentLeft, st.Depth = 3, st.Time = time;
    const ui::SurfaceRect in = ui::DrawSurface(dst, x + 15, by + 30, w - 30, 12, st);
    if (duration < 1) return;
    const double fraction = std::clamp(double(position) / double(duration), 0.0, 1.0);
    const double fw = (in.W - 2) * fraction, fh = in.H - 2;
    if (fw > 0 && fh > 0) shapes::DrawRect(dst, accent, in.X + 1, in.Y + 1, fw, fh);
    shapes::DrawRect(dst, white, in.X + (in.W - 2) * fraction, in.Y + 1, 2, fh);
}

}  // namespace hw::stageselect
