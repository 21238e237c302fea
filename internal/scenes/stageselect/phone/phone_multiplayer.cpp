// The phone MULTIPLAYER page: one declarative page per lobby step, driving
// the same lobby record and operations as the desktop screens, with an
// on-screen keypad for the host address and the join code.

#include <algorithm>
#include <cctype>
#include <optional>

#include "fmt/format.h"
#include "fork/drovik/keys.hpp"
#include "internal/data/coop.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_page.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_versus.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_mode_pages.hpp"
#include "internal/scenes/stageselect/phone/phone_multiplayer_page.hpp"
#include "internal/ui/surface.hpp"
#include "internal/versusrules/career.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::stageselect {
namespace {

// Turns the lobby's state flags into a single step, describes that step as rows and actions, and
// carries a tapped id back into lobby calls or field changes. One table of id forms serves both
// the writing and the reading of ids, so the two directions agree. In a frame, update takes typed
// text first, then describes and runs the page, and only then looks for a keypad tap. Little is
// stored here beyond kitShown and the cached page; the rest lives in the lobby record, and a
// change there gives a new page the next time spec is asked.
constexpr std::string_view keypadKeys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", ":"};

// A row without an id is plain text: it is disabled whatever the caller passes, since activate
// would have nothing to match.
phonePageRow mpRow(std::string id, std::string title, std::string body, RGBA c = {}, bool enabled = true) {
    phonePageRow r;
    r.ID = std::move(id), r.Title = std::move(title), r.Body = std::move(body), r.Color = c;
    r.Enabled = enabled && !r.ID.empty();
    return r;
}

std::string phoneMultiplayerUpper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values, and a char may be signed, so each byte goes
    // through unsigned char first.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view phoneMultiplayerBotName(int n) {
    static constexpr std::string_view names[] = {"Easy", "Medium", "Hard", "Expert", "Impossible"};
    // Bots count from 1 and the array from 0, so 2 reads names[1], "Medium"; numbers outside 1 to
    // 5 never reach the array.
    return n >= 1 && n <= 5 ? names[n - 1] : "Unknown";
}

// The unit preview heights and keys scale by.
double keypadUnit() { return phonePageUnit(); }

// The keypad's row: drawn by the page, its keys hit by the page's taps.
constexpr std::string_view keypadRowID = "mp:keypad";

using mpAct = phoneMultiplayerAction;
// An id of a kind: the whole id, or a prefix before an entry's number or
// name. Whole ids are read first, so "mp:suite:continue" is not a suite.
struct mpIDForm {
    mpAct kind;
    std::string_view text;
    bool prefix = false;
};
// The order matters: the first match wins, so a whole id that begins like a prefix has to come
// before that prefix. If "mp:activity:" stood above "mp:activity:host", the host button would be
// read as an activity with a malformed number. A new whole id belongs in the upper part.
constexpr mpIDForm mpIDForms[] = {
    {mpAct::back, "back"},
    {mpAct::join, "mp:join"},
    {mpAct::hostDuet, "mp:host-duet"},
    {mpAct::versus, "mp:versus"},
    {mpAct::versusLAN, "mp:versus:lan"},
    {mpAct::versusTraining, "mp:versus:training"},
    {mpAct::trainingStart, "mp:training:start"},
    {mpAct::kitTowers, "mp:kit:towers"},
    {mpAct::kitARIA, "mp:kit:aria"},
    {mpAct::suiteContinue, "mp:suite:continue"},
    {mpAct::activityHost, "mp:activity:host"},
    {mpAct::cancel, "mp:cancel"},
    {mpAct::manual, "mp:manual"},
    {mpAct::submit, "mp:submit"},
    {mpAct::backspace, "mp:backspace"},
    {mpAct::suite, "mp:suite:", true},
    {mpAct::equip, "mp:equip:", true},
    {mpAct::activity, "mp:activity:", true},
    {mpAct::operation, "mp:operation:", true},
    {mpAct::difficulty, "mp:difficulty:", true},
    {mpAct::bot, "mp:bot:", true},
    {mpAct::network, "mp:network:", true},
    {mpAct::host, "mp:host:", true},
};

}  // namespace

// A whole id gives index 0 and ok true. A prefixed one also carries the text after the prefix, so
// "mp:bot:3" gives the bot kind, index 3 and rest "3". Kinds whose entry is a name rather than a
// number use rest and ignore ok. An unknown id gives the default command.
phoneMultiplayerCommand phoneMultiplayerCommandOf(std::string_view id) {
    for (const auto& f : mpIDForms) {
        if (!f.prefix) {
            if (id == f.text) return {f.kind, 0, true, {}};
        } else if (id.starts_with(f.text)) {
            auto [n, ok] = phoneModeIndex(id, f.text);
            return {f.kind, n, ok, id.substr(f.text.size())};
        }
    }
    return {};
}

// The inverse of the reading above: it looks up the kind's text and appends rest, so the bot kind
// with "3" gives "mp:bot:3". Whole ids leave rest out; a kind that is not in the table gives an
// empty id, which mpRow turns into a disabled row.
std::string phoneMultiplayerID(phoneMultiplayerAction kind, std::string_view rest) {
    for (const auto& f : mpIDForms) {
        if (f.kind == kind) return std::string(f.text) + std::string(rest);
    }
    return {};
}

// Twelve keys in two rows of six, in the order of keypadKeys. With a unit of 1 and a width of 390,
// the five gaps of 6 leave keys 60 wide, so key 7, the "8", sits in the second row at x + 66. The
// height passed in is not used: the rows take at least the touch size, and build sizes the preview
// to hold them. Drawing and hit testing both call this, which keeps them aligned.
std::array<PageRect, 12> phoneMultiplayerKeyRects(double x, double y, double w, double) {
    const double s = keypadUnit(), gap = 6 * s, kw = (w - 5 * gap) / 6, kh = std::max(44 * s, minTouch());
    std::array<PageRect, 12> keys;
    for (size_t k = 0; k < 12; ++k)
        keys[k] = {x + double(k % 6) * (kw + gap), y + double(k / 6) * (kh + gap), kw, kh};
    return keys;
}

// The flags are tested in order of precedence, because more than one can be set at once: training
// comes before versus, so it shows even while reviewingVersus is still true. The address, code,
// connecting and discovery steps are reached only while joining, and a focused field comes before
// an existing client. Moving a test changes which page wins.
phoneMultiplayerStepKind phoneMultiplayerPage::step() {
    const auto& st = lobbyTab.lobby().st;
    if (st.selectingDuetSuite) return phoneMultiplayerStepKind::suite;
    if (st.selectingVersusTraining) return phoneMultiplayerStepKind::training;
    if (st.reviewingVersus) return phoneMultiplayerStepKind::versus;
    if (st.selectingDuetActivity) return phoneMultiplayerStepKind::activity;
    if (st.selectingIP) return phoneMultiplayerStepKind::network;
    if (st.hosting) return phoneMultiplayerStepKind::hosting;
    if (!st.joining) return phoneMultiplayerStepKind::landing;
    if (st.inputFocus && st.enteringJoinCode) return phoneMultiplayerStepKind::code;
    if (st.inputFocus) return phoneMultiplayerStepKind::address;
    if (st.mpClient) return phoneMultiplayerStepKind::connecting;
    return phoneMultiplayerStepKind::discovery;
}

// The enum's value is the array index, so the names have to stay in the order of
// phoneMultiplayerStepKind and grow with it.
std::string_view phoneMultiplayerStepName(phoneMultiplayerStepKind k) {
    static constexpr std::string_view names[] = {"suite",   "training", "versus",  "activity",   "network",  "hosting",
                                                 "landing", "code",     "address", "connecting", "discovery"};
    return names[size_t(k)];
}


// Lists the kits the current suite has unlocked at the profile's rank. A failed snapshot gives one
// row with the error, and a snapshot without co-op data gives a page with no rows. Both use the
// plain kit id as their page name, while the full list also has the suite in its name.
std::pair<phonePageSpec, std::string> phoneMultiplayerPage::kitSpec(hubServices& hub, duetKit kit) {
    auto& st = lobbyTab.lobby().st;
    SaveManager* saveManager = hub.save();
    const bool aria = kit == duetKit::aria;
    const std::string_view kitName = aria ? "aria" : "towers";
    phonePageSpec s;
    s.Back = true, s.Focused = true;
    s.Title = aria ? "CHOOSE ARIA KIT" : "CHOOSE TOWER KIT", s.Color = aria ? magentaC : cyanC;
    s.Subtitle = "Review the complete kit, then tap to equip it for this co-op session.";
    const std::string plainKey = phoneMultiplayerID(aria ? mpAct::kitARIA : mpAct::kitTowers);
    auto snap = lobbyTab.multiplayerProfileSnapshotForSuite(saveManager, st.localDuetSuite);
    if (!snap) {
        s.Rows.push_back(mpRow("", "KIT UNAVAILABLE", snap.error().Message()));
        return {std::move(s), plainKey};
    }
    if (!snap->Coop) return {std::move(s), plainKey};
    const int64_t rank = snap->Coop->Rank;
    // The count stays 0 when the unlock lookup fails, so the loop below adds no rows.
    size_t n = 0;
    if (aria) {
        if (auto c = data::CoopCommandUnlockedARIA(st.localDuetSuite, rank)) n = c->size();
    } else if (auto c = data::CoopCommandUnlockedTowers(st.localDuetSuite, rank)) {
        n = c->size();
    }
    // At least 1, because the stored cycle is taken modulo this number and there may be no
    // unlocked kit.
    const int m = std::max(1, int(n));
    const size_t i = duetSuiteIndex(st.localDuetSuite);
    const int cycle = aria ? st.duetARIACycle[i] : st.duetTowerCycle[i];
    const auto def = data::GetCoopCommandDef(st.localDuetSuite);
    std::vector<std::string> seen;
    for (int j = 0; j < int(n); ++j) {
        // Only the kit being chosen varies with j; the other keeps its equipped cycle, so each
        // summary shows what equipping that entry would give alongside the current other half.
        auto p = duetProfileSnapshotFromSourceWithSelection(def ? std::string_view(def->HeroID) : std::string_view(),
                                                            duetCommandSource(saveManager), st.localDuetSuite,
                                                            aria ? st.duetTowerCycle[i] : j,
                                                            aria ? j : st.duetARIACycle[i]);
        if (!p) continue;
        auto summary = duetSuiteSummary(*p);
        if (!summary) continue;
        std::string text = aria ? summary->aria : summary->towers;
        // Different cycles can read the same, and only the first of them gets a row. The id keeps
        // the cycle number, not the row's position: if 0 and 1 read alike, the second row is
        // "mp:equip:2".
        if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
        seen.push_back(text);
        auto r = mpRow(phoneMultiplayerID(mpAct::equip, std::to_string(j)), std::move(text), "");
        r.Meta = "Available kit", r.Action = "EQUIP THIS KIT";
        // The stored cycle may be larger than the number of kits and wraps around: cycle 4 with
        // three kits marks entry 1.
        r.Selected = j == cycle % m;
        s.Rows.push_back(std::move(r));
    }
    return {std::move(s), "mp:kit:" + st.localDuetSuite + ":" + std::string(kitName)};
}

std::pair<phonePageSpec, std::string> phoneMultiplayerPage::build(hubServices& hub) {
    auto& L = lobbyTab.lobby();
    auto& st = L.st;
    SaveManager* saveManager = hub.save();
    using Step = phoneMultiplayerStepKind;
    const Step step = this->step();
    const bool versusOK = L.versusAvailable();
    // The kit list is a layer over the suite step rather than a step of its own, so kitShown
    // changes the page only while that step is active.
    if (step == Step::suite && kitShown != duetKit::none) return kitSpec(hub, kitShown);
    phonePageSpec s;
    s.Title = "MULTIPLAYER", s.Color = cyanC, s.Back = true, s.Focused = step != Step::landing;
    if (step == Step::landing) {
        s.Subtitle = "Cooperate over your local network, or compete in isolated arenas.";
        auto host = mpRow(phoneMultiplayerID(mpAct::hostDuet), "RAZU VOZEDAVE",
                          "Host a co-op story operation. Choose your Command Suite and review its kit before opening "
                          "the room.",
                          cyanC);
        host.Action = "HOST CO-OP";
        // When the compatibility check fails the row stays visible but disabled, and its meta line
        // gives the cause.
        auto vs = mpRow(phoneMultiplayerID(mpAct::versus), "MIRROR WARDE",
                        "Compete over LAN or train against a bot. Both arenas use the same rules with no profile stat "
                        "advantage.",
                        orangeC, versusOK);
        vs.Action = "VERSUS";
        if (!versusOK) vs.Meta = "Versus is unavailable because the multiplayer compatibility check failed";
        auto join = mpRow(phoneMultiplayerID(mpAct::join), "JOIN A SESSION",
                          "Find a nearby host or enter their address and six-digit join code.");
        join.Action = "JOIN LAN";
        s.Rows.push_back(std::move(host)), s.Rows.push_back(std::move(vs)), s.Rows.push_back(std::move(join));
    } else if (step == Step::suite) {
        s.Title = "COMMAND SUITE";
        s.Subtitle = std::string(st.duetSuiteSeat == 1 ? "GUEST" : "HOST") +
                     " • Choose a suite, then review your equipped towers and ARIA.";
        // The equipment rows of the chosen suite are collected while looping and added afterwards,
        // so they follow both suite rows instead of splitting them.
        std::vector<phonePageRow> aside;
        for (duetSuite kind : {duetSuite::overture, duetSuite::adagio}) {
            const std::string_view suite = duetSuiteID(kind);
            const std::string id(suite);
            auto snap = lobbyTab.multiplayerProfileSnapshotForSuite(saveManager, id);
            // The summary stays empty if either the snapshot or its summary fails. The suite then
            // gets a row without an id, so it can be seen but not chosen.
            std::optional<duetSummary> summary;
            if (snap)
                if (auto d = duetSuiteSummary(*snap)) summary = std::move(*d);
            if (!summary) {
                const auto def = data::GetCoopCommandDef(id);
                s.Rows.push_back(mpRow("", def ? def->Name : id, "This suite's profile is unavailable.", orangeC));
                continue;
            }
            auto r = mpRow(phoneMultiplayerID(mpAct::suite, id), summary->title, summary->body);
            r.Meta = summary->meta, r.Selected = id == st.localDuetSuite;
            s.Rows.push_back(std::move(r));
            if (id != st.localDuetSuite) continue;
            auto towers = mpRow(phoneMultiplayerID(mpAct::kitTowers), "EQUIPPED TOWERS", summary->towers);
            towers.Action = "CHANGE TOWERS";
            auto ariaRow = mpRow(phoneMultiplayerID(mpAct::kitARIA), "EQUIPPED ARIA", summary->aria, magentaC);
            ariaRow.Action = "CHANGE ARIA";
            aside.push_back(std::move(towers)), aside.push_back(std::move(ariaRow));
            if (!summary->variation.empty()) aside.push_back(mpRow("", "VARIATION", summary->variation));
        }
        for (auto& r : aside) s.Rows.push_back(std::move(r));
        // Continuing needs a profile snapshot for the chosen suite, which is asked for again here
        // because the loop's result belongs to whichever suite came last.
        s.Actions.push_back({phoneMultiplayerID(mpAct::suiteContinue), "LOCK SUITE & CONTINUE", cyanC,
                             bool(lobbyTab.multiplayerProfileSnapshotForSuite(saveManager, st.localDuetSuite)), false});
    } else if (step == Step::training) {
        s.Title = "VERSUS TRAINING", s.Subtitle = "Choose a bot opponent. No LAN connection is required.";
        // An unset or out-of-range choice marks bot 2 on the page; the lobby's own value is left
        // as it is.
        const int chosen = st.selectedVersusBot == 0 || st.selectedVersusBot > 5 ? 2 : st.selectedVersusBot;
        for (int n = 1; n <= 5; ++n) {
            auto r = mpRow(phoneMultiplayerID(mpAct::bot, std::to_string(n)), phoneMultiplayerUpper(phoneMultiplayerBotName(n)), versusBotTrainingDescription(uint8_t(n)),
                           orangeC);
            r.Selected = n == chosen;
            s.Rows.push_back(std::move(r));
        }
        s.Actions.push_back({phoneMultiplayerID(mpAct::trainingStart), "START TRAINING", orangeC, versusOK, false});
    } else if (step == Step::versus) {
        s.Title = "MIRROR WARDE", s.Subtitle = "Compete over LAN or train against a bot.";
        s.Rows.push_back(mpRow("", "MATCH RULES",
                               "Two isolated arenas. First core zizidu loses; a zizidu on the same tick is a draw.\n450 "
                               "starting credits • 20 core • 20-second build • 8-second intermissions.\n15 "
                               "authored waves, then sudden death."));
        const auto rules = versus::DefaultProductionVersusRules();
        auto equal = mpRow("", "EQUAL START",
                           "Symmetric tower modes and ultimates, with Signal commands. Profile stats do not grant a "
                           "combat advantage.");
        equal.Meta = fmt::format("Rules version {} • {} Hz", rules.Version, rules.TickRate);
        s.Rows.push_back(std::move(equal));
        s.Rows.push_back(mpRow("", "CORE SET", versusRosterLabel()));
        // The cast gives null both for a missing save and for one that keeps no versus career, and
        // the career rows are then left out.
        if (auto* career = dynamic_cast<versusCareerProgressSource*>(saveManager)) {
            const auto p = career->GetVersusCareerProgress();
            // No experience yet counts as rank 1, without asking the rank table. The reward row
            // looks one rank ahead and is dropped when that rank has no unlock.
            const int rank = p.XP <= 0 ? 1 : versus::VersusCareerRankFromXP(p.XP);
            s.Rows.push_back(mpRow("", "MIRROR CAREER", fmt::format("Rank {} • {} XP • {} matches", rank, p.XP,
                                                                    p.Matches),
                                   magentaC));
            if (const auto next = versus::VersusCareerUnlockForRank(rank + 1))
                s.Rows.push_back(
                    mpRow("", "NEXT PRESENTATION REWARD", fmt::format("Rank {}: {}", next->Rank, next->Name)));
        }
        s.Actions.push_back({phoneMultiplayerID(mpAct::versusLAN), "HOST LAN MATCH", cyanC, versusOK, false});
        s.Actions.push_back({phoneMultiplayerID(mpAct::versusTraining), "TRAIN AGAINST BOT", orangeC, versusOK, false});
    } else if (step == Step::activity) {
        s.Title = "CO-OP ACTIVITY", s.Subtitle = "Choose an activity and difficulty, then open the room.";
        auto* src = duetCampaignSource(saveManager);
        // Follows the selected activity only, so the host button is disabled when that activity is
        // unavailable, or when the selection matches none of the three.
        bool hostable = false;
        for (int a = 0; a < 3; ++a) {
            const auto& def = duetActivities[size_t(a)];
            const auto avail = duetActivityAvailability(a, st, src);
            auto r = mpRow(phoneMultiplayerID(mpAct::activity, std::to_string(a)), std::string(def.title), std::string(def.description),
                           {}, avail.available);
            r.Meta = a == 1 && avail.available ? "Replay one of your cleared operations." : avail.label;
            r.Selected = a == st.selectedDuetActivity;
            if (a == st.selectedDuetActivity) hostable = avail.available;
            s.Rows.push_back(std::move(r));
        }
        if (st.selectedDuetActivity == 1) {
            const auto cleared = clearedAuthoredCoopOperations(src);
            // A replay choice that is not among the cleared operations falls back to the last one
            // listed: with 1, 2 and 4 cleared and 3 selected, operation 4 is marked. With none
            // cleared there are no rows, and 0 is just a filler.
            const int64_t shown = std::find(cleared.begin(), cleared.end(), st.selectedReplayOp) != cleared.end()
                                      ? st.selectedReplayOp
                                      : cleared.empty() ? 0
                                                        : cleared.back();
            for (int64_t op : cleared) {
                auto r = mpRow(phoneMultiplayerID(mpAct::operation, std::to_string(op)), duetOperationLabel("OPERATION", op), "");
                r.Selected = op == shown;
                s.Rows.push_back(std::move(r));
            }
        }
        // As with the bots, 0 or a value above 4 marks entry 2 without writing to the lobby.
        const int difficulty =
            st.selectedDuetDifficulty == 0 || st.selectedDuetDifficulty > 4 ? 2 : st.selectedDuetDifficulty;
        for (int n = 1; n <= 4; ++n) {
            auto r = mpRow(phoneMultiplayerID(mpAct::difficulty, std::to_string(n)), phoneMultiplayerUpper(duetDifficultyName(uint8_t(n))), "");
            r.Meta = "Co-op difficulty", r.Selected = n == difficulty;
            s.Rows.push_back(std::move(r));
        }
        s.Actions.push_back({phoneMultiplayerID(mpAct::activityHost), "HOST SELECTED ACTIVITY", cyanC, hostable, false});
    } else if (step == Step::network) {
        s.Title = "SELECT NETWORK", s.Subtitle = "Choose the network your other player is connected to.";
        // The id is the position in availableIPs, so it has a meaning only as long as that list
        // stands; activate checks the range before using it.
        for (size_t i = 0; i < st.availableIPs.size(); ++i) {
            auto r = mpRow(phoneMultiplayerID(mpAct::network, std::to_string(i)), st.availableIPs[i], "");
            r.Action = "USE NETWORK";
            s.Rows.push_back(std::move(r));
        }
    } else if (step == Step::hosting) {
        s.Title = "ROOM OPEN",
        s.Subtitle = "Waiting for another player. The game starts after their profile is accepted.";
        s.Rows.push_back(mpRow("", st.selectedMatchKind == 1 ? "Versus • Mirror Warde" : "Co-op • " + st.selectedMapName,
                               "Share your join code with the other player on your local network."));
        // The code and port are read only once a server exists; until then the page shows just the
        // waiting text and the close button.
        if (st.mpServer) {
            auto code = mpRow("", "JOIN CODE", L.joinCode(), cyanC);
            code.Meta = fmt::format("Host: {}:{}", st.hostBindIP, L.serverPort());
            s.Rows.push_back(std::move(code));
        }
        s.Actions.push_back({phoneMultiplayerID(mpAct::cancel), "CLOSE ROOM", whiteC, true, false});
    } else if (step == Step::address || step == Step::code) {
        const bool code = step == Step::code;
        s.Title = code ? "JOIN CODE" : "HOST ADDRESS";
        if (code) s.Subtitle = "Enter the host's six-digit join code.";
        const std::string& field = code ? st.joinCodeInput : st.addrInput;
        // An empty field shows its hint in the value's place; the hint is never stored, so the
        // buttons below test the field itself.
        s.Rows.push_back(mpRow("", "", field.empty() ? (code ? "Enter six digits" : "192.168.x.x:port") : field, cyanC));
        // The keypad row is disabled on purpose: a tap on it must not come back as a page action,
        // because update has to find out which key was hit.
        auto pad = mpRow(std::string(keypadRowID), "", "", {}, false);
        // Two rows of keys at least the touch size, with their gap.
        const double u = keypadUnit();
        // Preview heights are given in units, so the pixel height of two rows and one gap is
        // divided by the unit. With a unit of 1 and a touch size of 44 or less this is 94, and the
        // minimum of 104 applies; a touch size of 60 gives 126.
        pad.PreviewHeight = std::max(104.0, (2 * std::max(44 * u, minTouch()) + 6 * u) / u);
        // The drawer keeps this page and the hub by reference inside the cached spec, so both have
        // to stay in place for as long as that spec can be drawn.
        pad.DrawPreview = [this, &hub](drovik::Image* dst, double x, double y, double w, double h) {
            drawKeypad(dst, hub, x, y, w, h);
        };
        s.Rows.push_back(std::move(pad));
        if (code) s.Rows.push_back(mpRow("", "HOST", st.joinAddr));
        // A join code has to be exactly six characters and needs an address to go with it. An
        // address only has to be non-empty here; submitJoinInput takes it from there.
        s.Actions.push_back({phoneMultiplayerID(mpAct::submit), code ? "CONNECT" : "NEXT", greenC,
                             code ? !st.joinAddr.empty() && st.joinCodeInput.size() == 6 : !st.addrInput.empty(),
                             false});
        s.Actions.push_back({phoneMultiplayerID(mpAct::backspace), "BACKSPACE", whiteC, !field.empty(), false});
    } else if (step == Step::connecting) {
        s.Title = "CONNECTING", s.Subtitle = "Waiting for the host to accept the connection and start the match.";
        s.Rows.push_back(mpRow("", "HOST", st.joinAddr));
        s.Actions.push_back({phoneMultiplayerID(mpAct::cancel), "CANCEL CONNECTION", whiteC, true, false});
    } else {
        s.Title = "JOIN LAN", s.Subtitle = "Select a host, then enter their join code.";
        // The lobby's list: sorted by address and capped, as the desktop shows
        // it; the discoverer's own order changes between frames and would move
        // a row from under the player's tap.
        const auto hosts = st.discoverer ? L.hosts() : std::vector<multiplayer::DiscoveredHost>{};
        if (hosts.empty())
            s.Rows.push_back(mpRow("", "SEARCHING FOR HOSTS",
                                   "No rooms found yet. Keep both devices on the same network, or enter the host "
                                   "address below."));
        for (const auto& h : hosts) {
            // The host's address is the id, not its place in the list, so a tap still finds the
            // right host when others appear or vanish. Versus rooms are disabled when this side's
            // compatibility check failed; other rooms stay open.
            auto r = mpRow(phoneMultiplayerID(mpAct::host, h.Addr), h.HostName, h.MapName, {}, h.MapMode != "versus" || versusOK);
            r.Meta = h.MapMode + " • " + h.Addr, r.Action = "JOIN";
            s.Rows.push_back(std::move(r));
        }
        s.Actions.push_back({phoneMultiplayerID(mpAct::manual), "ENTER ADDRESS", cyanC, true, false});
    }
    // The two entry steps leave the status row out, although activate and the lobby use the status
    // for prompts there.
    if (!st.status.empty() && step != Step::address && step != Step::code)
        s.Rows.push_back(mpRow("", "STATUS", st.status, cyanC));
    // The step's name becomes the page's name, so each step is a page of its own to the hub.
    return {std::move(s), "mp:" + std::string(phoneMultiplayerStepName(step))};
}

// Returns pointers into slot, which stay good until the page is described again. A value that
// build reads and that can change without a new revision needs a place both in the comparison here
// and in the key below; in only one of them, the page would go stale or be copied and compared for
// nothing.
phoneMultiplayerPage::described phoneMultiplayerPage::spec(hubServices& hub) {
    auto& L = lobbyTab.lobby();
    const auto& st = L.st;
    // An idle frame compares the lobby with the cached key in place: a key
    // built every frame would copy its texts.
    const auto& k = slot.key;
    const std::optional<uint64_t> revision = hub.phonePageRevision();
    // Without a revision nothing is reused and the page is built on each call. The network list is
    // compared by its storage and length, and the found hosts by the discoverer's revision, so
    // neither list is walked. An address rewritten in place would therefore not be noticed.
    if (slot.valid && revision && slot.revision == *revision && k.step == step() && k.kit == kitShown && k.addressInput == st.addrInput &&
        k.codeInput == st.joinCodeInput && k.joinAddress == st.joinAddr && k.status == st.status &&
        k.bindAddress == st.hostBindIP && k.mapName == st.selectedMapName && k.suite == st.localDuetSuite &&
        k.seat == st.duetSuiteSeat && k.activity == st.selectedDuetActivity &&
        k.difficulty == st.selectedDuetDifficulty && k.replay == st.selectedReplayOp && k.bot == st.selectedVersusBot &&
        k.kind == st.selectedMatchKind && k.towers == st.duetTowerCycle && k.aria == st.duetARIACycle &&
        k.addresses == (st.availableIPs.empty() ? nullptr : st.availableIPs.data()) &&
        k.addressCount == st.availableIPs.size() && k.server == st.mpServer.get() &&
        k.discoverer == st.discoverer.get() &&
        k.hostRevision == (st.discoverer ? st.discoverer->HostsRevision() : 0) && k.versus == L.versusAvailable())
        return {&slot.spec, &slot.page};
    phoneMultiplayerKey key;
    key.step = step(), key.kit = kitShown;
    key.addressInput = st.addrInput, key.codeInput = st.joinCodeInput, key.joinAddress = st.joinAddr;
    key.status = st.status, key.bindAddress = st.hostBindIP, key.mapName = st.selectedMapName;
    key.suite = st.localDuetSuite;
    key.seat = st.duetSuiteSeat, key.activity = st.selectedDuetActivity, key.difficulty = st.selectedDuetDifficulty;
    key.replay = st.selectedReplayOp, key.bot = st.selectedVersusBot, key.kind = st.selectedMatchKind;
    key.towers = st.duetTowerCycle, key.aria = st.duetARIACycle;
    key.addresses = st.availableIPs.empty() ? nullptr : st.availableIPs.data();
    key.addressCount = st.availableIPs.size();
    key.server = st.mpServer.get(), key.discoverer = st.discoverer.get();
    key.hostRevision = st.discoverer ? st.discoverer->HostsRevision() : 0;
    key.versus = L.versusAvailable();
    // Reached after a mismatch above or without a revision; cachedPhonePage then builds and stores
    // the page together with the key it was built for.
    return cachedPhonePage(slot, revision, key, [&] { return build(hub); });
}

// Checks the id against the page as it stands now, then carries it out. An id from an earlier
// step, or of a row disabled since, does nothing. The number kinds rely on this: equip, bot and
// difficulty have no range test of their own, because only numbers that build wrote can match a
// row.
void phoneMultiplayerPage::activate(hubServices& hub, std::string_view id) {
    const phoneMultiplayerCommand c = phoneMultiplayerCommandOf(id);
    {
        // Only what the page offers now: an enabled row or button, or back.
        const auto& spec = *this->spec(hub).first;
        bool offered = c.kind == mpAct::back && spec.Back;
        for (const auto& r : spec.Rows) offered = offered || (r.Enabled && r.ID == id);
        for (const auto& a : spec.Actions) offered = offered || (a.Enabled && a.ID == id);
        if (!offered) return;
    }
    auto& L = lobbyTab.lobby();
    auto& st = L.st;
    SaveManager* saveManager = hub.save();
    using Step = phoneMultiplayerStepKind;
    const Step step = this->step();
    switch (c.kind) {
    case mpAct::back:
        hub.claimCancel();
        // Back closes one layer at a time: an open kit list first, then the step beneath it. Steps
        // without a case of their own leave the lobby flow through cancelMultiplayer.
        if (kitShown != duetKit::none) {
            kitShown = duetKit::none;
        } else if (step == Step::code) {
            // Focus stays on the field, so clearing enteringJoinCode alone makes step give the
            // address page again. The address is copied back for editing, and the code is dropped
            // because it belonged to that host.
            st.enteringJoinCode = false, st.addrInput = st.joinAddr, st.joinCodeInput.clear();
            st.status = "Enter host address (IP:port)";
        } else if (step == Step::landing) {
            hub.phonePageBack();
        } else if (step == Step::training) {
            lobbyTab.backToVersusReview();
        } else {
            L.cancelMultiplayer();
        }
        break;
    case mpAct::join: lobbyTab.openDuetSeat(1); break;
    case mpAct::hostDuet: lobbyTab.openDuetSeat(0); break;
    case mpAct::versus:
        // The training flag has to be cleared as well, since step tests it before reviewingVersus.
        st.reviewingVersus = true, st.selectingVersusTraining = false, st.versusReviewFocus = 0, st.status.clear();
        break;
    case mpAct::versusLAN: lobbyTab.beginVersusHostFlow(); break;
    case mpAct::versusTraining: lobbyTab.openVersusTraining(); break;
    case mpAct::trainingStart: lobbyTab.startVersusTraining(hub); break;
    case mpAct::kitTowers: kitShown = duetKit::towers; break;
    case mpAct::kitARIA: kitShown = duetKit::aria; break;
    case mpAct::suiteContinue: lobbyTab.continueDuetSuiteSelection(saveManager); break;
    case mpAct::activityHost:
        // The chosen operation is written into the lobby before hosting starts, so the room opens
        // with it. The activity flag is cleared next, because step would otherwise go on showing
        // the activity page over the open room.
        configureSelectedDuetHostOperation(st, duetCampaignSource(saveManager));
        st.selectingDuetActivity = false;
        L.startHostingOnIP(st.hostBindIP);
        break;
    case mpAct::cancel: L.cancelMultiplayer(); break;
    case mpAct::manual:
        // The joining flag is left set from the discovery step, so focus without code entry leads
        // to the address page. The old address and match kind are cleared so that nothing from a
        // host picked earlier carries over.
        st.inputFocus = true, st.enteringJoinCode = false, st.joinAddr.clear(), st.joinMatchKind = 0;
        st.addrInput.clear(), st.status = "Enter host address (IP:port)";
        break;
    case mpAct::submit: L.submitJoinInput(); break;
    case mpAct::backspace: {
        // The same flag that update uses picks the field, so the button removes from the field the
        // keypad fills.
        std::string& field = st.enteringJoinCode ? st.joinCodeInput : st.addrInput;
        if (!field.empty()) field.pop_back();
        break;
    }
    case mpAct::suite:
        // The suite is a name, so it is read from rest, and only the two suites that the page
        // lists are accepted.
        if (const auto suite = duetSuiteOf(c.rest); suite == duetSuite::overture || suite == duetSuite::adagio)
            st.localDuetSuite = std::string(c.rest);
        break;
    case mpAct::equip: {
        if (!c.ok) return;
        // Cycles are kept per suite, so the index follows the current suite. Which kit is open
        // decides the target array, and kitShown may be reset only after both tests.
        const size_t i = duetSuiteIndex(st.localDuetSuite);
        if (kitShown == duetKit::aria) st.duetARIACycle[i] = c.index;
        if (kitShown == duetKit::towers) st.duetTowerCycle[i] = c.index;
        kitShown = duetKit::none;
        break;
    }
    case mpAct::activity:
        if (c.ok) st.selectedDuetActivity = uint8_t(c.index);
        break;
    case mpAct::operation:
        if (c.ok) st.selectedReplayOp = c.index;
        break;
    case mpAct::difficulty:
        if (c.ok) st.selectedDuetDifficulty = uint8_t(c.index);
        break;
    case mpAct::bot:
        if (c.ok) st.selectedVersusBot = uint8_t(c.index);
        break;
    case mpAct::network: {
        if (!c.ok || c.index < 0 || size_t(c.index) >= st.availableIPs.size()) return;
        // The entry is copied because the list is cleared before the address is used. Only the
        // part before the first space or tab is the address; an entry without either is taken
        // whole.
        const std::string entry = st.availableIPs[size_t(c.index)];
        const std::string ip = entry.substr(0, entry.find_first_of(" \t"));
        st.selectingIP = false;
        st.availableIPs.clear();
        L.completeHostNetworkSelection(ip);
        break;
    }
    case mpAct::host: {
        if (!st.discoverer) return;
        const std::string addr(c.rest);
        // The host is looked up again by address at the moment of the tap. If it has gone from the
        // list, nothing happens. The loop ends right after a pick, so it does not go on through
        // hosts once the lobby has moved to another step.
        for (const auto& h : L.hosts()) {
            if (h.Addr != addr) continue;
            L.pickDiscoveredHost(h);
            // The phone page words the step its own way.
            if (st.enteringJoinCode) st.status = "Enter the host's six-digit join code";
            return;
        }
        break;
    }
    case mpAct::none: break;
    }
}

void phoneMultiplayerPage::drawKeypad(drovik::Image* dst, hubServices& hub, double x, double y, double w, double h) {
    const bool code = lobbyTab.lobby().st.enteringJoinCode;
    const double s = keypadUnit();
    const auto keys = phoneMultiplayerKeyRects(x, y, w, h);
    for (size_t k = 0; k < 12; ++k) {
        // The dot and colon are drawn in white during code entry, matching update, which ignores
        // them there; in an address they are keys like the rest.
        const RGBA c = code && (k == 9 || k == 11) ? whiteC : cyanC;
        ui::SurfaceStyle style;
        // The key's colour is its accent: a face in it would hide the label.
        style.Accent = c, style.Elevation = ui::SurfaceRaised, style.AccentSide = ui::AccentBottom, style.Depth = 4;
        style.State = ui::StateIdle, style.Time = hub.clock();
        const auto f = ui::DrawSurface(dst, keys[k].X, keys[k].Y, keys[k].W, keys[k].H, style);
        // The label is centred in the face that DrawSurface returns, not in the key's full
        // rectangle, so it sits on the raised part.
        drawPhoneStageDetailCenteredText(dst, keypadKeys[k], c, {f.X, f.Y, f.W, f.H}, 18 * s);
    }
}

void phoneMultiplayerPage::update(hubServices& hub) {
    auto& L = lobbyTab.lobby();
    auto& st = L.st;
    // Typed text is taken before the page is described, so this frame already shows it and its
    // buttons follow the new length.
    if (st.inputFocus) lobbyTab.typeLobbyField(hub);
    auto [spec, page] = this->spec(hub);
    const auto [id, ran] = hub.runPhonePage(*page, *spec);
    // A page action ends the frame's work: it may have changed the step, and the layout in ran
    // belongs to the page before it.
    if (!id.empty()) return activate(hub, id);
    if (!st.inputFocus) return;
    const auto t = hub.overlayTap(nullptr);
    const PageRect& body = ran->Body;
    // Taps outside the scrolling body are dropped first, so one on the title or the buttons cannot
    // reach a key scrolled beneath them.
    if (!t.happened || body.W <= 0 || body.H <= 0 || t.x < body.X || t.y < body.Y || t.x >= body.X + body.W ||
        t.y >= body.Y + body.H)
        return;
    for (const auto& row : ran->Rows) {
        if (row.Spec.ID != keypadRowID) continue;
        const auto keys = phoneMultiplayerKeyRects(row.Preview.X, row.Preview.Y, row.Preview.W, row.Preview.H);
        for (size_t k = 0; k < 12; ++k) {
            const PageRect& r = keys[k];
            // A key counts only when it lies wholly inside the body, so one that is partly
            // scrolled out cannot be hit. The 0.01 allows for rounding where a key ends exactly on
            // the body's edge.
            const bool inside = r.W > 0 && r.H > 0 && r.X >= body.X - 0.01 && r.Y >= body.Y - 0.01 &&
                                r.X + r.W <= body.X + body.W + 0.01 && r.Y + r.H <= body.Y + body.H + 0.01;
            // The left and top edges belong to a key and the right and bottom ones do not, so a
            // point hits one key at most. A tap in a gap matches none and adds nothing.
            if (!inside || t.x < r.X || t.y < r.Y || t.x >= r.X + r.W || t.y >= r.Y + r.H) continue;
            const char c = keypadKeys[k][0];
            // An address takes all twelve characters up to lobbyAddrMax; a code takes digits only
            // and stops at six, the length that enables CONNECT. A full field ignores further
            // keys.
            if (!st.enteringJoinCode) {
                if (st.addrInput.size() < lobbyAddrMax) st.addrInput += c;
            } else if (c != '.' && c != ':' && st.joinCodeInput.size() < 6) {
                st.joinCodeInput += c;
            }
            return;
        }
    }
}

// Asks for the spec again rather than keeping update's, so a change made by an action in between
// is already drawn; with nothing changed and a revision at hand, this returns the cached page.
void phoneMultiplayerPage::draw(drovik::Image* dst, hubServices& hub) {
    auto [spec, page] = this->spec(hub);
    hub.drawPhonePage(dst, *page, *spec);
}

}  // namespace hw::stageselect
