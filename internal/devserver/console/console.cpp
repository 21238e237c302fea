/*
 * Runs an in-game command panel and a mode for dragging towers with the mouse. Update sends the
 * keys of one frame to the toggle, edit mode or the line editor; a submitted line goes to exec,
 * which calls the host and reports through Log. Draw only reads the state those calls leave
 * behind. The edit command turns open off and editMode on, and Update sets open again when the
 * mode ends. output holds the newest line at index 0 and scroll counts from there, so code that
 * touches either must keep that order.
 */
#include "internal/devserver/console/console.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "internal/core/format.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"

namespace hw::devconsole {

namespace {

constexpr size_t maxLines = 256;

class engineInput final : public Input {
public:
    bool KeyJustPressed(int key) override { return drovik::inputstate::Get().IsKeyJustPressed(key); }
    bool MouseJustPressed(int b) override { return drovik::inputstate::Get().IsMouseButtonJustPressed(b); }
    bool MousePressed(int b) override { return drovik::inputstate::Get().IsMouseButtonPressed(b); }
    void AppendChars(std::vector<char32_t>& out) override { drovik::inputstate::Get().AppendInputChars(out); }
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

// A decimal integer at the start of the text (optional sign, then digits);
// what follows the digits is ignored.
std::optional<int64_t> leadingInt(const std::string& s) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    size_t start = i;
    uint64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(s[i] - '0');
        if (v > 9223372036854775807ull) return std::nullopt;
    }
    if (i == start) return std::nullopt;
    return neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// Writes one code point as one to four UTF-8 bytes: a lead byte that tells the length, then six
// bits in each following byte. U+20AC takes the third branch and becomes E2 82 AC.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Removes one whole code point: bytes of the form 10xxxxxx are popped until the lead byte goes
// too. On E2 82 AC that takes three pops, on a plain letter one.
void popUTF8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) return;
    }
}

std::string absolutePath(const std::string& p) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    return ec ? p : abs.string();
}

// Kept by hand beside the chain of commands in exec, so a new command needs an entry in both.
// Aliases such as del, rm and quit work without being listed.
const char* const helpLines[] = {
    "commands:",
    "  edit           pause game + collapse console (drag = move, right-click = delete)",
    "  restart        re-init the active showcase / tutorial",
    "  save           write current tower positions to override file",
    "  list           print every placed tower's position",
    "  delete <idx>   remove the tower at the given index (from `list`)",
    "  tutorials      list every launchable tutorial / showcase",
    "  tutorial       launch ModeTutorial (level 1)",
    "  hero_showcase  launch ModeHeroShowcase",
    "  showcase <id>  launch tower showcase (e.g. 'showcase tower_pulse')",
    "  challenges     list tutorial-challenge IDs",
    "  challenge <id> launch a tutorial challenge",
    "  endless [n]    launch endless on level 1 starting at wave n (default 200) — perf test, no save",
    "  rogues         list rogue-mode test scenarios",
    "  rogue <id> [a] launch rogue scenario; optional archetype: overture/adagio/staccato/crescendo/cacophony",
    "  clear          clear console output",
    "  close / esc    close console",
    "  PgUp / PgDn    scroll output",
};

constexpr ui::RGBA amber{255, 190, 60, 255}, cyan{0, 255, 255, 255};

}  // namespace

Input& EngineInput() {
    static engineInput in;
    return in;
}

// A given Input is held by pointer and read on each Update, so it must outlive those calls; null
// selects the shared engine one.
Console::Console(Input* in) : in(in != nullptr ? in : &EngineInput()) { runeBuf.reserve(64); }

// Inserting at the front keeps the newest line at index 0, so the resize drops the oldest. A
// running ExecCapture gets its copy before the move empties line, and in the order logged.
void Console::Log(std::string line) {
    if (capture != nullptr) capture->push_back(line);
    output.insert(output.begin(), std::move(line));
    if (output.size() > maxLines) output.resize(maxLines);
}

void Console::closePanel() {
    open = false;
    input.clear();
}

// Returns true while the panel or edit mode takes part in the frame. The toggle key reports the
// new state at once, but a panel closed by Escape or by a command still returns true for that
// call.
bool Console::Update(Host* host, double dt) {
    if (in->KeyJustPressed(drovik::KeyBackquote)) {
        if (editMode) {
            exitEditMode(host);
            closePanel();
            scroll = 0;
            return false;
        }
        open = !open;
        input.clear();
        scroll = 0;
        if (open && output.empty()) Log("dev console — ` to toggle, type 'help' for commands");
        return open;
    }
    if (editMode) {
        blink += dt;
        if (in->KeyJustPressed(drovik::KeyEscape)) {
            exitEditMode(host);
            open = true;
            return true;
        }
        // Escape and Enter are tested before anything that could switch edit mode on, so the Enter
        // that submits 'edit' is not also taken as save and exit in the same call.
        if (in->KeyJustPressed(drovik::KeyEnter)) {
            saveAndExitEditMode(host);
            open = true;
            return true;
        }
        dragHandling(host);
        return true;
    }
    if (!open) return false;
    blink += dt;
    lineEditor(host);
    // Comes after lineEditor, so an edit command run just above already counts here. Dragging with
    // the left button works with the panel open too.
    dragHandling(host);
    return true;
}

// Acts on at most one key per call, in the order below; typed text is read only when none of them
// acted.
void Console::lineEditor(Host* host) {
    if (in->KeyJustPressed(drovik::KeyEscape)) {
        closePanel();
        return;
    }
    if (in->KeyJustPressed(drovik::KeyEnter)) {
        // The line is copied and input emptied before exec, which may close the panel; scroll goes
        // to 0 so that the reply is in view.
        std::string line = trim(input);
        input.clear();
        scroll = 0;
        if (!line.empty()) exec(host, line);
        return;
    }
    if (in->KeyJustPressed(drovik::KeyBackspace) && !input.empty()) {
        popUTF8(input);
        return;
    }
    if (in->KeyJustPressed(drovik::KeyPageUp)) {
        // Signed arithmetic matters when output is empty: size - 1 is then -1 and the outer max
        // returns 0. With 10 lines, two presses go 0, 8, 9, so the oldest line can be reached but
        // not passed.
        scroll = std::max<int64_t>(0, std::min<int64_t>(scroll + 8, static_cast<int64_t>(output.size()) - 1));
        return;
    }
    if (in->KeyJustPressed(drovik::KeyPageDown)) {
        scroll = std::max<int64_t>(0, scroll - 8);
        return;
    }
    runeBuf.clear();
    in->AppendChars(runeBuf);
    for (char32_t c : runeBuf)
        if (c != U'`' && c != U'~') appendUTF8(input, c);
}

// A small state machine: a left press on a tower starts a drag, later calls move the tower, and
// the release ends it. Deleting by right-click needs edit mode and no drag under way.
void Console::dragHandling(Host* host) {
    if (host == nullptr) return;
    auto [cx, cy] = host->CursorPos();
    if (editMode && !dragActive && in->MouseJustPressed(drovik::MouseButtonRight)) {
        auto hit = host->HitTestTower(cx, cy);
        if (hit.Hit) {
            // The label is read before DeleteTower, while the handle still refers to a tower.
            std::string label = host->TowerLabelFor(hit.Handle);
            if (host->DeleteTower(hit.Handle)) Log("deleted " + label);
        }
        return;
    }
    if (!dragActive && in->MouseJustPressed(drovik::MouseButtonLeft)) {
        auto hit = host->HitTestTower(cx, cy);
        if (hit.Hit) {
            dragActive = true;
            dragHandle = hit.Handle;
            dragLabel = host->TowerLabelFor(hit.Handle);
            dragOriginX = hit.X, dragOriginY = hit.Y;
            // Keeps the tower from jumping to the cursor: grabbing a tower at (100,50) with the
            // cursor at (105,52) stores (-5,-2), and moving the cursor to (200,80) then puts the
            // tower at (195,78).
            dragOffsetX = hit.X - cx, dragOffsetY = hit.Y - cy;
        }
        return;
    }
    if (!dragActive) return;
    double nx = cx + dragOffsetX, ny = cy + dragOffsetY;
    // Runs on the release call too, so the end position in the log is the last one given to the
    // host.
    host->SetTowerPos(dragHandle, nx, ny);
    if (in->MousePressed(drovik::MouseButtonLeft)) return;
    Log(Sprintf("moved %s: (%.1f,%.1f) → (%.1f,%.1f)", dragLabel, dragOriginX, dragOriginY, nx, ny));
    dragActive = false;
    dragHandle = 0;
    dragLabel.clear();
}

// Leaves open alone: Update sets it afterwards, to false for the toggle key and to true for Escape
// and Enter. A second call does nothing, so the message is logged once.
void Console::exitEditMode(Host* host) {
    if (!editMode) return;
    if (host != nullptr) host->SetEditMode(false);
    editMode = false;
    dragActive = false;
    Log("edit mode off — game resumed");
}

void Console::saveAndExitEditMode(Host* host) {
    if (host != nullptr) {
        auto saved = host->SaveCurrentLayout();
        if (saved.Err) Log("save failed: " + saved.Err->Message());
        else Log("saved to: " + absolutePath(saved.Path));
    }
    exitEditMode(host);
}

// Runs a line with its full effects and returns what it logged, oldest first, the reverse of
// output. capture points at a local vector, so it must be null again before the return.
std::vector<std::string> Console::ExecCapture(Host* host, const std::string& line) {
    std::vector<std::string> lines;
    capture = &lines;
    exec(host, line);
    capture = nullptr;
    return lines;
}

void Console::entries(const char* header, const std::vector<TutorialEntry>& list) {
    Log(Sprintf(header, static_cast<int64_t>(list.size())));
    for (const auto& e : list) {
        std::string s = "  " + e.ID;
        if (!e.Label.empty()) s += " — " + e.Label;
        if (!e.Description.empty()) s += "  (" + e.Description + ")";
        Log(std::move(s));
    }
}

// The first word picks the command and must match in case; commands that need a host log a message
// when there is none. Words beyond those a command reads are ignored.
void Console::exec(Host* host, const std::string& line) {
    auto w = words(line);
    if (w.empty()) return;
    const std::string& cmd = w[0];
    std::string arg = w.size() > 1 ? w[1] : std::string{};
    // Closes the panel only on success, so that a failure message stays in view.
    auto launched = [&](const Result<void>& r, std::string ok) {
        if (!r) {
            Log("launch failed: " + r.error().Message());
            return;
        }
        Log(std::move(ok));
        closePanel();
    };
    // A cast from null gives null, so the single test in the rogue commands covers both a missing
    // host and one without these scenarios.
    auto* rogue = dynamic_cast<RogueScenarioHost*>(host);

    if (cmd == "help" || cmd == "?") {
        for (const char* l : helpLines) Log(l);
    } else if (cmd == "edit") {
        if (host == nullptr) return Log("edit unavailable: no active scene host");
        if (host->LayoutKey().empty()) return Log("edit unavailable: launch a tutorial / showcase first");
        host->SetEditMode(true);
        open = false;
        editMode = true;
        input.clear();
        Log("edit mode on — game paused, drag towers; Enter saves, Esc exits, ` closes");
    } else if (cmd == "restart") {
        if (host == nullptr) return Log("restart unavailable: no active scene host");
        if (auto r = host->Restart(); !r) return Log("restart failed: " + r.error().Message());
        Log("restarted active showcase / tutorial");
        closePanel();
    } else if (cmd == "save") {
        if (host == nullptr) return Log("save unavailable: no active scene host");
        auto saved = host->SaveCurrentLayout();
        if (saved.Err) {
            if (!saved.Path.empty()) return Log("save failed (" + saved.Path + "): " + saved.Err->Message());
            return Log("save failed: " + saved.Err->Message());
        }
        // The search uses a copy with forward slashes so that a Windows path matches as well; the
        // log shows the path with its own separators.
        std::string path = absolutePath(saved.Path), slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        if (slashed.find("internal/scenes/gameplay/showcase_overrides.json") != std::string::npos) {
            Log("saved (will ship via the asset embedding of the next build): " + path);
        } else {
            Log("saved to runtime fallback (won't ship): " + path);
            Log("  build the game from the repo root to bake this in");
        }
    } else if (cmd == "list") {
        if (host == nullptr) return Log("list unavailable: no active scene host");
        auto towers = host->EnumerateTowers();
        if (towers.empty()) return Log("no towers placed (or active scene has no towers)");
        for (const auto& t : towers) Log(Sprintf("  [%d] %s @ (%.1f,%.1f)", t.Index, t.ID, t.X, t.Y));
    } else if (cmd == "delete" || cmd == "del" || cmd == "rm") {
        if (host == nullptr) return Log("delete unavailable: no active scene host");
        if (w.size() < 2) return Log("usage: delete <index>  (run 'list' for indices)");
        auto i = leadingInt(arg);
        if (!i) return Log("delete: bad index '" + arg + "'");
        if (host->DeleteTowerAtIndex(*i)) Log(Sprintf("deleted tower [%d]", *i));
        else Log(Sprintf("no tower at index %d", *i));
    } else if (cmd == "tutorials") {
        if (host == nullptr) return Log("tutorials unavailable: no host");
        entries("launchable tutorials (%d):", host->AvailableTutorials());
    } else if (cmd == "tutorial") {
        if (host == nullptr) return Log("tutorial unavailable: no host");
        launched(host->LaunchTutorial(), "launching ModeTutorial @ level 1");
    } else if (cmd == "hero_showcase" || cmd == "hero" || cmd == "heroes") {
        if (host == nullptr) return Log("hero_showcase unavailable: no host");
        launched(host->LaunchHeroShowcase(), "launching ModeHeroShowcase");
    } else if (cmd == "showcase") {
        if (host == nullptr) return Log("showcase unavailable: no host");
        if (w.size() < 2) return Log("usage: showcase <tower_id>  (run 'tutorials' for IDs)");
        launched(host->LaunchTowerShowcase(arg), "launching showcase: " + arg);
    } else if (cmd == "challenges") {
        if (host == nullptr) return Log("challenges unavailable: no host");
        entries("tutorial challenges (%d):", host->AvailableChallenges());
    } else if (cmd == "challenge") {
        if (host == nullptr) return Log("challenge unavailable: no host");
        if (w.size() < 2) return Log("usage: challenge <id>  (run 'challenges' for IDs)");
        launched(host->LaunchChallenge(arg), "launching challenge: " + arg);
    } else if (cmd == "endless") {
        if (host == nullptr) return Log("endless unavailable: no host");
        int64_t wave = 200;
        if (w.size() >= 2) {
            // A missing number keeps 200; "0", "-5" and "x" are refused, while "25x" starts at
            // wave 25.
            auto n = leadingInt(arg);
            if (!n || *n < 1) return Log("endless: bad wave number '" + arg + "' (expected positive integer)");
            wave = *n;
        }
        launched(host->LaunchEndlessAtWave(wave), Sprintf("launching endless at wave %d (perf test, no save)", wave));
    } else if (cmd == "rogues" || cmd == "rogue_tests" || cmd == "rogue_scenarios") {
        if (rogue == nullptr) return Log("rogue scenarios unavailable: no rogue-capable host");
        entries("rogue scenarios (%d):", rogue->AvailableRogueScenarios());
    } else if (cmd == "rogue") {
        if (rogue == nullptr) return Log("rogue unavailable: no rogue-capable host");
        if (w.size() < 2) return Log("usage: rogue <scenario> [archetype]  (run 'rogues' for scenarios)");
        std::string arch = w.size() > 2 ? w[2] : std::string{};
        launched(rogue->LaunchRogueScenario(arg, arch),
                 arch.empty() ? "launching rogue " + arg : "launching rogue " + arg + " (" + arch + ")");
    } else if (cmd == "clear") {
        output.clear();
        // A scroll of 9 left over here would hide new output until more than nine lines had been
        // logged.
        scroll = 0;
    } else if (cmd == "close" || cmd == "quit" || cmd == "exit") {
        open = false;
    } else {
        Log("unknown command: " + cmd + " (try 'help')");
    }
}

void Console::Draw(drovik::Image* screen, double width, double height) {
    if (screen == nullptr) return;
    if (editMode) {
        double top = height - 48;
        shapes::DrawRect(screen, {24, 18, 6, 235}, 12, top, width - 24, 36);
        shapes::DrawRectOutline(screen, amber, 12, top, width - 24, 36, 2);
        std::string text = dragActive ? "DRAGGING " + dragLabel + " — release to drop"
                                      : "EDIT MODE — L-drag move • R-click delete • Enter save & exit • Esc discard • ` close";
        ui::DrawUITextSized(screen, text, 24, static_cast<int>(top + 10), 18, amber);
        return;
    }
    if (!open) return;
    double panelW = std::max(width - 24, 320.0);
    double lineH = ui::UIScalePercent() * 18 / 100.0 * 1.2;
    double margin = 8 + lineH;
    // Aims for half the screen height less the frame: at height 1080 and 100 percent scale, lineH
    // is 21.6 and margin 29.6, so 456.8 / 21.6 gives 21 lines. Short screens still get room for 6.
    auto capacity = static_cast<int64_t>((height / 2 - 2 * margin - 24) / lineH);
    capacity = std::max<int64_t>(capacity, 6);
    auto total = static_cast<int64_t>(output.size());
    int64_t shown = std::min(capacity, total);
    double panelH = lineH * static_cast<double>(shown) + 2 * margin + 24;
    shapes::DrawRect(screen, {6, 10, 18, 235}, 12, 12, panelW, panelH);
    shapes::DrawRectOutline(screen, cyan, 12, 12, panelW, panelH, 2);
    std::string title = "DEV CONSOLE";
    if (scroll > 0) title += Sprintf(" — scrolled %d", scroll);
    if (capacity < total) title += Sprintf(" — %d/%d lines (PgUp/PgDn)", shown, total);
    ui::DrawUITextSized(screen, title, 20, 16, 18, cyan);
    double y = 12 + margin;
    // Counts down from older to newer, so the newest line lands at the bottom. With 30 lines and
    // room for 21, scroll 0 draws 20 to 0 and scroll 8 draws 28 to 8; scroll 25 has just 29 to 25,
    // drawn from the top. The index must be signed, since it ends at -1 when scroll is 0.
    for (int64_t i = std::min(scroll + shown - 1, total - 1); i >= scroll; --i, y += lineH)
        ui::DrawUITextSized(screen, output[static_cast<size_t>(i)], 20, static_cast<int>(y), 17, {255, 255, 255, 200});
    std::string prompt = "> " + input;
    // The cursor shows for half a unit of blink and hides for the next: 0.3 gives 0 and shows it,
    // 0.7 gives 1 and hides it.
    if (static_cast<int64_t>(blink * 2) % 2 == 0) prompt += "_";
    ui::DrawUITextSized(screen, prompt, 20, static_cast<int>(12 + panelH - margin - 6), 18, amber);
    if (dragActive) {
        std::string badge = "dragging " + dragLabel + " — release to drop";
        // The width is an estimate of 7 per byte, not a measurement: a label of six ASCII letters
        // makes 35 bytes, the dash counting as three, and so a badge 261 wide.
        double bw = 7 * static_cast<double>(badge.size()) + 16;
        double bx = width / 2 - bw / 2, by = 12 + panelH + 6;
        shapes::DrawRect(screen, {10, 15, 25, 220}, bx, by, bw, margin);
        shapes::DrawRectOutline(screen, amber, bx, by, bw, margin, 1);
        ui::DrawUITextSized(screen, badge, static_cast<int>(bx + 8), static_cast<int>(by + 4), 17, amber);
    }
}

}  // namespace hw::devconsole
