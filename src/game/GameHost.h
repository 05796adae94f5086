#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/World.h"

namespace slopeside {

// A game cannot start where it was told to (an unusable data directory).
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a game process is started: which content, which data directory, which seed.
struct LaunchOptions {
    std::filesystem::path contentDir = "content";
    std::filesystem::path dataDir;  // empty: the default data directory
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
};

// One running game: the content, the world and the launch from the build's first scene. Used
// by the command line, the window and the scenario tests alike.
class GameHost {
public:
    // Reads and checks the content (throws eng::ContentError), checks and prepares the data
    // directory (throws StartError) and
    // the generator, and opens the first scene of the build.
    explicit GameHost(const LaunchOptions& options);
    ~GameHost();

    eng::World& world() { return *world_; }
    const eng::Content& content() const { return *content_; }
    const LaunchOptions& options() const { return options_; }

    void Step() { world_->Step(options_.frameTime); }
    void RunFor(double gameSeconds) { world_->RunFor(gameSeconds, options_.frameTime); }
    // Application pause and resume; `awaySeconds` of real time pass in between when resuming.
    void Pause() { world_->Pause(true); }
    void Resume(double awaySeconds = 0.0);
    // Quits through the application-quit path (saves) and destroys everything.
    void Quit() { world_->Quit(); }

private:
    LaunchOptions options_;
    std::shared_ptr<eng::Content> content_;
    std::unique_ptr<eng::World> world_;
};

}  // namespace slopeside
