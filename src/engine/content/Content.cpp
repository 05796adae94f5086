/*
 * Reads a content folder of JSON data assets, templates and scenes, checks it, and builds object
 * trees from it. Load reads everything first, then looks for template cycles, and last builds each
 * template and scene once as a test. TreeBuilder creates the objects and puts references off until
 * the tree is complete. A template keeps one prototype tree made that way and copies it for each
 * Build. Problems are thrown as ContentError with the file and, where there is one, the JSON
 * pointer of the faulty spot.
 */
#include "engine/content/Content.h"

#include "engine/content/JsonLimits.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace eng {
namespace fs = std::filesystem;

Json ReadJsonFile(const fs::path& path, const std::string& displayName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(displayName, "", "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // Nesting depth is checked on the raw text, so a document that is too deep is refused before
    // the parser sees it.
    if (std::string problem = JsonDepthProblem(text); !problem.empty()) throw ContentError(displayName, "", "is " + problem);
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {  // syntax errors and numbers out of range alike
        throw ContentError(displayName, "", std::string("is not valid JSON (") + e.what() + ")");
    }
}

namespace {

std::string Relative(const fs::path& base, const fs::path& p) { return fs::relative(p, base).generic_string(); }

std::vector<fs::path> JsonFilesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    // A missing folder counts as an empty one, so a content folder may leave out data or
    // templates.
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    // Directory iteration has no specified order; sorting makes the load order, and with it the
    // first error reported, the same on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// Reference resolution within one object tree (a scene root set or a template copy).
class TreeResolver final : public ReferenceResolver {
public:
    explicit TreeResolver(const Content& content) : content_(content) {}
    SceneObject* FindObject(const std::string& id) const override {
        auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    }
    Component* FindComponent(const std::string& id) const override {
        auto it = componentIds.find(id);
        return it == componentIds.end() ? nullptr : it->second;
    }
    const DataAsset* FindAsset(const std::string& id) const override { return content_.FindAsset(id); }
    const Template* FindTemplate(const std::string& id) const override { return content_.FindTemplate(id); }
    std::map<std::string, SceneObject*> ids;
    // Objects and components share one set of ids.
    std::map<std::string, Component*> componentIds;

private:
    const Content& content_;
};

constexpr int maxInstanceDepth = 64;

// Builds object trees from JSON, collecting ids and deferred references.
class TreeBuilder {
public:
    TreeBuilder(const Content& content, const std::string& file) : content_(content), file_(file), resolver_(content) {}

    std::unique_ptr<SceneObject> Build(const Json& j, const std::string& ptr) {
        if (!j.is_object()) throw ContentError(file_, ptr, "expected an object");
        if (j.contains("instance")) return BuildInstance(j, ptr);
        static const std::set<std::string> keys{"name", "id", "tag", "layer", "active", "position", "rotation",
                                                "scale", "components", "children"};
        // Misspelt fields are errors rather than being ignored, so a typo such as "positon" is
        // reported with its pointer.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) throw ContentError(file_, ptr + "/" + PointerToken(it.key()), "unknown field '" + it.key() + "'");
        auto name = j.find("name");
        if (name == j.end() || !name->is_string()) throw ContentError(file_, ptr + "/name", "every object needs a name (string)");
        auto obj = std::make_unique<SceneObject>(name->get<std::string>());
        {
            const auto comps = j.find("components"), ch = j.find("children");
            // Wrongly typed members count as 0 here; the checks below report them.
            obj->Reserve(comps != j.end() && comps->is_array() ? comps->size() : 0, ch != j.end() && ch->is_array() ? ch->size() : 0);
        }
        ReadCommon(j, ptr, *obj);
        if (auto comps = j.find("components"); comps != j.end()) {
            if (!comps->is_array()) throw ContentError(file_, ptr + "/components", "expected an array");
            for (size_t i = 0; i < comps->size(); ++i) ReadComponent((*comps)[i], ptr + "/components/" + std::to_string(i), *obj);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) throw ContentError(file_, ptr + "/children", "expected an array");
            for (size_t i = 0; i < ch->size(); ++i) obj->AddChild(Build((*ch)[i], ptr + "/children/" + std::to_string(i)));
        }
        return obj;
    }

    // Call this after the last Build on this builder. References may point forward, or to another
    // root built by the same builder, so they can only be looked up once all ids are collected.
    void Resolve() {
        for (auto& d : deferred_) d(resolver_);
        deferred_.clear();
    }

private:
    void ReadCommon(const Json& j, const std::string& ptr, SceneObject& obj) {
        // The fields read here hold no references, so nothing needs to be deferred and this list
        // is dropped. Unknown keys have already been refused by the caller, which is why this
        // reader does not check for them.
        std::vector<JsonReader::Deferred> none;
        JsonReader r(file_, j, ptr, none);
        if (auto id = j.find("id"); id != j.end()) {
            if (!id->is_string()) throw ContentError(file_, ptr + "/id", "expected a string");
            // An id must be new among the components as well as the objects; emplace reports a
            // clash among the objects by returning false. ReadComponent makes the same test the
            // other way round.
            if (resolver_.componentIds.count(id->get<std::string>()) || !resolver_.ids.emplace(id->get<std::string>(), &obj).second)
                throw ContentError(file_, ptr + "/id", "duplicate id '" + id->get<std::string>() + "'");
        }
        if (auto t = j.find("tag"); t != j.end()) {
            std::string tag;
            r.Read(*t, tag, ptr + "/tag");
            obj.SetTag(tag);
        }
        if (auto l = j.find("layer"); l != j.end()) {
            int layer = 0;
            r.Read(*l, layer, ptr + "/layer");
            obj.SetLayer(layer);
        }
        if (auto a = j.find("active"); a != j.end()) {
            bool active = true;
            r.Read(*a, active, ptr + "/active");
            obj.SetActive(active);
        }
        if (auto p = j.find("position"); p != j.end()) {
            Vec3 v;
            r.Read(*p, v, ptr + "/position");
            obj.transform().SetLocalPosition(v);
        }
        if (auto q = j.find("rotation"); q != j.end()) {
            Quat v;
            r.Read(*q, v, ptr + "/rotation");
            obj.transform().SetLocalRotation(v);
        }
        if (auto s = j.find("scale"); s != j.end()) {
            Vec3 v;
            r.Read(*s, v, ptr + "/scale");
            obj.transform().SetLocalScale(v);
        }
    }

    void ReadComponent(const Json& j, const std::string& ptr, SceneObject& obj) {
        if (!j.is_object()) throw ContentError(file_, ptr, "expected an object");
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) throw ContentError(file_, ptr + "/type", "every component needs a type (string)");
        const auto* ct = content_.registry().FindComponent(type->get<std::string>());
        if (!ct) throw ContentError(file_, ptr + "/type", "unknown component type '" + type->get<std::string>() + "'");
        // The component is added to its object before its fields are read, so its id can be
        // registered and deferred references have a fixed target to fill in.
        Component& c = ct->add(obj);
        JsonReader r(file_, j, ptr, deferred_);
        // "type" and "id" are taken straight from the JSON rather than through r, so r has to be
        // told of them; otherwise CheckNoUnknownKeys would refuse them.
        r.Allow("type");
        if (auto id = j.find("id"); id != j.end()) {
            r.Allow("id");
            if (!id->is_string()) throw ContentError(file_, ptr + "/id", "expected a string");
            if (resolver_.ids.count(id->get<std::string>()) || !resolver_.componentIds.emplace(id->get<std::string>(), &c).second)
                throw ContentError(file_, ptr + "/id", "duplicate id '" + id->get<std::string>() + "'");
        }
        bool enabled = true;
        r("enabled", enabled);
        c.SetEnabled(enabled);
        ct->read(c, r);
        r.CheckNoUnknownKeys();
    }

    // Builds a copy of a template and applies the instance's own fields to its root. Components
    // and children are not accepted here, so an instance can rename, place, tag or switch the root
    // but not extend the tree. Ids inside the template stay in the template's own builder: two
    // instances of one template do not clash, and the surrounding tree can refer only to the
    // instance's root, through the id given here.
    std::unique_ptr<SceneObject> BuildInstance(const Json& j, const std::string& ptr) {
        static const std::set<std::string> keys{"instance", "name", "id", "tag", "layer", "active", "position", "rotation", "scale"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) throw ContentError(file_, ptr + "/" + PointerToken(it.key()), "unknown field '" + it.key() + "' of a template instance");
        if (!j["instance"].is_string()) throw ContentError(file_, ptr + "/instance", "expected a template id (string)");
        const Template* t = content_.FindTemplate(j["instance"].get<std::string>());
        if (!t) throw ContentError(file_, ptr + "/instance", "no template '" + j["instance"].get<std::string>() + "'");
        // Cycles are refused when the content loads; this bounds long chains of instances too.
        static thread_local int instanceDepth = 0;
        if (instanceDepth >= maxInstanceDepth)
            throw ContentError(file_, ptr + "/instance", "templates instanced more than " + std::to_string(maxInstanceDepth) + " deep");
        ++instanceDepth;
        std::unique_ptr<SceneObject> obj;
        // The count outlives the exception, so it must be restored on failure too; otherwise later
        // builds on this thread would start with fewer levels left.
        try {
            obj = t->Build();
        } catch (...) {
            --instanceDepth;
            throw;
        }
        --instanceDepth;
        obj->SetName(t->name());
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string()) throw ContentError(file_, ptr + "/name", "expected a string");
            obj->SetName(n->get<std::string>());
        }
        // Fields present in the instance replace those of the template's root, and absent ones
        // keep the template's values. A position is set, not added: a root at x = 2 instanced with
        // x = 5 ends at 5.
        ReadCommon(j, ptr, *obj);
        return obj;
    }

    // Both are held by reference, so the Content and the file name must outlive the builder.
    const Content& content_;
    const std::string& file_;
    TreeResolver resolver_;
    std::vector<JsonReader::Deferred> deferred_;
};

}  // namespace

// Call this last: a key counts as unknown simply because nothing has read or allowed it yet.
void JsonReader::CheckNoUnknownKeys() const {
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (!seen_.count(it.key())) Fail(pointer_ + "/" + PointerToken(it.key()), "unknown field '" + it.key() + "'");
}

// The base class is initialised before the members, so json and id are still whole when the name
// is chosen and are moved away only afterwards. A template whose JSON has no string "name" is
// named after its id.
JsonTemplate::JsonTemplate(const Content& content, std::string id, std::string file, Json json)
    : Template(json.is_object() && json.contains("name") && json["name"].is_string() ? json["name"].get<std::string>() : id),
      content_(content), id_(std::move(id)), file_(std::move(file)), json_(std::move(json)) {}

// The tree a template's JSON describes, with the registered type of every component, and where
// each of its objects and components sits (node, component index), so that a copy maps the
// prototype's references onto its own objects without reading anything again.
class JsonTemplate::Prototype final : public PrototypeMap {
public:
    Prototype(std::unique_ptr<SceneObject> root, const TypeRegistry& registry, const std::string& file)
        : root_(std::move(root)) {
        Index(*root_, -1, registry, file);
        copies_.reserve(nodes_.size());
    }

    std::unique_ptr<SceneObject> Copy() const {
        // copies_ is working space shared by the calls, and the two lookup methods below read it.
        // Only one Copy of a prototype may therefore be under way at a time.
        copies_.clear();
        std::unique_ptr<SceneObject> root;
        // Objects and components first, in the order the JSON builds them (depth first, an
        // object's components before its children), so a live world registers them alike.
        for (const Node& n : nodes_) {
            const SceneObject& src = *n.source;
            auto obj = std::make_unique<SceneObject>(src.name());
            obj->Reserve(src.components().size(), src.children().size());
            // This compares addresses, not text. The same address means the same tag, so there is
            // nothing to set; different addresses with equal text only cost a SetTag that changes
            // nothing.
            if (&obj->tag() != &src.tag()) obj->SetTag(src.tag());
            obj->SetLayer(src.layer());
            if (!src.activeSelf()) obj->SetActive(false);
            const Transform& from = src.transform();
            Transform& to = obj->transform();
            // Setters are called only where the prototype differs from a fresh object, so an
            // object with default placement sets nothing on its transform.
            if (from.localPosition() != to.localPosition()) to.SetLocalPosition(from.localPosition());
            if (from.localRotation() != to.localRotation()) to.SetLocalRotation(from.localRotation());
            if (from.localScale() != to.localScale()) to.SetLocalScale(from.localScale());
            for (size_t k = 0; k < n.types.size(); ++k) {
                Component& c = n.types[k]->add(*obj);
                c.SetEnabled(src.components()[k]->enabled());
            }
            // The pointer is stored before obj is moved away. A parent always has a smaller index
            // than its children, so its copy already exists: for a root with children A and B, and
            // C below A, the nodes are root 0, A 1, C 2 and B 3, with parents -1, 0, 1 and 0.
            copies_.push_back(obj.get());
            if (n.parent < 0) root = std::move(obj);
            else copies_[static_cast<size_t>(n.parent)]->AddChild(std::move(obj));
        }
        // Then the authored fields, now that every reference has its target in the copy.
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            // The copy's components were added in the order of n.types, so the same k names the
            // matching component on both sides. The copy step receives this prototype as its map,
            // to turn a reference into the prototype into one into the copy.
            for (size_t k = 0; k < n.types.size(); ++k)
                n.types[k]->copy(*n.source->components()[k], *copies_[i]->components()[k], *this);
        }
        return root;
    }

    SceneObject* CopyOfObject(ObjectId id) const override {
        auto it = where_.find(Key(id));
        // An id that is not part of the prototype gives nullptr, and so does the id of a
        // component, since those are stored in the same map.
        if (it == where_.end() || it->second.component >= 0) return nullptr;
        return copies_[static_cast<size_t>(it->second.node)];
    }
    Component* CopyOfComponent(ObjectId id) const override {
        auto it = where_.find(Key(id));
        if (it == where_.end() || it->second.component < 0) return nullptr;
        return copies_[static_cast<size_t>(it->second.node)]->components()[static_cast<size_t>(it->second.component)].get();
    }

private:
    struct Node {
        const SceneObject* source;
        int parent;  // index into nodes_, -1 for the root
        std::vector<const TypeRegistry::ComponentType*> types;
    };
    struct Place {
        int node;
        int component;  // -1: the object itself
    };
    // Packs both parts into one number, the index in the upper 32 bits: index 3 with generation 2
    // becomes 3 * 2^32 + 2 = 12884901890.
    static uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

    // Numbers the tree depth first. Template instances inside it are already expanded into plain
    // objects by now, so they become ordinary nodes and a copy never has to look up another
    // template.
    void Index(const SceneObject& o, int parent, const TypeRegistry& registry, const std::string& file) {
        const int self = static_cast<int>(nodes_.size());
        Node n{&o, parent, {}};
        where_[Key(o.Id())] = Place{self, -1};
        for (size_t k = 0; k < o.components().size(); ++k) {
            const Component& c = *o.components()[k];
            const auto* type = registry.ComponentTypeOf(c);
            if (!type) throw ContentError(file, "", "a component of object '" + o.name() + "' has no registered type");
            n.types.push_back(type);
            where_[Key(c.Id())] = Place{self, static_cast<int>(k)};
        }
        // The node must be stored before the children are visited: self was taken from the size of
        // nodes_, and the first child takes the next number.
        nodes_.push_back(std::move(n));
        for (const auto& ch : o.children()) Index(*ch, self, registry, file);
    }

    std::unique_ptr<SceneObject> root_;
    std::vector<Node> nodes_;
    std::unordered_map<uint64_t, Place> where_;
    mutable std::vector<SceneObject*> copies_;  // the copy being made, by node
};

JsonTemplate::~JsonTemplate() = default;

const JsonTemplate::Prototype& JsonTemplate::prototype() const {
    // Built on first use and then kept. If building throws, prototype_ stays empty and the next
    // call tries again. Validate builds each template, so after a successful Load the prototypes
    // are already there.
    if (!prototype_) {
        // Built in no world: the prototype's components must not register with the game's.
        World::NoWorldScope detached;
        prototype_ = std::make_unique<Prototype>(content_.BuildTree(file_, json_, ""), content_.registry(), file_);
    }
    return *prototype_;
}

std::unique_ptr<SceneObject> JsonTemplate::Build() const { return prototype().Copy(); }

std::unique_ptr<SceneObject> Content::BuildTree(const std::string& file, const Json& json, const std::string& pointer) const {
    TreeBuilder b(*this, file);
    auto root = b.Build(json, pointer);
    b.Resolve();
    return root;
}

void Content::BuildScene(const std::string& name, const std::function<void(std::unique_ptr<SceneObject>)>& add) const {
    auto it = scenes_.find(name);
    // An unknown scene name is not an error here: add is simply never called.
    if (it == scenes_.end()) return;
    const SceneFile& sf = it->second;
    // One builder serves the whole scene, so ids must be unique across its roots and a reference
    // may lead from one root to another.
    TreeBuilder b(*this, sf.file);
    std::vector<std::unique_ptr<SceneObject>> roots;
    const Json& objects = sf.json["objects"];
    for (size_t i = 0; i < objects.size(); ++i) roots.push_back(b.Build(objects[i], "/objects/" + std::to_string(i)));
    b.Resolve();
    // Roots are handed over only after all are built and resolved, so a content error in the last
    // one is thrown before add has received the first.
    for (auto& r : roots) add(std::move(r));
}

std::shared_ptr<Content> Content::Load(const fs::path& dir, const TypeRegistry& registry) {
    auto c = std::shared_ptr<Content>(new Content());
    c->dir_ = dir;
    // Only the address is kept, so the registry must outlive this Content.
    c->registry_ = &registry;
    if (!fs::is_directory(dir)) throw ContentError(dir.generic_string(), "", "content folder not found");
    c->LoadAssets();
    c->LoadTemplates();
    c->LoadScenes();
    // This must come before Validate, which builds the templates: there a cycle would run into the
    // instance depth limit and be reported without the path that explains it.
    c->CheckTemplateCycles();
    c->Validate();
    return c;
}

void Content::LoadAssets() {
    struct Pending {
        DataAsset* asset;
        std::string file;
    };
    std::vector<JsonReader::Deferred> deferred;  // they keep references to the files' names
    const auto files = JsonFilesUnder(dir_ / "data");
    dataFiles_.reserve(files.size());  // never grows past this, so the names stay where they are
    for (const auto& f : files) {
        JsonFile& file = dataFiles_.emplace_back();
        file.name = Relative(dir_, f);
        file.json = ReadJsonFile(f, file.name);
        const std::string& name = file.name;
        const Json& doc = file.json;
        const bool many = doc.is_array();
        if (!many && !doc.is_object()) throw ContentError(name, "", "expected an asset object or an array of them");
        const size_t n = many ? doc.size() : 1;
        for (size_t i = 0; i < n; ++i) {
            const Json& a = many ? doc[i] : doc;
            // A file with a single asset uses the empty pointer, so a bad type is reported at
            // "/type"; in an array, the third asset's would be at "/2/type".
            const std::string ptr = many ? "/" + std::to_string(i) : "";
            if (!a.is_object()) throw ContentError(name, ptr, "expected an object");
            auto type = a.find("type");
            if (type == a.end() || !type->is_string()) throw ContentError(name, ptr + "/type", "every asset needs a type (string)");
            const auto* at = registry_->FindAsset(type->get<std::string>());
            if (!at) throw ContentError(name, ptr + "/type", "unknown data asset type '" + type->get<std::string>() + "'");
            auto id = a.find("id");
            if (id == a.end() || !id->is_string() || id->get<std::string>().empty())
                throw ContentError(name, ptr + "/id", "every asset needs an id (string)");
            auto asset = at->create();
            asset->SetId(id->get<std::string>());
            asset->SetSource(name, ptr);
            JsonReader r(name, a, ptr, deferred);
            r.Allow("type");
            r.Allow("id");
            at->read(*asset, r);
            r.CheckNoUnknownKeys();
            // Checked across all data files, and before storing: assigning over an existing entry
            // would destroy the earlier asset while assetOrder_ still points to it.
            if (assets_.count(asset->id())) throw ContentError(name, ptr + "/id", "duplicate asset id '" + asset->id() + "'");
            assetOrder_.push_back(asset.get());
            assets_[asset->id()] = std::move(asset);
        }
    }
    struct AssetResolver final : ReferenceResolver {
        const Content& c;
        explicit AssetResolver(const Content& content) : c(content) {}
        // Data assets belong to no object tree, so a reference to an object finds nothing.
        SceneObject* FindObject(const std::string&) const override { return nullptr; }
        const DataAsset* FindAsset(const std::string& id) const override { return c.FindAsset(id); }
        const Template* FindTemplate(const std::string& id) const override { return c.FindTemplate(id); }
    };
    // Templates are read before asset references resolve, so assets may name templates.
    LoadTemplates();
    AssetResolver resolver(*this);
    // Runs after the last file is read, so assets may refer to each other whatever the order of
    // their files.
    for (auto& d : deferred) d(resolver);
}

void Content::LoadTemplates() {
    // LoadAssets has already called this by the time Load does, so the second call finds the
    // templates and returns.
    if (!templates_.empty()) return;
    const fs::path base = dir_ / "templates";
    for (const auto& f : JsonFilesUnder(base)) {
        // The id is the path below the templates folder without its extension:
        // templates/ui/button.json becomes "ui/button".
        std::string id = fs::relative(f, base).replace_extension().generic_string();
        const std::string name = Relative(dir_, f);
        Json j = ReadJsonFile(f, name);
        if (!j.is_object()) throw ContentError(name, "", "a template is one object");
        // Only the JSON is stored here and nothing is built, so a template may instance one whose
        // file is read later.
        templates_[id] = std::make_unique<JsonTemplate>(*this, id, name, std::move(j));
    }
}

// Reads only the scenes that build.json names and keeps their order in buildScenes_; other files
// in the scenes folder are not opened. Their objects are checked later, when Validate builds them.
void Content::LoadScenes() {
    const fs::path build = dir_ / "build.json";
    if (!fs::exists(build)) throw ContentError("build.json", "", "missing: it lists the scenes of the build");
    const Json b = ReadJsonFile(build, "build.json");
    if (!b.is_object() || !b.contains("scenes") || !b["scenes"].is_array())
        throw ContentError("build.json", "/scenes", "expected an array of scene names");
    for (auto it = b.begin(); it != b.end(); ++it)
        if (it.key() != "scenes") throw ContentError("build.json", "/" + PointerToken(it.key()), "unknown field '" + it.key() + "'");
    for (size_t i = 0; i < b["scenes"].size(); ++i) {
        const Json& s = b["scenes"][i];
        const std::string ptr = "/scenes/" + std::to_string(i);
        if (!s.is_string()) throw ContentError("build.json", ptr, "expected a scene name");
        const std::string sceneName = s.get<std::string>();
        if (scenes_.count(sceneName))
            throw ContentError("build.json", ptr, "scene '" + sceneName + "' is listed twice (the scene list loops back to it)");
        const fs::path file = dir_ / "scenes" / (sceneName + ".json");
        if (!fs::exists(file)) throw ContentError("build.json", ptr, "no scene file scenes/" + sceneName + ".json");
        const std::string display = Relative(dir_, file);
        Json j = ReadJsonFile(file, display);
        if (!j.is_object()) throw ContentError(display, "", "a scene is an object with 'name' and 'objects'");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "name" && it.key() != "objects")
                throw ContentError(display, "/" + PointerToken(it.key()), "unknown field '" + it.key() + "'");
        if (!j.contains("objects") || !j["objects"].is_array()) throw ContentError(display, "/objects", "expected an array");
        // The name is optional, but if present it must equal the one listed in build.json; a value
        // that is not a string counts as different.
        if (j.contains("name") && j["name"] != sceneName) throw ContentError(display, "/name", "does not match the file name");
        buildScenes_.push_back(sceneName);
        scenes_[sceneName] = SceneFile{display, std::move(j)};
    }
}

namespace {

// The template ids one object tree instances, with the JSON pointer of each "instance", found
// without recursion.
std::vector<std::pair<std::string, std::string>> InstancedTemplates(const Json& root) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::pair<const Json*, std::string>> pending{{&root, ""}};
    while (!pending.empty()) {
        // Taken by value, because pop_back destroys the entry on the next line.
        auto [j, ptr] = pending.back();
        pending.pop_back();
        // Malformed parts are passed over here; building the tree reports them.
        if (!j->is_object()) continue;
        if (auto inst = j->find("instance"); inst != j->end() && inst->is_string()) out.emplace_back(inst->get<std::string>(), ptr + "/instance");
        if (auto ch = j->find("children"); ch != j->end() && ch->is_array())
            for (size_t i = ch->size(); i-- > 0;) pending.emplace_back(&(*ch)[i], ptr + "/children/" + std::to_string(i));
    }
    return out;
}

}  // namespace

void Content::CheckTemplateCycles() const {
    // Depth-first over "template instances template", with an explicit stack; a template met
    // again while it is still open closes a cycle, reported with its whole path.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> edges;
    for (const auto& [id, t] : templates_) edges[id] = InstancedTemplates(t->json());
    enum class Mark { open, done };
    std::map<std::string, Mark> marks;
    for (const auto& [start, unused] : templates_) {
        // A template reached from an earlier start is finished by now, so each one is explored
        // only once.
        if (marks.count(start)) continue;
        struct Frame {
            std::string id;
            size_t next = 0;
        };
        std::vector<Frame> stack{{start}};
        marks[start] = Mark::open;
        while (!stack.empty()) {
            // f refers into the stack and is invalid after a push_back, so f.next is advanced
            // before the push and f is not used after it.
            Frame& f = stack.back();
            const auto& out = edges[f.id];
            if (f.next == out.size()) {
                marks[f.id] = Mark::done;
                stack.pop_back();
                continue;
            }
            const auto& [to, ptr] = out[f.next++];
            if (!templates_.count(to)) continue;  // reported when the tree is built
            auto m = marks.find(to);
            if (m == marks.end()) {
                marks[to] = Mark::open;
                stack.push_back({to});
            } else if (m->second == Mark::open) {
                // The path starts at the repeated template, leaving out what merely led there:
                // with a, b and c open and c instancing b, it reads "b -> c -> b".
                std::string path;
                bool on = false;
                for (const Frame& g : stack) {
                    on = on || g.id == to;
                    if (on) path += g.id + " -> ";
                }
                path += to;
                throw ContentError(templates_.at(f.id)->file(), ptr, "template '" + to + "' instances itself: " + path);
            }
        }
    }
}

void Content::Validate() const {
    // Building every template and scene once, detached, checks types, fields and references.
    for (const auto& [id, t] : templates_) (void)t->Build();
    for (const auto& [name, sf] : scenes_) {
        std::vector<std::unique_ptr<SceneObject>> roots;
        BuildScene(name, [&](std::unique_ptr<SceneObject> r) { roots.push_back(std::move(r)); });
    }
}

const Json* Content::SceneJson(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second.json;
}

// Returns nullptr for an unknown id; a found asset stays owned by this Content.
const DataAsset* Content::FindAsset(const std::string& id) const {
    auto it = assets_.find(id);
    return it == assets_.end() ? nullptr : it->second.get();
}

const Template* Content::FindTemplate(const std::string& id) const {
    auto it = templates_.find(id);
    return it == templates_.end() ? nullptr : it->second.get();
}

namespace {
std::shared_ptr<const Content>& CurrentContent() {
    // Created on first use, so it does not depend on the order in which the program's other
    // statics are initialised.
    static std::shared_ptr<const Content> current;
    return current;
}
}  // namespace

// Replacing the content gives up this hold on the previous one. If nobody else shares it, it is
// destroyed, and pointers obtained earlier from Current() or its lookups are no longer valid.
void Content::SetCurrent(std::shared_ptr<const Content> content) { CurrentContent() = std::move(content); }
const Content* Content::Current() { return CurrentContent().get(); }

Json Content::ReadConfig(const std::string& name) const {
    const fs::path p = dir_ / "config" / (name + ".json");
    // A missing config file is not an error and yields a JSON null, which callers can test for; a
    // file that exists but cannot be parsed still throws. The file is read again on each call.
    if (!fs::exists(p)) return nullptr;
    return ReadJsonFile(p, Relative(dir_, p));
}

}  // namespace eng
