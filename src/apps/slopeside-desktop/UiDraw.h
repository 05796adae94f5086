#pragma once
#include <string>
#include <vector>

#include <imgui.h>

#include "WorldDrawList.h"
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"

namespace eng {
class Button;
class Canvas;
class SceneObject;
class Text;
class World;
}

namespace slopeside::desktop {

// Draws the interface model with Dear ImGui, between ImGui::NewFrame and ImGui::Render: each
// shown root canvas as a window at its placement (bars, columns, a centred panel, full screen,
// or over its world position), its widgets in child order (columns, rows, framed groups), with
// the model's texts, colours, alpha and interactable state. The mouse reaches buttons through
// ImGui's hit test; the pointer events it finds are delivered to the model (UiInput) in the next
// frame's input phase, so they act inside a game frame like every other input.
class UiDraw {
public:
    void Frame(eng::World& world, const eng::Camera* camera, const WorldDrawList& list);
    // Delivers the pointer events found by the last frame's hit test.
    void DeliverPointerEvents();

    // Where the last frame drew each button (screen pixels), for clicks by path and reports.
    struct DrawnButton {
        eng::Ref<eng::Button> button;
        ImVec2 min, max;
    };
    const std::vector<DrawnButton>& drawnButtons() const { return drawn_; }
    // With `recordTexts`, every drawn text is kept too (reports; off while playing).
    struct DrawnText {
        eng::Ref<eng::Text> text;
        std::string value;
        ImVec2 min, max;
    };
    bool recordTexts = false;
    const std::vector<DrawnText>& drawnTexts() const { return texts_; }

private:
    enum class Event { Enter, Exit, Down, Up, Click };
    struct Pending {
        eng::Ref<eng::Button> button;
        Event event;
    };
    void DrawCanvas(eng::Canvas& canvas, const eng::Camera* camera, int index);
    void DrawObject(eng::SceneObject& o, float alpha, bool interactable);
    void DrawButton(eng::Button& b, float alpha, bool interactable);
    void DrawText(eng::Text& t, float alpha);
    void LabelOf(const eng::SceneObject& o, std::string& out);
    const std::string& Plain(const std::string& rich);

    std::vector<eng::Canvas*> roots_;
    std::vector<DrawnButton> drawn_;
    std::vector<DrawnText> texts_;
    std::vector<Pending> pending_;
    eng::Ref<eng::Button> hovered_;
    bool hoveredSeen_ = false;
    std::string plain_, label_;
    float top_ = 0.0f, bottom_ = 0.0f;
    float leftY_ = 0.0f, rightY_ = 0.0f;
};

}  // namespace slopeside::desktop
