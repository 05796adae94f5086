#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"
#include "game/foundation/Payload.h"
#include "game/ui/BaseView.h"

namespace slopeside {

// The settings screen: three switches (each with its "off" mark), the rating and support
// links; the leaderboard, achievements and music buttons do nothing yet.
class SettingsView : public BaseView {
public:
    eng::Ref<eng::Button> soundsButton, notificationsButton, vibrationsButton;
    eng::Ref<eng::SceneObject> soundsOff, notificationsOff, vibrationsOff;
    eng::Ref<eng::Button> rateButton, supportButton;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        v("soundsButton", soundsButton);
        v("notificationsButton", notificationsButton);
        v("vibrationsButton", vibrationsButton);
        v("soundsOff", soundsOff);
        v("notificationsOff", notificationsOff);
        v("vibrationsOff", vibrationsOff);
        v("rateButton", rateButton);
        v("supportButton", supportButton);
    }
    void Awake() override;
    void Update() override;
    // The mail to support with its subject, as a mailto: link.
    static std::string SupportLink(const std::string& address, const std::string& subject);
};

// Asks for a rating on the game's store page.
class RateGameController : public MonoSingleton<RateGameController> {
public:
    void AskForReview();
};

// The rating offer: rate, or rate and claim the diamond reward once.
class RateGameView : public BaseView {
public:
    static constexpr double rewardDiamonds = 30;
    eng::Ref<eng::SceneObject> rewardContainer, noRewardContainer;
    eng::Ref<eng::Text> rewardLabel;
    eng::Ref<eng::Button> rateButton, noThanksButton, claimButton, rateAndClaimButton;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        v("rewardContainer", rewardContainer);
        v("noRewardContainer", noRewardContainer);
        v("rewardLabel", rewardLabel);
        v("rateButton", rateButton);
        v("noThanksButton", noThanksButton);
        v("claimButton", claimButton);
        v("rateAndClaimButton", rateAndClaimButton);
    }
    void Awake() override;
    void OnBeforeShowing() override;
    // Pays the reward unless it was paid already or the view is on its way out: a press
    // repeated during the hide animation pays nothing more.
    bool Claim();
};

// The back key: closes the last open view, or with none open offers to quit. Nothing happens
// until the tutorial has had the snow cannons repaired.
class ExitGameView : public BaseView {
public:
    eng::Ref<eng::Button> yesButton, noButton;
    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        v("yesButton", yesButton);
        v("noButton", noButton);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnButtonEscape(const Payload&);
};

}  // namespace slopeside
