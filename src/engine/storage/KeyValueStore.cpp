#include "engine/storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"

namespace eng {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) Load();
}

void KeyValueStore::Load() {
    auto text = ReadWholeFile(file_);
    if (!text) return;
    try {
        const Json j = Json::parse(*text);
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const Json& v = it.value();
            if (v.is_string()) values_[it.key()] = v.get<std::string>();
            else if (v.is_number_integer()) values_[it.key()] = v.get<int64_t>();
            else if (v.is_number()) values_[it.key()] = v.get<double>();
            else Log::Error("{}: /{}: value ignored (not text or a number)", file_.string(), it.key());
        }
    } catch (const std::exception& e) {
        // Keep the unreadable file for the player, and start empty.
        const fs::path aside = file_.string() + ".unreadable";
        std::error_code ec;
        fs::copy_file(file_, aside, fs::copy_options::overwrite_existing, ec);
        Log::Error("settings store {} is unreadable ({}); kept as {}, starting empty", file_.string(), e.what(), aside.string());
        values_.clear();
    }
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

void KeyValueStore::SetString(const std::string& key, std::string value) {
    values_[key] = std::move(value);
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

bool KeyValueStore::Save() {
    if (!dirty_ || file_.empty()) return true;
    Json j = Json::object();
    for (const auto& entry : values_) std::visit([&](const auto& x) { j[entry.first] = x; }, entry.second);
    if (!WriteFileAtomic(file_, j.dump(1), true)) return false;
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
