/*
 * Builds effect steps as closures: a factory only captures its arguments, and the run changes when
 * the returned step is called with a run and a random source. A step reports its change as text,
 * and an empty string means there is nothing to show, which seq and suffix both respect. Nested
 * steps share the one random source, so the order in which they run also decides which draw each
 * of them receives.
 */
#include "internal/rogue/events/steps.hpp"

#include "internal/data/skills.hpp"

namespace hw::rogue::events::steps {

// Runs the steps strictly in list order. For gain(30), reprise(), lose(1) the result is "+30
// Credits, -1 Lives": the silent middle step adds no separator.
Step seq(std::vector<Step> list) {
    return [list = std::move(list)](RunState& r, data::RandomSource& g) {
        std::string out;
        for (const Step& s : list) {
            std::string part = s(r, g);
            if (part.empty()) continue;
            if (!out.empty()) out += ", ";
            out += part;
        }
        return out;
    };
}

Step txt(std::string text) {
    return [text = std::move(text)](RunState&, data::RandomSource&) { return text; };
}

Step gain(int64_t n) {
    return [n](RunState& r, data::RandomSource&) { return creditGain(r, n); };
}

Step pay(int64_t n) {
    return [n](RunState& r, data::RandomSource&) { return creditLoss(r, n); };
}

Step lose(int64_t n) {
    return [n](RunState& r, data::RandomSource&) { return lifeLoss(r, n); };
}

Step heal(int64_t n) {
    return [n](RunState& r, data::RandomSource&) { return healLives(r, n); };
}

Step maxLives(int64_t n) {
    return [n](RunState& r, data::RandomSource&) {
        gainMaxLives(r, n);
        return fmt("+%d Max Lives", n);
    };
}

Step mul(Stat s, double f) {
    return [s, f](RunState& r, data::RandomSource&) {
        multiply(r, s, f);
        return std::string();
    };
}

Step mulAll(double f) {
    return [f](RunState& r, data::RandomSource&) {
        multiply(r, Stat::Damage, f);
        multiply(r, Stat::Range, f);
        multiply(r, Stat::FireRate, f);
        return std::string();
    };
}

Step reprise() {
    return [](RunState& r, data::RandomSource&) {
        r.EventMods.ExtraReprise += 1;
        return std::string();
    };
}

// Adds to the event modifiers, not to the run's credits, and shows nothing; a text for it has to
// come from a step such as txt or fixed.
Step bonus(int64_t n) {
    return [n](RunState& r, data::RandomSource&) {
        r.EventMods.BonusCurrency += n;
        return std::string();
    };
}

Step relic(bool rare) {
    return [rare](RunState& r, data::RandomSource& g) {
        if (const Relic* rel = draftRelic(r, g, rare)) return "Acquired: " + std::string(rel->Name);
        int64_t n = rare ? 70 : 53;
        gainCredits(r, n);
        return fmt(rare ? "+%d Credits (no rare relics available)" : "+%d Credits (no relics available)", n);
    };
}

// Each fallback is tried only after the one before it returned null, so the three rewards never
// add up.
std::string grantLegendaryRelic(RunState& run, data::RandomSource& rng) {
    if (const Relic* r = legendaryPick(run, rng)) return "Acquired: " + std::string(r->Name) + " [LEGENDARY]";
    if (const Relic* r = draftRelic(run, rng, true)) return "Acquired: " + std::string(r->Name);
    gainCredits(run, 105);
    return fmt("+%d Credits (no relics available)", 105);
}

Step legendary() { return grantLegendaryRelic; }

Step chanceOf(double p, Step then, Step otherwise) {
    return [p, then = std::move(then), otherwise = std::move(otherwise)](RunState& r, data::RandomSource& g) {
        return chance(g, p) ? then(r, g) : otherwise(r, g);
    };
}

// An empty result stays empty, so the tail never appears alone and seq can still skip the
// fragment.
Step suffix(Step s, std::string tail) {
    return [s = std::move(s), tail = std::move(tail)](RunState& r, data::RandomSource& g) {
        std::string out = s(r, g);
        return out.empty() ? out : out + tail;
    };
}

Step silent(Step s) {
    return [s = std::move(s)](RunState& r, data::RandomSource& g) {
        s(r, g);
        return std::string();
    };
}

// The steps' own fragments are dropped, so a fallback taken inside one of them does not show in
// the text.
Step fixed(std::vector<Step> list, std::string text) {
    return [list = std::move(list), text = std::move(text)](RunState& r, data::RandomSource& g) {
        for (const Step& s : list) s(r, g);
        return text;
    };
}

std::string randomT1Skill(data::RandomSource& rng, std::string_view tower, const RunState& run) {
    std::vector<std::string> tier1;
    for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
        if (s && s->Tier == 1) tier1.push_back(s->ID);
    }
    // Both empty checks come before the draw, so Intn is never asked for a number below 0 and no
    // draw is used up when there is nothing to offer.
    if (tier1.empty()) return {};
    auto learned = run.Skills.find(std::string(tower));
    std::vector<std::string> left;
    for (const std::string& id : tier1) {
        bool have = false;
        // A tower without an entry has learned nothing, so its whole first tier stays on offer.
        if (learned != run.Skills.end()) {
            for (const std::string& l : learned->second) have = have || l == id;
        }
        if (!have) left.push_back(id);
    }
    if (left.empty()) return {};
    return left[size_t(rng.Intn(int64_t(left.size())))];
}

}  // namespace hw::rogue::events::steps
