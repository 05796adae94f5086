#pragma once
#include <array>
#include <utility>

#include "engine/content/JsonReader.h"

namespace slopeside {

// Kinds of section, with their fixed values (3 is unused). None stands for every section in
// the earnings query.
enum class SectionType {
    None = 0,
    ParkEntrance = 1,
    Automat = 2,
    DefaultSnowLift = 4,
    ToiToi = 5,
    Shop = 6,
    SkiRental = 7,
    Bar = 8,
    Massages = 9,
    Jacuzzi = 10,
    SkiSchool = 11,
    Restaurant = 12,
    Slalom = 13,
    ObservationTower = 14,
};

// The floors of a resort: lifts go up, slopes come down.
enum class FloorType { Zero = 0, One = 1 };

// The member's name ("ParkEntrance"), as analytics and logs show it.
const char* SectionTypeName(SectionType type);

}  // namespace slopeside

template <>
struct eng::EnumNames<slopeside::SectionType> {
    static constexpr bool defined = true;
    using T = slopeside::SectionType;
    static constexpr std::array<std::pair<const char*, T>, 14> values{{
        {"None", T::None},
        {"ParkEntrance", T::ParkEntrance},
        {"Automat", T::Automat},
        {"DefaultSnowLift", T::DefaultSnowLift},
        {"ToiToi", T::ToiToi},
        {"Shop", T::Shop},
        {"SkiRental", T::SkiRental},
        {"Bar", T::Bar},
        {"Massages", T::Massages},
        {"Jacuzzi", T::Jacuzzi},
        {"SkiSchool", T::SkiSchool},
        {"Restaurant", T::Restaurant},
        {"Slalom", T::Slalom},
        {"ObservationTower", T::ObservationTower},
    }};
};

template <>
struct eng::EnumNames<slopeside::FloorType> {
    static constexpr bool defined = true;
    static constexpr std::array<std::pair<const char*, slopeside::FloorType>, 2> values{{
        {"Zero", slopeside::FloorType::Zero},
        {"One", slopeside::FloorType::One},
    }};
};
