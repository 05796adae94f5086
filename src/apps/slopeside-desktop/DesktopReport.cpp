/*
 * Writes a snapshot of one drawn frame as JSON. It computes no layout of its own: visitors come
 * from the world draw list, and rectangles from what UiDraw noted while drawing. UiDraw empties
 * those lists at the start of each Frame, so the report belongs after a Frame and before the next.
 * Texts appear only if recordTexts was on during that Frame.
 */
#include "DesktopReport.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

#include "UiDraw.h"
#include "WorldDrawList.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace slopeside::desktop {

void WriteReport(const std::filesystem::path& file, const WorldDrawList& world, const UiDraw& ui, const eng::Camera* camera,
                 int width, int height) {
    nlohmann::ordered_json j;
    j["width"] = width;
    j["height"] = height;
    if (camera) {
        // Without a camera the viewProjection key is absent. Otherwise its 16 numbers run column
        // by column, so the element at column 3, row 0 is at index 12.
        const eng::Mat4 vp = camera->ViewProjection();
        auto& m = j["viewProjection"] = nlohmann::ordered_json::array();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m.push_back(vp[c][r]);
    }
    auto& visitors = j["visitors"] = nlohmann::ordered_json::array();
    for (const auto& v : world.visitors)
        visitors.push_back({{"world", {v.world.x, v.world.y, v.world.z}}, {"color", {v.color.x, v.color.y, v.color.z}}});
    auto& buttons = j["buttons"] = nlohmann::ordered_json::array();
    // A button whose reference no longer resolves is left out, since its path could not be built.
    for (const auto& b : ui.drawnButtons())
        if (const eng::Button* button = b.button.Get())
            buttons.push_back({{"path", eng::UiInput::PathOf(button->gameObject())},
                               {"rect", {b.min.x, b.min.y, b.max.x, b.max.y}}});
    auto& texts = j["texts"] = nlohmann::ordered_json::array();
    for (const auto& t : ui.drawnTexts())
        if (const eng::Text* text = t.text.Get())
            texts.push_back({{"path", eng::UiInput::PathOf(text->gameObject())},
                             {"text", t.value},
                             {"rect", {t.min.x, t.min.y, t.max.x, t.max.y}}});
    std::ofstream out(file);
    out << j.dump(1) << "\n";
    // Tested after the write, so a file that did not open and a failed write are both reported;
    // the caller gets no result.
    if (!out) std::cerr << "slopeside-desktop: cannot write " << file << "\n";
}

}  // namespace slopeside::desktop
