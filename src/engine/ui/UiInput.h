#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Button;
class Canvas;
class SceneObject;
class World;

// Why a pointer event did not reach a button.
enum class PointerBlock {
    None = 0,
    Inactive,          // the object (or an ancestor) is inactive
    CanvasHidden,      // its canvas (or an enclosing one) is off: the view is not visible
    InputOff,          // its canvas's input receiver is off (the view is hiding)
    GroupNotBlocking,  // a canvas group above it lets pointer events through
    NotInteractable,   // reached, but the button, a group above it or its lock refuses
};
const char* PointerBlockName(PointerBlock b);

// Pointer events on interface buttons, with the checks a real pointer has: the window sends
// them from the mouse after its hit test, the script driver after finding a button by path.
class UiInput {
public:
    // Whether pointer events reach the button at all (it may still refuse to act).
    static PointerBlock Reach(const Button& button);
    // Reach, then the button's own interactable state.
    static PointerBlock Check(const Button& button);

    // Each delivers one event when the button is reachable; false otherwise.
    static bool PointerEnter(Button& button);
    static bool PointerExit(Button& button);
    static bool PointerDown(Button& button);
    static bool PointerUp(Button& button);
    static bool PointerClick(Button& button);
    // A whole tap: enter, down, up, click, exit. Returns why it did nothing (None: clicked).
    static PointerBlock Tap(Button& button);

    // The object at `path` ("TopView/StatsButton"): the first segment names a canvas root object
    // (a view), each next one an object below the previous (at any depth, first in hierarchy
    // order). nullptr when any segment matches nothing.
    static SceneObject* FindByPath(const World& world, std::string_view path);
    // The path of an object as FindByPath takes it (its root canvas's name, then the names of
    // the objects down to it).
    static std::string PathOf(const SceneObject& object);
    // Every root canvas (a canvas with no canvas above it) of the loaded scenes, inactive ones
    // included, in hierarchy order.
    static std::vector<Canvas*> RootCanvases(const World& world);
};

}  // namespace eng
