#pragma once
// Small helpers shared by the tests: a fresh world per test, temporary folders, log capture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace testing_support {

// Scenes built by code.
class CodeScenes : public eng::SceneSource {
public:
    using Builder = std::function<void(const std::function<void(std::unique_ptr<eng::SceneObject>)>&)>;
    void Add(const std::string& name, Builder b) { scenes_[name] = std::move(b); }
    bool HasScene(const std::string& name) const override { return scenes_.count(name) != 0; }
    void BuildScene(const std::string& name,
                    const std::function<void(std::unique_ptr<eng::SceneObject>)>& add) const override {
        scenes_.at(name)(add);
    }

private:
    std::map<std::string, Builder> scenes_;
};

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("slopeside-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

// Collects the error lines logged while it lives.
class LogCapture {
public:
    LogCapture() {
        eng::Log::SetSink([this](eng::Log::Level level, const std::string& m) {
            if (level == eng::Log::Level::Error) errors.push_back(m);
        }, true);
    }
    ~LogCapture() { eng::Log::SetSink(nullptr); }
    bool Contains(const std::string& part) const {
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> errors;
};

inline std::filesystem::path SourceDir() { return SLOPESIDE_SOURCE_DIR; }

// Runs a shell command; its standard output (add "2>&1" to take standard error too) and exit
// status (-1 when it did not exit normally).
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
inline CommandResult RunCommand(const std::string& cmd) {
    CommandResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

#ifdef SLOPESIDE_CLI
// Runs the slopeside command with arguments; stdout and stderr together.
inline CommandResult RunCli(const std::string& args) {
    return RunCommand(std::string(SLOPESIDE_CLI) + " " + args + " 2>&1");
}
#endif

}  // namespace testing_support
