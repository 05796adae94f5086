/*
 * Moves section state between the live sections, plain save records and JSON. Saving runs
 * CreateMemento and then to_json; loading runs from_json and then RestoreMemento, where each level
 * is clamped against the curve of the section it goes into. The clamp sits in that last step
 * because a record alone knows no curves. Restoring sets fields only, so stands and models follow
 * when the section next builds its level object or applies its levels.
 */
#include "game/economy/SectionSaveData.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/persistence/SavedValues.h"

namespace slopeside {
namespace {

// A saved level within [1, the curve's maximum]; without a curve only the lower bound holds.
int Level(const SectionBase& s, const char* field, int value, const BaseUpgradeData* curve) {
    // The inner max keeps the range valid when a curve reports no levels: a maximum of 0 becomes
    // 1, giving [1, 1]. With a maximum of 25, a saved 40 becomes 25 and a saved 0 becomes 1.
    const int max = curve ? std::max(1, curve->MaxLevel()) : std::numeric_limits<int>::max();
    return saved::Clamp(value, 1, max, fmt::format("section '{}' {}", s.name(), field));
}

}  // namespace

// Levels are copied as they are; limits are applied only on the way back, so a save made under a
// longer curve is cut down at restore, not here.
void SectionUniversalSaveData::CreateMemento(const SectionUniversal& s) {
    IsBought = s.IsBought;
    ProfitLevel = s.ProfitLevel;
    StandsLevel = s.StandsLevel;
    ProcessingLevel = s.ProcessingLevel;
}

void SectionUniversalSaveData::RestoreMemento(SectionUniversal& s) const {
    // Taken from the target section, so the limits are those of its present curves, whatever they
    // were when the record was written.
    const SectionCurves& c = s.Curves();
    s.IsBought = IsBought;
    s.ProfitLevel = Level(s, "ProfitLevel", ProfitLevel, c.profit);
    s.StandsLevel = Level(s, "StandsLevel", StandsLevel, c.stands);
    s.ProcessingLevel = Level(s, "ProcessingLevel", ProcessingLevel, c.processing);
}

// The per-stand list is copied whole, at whatever length the section holds.
void SectionParkEntranceSaveData::CreateMemento(const SectionParkEntrance& s) {
    ProfitLevel = s.ProfitLevel;
    StandsLevel = s.StandsLevel;
    ProcessingLevels = s.ProcessingLevels;
}

void SectionParkEntranceSaveData::RestoreMemento(SectionParkEntrance& s) const {
    const SectionCurves& c = s.Curves();
    s.ProfitLevel = Level(s, "ProfitLevel", ProfitLevel, c.profit);
    s.StandsLevel = Level(s, "StandsLevel", StandsLevel, c.stands);
    s.ProcessingLevels = ProcessingLevels;
    // The length is fixed before the clamping loop, so that loop also covers the added entries. A
    // saved list of {4, 2} becomes {4, 2, 1, 1, 1}, and an empty one becomes five ones.
    s.ProcessingLevels.resize(ISeparateProgressableSection::MaxStands, 1);
    // All stands share one processing curve, so they share one maximum. The index goes into the
    // field name so that a corrected value can be traced to its stand: the third one is reported
    // as ProcessingLevels/2.
    for (size_t i = 0; i < s.ProcessingLevels.size(); ++i)
        s.ProcessingLevels[i] = Level(s, ("ProcessingLevels/" + std::to_string(i)).c_str(), s.ProcessingLevels[i], c.processing);
}

void SectionSnowLiftSaveData::CreateMemento(const SectionSnowLift& s) {
    IsBought = s.IsBought;
    StandsLevel = s.StandsLevel;
    ProcessingLevel = s.ProcessingLevel;
    LiftSpeedLevel = s.LiftSpeedLevel;
    LiftSlotsLevel = s.LiftSlotsLevel;
}

// Four separate curves bound the four levels, so a missing one lifts the upper limit of its own
// level only. There is no profit level to restore, as a lift has none.
void SectionSnowLiftSaveData::RestoreMemento(SectionSnowLift& s) const {
    const SectionCurves& c = s.Curves();
    s.IsBought = IsBought;
    s.StandsLevel = Level(s, "StandsLevel", StandsLevel, c.stands);
    s.ProcessingLevel = Level(s, "ProcessingLevel", ProcessingLevel, c.processing);
    s.LiftSpeedLevel = Level(s, "LiftSpeedLevel", LiftSpeedLevel, c.liftSpeed);
    s.LiftSlotsLevel = Level(s, "LiftSlotsLevel", LiftSlotsLevel, c.liftSlots);
}

// With no levels there is nothing to clamp: the bought flag passes through unchanged both ways.
void SectionSlalomSaveData::CreateMemento(const SectionSlalom& s) { IsBought = s.IsBought; }
void SectionSlalomSaveData::RestoreMemento(SectionSlalom& s) const { s.IsBought = IsBought; }

void SectionToiToiSaveData::CreateMemento(const SectionToiToi& s) {
    IsBought = s.IsBought;
    ProcessingLevel = s.ProcessingLevel;
    StandsLevel = s.StandsLevel;
    QueueLevel = s.QueueLevel;
}

void SectionToiToiSaveData::RestoreMemento(SectionToiToi& s) const {
    const SectionCurves& c = s.Curves();
    s.IsBought = IsBought;
    // The toilets' own processing curve sets the limit when there is one, with the general
    // processing curve as the fallback. Only if both are absent does the level go without an upper
    // limit.
    s.ProcessingLevel = Level(s, "ProcessingLevel", ProcessingLevel, c.toiToiProcessing ? c.toiToiProcessing : c.processing);
    s.StandsLevel = Level(s, "StandsLevel", StandsLevel, c.stands);
    s.QueueLevel = Level(s, "QueueLevel", QueueLevel, c.toiToiQueue);
}

// The records are written over the last save's (saved::RecordWriter): an autosave then
// allocates nothing for them.
void to_json(nlohmann::ordered_json& j, const SectionUniversalSaveData& d) {
    // These keys must match the ones in from_json below. A key renamed on one side only would read
    // as absent, and the level would fall back to its default at the next load.
    saved::RecordWriter{j}("IsBought", d.IsBought)("ProfitLevel", d.ProfitLevel)("StandsLevel", d.StandsLevel)(
        "ProcessingLevel", d.ProcessingLevel);
}
void from_json(const nlohmann::ordered_json& j, SectionUniversalSaveData& d) {
    // Fields are read into a fresh record whose initial values serve as the defaults. The caller's
    // record is assigned only at the end, so an exception from a reader leaves it untouched
    // instead of half filled.
    SectionUniversalSaveData out;
    out.IsBought = saved::Bool(j, "IsBought", out.IsBought);
    out.ProfitLevel = saved::Int(j, "ProfitLevel", out.ProfitLevel, false);
    out.StandsLevel = saved::Int(j, "StandsLevel", out.StandsLevel, false);
    out.ProcessingLevel = saved::Int(j, "ProcessingLevel", out.ProcessingLevel, false);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionParkEntranceSaveData& d) {
    saved::RecordWriter{j}("ProfitLevel", d.ProfitLevel)("StandsLevel", d.StandsLevel)("ProcessingLevels", d.ProcessingLevels);
}
void from_json(const nlohmann::ordered_json& j, SectionParkEntranceSaveData& d) {
    SectionParkEntranceSaveData out;
    out.ProfitLevel = saved::Int(j, "ProfitLevel", out.ProfitLevel, false);
    out.StandsLevel = saved::Int(j, "StandsLevel", out.StandsLevel, false);
    // The list is taken at the length it was saved with; RestoreMemento brings it to the number of
    // stands.
    out.ProcessingLevels = saved::IntList(j, "ProcessingLevels", out.ProcessingLevels);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionSnowLiftSaveData& d) {
    saved::RecordWriter{j}("IsBought", d.IsBought)("StandsLevel", d.StandsLevel)("ProcessingLevel", d.ProcessingLevel)(
        "LiftSpeedLevel", d.LiftSpeedLevel)("LiftSlotsLevel", d.LiftSlotsLevel);
}
void from_json(const nlohmann::ordered_json& j, SectionSnowLiftSaveData& d) {
    // A fresh record supplies the defaults, so a save without LiftSlotsLevel, for instance, gives
    // 1 even if the caller's record held another value.
    SectionSnowLiftSaveData out;
    out.IsBought = saved::Bool(j, "IsBought", out.IsBought);
    out.StandsLevel = saved::Int(j, "StandsLevel", out.StandsLevel, false);
    out.ProcessingLevel = saved::Int(j, "ProcessingLevel", out.ProcessingLevel, false);
    out.LiftSpeedLevel = saved::Int(j, "LiftSpeedLevel", out.LiftSpeedLevel, false);
    out.LiftSlotsLevel = saved::Int(j, "LiftSlotsLevel", out.LiftSlotsLevel, false);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionSlalomSaveData& d) { saved::RecordWriter{j}("IsBought", d.IsBought); }
void from_json(const nlohmann::ordered_json& j, SectionSlalomSaveData& d) {
    SectionSlalomSaveData out;
    out.IsBought = saved::Bool(j, "IsBought", out.IsBought);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionToiToiSaveData& d) {
    saved::RecordWriter{j}("IsBought", d.IsBought)("ProcessingLevel", d.ProcessingLevel)("StandsLevel", d.StandsLevel)(
        "QueueLevel", d.QueueLevel);
}
void from_json(const nlohmann::ordered_json& j, SectionToiToiSaveData& d) {
    SectionToiToiSaveData out;
    out.IsBought = saved::Bool(j, "IsBought", out.IsBought);
    out.ProcessingLevel = saved::Int(j, "ProcessingLevel", out.ProcessingLevel, false);
    out.StandsLevel = saved::Int(j, "StandsLevel", out.StandsLevel, false);
    out.QueueLevel = saved::Int(j, "QueueLevel", out.QueueLevel, false);
    // Reached only once all four fields have been read.
    d = out;
}

}  // namespace slopeside
