/*
 * Delivers pointer events to buttons and finds interface objects by path. Reach walks from the
 * button up through its parents and names the first obstacle, and Check adds the button's own
 * refusal. The single-event methods test reachability and then call the matching Button handler,
 * and Tap chains them into one whole press. FindByPath and PathOf translate between objects and
 * slash-separated names, both starting at an outermost canvas.
 */
#include "engine/ui/UiInput.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace eng {

const char* PointerBlockName(PointerBlock b) {
    switch (b) {
        case PointerBlock::None: return "none";
        case PointerBlock::Inactive: return "inactive";
        case PointerBlock::CanvasHidden: return "view hidden";
        case PointerBlock::InputOff: return "view not taking input";
        case PointerBlock::GroupNotBlocking: return "canvas group not blocking";
        case PointerBlock::NotInteractable: return "not interactable";
    }
    return "?";
}

// The nearest obstacle wins: each object is tested before its parent, and its canvas before its
// group. A disabled canvas blocks, whereas a disabled group is ignored.
PointerBlock UiInput::Reach(const Button& button) {
    const SceneObject& o = button.gameObject();
    if (!o.activeInHierarchy() || !button.enabled()) return PointerBlock::Inactive;
    for (const SceneObject* p = &o; p; p = p->parent()) {
        if (const Canvas* c = p->GetComponent<Canvas>()) {
            if (!c->enabled()) return PointerBlock::CanvasHidden;
            if (!c->inputEnabled) return PointerBlock::InputOff;
        }
        if (const CanvasGroup* g = p->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts)
            return PointerBlock::GroupNotBlocking;
    }
    return PointerBlock::None;
}

PointerBlock UiInput::Check(const Button& button) {
    const PointerBlock b = Reach(button);
    if (b != PointerBlock::None) return b;
    return button.IsInteractable() ? PointerBlock::None : PointerBlock::NotInteractable;
}

bool UiInput::PointerEnter(Button& b) {
    if (Reach(b) != PointerBlock::None) return false;
    b.OnPointerEnter();
    return true;
}
bool UiInput::PointerExit(Button& b) {
    // Leaving is delivered even when the button just became unreachable: a held button must
    // learn that the pointer is gone.
    if (!b.gameObject().activeInHierarchy()) return false;
    b.OnPointerExit();
    return true;
}
bool UiInput::PointerDown(Button& b) {
    if (Reach(b) != PointerBlock::None) return false;
    b.OnPointerDown();
    return true;
}
bool UiInput::PointerUp(Button& b) {
    if (!b.gameObject().activeInHierarchy()) return false;
    b.OnPointerUp();
    return true;
}
bool UiInput::PointerClick(Button& b) {
    if (Reach(b) != PointerBlock::None) return false;
    b.OnPointerClick();
    return true;
}

// A button that is reachable but refuses still gets all the events, as it would from a real
// pointer, and its handlers decide what to do. Each step tests again, so a handler that hides the
// view stops a later click. The result was read before the first event: a click that locks its own
// button still returns None.
PointerBlock UiInput::Tap(Button& b) {
    const PointerBlock block = Check(b);
    if (block != PointerBlock::None && block != PointerBlock::NotInteractable) return block;
    PointerEnter(b);
    PointerDown(b);
    PointerUp(b);
    PointerClick(b);
    PointerExit(b);
    return block;
}

std::vector<Canvas*> UiInput::RootCanvases(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.FindAll<Canvas>(true)) {
        bool nested = false;
        for (const SceneObject* p = c->gameObject().parent(); p && !nested; p = p->parent())
            nested = p->GetComponent<Canvas>() != nullptr;
        if (!nested) out.push_back(c);
    }
    return out;
}

// For "TopView/StatsButton" the first pass takes "TopView" among the root canvases, and the second
// searches below it for "StatsButton". The first match is final: if a later segment fails, no
// other object with the earlier name is tried.
SceneObject* UiInput::FindByPath(const World& world, std::string_view path) {
    size_t start = 0;
    SceneObject* at = nullptr;
    // With <= a trailing slash leads to one more pass, whose empty segment returns nullptr; an
    // empty path ends the same way.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string segment(path.substr(start, end - start));
        if (segment.empty()) return nullptr;
        if (!at) {
            for (Canvas* c : RootCanvases(world))
                if (c->gameObject().name() == segment) {
                    at = &c->gameObject();
                    break;
                }
        } else {
            at = at->FindDescendant(segment);
        }
        if (!at) return nullptr;
        if (end == path.size()) break;
        start = end + 1;
    }
    return at;
}

// Climbs to the outermost canvas, keeping nested canvases as ordinary segments. An object with no
// canvas above it gets the path from its topmost parent, which FindByPath does not resolve.
std::string UiInput::PathOf(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* p = &object; p; p = p->parent()) {
        chain.push_back(p);
        if (p->GetComponent<Canvas>()) {
            bool outer = false;
            for (const SceneObject* q = p->parent(); q && !outer; q = q->parent()) outer = q->GetComponent<Canvas>() != nullptr;
            if (!outer) break;
        }
    }
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name();
    }
    return out;
}

}  // namespace eng
