// Content folders: references between objects, components, data assets and templates, and
// errors that name the file and the JSON pointer of what is wrong.
#include "engine/content/Content.h"

#include "engine/TestUtil.h"

namespace {
using namespace testutil;
using eng::Json;

// Two of these in data/items.json form a chain: "pass" names "pass-plus" as its upgrade although
// that record comes after it, so resolving must not depend on the order of the records.
struct ItemData : eng::DataAsset {
    int price = 0;
    const ItemData* upgrade = nullptr;
    // The quoted strings are the JSON keys and must match the authored files letter for letter.
    // "pass-plus" leaves "upgrade" out, and the pointer then keeps its null default.
    template <class V> void Reflect(V& v) {
        v("price", price);
        v("upgrade", upgrade);
    }
};

// A second asset type, so that the id "storm" exists but does not fit an ItemData pointer. The
// DataAssetOfAnotherType case puts it into Holder's item and expects "wrong type".
struct WeatherData : eng::DataAsset {
    float snow = 0.0f;
    template <class V> void Reflect(V& v) { v("snow", snow); }
};

// A plain record, not a component. It is read as an element of Tuning's stops, which lets the
// error cases check pointers that run through an array, such as
// /objects/0/components/1/stops/1/extra.
struct Stop {
    int count = 0;
    template <class V> void Reflect(V& v) { v("count", count); }
};

// Holds one field for each kind of plain value: float, signed, unsigned, text and a list of
// records. The WrongValueType cases put a value of the wrong kind into each of them.
class Tuning : public eng::Component {
public:
    float speed = 0.0f;
    int count = 0;
    // Unsigned on purpose: -1 is a proper JSON integer, yet this field cannot hold it, and loading
    // must refuse it rather than wrap it round.
    unsigned capacity = 0;
    std::string label;
    std::vector<Stop> stops;
    template <class V> void Reflect(V& v) {
        v("speed", speed);
        v("count", count);
        v("capacity", capacity);
        v("label", label);
        v("stops", stops);
    }
};

// Has no data of its own. It is there to be pointed at, so a reference to it can be checked purely
// by which object or component it reaches.
class Station : public eng::Component {};

// One field for each kind of reference: object, component, data asset and template. All four are
// authored as a text id, and the field's type decides what that id is looked up as.
class Holder : public eng::Component {
public:
    eng::Ref<eng::SceneObject> target;
    eng::Ref<Station> station;
    const ItemData* item = nullptr;
    const eng::Template* spawn = nullptr;
    bool targetSetOnAwake = false;
    // Awake has run by the time a test gets hold of the object, so the state of the reference is
    // recorded here and checked afterwards. A null target at this moment leaves the flag false.
    void Awake() override { targetSetOnAwake = static_cast<bool>(target); }
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("station", station);
        v("item", item);
        v("spawn", spawn);
    }
};

// Puts a reference inside a record inside a list, so that copying a template has to redirect
// references at that depth too, not just those held directly by a component.
struct Link {
    eng::Ref<Station> station;
    int weight = 0;
    template <class V> void Reflect(V& v) {
        v("station", station);
        v("weight", weight);
    }
};

class Route : public eng::Component {
public:
    std::vector<Link> links;
    eng::Ref<Tuning> tuning;
    int visits = 0;  // set by code, never authored
    // visits is left out, so no authored value reaches it. A nonzero value in a fresh copy could
    // then only have come from code that changed an earlier one.
    template <class V> void Reflect(V& v) {
        v("links", links);
        v("tuning", tuning);
    }
};

// A small valid content folder; each error case breaks one thing in it.
std::map<std::string, Json> ValidContent() {
    // Keys are paths below the content root. The error cases address objects by position (0 Lift,
    // 1 Valley, 2 the chair instance), so reordering this JSON breaks their pointers. The raw
    // strings need the json delimiter because "Chair Seat (2)" contains a parenthesis followed by
    // a quote, which would end a plain raw string early.
    return {
        {"build.json", Json::parse(R"json({"scenes": ["Main"]})json")},
        {"data/items.json", Json::parse(R"json([
            {"type": "Item", "id": "pass", "price": 10, "upgrade": "pass-plus"},
            {"type": "Item", "id": "pass-plus", "price": 25}])json")},
        {"data/weather.json", Json::parse(R"json({"type": "Weather", "id": "storm", "snow": 3.5})json")},
        {"templates/lifts/Chair.json", Json::parse(R"json({
            "name": "Chair Seat (2)",
            "components": [{"type": "Holder", "target": "seat"}],
            "children": [{"name": "Seat", "id": "seat", "components": [{"type": "Station"}]}]})json")},
        {"scenes/Main.json", Json::parse(R"json({"name": "Main", "objects": [
            {"name": "Lift", "id": "lift", "components": [
                {"type": "Holder", "target": "station", "station": "station", "item": "pass", "spawn": "lifts/Chair"},
                {"type": "Tuning", "speed": 2.5, "count": 3, "capacity": 8, "label": "x",
                 "stops": [{"count": 1}, {"count": 2}]}]},
            {"name": "Valley", "children": [
                {"name": "Station", "id": "station", "components": [{"type": "Station"}]}]},
            {"instance": "lifts/Chair"}]})json")},
    };
}

class ContentFixture : public EngineTest {
protected:
    // These names are what the "type" key in the JSON must say, and they can differ from the C++
    // names: "Item" stands for ItemData. Registration has to come before Load, which is handed the
    // registry.
    ContentFixture() {
        registry.RegisterComponent<Tuning>("Tuning");
        registry.RegisterComponent<Station>("Station");
        registry.RegisterComponent<Holder>("Holder");
        registry.RegisterComponent<Route>("Route");
        registry.RegisterAsset<ItemData>("Item");
        registry.RegisterAsset<WeatherData>("Weather");
    }
    // Writes the files to disk and loads the folder as a whole, so tests go through the real
    // reading path. The folder is not emptied first: a second call in one test would add to the
    // files of the first. Errors are thrown on to the caller, which ContentErrorTest relies on.
    std::shared_ptr<eng::Content> Load(const std::map<std::string, Json>& files) {
        for (const auto& [name, json] : files) dir.Write(name, json.dump(2));
        return eng::Content::Load(dir.path(), registry);
    }

    TempDir dir;
    eng::TypeRegistry registry;
};

using ContentReferenceTest = ContentFixture;

TEST_F(ContentReferenceTest, ReferencesResolveToObjectsComponentsAssetsAndTemplates) {
    auto content = Load(ValidContent());
    // LoadScene is given just a name, so the world first needs the content that holds the scene
    // and the list of scenes in the build.
    world.SetSceneSource(content);
    world.SetBuildScenes(content->buildScenes());
    eng::Scene& scene = world.LoadScene("Main");
    // Fatal if wrong, because the lines below index the roots: Lift, Valley and the chair
    // instance.
    ASSERT_EQ(scene.rootCount(), 3u);

    const Holder* lift = scene.rootObjects()[0]->GetComponent<Holder>();
    ASSERT_NE(lift, nullptr);
    // Station hangs below the second root while the Lift that refers to it is the first, so these
    // references cross from one tree to another and point forward in the file.
    const eng::SceneObject* station = scene.rootObjects()[1]->FindChild("Station");
    EXPECT_EQ(lift->target.Get(), station);
    // Both fields were authored as "station". The object field gets the object itself, and this
    // one gets the Station component found on it.
    EXPECT_EQ(lift->station.Get(), station->GetComponent<Station>());
    EXPECT_TRUE(lift->targetSetOnAwake) << "references are resolved before Awake";
    ASSERT_NE(lift->item, nullptr);
    // Compares addresses, not contents: the field must point at the very asset the content hands
    // out, not at a copy of it.
    EXPECT_EQ(lift->item, content->Asset<ItemData>("pass"));
    EXPECT_EQ(lift->item->upgrade, content->Asset<ItemData>("pass-plus"));
    EXPECT_EQ(lift->spawn, content->FindTemplate("lifts/Chair"));

    // A template instance in the scene, and copies made at run time: each one's references
    // point into that copy, and each carries the template's name.
    std::vector<eng::SceneObject*> chairs{scene.rootObjects()[2].get()};
    chairs.push_back(&world.Instantiate(*lift->spawn));
    chairs.push_back(&world.Instantiate(*lift->spawn));
    for (eng::SceneObject* chair : chairs) {
        // The name comes from the template's "name" value, with its "(2)" kept as it is, and not
        // from the template's id "lifts/Chair".
        EXPECT_EQ(chair->name(), "Chair Seat (2)");
        const Holder* h = chair->GetComponent<Holder>();
        ASSERT_NE(h, nullptr);
        // The three chairs were all read from the same id "seat", so a reference left pointing at
        // the prototype or at another chair's seat would fail here.
        EXPECT_EQ(h->target.Get(), chair->FindChild("Seat"));
        EXPECT_TRUE(h->targetSetOnAwake);
    }
}

// Every instance of a template is a copy of one prototype read at load: it carries every authored
// value (object fields, disabled components, nested records, a nested template instance), its
// references point into itself, and what code changes on one copy never reaches the next.
TEST_F(ContentReferenceTest, TemplateCopiesCarryEveryAuthoredValue) {
    auto files = ValidContent();
    // The root and B both carry a Tuning, and "tuning" names B, so taking the first Tuning found
    // would give the wrong one. Link "a" leads to an inactive object, and the nested chair
    // replaces its template's name and adds a position.
    files["templates/lifts/Cabin.json"] = Json::parse(R"json({
        "name": "Cabin", "tag": "Lift", "layer": 3, "position": [1, 2, 3], "scale": [2, 2, 2],
        "components": [
            {"type": "Route", "links": [{"station": "a", "weight": 2}, {"station": "b", "weight": 5}], "tuning": "b"},
            {"type": "Tuning", "enabled": false, "speed": 1.5, "stops": [{"count": 4}]}],
        "children": [
            {"name": "A", "id": "a", "active": false, "components": [{"type": "Station"}]},
            {"name": "B", "id": "b", "components": [
                {"type": "Station"}, {"type": "Tuning", "label": "a label too long to be stored inline"}]},
            {"instance": "lifts/Chair", "name": "Chair", "position": [0, 4, 0]}]})json");
    auto content = Load(files);
    const eng::Template* cabin = content->FindTemplate("lifts/Cabin");
    ASSERT_NE(cabin, nullptr);

    std::vector<eng::SceneObject*> copies;
    for (int i = 0; i < 3; ++i) {
        // No scene was loaded from the content here: a template is enough to make copies. The loop
        // runs three times so that the second and third copies are made after an earlier one was
        // changed.
        eng::SceneObject& c = world.Instantiate(*cabin);
        copies.push_back(&c);
        EXPECT_EQ(c.name(), "Cabin");
        EXPECT_TRUE(c.CompareTag("Lift"));
        EXPECT_EQ(c.layer(), 3);
        EXPECT_EQ(c.transform().position(), eng::Vec3(1, 2, 3));
        EXPECT_EQ(c.transform().localScale(), eng::Vec3(2, 2, 2));
        ASSERT_EQ(c.childCount(), 3u);
        eng::SceneObject* a = c.FindChild("A");
        eng::SceneObject* b = c.FindChild("B");
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(a->activeSelf());

        Route* route = c.GetComponent<Route>();
        ASSERT_NE(route, nullptr);
        ASSERT_EQ(route->links.size(), 2u);
        EXPECT_EQ(route->links[0].station.Get(), a->GetComponent<Station>());
        EXPECT_EQ(route->links[1].station.Get(), b->GetComponent<Station>());
        EXPECT_EQ(route->links[0].weight, 2);
        EXPECT_EQ(route->links[1].weight, 5);
        // The root's own Tuning has speed 1.5 and is disabled; the reference must skip it and
        // reach the one on B.
        EXPECT_EQ(route->tuning.Get(), b->GetComponent<Tuning>());
        EXPECT_EQ(route->visits, 0) << "a copy starts from the component's defaults, not from an earlier copy";

        const Tuning* own = c.GetComponent<Tuning>();
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(own->enabled());
        EXPECT_FLOAT_EQ(own->speed, 1.5f);
        ASSERT_EQ(own->stops.size(), 1u);
        EXPECT_EQ(own->stops[0].count, 4);
        // A text this long typically lives in memory outside the string object, so a copy that
        // shared that memory would show up once the label is changed below.
        EXPECT_EQ(b->GetComponent<Tuning>()->label, "a label too long to be stored inline");

        eng::SceneObject* chair = c.FindChild("Chair");
        ASSERT_NE(chair, nullptr);
        // Found under "Chair", not "Chair Seat (2)": the values written beside "instance" win over
        // those of the template. The position is relative to the cabin.
        EXPECT_EQ(chair->transform().localPosition(), eng::Vec3(0, 4, 0));
        const Holder* h = chair->GetComponent<Holder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->target.Get(), chair->FindChild("Seat"));

        // Code changes this copy; the next one must not see it.
        route->visits = 9;
        // The next round expects weight 2 again, and two links rather than three, so both a shared
        // element and a shared list would be noticed.
        route->links[0].weight = 99;
        route->links.push_back(Link{});
        b->GetComponent<Tuning>()->label = "changed";
    }
    // Guards against copies that look right but share their children.
    EXPECT_NE(copies[0]->FindChild("A"), copies[1]->FindChild("A"));
}

// Components of one type on one object are told apart by ids of their own, in a scene and in
// every copy of a template.
TEST_F(ContentReferenceTest, ComponentIdsNameOneOfSeveralComponentsOfAType) {
    auto files = ValidContent();
    // The links name the stations in reverse order, second then first, so matching them by
    // position or by type alone would fail. The third id, "twin", belongs to the child object
    // instead of a component.
    files["templates/lifts/Twin.json"] = Json::parse(R"json({
        "name": "Twin",
        "components": [
            {"type": "Station", "id": "first"}, {"type": "Station", "id": "second"},
            {"type": "Route", "links": [{"station": "second"}, {"station": "first"}, {"station": "twin"}]}],
        "children": [{"name": "Seat", "id": "twin", "components": [{"type": "Station"}]}]})json");
    // A reference into the map, so the edits below change what Load writes. It refers to the
    // object and not to its component array, and stays valid when that array grows.
    Json& lift0 = files.at("scenes/Main.json")["objects"][0];
    // Component 1 is the Tuning. Its new id is what the added Route refers to, and the object's
    // own id "lift" is not involved.
    lift0["components"][1]["id"] = "tuning";
    lift0["components"].push_back(Json::parse(R"json({"type": "Route", "tuning": "tuning"})json"));
    auto content = Load(files);
    world.SetSceneSource(content);
    world.SetBuildScenes(content->buildScenes());
    eng::Scene& scene = world.LoadScene("Main");
    const eng::SceneObject& lift = *scene.rootObjects()[0];
    EXPECT_EQ(lift.GetComponent<Route>()->tuning.Get(), lift.GetComponent<Tuning>());

    const eng::Template* twin = content->FindTemplate("lifts/Twin");
    ASSERT_NE(twin, nullptr);
    for (int i = 0; i < 2; ++i) {
        eng::SceneObject& c = world.Instantiate(*twin);
        const std::vector<Station*> stations = c.GetComponents<Station>();
        ASSERT_EQ(stations.size(), 2u);
        const Route* route = c.GetComponent<Route>();
        ASSERT_EQ(route->links.size(), 3u);
        // Relies on GetComponents returning the stations in the order they were authored:
        // stations[0] is "first" and stations[1] is "second".
        EXPECT_EQ(route->links[0].station.Get(), stations[1]);
        EXPECT_EQ(route->links[1].station.Get(), stations[0]);
        EXPECT_EQ(route->links[2].station.Get(), c.FindChild("Seat")->GetComponent<Station>()) << "an object id still names its object";
    }
}

// One way to break the valid content, with the place and the wording expected of the error. The
// file must be a key of ValidContent, and an empty message matches any text.
struct ErrorCase {
    std::string name;
    std::string file;  // the file to break
    std::function<void(Json&)> breakIt;
    std::string pointer;
    std::string message;  // part of the message
};

// GoogleTest finds this by its name and argument type when it prints a parameter. It shows the
// case's name in place of a dump of the bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ContentErrorTest : public ContentFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ContentErrorTest, NamesTheFileAndJsonPointer) {
    const ErrorCase& c = GetParam();
    auto files = ValidContent();
    // Uses at(), which throws for an unknown path, so a misspelt file name fails the test instead
    // of quietly adding an empty file. It stands outside the try block, so that failure is not
    // taken for a content error.
    c.breakIt(files.at(c.file));
    try {
        Load(files);
        // Reached when nothing was thrown. By default FAIL records the failure and returns from
        // the test, so the handlers below do not see it.
        FAIL() << "the content loaded";
    } catch (const eng::ContentError& e) {
        EXPECT_EQ(e.file(), c.file);
        EXPECT_EQ(e.pointer(), c.pointer);
        EXPECT_THAT(e.message(), ::testing::HasSubstr(c.message));
        // The full text is file, pointer and message joined by colons, for example
        // "data/items.json: /0/cost: unknown field".
        EXPECT_THAT(e.what(), ::testing::StartsWith(c.file + ": " + c.pointer + ": "));
    } catch (const std::exception& e) {
        // Any other exception, such as one straight from the JSON parser, counts as a failure,
        // because it would not tell an author where to look.
        FAIL() << "not a content error: " << e.what();
    }
}

// GoogleTest needs these names to be unique within a suite and made of letters, digits or
// underscores, so case names cannot contain spaces or dashes.
std::string ErrorCaseName(const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; }

const char* kMain = "scenes/Main.json";
const char* kItems = "data/items.json";
const char* kChair = "templates/lifts/Chair.json";

// These helpers return references so that a case edits the document in place. They go by position:
// LiftHolder is /objects/0/components/0 and LiftTuning is /objects/0/components/1, matching the
// expected pointers.
Json& Lift(Json& scene) { return scene["objects"][0]; }
Json& LiftHolder(Json& scene) { return Lift(scene)["components"][0]; }
Json& LiftTuning(Json& scene) { return Lift(scene)["components"][1]; }

// The pointer ends at the stray key itself, not at the record around it. A file holding an array
// puts the index first, as in /0/cost, while one holding a single asset starts at the key, as in
// /rain.
INSTANTIATE_TEST_SUITE_P(
    UnknownField, ContentErrorTest,
    ::testing::Values(
        ErrorCase{"OnObject", kMain, [](Json& j) { Lift(j)["colour"] = "red"; }, "/objects/0/colour", "unknown field"},
        ErrorCase{"OnComponent", kMain, [](Json& j) { LiftTuning(j)["sped"] = 1; }, "/objects/0/components/1/sped",
                  "unknown field"},
        ErrorCase{"InNestedRecord", kMain, [](Json& j) { LiftTuning(j)["stops"][1]["extra"] = true; },
                  "/objects/0/components/1/stops/1/extra", "unknown field"},
        ErrorCase{"InAssetArray", kItems, [](Json& j) { j[0]["cost"] = 5; }, "/0/cost", "unknown field"},
        ErrorCase{"InSingleAsset", "data/weather.json", [](Json& j) { j["rain"] = 1; }, "/rain", "unknown field"},
        ErrorCase{"InTemplateChild", kChair, [](Json& j) { j["children"][0]["colour"] = "red"; }, "/children/0/colour",
                  "unknown field"},
        // JSON pointers escape '/' as ~1 and '~' as ~0.
        ErrorCase{"NeedingEscapes", kMain, [](Json& j) { LiftTuning(j)["speed/max~"] = 1; },
                  "/objects/0/components/1/speed~1max~0", "unknown field"}),
    ErrorCaseName);

// Breaking the Station's type also leaves the Lift's "station" reference without a component to
// find. The case expects the type to be reported, so types must be checked before references are
// resolved.
INSTANTIATE_TEST_SUITE_P(
    UnknownComponentType, ContentErrorTest,
    ::testing::Values(ErrorCase{"InScene", kMain,
                                [](Json& j) { j["objects"][1]["children"][0]["components"][0]["type"] = "Statoin"; },
                                "/objects/1/children/0/components/0/type", "unknown component type 'Statoin'"},
                      ErrorCase{"InTemplate", kChair, [](Json& j) { j["components"][0]["type"] = "Holdr"; },
                                "/components/0/type", "unknown component type 'Holdr'"}),
    ErrorCaseName);

// For a vector of the wrong length the pointer names the whole array, as no single element is at
// fault. The negative capacity leaves its message empty, so its file and pointer are checked but
// not its wording.
INSTANTIATE_TEST_SUITE_P(
    WrongValueType, ContentErrorTest,
    ::testing::Values(
        ErrorCase{"TextForNumber", kMain, [](Json& j) { LiftTuning(j)["speed"] = "fast"; },
                  "/objects/0/components/1/speed", "expected a number"},
        ErrorCase{"FractionForInteger", kMain, [](Json& j) { LiftTuning(j)["count"] = 1.5; },
                  "/objects/0/components/1/count", "expected an integer"},
        ErrorCase{"NumberForText", kMain, [](Json& j) { LiftTuning(j)["label"] = 5; }, "/objects/0/components/1/label",
                  "expected a string"},
        ErrorCase{"ObjectForArray", kMain, [](Json& j) { LiftTuning(j)["stops"] = Json::object(); },
                  "/objects/0/components/1/stops", "expected an array"},
        ErrorCase{"InArrayElement", kMain, [](Json& j) { LiftTuning(j)["stops"][0]["count"] = "one"; },
                  "/objects/0/components/1/stops/0/count", "expected an integer"},
        ErrorCase{"ShortVector", kMain, [](Json& j) { Lift(j)["position"] = Json::array({1, 2}); },
                  "/objects/0/position", "expected an array of 3 numbers"},
        ErrorCase{"TextForBoolean", kMain, [](Json& j) { Lift(j)["active"] = "yes"; }, "/objects/0/active",
                  "expected a boolean"},
        ErrorCase{"NumberForReference", kMain, [](Json& j) { LiftHolder(j)["target"] = 7; },
                  "/objects/0/components/0/target", "expected a reference id"},
        ErrorCase{"TextInAsset", kItems, [](Json& j) { j[1]["price"] = "ten"; }, "/1/price", "expected an integer"},
        // An integer the field cannot hold is as wrong as a text.
        ErrorCase{"NegativeForUnsigned", kMain, [](Json& j) { LiftTuning(j)["capacity"] = -1; },
                  "/objects/0/components/1/capacity", ""}),
    ErrorCaseName);

// Several ids here do exist but do not fit: "lift" has a Holder and a Tuning but no Station, and
// "storm" is a Weather asset. InsideTemplate expects the template's own file to be named, although
// the scene uses that template too.
INSTANTIATE_TEST_SUITE_P(
    UnresolvableReference, ContentErrorTest,
    ::testing::Values(
        ErrorCase{"Object", kMain, [](Json& j) { LiftHolder(j)["target"] = "nowhere"; },
                  "/objects/0/components/0/target", "no object with id 'nowhere'"},
        ErrorCase{"ComponentMissingOnObject", kMain, [](Json& j) { LiftHolder(j)["station"] = "lift"; },
                  "/objects/0/components/0/station", "has no component"},
        ErrorCase{"DataAsset", kMain, [](Json& j) { LiftHolder(j)["item"] = "day-pass"; },
                  "/objects/0/components/0/item", "no data asset 'day-pass'"},
        ErrorCase{"DataAssetOfAnotherType", kMain, [](Json& j) { LiftHolder(j)["item"] = "storm"; },
                  "/objects/0/components/0/item", "wrong type"},
        ErrorCase{"Template", kMain, [](Json& j) { LiftHolder(j)["spawn"] = "lifts/Gondola"; },
                  "/objects/0/components/0/spawn", "no template 'lifts/Gondola'"},
        ErrorCase{"TemplateInstance", kMain, [](Json& j) { j["objects"][2]["instance"] = "lifts/Gondola"; },
                  "/objects/2/instance", "no template 'lifts/Gondola'"},
        ErrorCase{"AssetToAsset", kItems, [](Json& j) { j[0]["upgrade"] = "gold"; }, "/0/upgrade",
                  "no data asset 'gold'"},
        ErrorCase{"InsideTemplate", kChair, [](Json& j) { j["components"][0]["target"] = "seet"; },
                  "/components/0/target", "no object with id 'seet'"},
        ErrorCase{"ComponentIdOfAnotherType", kMain,
                  [](Json& j) {
                      // Unlike an object's id, a component's id names exactly that component, so
                      // no search for a Station follows and the mismatch has a message of its own.
                      LiftTuning(j)["id"] = "tuning";
                      LiftHolder(j)["station"] = "tuning";
                  },
                  "/objects/0/components/0/station", "component 'tuning' is not of the field's type"}),
    ErrorCaseName);

// Objects and components share one set of ids.
INSTANTIATE_TEST_SUITE_P(
    DuplicateId, ContentErrorTest,
    ::testing::Values(
        ErrorCase{"ComponentThenObject", kMain, [](Json& j) { LiftTuning(j)["id"] = "station"; },
                  "/objects/1/children/0/id", "duplicate id 'station'"},
        ErrorCase{"ObjectThenComponent", kMain, [](Json& j) { LiftTuning(j)["id"] = "lift"; },
                  "/objects/0/components/1/id", "duplicate id 'lift'"},
        ErrorCase{"TwoComponents", kChair, [](Json& j) {
                      // Both edits are needed, since neither component starts with an id. The
                      // later one in reading order is blamed: an object's own id comes first, then
                      // its components, then its children, so the root's Holder keeps "same" and
                      // the Seat's Station is reported.
                      j["components"][0]["id"] = "same";
                      j["children"][0]["components"][0]["id"] = "same";
                  },
                  "/children/0/components/0/id", "duplicate id 'same'"}),
    ErrorCaseName);

}  // namespace
