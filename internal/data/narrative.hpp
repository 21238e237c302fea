#pragma once

// ARIA's transmissions by type, for the briefings and the codex.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw::data {

enum class TransmissionType : int64_t {
    Briefing = 0,
    Intro = 1,
    BossIntro = 2,
    BossDefeat = 3,
    BossPhase = 4,
    Crescendo = 5,
    Victory = 6,
    Defeat = 7,
    Reprise = 8,
    Overlay = 9,
};

// Chooses one of ARIA's seventeen portraits.
enum class AriaEmotion : int64_t {
    Greeting = 0,
    Explaining = 1,
    Surprised = 2,
    Content = 3,
    Presenting = 4,
    Determined = 5,
    Anxious = 6,
    Joyful = 7,
    Elated = 8,
    Shocked = 9,
    Angry = 10,
    Sad = 11,
    Tender = 12,
    Thoughtful = 13,
    Reassuring = 14,
    Confident = 15,
    Resolute = 16,
};

// One authored message from ARIA. Records are shared and read-only.
struct Transmission {
    std::string ID;
    TransmissionType Type = TransmissionType::Briefing;
    int64_t Stage = 0;
    std::string Label;
    std::string Text;
    AriaEmotion Emotion = AriaEmotion::Greeting;
};

const Transmission* GetBriefing(int64_t stage);
const Transmission* GetStageIntro(int64_t stage);
const Transmission* GetBossIntro(std::string_view boss);
const Transmission* GetBossDefeat(std::string_view boss);
const Transmission* GetOmegaPhase(int64_t phase);
// "defeat_early" below level 45, "defeat_late" from 45.
const Transmission* GetDefeatText(int64_t level);
const Transmission* GetCrescendoTransmission(std::string_view id);
const Transmission* GetRepriseTransmission(std::string_view id);
const Transmission* GetOverlayTransmission(std::string_view id);
// The mood line of a music track, empty when it has none.
std::string_view GetMusicDescription(int64_t track);

const Transmission& Victory75();
const Transmission& UpgradesTabIntro();
const Transmission& AriaAbilityFirstUnlock();

// "reprise_activate_0" to "reprise_activate_3", in this order.
const std::vector<const Transmission*>& RepriseActivationLines();

// The campaign story in order, a new list over the shared records.
std::vector<const Transmission*> AllTransmissions();

// An upper bound on the transmission IDs a profile can mark seen.
int64_t TransmissionDiscoveryCapacity();

// The tables, for the start-up builders and the codex.
struct transmissionTables {
    std::map<int64_t, Transmission> briefings, intros, phases, defeats;
    std::map<std::string, Transmission, std::less<>> bossIntros, bossDefeats, crescendo, reprise, overlays;
    std::map<int64_t, std::string> music;
    std::vector<const Transmission*> repriseActivation;
};
transmissionTables& narrativeTables();

}  // namespace hw::data
