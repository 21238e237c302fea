/*
 * Turns ability and reprise state into display text, written into an ariaTooltipCopy that the
 * caller passes in and can refill. Each builder overwrites the title and sets count, and only the
 * lines below count belong to the current tooltip; later slots may still hold older text. The
 * ability builder adds lines as its data calls for them, while the reprise builder fills a fixed
 * four.
 */
#include "internal/scenes/gameplay/aria/tooltips.hpp"

#include <cstdint>
#include <string_view>

#include "internal/data/aria_onboarding.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/parts/text_numbers.hpp"

namespace hw::gameplay {

namespace {

// Whole numbers are truncated.
int64_t whole(double v) { return int64_t(v); }

// Appends the separator before every part but the first.
struct partJoiner {
    std::string& out;
    bool any = false;
    // Writes the separator at once, so call it only when a part is certain to follow.
    std::string& next() {
        if (any) out += "  |  ";
        any = true;
        return out;
    }
};

// Leaves out empty when no effect applies, which the caller uses to drop the line.
void appendEffectLine(const data::StarUpgradeDef& d, std::string& out) {
    partJoiner j{out};
    const bool chaos = d.MutationID == "cacophony";
    const int64_t type = int64_t(d.AbilityType);
    // Tested before the type because this mutation's Damage is a speed factor, not a share of
    // health.
    if (chaos) {
        appendFixed(j.next() += "Chaos: enemy speed x", d.Damage, 1);
    } else if (type == 2) {
        // Damage up to 1 is already a fraction; larger values are scaled down, so 250 / 5000 =
        // 0.05 shows as 5%.
        const double f = d.Damage <= 1 ? d.Damage : d.Damage / 5000;
        if (f > 0) appendFixed(j.next() += "Dmg: ", 100 * f, 1), out += "% max HP/s";
    } else if (type == 1 || type == 5) {
        const double f = d.Damage <= 1 ? d.Damage : d.Damage / 1000;
        if (f > 0) appendFixed(j.next() += "Dmg: ", 100 * f, 1), out += "% max HP";
    }
    if (d.SlowAmount > 0) {
        appendInt(j.next() += "Slow: ", whole(100 * d.SlowAmount));
        appendFixed(out += "% / ", d.SlowDur, 1);
        out += "s";
    }
    if (d.StunDur > 0) appendInt(j.next() += "Stun: ", whole(d.StunDur)), out += "s";
    if (d.LivesGain > 0) appendInt(j.next() += "+", d.LivesGain), out += " lives";
    if (d.CurrGain > 0) appendInt(j.next() += "+", d.CurrGain), out += " currency";
    if (d.BurnDPS > 0) {
        // Same dual scale with its own divisor: 50 / 2500 = 0.02 gives 2% per second.
        const double rate = d.BurnDPS <= 1 ? d.BurnDPS : d.BurnDPS / 2500;
        appendFixed(j.next() += "Burn: ", 100 * rate, 1), out += "%/s";
    }
    if (d.BonusDmgPct > 0) {
        if (d.MutationID == "fortissimo_strike") {
            appendInt(j.next() += "Exec: ", whole(100 * d.BonusDmgPct)), out += "% HP";
        } else {
            appendInt(j.next() += "+", whole(100 * d.BonusDmgPct)), out += "% dmg taken";
        }
    }
    // A multiplier of 1 changes nothing, so only larger ones are shown.
    if (d.BuffDamage > 1) appendFixed(j.next() += "Dmg x", d.BuffDamage, 2);
    if (d.BuffRate > 1) appendFixed(j.next() += "Rate x", d.BuffRate, 2);
}

}  // namespace

// Reserves capacity up front so that refills within these sizes need not allocate.
ariaTooltipCopy::ariaTooltipCopy() {
    title.reserve(64);
    for (std::string& l : lines) l.reserve(256);
}

// a.Def must not be null. Up to five lines are claimed, so out.lines needs that many slots.
void buildARIATooltipCopy(const ARIAAbility& a, ariaTooltipCopy& out) {
    const data::StarUpgradeDef& d = *a.Def;
    const data::ARIAOnboardingDef* o = data::GetARIAOnboarding(a.Type);
    out.title.assign(d.Name);
    out.count = 0;
    auto line = [&]() -> std::string& {
        std::string& l = out.lines[out.count++];
        l.clear();
        return l;
    };
    line().assign(d.Description);
    if (o != nullptr) line().append("Cast: ").append(o->CastLabel);
    std::string& timing = line();
    if (a.IsChargeBased()) {
        appendInt(timing += "Charges: ", a.Charges);
        timing += "/3  |  Permanent";
    } else {
        appendInt(timing += "CD: ", whole(d.Cooldown));
        timing += "s";
        if (d.Duration > 0) appendInt(timing += "  |  Dur: ", whole(d.Duration)), timing += "s";
    }
    std::string& effect = line();
    appendEffectLine(d, effect);
    // Hands the slot back so the next line() reuses it: with count at 4, it drops to 3 and "Use"
    // lands in lines[3] without a gap.
    if (effect.empty()) --out.count;
    if (o != nullptr && !o->UseCase.empty()) line().append("Use: ").append(o->UseCase);
}

void buildRepriseTooltipCopy(const RepriseState& r, ariaTooltipCopy& out) {
    if (!r.MutationName.empty()) {
        out.title.assign(r.MutationName);
    } else if (r.Tier < 1) {
        out.title.assign("REPRISE");
    } else {
        appendInt(out.title.assign("REPRISE T"), r.Tier);
    }
    // Every slot below starts with assign, which replaces text left by an earlier tooltip.
    out.count = 4;
    out.lines[0].assign(r.MutationDesc.empty() ? std::string_view("Rewind time to undo mistakes")
                                               : std::string_view(r.MutationDesc));
    std::string& timing = out.lines[1];
    appendInt(timing.assign("Rewind: "), whole(r.RewindDuration));
    appendInt(timing += "s  |  CD: ", whole(r.MaxCooldown));
    timing += "s";
    std::string& uses = out.lines[2];
    appendInt(uses.assign("Corrupts: "), r.NumCorruptions);
    appendInt(uses += " tower(s)  |  Uses: ", r.UsesRemaining);
    uses += " remaining";
    std::string& state = out.lines[3];
    // A running cooldown wins over spent uses, so "No uses remaining" appears only once it reaches
    // zero.
    if (r.Cooldown > 0) {
        appendFixed(state.assign("Cooldown: "), r.Cooldown, 1);
        state += "s";
    } else {
        state.assign(r.UsesRemaining < 1 ? "No uses remaining" : "READY (T)");
    }
}

}  // namespace hw::gameplay
