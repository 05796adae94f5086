#pragma once
#include <nlohmann/json.hpp>

#include "engine/math/Math.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The wallet: money, diamonds, lifetime earnings, play time and the rating prompt's flags.
// Every payment and income goes through it, and every change raises an event.
class GameController : public MonoSingleton<GameController> {
public:
    static constexpr double MaxOfflineTimeWithoutManager = 7200.0;
    static constexpr double MaxOfflineTimeWithManager = 36000.0;

    double Money = 0.0;
    double TotalEarnedMoney = 0.0;
    double Diamonds = 0.0;
    bool IsClaimedRateUsReward = false;
    bool IsRateViewAvailable = true;
    // Total play time in seconds (double, so it keeps advancing after hundreds of hours).
    double PlayTime = 0.0;

    // Save record stored under "gameControllerData".
    struct GameControllerSaveData {
        double Money = 0.0;
        double TotalEarnedMoney = 0.0;
        double Diamonds = 0.0;
        bool IsClaimedRateUsReward = false;
        bool IsRateViewAvailable = true;
        double PlayTime = 0.0;
        void CreateMemento(const GameController& c);
        void RestoreMemento(GameController& c) const;
    };
    static constexpr const char* SaveKey = "gameControllerData";

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool HasMoney(double count) const { return count <= Money; }
    void AddMoney(double count, bool playPunchTween);
    void RemoveMoney(double count);
    // Gives exactly enough to afford `count`: Money becomes max(Money, count).
    void ForceSetMoneyCount(double count);
    void AddMoneyWithCreateWorldCanvasText(const eng::Vec3& worldPosition, double count, float fontNormalizedSize);
    bool HasDiamonds(double count) const { return count <= Diamonds; }
    bool TryPayDiamonds(double count);
    void AddDiamonds(double count, bool playPunchTween);
    void RemoveDiamonds(double count);
    void ClaimRateUsReward() { IsClaimedRateUsReward = true; }
    // Resets the resort before moving on: sections, parking and money; the rest carries over.
    void ResetGame();
    // Money the resort earned while the game was away: the resort's earning rate × multiplier
    // × the time away (capped at 2 h, 10 h with the offline manager) × the offline share.
    double GetOfflineMoney(float offlineTime, bool managerPurchased, float multiplier) const;

private:
    void OnPrepareSaveData(const Payload&);
    void OnEverythingLoaded(const Payload&);
};

void to_json(nlohmann::ordered_json& j, const GameController::GameControllerSaveData& d);
void from_json(const nlohmann::ordered_json& j, GameController::GameControllerSaveData& d);

}  // namespace slopeside
