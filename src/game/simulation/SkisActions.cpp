/*
 * Two steps that set or clear the client's rental flag and end at once, without waiting a frame.
 */
#include "game/simulation/SkisActions.h"

#include "game/simulation/ClientAgent.h"

namespace slopeside {

eng::Routine RentSkisAction::GetActionEnumerator(ClientAgent& agent) {
    agent.HasRentSkis = true;
    co_return;
}

eng::Routine ReturnSkisAction::GetActionEnumerator(ClientAgent& agent) {
    agent.HasRentSkis = false;
    co_return;
}

}  // namespace slopeside
