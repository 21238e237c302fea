#include "internal/devserver/bridge/layout_report.hpp"

#include <nlohmann/json.hpp>

#include "internal/ui/layout_check.hpp"

namespace hw::devbridge {

// Ordered, so the record's keys keep the order it wrote them in.
using json = nlohmann::ordered_json;

std::string withLayoutReport(std::string uiJSON) {
    ui::LayoutCheck* check = ui::InstalledLayoutCheck();
    if (check == nullptr) return uiJSON;
    auto ui = json::parse(uiJSON, nullptr, false);
    if (!ui.is_object()) return uiJSON;
    auto& findings = ui["layout"]["findings"] = json::array();
    auto rect = [](const ui::LayoutRect& r) { return json::array({r.X, r.Y, r.W, r.H}); };
    for (const ui::LayoutFinding& f : check->Report()) {
        findings.push_back({{"kind", ui::LayoutFindingKindName(f.What)},
                            {"text", f.Text},
                            {"other", f.Other},
                            {"text_rect", rect(f.TextBox)},
                            {"other_rect", rect(f.OtherBox)}});
    }
    // The texts in view, for a walk that sets one scale's frame beside another's.
    auto& texts = ui["layout"]["texts"] = json::array();
    for (const ui::LayoutCheck::textRecord& t : check->Texts()) {
        if (!t.shown) continue;
        json j{{"text", t.text}, {"rect", rect(t.box)}};
        if (t.heading) j["heading"] = true;
        if (t.ground.W > 0) j["ground"] = rect(t.ground);
        texts.push_back(std::move(j));
    }
    return ui.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace hw::devbridge
