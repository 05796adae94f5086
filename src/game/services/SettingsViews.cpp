/*
 * Connects the buttons of the settings, rating and exit windows to the controllers that do the
 * work. Handlers are attached once on waking and look up their controllers on each click, so a
 * controller may appear later or be absent. The settings window keeps no copy of the switches:
 * clicks change the controller and the per-frame update shows what it finds there. In the rating
 * window a claim has to come before hiding, because claims are refused once hiding has begun.
 */
#include "game/services/SettingsViews.h"

#include <cctype>

#include "engine/core/SceneObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Url.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/services/SettingsController.h"
#include "game/tutorial/TutorialController.h"
#include "game/ui/CanvasController.h"
#include "game/ui/FlyingCurrency.h"

namespace slopeside {

namespace {

// Skips a button that is not assigned. The handler runs only while the reference to its owner
// still holds, which is why the handlers below use their own reference to the same view without
// testing it.
template <class F>
void OnClick(const eng::Ref<eng::Button>& button, eng::Component* owner, F f) {
    eng::Button* b = button.Get();
    if (!b) return;
    eng::Ref<eng::Component> self(owner);
    b->AddListener([self, f] {
        if (self) f();
    });
}

// Keeps letters, digits and - _ . ~ and writes any other byte as % and two hex digits: a space,
// 32, gives 2 and 0, so "%20". The unsigned char matters: a negative value would be invalid for
// isalnum and would index outside the hex table.
std::string PercentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// An empty result means the address was refused; the caller logs that and opens nothing. The
// subject needs no such check because it is encoded.
std::string SettingsView::SupportLink(const std::string& address, const std::string& subject) {
    // The address is configuration, but it still goes into a link: nothing in it may start a
    // query of its own.
    if (address.find_first_of("?&%#/ ") != std::string::npos) return {};
    return "mailto:" + address + "?subject=" + PercentEncode(subject);
}

void SettingsView::Awake() {
    BaseView::Awake();
    OnClick(soundsButton, this, [] {
        if (auto* s = SettingsController::Instance()) s->SetSoundsEnabled(!s->SoundsEnabled());
    });
    OnClick(notificationsButton, this, [] {
        if (auto* s = SettingsController::Instance()) s->SetNotificationsEnabled(!s->NotificationsEnabled());
    });
    OnClick(vibrationsButton, this, [] {
        if (auto* s = SettingsController::Instance()) s->SetVibrationsEnabled(!s->VibrationsEnabled());
    });
    OnClick(rateButton, this, [] {
        if (auto* r = RateGameController::Instance()) r->AskForReview();
    });
    OnClick(supportButton, this, [] {
        const auto* s = SettingsController::Instance();
        if (!s || s->supportAddress.empty()) return;
        const std::string link = SupportLink(s->supportAddress, s->supportSubject);
        if (link.empty()) eng::Log::Error("config/links.json: supportAddress '{}' is not a mail address", s->supportAddress);
        else eng::Url::Open(link);
    });
}

// Reads the switches on every frame while visible, so a change made elsewhere shows as well. The
// marks are active when a switch is off, and SetActive is called only on a difference.
void SettingsView::Update() {
    if (!IsVisible()) return;
    const auto* s = SettingsController::Instance();
    if (!s) return;
    auto mark = [](const eng::Ref<eng::SceneObject>& o, bool off) {
        if (eng::SceneObject* m = o.Get(); m && m->activeSelf() != off) m->SetActive(off);
    };
    mark(soundsOff, !s->SoundsEnabled());
    mark(notificationsOff, !s->NotificationsEnabled());
    mark(vibrationsOff, !s->VibrationsEnabled());
}

// Does nothing when no store link is configured.
void RateGameController::AskForReview() {
    const auto* s = SettingsController::Instance();
    if (s && !s->storeUrl.empty()) eng::Url::Open(s->storeUrl);
}

void RateGameView::Awake() {
    BaseView::Awake();
    eng::Ref<RateGameView> self(this);
    auto review = [] {
        if (auto* r = RateGameController::Instance()) r->AskForReview();
    };
    // Opens the store and closes the window without claiming the reward.
    OnClick(rateButton, this, [self, review] {
        review();
        self->Hide();
    });
    OnClick(noThanksButton, this, [self] { self->Hide(); });
    OnClick(claimButton, this, [self] {
        self->Claim();
        self->Hide();
    });
    OnClick(rateAndClaimButton, this, [self, review] {
        // Stops a second click during the hiding from opening the store again. Claim has its own
        // check, but the review call comes before it.
        if (self->IsHiding()) return;
        review();
        self->Claim();
        if (auto* g = GameController::Instance()) g->IsRateViewAvailable = false;
        self->Hide();
    });
}

// Exactly one state is shown: the reward part until it is claimed, the other part afterwards.
// Without a GameController the reward counts as unclaimed.
void RateGameView::OnBeforeShowing() {
    const GameController* g = GameController::Instance();
    const bool claimed = g && g->IsClaimedRateUsReward;
    if (auto* o = rewardContainer.Get()) o->SetActive(!claimed);
    if (auto* o = noRewardContainer.Get()) o->SetActive(claimed);
    if (auto* t = rewardLabel.Get())
        t->SetTerm("AdViewGems", {std::to_string(GlobalSettingsController::Settings().rateGameDiamondsReward)});
}

// Returns false and pays nothing without a GameController, after an earlier claim, or while the
// window is hiding. The claim is made before the diamonds are paid, and they go either through the
// flying view or straight to the game, not both.
bool RateGameView::Claim() {
    GameController* g = GameController::Instance();
    if (!g || g->IsClaimedRateUsReward || IsHiding()) return false;
    g->ClaimRateUsReward();
    if (auto* fly = FlyingCurrencyView::Instance()) fly->AddDiamondWithTween(rewardDiamonds, 10);
    else g->AddDiamonds(rewardDiamonds, true);
    return true;
}

void ExitGameView::Awake() {
    BaseView::Awake();
    eng::Ref<ExitGameView> self(this);
    // Quitting is only requested here by setting a flag; the handler itself returns normally.
    OnClick(yesButton, this, [self] {
        self->Hide();
        eng::Application::quitRequested = true;
    });
    OnClick(noButton, this, [self] { self->Hide(); });
}

void ExitGameView::OnEnable() {
    EventsController::RegisterListener(InputControllerEventType::ButtonEscape, this, &ExitGameView::OnButtonEscape);
}

void ExitGameView::OnDisable() {
    EventsController::UnregisterListener(InputControllerEventType::ButtonEscape, this, &ExitGameView::OnButtonEscape);
}

// One press does one thing. Until the RepairSnowCannons step is completed it is ignored; then, if
// any view is active, it closes the last visible one; only with none active does it open this
// window. Without a tutorial controller nothing is held back.
void ExitGameView::OnButtonEscape(const Payload&) {
    const TutorialController* t = TutorialController::Instance();
    if (t && !t->IsStepCompleted(TutorialStepType::RepairSnowCannons)) return;
    CanvasController* cc = CanvasController::Instance();
    if (cc && cc->IsAnyViewActive()) {
        cc->HideLastVisibleView();
        return;
    }
    if (!IsVisible()) Show();
}

}  // namespace slopeside
