// The phone page cache: its key, the cursor slots and the screen predicates.

#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/text.hpp"

namespace hw::roguescene {

namespace {

// Screen states use cursor slots 0 to 12 and the build categories 16 to 21, so these slots overlap
// neither. They must stay within the 0 to 31 that phoneCursor allows.
constexpr int64_t slotMessage = 26, slotFraming = 25, slotBriefing = 24, slotCategories = 23, slotCategory = 16;

// Fields whose change means another screen, not the same screen updated.
bool contextChanged(const phoneRunKey& a, const phoneRunKey& b) {
    // Currency, lives and heat are left out on purpose: spending in a shop rebuilds the page but
    // keeps the selection and scroll.
    return a.state != b.state || a.run != b.run || a.node != b.node || a.act != b.act ||
           a.mutationPick != b.mutationPick || a.outcome != b.outcome;
}

}  // namespace

phoneRunSection phoneSection(std::string title, std::string body) {
    return {std::move(title), std::move(body), {0, 255, 255, 255}};
}

// The rectangle starts out empty and is filled in when the page is laid out.
phoneRunButton phoneAction(std::string label, phoneRunAction action, bool enabled) {
    return {std::move(label), action, enabled, {}};
}

bool Scene::phoneNoOverlay() const { return !inventoryOpen && !briefingVisible && !phone.messageOpen; }
bool Scene::phoneEncounterVisible() const { return state == StatePreCombat && runState && phoneNoOverlay(); }
bool Scene::phoneResultsVisible() const { return state == StateRunComplete && runState && phoneNoOverlay(); }
bool Scene::phoneMarketVisible() const { return state == StateShop && runState && phoneNoOverlay(); }
bool Scene::phoneShowsBuild() const { return runState && phoneNoOverlay() && state != StateRunComplete; }
bool Scene::phoneHasBark() const {
    // A duration of 0 means the line does not expire.
    return !dialogueText.empty() && (dialogueTimer < dialogueDuration || dialogueDuration == 0) && phoneNoOverlay();
}

bool Scene::phonePrimaryReady() const {
    switch (state) {
        case StatePostCombat: return resultTimer >= 2 && resultTimer > 2.2;  // the counters finish at 2 s
        case StateRest: return restComplete;
        // Choices can be made at once, but after an outcome appears the button waits until its
        // timer passes 1.
        case StateEvent: return eventOutcome.empty() || eventOutcomeTimer > 1;
        case StateActTransition: return actTransitionTimer > 0.5;
        default: return true;
    }
}

// Collects the values whose change must rebuild the page. The selected map node, an open message
// and the category list flag are not among them, so code that changes those has to invalidate the
// page itself.
phoneRunKey Scene::phoneRunPageKey() const {
    phoneRunKey k;
    k.state = state;
    k.run = runState ? runSerial : 0;
    k.node = preCombatNodeID;
    if (runState) {
        k.act = runState->Act, k.currency = runState->Currency;
        k.lives = runState->Lives, k.heat = runState->Heat;
    }
    k.ascension = selectedAscension;
    k.scale = ui::UIScalePercent();
    k.category = phone.inventoryCategory;
    k.inventory = inventoryOpen;
    k.briefing = briefingVisible;
    k.framing = briefingFraming;
    k.mutationPick = mutationPickTower;
    k.outcome = !eventOutcome.empty();
    // Having readiness in the key makes the page rebuild when a timer runs out, without any input.
    k.ready = phonePrimaryReady();
    k.revision = game::CurrentLayoutMetrics().Revision;
    return k;
}

phoneRunCursor& Scene::phoneCursor() { return phone.cursors[size_t(std::clamp<int64_t>(phone.cursorIndex, 0, 31))]; }

void Scene::ensurePhoneRunPage() {
    const phoneRunKey k = phoneRunPageKey();
    if (phone.valid && k == phone.key) return;
    // Must be compared before phone.key is overwritten below.
    const bool changed = contextChanged(k, phone.key);
    int64_t slot = std::clamp<int64_t>(state, 0, 12);
    // A message outranks the briefing, and the briefing outranks the build pages.
    if (phone.messageOpen) slot = slotMessage;
    else if (briefingVisible) slot = briefingFraming ? slotFraming : slotBriefing;
    else if (inventoryOpen)
        slot = phone.inventoryCategories ? slotCategories : slotCategory + std::clamp<int64_t>(phone.inventoryCategory, 0, 5);
    // Set before phoneCursor is called, because the reset below and the page build work on the
    // slot it names.
    phone.cursorIndex = slot;
    // The build pages and the briefing keep their place across screens.
    if (changed && !inventoryOpen && !briefingVisible) phoneCursor() = {};
    phone.key = k;
    phone.valid = true;
    phone.geometryValid = false;
    phone.page = buildPhoneRunPage();
    phoneRunCursor& c = phoneCursor();
    const int64_t n = int64_t(phone.page.entries.size());
    // The new page may have fewer entries, so a remembered selection is pulled back to the last
    // one, or to 0 on an empty page.
    c.selected = n == 0 ? 0 : std::clamp<int64_t>(c.selected, 0, n - 1);
}

}  // namespace hw::roguescene
