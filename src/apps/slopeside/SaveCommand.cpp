#include "SaveCommand.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameTypes.h"
#include "game/persistence/CryptoUtil.h"
#include "game/persistence/LegacyCipherKey.h"
#include "game/persistence/SaveController.h"
#include "game/persistence/SaveStorage.h"

namespace slopeside::cli {
namespace {

std::string ReadAll(std::istream& in) {
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

LegacyCipherKey KeyFrom(const std::filesystem::path& contentDir) {
    RegisterGameTypes();
    return LegacyCipherKey::Load(*eng::Content::Load(contentDir));
}

void UseDataDir(const std::filesystem::path& dir) {
    eng::DataDirectory::Set(dir.empty() ? eng::DataDirectory::Default() : dir);
    eng::KeyValueStore::ResetMain();
}

int Export(const SaveOptions& o, std::ostream& out) {
    UseDataDir(o.dataDir);
    RegisterGameTypes();
    eng::Content::SetCurrent(eng::Content::Load(o.contentDir));  // the legacy key, for old saves
    const SaveStorage storage(!o.fileStore, ".json");
    const auto stored = storage.Read();
    if (!stored) throw std::runtime_error("no saved game in " + eng::DataDirectory::Get().string());
    const FileDataObject doc = SaveController::ParseDocument(storage.Decode(*stored));
    const std::string text = doc.ToJson().dump(2) + "\n";
    if (o.file.empty()) {
        out << text;
    } else if (!eng::WriteFileAtomic(o.file, text, false)) {
        throw std::runtime_error("could not write " + o.file.string());
    }
    return 0;
}

int Import(const SaveOptions& o, std::ostream& out) {
    auto text = eng::ReadWholeFile(o.file);
    if (!text) throw std::runtime_error("cannot read " + o.file.string());
    // Everything is checked before anything is stored.
    const FileDataObject doc = SaveController::ParseDocument(*text);
    const std::string encoded = CryptoUtil::SerializeToBinary(SaveController::SerializeDocument(doc));
    UseDataDir(o.dataDir);
    const SaveStorage storage(!o.fileStore, ".json");
    storage.Write(encoded);
    const auto backup = (o.fileStore ? storage.FilePath() : eng::KeyValueStore::Main().file()).string() + ".bak";
    out << "imported " << doc.DataObjects.size() << " records into " << eng::DataDirectory::Get().string()
        << "; the previous save is kept in " << backup << "\n";
    return 0;
}

}  // namespace

int Save(const SaveOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        if (o.action == "export") return Export(o, out);
        if (o.action == "import") return Import(o, out);
        if (o.action == "encode") {
            std::string text = ReadAll(in);
            if (!text.empty() && text.back() == '\n') text.pop_back();  // the newline a shell adds
            out << (o.legacy ? CryptoUtil::Encrypt(text, KeyFrom(o.contentDir)) : CryptoUtil::SerializeToBinary(text)) << "\n";
            return 0;
        }
        if (o.action == "decode") {
            const std::string stored = Trim(ReadAll(in));
            out << (o.legacy ? CryptoUtil::Decrypt(stored, KeyFrom(o.contentDir)) : CryptoUtil::DeserializeFromBinary(stored))
                << "\n";
            return 0;
        }
        err << "slopeside save: unknown action '" << o.action << "'\n";
        return 64;
    } catch (const std::exception& e) {
        err << "slopeside save " << o.action << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace slopeside::cli
