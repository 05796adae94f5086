/*
 * Loads a content folder and refuses it, by throwing ContentError, when the game could not be
 * played from it. LoadGameContent hands the loaded Content to CheckGameContent, which runs four
 * read-only checks; the first problem found ends the run. Launch scenes and field numbers are read
 * from the raw JSON with an explicit stack that carries each value's JSON pointer, so an error
 * names the exact place. Resorts, clients and upgrade curves are read from typed assets, which
 * know their own source file and pointer.
 */
#include "game/ContentChecks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "game/economy/UpgradeData.h"
#include "game/foundation/DataAssets.h"
#include "game/foundation/LevelData.h"
#include "game/simulation/ClientsData.h"

namespace slopeside {
namespace fs = std::filesystem;
using eng::ContentError;
using eng::Json;

namespace {

// Inclusive limit. CheckNumber's message spells out 1000 itself, so a new limit has to be changed
// in both places.
constexpr double maxMultiplier = 1000.0;
// Caps the work of CheckCurves, which evaluates the cost of every level; its message repeats the
// number as text.
constexpr int maxCheckedLevel = 100000;

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The size test comes first because the unsigned subtraction would wrap around for a shorter s.
bool EndsWith(const std::string& s, const std::string& end) { return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0; }

// One number of a data file, checked by what its field is: a price, cost or profit, a
// multiplier, a speed.
void CheckNumber(const std::string& file, const std::string& ptr, const std::string& key, double v) {
    // Rules match parts of the lowercased name, so several can apply: 'priceMultiplier' has to
    // satisfy both the multiplier and the price rule. Speeds match only at the end: 'clientSpeed'
    // is tested, 'speedLabel' is not.
    const std::string k = Lower(key);
    // Must come first: ordered comparisons with NaN are false, so a NaN would slip past the
    // multiplier and price tests.
    if (!std::isfinite(v)) throw ContentError(file, ptr, "is not a finite number");
    if (k.find("multiplier") != std::string::npos && (v < 0.0 || v > maxMultiplier))
        throw ContentError(file, ptr, "a multiplier of " + Json(v).dump() + " is out of range [0, 1000]");
    if ((k.find("price") != std::string::npos || k.find("cost") != std::string::npos || k.find("profit") != std::string::npos) && v < 0.0)
        throw ContentError(file, ptr, "must not be negative (" + Json(v).dump() + ")");
    if (EndsWith(k, "speed") && !(v > 0.0)) throw ContentError(file, ptr, "a speed must be greater than 0 (" + Json(v).dump() + ")");
}

// Walks every number of every data file (without recursion) and checks it by its field name;
// numbers in a list are checked by the list's name.
void CheckDataNumbers(const eng::Content& content) {
    for (const eng::Content::JsonFile& file : content.dataFiles()) {
        const std::string& name = file.name;
        const Json& doc = file.json;
        struct Item {
            const Json* j;
            std::string ptr, key;
        };
        std::vector<Item> pending{{&doc, "", ""}};
        while (!pending.empty()) {
            // Copied out before the pop, since the pushes below may reallocate the vector. The
            // last child pushed is visited first, so of several bad numbers the one reported need
            // not be the first in the file.
            Item it = pending.back();
            pending.pop_back();
            if (it.j->is_number()) CheckNumber(name, it.ptr, it.key, it.j->get<double>());
            else if (it.j->is_object())
                for (auto c = it.j->begin(); c != it.j->end(); ++c)
                    pending.push_back({&c.value(), it.ptr + "/" + eng::PointerToken(c.key()), c.key()});
            else if (it.j->is_array())
                for (size_t i = 0; i < it.j->size(); ++i) pending.push_back({&(*it.j)[i], it.ptr + "/" + std::to_string(i), it.key});
        }
    }
}

void CheckCurves(const eng::Content& content) {
    for (const BaseUpgradeData* curve : content.AssetsOfType<BaseUpgradeData>()) {
        const int max = curve->MaxLevel();
        // Tested before the loop: a maximum of 0 would skip the loop and pass unchecked, and a
        // huge one would keep it running for very long.
        if (max < 1 || max > maxCheckedLevel)
            throw ContentError(curve->sourceFile(), curve->sourcePointer(),
                               "curve '" + curve->id() + "' ends at level " + std::to_string(max) + " (expected 1 to 100000)");
        for (int level = 1; level <= max; ++level) {
            const double cost = curve->GetUpgradeCost(level);
            if (!std::isfinite(cost) || cost < 0.0)
                throw ContentError(curve->sourceFile(), curve->sourcePointer(),
                                   "curve '" + curve->id() + "' costs " + fmt::format("{}", cost) + " at level " + std::to_string(level) +
                                       " (a price must be finite and not negative)");
        }
        if (const auto* profit = dynamic_cast<const UpgradeProfitData*>(curve)) {
            // Only the last level is tested. The product is tested rather than its parts, because
            // two finite factors can still overflow to infinity.
            const double top = profit->GetProfitByLevel(max) * profit->GetBonusMultiplierByLevel(max);
            if (!std::isfinite(top) || top < 0.0)
                throw ContentError(curve->sourceFile(), curve->sourcePointer(),
                                   "curve '" + curve->id() + "' pays " + fmt::format("{}", top) + " at its last level");
        }
    }
}

void CheckResortsAndClients(const eng::Content& content) {
    // Absent lists are the loader's business: the components that need them name them.
    const auto collections = content.AssetsOfType<LevelDataCollection>();
    const std::set<std::string> built(content.buildScenes().begin(), content.buildScenes().end());
    for (const LevelDataCollection* c : collections) {
        if (c->levelsData.empty()) throw ContentError(c->sourceFile(), c->sourcePointer() + "/levelsData", "the resort list is empty");
        for (size_t i = 0; i < c->levelsData.size(); ++i) {
            // Scene names count from 1 while the list counts from 0: three resorts need Level_1,
            // Level_2 and Level_3.
            const std::string scene = "Level_" + std::to_string(i + 1);
            if (!built.count(scene))
                throw ContentError("build.json", "/scenes", "resort " + std::to_string(i + 1) + " needs the scene '" + scene + "', which is not listed");
        }
    }
    const auto clients = content.AssetsOfType<ClientsData>();
    for (const ClientsData* c : clients) {
        if (c->clientTemplates.empty())
            throw ContentError(c->sourceFile(), c->sourcePointer() + "/clientTemplates", "there are no client templates");
        // The negated comparison also catches NaN; isfinite is needed for infinity, which is
        // greater than 0.
        if (!(c->clientSpeed > 0.0f) || !std::isfinite(c->clientSpeed))
            throw ContentError(c->sourceFile(), c->sourcePointer() + "/clientSpeed", "the client speed must be greater than 0");
    }
}

// The scene-name assets the start-up components of a scene name, with their pointers:
// component type → fields holding a StringVariableData id (or a list of them).
struct SceneRef {
    // assetId is the id of a StringVariableData asset, not a scene name; CheckLaunchScenes
    // resolves it to one.
    std::string component, field, assetId, pointer;
};

std::vector<SceneRef> SceneRefs(const Json& scene) {
    // These are the exact type names registered in GameTypes.cpp. A component renamed there but
    // not here would drop out of the check without any error.
    static const std::map<std::string, std::vector<std::string>> fields{{"SetupSceneLoader", {"sceneToLoad"}},
                                                                        {"LoadingSceneUnloader", {"sceneToUnload", "alsoUnload"}},
                                                                        {"SceneController", {"reloadSceneNameData"}}};
    std::vector<SceneRef> out;
    std::vector<std::pair<const Json*, std::string>> pending{{&scene, ""}};
    while (!pending.empty()) {
        // A copy, not a reference, because the pop destroys the element.
        auto [j, ptr] = pending.back();
        pending.pop_back();
        if (j->is_object()) {
            if (auto t = j->find("type"); t != j->end() && t->is_string())
                if (auto f = fields.find(t->get<std::string>()); f != fields.end())
                    for (const std::string& field : f->second) {
                        auto v = j->find(field);
                        if (v == j->end()) continue;
                        if (v->is_string()) out.push_back({f->first, field, v->get<std::string>(), ptr + "/" + field});
                        else if (v->is_array())
                            for (size_t i = 0; i < v->size(); ++i)
                                if ((*v)[i].is_string())
                                    out.push_back({f->first, field, (*v)[i].get<std::string>(), ptr + "/" + field + "/" + std::to_string(i)});
                    }
            // Matched objects are walked too, so components nested at any depth are found.
            for (auto c = j->begin(); c != j->end(); ++c) pending.emplace_back(&c.value(), ptr + "/" + eng::PointerToken(c.key()));
        } else if (j->is_array()) {
            for (size_t i = 0; i < j->size(); ++i) pending.emplace_back(&(*j)[i], ptr + "/" + std::to_string(i));
        }
    }
    return out;
}

void CheckLaunchScenes(const eng::Content& content) {
    const auto& build = content.buildScenes();
    // GameHost opens the front of this list, so it must not be empty.
    if (build.empty()) throw ContentError("build.json", "/scenes", "the build has no scenes");
    // Which scene each scene's loader opens next: the launch follows these from the first scene.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> loads;  // scene → (scene, pointer)
    for (const std::string& name : build) {
        const std::string display = "scenes/" + name + ".json";
        const Json* scene = content.SceneJson(name);
        if (!scene) continue;  // every scene of the build list was read
        for (const SceneRef& r : SceneRefs(*scene)) {
            const auto* asset = content.Asset<StringVariableData>(r.assetId);
            if (!asset) continue;  // a missing asset is reported by the content loader
            if (!content.HasScene(asset->value))
                throw ContentError(display, r.pointer,
                                   r.component + " names the scene '" + asset->value + "' (through '" + r.assetId +
                                       "'), which is not in the build list");
            // Only this component adds a link to the chain; scenes named by the others just have
            // to be in the build list.
            if (r.component == "SetupSceneLoader") loads[name].emplace_back(asset->value, r.pointer);
        }
    }
    // A loader chain that comes back to a scene already on it would reload forever.
    for (const std::string& start : build) {
        // Starting from every scene also finds loops that the first scene does not reach. A scene
        // that loads itself is caught on the first turn and reported as 'A -> A'.
        std::vector<std::string> path{start};
        std::set<std::string> seen{start};
        std::string at = start;
        // Ends because each turn either throws or adds a new scene to seen, and only finitely many
        // scenes have links. The count test keeps operator[] from inserting an empty entry.
        while (loads.count(at) && !loads[at].empty()) {
            const auto& [next, ptr] = loads[at].front();
            if (seen.count(next)) {
                std::string text;
                for (const std::string& p : path) text += p + " -> ";
                throw ContentError("scenes/" + at + ".json", ptr, "the scenes load each other in a loop: " + text + next);
            }
            path.push_back(next);
            seen.insert(next);
            at = next;
        }
    }
}

}  // namespace

void CheckGameContent(const eng::Content& content) {
    CheckLaunchScenes(content);
    CheckResortsAndClients(content);
    CheckDataNumbers(content);
    CheckCurves(content);
}

std::shared_ptr<eng::Content> LoadGameContent(const fs::path& dir) {
    auto content = eng::Content::Load(dir);
    // A failing check throws here, so the caller receives only content that passed all four.
    CheckGameContent(*content);
    return content;
}

}  // namespace slopeside
