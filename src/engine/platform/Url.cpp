/*
 * Checks a link's length, characters and scheme, then passes it to the installed opener, one
 * choice being a child process that runs xdg-open.
 */
#include "engine/platform/Url.h"

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

namespace eng {

bool Url::IsOpenable(const std::string& url) {
    if (url.empty() || url.size() > 2048) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces, no control characters
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
}

bool Url::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Error("not opening '{}': only http, https and mailto links without spaces are opened", url);
        return false;
    }
    if (!opener_) {
        Log::Info("open link: {}", url);
        // With no opener installed, a logged link counts as opened.
        return true;
    }
    return opener_(url);
}

bool Url::OpenWithXdgOpen(const std::string& url) {
    pid_t pid = 0;
    char program[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("cannot start xdg-open for {}: error {}", url, rc);
        return false;
    }
    // xdg-open hands the link over and exits; reap it so that no zombie is left.
    int status = 0;
    waitpid(pid, &status, 0);
    // Blocks until the child ends; true needs a normal exit with code 0, so death by a signal
    // reads as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace eng
