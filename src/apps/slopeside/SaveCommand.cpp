/*
 * Moves saved games between the store and readable JSON, and converts single texts to and from the
 * stored encodings. Save picks the action and turns exceptions into exit codes, so the helpers
 * simply throw. Export reads, decodes and parses the stored save before writing it out; import
 * goes the other way, but first plays the document in a scratch directory and stores it only if no
 * record was refused. The data directory and the main key-value store are shared by the whole
 * process, so a switch of directory has to set the one and reset the other.
 */
#include "SaveCommand.h"

#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameHost.h"
#include "game/GameTypes.h"
#include "game/persistence/CryptoUtil.h"
#include "game/persistence/LegacyCipherKey.h"
#include "game/persistence/SaveController.h"
#include "game/persistence/SaveStorage.h"
#include "game/persistence/SavedValues.h"

namespace slopeside::cli {
namespace {

std::string ReadAll(std::istream& in) {
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Blank input gives an empty string. Otherwise the length comes from both ends: a space, "ab" and
// a newline have first 1 and last 2, so 2 - 1 + 1 = 2 characters are kept.
std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The legacy key is taken from the content, which is why encode and decode need a content folder
// only for the legacy cipher.
LegacyCipherKey KeyFrom(const std::filesystem::path& contentDir) {
    RegisterGameTypes();
    return LegacyCipherKey::Load(*eng::Content::Load(contentDir));
}

// An empty path selects the default directory. The check comes before Set, so an unusable
// directory leaves the current one selected.
void UseDataDir(const std::filesystem::path& dir) {
    const std::filesystem::path d = dir.empty() ? eng::DataDirectory::Default() : dir;
    if (std::string problem = eng::DataDirectory::Problem(d); !problem.empty()) throw StartError("unusable data directory: " + problem);
    eng::DataDirectory::Set(d);
    eng::KeyValueStore::ResetMain();
}

// Where `--out` writes: what the user named, through any symbolic links to their final target;
// a directory, device, pipe or socket is refused (a regular file is replaced atomically).
std::filesystem::path OutputTarget(std::filesystem::path path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself rather than its target, so each round resolves
    // exactly one link.
    for (int hops = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        // Links that form a circle would otherwise keep this loop going forever.
        if (hops == 40) throw StartError(path.string() + ": too many symbolic links");
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) throw StartError("cannot read the link " + path.string() + ": " + ec.message());
        // A relative target counts from the folder holding the link: /a/link pointing to ../b/f
        // becomes /a/../b/f.
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    // A path that does not exist yet passes, since the write can create it.
    const fs::file_status st = fs::status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
        throw StartError(path.string() + " is not a regular file (a directory, device or pipe); nothing written");
    return path;
}

int Export(const SaveOptions& o, std::ostream& out) {
    UseDataDir(o.dataDir);
    RegisterGameTypes();
    eng::Content::SetCurrent(eng::Content::Load(o.contentDir));  // the legacy key, for old saves
    const SaveStorage storage(!o.fileStore, ".json");
    const auto stored = storage.Read();
    if (!stored) throw std::runtime_error("no saved game in " + eng::DataDirectory::Get().string());
    // Parsed and printed afresh rather than copied, so a save that cannot be parsed fails before
    // any output is written.
    const FileDataObject doc = SaveController::ParseDocument(storage.Decode(*stored));
    const std::string text = doc.ToJson().dump(2) + "\n";
    if (o.file.empty()) {
        out << text;
    } else if (const std::filesystem::path target = OutputTarget(o.file); !eng::WriteFileAtomic(target, text, false)) {
        throw std::runtime_error("could not write " + target.string());
    }
    return 0;
}

// A document the game cannot play (unreadable, or a record that would not restore).
class RefusedDocument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the document the way the game does, in a scratch data directory holding nothing else:
// the launch is played until every controller has restored its record, and what the load
// clamped or refused is returned.
saved::RestoreNotes TrialLoad(const SaveOptions& o, const std::string& encoded) {
    namespace fs = std::filesystem;
    // The process id keeps imports that run at the same time in separate folders.
    const fs::path scratch = fs::temp_directory_path() / fmt::format("slopeside-import-{}", ::getpid());
    std::error_code ec;
    // Clears what an earlier process with the same id may have left, so the trial sees this
    // document alone.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch);
    saved::RestoreNotes notes;
    // From here on, both the normal and the throwing way out must put the log sink back and remove
    // the folder.
    eng::Log::SetSink([](eng::Log::Level, const std::string&) {}, true);  // the notes are reported below
    try {
        eng::DataDirectory::Set(scratch);
        eng::KeyValueStore::ResetMain();
        // In both places: the trial reads wherever the content's save controller looks.
        SaveStorage(true, ".json").Write(encoded);
        SaveStorage(false, ".json").Write(encoded);
        eng::KeyValueStore::ResetMain();
        LaunchOptions launch;
        launch.contentDir = o.contentDir;
        launch.dataDir = scratch;
        {
            // The inner block destroys the host before the scratch folder is deleted, and the
            // notes are taken while it still runs.
            GameHost host(launch);
            host.RunFor(2.5);  // through the launch: every record has been read
            notes = saved::Notes();
        }
    } catch (...) {
        eng::Log::SetSink(nullptr);
        fs::remove_all(scratch, ec);
        throw;
    }
    eng::Log::SetSink(nullptr);
    fs::remove_all(scratch, ec);
    return notes;
}

int Import(const SaveOptions& o, std::ostream& out, std::ostream& err) {
    auto text = eng::ReadWholeFile(o.file);
    if (!text) throw std::runtime_error("cannot read " + o.file.string());
    // Everything is checked before anything is stored.
    FileDataObject doc;
    // A parse fault is rethrown as RefusedDocument so that Save answers with status 2; a plain
    // runtime_error would give 1.
    try {
        doc = SaveController::ParseDocument(*text);
    } catch (const std::exception& e) {
        throw RefusedDocument(e.what());
    }
    // Encoded once from the parsed document, so the trial and the real store receive the same
    // string.
    const std::string encoded = CryptoUtil::SerializeToBinary(SaveController::SerializeDocument(doc));
    UseDataDir(o.dataDir);  // refuses an unusable directory before the trial
    const saved::RestoreNotes notes = TrialLoad(o, encoded);
    for (const std::string& c : notes.clamped) err << "slopeside save import: clamped " << c << "\n";
    for (const std::string& f : notes.failed) err << "slopeside save import: refused record " << f << "\n";
    // Clamped values only warn, but a single refused record stops the import before the real store
    // is written.
    if (!notes.failed.empty())
        throw RefusedDocument(fmt::format("{} record(s) would not restore; nothing stored", notes.failed.size()));
    // The trial left the process pointed at its scratch folder, so the real directory must be
    // selected again before writing.
    UseDataDir(o.dataDir);
    const SaveStorage storage(!o.fileStore, ".json");
    storage.Write(encoded);
    const auto backup = (o.fileStore ? storage.FilePath() : eng::KeyValueStore::Main().file()).string() + ".bak";
    out << "imported " << doc.DataObjects.size() << " records into " << eng::DataDirectory::Get().string();
    if (!notes.clamped.empty()) out << " (" << notes.clamped.size() << " value(s) are read clamped)";
    out << "; the previous save is kept in " << backup << "\n";
    return 0;
}

}  // namespace

int Save(const SaveOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    // Handlers are tried in order. RefusedDocument is a runtime_error, so its handler has to stand
    // before the one for std::exception, or its status 2 would become 1.
    try {
        if (o.action == "export") return Export(o, out);
        if (o.action == "import") return Import(o, out, err);
        if (o.action == "encode") {
            std::string text = ReadAll(in);
            // Only one newline is dropped, so text that really ends in a newline keeps it when one
            // more follows.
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
    } catch (const StartError& e) {
        err << "slopeside save " << o.action << ": " << e.what() << "\n";
        return 2;
    } catch (const RefusedDocument& e) {
        err << "slopeside save " << o.action << ": refused: " << e.what() << "\n";
        return 2;
    } catch (const eng::ContentError& e) {
        err << "slopeside save " << o.action << ": broken content: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "slopeside save " << o.action << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace slopeside::cli
