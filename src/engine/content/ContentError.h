/*
 * Builds the exception text once and keeps its three parts for callers that need them separately;
 * an empty pointer, meaning the document root, is stored and shown as "/", giving "a.json: /:
 * expected an object".
 */
#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// A content problem, reported as "file: /json/pointer: what is wrong".
class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, const std::string& pointer, const std::string& message)
        : std::runtime_error(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message),
          file_(file), pointer_(pointer.empty() ? "/" : pointer), message_(message) {}
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, pointer_, message_;
};

}  // namespace eng
