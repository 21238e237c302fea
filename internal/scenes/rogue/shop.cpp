// The shop's stock, prices, locks, purchases and restocks.

#include <algorithm>
#include <cmath>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace {

constexpr int64_t shopSoundUIConfirm = 11, shopSoundUpgrade = 7;

ShopItem healOffer(int64_t amount, const char* label, const char* desc) {
    ShopItem i;
    i.Type = ShopItemHeal;
    i.HealAmount = amount;
    i.Label = label;
    i.Desc = desc;
    return i;
}

std::string shopTowerName(std::string_view id) {
    const data::TowerDef* d = data::GetTower(id);
    return d != nullptr ? d->Name : "Tower";
}

}  // namespace

// Takes 10% off per shop_discount level, truncates to whole credits and stops at 0. A base of 75
// at level 1 gives 67.5, so 67 is charged; past level 10 the factor turns negative and the max
// keeps the price at 0.
int64_t Scene::shopPrice(int64_t base) const {
    const double f = 1 - 0.1 * double(upgradeLevel("shop_discount"));
    return std::max<int64_t>(0, int64_t(std::trunc(double(base) * f)));
}

// Draws up to three skills, a repair, a relic if one is found and perhaps a core, then trims or
// pads to exactly four. The draws share the run's RNG, so adding, removing or reordering one
// changes the stock a given RNG state yields. Without a run or RNG the stock stays empty and the
// reroll counters are left alone.
void Scene::generateShopItems() {
    shopItems.clear();
    shopItems.reserve(4);
    if (!runState || !runState->RNG) return;
    rogue::RunState& run = *runState;
    data::RandomSource& rng = *run.RNG;
    const int64_t a = run.Act;

    std::vector<rogue::DraftChoice> skills;
    // Choices whose skill has no definition are dropped here, which is why the loop below can use
    // s without a null check.
    for (rogue::DraftChoice& c : rogue::EligibleSkillChoices(&run, std::min<int64_t>(a + 1, 4)))
        if (data::GetSkillDef(c.SkillID) != nullptr) skills.push_back(std::move(c));
    // Draws without replacement: the pick is copied out before the erase, so no entry is offered
    // twice.
    for (int i = 0; i < 3 && !skills.empty(); ++i) {
        const int64_t k = rng.Intn(int64_t(skills.size()));
        const rogue::DraftChoice c = skills[size_t(k)];
        skills.erase(skills.begin() + k);
        const data::SkillDef* s = data::GetSkillDef(c.SkillID);
        ShopItem item;
        item.Type = ShopItemSkill;
        item.TowerID = c.TowerID;
        item.SkillID = c.SkillID;
        item.Label = s->Name;
        item.Desc = shopTowerName(c.TowerID) + ": " + s->Description + (s->IsAlternateMode ? " [FIRING MODE]" : "");
        // A tier 2 skill in act 1 has a base of 120 + 40 + 20 = 180 before the discount.
        item.Cost = shopPrice(s->Tier * 60 + a * 40 + 20);
        shopItems.push_back(std::move(item));
    }
    ShopItem repair = healOffer(4, "+4 Lives", "Restore system integrity");
    repair.Cost = shopPrice(75);
    shopItems.push_back(std::move(repair));

    const std::vector<std::string> relics = rogue::GenerateRelicDraft(rng, a, run.Relics, false, 0, run.Archetype);
    // The front of the draft is the one used; an empty draft or an unknown ID means no relic
    // offer.
    if (!relics.empty())
        if (const rogue::Relic* r = rogue::FindRelic(relics.front())) {
            ShopItem item;
            item.Type = ShopItemRelic;
            item.RelicID = std::string(r->ID);
            item.Label = std::string(r->Name);
            item.Desc = std::string(r->Description);
            switch (r->Tier) {
                case rogue::RelicTier::RARE: item.Cost = shopPrice(230 + 40 * a); break;
                case rogue::RelicTier::LEGENDARY: item.Cost = shopPrice(380 + 50 * a); break;
                default: item.Cost = shopPrice(120 + 30 * a); break;
            }
            shopItems.push_back(std::move(item));
        }
    // The act test comes first, so act 0 uses up no random number. Later acts roll even if the
    // trim then removes the core.
    if (a > 0 && rng.Float64() < 0.35) {
        ShopItem core;
        core.Type = ShopItemOverdriveCore;
        core.Label = "Overdrive Core";
        core.Desc = "+5% dmg/+5% rate/-5% ARIA CD this act";
        core.Cost = shopPrice(200 + 50 * a);
        shopItems.push_back(std::move(core));
    }
    // Trim before padding. Three skills, repair, relic and core make six: the core goes first,
    // then the repair, leaving three skills and the relic.
    trimShopItems();
    while (shopItems.size() < 4) {
        ShopItem filler = healOffer(2, "+2 Lives", "Minor system repair");
        filler.Cost = shopPrice(55);
        shopItems.push_back(std::move(filler));
    }
    // Fresh stock also resets the reroll state, so rerollShop has to save and restore these three.
    shopRerollCost = 50;
    shopRerollNum = 0;
    shopFreeRerolls = upgradeLevel("free_reroll") + archetypeShopFreeRerollBonus;
}

// Gives up kinds in the listed order, cores, then heals, then skills, and stops as soon as four
// items remain. The index stays put after an erase because the next item has moved into that slot.
void Scene::trimShopItems() {
    if (shopItems.size() < 5) return;
    for (int64_t kind : {int64_t(ShopItemOverdriveCore), int64_t(ShopItemHeal), int64_t(ShopItemSkill)})
        for (size_t i = 0; i < shopItems.size() && shopItems.size() > 4;) {
            if (shopItems[i].Type == kind) shopItems.erase(shopItems.begin() + int64_t(i));
            else ++i;
        }
    // Reached when kinds outside the list alone exceed four; the surplus is cut from the back.
    if (shopItems.size() > 4) shopItems.resize(4);
}

// Refuses just one case: an alternate firing mode for a tower that already has a mode set in this
// run.
bool Scene::shopItemEligible(const ShopItem& item) const {
    if (item.Type != ShopItemSkill || !runState) return true;
    const data::SkillDef* s = data::GetSkillDef(item.SkillID);
    if (s == nullptr || !s->IsAlternateMode) return true;
    auto it = runState->TowerModes.find(item.TowerID);
    return it == runState->TowerModes.end() || it->second.empty();
}

// Recomputed in both directions, so a lock clears again once its reason is gone.
void Scene::refreshShopItemLocks() {
    if (!runState) return;
    for (ShopItem& i : shopItems)
        if (!i.Sold) i.Locked = !shopItemEligible(i);
}

// Every refusal comes before the charge, so a rejected purchase costs nothing and leaves the item
// unsold.
void Scene::purchaseShopItem(int64_t index) {
    if (!runState || index < 0 || index >= int64_t(shopItems.size())) return;
    ShopItem& item = shopItems[size_t(index)];
    rogue::RunState& run = *runState;
    if (item.Sold || item.Locked || run.Currency < item.Cost) return;
    // The Locked flag dates from the last refresh, so eligibility is tested again at the moment of
    // buying.
    if (!shopItemEligible(item)) {
        item.Locked = true;
        return;
    }
    // A tower the run already owns is not sold: it would charge for nothing.
    if (item.Type == ShopItemTower && run.HasTower(item.TowerID)) return;
    run.Currency -= item.Cost;
    item.Sold = true;
    shopSelected = -1;
    if (audioManager != nullptr) audioManager->PlaySound(item.Type == ShopItemHeal ? shopSoundUIConfirm : shopSoundUpgrade);
    addFloating("-" + std::to_string(item.Cost) + " CREDITS", {255, 190, 60, 255}, -40);
    switch (item.Type) {
        case ShopItemTower: run.AddTower(item.TowerID); break;
        case ShopItemSkill: run.AddSkill(item.TowerID, item.SkillID); break;
        case ShopItemHeal:
            // Capped at the maximum: 18 of 20 lives plus 4 ends at 20.
            run.Lives = std::min(run.Lives + item.HealAmount, run.MaxLives);
            addFloating("+" + std::to_string(item.HealAmount) + " LIVES", {0, 255, 100, 255}, -70);
            break;
        case ShopItemRelic:
            run.AddRelic(item.RelicID);
            if (saveManager != nullptr) saveManager->DiscoverRogueRelic(item.RelicID);
            break;
        case ShopItemOverdriveCore:
            // The factors multiply, so a second core compounds: 1.05 * 1.05 = 1.1025 on damage.
            run.EventMods.DamageMult *= 1.05;
            run.EventMods.FireRateMult *= 1.05;
            run.EventMods.CooldownMult *= 0.95;
            break;
        default: break;
    }
    // Saved last, so the stored run holds both the payment and what it bought.
    persistRun();
}

// Free rerolls go first and leave the price alone. Paid ones cost 50, then 80, 110, 140, rising by
// 30.
void Scene::rerollShop() {
    if (!runState) return;
    if (shopFreeRerolls > 0) {
        --shopFreeRerolls;
    } else {
        if (runState->Currency < shopRerollCost) return;
        runState->Currency -= shopRerollCost;
        shopRerollCost = 80 + 30 * shopRerollNum;
        ++shopRerollNum;
    }
    // Kept across the call, which would otherwise put the price back to 50 and refill the free
    // rerolls.
    const int64_t cost = shopRerollCost, num = shopRerollNum, free = shopFreeRerolls;
    generateShopItems();
    shopRerollCost = cost, shopRerollNum = num, shopFreeRerolls = free;
    cardAnimTimer = 0;
    persistRun();
}

// Leaving takes precedence over any other input in the tick. Locks are refreshed before input is
// read, so taps and digits see current ones.
void Scene::updateShop() {
    updateTooltipState(1.0 / 60);
    if (keyPressed(keyCode.escape) || actionsJustPressed(input::ActionCancel)) {
        startTransition(StateMap);
        persistRun();
        return;
    }
    refreshShopItemLocks();
    // A tap and a digit in one tick both act: the keys follow the tap.
    updateShopPointer();
    // Digits 1 to 4 buy in grid order.
    for (int64_t i = 0; i < std::min<int64_t>(int64_t(shopItems.size()), 4); ++i)
        if (keyPressed(keyCode.digits[size_t(i)])) {
            // The lowest pressed digit wins and ends the tick, even when the purchase is refused,
            // so a reroll key pressed with it is ignored.
            purchaseShopItem(i);
            return;
        }
    // The draft's reroll key restocks here as the button does.
    if (keyPressed(keyCode.keyR) || actionsJustPressed(input::ActionSubtabPrev)) {
        rerollShop();
        shopSelected = -1;
        playSound(11);  // ui_confirm, as the button plays
    }
}

}  // namespace hw::roguescene
