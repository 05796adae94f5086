#pragma once
#include <string>

namespace eng {

// Base of authored data assets. `id` is the name other content uses to refer to the asset.
class DataAsset {
public:
    virtual ~DataAsset() = default;
    const std::string& id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }

private:
    std::string id_;
};

}  // namespace eng
