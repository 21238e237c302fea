#pragma once

// The phone MULTIPLAYER page: one described page per lobby step, driving
// the same lobby and operations as the desktop screens, with an on-screen
// keypad for the host address and the join code.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class lobbyPage;

// The lobby step the page shows.
enum class phoneMultiplayerStepKind : uint8_t {
    suite, training, versus, activity, network, hosting, landing, code, address, connecting, discovery
};
// Its name, as page ids and the development server read it.
std::string_view phoneMultiplayerStepName(phoneMultiplayerStepKind k);

// The Command Suite's kit whose choices the suite step shows, if any.
enum class duetKit : uint8_t { none, towers, aria };

// What the page shows of the lobby.
struct phoneMultiplayerKey {
    phoneMultiplayerStepKind step = phoneMultiplayerStepKind::landing;
    duetKit kit = duetKit::none;
    std::string addressInput, codeInput, joinAddress, status, bindAddress, mapName, suite;
    uint8_t seat = 0, activity = 0, difficulty = 0;
    int64_t replay = 0;
    uint8_t bot = 0, kind = 0;
    std::array<int, 5> towers{}, aria{};
    const void* addresses = nullptr;
    size_t addressCount = 0;
    const void *server = nullptr, *discoverer = nullptr;
    uint64_t hostRevision = 0;
    bool versus = false;
    bool operator==(const phoneMultiplayerKey&) const = default;
};
// The lobby keypad's twelve keys in a row's preview area; they may reach
// below it.
std::array<PageRect, 12> phoneMultiplayerKeyRects(double x, double y, double w, double h);

// What one of the page's action ids asks for: its kind, the number it ends
// in (ok when that is well formed) and the text after its prefix.
enum class phoneMultiplayerAction : uint8_t {
    none, back, join, hostDuet, versus, versusLAN, versusTraining, trainingStart, kitTowers, kitARIA, suiteContinue,
    activityHost, cancel, manual, submit, backspace, suite, equip, activity, operation, difficulty, bot, network, host
};
struct phoneMultiplayerCommand {
    phoneMultiplayerAction kind = phoneMultiplayerAction::none;
    int index = 0;
    bool ok = false;
    std::string_view rest;
};
phoneMultiplayerCommand phoneMultiplayerCommandOf(std::string_view id);
// The id of an action; rest follows the prefix of one that names an entry.
std::string phoneMultiplayerID(phoneMultiplayerAction kind, std::string_view rest = {});

class phoneMultiplayerPage {
public:
    using described = std::pair<const phonePageSpec*, const std::string*>;
    explicit phoneMultiplayerPage(lobbyPage& lobby) : lobbyTab(lobby) {}

    phoneMultiplayerStepKind step();
    // The page as described now, a frame of its input and its drawing. The
    // described rows keep hub for their drawing: it is the hub's own,
    // lasting as long as the hub.
    described spec(hubServices& hub);
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // One of its action ids: only what the page offers now, or back, is taken.
    void activate(hubServices& hub, std::string_view id);
    // Whether the page last described covers the bar.
    bool focused() const { return slot.valid && slot.spec.Focused; }

private:
    std::pair<phonePageSpec, std::string> build(hubServices& hub);
    std::pair<phonePageSpec, std::string> kitSpec(hubServices& hub, duetKit kit);
    void drawKeypad(drovik::Image* dst, hubServices& hub, double x, double y, double w, double h);

    lobbyPage& lobbyTab;
    phoneModePresentation<phoneMultiplayerKey> slot;
    duetKit kitShown = duetKit::none;
};

}  // namespace hw::stageselect
