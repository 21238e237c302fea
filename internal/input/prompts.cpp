/*
 * Supplies the text shown for keys, pad buttons and bound actions. A pad's name is first sorted
 * into a controller family; the family picks a label table, and the action labels are put together
 * from those tables and the resolved bindings. The tables are constant, so the references and
 * views handed out from them stay valid for the whole run.
 */
#include <algorithm>
#include <cctype>

#include "fork/drovik/internal/ui/input.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/input/actions.hpp"

namespace hw::input {
namespace {

constexpr ButtonLabels xboxLabels{"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Menu", "View"};
// The square and triangle are drawn with plain ASCII characters.
constexpr ButtonLabels playStationLabels{"X", "O", "[]", "/\\", "L1", "R1", "L2", "R2", "Options", "Share"};
// A and B, and likewise X and Y, are swapped against the Xbox table: the confirm button is
// labelled B here.
constexpr ButtonLabels nintendoLabels{"B", "A", "Y", "X", "L", "R", "ZL", "ZR", "+", "-"};
constexpr ButtonLabels genericLabels{"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Start", "Back"};

// Indexed by distance from ButtonDUp, so the order here must match the order of the D-pad buttons.
constexpr std::string_view dpadLabels[4] = {"D-Up", "D-Down", "D-Left", "D-Right"};

}  // namespace

std::string KeyDisplayName(int key) {
    using namespace drovik;
    switch (key) {
        case KeyArrowDown: return "Down";
        case KeyArrowLeft: return "Left";
        case KeyArrowRight: return "Right";
        case KeyArrowUp: return "Up";
        case KeyBackspace: return "Bksp";
        case KeyBracketLeft: return "[";
        case KeyBracketRight: return "]";
        case KeyDelete: return "Del";
        case KeyEnter: return "Enter";
        case KeyEqual: return "=";
        case KeyEscape: return "Esc";
        case KeyMinus: return "-";
        case KeySpace: return "Space";
        case KeyTab: return "Tab";
        // Keys without a short form fall back to the engine's own name.
        default: return std::string(ui::KeyPublicName(key));
    }
}

const ButtonLabels& Labels(ControllerFamily f) {
    switch (f) {
        case FamilyXbox: return xboxLabels;
        case FamilyPlayStation: return playStationLabels;
        case FamilyNintendo: return nintendoLabels;
        default: return genericLabels;
    }
}

std::string_view ButtonFamilyLabel(StandardButton b, ControllerFamily f) {
    const ButtonLabels& l = Labels(f);
    switch (b) {
        case ButtonA: return l.Confirm;
        case ButtonB: return l.Cancel;
        case ButtonX: return l.ActionX;
        case ButtonY: return l.ActionY;
        case ButtonLB: return l.BumperL;
        case ButtonRB: return l.BumperR;
        case ButtonLT: return l.TriggerL;
        case ButtonRT: return l.TriggerR;
        case ButtonBack: return l.Back;
        case ButtonStart: return l.Start;
        case ButtonL3: return "L3";
        case ButtonR3: return "R3";
        case ButtonDUp:
        case ButtonDDown:
        case ButtonDLeft:
        // Relies on the four D-pad values being consecutive, starting at ButtonDUp.
        case ButtonDRight: return dpadLabels[b - ButtonDUp];
        default: return "?";
    }
}

std::string Actions::ActionKeyLabel(GameAction a) const {
    // An action out of range gives an empty label, as does one with no keys. Several keys are
    // joined, so arrow up and space give "Up/Space".
    if (!in(a)) return "";
    std::string out;
    for (size_t i = 0; i < bindings[a].Keys.size(); i++) {
        if (i > 0) out += "/";
        out += KeyDisplayName(bindings[a].Keys[i]);
    }
    return out;
}

std::string Actions::ActionButtonLabel(GameAction a, ControllerFamily f) const {
    if (!in(a) || !bindings[a].ButtonValid) return "";
    const ResolvedBinding& b = bindings[a];
    std::string out;
    // The modifier is named first: LB with B reads "LB + B" for Xbox and "L1 + O" for PlayStation.
    if (b.ModifierValid) {
        out += ButtonFamilyLabel(b.Modifier, f);
        out += " + ";
    }
    out += ButtonFamilyLabel(b.Button, f);
    return out;
}

ControllerFamily DetectFamily(std::string_view padName) {
    std::string n(padName);
    // The search words are lower case, so the name has to be as well. Taking unsigned char matters
    // because std::tolower is undefined for negative values.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    auto has = [&](std::initializer_list<std::string_view> words) {
        return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return n.find(w) != n.npos; });
    };
    // The first match wins, so a name holding both "xbox" and "switch" counts as Xbox. A name with
    // no match, or an empty one, is generic.
    if (has({"xbox", "xinput"})) return FamilyXbox;
    if (has({"dualsense", "dualshock", "ps5", "ps4", "sony"})) return FamilyPlayStation;
    if (has({"switch", "pro controller", "joy-con"})) return FamilyNintendo;
    return FamilyGeneric;
}

}  // namespace hw::input
