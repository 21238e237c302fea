// The DAILY page of the phone: today's trial as one focused page whose start
// takes two presses on the same day.

#include <algorithm>

#include "fmt/format.h"
#include "internal/data/levels.hpp"
#include "internal/scenes/stageselect/play/daily_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/play/localdate.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_daily.hpp"
#include "internal/scenes/stageselect/phone/phone_mode_pages.hpp"

namespace hw::stageselect {
namespace {

// Describes the daily trial as a phone page and runs its two-press start. spec() hands out a
// cached description that build() fills from the trial, the save's record and the armed flag;
// update() runs a frame of input on it and passes a resulting id to activate(), while draw()
// paints the same description. The armed flag lives in dailyTab, and armedDate adds the trial date
// of the first press. Days are compared as yyyymmdd numbers, so update() can drop a stale arm
// before it reads input.
int64_t dayNumber(const std::tm& d) { return int64_t(d.tm_year + 1900) * 10000 + (d.tm_mon + 1) * 100 + d.tm_mday; }

// "2026-12-17" read as 20261217; -1 when the text holds no digits.
int64_t dateDigits(std::string_view date) {
    int64_t v = 0;
    bool any = false;
    for (char c : date) {
        if (c < '0' || c > '9') continue;
        v = v * 10 + (c - '0'), any = true;
        // Stops once a ninth significant digit is in, so long text cannot overflow v; the result
        // is then too large to equal an eight-digit day.
        if (v > 99999999) break;
    }
    return any ? v : -1;
}

phonePageRow phoneDailyTextRow(std::string title, std::string body, RGBA c = {}) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Color = c;
    return r;
}

}  // namespace

int64_t phoneDailyPage::day() const { return dayNumber(today ? today() : localDate()); }

// The flag alone is not enough: a first press counts for the trial date it was made on, so a
// changed trial asks for a new one.
bool phoneDailyPage::armedToday() const { return dailyTab.armed() && armedDate == dailyTab.trial().Date; }

std::pair<phonePageSpec, std::string> phoneDailyPage::build(stageServices& stages, hubServices& hub) {
    const auto& cfg = dailyTab.trial();
    phonePageSpec s;
    s.Title = "DAILY TRIAL", s.Back = true, s.Focused = true, s.Color = orange;
    bool armed = armedToday();
    s.Subtitle = cfg.Date + (armed ? " • Ready to start? Confirm below." : " • Today's shared challenge");
    // A level outside 1..TotalLevels() falls back to stage 1, which is a valid stage only after
    // the check below has ruled out an empty level list.
    int64_t n = cfg.Level >= 1 && cfg.Level <= data::TotalLevels() ? cfg.Level : 1;
    if (data::TotalLevels() < 1) {
        // Returning here leaves Actions empty, so the page offers no start and GetLevel() is not
        // reached.
        s.Rows.push_back(phoneDailyTextRow("CHALLENGE UNAVAILABLE", "Return to Play and try again."));
        return {std::move(s), "daily"};
    }
    const auto& lvl = data::GetLevel(n);
    s.Rows.push_back(phoneDailyTextRow("SURVIVE AS LONG AS YOU CAN",
                             fmt::format("Stage {}: {}. Endless waves with today's modifiers. Your best wave and "
                                         "score are recorded for this date.",
                                         n, lvl.Name)));
    for (const auto& m : cfg.Modifiers) s.Rows.push_back(phoneDailyTextRow(m.Name, m.Description, isPositiveModifier(m) ? green : red));
    // Must run before effects() is read, so the combined lines belong to this trial.
    dailyTab.refreshEffects(cfg);
    if (!dailyTab.effects().empty()) {
        std::string lines;
        for (const auto& e : dailyTab.effects()) lines += (lines.empty() ? "" : "\n") + e;
        s.Rows.push_back(phoneDailyTextRow("COMBINED EFFECTS", std::move(lines)));
    }
    SaveManager* saveManager = hub.save();
    // Without a save the record reads as wave 0 and score 0, and the row is still shown.
    auto rec = saveManager != nullptr ? saveManager->GetDailyTrialRecord(cfg.Date) : std::pair<int64_t, int64_t>{};
    s.Rows.push_back(phoneDailyTextRow("TODAY'S RECORD", fmt::format("Best wave: {} • Best score: {}", rec.first, rec.second)));
    auto map = phoneDailyTextRow("MAP PREVIEW", "");
    map.Meta = fmt::format("Base difficulty {:.1f}x • ${} starting credits • {} base lives", lvl.DifficultyMult,
                           lvl.StartingCurrency, lvl.StartingLives);
    map.PreviewHeight = 140;
    map.DrawPreview = phoneLevelMapPreview(stages, n);
    s.Rows.push_back(std::move(map));
    s.Actions.push_back(
        {phoneModeID(TabDaily, phoneModeAction::start), armed ? "CONFIRM START" : "START TRIAL", orange, true, false});
    if (armed) s.Actions.push_back({phoneModeID(TabDaily, phoneModeAction::cancel), "CANCEL", white, true, false});
    return {std::move(s), "daily"};
}

phoneDailyPage::described phoneDailyPage::spec(hubServices& hub, stageServices& stages) {
    // What the page shows depends on the day and the arm, so both are in the key; other changes
    // have to arrive through the hub's page revision.
    phoneDailyKey key{day(), dailyTab.armed(), armedDate};
    return cachedPhonePage(presentation, hub.phonePageRevision(), key, [&] { return build(stages, hub); });
}

void phoneDailyPage::activate(hubServices& hub, stageServices& stages, std::string_view id) {
    switch (phoneModeCommandOf(TabDaily, id).kind) {
    case phoneModeAction::back:
        // Leaving the page drops the arm, so coming back needs two presses again.
        dailyTab.setArmed(false);
        hub.phonePageBack();
        break;
    case phoneModeAction::start:
        if (armedToday()) {
            dailyTab.launch(hub, stages);
        } else {
            // The first press arms and notes the date together; armedToday() needs both to let the
            // second press launch.
            dailyTab.setArmed(true);
            armedDate = dailyTab.trial().Date;
        }
        break;
    case phoneModeAction::cancel: dailyTab.setArmed(false); break;
    default: break;
    }
}

void phoneDailyPage::update(hubServices& hub, stageServices& stages) {
    // A start armed before midnight needs a fresh first press.
    if (dailyTab.armed() && dateDigits(armedDate) != day()) dailyTab.setArmed(false);
    auto [spec, page] = this->spec(hub, stages);
    auto [id, layout] = hub.runPhonePage("daily", *spec);
    if (!id.empty()) activate(hub, stages, id);
}

void phoneDailyPage::draw(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    auto [spec, page] = this->spec(hub, stages);
    hub.drawPhonePage(dst, "daily", *spec);
}

}  // namespace hw::stageselect
