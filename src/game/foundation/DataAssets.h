#pragma once
#include <string>
#include <vector>

#include "engine/content/DataAsset.h"

namespace slopeside {

// A data asset found again in save records through its stable text Guid.
class GuidDataAsset : public eng::DataAsset {
public:
    std::string Guid;
    template <class V> void Reflect(V& v) { v("guid", Guid); }
};

// An asset holding one text (scene names are given to components this way).
class StringVariableData : public eng::DataAsset {
public:
    std::string value;
    template <class V> void Reflect(V& v) { v("value", value); }
};

}  // namespace slopeside
