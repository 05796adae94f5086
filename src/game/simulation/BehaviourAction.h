#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace slopeside {

class ClientAgent;

// A reusable step of a client's behaviour: given a client, it makes a routine that runs over
// several frames. Step components hold only their authored settings; whatever belongs to one
// run lives in the routine, so one step serves many clients at once.
class BehaviourAction : public eng::Component {
public:
    // A new routine for `agent`. The base step waits one frame.
    virtual eng::Routine GetActionEnumerator(ClientAgent& agent);
    // The step's routine for `agent`, counted under the step's kind: how every caller runs a step.
    eng::Routine Run(ClientAgent& agent);

    // How often each kind of step was run (by registered type name), in first-run order.
    struct RunCount {
        std::string kind;
        long runs = 0;
    };
    static std::vector<RunCount> RunCounts();
    static void ResetRunCounts();

    // Starts every step on the client, in order, none awaited (start-use and stop-use lists).
    static void StartAll(const std::vector<eng::Ref<BehaviourAction>>& actions, ClientAgent& agent);
};

// Runs its steps one after another for one client, then waits a frame.
class ActionSequencer : public BehaviourAction {
public:
    std::vector<eng::Ref<BehaviourAction>> sequence;
    template <class V> void Reflect(V& v) { v("sequence", sequence); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// A yes/no question that gates the use of a service point.
class Condition : public eng::Component {
public:
    virtual bool IsTrue() = 0;
};

// Never blocks.
class CheckSnowLiftEntrancesFullCondition : public Condition {
public:
    bool IsTrue() override { return true; }
};

}  // namespace slopeside
