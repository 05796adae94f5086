#include "game/economy/SectionSaveData.h"

#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"

namespace slopeside {

void SectionUniversalSaveData::CreateMemento(const SectionUniversal& s) {
    IsBought = s.IsBought;
    ProfitLevel = s.ProfitLevel;
    StandsLevel = s.StandsLevel;
    ProcessingLevel = s.ProcessingLevel;
}

void SectionUniversalSaveData::RestoreMemento(SectionUniversal& s) const {
    s.IsBought = IsBought;
    s.ProfitLevel = ProfitLevel;
    s.StandsLevel = StandsLevel;
    s.ProcessingLevel = ProcessingLevel;
}

void SectionParkEntranceSaveData::CreateMemento(const SectionParkEntrance& s) {
    ProfitLevel = s.ProfitLevel;
    StandsLevel = s.StandsLevel;
    ProcessingLevels = s.ProcessingLevels;
}

void SectionParkEntranceSaveData::RestoreMemento(SectionParkEntrance& s) const {
    s.ProfitLevel = ProfitLevel;
    s.StandsLevel = StandsLevel;
    s.ProcessingLevels = ProcessingLevels;
    s.ProcessingLevels.resize(ISeparateProgressableSection::MaxStands, 1);
}

void SectionSnowLiftSaveData::CreateMemento(const SectionSnowLift& s) {
    IsBought = s.IsBought;
    StandsLevel = s.StandsLevel;
    ProcessingLevel = s.ProcessingLevel;
    LiftSpeedLevel = s.LiftSpeedLevel;
    LiftSlotsLevel = s.LiftSlotsLevel;
}

void SectionSnowLiftSaveData::RestoreMemento(SectionSnowLift& s) const {
    s.IsBought = IsBought;
    s.StandsLevel = StandsLevel;
    s.ProcessingLevel = ProcessingLevel;
    s.LiftSpeedLevel = LiftSpeedLevel;
    s.LiftSlotsLevel = LiftSlotsLevel;
}

void SectionSlalomSaveData::CreateMemento(const SectionSlalom& s) { IsBought = s.IsBought; }
void SectionSlalomSaveData::RestoreMemento(SectionSlalom& s) const { s.IsBought = IsBought; }

void SectionToiToiSaveData::CreateMemento(const SectionToiToi& s) {
    IsBought = s.IsBought;
    ProcessingLevel = s.ProcessingLevel;
    StandsLevel = s.StandsLevel;
    QueueLevel = s.QueueLevel;
}

void SectionToiToiSaveData::RestoreMemento(SectionToiToi& s) const {
    s.IsBought = IsBought;
    s.ProcessingLevel = ProcessingLevel;
    s.StandsLevel = StandsLevel;
    s.QueueLevel = QueueLevel;
}

void to_json(nlohmann::ordered_json& j, const SectionUniversalSaveData& d) {
    j = nlohmann::ordered_json{{"IsBought", d.IsBought},
                               {"ProfitLevel", d.ProfitLevel},
                               {"StandsLevel", d.StandsLevel},
                               {"ProcessingLevel", d.ProcessingLevel}};
}
void from_json(const nlohmann::ordered_json& j, SectionUniversalSaveData& d) {
    SectionUniversalSaveData out;
    out.IsBought = j.value("IsBought", out.IsBought);
    out.ProfitLevel = j.value("ProfitLevel", out.ProfitLevel);
    out.StandsLevel = j.value("StandsLevel", out.StandsLevel);
    out.ProcessingLevel = j.value("ProcessingLevel", out.ProcessingLevel);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionParkEntranceSaveData& d) {
    j = nlohmann::ordered_json{
        {"ProfitLevel", d.ProfitLevel}, {"StandsLevel", d.StandsLevel}, {"ProcessingLevels", d.ProcessingLevels}};
}
void from_json(const nlohmann::ordered_json& j, SectionParkEntranceSaveData& d) {
    SectionParkEntranceSaveData out;
    out.ProfitLevel = j.value("ProfitLevel", out.ProfitLevel);
    out.StandsLevel = j.value("StandsLevel", out.StandsLevel);
    out.ProcessingLevels = j.value("ProcessingLevels", out.ProcessingLevels);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionSnowLiftSaveData& d) {
    j = nlohmann::ordered_json{{"IsBought", d.IsBought},
                               {"StandsLevel", d.StandsLevel},
                               {"ProcessingLevel", d.ProcessingLevel},
                               {"LiftSpeedLevel", d.LiftSpeedLevel},
                               {"LiftSlotsLevel", d.LiftSlotsLevel}};
}
void from_json(const nlohmann::ordered_json& j, SectionSnowLiftSaveData& d) {
    SectionSnowLiftSaveData out;
    out.IsBought = j.value("IsBought", out.IsBought);
    out.StandsLevel = j.value("StandsLevel", out.StandsLevel);
    out.ProcessingLevel = j.value("ProcessingLevel", out.ProcessingLevel);
    out.LiftSpeedLevel = j.value("LiftSpeedLevel", out.LiftSpeedLevel);
    out.LiftSlotsLevel = j.value("LiftSlotsLevel", out.LiftSlotsLevel);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionSlalomSaveData& d) { j = nlohmann::ordered_json{{"IsBought", d.IsBought}}; }
void from_json(const nlohmann::ordered_json& j, SectionSlalomSaveData& d) {
    SectionSlalomSaveData out;
    out.IsBought = j.value("IsBought", out.IsBought);
    d = out;
}

void to_json(nlohmann::ordered_json& j, const SectionToiToiSaveData& d) {
    j = nlohmann::ordered_json{{"IsBought", d.IsBought},
                               {"ProcessingLevel", d.ProcessingLevel},
                               {"StandsLevel", d.StandsLevel},
                               {"QueueLevel", d.QueueLevel}};
}
void from_json(const nlohmann::ordered_json& j, SectionToiToiSaveData& d) {
    SectionToiToiSaveData out;
    out.IsBought = j.value("IsBought", out.IsBought);
    out.ProcessingLevel = j.value("ProcessingLevel", out.ProcessingLevel);
    out.StandsLevel = j.value("StandsLevel", out.StandsLevel);
    out.QueueLevel = j.value("QueueLevel", out.QueueLevel);
    d = out;
}

}  // namespace slopeside
