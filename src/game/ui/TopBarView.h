#pragma once
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Payload.h"
#include "game/ui/HudBar.h"

namespace slopeside {

// The top bar (a bar of the heads-up display, not a view: it never blocks): the money and diamond counters and the resort's earning rate per minute. The
// counters follow the wallet's events (a punch when the event asks for one); the rate, once
// everything is loaded, is worked out whenever its text is read. Texts keep their numbers and
// are formatted only when read, so a wallet event per payment costs no formatting.
class TopBarView : public HudBar {
public:
    eng::Ref<eng::Text> cashPerMinute;
    eng::Ref<eng::Text> cash;
    eng::Ref<eng::Text> diamonds;
    eng::Ref<eng::Button> diamondsButton;  // opens the epic upgrades while the top view is visible

    template <class V> void Reflect(V& v) {
        v("cashPerMinute", cashPerMinute);
        v("cash", cash);
        v("diamonds", diamonds);
        v("diamondsButton", diamondsButton);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Writes both counters: the wallet minus what is still flying in; punches as asked.
    void ShowCounters(bool punchCash, bool punchDiamonds);

    static std::string FormatCash(double money, float);
    static std::string FormatDiamonds(double diamonds, float);
    static std::string FormatRate(double perMinute, float);

private:
    void OnPostEverythingLoaded(const Payload&);
    void OnMoneyValueChanged(const Payload& p);
    void OnDiamondsValueChanged(const Payload& p);
    void WriteCounters();
    void WriteRate();
    static double CurrentRate(const eng::Component& owner, double last);
    eng::Tween cashTween_;
    eng::Tween diamondsTween_;
    int diamondsListener_ = 0;
};

}  // namespace slopeside
