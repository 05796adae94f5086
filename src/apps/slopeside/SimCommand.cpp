/*
 * Lets an automatic player run the resort, alone or beside a script, and reports the outcome as
 * text, JSON or a pacing verdict. Sim prepares the data directory, boots the host, takes a
 * baseline after the launch and hands the play to the Autoplayer, whose callback samples, shows
 * progress, slows the run if asked and decides when to stop. The ordinary report is gathered in
 * one JSON object that PrintText also reads, so both forms show the same figures. Game state is
 * collected through the controllers before the host quits.
 */
#include "SimCommand.h"

#include <fstream>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <iostream>
#include <thread>

#include "engine/core/Random.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Locale.h"
#include "game/StateHash.h"
#include "game/autoplay/Autoplayer.h"
#include "game/autoplay/PacingTracker.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/PurchaseHistory.h"
#include "game/economy/SectionType.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/GameController.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/ui/ScriptDriver.h"
#include "ScriptFile.h"

namespace slopeside::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Forgets the data directory's game: the settings store and the save folder (saves kept
// aside as unreadable stay, they are the player's).
void StartOver(const fs::path& dataDir) {
    // Has to run before the host is built, since it replaces the main store and deletes the files
    // the game would load.
    const fs::path dir = dataDir.empty() ? eng::DataDirectory::Default() : dataDir;
    if (std::string problem = eng::DataDirectory::Problem(dir); !problem.empty())
        throw StartError("unusable data directory: " + problem);
    eng::DataDirectory::Set(dir);
    eng::KeyValueStore::ResetMain();
    eng::KeyValueStore& store = eng::KeyValueStore::Main();
    // DeleteAll is followed by Save so that the emptied store reaches the disk, and the reset
    // after it makes the game open the store anew.
    store.DeleteAll();
    store.Save();
    eng::KeyValueStore::ResetMain();
    std::error_code ec;
    // With the error code, a missing save folder yields no entries instead of an exception.
    for (const auto& e : fs::directory_iterator(eng::DataDirectory::Get() / "save", ec))
        if (e.path().filename() != "unreadable") fs::remove_all(e.path(), ec);
}

// 1234 → "1.23K": three significant digits and a thousands suffix, independent of the culture.
std::string Short(double v) {
    static const char* suffixes[] = {"", "K", "M", "B", "T", "Qa", "Qi"};
    int i = 0;
    // The magnitude picks the suffix while v keeps the sign: -1234 gives a = 1.234 and prints as
    // -1.23K.
    double a = std::fabs(v);
    // The limit of 6 stays inside the suffix table; larger values just grow in front of the last
    // one, so 5e21 prints as 5000Qi.
    while (a >= 1000.0 && i < 6) {
        a /= 1000.0;
        v /= 1000.0;
        ++i;
    }
    // Without a suffix, whole numbers and values from 100 up lose their decimals: 12 stays 12,
    // 12.5 becomes 12.50 and 250.7 becomes 251.
    if (i == 0) return a >= 100.0 || a == std::floor(a) ? fmt::format("{:.0f}", v) : fmt::format("{:.2f}", v);
    // Fewer decimals as the number grows keep three digits: 1234 is 1.23K, 12345 is 12.3K and
    // 123456 is 123K.
    if (a >= 100.0) return fmt::format("{:.0f}{}", v, suffixes[i]);
    if (a >= 10.0) return fmt::format("{:.1f}{}", v, suffixes[i]);
    return fmt::format("{:.2f}{}", v, suffixes[i]);
}

// Game time as h:mm:ss or m:ss.
std::string ClockText(double seconds) {
    // Fractions are cut, not rounded: 59.9 shows as 0:59, and 3725.9 becomes 3725, shown as
    // 1:02:05.
    const long s = static_cast<long>(std::floor(seconds));
    if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// The figures taken at one moment. The zero defaults remain when a controller does not exist, so
// readers need no null checks.
struct Snapshot {
    double money = 0.0;
    double earningRate = 0.0;
    int sectionsBought = 0;
    int sections = 0;
};

Snapshot Take() {
    Snapshot s;
    if (const GameController* g = GameController::Instance()) s.money = g->Money;
    if (const SectionsController* sc = SectionsController::Instance()) {
        s.earningRate = sc->GetMoneyEarningsPerSecond(SectionType::None);
        s.sectionsBought = sc->BoughtSectionsCount();
        s.sections = static_cast<int>(sc->Sections.size());
    }
    return s;
}

// Progress on standard error: a redrawn bar on a terminal, a plain line every 10 % otherwise.
class Progress {
public:
    Progress(const std::string& mode, double start, double total) : start_(start), total_(total) {
        // Any mode other than bar, none, or auto on a terminal falls through to plain lines.
        bar_ = mode == "bar" || (mode == "auto" && ::isatty(STDERR_FILENO));
        // A total of zero or less switches the display off, which also keeps Update from dividing
        // by it.
        off_ = mode == "none" || total <= 0.0;
    }
    void Update(bool force = false) {
        if (off_) return;
        const double done = std::clamp((eng::Time::time() - start_) / total_, 0.0, 1.0);
        if (bar_) {
            const auto now = Clock::now();
            // Limits redraws to one per 100 ms of wall time, because game frames can pass much
            // faster; the forced draw at the end ignores the limit.
            if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
            lastDraw_ = now;
            const int width = 24;
            // Half way gives 0.5 * 24 = 12 filled cells and 12 dots, shown as 50%.
            const int filled = static_cast<int>(done * width);
            // The carriage return draws over the previous bar, and the escape sequence erases what
            // a longer earlier status left behind.
            std::fprintf(stderr, "\r[%s%s] %3d%% %s  \033[K", std::string(static_cast<size_t>(filled), '#').c_str(),
                         std::string(static_cast<size_t>(width - filled), '.').c_str(), static_cast<int>(done * 100.0),
                         Status().c_str());
            std::fflush(stderr);
            return;
        }
        // One step can pass several tenths, so this is a loop: a first call at 0.35 prints 10, 20
        // and 30 %. The counter keeps a tenth from being printed twice, and the small slack keeps
        // rounding from holding a line back.
        while (nextTenth_ <= 10 && done + 1e-9 >= nextTenth_ / 10.0) {
            std::fprintf(stderr, "[%3d%%] %s\n", nextTenth_ * 10, Status().c_str());
            ++nextTenth_;
        }
    }
    void Finish() {
        if (off_) return;
        // Forcing matters only to the bar. In line mode a run that stopped early prints just the
        // tenths it reached.
        Update(true);
        if (bar_) std::fprintf(stderr, "\n");
    }

private:
    std::string Status() const {
        const Snapshot s = Take();
        // The clients controller may not exist, in which case zero clients are shown.
        const ClientsController* clients = ClientsController::Instance();
        return fmt::format("game {} / {}  money {}  clients inside {}  sections {}/{}", ClockText(eng::Time::time() - start_),
                           ClockText(total_), Short(s.money), clients ? clients->Agents().size() : 0, s.sectionsBought,
                           s.sections);
    }
    double start_;
    double total_;
    bool bar_ = false;
    bool off_ = false;
    int nextTenth_ = 1;
    Clock::time_point lastDraw_{};
};

// "Automat profit level 13" → ("Automat profit", "13"); "buy Bar" → ("buy", "Bar").
std::pair<std::string, std::string> SplitWhat(const std::string& what) {
    // Splits at the last space, so the head may contain spaces itself. Text without a space comes
    // back whole with an empty second part.
    const size_t at = what.rfind(' ');
    if (at == std::string::npos) return {what, ""};
    std::string head = what.substr(0, at);
    // The word with its leading space is 6 characters long, and the strict comparison keeps the
    // head from becoming empty.
    if (head.size() > 6 && head.compare(head.size() - 6, 6, " level") == 0) head.resize(head.size() - 6);
    return {head, what.substr(at + 1)};
}

// The display name of a section kind or step kind from the locale file (the identifier when the
// locale has no such term).
std::string DisplayName(const std::string& prefix, const std::string& id, const std::string& suffix) {
    // The three parts are simply joined: Section, Bar and Name look up SectionBarName.
    const std::string term = prefix + id + suffix;
    return eng::Locale::Has(term) ? eng::Locale::Term(term) : id;
}

// Keys are read by name and converted to a fixed type, and a constant JSON object must not be
// indexed with a key it lacks. A key renamed or removed in Sim therefore has to change here too.
void PrintText(const Json& r, const std::vector<PurchaseHistory::Entry>& purchases, std::ostream& out) {
    const Json& start = r["start"];
    out << fmt::format("slopeside: {} of game time, seed {}, {} player, {}\n", ClockText(r["played_seconds"].get<double>()),
                       r["seed"].get<uint64_t>(), r["policy"].get<std::string>(),
                       r["continued"].get<bool>() ? "continuing the saved game" : "a new game");
    out << fmt::format("  money    {:>10} at the start, {:>10} now (earned {} on the way)\n", Short(start["money"].get<double>()),
                       Short(r["money"].get<double>()), Short(r["earned_this_run"].get<double>()));
    out << fmt::format("  earning  {:>8}/s at the start, {:>8}/s now\n", Short(start["earning_rate"].get<double>()),
                       Short(r["earning_rate"].get<double>()));
    out << fmt::format("  sections {}/{} at the start, {}/{} now\n", start["sections_bought"].get<int>(),
                       r["sections"].get<int>(), r["sections_bought"].get<int>(), r["sections"].get<int>());

    double spent = 0.0;
    // The sum covers sections and upgrades alike, before the two are listed separately.
    for (const auto& p : purchases) spent += p.price;
    out << fmt::format("\nBought: {} purchases for {}\n", purchases.size(), Short(spent));
    for (const auto& p : purchases)
        if (p.what.rfind("buy ", 0) == 0) out << fmt::format("  {:>8}  {:<32} {:>10}\n", ClockText(p.t), p.what, Short(p.price));
    // Upgrades, one line per button: how often, when, up to which level, for how much.
    struct Group {
        int count = 0;
        double first = 0.0, last = 0.0, spent = 0.0;
        std::string level;
    };
    // A vector instead of a map keeps the groups in the order of their first purchase; the linear
    // search is enough for a short list of buttons.
    std::vector<std::pair<std::string, Group>> groups;
    for (const auto& p : purchases) {
        if (p.what.rfind("buy ", 0) == 0) continue;
        const auto [head, level] = SplitWhat(p.what);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == head; });
        if (it == groups.end()) {
            // Starts with a count of 0 because the shared code below counts the first purchase
            // too.
            groups.push_back({head, Group{0, p.t, p.t, 0.0, ""}});
            // push_back may move the elements, so the iterator has to be taken again.
            it = groups.end() - 1;
        }
        Group& g = it->second;
        ++g.count;
        g.last = p.t;
        g.spent += p.price;
        // Overwritten each time, so the line ends up with the level of the latest purchase: levels
        // 12 and 13 give x2 to 13.
        g.level = level;
    }
    for (const auto& [head, g] : groups)
        out << fmt::format("  {:>8}  {:<32} x{:<3} to {:<4} last at {:>8}  {:>10}\n", ClockText(g.first), head, g.count, g.level,
                           ClockText(g.last), Short(g.spent));
    const Json& repairs = r["cannon_repairs"];
    if (repairs["count"].get<int>() > 0)
        out << fmt::format("  snow cannons repaired {} times, paying {}\n", repairs["count"].get<int>(),
                           Short(repairs["reward"].get<double>()));

    const Json& c = r["clients"];
    out << fmt::format("\nClients: {} arrived, {} left, {} inside (the longest there for {})\n", c["spawned"].get<long>(),
                       c["left"].get<long>(), c["inside"].get<long>(), ClockText(c["oldest_inside_seconds"].get<double>()));
    for (auto it = r["services"].begin(); it != r["services"].end(); ++it)
        out << fmt::format("  {:<18} served {:>7}  earned {:>10}\n", DisplayName("Section", it.key(), "Name"), it.value()["served"].get<long>(),
                           Short(it.value()["earned"].get<double>()));
    out << fmt::format("  queues: {:.1f} s average wait, {:.1f} s the worst\n", r["queue_wait"]["mean"].get<double>(),
                       r["queue_wait"]["max"].get<double>());
    out << fmt::format("  lift rides {}, descents {} (slalom {}), lessons {}\n", r["lift_rides"].get<long>(),
                       r["descents"].get<long>(), r["slalom_runs"].get<long>(), r["lessons"].get<long>());
    for (auto it = r["turned_away"].begin(); it != r["turned_away"].end(); ++it)
        out << fmt::format("  turned away at the {}: {}\n", DisplayName("Section", it.key(), "Name"), it.value().get<long>());
    const Json& by = r["earned_by"];
    const double earned = r["earned_this_run"].get<double>();
    // Share of the run's earnings in percent, 30 of 120 being 25. With nothing earned it is 0
    // instead of a division by zero.
    const auto share = [earned](double v) { return earned > 0.0 ? 100.0 * v / earned : 0.0; };
    out << fmt::format("  earned from visitors {} ({:.0f} %), snow cannons {} ({:.0f} %), other {} ({:.0f} %)\n",
                       Short(by["visitors"].get<double>()), share(by["visitors"].get<double>()), Short(by["cannons"].get<double>()),
                       share(by["cannons"].get<double>()), Short(by["other"].get<double>()), share(by["other"].get<double>()));
    out << fmt::format("  cars: {} parked, {} drove through because the parking was full\n",
                       r["cars"]["arrived"].get<long>(), r["cars"]["drove_through"].get<long>());
    out << "\nWhat clients did (times each step ran):\n";
    for (auto it = r["steps"].begin(); it != r["steps"].end(); ++it)
        out << fmt::format("  {:<44} {:>8}\n", DisplayName("Step", it.key(), ""), it.value().get<long>());
    out << fmt::format("\nsimulation speed: {:.0f} game seconds per wall second ({:.1f} s of wall time)\n",
                       r["speed"].get<double>(), r["wall_seconds"].get<double>());
    out << "state " << r["state_hash"].get<std::string>() << "\n";
}

std::string Figure(const std::optional<double>& v) { return v ? ClockText(*v) : "not reached"; }

// The verdicts come from the InRange methods of the figures, while the ranges in brackets are
// plain text. A changed limit must be changed in both places.
void PrintPacing(const PacingFigures& f, const std::vector<AutoplayPurchase>& purchases, double start, uint64_t seed,
                 double played, std::ostream& out) {
    const auto mark = [](bool ok) { return ok ? "ok " : "OUT"; };
    out << fmt::format("pacing, seed {} ({} played):\n", seed, ClockText(played));
    out << fmt::format("  {} first income                  {:>9}   (within 1:00)\n", mark(f.FirstIncomeInRange()),
                       Figure(f.firstIncome));
    out << fmt::format("  {} longest time nothing to buy   {:>9}   (at most 3:00 in the first hour; from {})\n",
                       mark(f.AffordableInRange()), ClockText(f.longestUnaffordable), ClockText(f.longestUnaffordableFrom));
    out << fmt::format("  {} every section bought          {:>9}   (2 to 5 hours)\n", mark(f.AllSectionsInRange()),
                       Figure(f.allSectionsBought));
    out << fmt::format("  {} money for the next resort     {:>9}   (3 to 8 hours)\n", mark(f.NextResortInRange()),
                       Figure(f.nextResortMoney));
    // Printed for information, without a verdict mark.
    out << fmt::format("      longest wait between purchases {:>9}   (in the first hour, from {})\n", ClockText(f.longestPurchaseGap),
                       ClockText(f.longestPurchaseGapFrom));
    const Snapshot now = Take();
    out << fmt::format("  at the end: money {}, earning {}/s, sections {}/{}; bought", Short(now.money), Short(now.earningRate),
                       now.sectionsBought, now.sections);
    // Purchase times are on the game clock, so the start is subtracted; dropping 4 characters
    // removes the leading "buy ".
    for (const AutoplayPurchase& p : purchases)
        if (p.what.rfind("buy ", 0) == 0) out << fmt::format(" {} {},", p.what.substr(4), ClockText(p.t - start));
    out << "\n";
}

// A mark that was not reached is written as null, which a reader can tell from a time of 0.
Json PacingJson(const PacingFigures& f) {
    const auto opt = [](const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); };
    return Json{{"first_income", opt(f.firstIncome)},
                {"longest_unaffordable", f.longestUnaffordable},
                {"longest_unaffordable_from", f.longestUnaffordableFrom},
                {"longest_purchase_gap", f.longestPurchaseGap},
                {"longest_purchase_gap_from", f.longestPurchaseGapFrom},
                {"all_sections_bought", opt(f.allSectionsBought)},
                {"next_resort_money", opt(f.nextResortMoney)},
                {"in_range", f.AllInRange()}};
}

}  // namespace

// Returns 0 on success, 2 for a faulty script or a record file that cannot be opened, and 3 when a
// pacing run ends out of range. Other faults leave as exceptions.
int Sim(const SimOptions& options, std::ostream& out) {
    const AutoplayPolicy policy = ParseAutoplayPolicy(options.policy);
    LaunchOptions launch = options.launch;
    // A pacing run starts over; without a data directory it plays in a throwaway one.
    std::optional<fs::path> scratch;
    if (options.pacing && launch.dataDir.empty()) {
        // Process id and seed together keep parallel pacing runs out of each other's folder. A set
        // scratch path also tells the pacing branch below what to delete.
        scratch = fs::temp_directory_path() / fmt::format("slopeside-pacing-{}-{}", ::getpid(), launch.seed);
        launch.dataDir = *scratch;
    }
    std::optional<std::vector<ScriptCommand>> commands;
    if (!options.script.empty()) {
        // Script and record file are checked ahead of the step that erases the saved game, so a
        // mistake in either costs the player nothing.
        commands = LoadScript(options.script, std::cerr);
        if (!commands) return 2;
    }
    std::ofstream record;
    if (!options.record.empty()) {
        record.open(options.record);
        if (!record) {
            std::cerr << "slopeside sim: cannot write " << options.record << "\n";
            return 2;
        }
    }
    if (options.newGame || options.pacing) StartOver(launch.dataDir);

    // Taken before the host is built, so wall time covers the launch, while played time starts
    // after it.
    const auto wallStart = Clock::now();
    GameHost host(launch);
    // The controllers are fetched only after this, once the launch has had time to create them.
    host.RunFor(2.0);  // the launch: loading screen, setup and level scenes
    SectionsController* sections = SectionsController::Instance();
    if (options.unlockAll) {
        // Every section with all its stands open, and every parking space, so that the resort
        // fills with visitors and no single stand holds up a whole section.
        if (sections)
            for (SectionBase* s : sections->SectionsSorted()) {
                if (!s->IsBought) sections->BuySection(*s);
                // The call does the upgrade and reports whether there was one to do, so the empty
                // body is intended; the parking loop below works the same way.
                while (sections->UpgradeStandsLevel(*s)) {
                }
            }
        if (ParkingController* parking = ParkingController::Instance())
            while (parking->UpgradeLevel()) {
            }
    }
    const GameController* wallet = GameController::Instance();
    // The launch itself counts 2 s of play: more than that was played before.
    const bool continued = wallet && wallet->PlayTime > 2.5f;
    // The baseline comes after unlocking, so the opened sections count as the starting state and
    // not as progress of this run.
    const Snapshot start = Take();
    const double startEarned = wallet ? wallet->TotalEarnedMoney : 0.0;
    const double startTime = eng::Time::time();

    std::optional<ScriptDriver> driver;
    if (commands) driver.emplace(host, std::move(*commands), out);
    // The 600 minutes are a ceiling of ten hours, beyond the 8 hours the pacing report allows for
    // its last mark; the callback ends the run earlier once the tracker is done.
    double minutes = options.pacing && !options.minutesGiven ? 600.0 : options.minutes;
    // A script without --minutes plays until its last command has run.
    if (driver && !options.minutesGiven) minutes = (driver->duration() + 60.0) / 60.0;
    Autoplayer player(policy);
    // Script times count from the first frame after the launch, as the script driver's do.
    if (record) player.RecordTo(&record, startTime);
    // Both write to the same stream, so the record holds the actions of the player and of the
    // script.
    if (record && driver) driver->RecordTo(&record);
    // Built on the player, which therefore has to be declared first and outlive it.
    PacingTracker pacing(player);
    Progress progress(options.progress, startTime, minutes * 60.0);
    // Returning false ends the play before the time is up. Sampling comes first, so the tracker
    // has seen the current state when it is asked whether it is done.
    player.Play(host, minutes * 60.0, [&] {
        pacing.Sample();
        progress.Update();
        if (options.speed > 0.0) {
            // At speed 10, game second 50 is due 5 s after the wall start. Sleeping until a fixed
            // moment, not for a span, lets a late run catch up; a moment already past does not
            // wait.
            const double due = (eng::Time::time() - startTime) / options.speed;
            std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(due)));
        }
        // A script fault stops the play at once, but a finished script does so only when no length
        // was given.
        if (driver && (driver->error() || (!options.minutesGiven && driver->done()))) return false;
        return !(options.pacing && pacing.Done());
    });
    // The player acted after the last frame; the script's commands of that moment run too.
    if (driver) driver->RunUntil(eng::Time::time() - startTime);
    progress.Finish();
    // Tested after the final commands have run, so a fault in one of those is reported as well.
    if (driver && driver->error()) {
        ReportScriptError(options.script, *driver->error(), std::cerr);
        host.Quit();
        return 2;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double played = eng::Time::time() - startTime;

    // A pacing run has a report and exit status of its own and skips the full report below.
    if (options.pacing) {
        const PacingFigures f = pacing.Figures();
        if (options.report == "json") {
            Json r = PacingJson(f);
            r["seed"] = launch.seed;
            r["played_seconds"] = played;
            r["wall_seconds"] = wall;
            out << r.dump(2) << "\n";
        } else {
            PrintPacing(f, player.Purchases(), startTime, launch.seed, played, out);
        }
        // Quitting saves the game, so it has to come before the scratch folder is removed, and
        // after the report, which still reads the controllers.
        host.Quit();
        if (scratch) {
            std::error_code ec;
            fs::remove_all(*scratch, ec);
        }
        // A status apart from 2 lets a caller tell a run out of range from one that could not be
        // played.
        return f.AllInRange() ? 0 : 3;
    }

    // The ordered JSON type keeps insertion order, so the printed report follows the order of
    // these assignments.
    Json r;
    r["seed"] = launch.seed;
    r["policy"] = options.policy;
    r["continued"] = continued;
    // The whole game clock, launch included, whereas the played seconds count from the baseline.
    r["game_seconds"] = eng::Time::time();
    r["played_seconds"] = played;
    r["frames"] = eng::Time::frameCount();
    r["wall_seconds"] = wall;
    // The lower bound avoids a division by zero when hardly any wall time has passed.
    r["speed"] = played / std::max(wall, 1e-9);
    r["money"] = wallet ? wallet->Money : 0.0;
    r["total_earned"] = wallet ? wallet->TotalEarnedMoney : 0.0;
    // Uses the lifetime total because spending lowers the money at hand: 500 at the baseline and
    // 1700 now make 1200 earned.
    r["earned_this_run"] = wallet ? wallet->TotalEarnedMoney - startEarned : 0.0;
    const Snapshot now = Take();
    r["earning_rate"] = now.earningRate;
    r["sections_bought"] = now.sectionsBought;
    r["sections"] = now.sections;
    r["start"] = Json{{"money", start.money}, {"earning_rate", start.earningRate}, {"sections_bought", start.sectionsBought}};
    // Every purchase made through the panels, whoever pressed the button (the autoplayer or a script).
    const PurchaseHistory* history = PurchaseHistory::Instance();
    // Copied, since PrintText needs the list after the host has quit; a missing history counts as
    // no purchases.
    const std::vector<PurchaseHistory::Entry> bought = history ? history->Entries() : std::vector<PurchaseHistory::Entry>{};
    Json purchases = Json::array();
    for (const PurchaseHistory::Entry& p : bought)
        purchases.push_back(Json{{"t", p.t}, {"what", p.what}, {"price", p.price}});
    r["purchases"] = purchases;
    r["cannon_repairs"] = Json{{"count", player.CannonRepairs()}, {"reward", player.CannonRewards()}};
    const ClientsController* clients = ClientsController::Instance();
    Json c;
    c["spawned"] = clients ? clients->spawnedCount : 0;
    c["left"] = clients ? clients->leftCount : 0;
    c["inside"] = clients ? static_cast<long>(clients->Agents().size()) : 0;
    c["oldest_inside_seconds"] = clients ? clients->OldestInsideSeconds() : 0.0;
    r["clients"] = c;
    // Created as an object so that a run without entries prints empty braces and not null.
    Json services = Json::object();
    if (clients)
        for (const auto& [type, s] : clients->services)
            services[SectionTypeName(type)] = Json{{"served", s.served}, {"earned", s.earned}};
    r["services"] = services;
    r["queue_wait"] = Json{{"mean", clients ? clients->queueWaits.Mean() : 0.0}, {"max", clients ? clients->queueWaits.max : 0.0}};
    r["lift_rides"] = clients ? clients->liftRides : 0;
    r["descents"] = clients ? clients->descents : 0;
    r["slalom_runs"] = clients ? clients->slalomRuns : 0;
    r["lessons"] = clients ? clients->lessons : 0;
    // Each kind of behaviour step and how often clients ran it, and who was turned away where.
    Json steps = Json::object();
    for (const BehaviourAction::RunCount& k : BehaviourAction::RunCounts()) steps[k.kind] = k.runs;
    r["steps"] = steps;
    Json turnedAway = Json::object();
    if (clients)
        for (const auto& [type, n] : clients->turnedAway) turnedAway[SectionTypeName(type)] = n;
    r["turned_away"] = turnedAway;
    // Where this run's money came from: paid services, snow cannon repairs, the rest (time away).
    double byVisitors = 0.0;
    if (clients)
        for (const auto& [type, s] : clients->services) byVisitors += s.earned;
    const double earnedThisRun = r["earned_this_run"].get<double>();
    // Whatever the two known sources leave over: 1000 earned, 700 from visitors and 250 from
    // cannons make 50.
    double other = earnedThisRun - byVisitors - player.CannonRewards();
    // The tolerance grows with the amount, being 0.005 for 5 million earned, so a rounding
    // remainder does not show up as income or as a negative sum.
    if (std::fabs(other) < 1e-9 * std::max(1.0, earnedThisRun)) other = 0.0;  // summing in another order
    r["earned_by"] = Json{{"visitors", byVisitors}, {"cannons", player.CannonRewards()}, {"other", other}};
    const CarsController* cars = CarsController::Instance();
    const long spawnedCars = cars ? cars->spawnedCars : 0;
    const long droveThrough = cars ? cars->droveThrough : 0;
    // The spawned count includes cars that found no space: 40 spawned and 6 driven through make 34
    // arrived.
    r["cars"] = Json{{"arrived", spawnedCars - droveThrough},
                     {"drove_through", droveThrough},
                     {"on_road", static_cast<long>(host.world().FindAll<CarAgent>().size())}};
    // Taken before the quit, while the world is still in the state that the figures above
    // describe.
    r["state_hash"] = StateHashText(host.world());
    host.Quit();  // the application-quit path saves

    // Both forms are written after the quit, which works because they use only the collected JSON
    // and the copied purchases.
    if (options.report == "json") out << r.dump(2) << "\n";
    else PrintText(r, bought, out);
    return 0;
}

}  // namespace slopeside::cli
