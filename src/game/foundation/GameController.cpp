/*
 * Keeps the player's balances and changes them through methods that check the amount, update the
 * field and then raise an event, so listeners already read the new value. Saving and loading are
 * event-driven too: PrepareSaveData copies the fields into a record for SaveController, and
 * EverythingLoaded reads that record back. Reset and offline income draw on other controllers, and
 * each of those may be absent from the scene.
 */
#include "game/foundation/GameController.h"

#include <fmt/format.h>

#include <cmath>

#include "game/persistence/SavedValues.h"
#include "game/ui/UIWorldTexts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/persistence/SaveController.h"
#include "game/simulation/ClientsController.h"

namespace slopeside {
namespace {

// Amounts must be finite and at least 0; anything else is a caller's fault and is refused so
// that the balances (and every later save) stay valid.
bool ValidAmount(double count, const char* operation) {
    // NaN fails the finite test and is refused; 0 passes, so a change by 0 still raises its event.
    if (std::isfinite(count) && count >= 0.0) return true;
    eng::Log::Error("GameController.{}: refused amount {}", operation, count);
    return false;
}

}  // namespace

// Each registration needs its match in OnDisable: the bus keeps a raw pointer to this object, and
// registering twice would run the handler twice per event.
void GameController::OnEnable() {
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &GameController::OnPrepareSaveData);
    EventsController::RegisterListener(SceneEvent::EverythingLoaded, this, &GameController::OnEverythingLoaded);
}

void GameController::OnDisable() {
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &GameController::OnPrepareSaveData);
    EventsController::UnregisterListener(SceneEvent::EverythingLoaded, this, &GameController::OnEverythingLoaded);
}

void GameController::Update() { PlayTime += eng::Time::deltaTime(); }

void GameController::AddMoney(double count, bool playPunchTween) {
    if (!ValidAmount(count, "AddMoney")) return;
    Money += count;
    // Spending leaves this total alone: earn 100, then pay 30, and it still counts the full 100.
    TotalEarnedMoney += count;
    EventsController::TriggerEvent(GameControllerEvent::MoneyValueChanged, playPunchTween);
}

void GameController::RemoveMoney(double count) {
    if (!ValidAmount(count, "RemoveMoney")) return;
    const double left = Money - count;
    // Paying more than is held empties the balance instead of going negative: 50 - 80 is stored as
    // 0. Nothing is reported back, so a caller that must refuse such a payment asks HasMoney
    // first.
    Money = left <= 0.0 ? 0.0 : left;
    EventsController::TriggerEvent(GameControllerEvent::MoneyValueChanged, false);
}

void GameController::ForceSetMoneyCount(double count) {
    if (!ValidAmount(count, "ForceSetMoneyCount")) return;
    // TotalEarnedMoney is not touched, so a top-up does not count as earnings. The event is raised
    // even when Money was already high enough and stays the same.
    Money = std::max(Money, count);
    EventsController::TriggerEvent(GameControllerEvent::MoneyValueChanged, false);
}

void GameController::AddMoneyWithCreateWorldCanvasText(const eng::Vec3& worldPosition, double count,
                                                       float fontNormalizedSize) {
    // The floating text keeps the amount and is formatted only when drawn; a scene without
    // the world-text service shows none. The income itself is what counts here.
    if (std::isfinite(count))
        if (UIWorldTextsController* texts = UIWorldTextsController::Instance())
            texts->CreateMoneyText(worldPosition, count, fontNormalizedSize);
    // A non-finite count skips the text but still comes here, so that AddMoney refuses and logs
    // it.
    AddMoney(count, false);
}

bool GameController::TryPayDiamonds(double count) {
    if (!ValidAmount(count, "TryPayDiamonds")) return false;
    // An exact balance is enough: 10 held pays a price of 10 and leaves 0. On false the diamonds
    // are unchanged and no event was raised.
    if (count > Diamonds) return false;
    RemoveDiamonds(count);
    return true;
}

void GameController::AddDiamonds(double count, bool playPunchTween) {
    if (!ValidAmount(count, "AddDiamonds")) return;
    Diamonds += count;
    EventsController::TriggerEvent(GameControllerEvent::DiamondsValueChanged, playPunchTween);
}

void GameController::RemoveDiamonds(double count) {
    if (!ValidAmount(count, "RemoveDiamonds")) return;
    const double left = Diamonds - count;
    Diamonds = left <= 0.0 ? 0.0 : left;
    EventsController::TriggerEvent(GameControllerEvent::DiamondsValueChanged, false);
}

void GameController::ResetGame() {
    if (SectionsController* sections = SectionsController::Instance()) sections->ResetSections();
    if (ParkingController* parking = ParkingController::Instance()) parking->ResetParking();
    // The next resort starts without the cars of this one.
    if (ClientsController* clients = ClientsController::Instance()) clients->ResetValues();
    // Goes through RemoveMoney so that money listeners are told of the empty balance before
    // GameReseted is raised.
    RemoveMoney(Money);
    EventsController::TriggerEvent(GameControllerEvent::GameReseted);
}

double GameController::GetOfflineMoney(float offlineTime, bool managerPurchased, float multiplier) const {
    const SectionsController* sections = SectionsController::Instance();
    const double rate = sections ? sections->GetMoneyEarningsPerSecond(SectionType::None) : 0.0;
    const double cap = managerPurchased ? MaxOfflineTimeWithManager : MaxOfflineTimeWithoutManager;
    // A time that is not a number (a broken clock) counts as no time away.
    const double t = std::isnan(offlineTime) ? 0.0 : std::clamp(static_cast<double>(offlineTime), 0.0, cap);
    // Example: a rate of 5, a multiplier of 2 and 10800 s away without the manager. The time is
    // cut to 7200, giving 5 × 2 × 7200 = 72000 before the offline share is applied. A negative
    // time has become 0 by now, and an infinite one the cap.
    const double money = rate * multiplier * t * GlobalSettingsController::Settings().offlineBonusMultiplier;
    // Catches what clamping the time cannot: an infinite or NaN rate, multiplier or share,
    // including 0 × infinity, which is NaN.
    if (std::isfinite(money)) return money;
    eng::Log::Error("offline money is not finite ({}); read as 0", money);
    return 0.0;
}

void GameController::OnPrepareSaveData(const Payload&) {
    GameControllerSaveData record;
    record.CreateMemento(*this);
    if (SaveController* save = SaveController::Instance()) save->SetData(SaveKey, record);
}

void GameController::OnEverythingLoaded(const Payload&) {
    SaveController* save = SaveController::Instance();
    if (!save) return;
    // An exception leaving a listener would end the EverythingLoaded dispatch, so later listeners
    // would not be called and PostEverythingLoaded would not be raised. The wallet is written only
    // after the record has been read, so a failed read leaves it as it was.
    try {
        GameControllerSaveData record;
        if (save->TryGetData(SaveKey, record)) record.RestoreMemento(*this);
    } catch (const std::exception& e) {
        save->ReportRestoreFailure(SaveKey, e.what());
    }
}

void GameController::GameControllerSaveData::CreateMemento(const GameController& c) {
    Money = c.Money;
    TotalEarnedMoney = c.TotalEarnedMoney;
    Diamonds = c.Diamonds;
    IsClaimedRateUsReward = c.IsClaimedRateUsReward;
    IsRateViewAvailable = c.IsRateViewAvailable;
    PlayTime = c.PlayTime;
}

void GameController::GameControllerSaveData::RestoreMemento(GameController& c) const {
    // Values from storage are checked: a negative or non-finite amount would poison every
    // later computation and save. Such a value is logged and read as 0.
    auto amount = [](double v, const char* name) {
        if (std::isfinite(v) && v >= 0.0) return v;
        saved::NoteClamped(fmt::format("{}: {} is out of range; read as 0", name, v));
        return 0.0;
    };
    // The fields are assigned directly, so a restore raises neither MoneyValueChanged nor
    // DiamondsValueChanged.
    c.Money = amount(Money, "Money");
    c.TotalEarnedMoney = amount(TotalEarnedMoney, "TotalEarnedMoney");
    c.Diamonds = amount(Diamonds, "Diamonds");
    c.IsClaimedRateUsReward = IsClaimedRateUsReward;
    c.IsRateViewAvailable = IsRateViewAvailable;
    c.PlayTime = amount(PlayTime, "PlayTime");
}

// These key names are the stored format and must stay the same as those in from_json, or values
// already saved are no longer found.
void to_json(nlohmann::ordered_json& j, const GameController::GameControllerSaveData& d) {
    saved::RecordWriter{j}("Money", d.Money)("TotalEarnedMoney", d.TotalEarnedMoney)("Diamonds", d.Diamonds)(
        "IsClaimedRateUsReward", d.IsClaimedRateUsReward)("IsRateViewAvailable", d.IsRateViewAvailable)("PlayTime", d.PlayTime);
}

void from_json(const nlohmann::ordered_json& j, GameController::GameControllerSaveData& d) {
    // Filled apart and copied at the end, so a read that throws halfway leaves `d` unchanged.
    GameController::GameControllerSaveData out;
    out.Money = saved::Number(j, "Money", 0.0);
    out.TotalEarnedMoney = saved::Number(j, "TotalEarnedMoney", 0.0);
    out.Diamonds = saved::Number(j, "Diamonds", 0.0);
    out.IsClaimedRateUsReward = saved::Bool(j, "IsClaimedRateUsReward", false);
    // The fallback is true, matching the field's initial value in the record.
    out.IsRateViewAvailable = saved::Bool(j, "IsRateViewAvailable", true);
    out.PlayTime = saved::Number(j, "PlayTime", 0.0);
    d = out;
}

}  // namespace slopeside
