#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"

namespace eng {

// Something that can be instantiated: builds a fresh object tree (no lifecycle calls yet)
// whose root carries the template's name.
class Template {
public:
    explicit Template(std::string name) : name_(std::move(name)) {}
    virtual ~Template() = default;
    const std::string& name() const { return name_; }
    virtual std::unique_ptr<SceneObject> Build() const = 0;

private:
    std::string name_;
};

// A template built by code (tests, generated objects).
class FunctionTemplate final : public Template {
public:
    using Builder = std::function<void(SceneObject& root)>;
    FunctionTemplate(std::string name, Builder builder) : Template(std::move(name)), builder_(std::move(builder)) {}
    std::unique_ptr<SceneObject> Build() const override {
        auto root = std::make_unique<SceneObject>(name());
        if (builder_) builder_(*root);
        return root;
    }

private:
    Builder builder_;
};

}  // namespace eng
