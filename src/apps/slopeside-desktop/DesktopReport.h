#pragma once
#include <filesystem>

namespace eng {
class Camera;
}

namespace slopeside::desktop {

class WorldDrawList;
class UiDraw;

// What the last frame showed, as JSON, for tests and bug reports: the screen size, the camera's
// view-projection, the visitors drawn (world position and colour), and every drawn button and
// text with its path and screen rectangle.
void WriteReport(const std::filesystem::path& file, const WorldDrawList& world, const UiDraw& ui, const eng::Camera* camera,
                 int width, int height);

}  // namespace slopeside::desktop
