/*
 * Holds the briefing and outro texts of co-op operations 1 to 4 and hands them out by ID or as an
 * ordered list. initCoopTransmissions fills one shared table, and both getters read from it, so
 * they find nothing until it has run. The list takes its sequence from coopTransmissionOrder,
 * since the map itself sorts by ID. Returned pointers lead into the table and last until it is
 * next refilled.
 */
#include <map>

#include "internal/data/coop.hpp"
#include "internal/data/coop_startup.hpp"

namespace hw::data {

namespace {

// The fixed order of the table, which the network content contract follows.
constexpr std::string_view coopTransmissionOrder[] = {
    "coop_op01_briefing", "coop_op01_outro", "coop_op02_briefing", "coop_op02_outro",
    "coop_op03_briefing", "coop_op03_outro", "coop_op04_briefing", "coop_op04_outro",
};

// Building the map on first use avoids depending on the order in which globals are initialised.
// The transparent comparator lets find take a string_view without making a temporary string.
std::map<std::string, Transmission, std::less<>>& transmissionTable() {
    static std::map<std::string, Transmission, std::less<>> t;
    return t;
}

}  // namespace

void initCoopTransmissions() {
    // The order of rows has no effect on lookups or on the list. A new row also needs its ID in
    // coopTransmissionOrder, or it can be fetched by ID but is absent from the list. Wave numbers
    // and rules in the texts are plain prose that no code here derives, so they must be kept in
    // step with the missions by hand.
    const Transmission rows[] = {
        {"coop_op01_briefing", TransmissionType::Briefing, 1, "RAZU VOZEDAVE // OPERATION 01: OPEN CHANNEL",
         "Two command channels are open, and neither one outranks the other. Your sectors overlap only at the "
         "relay. Build your own network, mark the threats your partner cannot see, and wait for both conductors "
         "before each wave begins.",
         AriaEmotion::Explaining},
        {"coop_op01_outro", TransmissionType::Victory, 1, "RAZU VOZEDAVE // OPEN CHANNEL COMPLETE",
         "Both channels still answer. Two networks, one relay between them, and it held.", AriaEmotion::Content},
        {"coop_op02_briefing", TransmissionType::Briefing, 2, "RAZU VOZEDAVE // OPERATION 02: RELAY RACE",
         "These packets cross into your partner's sector before they can be destroyed. One of you leaves a target "
         "controlled, exposed or weakened; the other finishes it. Roles swap at the second relay. Watch the final "
         "payload: I am tracking it apart from its escort.",
         AriaEmotion::Presenting},
        {"coop_op02_outro", TransmissionType::Victory, 2, "RAZU VOZEDAVE // RELAY RACE COMPLETE",
         "Each of you had to leave a target for the other to finish, and you did. The payload is down.",
         AriaEmotion::Reassuring},
        {"coop_op03_briefing", TransmissionType::Briefing, 3, "RAZU VOZEDAVE // OPERATION 03: CROSSFADE",
         "The mirrored routes overlap in one chamber. Compatible towers of different owners can form two Resonance "
         "Links there, and every Handoff fills the shared meter. Unison needs one request and one acceptance. "
         "HELIX will split in two: the twin must fall before its recovery window closes.",
         AriaEmotion::Resolute},
        {"coop_op03_outro", TransmissionType::Victory, 3, "RAZU VOZEDAVE // ACT I COMPLETE",
         "The timing was right. Both channels are stable. On to the next partition.", AriaEmotion::Reassuring},
        {"coop_op04_briefing", TransmissionType::Briefing, 4, "RAZU VOZEDAVE // OPERATION 04: SWITCHYARD",
         "Player one starts as Architect: select the active gate, preview North, South or Emergency, and confirm to "
         "spend one routing charge. Player two is the Gunner, with an earlier forecast and a stronger prepared South "
         "sector. After waves four, eight and ten the jobs and the traffic direction reverse, and the charges "
         "refill. Escorts lead protected payloads on waves ten and twelve: send the escorts away and route each "
         "payload into your partner's prepared sector. Both payloads must fall before they reach the shared core.",
         AriaEmotion::Explaining},
        {"coop_op04_outro", TransmissionType::Victory, 4, "RAZU VOZEDAVE // SWITCHYARD COMPLETE",
         "Both payloads are down, and the switchyard still runs.", AriaEmotion::Content},
    };
    auto& t = transmissionTable();
    // Clearing first makes a repeated call rebuild the same table, since emplace would keep an old
    // entry; it also ends the life of all pointers handed out before.
    t.clear();
    for (const auto& r : rows) t.emplace(r.ID, r);
}

// Returns null for an unknown ID. The pointer refers to the stored entry, not a copy.
const Transmission* GetCoopTransmission(std::string_view id) {
    const auto& t = transmissionTable();
    auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

std::vector<const Transmission*> AllCoopTransmissions() {
    std::vector<const Transmission*> out;
    out.reserve(std::size(coopTransmissionOrder));
    for (auto id : coopTransmissionOrder) {
        // An ID without a row is skipped, so the list holds no null pointers but can be shorter
        // than the order, and is empty before the table is filled.
        if (const Transmission* tr = GetCoopTransmission(id)) out.push_back(tr);
    }
    return out;
}

}  // namespace hw::data
