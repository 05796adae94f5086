#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/JsonReader.h"
#include "engine/core/Component.h"
#include "engine/core/Name.h"

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, AnimatorParameterType> values[] = {
        {"Float", AnimatorParameterType::Float},
        {"Int", AnimatorParameterType::Int},
        {"Bool", AnimatorParameterType::Bool},
        {"Trigger", AnimatorParameterType::Trigger},
    };
};

// A named parameter and its value (bools and triggers are 0 or 1).
struct AnimatorParameter {
    Name name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float value = 0.0f;
    template <class V> void Reflect(V& v) {
        v("name", name);
        v("type", type);
        v("value", value);
    }
};

// One state of the state table. Its normalised time grows by delta × speed × (the float
// parameter named `speedParameter`, when there is one) ÷ length. A state that does not loop
// and names a `next` state fades into it over `nextFade` seconds once it has played through.
struct AnimatorStateData {
    std::string name;
    std::string layer;  // layer name; empty for the first layer
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    std::string speedParameter;
    std::string next;
    float nextFade = 0.0f;
    template <class V> void Reflect(V& v) {
        v("name", name);
        v("layer", layer);
        v("length", length);
        v("loop", loop);
        v("speed", speed);
        v("speedParameter", speedParameter);
        v("next", next);
        v("nextFade", nextFade);
    }
};

struct AnimatorLayerData {
    Name name;
    float weight = 1.0f;
    Name defaultState;  // empty: the layer's first state
    template <class V> void Reflect(V& v) {
        v("name", name);
        v("weight", weight);
        v("defaultState", defaultState);
    }
};

// Character animation as state, without drawing: parameters, layers with weights, and per
// layer the current state with its normalised time and an optional cross-fade into the next.
// A state being faded in becomes the layer's current state when the fade ends; IsInState
// answers for the current state only. Normalised time keeps growing past 1 (its whole part
// counts the plays), so "has played through" is NormalizedTime(layer) >= 1.
class Animator : public Component {
public:
    // Authored: layers (none means one base layer), the state table and parameter defaults.
    // When the animator is built (on Awake) its state table joins the one table shared by every
    // animator with the same states, and `states` is emptied: thousands of clients share one
    // table. States given here later are added to the animator's table; read it with States().
    PooledVector<AnimatorLayerData> layers;
    std::vector<AnimatorStateData> states;
    PooledVector<AnimatorParameter> parameters;
    float speed = 1.0f;

    template <class V> void Reflect(V& v) {
        v("layers", layers);
        v("states", states);
        v("parameters", parameters);
        v("speed", speed);
    }

    ~Animator() override;
    void Awake() override { Build(); }
    // A copy of a template's prototype takes the prototype's shared state table instead of
    // copying the states (called before the authored fields are copied).
    void CopyUnreflectedFrom(const Animator& prototype);
    // Time is applied lazily, from the game clock, when something asks for it or changes the
    // animator: while every layer plays a loop (or a state that leads nowhere) with no fade
    // running, nothing can happen but time passing, so thousands of walking clients cost
    // nothing per frame. Animators with a fade or a state that moves on by itself are listed
    // with the world's animator system, which advances them every frame until they are steady.
    void OnEnable() override;
    void OnDisable() override;

    // Parameters. Setting one that is not declared creates it.
    void SetBool(const std::string& name, bool value);
    // The index of a parameter (declared if it is not), for callers that set it every frame:
    // indexes stay valid for the animator's life.
    int ParameterIndex(const std::string& name, AnimatorParameterType type);
    void SetBool(int parameterIndex, bool value);
    bool GetBool(const std::string& name) const;
    // By the index ParameterIndex gave: no name comparison (for per-frame reads).
    bool GetBool(int index) const {
        return index >= 0 && static_cast<size_t>(index) < parameters.size() && parameters[static_cast<size_t>(index)].value != 0.0f;
    }
    // Keeps `*flag` equal to GetBool(parameterIndex) from now on: every change of that parameter
    // made through this class writes it, and the animator's end sets it false (what a handle to
    // a destroyed animator reads). For a holder that reads the parameter every frame and should
    // not reach the animator for it. One flag per animator (a new one replaces the old); the
    // holder ends it with ForgetMirror before the flag goes. Writes straight into `parameters`
    // bypass it.
    void MirrorBool(int parameterIndex, bool* flag);
    void ForgetMirror(const bool* flag) {
        if (mirror_ == flag) mirror_ = nullptr;
    }
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Starts a state at once (at `normalizedTime`). Layer -1: the layer the state belongs to.
    // An unknown state changes nothing and returns false.
    bool Play(const std::string& state, int layer = -1, float normalizedTime = 0.0f);
    // Fades from the current state into `state` over `seconds`; both advance meanwhile.
    bool CrossFade(const std::string& state, float seconds, int layer = -1);

    int layerCount() const;
    int GetLayerIndex(const std::string& name) const;  // -1 when there is none
    const std::string& GetLayerName(int layer) const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    bool IsInState(int layer, const std::string& name) const;
    const std::string& CurrentStateName(int layer) const;
    float NormalizedTime(int layer) const;
    float CurrentStateLength(int layer) const;
    bool IsInTransition(int layer) const;
    const std::string& NextStateName(int layer) const;
    bool HasState(const std::string& name, int layer = -1) const;
    const std::vector<AnimatorStateData>& States() const;

    // Advances by `deltaTime` seconds (Update does this with the scaled frame delta).
    void Advance(float deltaTime);
    void Advance();

private:
    struct LayerState {
        Name name;
        float weight = 1.0f;
        int current = -1;  // index into states
        double time = 0.0;  // normalised
        int next = -1;
        double nextTime = 0.0;
        float fade = 0.0f;
        float fadeElapsed = 0.0f;
    };

    void Build();
    void MapStates();
    void EnsureBuilt() const;
    int FindState(const std::string& name, int layer) const;
    int LayerOfState(int state) const;
    int FindParameter(const std::string& name) const;
    // Every change of a parameter's value goes through here (the mirror follows).
    void Store(size_t index, float value) {
        parameters[index].value = value;
        if (mirror_ && index == static_cast<size_t>(mirrorIndex_)) *mirror_ = value != 0.0f;
    }
    double Rate(int state) const;  // normalised time per second
    void AdvanceLayer(LayerState& l, double dt);
    bool Steady() const;
    void CatchUp() const;
    void Watch();  // joins the per-frame list when not steady
    friend class AnimatorSystem;

    const std::vector<AnimatorStateData>& Table() const { return table_ ? *table_ : states; }
    void ShareStates();

    mutable bool built_ = false;
    bool watched_ = false;  // listed with the animator system
    std::shared_ptr<const std::vector<AnimatorStateData>> table_;
    PooledVector<LayerState> runtime_;
    PooledVector<int> stateLayer_;              // per state: its layer (empty: all on the first)
    mutable PooledVector<int> speedParameter_;  // per state: parameter index, -1 none yet (empty until needed)
    mutable double clock_ = -1.0;  // the game time up to which the layers have been advanced
    uint32_t watchIndex_ = 0;
    int32_t mirrorIndex_ = -1;
    bool* mirror_ = nullptr;
};

}  // namespace eng
