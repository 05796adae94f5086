// Each save record's restore on arbitrary JSON, inside a game started once from the shipped
// content. The first input byte picks the record (wallet, parking, each section class, resort,
// clients, a plain number); the rest is the record's JSON. A record either throws (a wrong type:
// the game keeps its defaults) or restores values within their ranges: levels within their
// curves and data, amounts finite and not negative.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "game/GameHost.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSaveData.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/GameController.h"
#include "game/foundation/LevelController.h"
#include "game/persistence/SaveController.h"
#include "game/simulation/ClientsController.h"

using namespace slopeside;
namespace fs = std::filesystem;

namespace {

// Built on the first call and kept for the life of the process, so what one input restores is
// still in the game when the next one runs. The process id in the data directory keeps fuzzers
// running side by side from sharing files.
GameHost& Game() {
    static std::unique_ptr<GameHost> host = [] {
        // The sink drops the log text. It is set before the host exists, so messages from the
        // start-up are dropped too.
        eng::Log::SetSink([](eng::Log::Level, const std::string&) {});
        LaunchOptions o;
        o.contentDir = fs::path(SLOPESIDE_SOURCE_DIR) / "content";
        o.dataDir = fs::temp_directory_path() / ("slopeside-fuzz-records-" + std::to_string(::getpid()));
        auto h = std::make_unique<GameHost>(o);
        h->RunFor(3.0);  // through the launch: every controller has restored once
        return h;
    }();
    return *host;
}

// Walks Sections in order and returns the first one that is a T or derives from it. Null means the
// content has no such section, and callers then skip their checks.
template <class T> T* First() {
    for (const auto& ref : SectionsController::Instance()->Sections)
        if (auto* s = dynamic_cast<T*>(ref.Get())) return s;
    return nullptr;
}

// Traps instead of throwing: an exception would end up in the catch at the bottom of the entry
// point and pass for a refused record.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// With no curve only the lower bound applies. The max keeps level 1 valid for a curve whose
// MaxLevel is 0: a MaxLevel of 5 accepts 1 to 5, a MaxLevel of 0 accepts just 1.
bool InCurve(int level, const BaseUpgradeData* curve) { return level >= 1 && (!curve || level <= std::max(1, curve->MaxLevel())); }

// The conversion from JSON comes first and may throw, in which case the section has not been
// touched. Only a fully converted record reaches RestoreMemento.
template <class Record, class Section> void Restore(const Json& j) {
    Section* s = First<Section>();
    if (!s) return;
    const Record r = j.get<Record>();
    r.RestoreMemento(*s);
}

}  // namespace

// The first byte modulo 10 picks the case, so 13 selects 3, the park entrance, and 9 falls to the
// default. The bytes after it are the JSON text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Called for its side effect, before the size test: the controllers below are reached through
    // their Instance() and need a started game.
    GameHost& game = Game();
    (void)game;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    Json j;
    try {
        j = eng::ParseBoundedJson(text);
    } catch (const std::exception&) {
        return 0;  // refused before any record is read
    }
    try {
        switch (data[0] % 10) {
            case 0: {
                GameController& g = *GameController::Instance();
                j.get<GameController::GameControllerSaveData>().RestoreMemento(g);
                // The values are read from the live controller, not from the record, so this tests
                // what the restore let through.
                for (double v : {g.Money, g.TotalEarnedMoney, g.Diamonds, g.PlayTime}) Check(std::isfinite(v) && v >= 0.0);
                break;
            }
            case 1: {
                Parking* p = ParkingController::Instance()->Parking();
                j.get<ParkingController::ParkingControllerSaveData>().RestoreMemento(*p);
                // The highest level is the number of space prices: four prices allow levels 1 to
                // 4. Without data only the lower bound is checked.
                Check(p->Level >= 1 && (!p->data || p->Level <= static_cast<int>(p->data->spaceUpgradesPrices.size())));
                Check(p->AdvertisingLevel >= 1 && p->AdvertisingLevel <= ParkingData::MaxAdvertisingLevel);
                break;
            }
            case 2: {
                Restore<SectionUniversalSaveData, SectionUniversal>(j);
                // The section is looked up again because Restore returns nothing. It is the same
                // object, as both calls take the first match.
                if (const SectionUniversal* s = First<SectionUniversal>())
                    Check(InCurve(s->ProfitLevel, s->Curves().profit) && InCurve(s->StandsLevel, s->Curves().stands) &&
                          InCurve(s->ProcessingLevel, s->Curves().processing));
                break;
            }
            case 3: {
                Restore<SectionParkEntranceSaveData, SectionParkEntrance>(j);
                if (const SectionParkEntrance* s = First<SectionParkEntrance>()) {
                    // The count must hold whatever length of array the JSON carried.
                    Check(s->ProcessingLevels.size() == static_cast<size_t>(ISeparateProgressableSection::MaxStands));
                    for (int l : s->ProcessingLevels) Check(InCurve(l, s->Curves().processing));
                }
                break;
            }
            case 4: {
                Restore<SectionSnowLiftSaveData, SectionSnowLift>(j);
                if (const SectionSnowLift* s = First<SectionSnowLift>())
                    Check(InCurve(s->LiftSpeedLevel, s->Curves().liftSpeed) && InCurve(s->LiftSlotsLevel, s->Curves().liftSlots));
                break;
            }
            case 5: Restore<SectionSlalomSaveData, SectionSlalom>(j); break;
            case 6: {
                Restore<SectionToiToiSaveData, SectionToiToi>(j);
                if (const SectionToiToi* s = First<SectionToiToi>()) Check(InCurve(s->QueueLevel, s->Curves().toiToiQueue));
                break;
            }
            case 7: {
                LevelController& l = *LevelController::Instance();
                // Kept for two uses: to prove that a refused record changed nothing, and to put
                // the resort back so the next input starts from the same one.
                const LevelData* before = l.CurrentLevelData;
                try {
                    j.get<LevelController::LevelControllerSaveData>().RestoreMemento(l);
                } catch (const std::runtime_error&) {
                    Check(l.CurrentLevelData == before);  // refused: the resort stays
                }
                Check(l.CurrentLevelData != nullptr);
                l.CurrentLevelData = before;
                break;
            }
            // Only the conversion is exercised here; the record is not applied to the clients.
            case 8: (void)j.get<ClientsController::ClientsControllerSaveData>(); break;
            default: {
                // The plain values the game clock reads through TryGetData.
                SaveController& save = *SaveController::Instance();
                // One stored value is read as three types. Each read has its own try, so a refusal
                // as int still lets the double and float reads run.
                save.SetData("fuzz", j);
                int i = 0;
                double d = 0;
                float f = 0;
                try { save.TryGetData("fuzz", i); } catch (const std::exception&) {}
                try { save.TryGetData("fuzz", d); } catch (const std::exception&) {}
                try { save.TryGetData("fuzz", f); } catch (const std::exception&) {}
                // Both start at zero, so a read that leaves its target alone passes. The int needs
                // no test, having no infinities.
                Check(std::isfinite(d) && std::isfinite(f));
                break;
            }
        }
    } catch (const std::exception&) {
        // A field of the wrong type: the record is refused, which is the answer.
    }
    return 0;
}
