#pragma once
#include <string>

namespace eng {

// Base of authored data assets. `id` is the name other content uses to refer to the asset.
class DataAsset {
public:
    virtual ~DataAsset() = default;
    const std::string& id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }
    // Where the asset was read from: its file (relative to the content folder) and the JSON
    // pointer of its object there, for messages.
    const std::string& sourceFile() const { return sourceFile_; }
    const std::string& sourcePointer() const { return sourcePointer_; }
    void SetSource(std::string file, std::string pointer) {
        sourceFile_ = std::move(file);
        sourcePointer_ = std::move(pointer);
    }

private:
    std::string id_;
    std::string sourceFile_, sourcePointer_;
};

}  // namespace eng
