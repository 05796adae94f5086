#pragma once
#include <nlohmann/json.hpp>

#include <vector>

namespace slopeside {

class SectionUniversal;
class SectionParkEntrance;
class SectionSnowLift;
class SectionSlalom;
class SectionToiToi;

// The save record of each section class, stored under the Guid of the section's definition.
// Absent fields read as the section's constructor values; a restored level is brought within
// [1, its curve's maximum] (logged), a field of the wrong type fails the whole record.

struct SectionUniversalSaveData {  // SectionUniversal and SectionSkiSchool
    bool IsBought = false;
    int ProfitLevel = 1;
    int StandsLevel = 1;
    int ProcessingLevel = 1;
    void CreateMemento(const SectionUniversal& s);
    void RestoreMemento(SectionUniversal& s) const;
};

// No bought flag: the entrance is bought again at every load.
struct SectionParkEntranceSaveData {
    int ProfitLevel = 1;
    int StandsLevel = 1;
    std::vector<int> ProcessingLevels{1, 1, 1, 1, 1};
    void CreateMemento(const SectionParkEntrance& s);
    // The per-stand levels come back as five entries: missing ones are 1, extra ones dropped.
    void RestoreMemento(SectionParkEntrance& s) const;
};

struct SectionSnowLiftSaveData {
    bool IsBought = false;
    int StandsLevel = 1;
    int ProcessingLevel = 1;
    int LiftSpeedLevel = 1;
    int LiftSlotsLevel = 1;
    void CreateMemento(const SectionSnowLift& s);
    void RestoreMemento(SectionSnowLift& s) const;
};

struct SectionSlalomSaveData {
    bool IsBought = false;
    void CreateMemento(const SectionSlalom& s);
    void RestoreMemento(SectionSlalom& s) const;
};

struct SectionToiToiSaveData {
    bool IsBought = false;
    int ProcessingLevel = 1;
    int StandsLevel = 1;
    int QueueLevel = 1;
    void CreateMemento(const SectionToiToi& s);
    void RestoreMemento(SectionToiToi& s) const;
};

void to_json(nlohmann::ordered_json& j, const SectionUniversalSaveData& d);
void from_json(const nlohmann::ordered_json& j, SectionUniversalSaveData& d);
void to_json(nlohmann::ordered_json& j, const SectionParkEntranceSaveData& d);
void from_json(const nlohmann::ordered_json& j, SectionParkEntranceSaveData& d);
void to_json(nlohmann::ordered_json& j, const SectionSnowLiftSaveData& d);
void from_json(const nlohmann::ordered_json& j, SectionSnowLiftSaveData& d);
void to_json(nlohmann::ordered_json& j, const SectionSlalomSaveData& d);
void from_json(const nlohmann::ordered_json& j, SectionSlalomSaveData& d);
void to_json(nlohmann::ordered_json& j, const SectionToiToiSaveData& d);
void from_json(const nlohmann::ordered_json& j, SectionToiToiSaveData& d);

}  // namespace slopeside
