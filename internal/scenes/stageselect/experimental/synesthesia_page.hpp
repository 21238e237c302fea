#pragma once

// The music-level page: a browser of the player's audio files, an analysis
// on a worker of its own, and the level it generates to play.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/audio/synesthesia/cancel.hpp"
#include "internal/core/error.hpp"
#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}
namespace hw::synesthesia {
struct SongProfile;
}
namespace hw::data {
struct LevelDef;
struct WaveDef;
}

namespace hw::stageselect {

class hubServices;

// One row of the folder browser.
struct synFileEntry {
    std::string Name, Path;
    bool IsDir = false;
    std::string Size;  // the file's size as shown; empty for folders and unreadable sizes
};

// What an analysis worker hands to the game loop.
struct synAnalysisResult {
    std::shared_ptr<synesthesia::SongProfile> profile;
    std::shared_ptr<data::LevelDef> level;
    std::vector<data::WaveDef> waves;
    std::string err;
    uint64_t generation = 0;
};
using synAnalyzeFunc = std::function<synAnalysisResult(const synesthesia::Context&, const std::string& path)>;

// One analysis in flight. The worker shares only this with the page: its
// cancellation, a result slot of one and the done signal.
struct synJob {
    synesthesia::CancelContext ctx;
    std::mutex mu;
    std::condition_variable cv;
    std::optional<synAnalysisResult> result;
    bool done = false;
};

class synesthesiaPage {
public:
    synesthesiaPage();
    // Every worker is told to stop; the last ones are joined with their threads.
    ~synesthesiaPage();
    synesthesiaPage(const synesthesiaPage&) = delete;
    synesthesiaPage& operator=(const synesthesiaPage&) = delete;

    // The desktop page.
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

    // Opens the home folder on the first visit.
    void initBrowser();
    // Lists the current folder anew.
    void refreshBrowse();
    void browseTo(std::string dir) {
        browseDir = std::move(dir);
        refreshBrowse();
    }
    // A folder row opens it; a file row starts its analysis.
    void openEntry(size_t i);
    void startAnalysis();
    void stopAnalysisWorker();
    // Takes a finished analysis into the page.
    void pollAnalysis();
    // Stops the worker and lets the song go (leaving the hub).
    void release();
    // Starts the generated level; nothing without one.
    void launch(hubServices& hub);
    double maxScroll() const;

    const std::vector<synFileEntry>& browseFiles() const { return files; }
    const std::string& browseDirectory() const { return browseDir; }
    double browseScroll() const { return scroll; }
    bool analyzing() const { return busy; }
    const std::string& analyzeError() const { return err; }
    const std::string& analyzeErrorShown() const { return errShown; }
    const std::string& filePath() const { return path; }
    const std::string& selectedFile() const { return selected; }
    const synesthesia::SongProfile* profile() const { return songProfile.get(); }
    const data::LevelDef* level() const { return songLevel.get(); }
    bool ready() const { return songProfile != nullptr && songLevel != nullptr; }
    size_t retiredWorkers() const { return retired.size(); }
    // Counts the listings made, so that a cache of the rows knows a new one.
    uint64_t listing() const { return listings; }

    // A replacement analysis (tests); none runs analyzeSynesthesiaFile.
    synAnalyzeFunc analyze;
    // How long leaving or a new analysis waits for the old worker.
    std::chrono::milliseconds stopTimeout{2000};

private:
    void handleClick(hubServices& hub, double x, double y);
    void drawSummary(drovik::Image* dst, hubServices& hub, shapes::RGBA accent, double P, double S);
    void pruneRetiredWorkers();

    std::string path, selected;
    std::shared_ptr<synesthesia::SongProfile> songProfile;
    std::shared_ptr<data::LevelDef> songLevel;
    std::vector<data::WaveDef> waves;
    bool busy = false;
    std::string err, errShown;
    std::string browseDir;
    std::vector<synFileEntry> files;
    double scroll = 0;
    uint64_t listings = 0;
    // The running worker's result slot, cancellation and done signal are its synJob.
    std::shared_ptr<synJob> jobActive;
    std::jthread worker;
    uint64_t generation = 0;
    // Workers that did not stop within the time-out finish on their own and
    // are joined once done (or when the page goes).
    struct retiredWorker {
        std::shared_ptr<synJob> job;
        std::jthread thread;
    };
    std::vector<retiredWorker> retired;
    // The texts the page shows, made when what they show changes.
    std::string statusText, pathShown, pathKey;
    std::string summaryValues[5];
};

// The default analysis: read the file whole, analyse it, generate the level
// and its waves from a clock-seeded generator.
synAnalysisResult analyzeSynesthesiaFile(const synesthesia::Context& ctx, const std::string& path);
// Reads a whole file, checking the cancellation at every chunk; refuses a
// file above the song size cap.
Result<std::vector<std::byte>> readSynesthesiaFile(const synesthesia::Context& ctx, const std::string& path);
// Empties a profile's buffers, so it no longer keeps the audio alive.
void releaseSongProfile(const std::shared_ptr<synesthesia::SongProfile>& p);
// The browser's path as shown: the home folder as "~", leading folders cut
// (at '/' or '\') while the text is wider than maxW at size 10.
std::string synDisplayPath(std::string_view dir, std::string_view home, const std::function<double(std::string_view)>& width,
                           double maxW);
// A message cut to its first n bytes plus "..." when longer, never inside a UTF-8 sequence.
std::string clipMessage(std::string_view msg, size_t n);
// A track's words: its tempo ("Allegro"), its energy ("Intense") and its key ("C# Minor").
std::string_view synTempoWord(double bpm);
std::string_view synEnergyWord(double energy);
std::string synKeyText(int64_t root, bool minor);
// The user's home folder; empty when there is none.
std::string userHomeDir();

}  // namespace hw::stageselect
