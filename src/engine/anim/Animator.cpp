/*
 * Plays named states on layers as plain numbers: the state each layer is in, how far through it is
 * and what it fades into. Build turns the authored data into runtime_ and a state table shared
 * between animators. Time is applied lazily: clock_ marks the moment the layers have reached, and
 * CatchUp plays the gap at the present rate, so Play, CrossFade, SetBool and SetFloat call it
 * before they write. An animator that time alone can move to another state goes on a per-world
 * list, which AnimatorSystem steps in the input phase until Steady holds.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
const std::string kEmpty;
}  // namespace

namespace {
// Compares each field of AnimatorStateData. A field added there has to be added here too, or
// animators whose states differ only in it would end up sharing one table.
bool SameState(const AnimatorStateData& a, const AnimatorStateData& b) {
    return a.name == b.name && a.layer == b.layer && a.length == b.length && a.loop == b.loop && a.speed == b.speed &&
           a.speedParameter == b.speedParameter && a.next == b.next && a.nextFade == b.nextFade;
}
// Order counts, because layers refer to states by their index: the same states in another order
// make a different table.
bool SameTable(const std::vector<AnimatorStateData>& a, const std::vector<AnimatorStateData>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameState(a[i], b[i])) return false;
    return true;
}
}  // namespace

void Animator::CopyUnreflectedFrom(const Animator& prototype) {
    // The prototype is never built: its states join the shared table on the first copy, and
    // every later copy finds them there.
    if (!prototype.states.empty()) const_cast<Animator&>(prototype).ShareStates();
    // Copies the pointer, not the states. ShareStates has emptied the prototype's list by now, so
    // copying the authored fields afterwards does not bring the states in a second time.
    table_ = prototype.table_;
}

void Animator::ShareStates() {
    if (states.empty() && table_) return;  // already shared, nothing added since
    // The table so far plus the states given since, as one table shared with every animator
    // that has the same one.
    std::vector<AnimatorStateData> wanted = table_ ? *table_ : std::vector<AnimatorStateData>{};
    // New states go to the end, so indexes already held in runtime_, stateLayer_ and
    // speedParameter_ stay right: with 3 states in the table, 2 added ones become 3 and 4.
    wanted.insert(wanted.end(), std::make_move_iterator(states.begin()), std::make_move_iterator(states.end()));
    std::vector<AnimatorStateData>().swap(states);
    // Weak pointers, so a table lives only as long as something else holds it; expired entries are
    // dropped by the next call that gets this far.
    static std::vector<std::weak_ptr<const std::vector<AnimatorStateData>>> shared;
    std::erase_if(shared, [](const auto& w) { return w.expired(); });
    for (const auto& w : shared)
        if (auto t = w.lock(); t && SameTable(*t, wanted)) {
            table_ = std::move(t);
            return;
        }
    auto t = std::make_shared<const std::vector<AnimatorStateData>>(std::move(wanted));
    shared.push_back(t);
    table_ = std::move(t);
}

// The reference is good while this animator keeps its table; states added later replace the table
// at the next EnsureBuilt.
const std::vector<AnimatorStateData>& Animator::States() const {
    EnsureBuilt();
    return Table();
}

void Animator::Build() {
    if (built_) return;
    // Set before the work, because MapStates calls GetLayerIndex, which would start Build again on
    // an animator not yet marked as built.
    built_ = true;
    ShareStates();
    runtime_.clear();
    runtime_.reserve(std::max<size_t>(layers.size(), 1));
    if (layers.empty()) layers.push_back(AnimatorLayerData{"Base Layer", 1.0f, ""});
    for (const AnimatorLayerData& l : layers) {
        LayerState r;
        r.name = l.name;
        r.weight = l.weight;
        runtime_.push_back(std::move(r));
    }
    MapStates();
    for (size_t l = 0; l < runtime_.size(); ++l) {
        const std::string& wanted = layers[l].defaultState;
        for (size_t i = 0; i < Table().size(); ++i) {
            if (LayerOfState(static_cast<int>(i)) != static_cast<int>(l)) continue;
            // With no default named, the first state on the layer wins. A default that matches
            // nothing leaves current at -1, and the layer idles until Play or CrossFade.
            if (wanted.empty() || Table()[i].name == wanted) {
                runtime_[l].current = static_cast<int>(i);
                break;
            }
        }
    }
}

void Animator::MapStates() {
    // The per-state layer list is kept only once some state names a layer: until then every
    // state is on the first layer (the usual table: thousands of clients carry none).
    size_t known = stateLayer_.size();
    if (known == 0 && std::none_of(Table().begin(), Table().end(), [](const AnimatorStateData& d) { return !d.layer.empty(); }))
        return;
    stateLayer_.resize(Table().size(), 0);
    // Only states past the known ones are mapped: with 3 mapped and 5 in the table, this looks at
    // 3 and 4. A list that was empty until now starts at 0 and covers the whole table.
    for (size_t i = known; i < Table().size(); ++i) {
        const std::string& layer = Table()[i].layer;
        if (layer.empty()) continue;
        const int l = GetLayerIndex(layer);
        if (l < 0) Log::Warn("animator on '{}': state '{}' names an unknown layer '{}'", name(), Table()[i].name, layer);
        stateLayer_[i] = std::max(0, l);
    }
}

void Animator::EnsureBuilt() const {
    auto* self = const_cast<Animator*>(this);
    if (!built_) self->Build();
    // States added by code after the table was read.
    else if (!states.empty()) {
        self->ShareStates();
        self->MapStates();
    }
}

// ------------------------------------------------------------------------------ parameters

int Animator::FindParameter(const std::string& n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

Animator::~Animator() {
    if (mirror_) *mirror_ = false;
}

void Animator::MirrorBool(int index, bool* flag) {
    mirror_ = flag;
    mirrorIndex_ = index;
    if (flag) *flag = GetBool(index);
}

// The type counts only when the parameter is created; one that exists keeps its own. New
// parameters are appended, which keeps earlier indexes valid.
int Animator::ParameterIndex(const std::string& n, AnimatorParameterType type) {
    const int i = FindParameter(n);
    if (i >= 0) return i;
    parameters.push_back(AnimatorParameter{n, type, 0.0f});
    const int added = static_cast<int>(parameters.size()) - 1;
    if (mirror_ && added == mirrorIndex_) *mirror_ = false;  // a mirror set up before the parameter was
    return added;
}

void Animator::SetBool(int index, bool value) {
    if (index < 0 || static_cast<size_t>(index) >= parameters.size()) return;
    const float v = value ? 1.0f : 0.0f;
    if (parameters[static_cast<size_t>(index)].value == v) return;
    // The bool may be some state's speed parameter, so the time up to now is played with the old
    // value first.
    CatchUp();
    Store(static_cast<size_t>(index), v);
}

void Animator::SetBool(const std::string& n, bool value) { SetBool(ParameterIndex(n, AnimatorParameterType::Bool), value); }
bool Animator::GetBool(const std::string& n) const {
    const int i = FindParameter(n);
    return i >= 0 && parameters[static_cast<size_t>(i)].value != 0.0f;
}
void Animator::SetFloat(const std::string& n, float value) {
    const auto i = static_cast<size_t>(ParameterIndex(n, AnimatorParameterType::Float));
    if (parameters[i].value == value) return;
    CatchUp();  // a speed parameter changes the rate from now on
    Store(i, value);
}
float Animator::GetFloat(const std::string& n) const {
    const int i = FindParameter(n);
    return i >= 0 ? parameters[static_cast<size_t>(i)].value : 0.0f;
}
void Animator::SetInteger(const std::string& n, int value) {
    CatchUp();
    Store(static_cast<size_t>(ParameterIndex(n, AnimatorParameterType::Int)), static_cast<float>(value));
}
int Animator::GetInteger(const std::string& n) const { return static_cast<int>(GetFloat(n)); }
// Stays at 1 until it is reset: neither GetTrigger nor a change of state clears it.
void Animator::SetTrigger(const std::string& n) { Store(static_cast<size_t>(ParameterIndex(n, AnimatorParameterType::Trigger)), 1.0f); }
void Animator::ResetTrigger(const std::string& n) { Store(static_cast<size_t>(ParameterIndex(n, AnimatorParameterType::Trigger)), 0.0f); }
bool Animator::GetTrigger(const std::string& n) const { return GetBool(n); }
bool Animator::HasParameter(const std::string& n) const { return FindParameter(n) >= 0; }

// ---------------------------------------------------------------------------------- states

int Animator::FindState(const std::string& n, int layer) const {
    EnsureBuilt();
    for (size_t i = 0; i < Table().size(); ++i)
        if (Table()[i].name == n && (layer < 0 || LayerOfState(static_cast<int>(i)) == layer)) return static_cast<int>(i);
    return -1;
}

int Animator::LayerOfState(int state) const {
    const auto i = static_cast<size_t>(state);
    return i < stateLayer_.size() ? stateLayer_[i] : 0;
}

bool Animator::HasState(const std::string& n, int layer) const { return FindState(n, layer) >= 0; }

bool Animator::Play(const std::string& state, int layer, float normalizedTime) {
    const int s = FindState(state, layer);
    if (s < 0) {
        Log::Dev("animator on '{}' has no state '{}'", name(), state);
        return false;
    }
    // Brings the other layers up to now as well. It may move this layer on, so it has to run
    // before the new state is written.
    CatchUp();
    LayerState& l = runtime_[static_cast<size_t>(LayerOfState(s))];
    l.current = s;
    l.time = normalizedTime;
    l.next = -1;
    l.fade = l.fadeElapsed = 0.0f;
    Watch();
    return true;
}

bool Animator::CrossFade(const std::string& state, float seconds, int layer) {
    if (seconds <= 0.0f) return Play(state, layer);
    const int s = FindState(state, layer);
    if (s < 0) {
        Log::Dev("animator on '{}' has no state '{}'", name(), state);
        return false;
    }
    CatchUp();
    LayerState& l = runtime_[static_cast<size_t>(LayerOfState(s))];
    if (l.current < 0) return Play(state, layer);
    // Fading into the state it is already fading into keeps that fade going.
    if (l.next == s) return true;
    // Replaces a fade toward some other state: on the way from A to B, a call for C keeps A as the
    // outgoing state and drops B.
    l.next = s;
    l.nextTime = 0.0;
    l.fade = seconds;
    l.fadeElapsed = 0.0f;
    Watch();
    return true;
}

// State speed, animator speed and parameter value multiply: 1.5 times 2 times 0.5 gives 1.5. A
// speed parameter that is not declared leaves the product as it is instead of making it 0.
double Animator::Rate(int state) const {
    const AnimatorStateData& d = Table()[static_cast<size_t>(state)];
    double rate = static_cast<double>(d.speed) * speed;
    if (!d.speedParameter.empty()) {
        // Sized on the first state that has a speed parameter (most tables have none).
        if (speedParameter_.size() < Table().size()) speedParameter_.resize(Table().size(), -1);
        int& p = speedParameter_[static_cast<size_t>(state)];
        // The parameters list is public and can be changed from outside, so the cached index is
        // used only while the name found there still matches.
        if (p < 0 || static_cast<size_t>(p) >= parameters.size() || parameters[static_cast<size_t>(p)].name != d.speedParameter)
            p = FindParameter(d.speedParameter);
        if (p >= 0) rate *= parameters[static_cast<size_t>(p)].value;
    }
    return rate;
}

void Animator::Advance() { Advance(Time::deltaTime()); }

void Animator::Advance(float deltaTime) {
    EnsureBuilt();
    CatchUp();
    for (LayerState& l : runtime_) AdvanceLayer(l, deltaTime);
    Watch();
}

bool Animator::Steady() const {
    for (const LayerState& l : runtime_) {
        if (l.next >= 0) return false;
        if (l.current >= 0) {
            const AnimatorStateData& d = Table()[static_cast<size_t>(l.current)];
            if (!d.loop && !d.next.empty()) return false;
        }
    }
    return true;
}

void Animator::CatchUp() const {
    const double now = Time::time();
    const double dt = clock_ < 0.0 ? 0.0 : now - clock_;
    // Moved before the layers advance, because AdvanceLayer can call Play or CrossFade, which call
    // CatchUp again; that inner call then finds no time left to apply. It also moves while the
    // animator is disabled, so that time is skipped, not saved up.
    clock_ = now;
    if (!(dt > 0.0) || !built_ || !isActiveAndEnabled()) return;  // a clock reset (a new game) skips nothing
    auto* self = const_cast<Animator*>(this);
    for (LayerState& l : self->runtime_) self->AdvanceLayer(l, dt);
}

// ------------------------------------------------------------------------- the system

namespace {
struct AnimatorList {
    const World* world;
    std::vector<Animator*> animators;
};
// Held by pointer, so the address captured by a world's system callback stays the same when the
// vector grows.
std::vector<std::unique_ptr<AnimatorList>> g_lists;

struct ListOwner {
    explicit ListOwner(const World* w) : world(w) {}
    ListOwner(const ListOwner&) = delete;
    ListOwner& operator=(const ListOwner&) = delete;
    const World* world;
    // Runs when the last copy of the system callback goes, and takes the list with it, so a later
    // world at the same address does not find the old entry.
    ~ListOwner() {
        std::erase_if(g_lists, [this](const auto& l) { return l->world == world; });
    }
};
}  // namespace

// Advances the animators that are not steady every frame, before the components update.
class AnimatorSystem {
public:
    static std::vector<Animator*>& For(World& world) {
        for (auto& l : g_lists)
            if (l->world == &world) return l->animators;
        g_lists.push_back(std::make_unique<AnimatorList>(AnimatorList{&world, {}}));
        AnimatorList* list = g_lists.back().get();
        auto owner = std::make_shared<ListOwner>(&world);
        world.AddSystem(FramePhase::Input, [list, owner] { Step(list->animators); });
        return list->animators;
    }
    static void Add(std::vector<Animator*>& v, Animator& a) {
        a.watched_ = true;
        a.watchIndex_ = static_cast<uint32_t>(v.size());
        v.push_back(&a);
    }
    // Takes constant time: the last entry moves into the gap and learns its new index, so the
    // list's order is not kept.
    static void Remove(std::vector<Animator*>& v, Animator& a) {
        if (!a.watched_) return;
        a.watched_ = false;
        const size_t i = a.watchIndex_;
        if (i >= v.size() || v[i] != &a) return;
        v[i] = v.back();
        v[i]->watchIndex_ = static_cast<uint32_t>(i);
        v.pop_back();
    }
    static void Step(std::vector<Animator*>& v) {
        // Goes backwards because Remove fills slot i with the last entry, which has had its turn
        // already. Animators added during the walk land at the end and wait for the next frame.
        for (size_t i = v.size(); i-- > 0;) {
            if (i >= v.size()) continue;
            Animator* a = v[i];
            a->CatchUp();
            if (a->Steady()) Remove(v, *a);
        }
    }
};

void Animator::Watch() {
    if (watched_ || !isActiveAndEnabled() || Steady()) return;
    AnimatorSystem::Add(AnimatorSystem::For(world()), *this);
}

void Animator::OnEnable() {
    EnsureBuilt();
    clock_ = Time::time();  // time while disabled does not play
    Watch();
}

void Animator::OnDisable() {
    CatchUp();
    if (watched_) AnimatorSystem::Remove(AnimatorSystem::For(world()), *this);
}

void Animator::AdvanceLayer(LayerState& l, double dt) {
    auto step = [&](int state, double& time) {
        // A state without length counts as played through at once, which also keeps the division
        // below away from zero. Otherwise 0.5 s at rate 1.5 over a length of 2 adds 0.375.
        const float length = Table()[static_cast<size_t>(state)].length;
        if (length <= 0.0f) time = std::max(time, 1.0);
        else time += dt * Rate(state) / length;
    };
    if (l.current >= 0) step(l.current, l.time);
    if (l.next >= 0) {
        step(l.next, l.nextTime);
        l.fadeElapsed += static_cast<float>(dt);
        // Summed float times may end just short, so 0.2999995 of a 0.3 s fade counts as done. The
        // incoming state keeps the time it gathered while fading.
        if (l.fadeElapsed >= l.fade - 1e-6f) {
            l.current = l.next;
            l.time = l.nextTime;
            l.next = -1;
            l.fade = l.fadeElapsed = 0.0f;
        }
    }
    // A state that has played through moves on to its successor, if it names one.
    if (l.current >= 0 && l.next < 0) {
        const AnimatorStateData& d = Table()[static_cast<size_t>(l.current)];
        // Time past the end is not carried over: at 1.3 the successor still starts at 0.
        if (!d.loop && !d.next.empty() && l.time >= 1.0) {
            // The layer number is l's position in runtime_, so l has to be an element of it.
            // Passing it on takes the successor from this layer, not a namesake on another.
            const int layer = static_cast<int>(&l - runtime_.data());
            if (d.nextFade > 0.0f) CrossFade(d.next, d.nextFade, layer);
            else Play(d.next, layer);
        }
    }
}

// ---------------------------------------------------------------------------------- layers

int Animator::layerCount() const {
    EnsureBuilt();
    return static_cast<int>(runtime_.size());
}

int Animator::GetLayerIndex(const std::string& n) const {
    if (!built_) EnsureBuilt();
    for (size_t i = 0; i < runtime_.size(); ++i)
        if (runtime_[i].name == n) return static_cast<int>(i);
    return -1;
}

const std::string& Animator::GetLayerName(int layer) const {
    return layer >= 0 && layer < layerCount() ? runtime_[static_cast<size_t>(layer)].name.str() : kEmpty;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) runtime_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? runtime_[static_cast<size_t>(layer)].weight : 0.0f;
}

bool Animator::IsInState(int layer, const std::string& n) const {
    if (layer < 0 || layer >= layerCount()) return false;
    // Read without CatchUp: time alone cannot change the state of a steady animator, and
    // AnimatorSystem steps the listed ones each frame.
    const int s = runtime_[static_cast<size_t>(layer)].current;
    return s >= 0 && Table()[static_cast<size_t>(s)].name == n;
}

const std::string& Animator::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return kEmpty;
    const int s = runtime_[static_cast<size_t>(layer)].current;
    return s >= 0 ? Table()[static_cast<size_t>(s)].name : kEmpty;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    // Without this the answer would date from the last call that caught up.
    CatchUp();
    return static_cast<float>(runtime_[static_cast<size_t>(layer)].time);
}

float Animator::CurrentStateLength(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    const int s = runtime_[static_cast<size_t>(layer)].current;
    // The authored length, whatever the rate: a state of length 2 at double speed still gives 2.
    return s >= 0 ? Table()[static_cast<size_t>(s)].length : 0.0f;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && runtime_[static_cast<size_t>(layer)].next >= 0;
}

const std::string& Animator::NextStateName(int layer) const {
    if (!IsInTransition(layer)) return kEmpty;
    return Table()[static_cast<size_t>(runtime_[static_cast<size_t>(layer)].next)].name;
}

}  // namespace eng
