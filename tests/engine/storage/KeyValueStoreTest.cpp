// The settings store on disk: atomic replacement with a backup, and unreadable files kept.
#include "engine/storage/KeyValueStore.h"

#include <cstdlib>
#include <functional>
#include <optional>

#include "engine/TestUtil.h"
#include "engine/core/Log.h"
#include "engine/storage/DataDirectory.h"

namespace {
using namespace testutil;
namespace fs = std::filesystem;

std::vector<std::string> FileNames(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Collects the error lines logged during its lifetime.
class ErrorLines {
public:
    ErrorLines() {
        eng::Log::SetSink([this](eng::Log::Level level, const std::string& line) {
            if (level == eng::Log::Level::Error) errors.push_back(line);
        });
    }
    ~ErrorLines() { eng::Log::SetSink(nullptr); }
    std::vector<std::string> errors;
};

TEST(KeyValueStoreTest, SaveReplacesTheFileAndKeepsThePreviousOneAsBak) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    {
        eng::KeyValueStore store(file);
        store.SetString("language", "de");
        store.SetInt("volume", 7);
        store.SetFloat("zoom", 1.25);
        ASSERT_TRUE(store.Save());
        store.SetInt("volume", 3);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_THAT(FileNames(dir.path()), ::testing::ElementsAre("settings.json", "settings.json.bak"))
        << "no temporary file is left behind";

    const eng::KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetString("language"), "de");
    EXPECT_EQ(reopened.GetInt("volume"), 3);
    EXPECT_DOUBLE_EQ(reopened.GetFloat("zoom"), 1.25);
    const eng::KeyValueStore backup(dir / "settings.json.bak");
    EXPECT_EQ(backup.GetInt("volume"), 7);
    EXPECT_EQ(backup.GetString("language"), "de");
}

// A store keeps what it wrote and writes over it at the next save: after every kind of change,
// the file must read exactly as one written by a store given the same values afresh.
TEST(KeyValueStoreTest, SavingAgainWritesWhatAFreshStoreWrites) {
    TempDir dir;
    eng::KeyValueStore kept(dir / "kept.json");
    using Change = std::function<void(eng::KeyValueStore&)>;
    std::string longText(300, 'x');
    longText += "\"quoted\"\n";
    const std::vector<std::pair<const char*, Change>> changes{
        {"first values", [](auto& s) { s.SetString("data", "short"); s.SetInt("isAES", 1); s.SetFloat("zoom", 0.5); }},
        {"a longer text", [&longText](auto& s) { s.SetString("data", longText); }},
        {"a shorter text", [](auto& s) { s.SetString("data", "\u00e9t\u00e9"); }},
        {"a number becomes a text", [](auto& s) { s.SetString("isAES", "1"); }},
        {"a text becomes a number", [](auto& s) { s.SetFloat("data", 2.0); }},
        {"a key added before the others", [](auto& s) { s.SetInt("alpha", -3); }},
        {"a key removed", [](auto& s) { s.DeleteKey("zoom"); }},
        {"everything removed", [](auto& s) { s.DeleteAll(); }},
        {"values again", [](auto& s) { s.SetString("data", "again"); s.SetInt("isAES", 0); }},
    };
    std::vector<Change> applied;
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].first);
        changes[i].second(kept);
        applied.push_back(changes[i].second);
        // Every other save is written in the background (and waited for).
        ASSERT_TRUE(i % 2 == 1 ? kept.SaveInBackground() : kept.Save());
        kept.FinishSaving();
        const fs::path freshFile = dir / ("fresh" + std::to_string(i) + ".json");
        eng::KeyValueStore fresh(freshFile);
        for (const Change& c : applied) c(fresh);
        ASSERT_TRUE(fresh.Save());
        EXPECT_EQ(ReadText(dir / "kept.json"), ReadText(freshFile));
    }
}

class CorruptStoreTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorruptStoreTest, UnreadableFileIsCopiedAsideAndTheStoreStartsEmpty) {
    ErrorLines log;
    TempDir dir;
    const std::string corrupt = GetParam();
    const fs::path file = dir.Write("settings.json", corrupt);

    eng::KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("volume"));
    EXPECT_FALSE(log.errors.empty()) << "the problem is reported";
    auto copiesOf = [&](const std::string& text) {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path() != file && ReadText(e.path()) == text) ++n;
        return n;
    };
    EXPECT_GE(copiesOf(corrupt), 1) << "the unreadable file is kept";

    store.SetInt("volume", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(eng::KeyValueStore(file).GetInt("volume"), 4);
    EXPECT_GE(copiesOf(corrupt), 1) << "saving does not lose the kept copy";
}

INSTANTIATE_TEST_SUITE_P(Contents, CorruptStoreTest,
                         ::testing::Values("{\"volume\": 3,", "not json at all", "[1, 2, 3]", "\"just text\"",
                                           std::string("{\"volume\"\0: 3}", 14)),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Saves "data" as "first", then as "second": the file holds "second" and its backup "first".
void SaveTwice(const fs::path& file) {
    eng::KeyValueStore store(file);
    store.SetString("data", "first");
    ASSERT_TRUE(store.Save());
    store.SetString("data", "second");
    ASSERT_TRUE(store.Save());
}

// Hostile settings files: each one is kept aside byte for byte under a name that never replaces
// an earlier copy, the backup is read instead, and the next save leaves that backup alone; with
// no readable backup the store starts empty.
TEST(KeyValueStoreTest, UnreadableFilesFallBackOnTheBackupAndAreKeptUnderNewNames) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"truncated", R"({"data": "abc", "isAES": )"},
        {"garbage", "\x01\x02 not json"},
        {"empty", ""},
        {"an array", "[1, 2]"},
        {"a list value", R"({"data": [1, 2], "isAES": 1})"},
        {"an object value", R"({"data": {"x": 1}})"},
        {"a boolean value", R"({"isAES": true})"},
        {"a null value", R"({"data": null})"},
        {"nested too deep", R"({"data": )" + deep + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorLines log;
        TempDir dir;
        const fs::path file = dir / "settings.json";
        ASSERT_NO_FATAL_FAILURE(SaveTwice(file));  // settings.json.bak now holds "first"
        dir.Write("settings.json", c.text);
        for (int open = 1; open <= 2; ++open) {
            eng::KeyValueStore store(file);
            EXPECT_EQ(store.GetString("data"), "first") << "the backup is read";
            EXPECT_EQ(store.readFrom(), fs::path(file.string() + ".bak"));
            ASSERT_EQ(store.keptAside().size(), 1u);
            EXPECT_EQ(ReadText(store.keptAside()[0]), c.text) << "kept byte for byte";
            EXPECT_FALSE(log.errors.empty());
            if (open == 2) {
                // Opened again with the same damage: a second copy, the first one untouched.
                int copies = 0;
                for (const auto& e : fs::directory_iterator(dir.path()))
                    if (e.path().filename().string().rfind("settings.json.unreadable-", 0) == 0) ++copies;
                EXPECT_EQ(copies, 2);
                store.SetInt("volume", 2);
                ASSERT_TRUE(store.Save());
            }
        }
        // The save wrote the file from the backup's values and left the backup as it was.
        EXPECT_EQ(eng::KeyValueStore(file).GetString("data"), "first");
        EXPECT_EQ(eng::KeyValueStore(file).GetInt("volume"), 2);
        EXPECT_EQ(eng::KeyValueStore(dir / "settings.json.bak").GetString("data"), "first");

        // Neither file reads: the store starts empty, and both are kept.
        dir.Write("settings.json", c.text);
        dir.Write("settings.json.bak", c.text);
        eng::KeyValueStore lost(file);
        EXPECT_FALSE(lost.HasKey("data"));
        EXPECT_EQ(lost.keptAside().size(), 2u);
    }
}

// A save written in the background that fails leaves the file as it was: the failure is
// logged, the next save writes the values, and a damaged file the store did not read from
// never becomes the backup.
TEST(KeyValueStoreTest, AFailedSaveInTheBackgroundIsLoggedAndTheNextSaveWritesItsValues) {
    ErrorLines log;
    TempDir dir;
    const fs::path file = dir / "settings.json";
    ASSERT_NO_FATAL_FAILURE(SaveTwice(file));
    dir.Write("settings.json", "damaged");
    eng::KeyValueStore store(file);
    ASSERT_EQ(store.GetString("data"), "first");
    log.errors.clear();

    fs::create_directory(dir / "settings.json.tmp");  // the write's temporary name is taken
    // Saves in a row: a text may replace one still waiting, and every write fails.
    for (const char* value : {"third-a", "third-b", "third"}) {
        store.SetString("data", value);
        ASSERT_TRUE(store.SaveInBackground());
    }
    store.FinishSaving();
    ASSERT_GE(log.errors.size(), 1u);
    ASSERT_LE(log.errors.size(), 3u);
    for (const std::string& e : log.errors) EXPECT_NE(e.find("could not write"), std::string::npos) << e;
    EXPECT_EQ(ReadText(file), "damaged");

    fs::remove(dir / "settings.json.tmp");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(eng::KeyValueStore(file).GetString("data"), "third");
    EXPECT_EQ(eng::KeyValueStore(dir / "settings.json.bak").GetString("data"), "first");
}

// Saves handed to the background faster than they are written: the file ends with the last
// values, whether waited for or written at the store's end, and nothing else is left behind.
TEST(KeyValueStoreTest, SavesInTheBackgroundInARowEndWithTheLastValues) {
    ErrorLines log;
    TempDir dir;
    const fs::path file = dir / "settings.json";
    {
        eng::KeyValueStore store(file);
        for (int i = 0; i < 50; ++i) {
            store.SetInt("n", i);
            ASSERT_TRUE(store.SaveInBackground());
        }
        store.FinishSaving();
        EXPECT_EQ(eng::KeyValueStore(file).GetInt("n"), 49);
        store.SetInt("n", 50);
        ASSERT_TRUE(store.SaveInBackground());
    }
    EXPECT_EQ(eng::KeyValueStore(file).GetInt("n"), 50);
    EXPECT_EQ(eng::KeyValueStore(dir / "settings.json.bak").GetInt("n", -1), 49);
    EXPECT_THAT(FileNames(dir.path()), ::testing::ElementsAre("settings.json", "settings.json.bak"));
    EXPECT_TRUE(log.errors.empty());
}

// Sets or clears an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectoryTest, DefaultFollowsXdgDataHomeThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
        ScopedEnv home("HOME", "/home/skier");
        EXPECT_EQ(eng::DataDirectory::Default(), fs::path("/srv/xdg/slopeside"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", "/home/skier");
        EXPECT_EQ(eng::DataDirectory::Default(), fs::path("/home/skier/.local/share/slopeside"));
    }
}

}  // namespace
