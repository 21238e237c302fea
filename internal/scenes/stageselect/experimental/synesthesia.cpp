/*
 * Turns a picked audio file into a playable level and draws the page around it. Opening a file row
 * starts one worker thread, which reads, analyses and generates away from the game loop. Worker
 * and page meet only in a synJob, whose mutex guards the result slot and the done flag. Each
 * update polls that slot, and a finished result becomes the summary and the level that PLAY
 * launches. A new analysis or leaving the page first cancels the old worker, waits a limited time,
 * and sets a stuck one aside to be joined later.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "fmt/format.h"
#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/audio/synesthesia/decode.hpp"
#include "internal/scenes/songlevel/songlevel.hpp"
#include "internal/audio/synesthesia/level.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"

#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/ui.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
namespace {

namespace fs = std::filesystem;

constexpr RGBA synesthesiaDarkFace{10, 15, 25, 230};
// The box is the 700 wide panel less a margin of 16 on each side, which gives 668. Drawing, hover
// and click tests all rely on the same row height.
constexpr double synesthesiaRowH = 28, boxW = 668, fullBoxH = 360;
// At most 14 rows can touch a 360 high box. With a scroll of 20 it shows 20 to 380, so rows 0 to
// 13 are needed, the first and last of them in part.
constexpr int rowsShown = 14;
// Files are read in pieces so that a cancelled analysis stops reading soon.
constexpr size_t readChunk = 1 << 20;

// The panel's top left corner, from which the drawing and the click tests both measure.
struct panelPos {
    double P, T;
};
// Centres the 700 wide panel: on a screen 1280 wide P is 290.
panelPos panel(double listTop) { return {(screenW() - 700) / 2, listTop + 10}; }

// The panel's small lines grow with the UI scale from what they read at 100 %.
double small() { return ui::ReadableBaseSize(10); }
// What the header's small lines grow by (0 at 100 % where they keep their
// size), and the list's top below them.
double headerGrowth() { return ui::ReadableBaseGrowth(10); }
// At 100 % the list starts 80 below the panel's top. With growth g it moves down by the gap of 3
// under the title and by g for each of the two small lines above it, the tagline and the path.
double boxTop(double T) {
    const double g = headerGrowth();
    return T + 80 + (g > 0 ? 3 : 0) + 2 * g;
}
// The list's height: the summary under it, grown, keeps clear of PLAY, taking
// its room from the list.
double listH() {
    const double g = headerGrowth();
    // With growth g the height is the smaller of 360 and 378 - 3g, so the list starts to shrink
    // above g = 6. From there its bottom lies at T + 461 - g and the energy bar at T + 529
    // whatever g is. The bar ends at listTop + 545, which is 5 above PLAY.
    return std::min(fullBoxH, 381 - (g > 0 ? 3 : 0) - 3 * g);
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can
    // be, as in UTF-8 names.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isSep(char c) { return c == '/' || c == '\\'; }

// Each bound belongs to the faster word: 119.9 is Moderato and 120 is Allegro.
std::string_view tempoName(double bpm) {
    if (bpm < 60) return "Largo";
    if (bpm < 80) return "Adagio";
    if (bpm < 100) return "Andante";
    if (bpm < 120) return "Moderato";
    if (bpm < 140) return "Allegro";
    if (bpm < 170) return "Vivace";
    return "Presto";
}

// Bounds count upwards here too, so exactly 0.45 reads Intense.
std::string_view energyName(double e) {
    if (e < 0.25) return "Ambient";
    if (e < 0.45) return "Moderate";
    if (e < 0.65) return "Intense";
    return "Extreme";
}

constexpr std::string_view noteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr std::string_view summaryLabels[5] = {"BPM", "KEY", "DURATION", "WAVES", "DIFFICULTY"};

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Units are steps of 1024: 1023 reads "1023 B" and 1536 reads "1.5 KB".
std::string formatFileSize(uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1024 * 1024) return fmt::format("{:.1f} KB", double(bytes) / 1024);
    return fmt::format("{:.1f} MB", double(bytes) / (1024.0 * 1024));
}

// The three dots come on top of n, so the result can be n + 3 bytes long. Because msg is longer
// than n, msg[cut] is always a valid index. With n = 4, "abcé" followed by more text has the
// second byte of é at index 4, so the cut moves back to 3 and gives "abc...".
std::string clipMessage(std::string_view msg, size_t n) {
    if (msg.size() <= n) return std::string(msg);
    size_t cut = n;
    // Back off to the start of the sequence the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(msg[cut]) & 0xC0) == 0x80) --cut;
    return std::string(msg.substr(0, cut)) + "...";
}

std::string_view synTempoWord(double bpm) { return tempoName(bpm); }
std::string_view synEnergyWord(double e) { return energyName(e); }
// The double modulo brings a negative root into 0 to 11 as well: -1 becomes -1 + 12 = 11, which is
// B.
std::string synKeyText(int64_t root, bool minor) {
    return std::string(noteNames[size_t(((root % 12) + 12) % 12)]) + (minor ? " Minor" : " Major");
}

// Each pass drops one leading folder. With home "/home/u", "/home/u/music/rock" becomes
// "~/music/rock", then ".../music/rock", then ".../rock" if it is still too wide. Starting the
// search behind the kept separator is what makes each pass move on. The result can stay wider than
// maxW when it is down to 9 bytes or no separator is left.
std::string synDisplayPath(std::string_view dir, std::string_view home,
                           const std::function<double(std::string_view)>& width, double maxW) {
    std::string s(dir);
    if (!home.empty() && s.starts_with(home)) s = "~" + s.substr(home.size());
    while (width(s) > maxW && s.size() > 9) {
        // The separator right after a leading "..." is the one the last pass kept.
        size_t from = 1;
        if (s.starts_with("...")) from = s.size() > 3 && isSep(s[3]) ? 4 : 3;
        size_t at = from < s.size() ? s.find_first_of("/\\", from) : std::string::npos;
        if (at == std::string::npos) break;
        s = "..." + s.substr(at);
    }
    return s;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The buffers go
// empty for everyone who shares the profile, so whoever needs the audio longer must copy it first.
void releaseSongProfile(const std::shared_ptr<synesthesia::SongProfile>& p) {
    if (p == nullptr) return;
    std::vector<std::byte>().swap(p->PCMData);
    std::vector<std::byte>().swap(p->OriginalData);
}

Result<std::vector<std::byte>> readSynesthesiaFile(const synesthesia::Context& ctx, const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return Fail(Errorf("open %s: %s", path, ec.message()));
    // Checked before reading, so that an oversized file costs neither the memory nor the read.
    if (int64_t(size) > synesthesia::maxSongFileBytes)
        return Fail(Errorf("song file %s is larger than %d bytes", path, synesthesia::maxSongFileBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(Errorf("open %s: cannot open file", path));
    std::vector<std::byte> out;
    // The spare chunk leaves room for the last resize, which asks for a full chunk beyond the
    // bytes already read. Without it a file of unchanged size would be reallocated and copied near
    // its end.
    out.reserve(size_t(size) + readChunk);
    while (true) {
        if (auto e = ctx.Err()) return Fail(*e);
        size_t at = out.size();
        out.resize(at + readChunk);
        in.read(reinterpret_cast<char*>(out.data() + at), std::streamsize(readChunk));
        // Trims the chunk to what was really read. A file of 2.5 MiB takes three reads, the last
        // one trimmed to half a chunk.
        out.resize(at + size_t(in.gcount()));
        // A file that grows while it is read is held to the same cap.
        if (int64_t(out.size()) > synesthesia::maxSongFileBytes)
            return Fail(Errorf("song file %s is larger than %d bytes", path, synesthesia::maxSongFileBytes));
        // Tested before the failure check, because a short last read sets both the end and the
        // fail state and is no error.
        if (in.eof()) break;
        if (!in) return Fail(Errorf("read %s: read failed", path));
    }
    // A cancellation that came during the last chunk still counts, so the caller does not go on to
    // analyse.
    if (auto e = ctx.Err()) return Fail(*e);
    return out;
}

// A cancelled run returns with err empty, since nobody waits for its message. Other failures to
// read or analyse fill err and leave profile null. When only the level generation fails, profile
// and waves are set and level stays null, and launch() then does nothing.
synAnalysisResult analyzeSynesthesiaFile(const synesthesia::Context& ctx, const std::string& path) {
    synAnalysisResult r;
    auto bytes = readSynesthesiaFile(ctx, path);
    if (!bytes) {
        if (!ctx.Err()) r.err = "Read error: " + bytes.error().Message();
        return r;
    }
    auto p = synesthesia::AnalyzeContext(ctx, *bytes, path);
    if (!p) {
        if (!ctx.Err()) r.err = "Analysis error: " + p.error().Message();
        return r;
    }
    if (ctx.Err()) return {};
    auto profile = std::make_shared<synesthesia::SongProfile>(std::move(*p));
    // One generator serves both the level and the waves, so the order of the two calls is part of
    // what they draw from it.
    auto rng = data::newSimulationRandom(nowNanos());
    const auto templates = rogue::encounter::LevelTemplates();
    if (auto level = synesthesia::GenerateLevel(*profile, templates, *rng))
        r.level = std::make_shared<data::LevelDef>(std::move(*level));
    r.waves = synesthesia::GenerateWaves(*profile, *rng);
    r.profile = std::move(profile);
    return r;
}

synesthesiaPage::synesthesiaPage() = default;

// release() waits at most stopTimeout for the current worker. The jthread members then join as
// they are destroyed, which lasts until any worker set aside has returned.
synesthesiaPage::~synesthesiaPage() {
    release();
    for (auto& w : retired) w.job->ctx.Cancel();
}

void synesthesiaPage::initBrowser() {
    // An empty browseDir marks a browser not opened yet. While no home folder is found it stays
    // empty, and the next update tries again.
    if (!browseDir.empty()) return;
    browseDir = userHomeDir();
    refreshBrowse();
}

void synesthesiaPage::refreshBrowse() {
    ++listings;
    files.clear();
    scroll = 0;
    // Clearing the key makes draw() build the shown path again.
    pathKey.clear();
    std::error_code ec;
    fs::directory_iterator it(fs::path(browseDir), ec);
    if (ec || browseDir.empty()) return;
    const fs::path dir = fs::path(browseDir).lexically_normal();
    // A normalised "/music/" has an empty filename, so its first parent is only "/music" and a
    // second step is needed to reach "/". For the root itself the parent equals dir, and no ".."
    // row is added below.
    fs::path parent = dir.has_relative_path() && dir.filename().empty() ? dir.parent_path().parent_path() : dir.parent_path();
    std::vector<synFileEntry> folders, audio;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        synFileEntry e{name, (dir / name).lexically_normal().string(), false, {}};
        if (it->is_directory(ec)) {
            e.IsDir = true;
            folders.push_back(std::move(e));
        } else if (synesthesia::IsSupportedFile(name)) {
            // The size is read with the listing, so that drawing asks the
            // file system nothing.
            auto size = fs::file_size(it->path(), ec);
            // A file whose size cannot be read keeps its row, only without a size.
            if (!ec) e.Size = formatFileSize(size);
            audio.push_back(std::move(e));
        }
        ec.clear();
    }
    // Compares without case, so "alpha" comes before "Beta" although capitals have the lower byte
    // values.
    auto byName = [](const synFileEntry& a, const synFileEntry& b) { return lower(a.Name) < lower(b.Name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(audio.begin(), audio.end(), byName);
    if (parent != dir && !parent.empty()) files.push_back({"..", parent.string(), true, {}});
    for (auto& f : folders) files.push_back(std::move(f));
    for (auto& f : audio) files.push_back(std::move(f));
}

void synesthesiaPage::openEntry(size_t i) {
    if (i >= files.size()) return;
    // A copy, not a reference: browseTo() clears files, which would destroy the entry while its
    // path is in use.
    const synFileEntry e = files[i];
    if (e.IsDir) {
        browseTo(e.Path);
    } else {
        path = e.Path, selected = e.Name;
        startAnalysis();
    }
}

// Twenty rows are 560 high, so a 360 high list scrolls by 200. A list that fits gives 0 rather
// than a negative range.
double synesthesiaPage::maxScroll() const { return std::max(0.0, synesthesiaRowH * double(files.size()) - listH()); }

void synesthesiaPage::update(hubServices& hub) {
    initBrowser();
    // Polled before the tap is handled, so a click in this update already meets the finished
    // level.
    pollAnalysis();
    if (double v = hub.wheelY(); v != 0) scroll = std::clamp(scroll - 20 * v, 0.0, maxScroll());
    if (auto t = hub.pageTap(); t.happened) handleClick(hub, t.x, t.y);
}

void synesthesiaPage::handleClick(hubServices& hub, double x, double y) {
    const double listTop = hub.listTop();
    auto [P, T] = panel(listTop);
    if (const double Y = boxTop(T); x >= P + 16 && x <= P + 684 && y >= Y && y <= Y + listH()) {
        // Adding the scroll turns the click into a position in the whole list: 30 below the top
        // with a scroll of 40 is 70, and 70 / 28 gives row 2.
        int r = int((y - Y + scroll) / synesthesiaRowH);
        if (r < 0 || r >= int(files.size())) return;
        openEntry(size_t(r));
        return;
    }
    // The same rectangle as the button in drawSummary(); the two must change together.
    if (songProfile != nullptr && songLevel != nullptr && x >= P + 480 && x <= P + 680 && y >= listTop + 550 &&
        y <= listTop + 590)
        launch(hub);
}

void synesthesiaPage::startAnalysis() {
    // Must come before the new thread is assigned. Assigning to a jthread that still runs joins it
    // with no time limit, whereas this call gives up after stopTimeout.
    stopAnalysisWorker();
    busy = true;
    err.clear();
    errShown.clear();
    songProfile.reset();
    songLevel.reset();
    waves.clear();
    statusText = "ANALYZING: " + selected;
    const uint64_t g = ++generation;
    auto job = std::make_shared<synJob>();
    jobActive = job;
    synAnalyzeFunc fn = analyze ? analyze : synAnalyzeFunc(analyzeSynesthesiaFile);
    // The worker gets copies of the job pointer, the function and the path, and never the page
    // itself. It can therefore run on after the page has moved to another file.
    worker = std::jthread([job, fn = std::move(fn), file = path, g] {
        // The done signal closes on every way out.
        struct closeDone {
            synJob& j;
            ~closeDone() {
                {
                    // The flag is set under the mutex so that a waiter cannot miss it between
                    // testing it and going to sleep.
                    std::lock_guard lock(j.mu);
                    j.done = true;
                }
                j.cv.notify_all();
            }
        } done{*job};
        // Whatever the analysis throws (a hostile file) is its error, not
        // the end of the process.
        synAnalysisResult r;
        try {
            r = fn(job->ctx, file);
        } catch (const std::exception& e) {
            r = {};
            r.err = std::string("Analysis error: ") + e.what();
        } catch (...) {
            r = {};
            r.err = "Analysis error: unknown failure";
        }
        // Stamped after the call, because fn returns a result of its own that knows nothing of the
        // page's count.
        r.generation = g;
        // Declared after the done guard, so it is released first. The guard's destructor locks
        // this same mutex, and the reverse order would deadlock.
        std::lock_guard lock(job->mu);
        // Tested under the lock, which leaves no gap: either the worker sees the cancellation and
        // drops its result, or the result is already in the slot when stopAnalysisWorker() gets
        // the lock and empties it.
        if (job->ctx.Err()) {
            releaseSongProfile(r.profile);  // cancelled before the hand-over
        } else {
            job->result = std::move(r);
        }
    });
}

void synesthesiaPage::stopAnalysisWorker() {
    pruneRetiredWorkers();
    if (jobActive != nullptr) {
        // Moving the pointer out leaves jobActive null, so pollAnalysis() no longer looks at this
        // job.
        auto job = std::move(jobActive);
        job->ctx.Cancel();
        std::unique_lock lock(job->mu);
        // The wait gives up the mutex while it sleeps, which the worker needs to finish. The
        // predicate also covers a worker that was done before the wait began.
        bool finished = job->cv.wait_for(lock, stopTimeout, [&] { return job->done; });
        // The analysis may have finished just before the cancellation, and then its audio has to
        // be let go here.
        if (job->result) {
            releaseSongProfile(job->result->profile);
            job->result.reset();
        }
        lock.unlock();
        if (finished) {
            if (worker.joinable()) worker.join();
        } else {
            // A worker stuck in a read or a decoder: the game loop does not
            // wait for it. It finishes on its own and is joined later.
            log::Printf("[SYNESTHESIA] analysis worker did not stop within %dms; it is left to finish",
                        int64_t(stopTimeout.count()));
            // Moving the thread away leaves worker without one, so the next assignment to it does
            // not block.
            retired.push_back({std::move(job), std::move(worker)});
        }
    }
    busy = false;
}

// Runs at each stopAnalysisWorker(), thus at a new analysis or on release. Erasing an entry
// destroys its jthread, which joins it.
void synesthesiaPage::pruneRetiredWorkers() {
    std::erase_if(retired, [](retiredWorker& w) {
        std::lock_guard lock(w.job->mu);
        if (!w.job->done) return false;
        if (w.job->result) releaseSongProfile(w.job->result->profile);
        return true;  // the thread has finished: joining it does not wait
    });
}

void synesthesiaPage::pollAnalysis() {
    if (jobActive == nullptr) return;
    std::optional<synAnalysisResult> r;
    {
        std::unique_lock lock(jobActive->mu);
        // The game loop does not wait for an analysis still running; it looks again at the next
        // update.
        if (!jobActive->result) return;
        r = std::move(jobActive->result);
        // A moved-from optional still counts as holding a value, so it has to be emptied
        // explicitly.
        jobActive->result.reset();
        // The worker closes the signal right after the hand-over.
        jobActive->cv.wait(lock, [&] { return jobActive->done; });
    }
    if (worker.joinable()) worker.join();
    jobActive.reset();
    busy = false;
    // Only the result of the latest startAnalysis() may fill the page; one with another number is
    // emptied and dropped.
    if (r->generation != generation) {
        releaseSongProfile(r->profile);
        return;
    }
    if (!r->err.empty()) {
        err = std::move(r->err);
        // The full message stays in err, while the page draws this cut of 60 bytes plus the dots.
        errShown = clipMessage(err, 60);
        return;
    }
    songProfile = std::move(r->profile);
    songLevel = std::move(r->level);
    waves = std::move(r->waves);
    if (songProfile != nullptr) {
        const auto& p = *songProfile;
        // Made once here rather than at every draw. A BPM of 128.4 reads "128 (Allegro)".
        summaryValues[0] = fmt::format("{:.0f} ({})", std::round(p.BPM), tempoName(p.BPM));
        summaryValues[1] = std::string(noteNames[size_t(((p.Key.Root % 12) + 12) % 12)]) +
                              (p.Key.Minor ? " Minor" : " Major");
        summaryValues[2] = fmt::format("{:.0f}s", std::round(p.Duration));
        // The figure under WAVES is the number of the profile's sections, not the size of waves.
        summaryValues[3] = fmt::format("{}", p.Sections.size());
        summaryValues[4] = std::string(energyName(p.OverallEnergy));
    }
}

// The worker is stopped first, then the buffers are emptied, which frees the audio even if
// something else still holds the profile. The folder listing and the selected name stay as they
// are.
void synesthesiaPage::release() {
    stopAnalysisWorker();
    releaseSongProfile(songProfile);
    songProfile.reset();
    songLevel.reset();
    waves.clear();
}

void synesthesiaPage::launch(hubServices& hub) {
    LevelSetter* gameplayScene = hub.encounter();
    if (gameplayScene == nullptr || songProfile == nullptr || songLevel == nullptr) return;
    gameplayScene->SetLevel(1);
    gameplayScene->SetMode(ModeSynesthesia);
    // A scene without this interface is still entered, only with no song handed to it.
    if (auto* s = dynamic_cast<SynesthesiaConfigSetter*>(gameplayScene)) {
        // The scene keeps its own copy of the file's bytes.
        s->SetSynesthesiaConfig(*songLevel, waves,
                                std::make_shared<const std::vector<std::byte>>(songProfile->OriginalData));
        // The samples are copied too, because release() empties the profile's own buffer.
        s->SetSynesthesiaSong(std::make_shared<const std::vector<std::byte>>(songProfile->PCMData),
                              songlevel::MusicTimeline(songProfile->Envelope));
    }
    hub.enterEncounter();
}

void synesthesiaPage::draw(drovik::Image* dst, hubServices& hub) {
    const RGBA A = tabAccentColor(TabSynesthesia);
    const double time = hub.clock();
    auto [P, T] = panel(hub.listTop());
    ui::SurfaceStyle st;
    st.Accent = A, st.Fill = synesthesiaDarkFace, st.Time = time, st.Elevation = ui::SurfaceRaised;
    ui::DrawSurface(dst, P, T, 700, 600, st);
    // The title keeps to its band above the tagline: a scaled font draws it smaller.
    double ts = 18;
    while (ts > 9 && ui::VaveTextHeight(ts) > 24.5) ts -= 1;
    const double tw = ui::MeasureVaveText("SYNESTHESIA", ts);
    ui::DrawVaveText(dst, "SYNESTHESIA", A, P + (700 - tw) / 2, T + 16, ts, 1.5);
    // A larger scale's taller lines push the rest down, with a gap under the title.
    const double g = headerGrowth(), gap = g > 0 ? 3 : 0;
    constexpr std::string_view tagline = "Import music. Generate a level. Play to the beat.";
    ui::DrawUITextSized(dst, tagline, int(P + (700 - ui::MeasureText(tagline, small()).first) / 2), int(T + 40 + gap),
                        small(), palette::muted);
    shapes::DrawLine(dst, rgb(A, 80), P + 16, T + 56 + gap + g, P + 684, T + 56 + gap + g, 1);

    // Measuring text in a loop is too much for every frame, so the shortened path is kept until
    // the folder changes or is listed anew.
    if (pathKey != browseDir || pathKey.empty()) {
        pathKey = browseDir;
        pathShown = synDisplayPath(browseDir, userHomeDir(),
                                      [](std::string_view s) { return ui::MeasureText(s, small()).first; }, 660);
    }
    // In the accent's full colour: at alpha 180 a short path ("~") read under 3:1 on the panel.
    ui::DrawUITextSized(dst, pathShown, int(P + 20), int(T + 64 + gap + g), small(), A);

    const double X = P + 16, Y = boxTop(T), boxH = listH();
    shapes::DrawRect(dst, {5, 8, 15, 220}, X, Y, boxW, boxH);
    shapes::DrawRectOutline(dst, rgb(A, 60), X, Y, boxW, boxH, 1);
    // A grown size rises within its row.
    const double sizeY = std::min(8.0, synesthesiaRowH - ui::TextHeight(small()) - 1);
    const int first = int(scroll / synesthesiaRowH);
    // Only rows that can touch the box are visited, so a folder of thousands costs no more to draw
    // than a small one.
    const int last = std::min(int(files.size()), first + rowsShown);
    for (int i = first; i < last; ++i) {
        const auto& e = files[size_t(i)];
        const double y = Y + synesthesiaRowH * i - scroll;
        // The list is not clipped: a row partly in the box is drawn whole.
        if (y + synesthesiaRowH <= Y || y >= Y + boxH) continue;
        // Compared by full path, so a file of the same name in another folder is not marked.
        const bool chosen = !path.empty() && e.Path == path, up = e.Name == "..";
        if (chosen) {
            shapes::DrawRect(dst, divided(A, 4, 140), X + 1, y, 666, synesthesiaRowH);
        } else if (ui::IsHovered(X, y, 668, synesthesiaRowH)) {
            shapes::DrawRect(dst, {20, 25, 40, 180}, X + 1, y, 666, synesthesiaRowH);
        }
        if (e.IsDir) {
            RGBA c = up ? palette::muted : palette::gold;
            shapes::DrawRect(dst, c, X + 10, y + 8, 12, 10);
            shapes::DrawRect(dst, c, X + 10, y + 6, 7, 4);
        } else {
            RGBA c = chosen ? palette::green : A;
            shapes::DrawFilledPolygon(dst, c, X + 16, y + 14, 5, 64, 0);
            shapes::DrawLine(dst, c, X + 20, y + 14, X + 20, y + 6, 2);
        }
        RGBA nameColor = up ? palette::muted : e.IsDir ? palette::gold : palette::text;
        ui::DrawUITextSized(dst, e.Name, int(X + 32), int(y + 6), 12, nameColor);
        if (!e.Size.empty()) {
            double sw = ui::MeasureText(e.Size, small()).first;
            ui::DrawUITextSized(dst, e.Size, int(X + boxW - 10 - sw), int(y + sizeY), small(), palette::muted);
        }
    }
    if (synesthesiaRowH * double(files.size()) > boxH) {
        double content = synesthesiaRowH * double(files.size());
        ui::DrawScrollbar(dst, X + 660, Y, 6, boxH, scroll, content - boxH, content, boxH);
    }

    const double S = Y + boxH + 12;
    // The order sets what wins the space under the list: a running analysis, then an error, then
    // the summary, and the hint when there is none of these.
    if (busy) {
        // The alpha swings between 150 and 230 with the sine, 190 at its middle, and so stays
        // within a byte.
        auto a = uint8_t(150 + int(40 * (1 + std::sin(6 * time))));
        double w = ui::MeasureText(statusText, 12).first;
        ui::DrawUITextSized(dst, statusText, int(P + (700 - w) / 2), int(S), 12, rgb(A, a));
    } else if (!err.empty()) {
        ui::DrawUITextSized(dst, errShown, int(P + 20), int(S), small(), palette::red);
    } else if (songProfile != nullptr) {
        drawSummary(dst, hub, A, P, S);
    } else {
        constexpr std::string_view hint = "Select an audio file to analyze";
        double w = ui::MeasureText(hint, 12).first;
        ui::DrawUITextSized(dst, hint, int(P + (700 - w) / 2), int(S + 10), 12, palette::muted);
    }
}

// Needs a songProfile, which draw() has checked before calling.
void synesthesiaPage::drawSummary(drovik::Image* dst, hubServices& hub, RGBA accent, double P, double S) {
    ui::DrawUITextSized(dst, selected, int(P + 20), int(S), 12, palette::green);
    double x = P + 20;
    for (size_t i = 0; i < 5; ++i) {
        ui::DrawUITextSized(dst, summaryLabels[i], int(x), int(S + 20), small(), palette::muted);
        ui::DrawUITextSized(dst, summaryValues[i], int(x), int(S + 34 + headerGrowth()), small(), palette::text);
        // Each column is as wide as the wider of its label and value, plus 24: a label of 30 over
        // a value of 80 moves the next column by 104.
        x += std::max(ui::MeasureText(summaryLabels[i], small()).first, ui::MeasureText(summaryValues[i], small()).first) +
             24;
    }
    ui::DrawProgressBar(dst, accent, P + 20, S + 56 + headerGrowth(), 660, 6, songProfile->OverallEnergy);
    // These numbers are repeated in handleClick(), which decides whether PLAY was hit.
    const double bx = P + 480, by = hub.listTop() + 550;
    ui::DrawAccentButton(dst, "PLAY", palette::green, ui::IsHovered(bx, by, 200, 40) ? ui::StateHover : ui::StateIdle,
                         false, bx, by, 200, 40);
}

}  // namespace hw::stageselect
