#pragma once
#include <functional>
#include <string>

namespace eng {

// Opening a link with the desktop's handler (the store page, a mail to support). The front end
// that has a desktop installs the opener; without one the request is only logged. Only
// https:, http: and mailto: links are opened: a link is outside input.
class Url {
public:
    using Opener = std::function<bool(const std::string& url)>;
    static void SetOpener(Opener opener) { opener_ = std::move(opener); }
    static bool Open(const std::string& url);
    static bool IsOpenable(const std::string& url);
    // Runs `xdg-open URL` as a child process, the link as its one argument (no shell).
    static bool OpenWithXdgOpen(const std::string& url);

private:
    inline static Opener opener_;
};

}  // namespace eng
