#pragma once
#include <filesystem>
#include <memory>

#include "engine/content/Content.h"

namespace slopeside {

// Reads a content folder (eng::Content::Load) and checks that the game can be played from it;
// throws eng::ContentError ("file: /json/pointer: what is wrong").
std::shared_ptr<eng::Content> LoadGameContent(const std::filesystem::path& dir);

// What the game needs beyond well-formed content: the launch's scenes in the build list and
// not loading each other in a loop, a resort list with a level scene per resort, client
// templates and a positive client speed, prices, costs and profits that are not negative,
// multipliers within [0, 1000], speeds above 0, and upgrade curves with finite costs up to
// their maximum level.
void CheckGameContent(const eng::Content& content);

}  // namespace slopeside
