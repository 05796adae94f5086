/*
 * Plays the game from the command line for a bounded time and prints each launch stage to a
 * stream. Run reads the content once for the name of the first scene, installs the stage
 * listeners, and only then builds the host, so events raised while it starts are already heard.
 * Time then advances either by a fixed span or frame by frame under a script driver, and every
 * return after the host exists quits it first. ValidateContent shares the loading step but starts
 * no game.
 */
#include "RunCommand.h"

#include <fmt/format.h>

#include <iostream>
#include <optional>

#include "engine/time/Time.h"
#include "engine/ui/Locale.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/ContentChecks.h"
#include "game/GameTypes.h"
#include "game/ui/ScriptDriver.h"
#include "ScriptFile.h"

namespace slopeside::cli {
namespace {

// Prints the launch stages as they happen, with the game time of each.
class StagePrinter {
public:
    StagePrinter(std::ostream& out, std::string firstScene) : out_(out), firstScene_(std::move(firstScene)) {
        Listen(SaveControllerEvent::GameDataLoaded, [this](const Payload&) { Print("GameDataLoaded"); });
        Listen(UILoadingSceneViewEvent::RequestLoadSetupScene, [this](const Payload&) { Print("RequestLoadSetupScene"); });
        Listen(SceneControllerEvent::SceneLoadedAsync, [this](const Payload& p) {
            const std::string name = p.Get<std::string>();
            // The first scene is ignored only until another one has been counted; after that, a
            // load of the same name is printed as a level.
            if (name == firstScene_ && scenesLoaded_ == 0) return;  // the loading scene itself
            Print(fmt::format("{} scene loaded ({})", scenesLoaded_++ == 0 ? "setup" : "level", name));
        });
        Listen(LevelControllerEvent::LevelSceneLoaded, [this](const Payload&) { Print("LevelSceneLoaded"); });
        Listen(SceneEvent::EverythingLoaded, [this](const Payload&) { Print("EverythingLoaded"); });
        Listen(SceneEvent::PostEverythingLoaded, [this](const Payload&) { Print("PostEverythingLoaded"); });
    }
    ~StagePrinter() {
        // The handlers capture this, so they have to be unregistered before the printer is gone.
        for (auto& [key, listener] : listeners_) EventsController::Unregister(key, listener);
    }
    void Print(const std::string& stage) { out_ << fmt::format("[{:9.3f}] {}\n", eng::Time::time(), stage); }

private:
    template <class E>
    void Listen(E e, std::function<void(const Payload&)> fn) {
        Listener l(this, std::move(fn));
        EventsController::RegisterListener(e, l);
        // Keeps the same listener together with its key, because unregistering needs both.
        listeners_.emplace_back(KeyOf(e), l);
    }
    std::ostream& out_;
    std::string firstScene_;
    int scenesLoaded_ = 0;
    std::vector<std::pair<EventKey, Listener>> listeners_;
};

}  // namespace

int Run(const RunOptions& options, std::ostream& out) {
    RegisterGameTypes();
    auto content = LoadGameContent(options.launch.contentDir);
    StagePrinter stages(out, content->buildScenes().empty() ? "" : content->buildScenes().front());
    // The content was needed just for the scene name and is released before the host is built.
    content.reset();
    std::optional<std::vector<ScriptCommand>> commands;
    if (!options.script.empty()) {
        // Parsed before the host exists, so a faulty script ends with status 2 without a game
        // having started.
        commands = LoadScript(options.script, std::cerr);
        if (!commands) return 2;
    }
    GameHost host(options.launch);
    stages.Print(fmt::format("loading scene open ({})", host.content().buildScenes().front()));
    if (!commands) {
        host.RunFor(options.seconds);
    } else {
        ScriptDriver driver(host, std::move(*commands), out);
        // At least the given seconds, and until the script's last command has run; a game that
        // never finishes loading gives up after a while.
        const double minEnd = options.secondsGiven ? options.seconds : 0.0;
        // With 60 given seconds and a 20 s script the limit is 60 + 20 + 300 = 380 s of game time.
        const double giveUp = std::max(minEnd, 0.0) + driver.duration() + 300.0;
        // A script fault ends the loop at once; otherwise both the minimum time and the last
        // command must have been reached.
        while (!driver.error() && (eng::Time::time() < minEnd || !driver.done())) {
            if (eng::Time::time() > giveUp) {
                std::cerr << "slopeside: the script did not finish (the game never loaded?)\n";
                host.Quit();
                return 2;
            }
            host.Step();
        }
        if (driver.error()) {
            ReportScriptError(options.script, *driver.error(), std::cerr);
            host.Quit();
            return 2;
        }
    }
    host.Quit();
    stages.Print("quit");
    return 0;
}

void ValidateContent(const LaunchOptions& options) {
    // Loading is itself the check, so the returned content is dropped.
    RegisterGameTypes();
    (void)LoadGameContent(options.contentDir);
    eng::Locale::Load(options.contentDir / "locale" / "en.json");
    eng::Locale::CheckContentTerms(options.contentDir);
}

}  // namespace slopeside::cli
