/*
 * Looks up hero lines in a two-level table, context first and hero second, and puts them into
 * briefing text. The table lives in heroLines and starts empty, so it has to be filled before
 * lookups find anything. A missing context or hero gives an empty view, which
 * RenderBriefingForHero takes as a cue to remove the placeholder.
 */
#include "internal/data/hero_narrative.hpp"

#include "internal/data/heroes.hpp"

namespace hw::data {

namespace {

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // Resumes after the inserted text, so a replacement that contains the pattern is not expanded
    // again. The pattern must not be empty, as it would match everywhere and the loop would not
    // end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

}  // namespace

heroLineTable& heroLines() {
    static heroLineTable t;
    return t;
}

std::string_view GetHeroNarrative(std::string_view context, std::string_view hero) {
    const auto& t = heroLines();
    auto c = t.find(context);
    if (c == t.end()) return {};
    auto h = c->second.find(hero);
    // The view points into the table's own string, so it holds only while that entry stays
    // unchanged.
    return h == c->second.end() ? std::string_view{} : std::string_view(h->second);
}

std::string_view GetHeroAlreadySelectedBriefing(std::string_view hero) {
    return GetHeroNarrative("already_selected_briefing", hero);
}
std::string_view GetHeroPickQuote(std::string_view hero) { return GetHeroNarrative("pick_quote", hero); }
std::string_view GetHeroPickConfirm(std::string_view hero) { return GetHeroNarrative("pick_confirm", hero); }
std::string_view GetHeroShowcaseConfirm(std::string_view hero) { return GetHeroNarrative("showcase_confirm", hero); }

std::string_view countervoiceContextForStage(int64_t stage) {
    switch (stage) {
        case 52: return "countervoice_52";
        case 60: return "countervoice_60";
        case 75: return "countervoice_75";
    }
    return {};
}

std::string HeroCountervoiceLabel(std::string_view hero) {
    const HeroDef* h = GetHero(hero);
    // ArchetypeLink is returned as stored; an unknown hero and an empty link both fall through to
    // the default.
    if (h != nullptr && !h->ArchetypeLink.empty()) return h->ArchetypeLink;
    return "DOCTRINE";
}

std::string RenderBriefingForHero(const Transmission* t, std::string_view hero) {
    if (t == nullptr) return {};
    std::string text = t->Text;
    constexpr std::string_view placeholder = "[HERO_COUNTERVOICE]";
    if (text.find(placeholder) != std::string::npos) {
        std::string_view ctx = countervoiceContextForStage(t->Stage);
        std::string_view line;
        if (!ctx.empty() && !hero.empty()) line = GetHeroNarrative(ctx, hero);
        if (!line.empty()) {
            replaceAll(text, placeholder, line);
        } else {
            // The form with the blank line goes first: "A\n\n[HERO_COUNTERVOICE]" becomes "A".
            // Removing the bare placeholder first would leave the two newlines behind.
            replaceAll(text, "\n\n[HERO_COUNTERVOICE]", "");
            replaceAll(text, placeholder, "");
        }
    }
    // Runs last, so a [HERO] inside an inserted line is filled in too. The closing bracket keeps
    // this pattern from matching the longer placeholder.
    if (text.find("[HERO]") != std::string::npos) replaceAll(text, "[HERO]", HeroCountervoiceLabel(hero));
    return text;
}

}  // namespace hw::data
