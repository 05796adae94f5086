// Frames of a big resort in steady state, as a player would see them: the first resort scaled
// up with everything bought and N clients walking, queueing and being served. The resort is
// built for its visitors: each size runs on the fixture of its capacity step (written by
// bench/gen_big_resort.py into bench/fixtures/):
//   big-resort      up to 10,000 clients: four times the stands, a valley floor on which the
//                   queues fit, a car park of 40 levels;
//   big-resort-x5   up to 50,000 clients: five times big-resort's stands (in five rows), lift
//                   gates and carriers, car park places and cars, with a larger floor.
// BM_BigResortFixedFrame runs its sizes on big-resort whatever their number, to show what a
// resort too small for its visitors costs (its queues run into the give-up limit).
//
// The population is kept at N: cars arrive at the parking's rate as in the game, and walk-in
// clients (spawned near the entrance as VIP visitors, who go straight to the least occupied
// section and then on as the routing sends them) fill the resort over four seconds and then
// replace those who left, a few a frame. After a warm-up of 20 + 120 game seconds, 60 game
// seconds of 1/60 s frames are measured. Beside it, in the same run,
// DetourCrowd alone moves as many agents on the same mesh (up to 20,000 agents).
//
// Counters:
//   mean_ms, p99_ms, worst_ms  one frame of the whole game, in CPU time of the thread (the
//                              machine is shared: another process taking the core is not ours)
//   wall_worst_ms              the worst frame in wall-clock time
//   allocs_per_frame           heap allocations per measured frame (routine starts included),
//                              with the object pool's arena mappings (each a call to the
//                              system); SLOPESIDE_ALLOC_SITES=N prints the N stacks that
//                              allocated most from the heap
//   starts_per_frame           routines started per frame
//   bytes_per_client           heap held per client, after the population settled (with the
//                              object pool's arenas, which are mapped apart from the heap);
//                              SLOPESIDE_HEAP_SITES=N prints the N callers that hold most of it
//   clients, clients_min/max   clients inside during the measured frames
//   busy_sections              sections that served someone during the measured frames
//   walking                    share of the clients walking, counted once a game second
//   paths_per_frame            navigation path searches per frame
//   queue_mean, queue_max      clients listed at a stand (queueing, walking to it or served),
//                              mean over the open stands and most at one, once a game second
//   give_ups_per_s             clients who gave up a queue for another service, per game second
//   left_per_s                 clients who left the resort, per game second
//   crowd_ms                   one dtCrowd update (no avoidance) of N agents on the same mesh
//
// SLOPESIDE_FRAME_LOG=path writes every measured frame as "frame cpu_ms minor_faults
// involuntary_switches arrivals" (the game's frame number; the thread's page faults and the
// times the system took the core away during the frame; walk-in clients spawned just before
// it), to see which frames are the dear ones and whether the game or the machine made them so.
// SLOPESIDE_QUEUE_LOG=path appends, per run, each section's services a second and its mean and
// longest queue a stand, and why the walking clients walk (to the tail of their queue, moving
// up in it, or with no queue: between services, on the lift's way, leaving), counted once a
// game second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "AllocationSites.h"
#include "CrowdReference.h"
#include "HeapCounter.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"
#include "game/GameHost.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionInterfaces.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"

namespace {

using namespace slopeside;
namespace fs = std::filesystem;

constexpr double kWarmUpSeconds = 120.0;
constexpr double kMeasuredSeconds = 60.0;
constexpr int kCrowdFrames = 30;
constexpr int kCrowdLimit = 20000;

// Where walk-in clients appear: the valley before the entrance (the default level's ground).
constexpr float kArriveMinX = -40.0f, kArriveMaxX = 40.0f, kArriveMinZ = -30.0f, kArriveMaxZ = 40.0f;

std::vector<eng::Vec3> MeshPoints(const eng::NavMesh& mesh, size_t count, float minX, float maxX, float minZ, float maxZ) {
    std::vector<eng::Vec3> points;
    points.reserve(count);
    while (points.size() < count) {
        const eng::Vec3 p{eng::Random::Range(minX, maxX), 0.0f, eng::Random::Range(minZ, maxZ)};
        if (auto q = mesh.NearestPoint(p, 2.0f)) points.push_back(*q);
    }
    return points;
}

// The fixtures by capacity step: the most clients each is built for.
struct Fixture {
    int clients;
    const char* folder;
};
constexpr Fixture kFixtures[] = {{10000, "big-resort"}, {50000, "big-resort-x5"}};

// The smallest fixture built for n clients (the largest when none is).
const char* FixtureFor(int n) {
    for (const Fixture& f : kFixtures)
        if (n <= f.clients) return f.folder;
    return kFixtures[std::size(kFixtures) - 1].folder;
}

// The shipped content with a big-resort fixture laid over it, in a scratch folder.
fs::path BigResortContent(const fs::path& scratch, const char* fixture) {
    const fs::path content = scratch / "content";
    fs::create_directories(scratch);
    fs::copy(SLOPESIDE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    fs::copy(fs::path(SLOPESIDE_SOURCE_DIR "/bench/fixtures") / fixture, content,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return content;
}

// Once a game second of the measured frames: the walking clients, the queues, and (for
// SLOPESIDE_QUEUE_LOG) why clients walk and each section's queues. Counted between frames,
// outside their timing.
class Census {
public:
    explicit Census(bool sections) : sections_(sections) {}

    void Sample(SectionsController& sections, const ClientsController& clients) {
        samples_ += 1;
        for (const auto& r : clients.Agents()) {
            const ClientAgent* c = r.Get();
            if (!c) continue;
            clients_ += 1;
            if (!c->IsWalking()) continue;
            walking_ += 1;
            if (!sections_) continue;
            ProgressableObjective* t = c->ProgressableTarget.Get();
            if (!t || !t->ContainsClientAgent(c)) noQueue_ += 1;
            else if (c->WaitsInQueue()) movingUp_ += 1;
            else toTail_ += 1;
        }
        size_t k = 0;
        double allOpen = 0.0, allListed = 0.0;
        for (SectionBase* s : sections.SectionsSorted()) {
            if (rows_.size() <= k) rows_.push_back({SectionTypeName(s->Type()), Served(clients, *s), 0, GaveUp(clients, *s)});
            Row& row = rows_[k++];
            row.servedLast = Served(clients, *s);
            row.gaveUpLast = GaveUp(clients, *s);
            const IProgressableSection* points = s->AsProgressable();
            if (!points) continue;
            int open = 0, listed = 0;
            for (const auto& ref : points->ProgressableObjectives) {
                ProgressableObjective* p = ref.Get();
                if (!p || !p->IsInitialized || p->IsMarkedUnused || !p->gameObject().activeInHierarchy()) continue;
                open += 1;
                listed += p->ClientsCount();
                if (sections_)
                    for (const auto& c : p->GetClients())
                        if (const ClientAgent* a = c.Get(); a && !a->WaitsInQueue()) row.comingSum += 1.0;
                row.longest = std::max(row.longest, p->ClientsCount());
            }
            row.stands = open;
            if (open > 0) row.meanSum += static_cast<double>(listed) / open;
            allOpen += open;
            allListed += listed;
            longest_ = std::max(longest_, row.longest);
        }
        if (allOpen > 0) queueSum_ += allListed / allOpen;
    }

    double Walking() const { return clients_ > 0 ? walking_ / clients_ : 0.0; }
    // Clients listed at a stand (queueing, walking to the queue or being served), over every
    // open stand of every section, and the most at one stand.
    double MeanQueue() const { return samples_ > 0 ? queueSum_ / samples_ : 0.0; }
    int LongestQueue() const { return longest_; }

    void Write(std::FILE* out, const char* name, int n, const char* fixture, double seconds) const {
        std::fprintf(out, "%s/%d on %s, %.0f game s: walking %.1f %% of %.0f clients (to the tail %.1f %%, moving up %.1f %%, "
                     "without a queue %.1f %%)\n",
                     name, n, fixture, seconds, 100.0 * Walking(), clients_ / samples_, 100.0 * toTail_ / clients_,
                     100.0 * movingUp_ / clients_, 100.0 * noQueue_ / clients_);
        std::fprintf(out, "  %-18s %6s %10s %12s %8s %8s %11s\n", "section", "stands", "served/s", "mean queue", "longest",
                     "coming", "give-ups/s");
        for (const Row& r : rows_)
            std::fprintf(out, "  %-18s %6d %10.2f %12.1f %8d %8.0f %11.2f\n", r.name.c_str(), r.stands,
                         static_cast<double>(r.servedLast - r.servedFirst) / seconds, r.meanSum / samples_, r.longest,
                         r.comingSum / samples_, static_cast<double>(r.gaveUpLast - r.gaveUpFirst) / seconds);
    }

private:
    static long Served(const ClientsController& clients, const SectionBase& s) {
        const auto it = clients.services.find(s.Type());
        return it == clients.services.end() ? 0 : it->second.served;
    }
    static long GaveUp(const ClientsController& clients, const SectionBase& s) {
        const auto type = static_cast<size_t>(s.Type());
        return type < clients.queueGiveUps.size() ? clients.queueGiveUps[type] : 0;
    }
    struct Row {
        std::string name;
        long servedFirst = 0;
        long servedLast = 0;
        long gaveUpFirst = 0;
        long gaveUpLast = 0;
        int stands = 0;
        double meanSum = 0.0;
        double comingSum = 0.0;  // listed clients not yet at their place
        int longest = 0;
    };
    bool sections_;
    std::vector<Row> rows_;
    double samples_ = 0.0, clients_ = 0.0, walking_ = 0.0, toTail_ = 0.0, movingUp_ = 0.0, noQueue_ = 0.0;
    double queueSum_ = 0.0;
    int longest_ = 0;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void RunBigResort(benchmark::State& state, const char* name, const char* fixture) {
    eng::Log::SetSink([](eng::Log::Level, const std::string&) {}, true);
    const fs::path scratch = fs::temp_directory_path() / ("slopeside-bench-resort-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    LaunchOptions o;
    o.contentDir = BigResortContent(scratch, fixture);
    o.dataDir = scratch / "data";
    o.seed = 9;
    const int n = static_cast<int>(state.range(0));
    {
        GameHost host(o);
        host.RunFor(2.0);
        SectionsController* sections = SectionsController::Instance();
        ClientsController* clients = ClientsController::Instance();
        const eng::NavMesh* mesh = eng::NavMesh::Active();
        if (!sections || !clients || !mesh) {
            state.SkipWithError("the level has no sections, no clients controller or no navigation mesh");
            return;
        }
        for (SectionBase* s : sections->SectionsSorted()) {
            if (!s->IsBought) sections->BuySection(*s);
            while (sections->UpgradeStandsLevel(*s)) {
            }
        }
        if (ParkingController* parking = ParkingController::Instance())
            while (parking->UpgradeLevel()) {
            }
        host.RunFor(1.0);

        const std::vector<eng::Vec3> arrivals =
            MeshPoints(*mesh, 4096, kArriveMinX, kArriveMaxX, kArriveMinZ, kArriveMaxZ);
        size_t nextArrival = 0;
        auto arrive = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const eng::Vec3& p = arrivals[nextArrival++ % arrivals.size()];
                if (ClientAgent* c = clients->SpawnClient(p, eng::kQuatIdentity, clients->Data().clientTemplates)) {
                    c->IsVipClient = true;
                    c->Set(true);
                }
            }
        };
        // Replaces those who left, at most a few a frame, as arrivals would.
        const int perFrame = std::max(2, n / 600);
        auto topUp = [&] {
            const int missing = n - static_cast<int>(clients->Count());
            const int count = missing > 0 ? std::min(missing, perFrame) : 0;
            arrive(count);
            return count;
        };

        // The first N arrive over a few seconds, as a filling resort would: clients created in
        // one frame would keep their periodic waits in step for ever.
        auto held = [] { return bench::Heap().liveBytes + static_cast<int64_t>(eng::detail::ObjectBlocks().arenaBytes); };
        const int64_t heapBefore = held();
        bench::AllocationSites::StartLive();
        constexpr int kFillFrames = 240;
        for (int f = 0, spawned = 0; f < kFillFrames; ++f) {
            const int due = static_cast<int>(static_cast<int64_t>(n) * (f + 1) / kFillFrames);
            arrive(due - spawned);
            spawned = due;
            host.Step();
        }
        host.RunFor(16.0);
        const int64_t heapSettled = held();
        bench::AllocationSites::ReportLive(stderr, n);
        const double warmEnd = eng::Time::time() + kWarmUpSeconds;
        while (eng::Time::time() < warmEnd) {
            topUp();
            host.Step();
        }


        std::vector<long> servedBefore;
        for (SectionBase* s : sections->SectionsSorted()) servedBefore.push_back(clients->services[s->Type()].served);
        const int frames = static_cast<int>(kMeasuredSeconds * 60.0 + 0.5);
        std::vector<double> frameMs;
        frameMs.reserve(static_cast<size_t>(frames));
        std::vector<long> frameFaults, frameSwitches;
        std::vector<int> frameArrivals;  // walk-in clients spawned before the frame
        frameArrivals.reserve(static_cast<size_t>(frames));
        frameFaults.reserve(static_cast<size_t>(frames));
        frameSwitches.reserve(static_cast<size_t>(frames));
        double wallWorst = 0.0;
        size_t minClients = clients->Count(), maxClients = minClients;
        double sumClients = 0.0;
        uint64_t allocations = 0, arenaMaps = 0, starts = 0;
        const int64_t firstFrame = eng::Time::frameCount() + 1;
        const char* queueLog = std::getenv("SLOPESIDE_QUEUE_LOG");
        Census census(queueLog && *queueLog);
        census.Sample(*sections, *clients);
        const uint64_t paths0 = eng::NavMesh::PathSearches();
        auto giveUps = [&] {
            long all = 0;
            for (long g : clients->queueGiveUps) all += g;
            return all;
        };
        const long giveUps0 = giveUps(), left0 = clients->leftCount;
        const long rides0 = clients->liftRides, descents0 = clients->descents, lessons0 = clients->lessons;
        const double time0 = eng::Time::time();
        for (auto _ : state) {
            for (int f = 0; f < frames; ++f) {
                frameArrivals.push_back(topUp());
                const uint64_t arenas0 = eng::detail::ObjectBlocks().arenas;
                const uint64_t allocs0 = bench::Heap().allocations;
                const uint64_t starts0 = host.world().routines().StartCount();
                const auto start = std::chrono::steady_clock::now();
                rusage use0{};
                getrusage(RUSAGE_THREAD, &use0);
                const double cpu0 = ThreadCpuMs();
                bench::AllocationSites::Start();
                host.Step();
                bench::AllocationSites::Stop();
                frameMs.push_back(ThreadCpuMs() - cpu0);
                rusage use1{};
                getrusage(RUSAGE_THREAD, &use1);
                frameFaults.push_back(use1.ru_minflt - use0.ru_minflt);
                frameSwitches.push_back(use1.ru_nivcsw - use0.ru_nivcsw);
                wallWorst = std::max(wallWorst,
                                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                const uint64_t arenas = eng::detail::ObjectBlocks().arenas - arenas0;
                arenaMaps += arenas;
                allocations += bench::Heap().allocations - allocs0 + arenas;
                starts += host.world().routines().StartCount() - starts0;
                const size_t inside = clients->Count();
                minClients = std::min(minClients, inside);
                maxClients = std::max(maxClients, inside);
                sumClients += static_cast<double>(inside);
                if ((f + 1) % 60 == 0) census.Sample(*sections, *clients);
            }
        }
        const uint64_t paths = eng::NavMesh::PathSearches() - paths0;
        const double seconds = eng::Time::time() - time0;
        bench::AllocationSites::Report(stderr, static_cast<double>(frameMs.size()));
        if (bench::AllocationSites::Enabled())
            std::fprintf(stderr, "object pool arenas mapped: %llu in %zu frames\n", static_cast<unsigned long long>(arenaMaps),
                         frameMs.size());
        if (const char* logPath = std::getenv("SLOPESIDE_FRAME_LOG"); logPath && *logPath) {
            if (std::FILE* log = std::fopen(logPath, "w")) {
                for (size_t i = 0; i < frameMs.size(); ++i)
                    std::fprintf(log, "%lld %.4f %ld %ld %d\n", static_cast<long long>(firstFrame + static_cast<int64_t>(i)),
                                 frameMs[i], frameFaults[i], frameSwitches[i], frameArrivals[i]);
                std::fclose(log);
            }
        }
        int busy = 0;
        size_t k = 0;
        for (SectionBase* s : sections->SectionsSorted()) busy += clients->services[s->Type()].served > servedBefore[k++];

        double total = 0.0;
        for (double ms : frameMs) total += ms;
        const double count = static_cast<double>(frameMs.size());
        state.counters["mean_ms"] = total / count;
        state.counters["p99_ms"] = Percentile(frameMs, 0.99);
        state.counters["worst_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
        state.counters["wall_worst_ms"] = wallWorst;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / count;
        state.counters["starts_per_frame"] = static_cast<double>(starts) / count;
        state.counters["bytes_per_client"] = static_cast<double>(heapSettled - heapBefore) / n;
        state.counters["clients"] = sumClients / count;
        state.counters["clients_min"] = static_cast<double>(minClients);
        state.counters["clients_max"] = static_cast<double>(maxClients);
        state.counters["busy_sections"] = busy;
        state.counters["sections"] = static_cast<double>(sections->SectionsSorted().size());
        state.counters["walking"] = census.Walking();
        state.counters["paths_per_frame"] = static_cast<double>(paths) / count;
        state.counters["queue_mean"] = census.MeanQueue();
        state.counters["queue_max"] = census.LongestQueue();
        state.counters["give_ups_per_s"] = static_cast<double>(giveUps() - giveUps0) / seconds;
        state.counters["left_per_s"] = static_cast<double>(clients->leftCount - left0) / seconds;
        if (queueLog && *queueLog)
            if (std::FILE* log = std::fopen(queueLog, "a")) {
                census.Write(log, name, n, fixture, seconds);
                std::fprintf(log, "  lift rides %.2f/s, descents %.2f/s, lessons %.2f/s, give-ups %.2f/s, left %.2f/s\n",
                             static_cast<double>(clients->liftRides - rides0) / seconds,
                             static_cast<double>(clients->descents - descents0) / seconds,
                             static_cast<double>(clients->lessons - lessons0) / seconds,
                             static_cast<double>(giveUps() - giveUps0) / seconds,
                             static_cast<double>(clients->leftCount - left0) / seconds);
                std::fclose(log);
            }

        if (n <= kCrowdLimit) {
            const std::vector<eng::Vec3> pool = MeshPoints(*mesh, 4096, -150.0f, 150.0f, -230.0f, 50.0f);
            CrowdReference crowd(*mesh, pool, n, 0.3f, false);
            for (int i = 0; i < 10; ++i) crowd.Frame(1.0f / 60.0f);
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kCrowdFrames; ++i) crowd.Frame(1.0f / 60.0f);
            state.counters["crowd_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kCrowdFrames;
        }
    }
    EventsController::ClearForTesting();
    eng::Log::SetSink(nullptr);
    fs::remove_all(scratch);
}
// Each size on the fixture built for it.
void BM_BigResortFrame(benchmark::State& state) {
    RunBigResort(state, "BM_BigResortFrame", FixtureFor(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_BigResortFrame)->Arg(500)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// More clients than the smallest fixture is built for, on that fixture.
void BM_BigResortFixedFrame(benchmark::State& state) { RunBigResort(state, "BM_BigResortFixedFrame", kFixtures[0].folder); }
BENCHMARK(BM_BigResortFixedFrame)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
