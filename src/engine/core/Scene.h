#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace eng {

// A loaded scene: a name, its index in the build's scene list and its root objects in order.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const OwnedList<SceneObject>& rootObjects() const { return roots_; }
    size_t rootCount() const { return roots_.size(); }

private:
    friend class World;
    friend class SceneObject;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    OwnedList<SceneObject> roots_;
};

}  // namespace eng
