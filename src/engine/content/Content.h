#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/JsonReader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/World.h"

namespace eng {

class Content;

// A template read from content/templates. Its JSON is read and its references resolved once,
// into a prototype tree kept aside in no world; every Build copies the prototype (objects,
// components and their authored fields), so references inside it point into the new copy.
class JsonTemplate final : public Template {
public:
    JsonTemplate(const Content& content, std::string id, std::string file, Json json);
    ~JsonTemplate() override;
    std::unique_ptr<SceneObject> Build() const override;
    const std::string& id() const { return id_; }
    const std::string& file() const { return file_; }
    const Json& json() const { return json_; }

private:
    class Prototype;
    const Prototype& prototype() const;

    const Content& content_;
    std::string id_, file_;
    Json json_;
    mutable std::unique_ptr<Prototype> prototype_;  // read on the first Build
};

// The game's authored content: data assets, templates, scenes and the build's scene list,
// read from a folder (data/, templates/, scenes/, build.json). Errors are ContentError.
class Content : public SceneSource, public ReferenceResolver {
public:
    // Reads and checks a content folder: every file parses, every asset and object names
    // known types and fields, and every reference resolves.
    static std::shared_ptr<Content> Load(const std::filesystem::path& dir,
                                         const TypeRegistry& registry = TypeRegistry::Global());

    const std::filesystem::path& directory() const { return dir_; }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }

    const DataAsset* FindAsset(const std::string& id) const override;
    template <class T> const T* Asset(const std::string& id) const { return dynamic_cast<const T*>(FindAsset(id)); }
    template <class T> std::vector<const T*> AssetsOfType() const {
        std::vector<const T*> out;
        for (const auto& a : assetOrder_)
            if (auto* t = dynamic_cast<const T*>(a)) out.push_back(t);
        return out;
    }
    const Template* FindTemplate(const std::string& id) const override;
    SceneObject* FindObject(const std::string&) const override { return nullptr; }

    bool HasScene(const std::string& name) const override { return scenes_.count(name) != 0; }
    void BuildScene(const std::string& name,
                    const std::function<void(std::unique_ptr<SceneObject>)>& add) const override;

    // Builds one object tree from its JSON (used for templates and scene roots).
    std::unique_ptr<SceneObject> BuildTree(const std::string& file, const Json& json, const std::string& pointer) const;

    // A file's JSON as it was read, under its name relative to the content folder.
    struct JsonFile {
        std::string name;
        Json json;
    };
    // The data files (data/**/*.json, by path), kept for checks of their raw values.
    const std::vector<JsonFile>& dataFiles() const { return dataFiles_; }
    // The JSON of a scene of the build, or nullptr.
    const Json* SceneJson(const std::string& name) const;

    const TypeRegistry& registry() const { return *registry_; }
    // The content the running game was started with (set by the game's host).
    static void SetCurrent(std::shared_ptr<const Content> content);
    static const Content* Current();
    // Reads a config file of the content folder (content/config/<name>.json), or null if absent.
    Json ReadConfig(const std::string& name) const;

private:
    struct SceneFile {
        std::string file;
        Json json;
    };
    void LoadAssets();
    void LoadTemplates();
    void LoadScenes();
    // A template that instances itself, directly or through others, is refused with the cycle.
    void CheckTemplateCycles() const;
    void Validate() const;

    std::filesystem::path dir_;
    const TypeRegistry* registry_ = nullptr;
    std::map<std::string, std::unique_ptr<DataAsset>> assets_;
    std::vector<const DataAsset*> assetOrder_;
    std::map<std::string, std::unique_ptr<JsonTemplate>> templates_;
    std::map<std::string, SceneFile> scenes_;
    std::vector<JsonFile> dataFiles_;
    std::vector<std::string> buildScenes_;
};

// Reads a JSON file; parse errors become ContentError with the file name.
Json ReadJsonFile(const std::filesystem::path& path, const std::string& displayName);

}  // namespace eng
