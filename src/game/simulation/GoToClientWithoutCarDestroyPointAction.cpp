/*
 * Walks a client without a car to the destroy locator and removes it there, checking its handle
 * again after the walk because it may have gone meanwhile.
 */
#include "game/simulation/GoToClientWithoutCarDestroyPointAction.h"

#include "engine/core/Transform.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/NavMeshUtil.h"

namespace slopeside {

eng::Routine GoToClientWithoutCarDestroyPointAction::GetActionEnumerator(ClientAgent& agent) {
    if (agent.Car) co_return;
    const eng::SceneObject* locator = clientDestroyLocator.Get();
    // Without a locator the step ends and the client is not removed.
    if (!locator) co_return;
    eng::Ref<ClientAgent> client(&agent);
    co_await NavMeshUtil::WaitForCompletePath(eng::Ref<eng::NavAgent>(agent.Agent()), locator->transform().position());
    if (!client) co_return;
    if (ClientsController* clients = ClientsController::Instance()) clients->DestroyClient(client.Get());
}

}  // namespace slopeside
