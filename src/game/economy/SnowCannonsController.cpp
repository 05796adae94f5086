/*
 * Keeps the list of the level's cannons and turns a tap on a broken one into a repair and a
 * payment. The list is filled and its cannons repaired when everything has loaded, and IsInit then
 * lets the cannons' own updates run. The queries and DestroyAllSnowCannons walk the same list and
 * skip references that yield null.
 */
#include "game/economy/SnowCannonsController.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SectionsController.h"
#include "game/economy/SnowCannon.h"
#include "game/foundation/Events.h"
#include "game/foundation/GameController.h"
#include "game/progression/EpicUpgradesController.h"

namespace slopeside {

void SnowCannonsController::OnEnable() {
    EventsController::RegisterListener(SceneEvent::EverythingLoaded, this, &SnowCannonsController::OnEverythingLoaded);
    EventsController::RegisterListener(RaycastInputControllerEvent::SnowCannonClicked, this,
                                       &SnowCannonsController::OnSnowCannonClicked);
}

void SnowCannonsController::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::EverythingLoaded, this, &SnowCannonsController::OnEverythingLoaded);
    EventsController::UnregisterListener(RaycastInputControllerEvent::SnowCannonClicked, this,
                                         &SnowCannonsController::OnSnowCannonClicked);
}

void SnowCannonsController::OnEverythingLoaded(const Payload&) {
    // Keeps a repeated load from listing a cannon twice.
    snowCannons.clear();
    for (SnowCannon* c : world().FindAll<SnowCannon>()) {
        snowCannons.emplace_back(c);
        c->Repair();
    }
    // Set after the repairs: a cannon's countdown starts at 0, which its Update would otherwise
    // take as run out.
    IsInit = true;
}

void SnowCannonsController::OnSnowCannonClicked(const Payload& p) {
    const auto* clicked = p.TryGet<SnowCannon*>();
    if (!clicked) return;
    // The event's pointer is compared with the list before it is used, so a cannon that is not
    // listed is ignored.
    SnowCannon* cannon = nullptr;
    for (const auto& ref : snowCannons)
        if (ref.Get() == *clicked) cannon = ref.Get();
    if (!cannon || !cannon->IsDestroyed) return;
    // Repair clears IsDestroyed, so a second tap on the same cannon stops at the check above and
    // pays nothing.
    cannon->Repair();
    if (GameController* game = GameController::Instance())
        game->AddMoneyWithCreateWorldCanvasText(cannon->MoneyTextSpawnPosition(), GetSnowCannonMoneyReward(), 1.3f);
    EventsController::TriggerEvent(SnowCannonsControllerEvent::SnowCannonRepaired, cannon);
}

// Earnings per second times the seconds set, times the epic bonus: a rate of 50, 60 seconds and a
// multiplier of 1.5 give 4500. Without a sections controller the rate, and so the reward, is 0.
double SnowCannonsController::GetSnowCannonMoneyReward() const {
    const SectionsController* sections = SectionsController::Instance();
    const double rate = sections ? sections->GetMoneyEarningsPerSecond(SectionType::None) : 0.0;
    const double reward = rate * GlobalSettingsController::Settings().snowCannonSecondsReward *
                          static_cast<double>(GetEpicUpgradeBonusMultiplier());
    // Keeps an infinite or NaN amount from being added to the player's money.
    if (std::isfinite(reward)) return reward;
    eng::Log::Error("snow cannon reward is not finite ({}); read as 0", reward);
    return 0.0;
}

float SnowCannonsController::GetEpicUpgradeBonusMultiplier() {
    // Without the epic upgrades controller in the loaded scenes there is no bonus.
    const EpicUpgradesController* epic = EpicUpgradesController::Instance();
    const EpicUpgrade* u = epic ? epic->GetEpicUpgradeByType(EpicUpgradeType::BetterSnowCannons) : nullptr;
    // The bonus is a fraction on top of 1: a value of 0.5 gives 1.5.
    return u ? 1.0f + EpicUpgradesController::GetCurrentBonusValue(*u) : 1.0f;
}

SnowCannon* SnowCannonsController::GetNearestSnowCannon(const eng::Vec3& from) const {
    SnowCannon* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& ref : snowCannons) {
        SnowCannon* c = ref.Get();
        if (!c || !c->IsDestroyed) continue;
        const float d = glm::distance(from, c->transform().position());
        // The strict comparison lets the earlier cannon in the list win a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// An empty list counts as all repaired, so this is also true before the level has loaded.
bool SnowCannonsController::IsAllSnowCannonsRepaired() const {
    for (const auto& ref : snowCannons)
        if (const SnowCannon* c = ref.Get(); c && c->IsDestroyed) return false;
    return true;
}

// Breaks working cannons at once, without the tutorial check that SnowCannon::Update makes.
void SnowCannonsController::DestroyAllSnowCannons() {
    for (const auto& ref : snowCannons)
        if (SnowCannon* c = ref.Get()) c->SetAsDestroyed();
}

}  // namespace slopeside
