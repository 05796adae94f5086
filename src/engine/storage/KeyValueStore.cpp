#include "engine/storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"

namespace eng {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The JSON of the values in the order of the map, and its text; a second save with the same
// keys of the same kinds writes over both in place.
struct KeyValueStore::SaveBuffers {
    Json doc = Json::object();
    std::string text;
    nlohmann::detail::serializer<Json> writer{nlohmann::detail::output_adapter<char, std::string>(text), ' ',
                                              nlohmann::detail::error_handler_t::strict};
    // Saves written in the background, by one thread of the store's own that lives as long as
    // its buffers: the newest text handed over and not yet taken (`queued`), the text being
    // written (`writing`); the three texts swap, so each keeps its room and a save allocates
    // nothing once they have grown. A text handed over while another waits replaces it: every
    // text holds all the values. Guarded by `m`, except `writing` (the thread's own).
    std::mutex m;
    std::condition_variable changed;
    std::thread thread;
    fs::path to;
    std::string queued, writing;
    bool hasQueued = false, busy = false, stop = false;
    bool queuedKeep = true;      // whether the file on disk may become the backup
    bool damagedOnDisk = false;  // a write of a text whose file on disk was damaged failed
    bool lastFailed = false;     // the last write failed: the file is the one before it
    bool lastFailedKeep = true;  // keepBackupOnSave_ for the file a failed write left
    std::vector<std::string> problems;  // to be logged on the store's thread

    ~SaveBuffers() {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(m);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }

    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            changed.wait(lock, [&] { return hasQueued || stop; });
            if (!hasQueued) return;
            writing.swap(queued);
            hasQueued = false;
            busy = true;
            // The damaged file a failed write left is still there: it must not become the backup.
            const bool keep = queuedKeep && !damagedOnDisk;
            lock.unlock();
            std::string problem = WriteFileAtomicQuietly(to, writing, keep);
            lock.lock();
            busy = false;
            lastFailed = !problem.empty();
            if (lastFailed) {
                lastFailedKeep = keep;
                damagedOnDisk = !keep;
                problems.push_back(std::move(problem));
            } else {
                damagedOnDisk = false;
            }
            changed.notify_all();
        }
    }
};

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) Load();
}
KeyValueStore::~KeyValueStore() { FinishSaving(); }
KeyValueStore::KeyValueStore(KeyValueStore&&) noexcept = default;
KeyValueStore& KeyValueStore::operator=(KeyValueStore&&) noexcept = default;

std::optional<std::string> KeyValueStore::ReadFile(const fs::path& path, std::map<std::string, Value>& out) const {
    auto text = ReadWholeFile(path);
    if (!text) return "cannot be opened";
    if (std::string problem = JsonDepthProblem(*text); !problem.empty()) return problem;
    Json j;
    try {
        j = Json::parse(*text);
    } catch (const std::exception& e) {
        return std::string("not valid JSON: ") + e.what();
    }
    if (!j.is_object()) return "not a JSON object";
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        if (v.is_string()) out[it.key()] = v.get<std::string>();
        else if (v.is_number_integer() && (v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT64_MAX) : true))
            out[it.key()] = v.get<int64_t>();
        else if (v.is_number()) out[it.key()] = v.get<double>();
        // Dropping the value would lose it at the next save: the whole file counts as unreadable.
        else return "'" + it.key() + "' holds " + v.type_name() + ", not text or a number";
    }
    return std::nullopt;
}

void KeyValueStore::KeepAside(const fs::path& path, const std::string& reason) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    for (int n = 0; n < 10000; ++n) {
        const fs::path aside = path.string() + ".unreadable-" + stamp + (n ? "-" + std::to_string(n) : "");
        // copy_file without overwrite fails on an existing name: an earlier copy is never replaced.
        if (fs::exists(aside, ec)) continue;
        if (fs::copy_file(path, aside, fs::copy_options::none, ec)) {
            keptAside_.push_back(aside);
            Log::Error("settings store {} is unreadable ({}); kept as {}", path.string(), reason, aside.string());
            return;
        }
        if (ec != std::errc::file_exists) break;
    }
    Log::Error("settings store {} is unreadable ({}) and could not be copied aside: {}", path.string(), reason, ec.message());
}

void KeyValueStore::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;  // a new store
    std::map<std::string, Value> values;
    const auto problem = ReadFile(file_, values);
    if (!problem) {
        values_ = std::move(values);
        readFrom_ = file_;
        return;
    }
    KeepAside(file_, *problem);
    // The damaged file must not become the backup at the next save.
    keepBackupOnSave_ = false;
    if (!ReadWholeFile(file_)) refuseSave_ = true;  // exists but cannot be opened: never replace it blindly
    const fs::path bak = file_.string() + ".bak";
    if (fs::exists(bak, ec)) {
        values.clear();
        if (const auto bakProblem = ReadFile(bak, values); !bakProblem) {
            values_ = std::move(values);
            readFrom_ = bak;
            dirty_ = true;
            Log::Error("settings store: read the backup {} instead", bak.string());
            return;
        } else {
            KeepAside(bak, *bakProblem);
        }
    }
    Log::Error("settings store {}: neither the file nor its backup reads; starting empty", file_.string());
}

std::optional<std::string> KeyValueStore::GetText(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::visit([](const auto& x) { return Json(x).dump(); }, it->second);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int KeyValueStore::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int64_t>(&it->second)) {
        if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max()) return static_cast<int>(*i);
        Log::Error("settings store: '{}' holds {}, out of the integer range", key, *i);
    }
    return fallback;
}

double KeyValueStore::GetFloat(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
    return fallback;
}

void KeyValueStore::SetString(const std::string& key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* s = std::get_if<std::string>(&it->second)) {
            s->assign(value);
            dirty_ = true;
            return;
        }
    values_[key] = std::string(value);
    dirty_ = true;
}
void KeyValueStore::SetInt(const std::string& key, int value) {
    values_[key] = static_cast<int64_t>(value);
    dirty_ = true;
}
void KeyValueStore::SetFloat(const std::string& key, double value) {
    if (!std::isfinite(value)) {
        Log::Error("settings store: refused a non-finite value for '{}'", key);
        return;
    }
    values_[key] = value;
    dirty_ = true;
}
void KeyValueStore::DeleteKey(const std::string& key) { dirty_ |= values_.erase(key) > 0; }
void KeyValueStore::DeleteAll() {
    dirty_ |= !values_.empty();
    values_.clear();
}

bool KeyValueStore::Save() { return Write(false); }

bool KeyValueStore::SaveInBackground() { return Write(true); }

void KeyValueStore::FinishSaving() { TakeWriteResults(true); }

void KeyValueStore::TakeWriteResults(bool wait) {
    if (!buffers_ || !buffers_->thread.joinable()) return;
    SaveBuffers& b = *buffers_;
    std::unique_lock lock(b.m);
    if (wait) b.changed.wait(lock, [&] { return !b.hasQueued && !b.busy; });
    for (const std::string& problem : b.problems) Log::Error("{}", problem);
    b.problems.clear();
    // While a text is still on its way, its write decides.
    if (!b.lastFailed || b.hasQueued || b.busy) return;
    // The file on disk is still the one before: the values count as unsaved, and whether that
    // file may become the backup is as it was.
    b.lastFailed = false;
    keepBackupOnSave_ = b.lastFailedKeep;
    dirty_ = true;
}

bool KeyValueStore::Write(bool inBackground) {
    // A save at once comes after every save in the background.
    TakeWriteResults(!inBackground);
    if (!dirty_ || file_.empty()) return true;
    if (refuseSave_) {
        Log::Error("settings store {} could not be opened when the game started; it is not replaced", file_.string());
        return false;
    }
    if (!buffers_) buffers_ = std::make_unique<SaveBuffers>();
    SaveBuffers& b = *buffers_;
    // The same text as dumping a fresh object of the values with an indent of 1.
    const auto sameKind = [](const Json& j, const Value& v) {
        return std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>) return j.is_string();
                else if constexpr (std::is_same_v<T, int64_t>) return j.is_number_integer() && !j.is_number_unsigned();
                else return j.is_number_float();
            },
            v);
    };
    bool same = b.doc.size() == values_.size();
    if (same) {
        auto d = b.doc.begin();
        for (auto it = values_.begin(); same && it != values_.end(); ++it, ++d)
            same = d.key() == it->first && sameKind(d.value(), it->second);
    }
    if (same) {
        auto d = b.doc.begin();
        for (auto it = values_.begin(); it != values_.end(); ++it, ++d) {
            if (const auto* text = std::get_if<std::string>(&it->second)) d.value().get_ref<std::string&>().assign(*text);
            else std::visit([&](const auto& x) { d.value() = x; }, it->second);
        }
    } else {
        b.doc = Json::object();
        for (const auto& entry : values_) std::visit([&](const auto& x) { b.doc[entry.first] = x; }, entry.second);
    }
    b.text.clear();
    try {
        b.writer.dump(b.doc, true, false, 1);
    } catch (...) {
        b.doc = Json::object();  // nothing half-written is kept for the next save
        throw;
    }
    if (inBackground) {
        if (!b.thread.joinable()) {
            b.to = file_;
            b.thread = std::thread([&b] { b.Run(); });
        }
        {
            std::lock_guard lock(b.m);
            // A text still waiting is replaced: the file on disk is the one it was made for.
            b.queuedKeep = b.hasQueued ? b.queuedKeep && keepBackupOnSave_ : keepBackupOnSave_;
            b.queued.swap(b.text);
            b.hasQueued = true;
            b.lastFailed = false;  // a newer text is on its way: its write decides
        }
        b.changed.notify_all();
    } else if (!WriteFileAtomic(file_, b.text, keepBackupOnSave_)) {
        return false;
    }
    keepBackupOnSave_ = true;
    dirty_ = false;
    return true;
}

namespace {
std::unique_ptr<KeyValueStore>& MainStore() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
}  // namespace

KeyValueStore& KeyValueStore::Main() {
    auto& s = MainStore();
    if (!s) {
        DataDirectory::Ensure();
        s = std::make_unique<KeyValueStore>(DataDirectory::Get() / "settings.json");
    }
    return *s;
}

void KeyValueStore::ResetMain() { MainStore().reset(); }

}  // namespace eng
