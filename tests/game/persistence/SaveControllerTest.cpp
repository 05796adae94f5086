#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <functional>
#include <random>

#include "TestSupport.h"
#include "engine/content/Content.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameTypes.h"
#include "game/foundation/Events.h"
#include "game/persistence/CryptoUtil.h"
#include "game/persistence/LegacyCipherKey.h"
#include "game/persistence/SaveController.h"
#include "game/persistence/SavedValues.h"

using namespace slopeside;
namespace fs = std::filesystem;

namespace {

struct Record {
    int level = 0;
    std::string name;
};
void to_json(Json& j, const Record& r) { j = Json{{"level", r.level}, {"name", r.name}}; }
void from_json(const Json& j, Record& r) {
    r.level = j.at("level").get<int>();
    r.name = j.at("name").get<std::string>();
}

// A save controller on its own object, with the data directory in a temporary folder.
class SaveControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        eng::Time::Reset();
        RegisterGameTypes();
        content = eng::Content::Load(testing_support::SourceDir() / "content");
        eng::Content::SetCurrent(content);
        eng::DataDirectory::Set(dir.path());
        eng::KeyValueStore::ResetMain();
        world = std::make_unique<eng::World>();
    }
    void TearDown() override {
        world.reset();
        eng::KeyValueStore::ResetMain();
        eng::Content::SetCurrent(nullptr);
        EventsController::ClearForTesting();
    }
    SaveController& MakeController(bool settingsStore = true) {
        auto& obj = world->CreateObject("Save");
        auto& c = obj.AddComponent<SaveController>();
        c.useSettingsStore = settingsStore;
        return c;
    }
    // A fresh controller over what is stored now (as after a relaunch).
    SaveController& Reopen(bool settingsStore = true) {
        world.reset();
        eng::KeyValueStore::ResetMain();
        world = std::make_unique<eng::World>();
        SaveController& c = MakeController(settingsStore);
        c.Load();
        return c;
    }
    std::vector<fs::path> KeptAside() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir.path() / "save" / "unreadable", ec)) out.push_back(e.path());
        return out;
    }
    testing_support::TempDir dir;
    std::shared_ptr<eng::Content> content;
    std::unique_ptr<eng::World> world;
};

TEST_F(SaveControllerTest, DocumentEntriesKeepTheirPlaceAndComeOutAsCopies) {
    SaveController& save = MakeController();
    Record r;
    EXPECT_FALSE(save.TryGetData("a", r));  // no document yet
    save.SetData("a", Record{1, "one"});
    save.SetData("b", 5);
    save.SetData("a", Record{2, "two"});
    save.SetData("nothing", nullptr);
    ASSERT_TRUE(save.CurrentData);
    ASSERT_EQ(save.CurrentData->DataObjects.size(), 3u);
    EXPECT_EQ(save.CurrentData->DataObjects[0].Key, "a");
    ASSERT_TRUE(save.TryGetData("a", r));
    EXPECT_EQ(r.level, 2);
    r.level = 99;
    Record again;
    save.TryGetData("a", again);
    EXPECT_EQ(again.level, 2);
    EXPECT_FALSE(save.TryGetData("nothing", r));
    int wrong = 0;
    EXPECT_THROW(save.TryGetData("a", wrong), std::exception);  // conversion failures reach the caller
}

TEST_F(SaveControllerTest, SavesOnlyThroughTheGateAndRoundTripsInBothStores) {
    for (bool settingsStore : {true, false}) {
        SCOPED_TRACE(settingsStore ? "settings store" : "file");
        eng::KeyValueStore::Main().DeleteAll();
        SaveController& save = MakeController(settingsStore);
        int prepared = 0, saved = 0;
        EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, Listener(&prepared, [&](const Payload&) {
            ++prepared;
            save.SetData("record", Record{7, "seven"});
            save.SetData("money", 1e300);
        }));
        EventsController::RegisterListener(SaveControllerEvent::GameDataSaved, Listener(&saved, [&](const Payload&) { ++saved; }));
        save.Save(false);  // before the level: refused, nothing raised
        save.OnApplicationPause(true);
        EXPECT_EQ(prepared + saved, 0);
        EXPECT_FALSE(save.Storage().Read());
        save.CanSave = true;
        save.ForceSave();
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(eng::KeyValueStore::Main().GetInt("isAES"), 1);
        EventsController::ClearForTesting();

        SaveController& back = Reopen(settingsStore);
        Record r;
        ASSERT_TRUE(back.TryGetData("record", r));
        EXPECT_EQ(r.name, "seven");
        double money = 0;
        ASSERT_TRUE(back.TryGetData("money", money));
        EXPECT_EQ(money, 1e300);
        EXPECT_EQ(back.CurrentData->FileName, "data");
        EXPECT_EQ(fs::exists(back.FilePath()), !settingsStore);
    }
}

TEST_F(SaveControllerTest, ReplacingTheDocumentSkipsPreparation) {
    SaveController& save = MakeController();
    save.CanSave = true;
    int prepared = 0;
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, Listener(&prepared, [&](const Payload&) { ++prepared; }));
    FileDataObject doc;
    doc.Set("cloud", Json("copy"));
    save.ForceReplaceCurrentData(doc);
    EXPECT_EQ(prepared, 0);
    std::string v;
    ASSERT_TRUE(Reopen().TryGetData("cloud", v));
    EXPECT_EQ(v, "copy");
}

TEST_F(SaveControllerTest, ReadsLegacySavesAndRecognisesSaveFilesByContent) {
    const std::string json = R"({"FileName":"elsewhere/../../x","DataObjects":[{"Key":"old","Value":41}]})";
    const std::string legacy = CryptoUtil::Encrypt(json, LegacyCipherKey::Load(*content));
    eng::KeyValueStore::Main().SetString("data", legacy);  // no marker: the legacy cipher
    eng::KeyValueStore::Main().Save();
    SaveController& save = Reopen();
    int v = 0;
    ASSERT_TRUE(save.TryGetData("old", v));
    EXPECT_EQ(v, 41);
    EXPECT_EQ(save.CurrentData->FileName, "data");  // a stored name never chooses where saves go

    // A save file in the current form with a marker that says legacy still reads.
    eng::KeyValueStore::Main().SetInt("isAES", 0);
    eng::KeyValueStore::Main().Save();
    ASSERT_TRUE(eng::WriteFileAtomic(save.Storage().DirectoryPath() / "data.json", CryptoUtil::SerializeToBinary(json)));
    SaveController& file = Reopen(false);
    ASSERT_TRUE(file.TryGetData("old", v));
    // And a legacy save file with a marker that says current.
    eng::KeyValueStore::Main().SetInt("isAES", 1);
    eng::KeyValueStore::Main().Save();
    ASSERT_TRUE(eng::WriteFileAtomic(file.Storage().DirectoryPath() / "data.json", legacy));  // `save`'s world is gone
    EXPECT_TRUE(Reopen(false).TryGetData("old", v));
}

TEST_F(SaveControllerTest, UnreadableSavesAreKeptAsideAndTheGameStartsNew) {
    const std::string hugeLength = CryptoUtil::ToBase64(std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'x'});
    const std::string good = CryptoUtil::SerializeToBinary(R"({"FileName":"data","DataObjects":[]})");
    const struct {
        const char* what;
        std::string stored;
    } cases[] = {
        {"bad base64", "!!not base64!!"},
        {"truncated", good.substr(0, good.size() - 8)},
        {"huge length", hugeLength},
        {"not json", CryptoUtil::SerializeToBinary("{\"FileName\":")},
        {"foreign json", CryptoUtil::SerializeToBinary(R"([1,2,3])")},
        {"no records", CryptoUtil::SerializeToBinary(R"({"FileName":"data"})")},
        {"null records", CryptoUtil::SerializeToBinary(R"({"FileName":"data","DataObjects":null})")},
        {"records not a list", CryptoUtil::SerializeToBinary(R"({"FileName":"data","DataObjects":{"Key":"a"}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "save");
        eng::KeyValueStore::Main().SetString("data", c.stored);
        eng::KeyValueStore::Main().SetInt("isAES", 1);
        eng::KeyValueStore::Main().Save();
        fs::remove(dir.path() / "settings.json.bak");  // no backup to fall back on
        testing_support::LogCapture logs;
        int loaded = 0;
        EventsController::RegisterListener(SaveControllerEvent::GameDataLoaded, Listener(&loaded, [&](const Payload&) { ++loaded; }));
        SaveController& save = Reopen();
        EXPECT_EQ(loaded, 1);
        EXPECT_FALSE(save.CurrentData);
        EXPECT_TRUE(logs.Contains("could not be loaded"));
        const auto aside = KeptAside();
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0]);
        std::string marker, text;
        std::getline(in, marker);
        std::getline(in, text, '\0');
        EXPECT_EQ(marker, "isAES=1");
        EXPECT_EQ(text, c.stored);
        // The next save replaces the stored text, but the copy aside stays.
        save.CanSave = true;
        save.ForceSave();
        EXPECT_EQ(KeptAside().size(), 1u);
        EventsController::ClearForTesting();
    }
}

// Hostile stored saves, in both store modes: each is kept aside and the previous save (the
// backup the last write kept) is loaded instead; numbers out of their type's range are clamped.
TEST_F(SaveControllerTest, UnreadableSavesFallBackOnTheBackup) {
    const std::string deep = R"({"FileName":"data","DataObjects":[{"Key":"x","Value":)" + std::string(400, '[') +
                             std::string(400, ']') + "}]}";
    const struct {
        const char* what;
        std::function<void(SaveController&)> damage;
    } cases[] = {
        {"nested too deep", [&](SaveController& s) { s.Storage().Write(CryptoUtil::SerializeToBinary(deep)); }},
        {"not base64", [](SaveController& s) { s.Storage().Write("%%%"); }},
        {"an entry without a key", [](SaveController& s) { s.Storage().Write(CryptoUtil::SerializeToBinary(R"({"DataObjects":[{"Value":1}]})")); }},
        {"the data value is a number", [](SaveController& s) {
             if (s.useSettingsStore) {
                 eng::KeyValueStore::Main().SetInt("data", 12345);
                 eng::KeyValueStore::Main().Save();
             } else {
                 s.Storage().Write("12345");
             }
         }},
    };
    for (const bool settingsStore : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (settingsStore ? " (settings store)" : " (save file)"));
            for (const char* f : {"save", "settings.json", "settings.json.bak"}) fs::remove_all(dir.path() / f);
            SaveController& first = Reopen(settingsStore);
            first.CanSave = true;
            first.SetData("counter", 7);
            first.ForceSave();
            c.damage(first);
            testing_support::LogCapture logs;
            SaveController& back = Reopen(settingsStore);
            int counter = 0;
            ASSERT_TRUE(back.TryGetData("counter", counter)) << "the backup is loaded";
            EXPECT_EQ(counter, 7);
            EXPECT_TRUE(logs.Contains("backup"));
            EXPECT_EQ(KeptAside().size(), 1u) << "the damaged save is kept";
        }
}

TEST(SavedValuesTest, NumbersOutOfTheirTypeAreClampedAndWrongTypesThrow) {
    const struct {
        const char* json;
        int asInt;
        bool clamped;
    } cases[] = {
        {"7", 7, false},           {"-3", -3, false},
        {"3.9", 3, false},         {"1e300", std::numeric_limits<int>::max(), true},
        {"-1e300", std::numeric_limits<int>::min(), true},
        {"18446744073709551615", std::numeric_limits<int>::max(), true},
        {"-9223372036854775808", std::numeric_limits<int>::min(), true},
        {"true", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        saved::Notes() = {};
        EXPECT_EQ(saved::AsInt(Json::parse(c.json), "field"), c.asInt);
        EXPECT_EQ(saved::Notes().clamped.size(), c.clamped ? 1u : 0u);
    }
    for (const char* wrong : {R"("7")", "[7]", "{}"}) EXPECT_THROW(saved::AsInt(Json::parse(wrong), "field"), std::runtime_error) << wrong;
    EXPECT_EQ(saved::Clamp(250, 1, 100, "level"), 100);
    EXPECT_EQ(saved::Clamp(-4, 1, 100, "level"), 1);
}

// Records are written over the last save's: whatever the record held before, the result is the
// fresh object of the written fields, and a record of the same shape keeps its storage.
TEST(SavedValuesTest, RecordsWrittenOverTheOldOnesComeOutAsFreshOnes) {
    const std::string text = "a text too long to sit inside the string itself";
    auto write = [&](Json& j, int n, const std::string& s, const std::vector<int>& list) {
        saved::RecordWriter{j}("n", n)("flag", true)("x", 2.5)("s", s)("list", list);
    };
    const Json fresh{{"n", 7}, {"flag", true}, {"x", 2.5}, {"s", text}, {"list", {1, 2, 3}}};
    for (const char* before : {"null", "5", "[1, 2]", "{}", R"({"n": 1, "flag": false, "x": 0, "s": "old", "list": [9, 9, 9]})",
                               R"({"flag": false, "n": 1})", R"({"n": 1, "flag": true, "x": 1, "s": "", "list": [], "extra": 4})",
                               R"({"n": "one", "flag": [1], "x": {}, "s": 3, "list": {"k": 1}})"}) {
        Json j = Json::parse(before);
        write(j, 7, text, {1, 2, 3});
        EXPECT_EQ(j.dump(), fresh.dump()) << before;
    }
    Json j;
    write(j, 1, text + " and more", {4, 5, 6});
    const auto* object = &j.get_ref<const Json::object_t&>().front();
    const char* chars = j["s"].get_ref<const std::string&>().data();
    write(j, 7, text, {1, 2, 3});
    EXPECT_EQ(j.dump(), fresh.dump());
    EXPECT_EQ(&j.get_ref<const Json::object_t&>().front(), object);
    EXPECT_EQ(j["s"].get_ref<const std::string&>().data(), chars);
}

TEST_F(SaveControllerTest, RestoreFailureKeepsTheStoredDocumentAside) {
    SaveController& save = MakeController();
    save.CanSave = true;
    save.SetData("rec", Json("not a record"));
    save.ForceSave();
    SaveController& back = Reopen();
    Record r;
    try {
        back.TryGetData("rec", r);
        FAIL();
    } catch (const std::exception& e) {
        testing_support::LogCapture logs;
        back.ReportRestoreFailure("rec", e.what());
        back.ReportRestoreFailure("rec", e.what());  // one copy per load
        EXPECT_TRUE(logs.Contains("'rec'"));
    }
    EXPECT_EQ(KeptAside().size(), 1u);
}

TEST_F(SaveControllerTest, NonFiniteNumbersAreNeverWritten) {
    SaveController& save = MakeController();
    save.CanSave = true;
    save.SetData("money", 10.0);
    save.ForceSave();
    save.SetData("money", std::numeric_limits<double>::quiet_NaN());
    testing_support::LogCapture logs;
    int saved = 0;
    EventsController::RegisterListener(SaveControllerEvent::GameDataSaved, Listener(&saved, [&](const Payload&) { ++saved; }));
    save.ForceSave();
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(logs.Contains("non-finite"));
    double money = 0;
    ASSERT_TRUE(Reopen().TryGetData("money", money));
    EXPECT_EQ(money, 10.0);
}

TEST_F(SaveControllerTest, AutosavesOnTheIntervalOfScaledTime) {
    SaveController& save = MakeController();
    save.CanSave = true;
    save.autosaveTime = 2.0f;
    int saved = 0;
    EventsController::RegisterListener(SaveControllerEvent::GameDataSaved, Listener(&saved, [&](const Payload&) { ++saved; }));
    world->RunFor(1.0);
    EXPECT_EQ(saved, 0);
    eng::Time::SetTimeScale(2.0f);
    world->RunFor(5.0);  // 5 s of game time: two intervals
    EXPECT_EQ(saved, 2);
}

// A process that saves in a loop is killed at random moments; every time, what is stored reads
// back as a complete save, never older than the one before. Every tenth time the settings file
// is also damaged after the kill (as a disk that lost its last write would): the game then
// reads the backup the last save kept, and the damaged file is kept aside.
TEST_F(SaveControllerTest, KilledWhileSavingTheStoreStaysReadable) {
    std::mt19937 rng(1234);
    int lastSeen = -1;
    int backupsRead = 0;
    for (int kill = 0; kill < 1000; ++kill) {
        // The child says when its first save is done, so that the kill falls among saves
        // however slowly the child starts (a loaded machine, a sanitizer build).
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Child: a save controller saving ever larger counters as fast as it can.
            ::close(started[0]);
            eng::KeyValueStore::ResetMain();
            SaveController& save = MakeController(kill % 2 == 0);
            save.Load();
            int counter = 0;
            save.TryGetData("counter", counter);
            save.CanSave = true;
            for (bool told = false;;) {
                save.SetData("counter", ++counter);
                save.SetData("padding", std::string(2000 + counter % 500, 'x'));
                save.ForceSave();
                if (!told) {
                    const char byte = 1;
                    told = ::write(started[1], &byte, 1) == 1;
                    ::close(started[1]);
                }
            }
        }
        ::close(started[1]);
        pollfd ready{started[0], POLLIN, 0};
        char byte = 0;
        const bool saved = ::poll(&ready, 1, 60000) == 1 && ::read(started[0], &byte, 1) == 1;
        ::close(started[0]);
        if (saved) ::usleep(rng() % 4000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(saved) << "kill " << kill << ": the child never finished its first save";
        const fs::path settings = dir.path() / "settings.json";
        // Damage only a file whose backup holds a save of the settings store: a child killed
        // after its first save leaves as backup the file of the run before, which saved to the
        // file store and kept only the encoding marker in the settings file.
        const fs::path backup = settings.string() + ".bak";
        const bool damage = kill % 10 == 4 && fs::exists(backup) &&
                            eng::ReadWholeFile(backup).value_or("").find("\"data\"") != std::string::npos;
        if (damage) {
            // A new, half-written file in its place (the backup may share the old file's inode).
            const std::string text = *eng::ReadWholeFile(settings);
            fs::remove(settings);
            std::ofstream(settings, std::ios::binary) << text.substr(0, text.size() / 2);
        }
        // Both store modes share the settings store's marker; read in the mode the child used.
        SaveController& check = Reopen(kill % 2 == 0);
        int counter = -1;
        if (check.CurrentData) {
            ASSERT_TRUE(check.TryGetData("counter", counter));
        }
        ASSERT_TRUE(KeptAside().empty()) << "kill " << kill << " left an unreadable save";
        if (damage) {
            ASSERT_EQ(eng::KeyValueStore::Main().readFrom(), fs::path(settings.string() + ".bak")) << "kill " << kill;
            ASSERT_EQ(eng::KeyValueStore::Main().keptAside().size(), 1u);
            ASSERT_GE(counter, 0) << "kill " << kill << ": the backup holds a complete save";
            ++backupsRead;
            lastSeen = counter;  // the backup may be one save older than what was lost
        } else if (kill % 2 == 0) {
            ASSERT_GE(counter, lastSeen) << "kill " << kill;
            lastSeen = counter;
        }
    }
    EXPECT_GE(backupsRead, 50);
}

}  // namespace

namespace {

TEST(FileDataObjectTest, SerialisedTextIsTheDocumentJson) {
    FileDataObject doc;
    doc.Set("a\"quote", Json{{"x", 1.5}, {"list", {1, 2}}});
    doc.Set("b", Json("text"));
    doc.Set("c", Json());
    EXPECT_EQ(doc.Serialize(), doc.ToJson().dump());
    const FileDataObject back = FileDataObject::Parse(doc.Serialize());
    EXPECT_EQ(back.Serialize(), doc.Serialize());
    EXPECT_THROW(FileDataObject::Parse("[1e999]"), std::runtime_error);  // out-of-range numbers are parse errors too
}

}  // namespace
