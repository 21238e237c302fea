// The gameplay scene's host for the developer console, and the showcase
// override file it saves layouts into.
#include "internal/scenes/gameplay/agent/console_host.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "internal/core/format.hpp"
#include "internal/core/localtime.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/osfile.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay::agent {

// Lets the developer console inspect and rearrange the running scene, launch showcases, challenges
// and endless runs, and save tower layouts as JSON. Layouts are decoded into a
// showcaseOverrideFile, from disk if a usable file is found and otherwise from the built-in copy;
// saving replaces one entry and writes the whole file back. showcaseOverrideFileSource hands
// layouts to showcases, reading the file on a background thread and sharing the result under a
// mutex. Without a scene, the host's calls return an empty result or an error, or do nothing.
GameState agentRoom::State() const { return shell().state; }
double agentRoom::GameSpeed() const { return shell().gameSpeed; }
const EncounterCapacityPlan& agentRoom::CapacityPlan() const { return world().capacityPlan; }
bool agentRoom::CapacityFrozen() const { return world().capacityFrozen; }


namespace fs = std::filesystem;

namespace {

// The bare name is relative to the working directory and is the fallback; the longer path is
// joined to the source tree's root when one is found.
constexpr std::string_view overrideFileName = "showcase_overrides.json";
constexpr std::string_view overrideRepoPath = "internal/scenes/gameplay/showcase_overrides.json";

// The copy built into the executable, for when no file can be read.
constexpr std::string_view builtInOverrides = R"({
  "generated_at": "2026-04-26T12:35:16Z",
  "entries": {
    "showcase_beam": [{"tower": "beam", "x": 638.7, "y": 751.5, "role": "primary"}],
    "showcase_disruptor": [{"tower": "disruptor", "x": 659.9, "y": 746.4, "role": "primary"},
                           {"tower": "pulse", "x": 880.8, "y": 805.3, "role": "support_0"},
                           {"tower": "sniper", "x": 1180.3, "y": 417.7, "role": "support_1"}],
    "showcase_drone": [{"tower": "drone", "x": 487.6, "y": 792.9, "role": "primary"},
                       {"tower": "sniper", "x": 1104.5, "y": 485.4, "role": "support_0"}],
    "showcase_gravity": [{"tower": "gravity", "x": 775.2, "y": 854.0, "role": "primary"},
                         {"tower": "splash", "x": 771.3, "y": 728.1, "role": "support_0"}],
    "showcase_nexus": [{"tower": "nexus", "x": 1335.9, "y": 752.8, "role": "primary"},
                       {"tower": "pulse", "x": 1433.4, "y": 894.5, "role": "support_0"},
                       {"tower": "pulse", "x": 1461.3, "y": 620.2, "role": "support_1"}],
    "showcase_poison": [{"tower": "poison", "x": 780.2, "y": 423.4, "role": "primary"}],
    "showcase_prism": [{"tower": "prism", "x": 1768.4, "y": 609.5, "role": "primary"},
                       {"tower": "pulse", "x": 1584.3, "y": 719.5, "role": "support_0"},
                       {"tower": "pulse", "x": 1437.3, "y": 576.5, "role": "support_1"}],
    "showcase_pulse": [{"tower": "pulse", "x": 662.7, "y": 208.0, "role": "primary"}],
    "showcase_rapid": [{"tower": "rapid", "x": 769.9, "y": 153.4, "role": "primary"},
                       {"tower": "pulse", "x": 656.7, "y": 357.2, "role": "support_0"}],
    "showcase_sentinel": [{"tower": "sentinel", "x": 713.5, "y": 224.3, "role": "primary"},
                          {"tower": "pulse", "x": 669.6, "y": 443.9, "role": "support_0"},
                          {"tower": "sniper", "x": 960.7, "y": 369.0, "role": "support_1"}],
    "showcase_slowing": [{"tower": "slowing", "x": 464.4, "y": 805.2, "role": "primary"},
                         {"tower": "pulse", "x": 813.1, "y": 802.7, "role": "support_0"}],
    "showcase_sniper": [{"tower": "sniper", "x": 1585.7, "y": 318.9, "role": "primary"},
                        {"tower": "pulse", "x": 1547.0, "y": 558.3, "role": "support_0"},
                        {"tower": "missile", "x": 1457.8, "y": 124.2, "role": "support_1"}],
    "showcase_splash": [{"tower": "splash", "x": 575.2, "y": 349.6, "role": "primary"}],
    "showcase_tempo": [{"tower": "tempo", "x": 1549.9, "y": 268.1, "role": "primary"},
                       {"tower": "rapid", "x": 1606.3, "y": 218.5, "role": "support_0"}]
  }
})";

Error unavailable() { return Error("gameplay scene unavailable"); }

// Both files are a few kilobytes; anything past this is not one of them.
constexpr size_t kMaxOverrideFileBytes = size_t{1} << 20;

// A whole regular file of at most kMaxOverrideFileBytes, read without ever
// waiting on a pipe or device put in its place.
std::optional<std::string> readSmallFile(const fs::path& p) {
    std::string out;
    // Any non-zero result, be it a missing file or one past the size limit, becomes "no file", so
    // callers simply move on to their next choice.
    if (save::readRegularFile(p.string(), kMaxOverrideFileBytes, out) != 0) return std::nullopt;
    return out;
}

// One test of the result covers both a null tower and a tower without a definition, which is why
// the loops below check nothing else.
const data::TowerDef* defOf(const Tower* t) { return t == nullptr ? nullptr : towerDef(t); }

// RFC 3339 with seconds and the local zone offset ("Z" for UTC).
std::string rfc3339Now() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local = LocalTime(now);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[8];
    // strftime writes the offset without a colon, so "+0530" has to be split after its third
    // character to become "+05:30".
    std::strftime(zone, sizeof zone, "%z", &local);
    std::string z(zone);
    // An empty zone, which strftime gives when it cannot determine one, is written as UTC too.
    if (z == "+0000" || z.empty()) return std::string(buf) + "Z";
    return std::string(buf) + z.substr(0, 3) + ":" + z.substr(3);
}

}  // namespace

// Climbs from the working directory towards the root and stops at the first CMakeLists.txt that
// names the project. Started in /a/b/c it tries /a/b/c, /a/b, /a and then /. A subdirectory's own
// CMakeLists.txt lacks the project line and is passed by.
std::optional<std::string> findRepoRoot() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    if (ec || dir.empty()) return std::nullopt;
    for (;;) {
        // The source tree's manifest: the top-level CMakeLists.txt, which names the project.
        if (auto text = readSmallFile(dir / "CMakeLists.txt"); text && text->find("project(halcyonwarde") != std::string::npos)
            return dir.string();
        fs::path up = dir.parent_path();
        // The parent of a root directory is the root itself; without this test the loop would
        // never end there.
        if (up == dir || up.empty()) return std::nullopt;
        dir = up;
    }
}

// Returns the same place tryReadOverrideFile looks at first, so a layout saved here is the one the
// next load finds. Both use the same fallback when no source tree is around.
std::string resolveOverrideWritePath() {
    if (auto root = findRepoRoot()) return (fs::path(*root) / overrideRepoPath).string();
    return std::string(overrideFileName);
}

// All or nothing: one value of the wrong type refuses the whole text, so a caller never gets half
// of the entries.
Result<showcaseOverrideFile> decodeShowcaseOverrides(std::string_view text) {
    // The last argument turns exceptions off for the parse, so malformed text comes back as a
    // discarded value and is tested on the next line.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail(Error("showcase overrides: not a JSON object"));
    showcaseOverrideFile f;
    // The parse no longer throws, but get does when a value has an unexpected type, for example
    // text where x should be a number.
    try {
        if (auto it = doc.find("generated_at"); it != doc.end()) f.GeneratedAt = it->get<std::string>();
        // A missing or null "entries" is accepted and gives a file with no layouts.
        if (auto it = doc.find("entries"); it != doc.end() && !it->is_null()) {
            for (const auto& [key, list] : it->items()) {
                // Creates the key even when its list is empty, so an empty layout counts as
                // present and differs from a missing one in copyLayout.
                auto& out = f.Entries[key];
                for (const auto& e : list) {
                    showcaseOverrideEntry x;
                    // Each field is optional and keeps the entry's default when absent. The
                    // contains test is required, because operator[] on a const object must not be
                    // given a missing key.
                    if (e.contains("tower")) x.TowerID = e["tower"].get<std::string>();
                    if (e.contains("x")) x.X = e["x"].get<double>();
                    if (e.contains("y")) x.Y = e["y"].get<double>();
                    if (e.contains("role")) x.Role = e["role"].get<std::string>();
                    out.push_back(std::move(x));
                }
            }
        }
    } catch (const std::exception& e) {
        return Fail(Error(std::string("showcase overrides: ") + e.what()));
    }
    return f;
}

Result<std::string> encodeShowcaseOverrides(const showcaseOverrideFile& f) {
    json entries = json::object();
    for (const auto& [key, list] : f.Entries) {  // the map keeps byte order
        json arr = json::array();
        for (const auto& e : list) arr.push_back(json{{"tower", e.TowerID}, {"x", e.X}, {"y", e.Y}, {"role", e.Role}});
        entries[key] = std::move(arr);
    }
    json doc{{"generated_at", f.GeneratedAt}, {"entries", std::move(entries)}};
    // Used only as a check: its text is dropped in favour of the indented form below, but a
    // document it cannot encode becomes an Error here. dump would otherwise throw on text that is
    // not valid UTF-8.
    auto e = encode(doc);
    if (!e.text) return Fail(Error(e.err));
    return doc.dump(2);
}

// Reads on the calling thread, first from the source tree and then from the working directory.
std::optional<showcaseOverrideFile> tryReadOverrideFile() {
    std::vector<fs::path> candidates;
    if (auto root = findRepoRoot()) candidates.push_back(fs::path(*root) / overrideRepoPath);
    candidates.push_back(fs::path(overrideFileName));
    for (const auto& p : candidates) {
        auto text = readSmallFile(p);
        if (!text) continue;
        // A file that is there but does not decode is not final; the next candidate still gets its
        // turn.
        if (auto f = decodeShowcaseOverrides(*text)) return *f;
    }
    return std::nullopt;
}

namespace {

// Decoded once, on first use, and kept for the life of the program, so the returned reference
// stays valid. The language makes this first use thread-safe. Should the text not decode, the
// result is a file without entries.
const showcaseOverrideFile& builtInOverrideFile() {
    static const showcaseOverrideFile f = [] {
        auto d = decodeShowcaseOverrides(builtInOverrides);
        return d ? *d : showcaseOverrideFile{};
    }();
    return f;
}

// Appends to out without clearing it, so the caller has to empty it first. False means the key is
// unknown; a known key with an empty list returns true and adds nothing.
bool copyLayout(const showcaseOverrideFile& f, std::string_view key, std::vector<showcaseOverride>& out) {
    const auto it = f.Entries.find(std::string(key));
    if (it == f.Entries.end()) return false;
    for (const showcaseOverrideEntry& e : it->second) out.push_back({e.TowerID, e.X, e.Y, e.Role});
    return true;
}

}  // namespace

// The background read writes to members through this, so it must have ended before any of them is
// destroyed.
showcaseOverrideFileSource::~showcaseOverrideFileSource() { AwaitRead(); }

// Switching off does not stop a read already under way or drop its result; ShowcaseOverrides just
// stops consulting it and uses the built-in layouts.
void showcaseOverrideFileSource::SetFileReading(bool on) {
    fileReading.store(on);
    if (on) startRead();
}

void showcaseOverrideFileSource::startRead() {
    // The exchange both tests and claims the flag in one step, so of two simultaneous callers only
    // one goes on to start a thread.
    if (reading.exchange(true)) return;  // one read at a time; it serves the next showcase
    // readerMu guards the thread handle and mu guards the result. They must stay separate:
    // AwaitRead joins while holding readerMu, and the thread needs mu to finish, so a single mutex
    // would deadlock.
    std::lock_guard l(readerMu);
    if (reader.joinable()) reader.join();  // ended: it cleared reading
    reader = std::jthread([this] {
        // The file is read before mu is taken, so a slow disk does not hold up a showcase asking
        // for its layout.
        auto f = tryReadOverrideFile();
        {
            std::lock_guard fl(mu);
            // A failed read stores an empty value as well, which sends later lookups back to the
            // built-in layouts.
            latest = std::move(f);
        }
        // Cleared last, once the result is stored; whoever starts the next read then has only the
        // very end of this thread to wait for.
        reading.store(false);
    });
}

// Returns at once when no read was ever started or the last one has already been joined.
void showcaseOverrideFileSource::AwaitRead() {
    std::lock_guard l(readerMu);
    if (reader.joinable()) reader.join();
}

// Puts a layout just saved into the cache directly, so the next showcase need not wait for the
// file to be read again.
void showcaseOverrideFileSource::Remember(const showcaseOverrideFile& f) {
    std::lock_guard l(mu);
    latest = f;
}

// Answers from whatever an earlier read left behind and then starts a fresh one, so an edit to the
// file shows up in a later showcase, not in this one.
bool showcaseOverrideFileSource::ShowcaseOverrides(std::string_view key, std::vector<showcaseOverride>& out) {
    out.clear();
    if (!fileReading.load()) return copyLayout(builtInOverrideFile(), key, out);
    bool found = false;
    bool fromFile = false;
    {
        std::lock_guard l(mu);
        // Once a file has been read, its answer stands, even when it lacks the key. That is why
        // fromFile is tracked apart from found: the built-in layouts replace a missing file, not a
        // missing entry.
        if (latest) {
            fromFile = true;
            found = copyLayout(*latest, key, out);
        }
    }
    if (!fromFile) found = copyLayout(builtInOverrideFile(), key, out);
    startRead();
    return found;
}

// Unlike the source above, this reads the file there and then, so a save builds on what is on disk
// at that moment.
showcaseOverrideFile loadShowcaseOverrides() {
    if (auto f = tryReadOverrideFile()) return *f;
    return builtInOverrideFile();
}

// ---- Towers ----

devconsole::TowerHit DevConsoleHost::HitTestTower(double x, double y) {
    if (scene == nullptr) return {};
    const auto& towers = room().world().towers;
    // Runs from the end of the list, so where towers overlap the later one is picked. The
    // decrement inside the test lets the unsigned index reach 0 without wrapping in the loop body.
    for (size_t i = towers.size(); i-- > 0;) {
        const Tower* t = towers[i];
        const data::TowerDef* d = defOf(t);
        if (d == nullptr) continue;
        // Adds 8 units of slack around the tower and compares squares to avoid a root. With Size
        // 20 the radius is 28, so a click 27 away hits, 729 being no more than 784.
        double dx = t->Pos.X - x, dy = t->Pos.Y - y, r = d->Size + 8;
        if (dx * dx + dy * dy <= r * r) return {int64_t(t->ID), t->Pos.X, t->Pos.Y, true};
    }
    return {};
}

// Moves the tower with no placement check, so it can be put where a player could not build. An
// unknown handle changes nothing.
void DevConsoleHost::SetTowerPos(devconsole::TowerHandle h, double x, double y) {
    if (scene == nullptr) return;
    World& w = room().world();
    for (Tower* t : w.towers)
        if (defOf(t) != nullptr && int64_t(t->ID) == h) {
            t->Pos = {x, y};
            // The position was written directly, so the tower grid has to be told that its
            // contents are out of date.
            w.towerGridDirty = true;
            return;
        }
}

std::string DevConsoleHost::TowerLabelFor(devconsole::TowerHandle h) {
    if (scene == nullptr) return {};
    for (const Tower* t : room().world().towers)
        if (t != nullptr && int64_t(t->ID) == h) return defOf(t) != nullptr ? defOf(t)->ID : std::string();
    return {};
}

bool DevConsoleHost::DeleteTowerAtIndex(int64_t i) {
    if (scene == nullptr) return false;
    World& w = room().world();
    if (i < 0 || i >= int64_t(w.towers.size())) return false;
    // Done before the removal so that the hero pointer is not left on a tower that is gone. While
    // it is set, MCPPlaceTower also refuses to place another hero.
    if (w.heroTower == w.towers[size_t(i)]) w.heroTower = nullptr;
    room().removeRuntimeTowerAt(i);
    // Must follow the removal, so that the synergies are worked out from the towers that remain.
    recalculateSynergies(w);
    return true;
}

bool DevConsoleHost::DeleteTower(devconsole::TowerHandle h) {
    if (scene == nullptr) return false;
    const auto& towers = room().world().towers;
    // The index is used as soon as it is found and the loop ends with the deletion, so it never
    // runs on over a list that has just changed.
    for (size_t i = 0; i < towers.size(); ++i)
        if (defOf(towers[i]) != nullptr && int64_t(towers[i]->ID) == h) return DeleteTowerAtIndex(int64_t(i));
    return false;
}

// The index handed out is the place in the world's list, not in this result: if the second of
// three towers has no definition, the entries carry 0 and 2. DeleteTowerAtIndex expects that
// number, and any deletion makes indices obtained earlier unreliable.
std::vector<devconsole::TowerEntry> DevConsoleHost::EnumerateTowers() {
    std::vector<devconsole::TowerEntry> out;
    if (scene == nullptr) return out;
    const auto& towers = room().world().towers;
    for (size_t i = 0; i < towers.size(); ++i)
        if (const data::TowerDef* d = defOf(towers[i]))
            out.push_back({d->ID, towers[i]->Pos.X, towers[i]->Pos.Y, int64_t(i)});
    return out;
}

std::pair<double, double> DevConsoleHost::CursorPos() {
    if (scene == nullptr || room().host().input == nullptr) return {0, 0};
    return room().host().input->PointerPosition();
}

// The flag stays set until it is switched off here or Restart clears it.
void DevConsoleHost::SetEditMode(bool on) {
    if (scene != nullptr) room().run().devEditPaused = on;
}

const data::TowerShowcaseDef* DevConsoleHost::towerShowcase() const {
    return scene != nullptr ? room().ariaView().towerShowcase.def() : nullptr;
}

// Gives the key a layout is stored under, for example "showcase_beam" for the beam tower. The
// showcase is tested before the mode because LaunchTowerShowcase runs it in campaign mode, which
// has no key of its own. An empty key means there is nothing to save.
std::string DevConsoleHost::LayoutKey() {
    if (scene == nullptr) return {};
    if (const data::TowerShowcaseDef* def = towerShowcase()) return "showcase_" + def->TowerID;
    GameMode m = room().world().gameMode;
    if (m == ModeTutorial) return "tutorial";
    if (m == ModeHeroShowcase) return "hero_showcase";
    return {};
}

// ---- Lists ----

std::vector<devconsole::TutorialEntry> DevConsoleHost::AvailableTutorials() {
    std::vector<devconsole::TutorialEntry> out{{"tutorial", "main tutorial", "Pulse placement, level 1"},
                                               {"hero_showcase", "hero showcase", "5 heroes"}};
    static constexpr std::string_view order[] = {
        "pulse",     "splash",  "beam",   "rapid", "missile", "slowing",      "poison",      "sniper",
        "tesla",     "disruptor", "gravity", "drone", "prism",  "sentinel",     "nexus",       "tempo",
        "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony"};
    for (std::string_view id : order) {
        const data::TowerDef* d = data::GetTower(id);
        // Heroes are left out, as the hero showcase entry above stands for them, and so are towers
        // with no showcase. An id that has a showcase but no tower definition is still listed,
        // with unlock level 0.
        if ((d != nullptr && d->IsHero) || !data::GetTowerShowcase(id)) continue;
        out.push_back({"showcase " + std::string(id), "tower showcase",
                       Sprintf("%s, unlocks at L%d", id, d != nullptr ? d->UnlockLevel : int64_t(0))});
    }
    return out;
}

std::vector<devconsole::TutorialEntry> DevConsoleHost::AvailableChallenges() {
    std::vector<devconsole::TutorialEntry> out;
    for (const auto& c : data::TutorialChallenges()) out.push_back({c.ID, "base", Sprintf("after L%d", c.AfterLevel)});
    for (const auto& c : data::HeroChallenges()) out.push_back({c.ID, "hero", ""});
    return out;
}

// ---- Launches ----

// The launches set the encounter up; the scene switch the console's host
// queues after them enters it, once, as every other route does.
Result<void> DevConsoleHost::LaunchTutorial() {
    if (scene == nullptr) return Fail(unavailable());
    room().SetMode(ModeTutorial);
    room().SetLevel(1);
    return Ok();
}

Result<void> DevConsoleHost::LaunchHeroShowcase() {
    if (scene == nullptr) return Fail(unavailable());
    room().SetMode(ModeHeroShowcase);
    room().SetLevel(1);
    return Ok();
}

Result<void> DevConsoleHost::LaunchTowerShowcase(const std::string& towerID) {
    if (scene == nullptr) return Fail(unavailable());
    // A copy of the table's definition, so replacing its texts below changes this launch only.
    auto def = data::GetTowerShowcase(towerID);
    if (!def) return Fail(Error(Sprintf("no showcase for tower: %s", towerID)));
    if (const data::TowerShowcaseCopy* c = data::GetTowerShowcaseCopy(towerID)) {
        def->IntroText = c->IntroText, def->PlayHint = c->PlayHint, def->TipText = c->TipText;
        def->IntroEmotion = c->IntroEmotion, def->TipEmotion = c->TipEmotion;
    }
    const data::TowerDef* d = data::GetTower(towerID);
    // The showcase runs on the level that unlocks the tower, so 7 gives level 7; a missing
    // definition or an unlock level of 0 or less gives level 1.
    int64_t level = d != nullptr && d->UnlockLevel > 0 ? d->UnlockLevel : 1;
    room().SetMode(ModeCampaign);
    room().SetLevel(level);
    // Moved into a member and passed on from there, so the definition lives on after this call
    // returns. def is empty of use from here on.
    devConsoleForcedShowcase = std::move(def);
    forceTowerShowcase(scene->companion(), *devConsoleForcedShowcase);
    return Ok();
}

Result<void> DevConsoleHost::LaunchChallenge(const std::string& id) {
    if (scene == nullptr) return Fail(unavailable());
    const data::ChallengeDef* found = nullptr;
    for (const auto& c : data::TutorialChallenges())
        if (c.ID == id) found = &c;
    // Hero challenges are searched only when no tutorial challenge has the id, so a shared id
    // resolves to the tutorial one.
    if (found == nullptr)
        for (const auto& c : data::HeroChallenges())
            if (c.ID == id) found = &c;
    if (found == nullptr) return Fail(Error(Sprintf("no challenge with ID: %s", id)));
    // Copied so that the texts filled in below do not alter the shared table.
    data::ChallengeDef def = *found;
    // Only texts that are not empty replace the definition's own. The tower showcase differs here:
    // its copy replaces all its fields.
    if (const data::ChallengeCopy* c = data::GetChallengeCopy(id)) {
        if (!c->Name.empty()) def.Name = c->Name;
        if (!c->Description.empty()) def.Description = c->Description;
        if (!c->AriaText.empty()) def.AriaText = c->AriaText;
    }
    room().SetMode(ModeChallenge);
    room().modes().challenge.def = std::move(def);
    // Reads the level from the table entry, since def has been moved away by now. A challenge with
    // no level before it starts on level 1.
    room().SetLevel(found->AfterLevel > 0 ? found->AfterLevel : 1);
    return Ok();
}

Result<void> DevConsoleHost::LaunchEndlessAtWave(int64_t wave) {
    if (scene == nullptr) return Fail(unavailable());
    room().SetMode(ModeEndless);
    room().SetLevel(1);
    auto& dev = room().run();
    // Zero and negative waves start at wave 1.
    dev.devStartWave = wave > 0 ? wave : 1;
    dev.perfTestPending = true;
    auto& modes = room().modes();
    // Clears what an earlier roguelike or gauntlet run may have left behind, so that none of it
    // carries over into the endless run.
    modes.rogue = {};
    modes.gauntletDef.reset();
    modes.gauntletLevelIndex = 0;
    modes.endlessGateIndex = -1;
    modes.endlessGateThreshold = 0;
    return Ok();  // the console host's scene switch enters
}

// Enters the scene again itself, unlike the launches, so no scene switch has to follow.
Result<void> DevConsoleHost::Restart() {
    if (scene == nullptr) return Fail(unavailable());
    // Done before anything else, so edit mode ends even when there turns out to be nothing to
    // restart.
    room().run().devEditPaused = false;
    auto* engine = room().host().engine;
    // Tested before the mode, because a showcase launched from the console runs in campaign mode
    // and would otherwise reach the error at the end.
    if (const data::TowerShowcaseDef* running = towerShowcase()) {
        // A copy: entering again rebuilds the chain it sits in.
        devConsoleForcedShowcase = *running;
        forceTowerShowcase(scene->companion(), *devConsoleForcedShowcase);
        if (engine != nullptr) engine->TrimGraphicsMemory();
        enter();
        return Ok();
    }
    GameMode m = room().world().gameMode;
    // These modes need no further setup: mode, level and challenge definition are still in place
    // from the launch.
    if (m == ModeTutorial || m == ModeChallenge || m == ModeHeroShowcase) {
        if (engine != nullptr) engine->TrimGraphicsMemory();
        enter();
        return Ok();
    }
    return Fail(Error("nothing to restart — no active showcase / tutorial"));
}

// ---- Saving ----

devconsole::SavedLayout DevConsoleHost::SaveCurrentLayout() {
    if (scene == nullptr) return {{}, Error("no active gameplay scene")};
    return devConsoleSavePositions();
}

devconsole::SavedLayout DevConsoleHost::devConsoleSavePositions() {
    std::string key = LayoutKey();
    if (key.empty()) return {{}, Error("no active showcase / tutorial — nothing to save")};
    // The whole file is loaded so that the layouts under other keys survive when it is written
    // back.
    showcaseOverrideFile file = loadShowcaseOverrides();
    const data::TowerShowcaseDef* running = towerShowcase();
    std::string primary = running != nullptr ? running->TowerID : std::string();
    std::vector<showcaseOverrideEntry> list;
    bool primaryTaken = false;
    int64_t support = 0;
    for (const Tower* t : room().world().towers) {
        const data::TowerDef* d = defOf(t);
        if (d == nullptr) continue;
        std::string role;
        // Only the first tower of the showcased type is primary. In a pulse showcase with pulse,
        // sniper and pulse placed in that order, the roles are primary, support_0 and support_1.
        // In the tutorial and hero showcase primary is empty, so every tower is a support.
        if (!primaryTaken && !primary.empty() && d->ID == primary) {
            role = "primary";
            primaryTaken = true;
        } else {
            role = Sprintf("support_%d", support++);
        }
        list.push_back({d->ID, t->Pos.X, t->Pos.Y, role});
    }
    // Roles compare as text: "primary" comes before any support, but "support_10" comes before
    // "support_2".
    std::stable_sort(list.begin(), list.end(), [](const showcaseOverrideEntry& a, const showcaseOverrideEntry& b) {
        return a.Role != b.Role ? a.Role < b.Role : a.TowerID < b.TowerID;
    });
    file.Entries[key] = std::move(list);
    file.GeneratedAt = rfc3339Now();
    // Encoded before the file is opened, since opening truncates it; a layout that cannot be
    // encoded leaves the old file as it was.
    auto text = encodeShowcaseOverrides(file);
    if (!text) return {{}, text.error()};
    std::string path = resolveOverrideWritePath();
    {
        // Cleared so that an error left by some earlier call is not reported as the reason for
        // this write.
        errno = 0;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *text;
        // Closing flushes the buffer, so a full disk may show only now; the stream has to be
        // tested after this, not before.
        out.close();
        // The file system's reason, where the stream left one.
        const int err = errno;
        if (!out)
            return {path, Error(Sprintf("write %s: %s", path,
                                        err != 0 ? std::generic_category().message(err) : std::string("cannot write the file")))};
    }
    std::error_code ec;
    // Owner may read and write, everyone else may read. The result in ec is not examined, because
    // the layout is already written and the save counts as done whatever happens here.
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);
    // Reached only after a successful write, so the cache does not offer a layout that failed to
    // reach the disk.
    if (overrides != nullptr) overrides->Remember(file);
    return {path, std::nullopt};
}

}  // namespace hw::gameplay::agent
