// Saving and loading a document of 100 records: prepare (every controller writes its record),
// serialise and encode; then decode and parse. The disk flush is not included.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/core/World.h"
#include "game/foundation/Events.h"
#include "game/persistence/CryptoUtil.h"
#include "game/persistence/SaveController.h"

namespace {

using namespace slopeside;

// The shape of the records the game writes most: a section's bought flag and levels.
struct SectionLikeRecord {
    bool IsBought = true;
    int ProfitLevel = 17;
    int StandsLevel = 4;
    int ProcessingLevel = 9;
};
void to_json(Json& j, const SectionLikeRecord& r) {
    j = Json{{"IsBought", r.IsBought}, {"ProfitLevel", r.ProfitLevel}, {"StandsLevel", r.StandsLevel},
             {"ProcessingLevel", r.ProcessingLevel}};
}

// A controller that writes one record when a save is prepared.
struct RecordWriter : eng::Component {
    std::string key;
    SectionLikeRecord record;
    void OnEnable() override { EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &RecordWriter::Write); }
    void OnDisable() override { EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &RecordWriter::Write); }
    void Write(const Payload&) { SaveController::Instance()->SetData(key, record); }
};

struct Fixture {
    eng::World world;
    SaveController* save;
    Fixture() {
        save = &world.CreateObject("Save").AddComponent<SaveController>();
        for (int i = 0; i < 100; ++i) {
            auto& w = world.CreateObject("Writer").AddComponent<RecordWriter>();
            // Keys are the sections' asset GUIDs.
            w.key = fmt::format("{:08x}-5b3d-4e8a-b6f0-1a2b3c4d5e{:02}", 0x9f1c2a7e + i, i);
        }
    }
};

void BM_SavePrepareSerialiseEncode(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        EventsController::TriggerEvent(SaveControllerEvent::PrepareSaveData);
        std::string stored = CryptoUtil::SerializeToBinary(SaveController::SerializeDocument(*f.save->CurrentData));
        benchmark::DoNotOptimize(stored);
    }
    state.counters["us_per_save"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SavePrepareSerialiseEncode);

void BM_LoadDecodeParse(benchmark::State& state) {
    Fixture f;
    EventsController::TriggerEvent(SaveControllerEvent::PrepareSaveData);
    const std::string stored = CryptoUtil::SerializeToBinary(SaveController::SerializeDocument(*f.save->CurrentData));
    for (auto _ : state) {
        FileDataObject doc = SaveController::ParseDocument(CryptoUtil::DeserializeFromBinary(stored));
        benchmark::DoNotOptimize(doc);
    }
    state.counters["us_per_load"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["stored_bytes"] = static_cast<double>(stored.size());
}
BENCHMARK(BM_LoadDecodeParse);

}  // namespace

namespace {

// A document of `n` section-like records under distinct keys, as stored text (before encoding).
std::string ManyRecords(int n, bool duplicateEveryOther) {
    FileDataObject doc;
    const Json record = SectionLikeRecord{};
    for (int i = 0; i < n; ++i) doc.DataObjects.push_back(DataObject{fmt::format("record-{}", duplicateEveryOther ? i / 2 : i), record});
    return doc.Serialize();
}

// Loading and importing read the document with one key lookup per record: the time grows
// linearly with the record count (100,000 records, also with every key written twice).
void BM_Load100000Records(benchmark::State& state) {
    const std::string text = ManyRecords(100000, state.range(0) != 0);
    for (auto _ : state) {
        FileDataObject doc = SaveController::ParseDocument(text);
        benchmark::DoNotOptimize(doc);
    }
    state.counters["ms_per_load"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["records"] = 100000;
}
BENCHMARK(BM_Load100000Records)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
