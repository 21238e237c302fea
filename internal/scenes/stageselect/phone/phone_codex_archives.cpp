// The archive tabs as phone codex collections: ARIA's transmissions, the
// achievements, the lifetime statistics and the replay recordings.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include "fmt/format.h"
#include "internal/core/localtime.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/replay/format.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_codex.hpp"
#include "internal/scenes/stageselect/codex/achievements.hpp"
#include "internal/scenes/stageselect/codex/achievements_page.hpp"
#include "internal/scenes/stageselect/codex/replays.hpp"
#include "internal/scenes/stageselect/codex/replays_page.hpp"
#include "internal/scenes/stageselect/codex/stats_page.hpp"
#include "internal/scenes/stageselect/codex/transmissions_page.hpp"

namespace hw::stageselect {
namespace {


// Turns the transmissions, the achievement book, the lifetime statistics and the replay files into
// the one collection shape that the codex page lists, filters and opens. Where a builder gives
// filters, an entry's group is the position of its filter, and 0 is kept for ALL. sourceIndex,
// joined by categoryIndex for achievements, leads back to the source, so that opening an entry can
// select the same item on the desktop tab. The builders keep nothing between calls: storing a
// collection, and dropping it when the source changes, is left to the page.
phonePageRow phoneCodexArchivesInfoRow(std::string title, std::string body, RGBA c) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Color = c, r.Enabled = false;
    return r;
}

int transmissionGroup(int64_t stage) {
    // The upper bounds belong to their group: stage 12 gives 1, CONTACT, and stage 13 gives 2,
    // ALLEGORY. Anything above 65 is 5, REDEMPTION. The numbers are positions in the filters of
    // transmissionCollection(), so the two have to change together.
    return stage <= 12 ? 1 : stage <= 25 ? 2 : stage <= 50 ? 3 : stage <= 65 ? 4 : 5;
}

// "Mar 7, 2025 4:09 PM" in local time.
std::string replayDate(std::chrono::system_clock::time_point t) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    const std::tm tm = LocalTime(tt);
    // Hour 0 becomes 12 AM, 12 stays 12 PM, and 16 becomes 4 PM.
    const int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    // tm_mon counts from 0 and tm_year from 1900. The clamp keeps the month inside the table
    // whatever the conversion gave.
    return fmt::format("{} {}, {:04d} {}:{:02d} {}", months[std::clamp(tm.tm_mon, 0, 11)], tm.tm_mday,
                       tm.tm_year + 1900, h12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
}

std::string_view replayDifficulty(int64_t d) {
    switch (d) {
    case 0: return "EASY";
    case 2: return "HARD";
    case 3: return "EXTREME";
    // Takes 1 and also every number without a name of its own.
    default: return "NORMAL";
    }
}

// Most first, equal counts by identifier.
template <class M>
std::vector<std::pair<std::string, int64_t>> byCount(const M& m) {
    std::vector<std::pair<std::string, int64_t>> out;
    // m is tested like a pointer: without a map the list stays empty, and statsCollection() then
    // puts a "no data" line in its place.
    if (m) out.assign(m->begin(), m->end());
    // The identifier settles equal counts, so the order follows from the content alone and not
    // from the order the map is walked in.
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    return out;
}

}  // namespace

phoneCodexCollection phoneCodexPage::transmissionCollection(hubServices& hub) {
    SaveManager* saveManager = hub.save();
    phoneCodexCollection c;
    c.title = "ARIA TRANSMISSIONS";
    c.filters = {"ALL", "CONTACT", "ALLEGORY", "FRACTURE", "REPAIR", "REDEMPTION"};
    const RGBA accent = tabAccentColor(TabARIA);
    const auto all = data::AllTransmissions();
    // The position in AllTransmissions() becomes sourceIndex, so entries may be skipped in the
    // list by a filter but must keep this number.
    for (size_t i = 0; i < all.size(); ++i) {
        const data::Transmission& t = *all[i];
        phoneCodexEntry e;
        e.id = t.ID, e.title = t.Label, e.sourceIndex = int(i), e.color = accent, e.group = transmissionGroup(t.Stage);
        // Label and group are set for unseen transmissions too, so they are listed and can be
        // filtered. The text and the portrait are added only for those already seen.
        if (saveManager != nullptr && saveManager->IsTransmissionSeen(t.ID)) {
            // The group is 1 to 5 and there are six filters, so the index always fits.
            e.meta = "RECEIVED  /  " + c.filters[size_t(e.group)];
            e.rows.push_back(phoneCodexArchivesInfoRow("ARIA", transmissionsPage::bodyText(t, saveManager), accent));
            // The drawer outlives this call, so it captures the plain number and no reference to t
            // or the save.
            const int emotion = int(t.Emotion);
            e.icon = [emotion](drovik::Image* dst, double x, double y, double w, double h) {
                aria::EnsureGPUUploaded();
                drovik::Image* pic = aria::Portrait(emotion);
                if (pic == nullptr) return;
                // Fits a 300 by 450 picture into the box without distorting it. A box of 100 by 90
                // gives min(0.33, 0.2) = 0.2, so the picture is 60 wide and starts 20 from the
                // left edge. It is centred across only; its top stays at y.
                const double s = std::min(w / 300, h / 450);
                aria::DrawPortraitTinted(dst, pic, {0, 0, 0, 0}, x + (w - 300 * s) / 2, y, s, 1);
            };
        } else {
            e.meta = "SIGNAL NOT RECEIVED";
            e.rows.push_back(phoneCodexArchivesInfoRow("SIGNAL NOT RECEIVED", "Complete this stage to receive transmission.", accent));
        }
        c.entries.push_back(std::move(e));
    }
    return c;
}

phoneCodexCollection phoneCodexPage::achievementCollection(hubServices& hub) {
    achievementBook* achBook = hub.achievements();
    phoneCodexCollection c;
    c.title = "ACHIEVEMENTS";
    c.filters = {"ALL", "IN PROGRESS", "UNLOCKED"};
    const RGBA accent = tabAccentColor(TabAchievements);
    const auto& cats = achievementsTab.byCategory(achBook);
    const std::span<const achievementRow> rows = achievementRows(achBook);
    for (int cat = 0; cat < achievementCategoryCount; ++cat) {
        const auto& list = cats[size_t(cat)];
        for (size_t k = 0; k < list.size(); ++k) {
            // The category lists hold positions in rows, not the achievements themselves. The
            // place k within the category is what the desktop tab selects by, so that is what
            // sourceIndex keeps.
            const achievementRow& a = rows[size_t(list[k])];
            // Without a book nothing counts as unlocked; the entries are then listed as LOCKED,
            // with no progress.
            const bool unlocked = achBook != nullptr && achBook->IsUnlocked(a.ID);
            phoneCodexEntry e;
            e.id = std::string(a.ID), e.title = std::string(a.Name), e.group = 1, e.color = accent;
            e.categoryIndex = cat, e.sourceIndex = int(k);
            e.meta = fmt::format("{}  /  {}", achievementCategoryName(a.Category), achievementDifficultyName(a.Difficulty));
            // A hidden achievement keeps its id and place, so it can still be opened, but its
            // name, category and difficulty are covered. Leaving the loop body here also keeps the
            // CONDITION row, which would give it away, out of the detail.
            if (a.Hidden && !unlocked) {
                e.title = "HIDDEN ACHIEVEMENT", e.summary = "Complete a special condition to reveal.", e.meta = "LOCKED";
                c.entries.push_back(std::move(e));
                continue;
            }
            e.rows.push_back(phoneCodexArchivesInfoRow("CONDITION", std::string(a.Description), accent));
            if (unlocked) {
                e.group = 2, e.summary = "UNLOCKED";
            } else {
                e.summary = "LOCKED";
                if (achBook != nullptr) {
                    auto [cur, target] = achBook->Progress(a.ID);
                    // With a target of zero or less there is no progress to show, and the summary
                    // stays LOCKED.
                    if (target > 0) e.summary = fmt::format("Progress: {} / {}", cur, target);
                }
            }
            if (a.ID == "aint_broke" && achBook != nullptr) {
                // This achievement is kept per stage, so its detail lists stages 1 to 75 in eight
                // rows. The bands must join without gap or overlap for each stage to appear once.
                static constexpr std::pair<int, int> bands[] = {{1, 10},  {11, 20}, {21, 30}, {31, 40},
                                                                {41, 50}, {51, 60}, {61, 70}, {71, 75}};
                for (auto [lo, hi] : bands) {
                    std::string done, left;
                    for (int s = lo; s <= hi; ++s) {
                        // Each stage goes into one of the two texts. With 71 and 73 done, the last
                        // band reads "Completed: 71, 73" and "Remaining: 72, 74, 75".
                        std::string& to = achBook->IsAintBrokeLevelDone(s) ? done : left;
                        if (!to.empty()) to += ", ";
                        to += std::to_string(s);
                    }
                    e.rows.push_back(phoneCodexArchivesInfoRow(fmt::format("STAGES {} TO {}", lo, hi),
                                             "Completed: " + (done.empty() ? "None" : done) +
                                                 "\nRemaining: " + (left.empty() ? "None" : left),
                                             accent));
                }
            }
            c.entries.push_back(std::move(e));
        }
    }
    return c;
}

phoneCodexCollection phoneCodexPage::statsCollection(hubServices& hub) {
    SaveManager* saveManager = hub.save();
    phoneCodexCollection c;
    c.title = "STATISTICS";
    c.filters = {"ALL", "OVERVIEW", "COMBAT", "PROGRESSION", "RECORDS"};
    // The entries below get no id, so the page must not offer them for opening.
    c.readOnly = true;
    auto* reader = dynamic_cast<lifetimeStatsReader*>(saveManager);
    // Without a save the collection has no entries, and the page shows its NO ENTRIES row. A save
    // that doesn't offer lifetimeStatsReader goes on with default statistics instead.
    if (saveManager == nullptr) return c;
    const save::LifetimeStats st = reader != nullptr ? reader->GetLifetimeStats() : save::LifetimeStats{};
    const RGBA accent = tabAccentColor(TabStats);
    auto add = [&](std::string title, std::string summary, int group) {
        phoneCodexEntry e;
        e.title = std::move(title), e.summary = std::move(summary), e.group = group, e.color = accent;
        c.entries.push_back(std::move(e));
    };
    add("Time played", formatStatsDuration(st.TimePlayed), 1);
    add("Levels completed", fmt::format("{} / {} attempted", st.LevelsCompleted, st.LevelsAttempted), 1);
    add("Stars earned", std::to_string(st.StarsEarned), 1);
    add("Enemies killed", std::to_string(st.EnemiesKilled), 2);
    add("Damage dealt", formatLargeNumber(st.DamageDealt), 2);
    add("Towers placed", std::to_string(st.TowersPlaced), 2);
    add("Bosses defeated", std::to_string(st.BossesDefeated), 2);
    add("Lives lost", std::to_string(st.LivesLost), 2);
    add("Reprises used", std::to_string(st.ReprisesUsed), 3);
    add("Upgrades applied", std::to_string(st.UpgradeCount), 3);
    add("Highest score", std::to_string(st.HighestScore), 4);
    add("Highest Endless score", std::to_string(st.HighestEndlessScore), 4);
    add("Highest wave", std::to_string(st.HighestWaveReached), 4);
    // The list fixes both the order and the choice of modes: a mode in the statistics that isn't
    // named here isn't shown.
    for (std::string_view key : {"normal", "endless", "daily", "rogue", "gauntlet", "custom"}) {
        if (!st.ModeStat) break;
        auto it = st.ModeStat->find(std::string(key));
        // A mode that has no record, or a null one, gets no entry at all, not one full of zeros.
        if (it == st.ModeStat->end() || !it->second) continue;
        const save::ModeStats& m = *it->second;
        std::string title = key == "normal" ? "CAMPAIGN" : std::string(key);
        std::transform(title.begin(), title.end(), title.begin(), [](char ch) { return char(std::toupper(ch)); });
        // Whole per cent, rounded down: 2 won of 3 played gives 200 / 3 = 66. The test on Played
        // keeps a mode never played from dividing by zero.
        const int64_t rate = m.Played < 1 ? 0 : m.Won * 100 / m.Played;
        add(std::move(title),
            fmt::format("Played: {}   Won: {}   Win rate: {}%\nBest score: {}", m.Played, m.Won, rate, m.BestScore), 4);
    }
    const auto towers = byCount(st.TowerUsageCounts);
    for (const auto& [id, n] : towers) {
        // Damage is kept in a map of its own. A tower missing there shows 0, and a tower that has
        // damage but no usage count isn't listed, since the loop runs over the usage counts.
        double dmg = 0;
        if (st.TowerDamageDealt)
            if (auto it = st.TowerDamageDealt->find(id); it != st.TowerDamageDealt->end()) dmg = it->second;
        add(id, fmt::format("Placed: {}   Damage: {}", n, formatLargeNumber(dmg)), 2);
    }
    if (towers.empty()) add("Tower usage", "No tower data yet.", 2);
    const auto enemies = byCount(st.EnemyKillCounts);
    for (const auto& [id, n] : enemies) add(id, fmt::format("Defeated: {}", n), 2);
    if (enemies.empty()) add("Enemy kills", "No enemy data yet.", 2);
    return c;
}

phoneCodexCollection phoneCodexPage::replayCollection(hubServices&) {
    // No filters are given, so the page offers no FILTER button and its filter stays at 0, which
    // lets every recording through.
    phoneCodexCollection c;
    c.title = "REPLAYS";
    const RGBA accent = tabAccentColor(TabReplays);
    const auto& files = replaysTab.files();
    for (size_t i = 0; i < files.size(); ++i) {
        const replayFileInfo& f = files[i];
        phoneCodexEntry e;
        // The file name is the id that updateReplayRows() matches its rows against. It is also the
        // title until the recording is parsed and its level name can be used.
        e.id = f.Filename, e.title = f.Filename, e.sourceIndex = int(i), e.color = accent;
        // Date and size describe the file itself, so they can be shown before it is parsed. A
        // negative size is raised to 0 first; converted to unsigned as it is, -1 would become an
        // enormous number.
        e.meta = replayDate(replayWriteTime(f)) + "  /  " + formatFileSize(uint64_t(std::max<int64_t>(0, f.FileSize)));
        const replay::Header* h = f.parsed && !f.ParseErr ? f.Header.get() : nullptr;
        // Needs a parsed header without a read error. Mode 7 is the retired multiplayer mode that
        // the row below names.
        const bool playable = h != nullptr && h->GameMode != 7 && !f.Unplayable;
        if (f.parsed && f.Header) e.title = std::string(replaysTab.levelName(*f.Header));
        if (f.Header) {
            const replay::Header& hd = *f.Header;
            e.summary = std::string(replayModeLabel(hd.GameMode));
            const data::TowerDef* hero = hd.HeroID.empty() ? nullptr : data::GetTower(hd.HeroID);
            e.rows.push_back(phoneCodexArchivesInfoRow("RUN",
                                     fmt::format("Difficulty: {}\nHero: {}\nPlatform: {}\nGame version: {}",
                                                 replayDifficulty(hd.Difficulty),
                                                 hero != nullptr ? hero->Name : "Not recorded", hd.Platform,
                                                 hd.GameVersion),
                                     accent));
            if (f.Unplayable)
                e.rows.push_back(phoneCodexArchivesInfoRow("PLAYBACK UNAVAILABLE", f.Unplayable->Message(), amber));
            else if (!playable)
                e.rows.push_back(
                    phoneCodexArchivesInfoRow("PLAYBACK UNAVAILABLE", "This recording uses a retired multiplayer mode.", amber));
        }
        if (f.Summary) {
            const replay::Summary& s = *f.Summary;
            e.summary += fmt::format("  /  {}  /  {}", s.Victory ? "VICTORY" : "DEFEAT",
                                     formatReplayDuration(s.DurationSec));
            e.rows.push_back(phoneCodexArchivesInfoRow("RESULT",
                                     fmt::format("Score: {}\nWaves completed: {}\nEnemies killed: {}\nDamage dealt: "
                                                 "{}\nLives remaining: {}",
                                                 s.Score, s.WavesCompleted, s.EnemiesKilled,
                                                 formatLargeNumber(s.DamageDealt), s.LivesRemaining),
                                     accent));
        }
        // Comes after the header and the summary, because it replaces whatever text they put
        // together.
        if (f.ParseErr) {
            e.summary = "RECORDING UNREADABLE";
            e.rows.push_back(phoneCodexArchivesInfoRow("PLAYBACK UNAVAILABLE", "This file could not be read as a replay.", amber));
        }
        // Once the title has become the level name, this row is where the detail still shows the
        // file name.
        e.rows.push_back(phoneCodexArchivesInfoRow("FILE", f.Filename, accent));
        // WATCH stays in place when the recording can't be played, with its flag false. DELETE
        // doesn't depend on that, so an unreadable file can be removed too; its id opens the
        // prompt first.
        e.actions.push_back({"watch", "WATCH", accent, playable, false});
        e.actions.push_back({"delete", "DELETE", deleteRed, true, false});
        c.entries.push_back(std::move(e));
    }
    return c;
}

}  // namespace hw::stageselect
