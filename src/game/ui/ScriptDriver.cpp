/*
 * Plays a parsed script against the running game and prints what the interface shows. A system in
 * the world's input phase calls Frame, which waits for the load, fixes the script's zero time and
 * passes the elapsed time to RunDue. RunDue ends holds that are due, moves the fingers of running
 * strokes and then starts new commands, recording them first if asked. A command that finds its
 * target blocked leaves a note and the script goes on, while a missing target sets the error,
 * after which nothing more runs. The print functions at the end only read the world.
 */
#include "game/ui/ScriptDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/GameHost.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/EverythingLoadedEventTrigger.h"
#include "game/foundation/GameController.h"
#include "game/ui/CanvasController.h"
#include "game/ui/TopBarView.h"
#include "game/ui/WorldTap.h"

namespace slopeside {

// Held by a shared pointer, because the world's input system refers to it as well and may outlast
// the driver. The host and both streams are plain pointers that the caller must keep valid.
struct ScriptDriver::State {
    GameHost* host = nullptr;
    std::ostream* out = nullptr;
    std::vector<ScriptCommand> commands;
    size_t next = 0;
    std::optional<double> loadedAt;  // game time of the first frame after the load
    bool paused = false;
    // The second half of a hold: the button is pressed when the command runs and let go once
    // script time reaches at.
    struct Release {
        double at;  // script time
        eng::Ref<eng::Button> button;
        std::string path;
        int line;
    };
    std::vector<Release> releases;
    // Pointer strokes in progress (drag and pinch): fingers moving from `from` to `to` between
    // two script times, one pointer event per finger and frame.
    struct Stroke {
        double start, end;
        std::vector<int> ids;
        std::vector<eng::Vec2> from, to;
    };
    std::vector<Stroke> strokes;
    ScriptDriver::ClickHandler clickHandler;
    std::optional<ScriptError> error;
    bool alive = true;
    std::ostream* record = nullptr;

    // Script time counts from loadedAt, so it is 0 until the load is complete.
    double Now() const { return loadedAt ? eng::Time::time() - *loadedAt : 0.0; }
    void Note(const ScriptCommand& c, const std::string& what) {
        *out << fmt::format("[{:8.2f}] line {}: {}\n", Now(), c.line, what);
    }
    // Keeps the first error and drops later ones. It doesn't leave the calling method, so callers
    // have to return by themselves.
    void Fail(int line, std::string message) {
        if (!error) error = ScriptError{line, std::move(message)};
    }

    void Frame() {
        if (!alive || error) return;
        if (!loadedAt) {
            if (!EverythingLoadedEventTrigger::IsEverythingLoaded()) return;
            // Set once. Commands at time 0 run in this same frame.
            loadedAt = eng::Time::time();
        }
        RunDue(Now());
    }

    // Writes a command that changes the game as a script line at the script time it runs.
    void Record(const ScriptCommand& c, double now) {
        using K = ScriptCommand::Kind;
        // Printing changes nothing in the game, so a replay doesn't need it.
        if (!record || c.kind == K::Print) return;
        // The time written is the one at which the command really runs, not the one it was planned
        // for. A command due at 2 that runs in a frame at 2.0167 is recorded as 2.016.
        std::string line = ScriptTimeText(now) + " " + ScriptCommandName(c.kind);
        switch (c.kind) {
            case K::Press:
            case K::Tap:
            case K::Key: line += " " + c.target; break;
            // Without a precision, fmt writes the shortest decimal that reads back as the same
            // double, so the amount survives a replay exactly.
            case K::Hold: line += fmt::format(" {} {}", c.target, c.amount); break;
            case K::Resume: line += fmt::format(" {}", c.amount); break;
            case K::Give: line += fmt::format(" {} {}", c.target, c.amount); break;
            case K::Click:
                // A click holds either a path or two coordinates, so these two lines cover both
                // forms.
                if (!c.target.empty()) line += " " + c.target;
                for (double v : c.numbers) line += fmt::format(" {}", v);
                break;
            case K::Drag:
            case K::Pinch:
                for (double v : c.numbers) line += fmt::format(" {}", v);
                line += fmt::format(" {}", c.amount);
                break;
            default: break;
        }
        *record << line << "\n";
    }

    void RunDue(double now) {
        if (!alive || error) return;
        // Releases and strokes come before new commands, so something started in this call gets
        // its first follow-up in a later call. A press and its release therefore never fall into
        // the same pass, however short the hold.
        for (size_t i = 0; i < releases.size();) {
            if (releases[i].at <= now + 1e-9) {
                // Copied and erased before the events go out, so a click that leads back into
                // RunDue can't release the same hold twice.
                Release r = releases[i];
                releases.erase(releases.begin() + static_cast<long>(i));
                // A button that no longer exists gives null, and its release is dropped without an
                // error.
                if (eng::Button* b = r.button.Get()) {
                    // The order is that of a real finger: up, then the click, then leaving the
                    // button.
                    eng::UiInput::PointerUp(*b);
                    eng::UiInput::PointerClick(*b);
                    eng::UiInput::PointerExit(*b);
                }
            } else {
                ++i;
            }
        }
        for (size_t i = 0; i < strokes.size();) {
            const Stroke& st = strokes[i];
            // A drag from 2 to 2.5 seconds is halfway at 2.25. The clamp keeps the fingers at
            // their start if now is still before start, which can happen for a stroke begun during
            // a pause, and at their end if a frame comes late.
            const double k = std::clamp((now - st.start) / (st.end - st.start), 0.0, 1.0);
            const bool last = k >= 1.0;
            for (size_t f = 0; f < st.ids.size(); ++f) {
                const eng::Vec2 at = st.from[f] + (st.to[f] - st.from[f]) * static_cast<float>(k);
                eng::Input::QueuePointer({st.ids[f], eng::PointerPhase::Move, at});
                // The last move is sent before the up, so the finger is lifted exactly at its end
                // point.
                if (last) eng::Input::QueuePointer({st.ids[f], eng::PointerPhase::Up, at});
            }
            if (last) strokes.erase(strokes.begin() + static_cast<long>(i));
            else ++i;
        }
        // The small tolerance stops rounding in the time subtraction from pushing a command to the
        // next frame. While paused, times are ignored: with a pause at 5 and a resume at 8, both
        // run in the pass that reaches 5. After the resume the time test applies again within the
        // same loop.
        while (next < commands.size() && !error && (paused || commands[next].t <= now + 1e-9)) {
            Record(commands[next], now);
            // The index moves on before Run starts, so a failed command still counts as passed.
            Run(commands[next++]);
        }
    }

    void StartStroke(double start, double seconds, std::vector<int> ids, std::vector<eng::Vec2> from,
                     std::vector<eng::Vec2> to) {
        // The down events are queued at once, and the moves follow from the next RunDue. The three
        // lists run in parallel, one entry per finger, and need equal lengths.
        for (size_t f = 0; f < ids.size(); ++f) eng::Input::QueuePointer({ids[f], eng::PointerPhase::Down, from[f]});
        strokes.push_back({start, start + seconds, std::move(ids), std::move(from), std::move(to)});
    }

    // Prints position, zoom and remaining glide, enough to tell whether the camera has come to
    // rest.
    void PrintCamera(const ScriptCommand& c) {
        const CameraController* rig = CameraController::Instance();
        const eng::Camera* cam = rig ? rig->CameraMain() : nullptr;
        if (!cam) {
            Fail(c.line, "print camera: the scene has no camera rig");
            return;
        }
        const eng::Vec3 p = rig->transform().position();
        *out << fmt::format("  rig ({:.3f}, {:.3f}, {:.3f}) size {:.3f} glide ({:.4f}, {:.4f}){}{}\n", p.x, p.y, p.z,
                            cam->orthographicSize, rig->panVelocity.x, rig->panVelocity.z,
                            rig->isPanning ? " panning" : "", rig->isZooming ? " zooming" : "");
        CameraController::TriggeredLimit limit;
        // Called for the limit it reports; the clamped position is ignored and the rig doesn't
        // move.
        rig->Clamp(p, limit);
        if (limit != CameraController::TriggeredLimit::None)
            *out << fmt::format("  at the range box's {} face\n", limit == CameraController::TriggeredLimit::X ? "x"
                                                                   : limit == CameraController::TriggeredLimit::Y ? "y" : "z");
    }

    // Returns null only after setting the error, so callers can return without a message of their
    // own.
    eng::Button* FindButton(const ScriptCommand& c) {
        eng::SceneObject* o = eng::UiInput::FindByPath(host->world(), c.target);
        if (!o) {
            Fail(c.line, "no interface object at '" + c.target + "'");
            return nullptr;
        }
        eng::Button* b = o->GetComponent<eng::Button>();
        if (!b) Fail(c.line, "'" + c.target + "' is not a button");
        return b;
    }

    void Run(const ScriptCommand& c) {
        using K = ScriptCommand::Kind;
        switch (c.kind) {
            case K::Press: {
                eng::Button* b = FindButton(c);
                if (!b) return;
                // The tap result tells whether something stopped it. That is noted rather than
                // failed, since a blocked button can be just what a script wants to show.
                const eng::PointerBlock block = eng::UiInput::Tap(*b);
                if (block != eng::PointerBlock::None)
                    Note(c, fmt::format("press {}: nothing happens ({})", c.target, eng::PointerBlockName(block)));
                return;
            }
            case K::Hold: {
                eng::Button* b = FindButton(c);
                if (!b) return;
                // The block is only reported: enter and down are still sent and the release is
                // queued either way.
                const eng::PointerBlock block = eng::UiInput::Check(*b);
                if (block != eng::PointerBlock::None)
                    Note(c, fmt::format("hold {}: nothing happens ({})", c.target, eng::PointerBlockName(block)));
                eng::UiInput::PointerEnter(*b);
                eng::UiInput::PointerDown(*b);
                // Counted from the planned time, not from the frame's: a hold at 4 for 1.5 seconds
                // ends at 5.5 even if it began a little late.
                releases.push_back({c.t + c.amount, b, c.target, c.line});
                return;
            }
            case K::Tap: {
                switch (TapWorldObject(host->world(), c.target)) {
                    case WorldTapResult::Raised: return;
                    case WorldTapResult::Blocked: Note(c, fmt::format("tap {}: ignored (a view is open)", c.target)); return;
                    case WorldTapResult::NotFound: {
                        // The error lists the names that would have worked, so a misspelled one
                        // can be corrected from the message.
                        std::string known;
                        for (const std::string& n : TappableNames(host->world())) known += (known.empty() ? "" : ", ") + n;
                        Fail(c.line, "no tappable object '" + c.target + "' (known: " + known + ")");
                        return;
                    }
                }
                return;
            }
            // The parser accepts no key but escape, so the target isn't looked at.
            case K::Key: eng::Input::QueueKeyDown(eng::Key::Escape); return;
            case K::Click: {
                std::string why;
                // A handler that has been set takes over both forms of click, and its refusal is
                // an error with the reason it gave.
                if (clickHandler) {
                    if (!clickHandler(c, why)) Fail(c.line, "click: " + why);
                    return;
                }
                if (c.numbers.size() == 2) {
                    const eng::Vec2 at(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]));
                    // Down and up are queued in the same frame at the same point, on finger 0.
                    eng::Input::QueuePointer({0, eng::PointerPhase::Down, at});
                    eng::Input::QueuePointer({0, eng::PointerPhase::Up, at});
                    return;
                }
                eng::Button* b = FindButton(c);
                if (!b) return;
                const eng::PointerBlock block = eng::UiInput::Tap(*b);
                if (block != eng::PointerBlock::None)
                    Note(c, fmt::format("click {}: nothing happens ({})", c.target, eng::PointerBlockName(block)));
                return;
            }
            case K::Drag:
                // Uses finger 0 like a click, while a pinch uses 1 and 2. Starting from the
                // planned time keeps the end on schedule after a late frame.
                StartStroke(c.t, c.amount, {0}, {eng::Vec2(c.numbers[0], c.numbers[1])},
                            {eng::Vec2(c.numbers[2], c.numbers[3])});
                return;
            case K::Pinch: {
                // Two fingers across the middle of the screen, 200 points apart at the start.
                const eng::Vec2 mid(eng::Display::width * 0.5f, eng::Display::height * 0.5f);
                const float half = 100.0f * eng::Display::pointScale;
                // With a point scale of 2, half is 200 pixels; a factor of 1.5 moves each finger
                // out to 300, so their distance grows from 400 to 600.
                const float end = half * static_cast<float>(c.numbers[0]);
                StartStroke(c.t, c.amount, {1, 2}, {mid - eng::Vec2(half, 0), mid + eng::Vec2(half, 0)},
                            {mid - eng::Vec2(end, 0), mid + eng::Vec2(end, 0)});
                return;
            }
            case K::Pause:
                // Lets the loop in RunDue take the following commands without waiting for their
                // times, until a resume clears it.
                paused = true;
                host->Pause();
                return;
            case K::Resume:
                paused = false;
                host->Resume(c.amount);
                return;
            case K::Give: {
                GameController* g = GameController::Instance();
                if (!g) {
                    Fail(c.line, "give: the game has no wallet");
                    return;
                }
                // The parser lets through just these two names, so the other branch means
                // diamonds.
                if (c.target == "money") g->AddMoney(c.amount, true);
                else g->AddDiamonds(c.amount, true);
                return;
            }
            case K::Print: {
                std::ostream& o = *out;
                o << fmt::format("[{:8.2f}] print {}{}\n", Now(), c.target, c.name.empty() ? "" : " " + c.name);
                if (c.target == "views") PrintViews(o);
                else if (c.target == "camera") PrintCamera(c);
                else if (c.target == "wallet") PrintWallet(o);
                else if (c.target == "hud") {
                    if (!PrintHud(o)) Fail(c.line, "print hud: the game has no top bar");
                } else if (!PrintView(o, c.name)) {
                    Fail(c.line, "print view: no view '" + c.name + "'");
                }
                return;
            }
        }
    }
};

// The system captures a weak pointer: a strong one would keep the state alive for as long as the
// world holds the callback. Once the driver is gone, the lock fails and the callback does nothing.
ScriptDriver::ScriptDriver(GameHost& host, std::vector<ScriptCommand> commands, std::ostream& out)
    : state_(std::make_shared<State>()) {
    state_->host = &host;
    state_->out = &out;
    state_->commands = std::move(commands);
    std::weak_ptr<State> weak = state_;
    host.world().AddSystem(eng::FramePhase::Input, [weak] {
        if (auto s = weak.lock()) s->Frame();
    });
}

// A frame in progress can still hold the state through its lock, so the flag makes further calls
// to Frame and RunDue return at once.
ScriptDriver::~ScriptDriver() { state_->alive = false; }

// Null turns recording off again.
void ScriptDriver::RecordTo(std::ostream* out) { state_->record = out; }

// Runs what is due up to the given script time without waiting for the next frame. Before the load
// there is no zero time yet, so it does nothing.
void ScriptDriver::RunUntil(double scriptTime) {
    if (!state_->loadedAt) return;
    state_->RunDue(scriptTime);
}

void ScriptDriver::SetClickHandler(ClickHandler handler) { state_->clickHandler = std::move(handler); }

// Open holds and strokes count too, so the last finger is up before this is true. After an error
// it can stay false, so a waiting caller must also look at error().
bool ScriptDriver::done() const {
    return state_->next >= state_->commands.size() && state_->releases.empty() && state_->strokes.empty();
}

const std::optional<ScriptError>& ScriptDriver::error() const { return state_->error; }

// The latest end, not the last start: a hold at 10 for 3 seconds gives 13 even if the last command
// is at 11. The seconds of a resume are left out.
double ScriptDriver::duration() const {
    double d = 0.0;
    for (const ScriptCommand& c : state_->commands)
        d = std::max(d, c.t + (c.kind == ScriptCommand::Kind::Hold || c.kind == ScriptCommand::Kind::Drag ||
                                       c.kind == ScriptCommand::Kind::Pinch
                                   ? c.amount
                                   : 0.0));
    return d;
}

// --------------------------------------------------------------------------- printing

namespace {

// Escapes quotes, backslashes and newlines, so a text of several lines stays on one line of
// output.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        if (ch == '\n') {
            out += "\\n";
            continue;
        }
        out += ch;
    }
    return out + "\"";
}

// Joins what the object's widgets show with commas. An empty result means there is nothing to
// show, and PrintTree relies on that to skip the line.
std::string Describe(const eng::SceneObject& o) {
    std::vector<std::string> parts;
    if (const auto* l = o.GetComponent<eng::UiLayout>()) {
        if (l->kind == eng::LayoutKind::Row) parts.emplace_back("row");
        else if (l->kind == eng::LayoutKind::Group) parts.emplace_back("group");
    }
    if (const auto* g = o.GetComponent<eng::CanvasGroup>()) {
        // Values at their usual state, such as full alpha or a full image, are left out to keep
        // the lines short.
        if (g->alpha < 1.0f) parts.push_back(fmt::format("alpha {:.2f}", g->alpha));
        if (!g->interactable) parts.emplace_back("group not interactable");
        if (!g->blocksRaycasts) parts.emplace_back("lets taps through");
    }
    if (const auto* t = o.GetComponent<eng::Text>()) parts.push_back("text " + Quoted(t->value()));
    if (const auto* i = o.GetComponent<eng::Image>()) {
        std::string s = "image";
        if (!i->sprite.empty()) s += " " + i->sprite;
        if (i->fillAmount < 1.0f) s += fmt::format(" fill {:.2f}", i->fillAmount);
        parts.push_back(s);
    }
    if (const auto* p = o.GetComponent<eng::ProgressBar>()) parts.push_back(fmt::format("bar {:.0f}%", p->currentNormalizedValue * 100.0f));
    if (const auto* b = o.GetComponent<eng::Button>()) {
        std::string s = dynamic_cast<const eng::Toggle*>(b)         ? "toggle"
                        : dynamic_cast<const eng::ButtonHoldable*>(b) ? "holdable button"
                                                                      : "button";
        if (const auto* tg = dynamic_cast<const eng::Toggle*>(b)) s += tg->isOn ? " on" : " off";
        // Locked hides disabled: a button that is both is printed as locked.
        if (b->locked) s += " locked";
        else if (!b->interactable) s += " disabled";
        parts.push_back(s);
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// The object's widgets, then its active children; objects with nothing to show are passed
// through without a line of their own.
void PrintTree(std::ostream& out, const eng::SceneObject& o, int depth, bool self) {
    // Indentation grows only below an object that printed a line. A text inside a plain holder at
    // depth 2 thus appears at depth 2 itself, with four spaces.
    int childDepth = depth;
    if (self) {
        const std::string d = Describe(o);
        if (!d.empty()) {
            out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name() << ": " << d << "\n";
            childDepth = depth + 1;
        }
    }
    for (const auto& ch : o.children()) {
        if (!ch->activeSelf()) continue;
        if (ch->GetComponent<BaseView>()) continue;  // a view inside a view prints on its own
        PrintTree(out, *ch, childDepth, true);
    }
}

void PrintCanvas(std::ostream& out, const eng::Canvas& c) {
    const eng::SceneObject& o = c.gameObject();
    const BaseView* v = o.GetComponent<BaseView>();
    const std::string name = v ? v->ViewName() : o.name();
    out << "  " << name;
    // The object's name is added when it differs from the view's, since PrintView accepts either.
    if (o.name() != name) out << " (" << o.name() << ")";
    out << " [" << eng::PlacementName(c.placement) << "]";
    if (!v) out << " hud";
    if (!c.IsShown()) out << " hidden";
    else if (v && v->IsHiding()) out << " hiding";
    out << "\n";
    // The header stands for the root, so the tree starts with its children.
    PrintTree(out, o, 2, false);
}

}  // namespace

void PrintViews(std::ostream& out) {
    eng::World* w = eng::World::CurrentOrNull();
    if (!w) return;
    int shown = 0;
    for (const eng::Canvas* c : eng::UiInput::RootCanvases(*w))
        if (c->IsShown()) {
            // Over the world only what takes input (the office's button), not every bar.
            if (c->placement == eng::Placement::World && !c->gameObject().GetComponentInChildren<eng::Button>()) continue;
            PrintCanvas(out, *c);
            ++shown;
        }
    // Counts after the filter above, so bars over the world without a button don't prevent this
    // line.
    if (shown == 0) out << "  (nothing shown)\n";
}

bool PrintView(std::ostream& out, const std::string& name) {
    eng::World* w = eng::World::CurrentOrNull();
    if (!w) return false;
    for (const eng::Canvas* c : eng::UiInput::RootCanvases(*w)) {
        const BaseView* v = c->gameObject().GetComponent<BaseView>();
        // The first match wins, and a hidden canvas is printed too, marked as hidden.
        if ((v && v->ViewName() == name) || c->gameObject().name() == name) {
            PrintCanvas(out, *c);
            return true;
        }
    }
    return false;
}

// Prints the texts as the top bar shows them, with "-" for a label that isn't assigned.
// PrintWallet gives the controller's own numbers instead, so the two can be compared.
bool PrintHud(std::ostream& out) {
    const TopBarView* top = HudBar::Find<TopBarView>();
    if (!top) return false;
    const auto text = [](const eng::Ref<eng::Text>& t) { return t ? t->value() : std::string("-"); };
    out << "  money " << Quoted(text(top->cash)) << "\n";
    out << "  diamonds " << Quoted(text(top->diamonds)) << "\n";
    out << "  earning " << Quoted(text(top->cashPerMinute)) << "\n";
    return true;
}

void PrintWallet(std::ostream& out) {
    const GameController* g = GameController::Instance();
    if (!g) {
        out << "  (no wallet)\n";
        return;
    }
    out << fmt::format("  money {}\n  diamonds {}\n  total earned {}\n", g->Money, g->Diamonds, g->TotalEarnedMoney);
}

}  // namespace slopeside
