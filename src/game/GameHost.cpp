#include "game/GameHost.h"

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/platform/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/ContentChecks.h"
#include "engine/ui/Locale.h"
#include "game/GameTypes.h"
#include "game/simulation/BehaviourAction.h"

namespace slopeside {

GameHost::GameHost(const LaunchOptions& options) : options_(options) {
    static const bool registered = [] {
        RegisterGameTypes();
        return true;
    }();
    (void)registered;
    content_ = LoadGameContent(options_.contentDir);
    eng::Locale::Load(options_.contentDir / "locale" / "en.json");
    const std::filesystem::path dataDir = options_.dataDir.empty() ? eng::DataDirectory::Default() : options_.dataDir;
    if (std::string problem = eng::DataDirectory::Problem(dataDir); !problem.empty())
        throw StartError("unusable data directory: " + problem);
    eng::DataDirectory::Set(dataDir);
    // Level meshes come from the builds kept beside the content (written by tools/gen-nav-tiles)
    // or, for content changed since, from those kept in the data directory.
    eng::NavMeshCache::SetCurrent(
        std::make_shared<eng::NavMeshCache>(std::vector{options_.contentDir / "nav"}, dataDir / "cache" / "nav"));
    eng::KeyValueStore::ResetMain();
    eng::Time::Reset();
    eng::Random::Seed(options_.seed);
    BehaviourAction::ResetRunCounts();  // the step counts are those of this game
    eng::Content::SetCurrent(content_);
    world_ = std::make_unique<eng::World>();
    // Queries read the boxes of the last fixed step, as the game's ray casts (the cars' look
    // ahead) were designed for; syncing every collider before each of hundreds of casts a
    // frame cost more than the rest of the simulation.
    eng::Physics::Install(*world_).autoSyncTransforms = false;
    eng::Input::Install(*world_);
    eng::Audio::SetClipFolder(options_.contentDir / "audio");
    world_->SetSceneSource(content_);
    world_->SetBuildScenes(content_->buildScenes());
    world_->LoadScene(content_->buildScenes().front());
}

GameHost::~GameHost() {
    world_.reset();
    eng::NavMeshCache::SetCurrent(nullptr);
    eng::Content::SetCurrent(nullptr);
    eng::KeyValueStore::ResetMain();
}

void GameHost::Resume(double awaySeconds) {
    eng::Time::AdvanceRealtime(awaySeconds);
    world_->Pause(false);
}

}  // namespace slopeside
