/*
 * Redraws the scene's canvases with Dear ImGui each frame and turns what the mouse does into
 * button events. Frame gathers the shown root canvases, sorts them and hands each to DrawCanvas,
 * which places a window and lets DrawObject walk the objects inside. Pointer events are only
 * queued during that walk; DeliverPointerEvents sends them afterwards, so handlers that change the
 * scene do not run while it is being traversed. Bars and columns stack through running offsets
 * that Frame resets, which makes the drawing order matter.
 */
#include "UiDraw.h"

#include <algorithm>
#include <cstdio>

#include "engine/anim/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/ui/UIWorldTexts.h"

namespace slopeside::desktop {

namespace {

// A canvas below another one is reached by DrawObject from its ancestor, so treating it as a root
// would draw it twice.
bool IsRoot(const eng::Canvas& c) {
    for (const eng::SceneObject* p = c.gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<eng::Canvas>()) return false;
    return true;
}

ImVec4 ToIm(const eng::Vec4& c, float alpha) { return ImVec4(c.x, c.y, c.z, c.w * alpha); }

}  // namespace

// Returns a reference to the shared plain_ buffer, which the next call overwrites; use or copy the
// result before then. For example, "5<sprite=0><br>up" gives "5$", a line break and "up".
const std::string& UiDraw::Plain(const std::string& rich) {
    // Rich text to what the font draws: tags dropped, inline icons as signs, <br> as a new line.
    plain_.clear();
    for (size_t i = 0; i < rich.size(); ++i) {
        if (rich[i] != '<') {
            plain_ += rich[i];
            continue;
        }
        const size_t end = rich.find('>', i);
        // A "<" that is never closed is not a tag, so the rest of the text is kept as it stands.
        if (end == std::string::npos) {
            plain_.append(rich, i, std::string::npos);
            break;
        }
        const std::string_view tag(rich.data() + i + 1, end - i - 1);
        if (tag == "br") plain_ += '\n';
        else if (tag == "sprite=0") plain_ += "$";
        else if (tag == "sprite=1") plain_ += "\xE2\x99\xA6";  // a diamond
        else if (tag.rfind("sprite=", 0) == 0) plain_ += "\xE2\x80\xA2";
        // Moves to the ">", and the loop's increment then steps past it.
        i = end;
    }
    return plain_;
}

// Collects the texts of a subtree, parents before children, and joins them with two spaces. It
// appends to out, so the caller clears it first.
void UiDraw::LabelOf(const eng::SceneObject& o, std::string& out) {
    if (!o.activeInHierarchy()) return;
    if (const auto* t = o.GetComponent<eng::Text>(); t && t->enabled()) {
        const std::string& p = Plain(t->value());
        if (!p.empty()) {
            if (!out.empty()) out += "  ";
            out += p;
        }
    }
    for (const auto& c : o.children()) LabelOf(*c, out);
}

void UiDraw::DrawText(eng::Text& t, float alpha) {
    const std::string& p = Plain(t.value());
    if (p.empty()) return;
    // The scale belongs to the ImGui window, so it is set back to 1 below or the widgets that
    // follow would inherit it.
    ImGui::SetWindowFontScale(t.fontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, ToIm(t.color, alpha));
    ImGui::TextUnformatted(p.c_str(), p.c_str() + p.size());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    if (recordTexts) texts_.push_back({eng::Ref<eng::Text>(&t), p, ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
}

void UiDraw::DrawButton(eng::Button& b, float alpha, bool interactable) {
    // The button is one ImGui widget, so the texts beneath it are folded into its label instead of
    // being drawn one by one.
    label_.clear();
    if (b.locked) label_ = "\xF0\x9F\x94\x92 ";  // replaced by the font's fallback when missing
    for (const auto& c : b.gameObject().children()) LabelOf(*c, label_);
    if (const auto* toggle = dynamic_cast<const eng::Toggle*>(&b)) label_ = (toggle->isOn ? "[x] " : "[ ] ") + label_;
    // A button without any text shows its object's name, so it can still be seen and clicked.
    if (label_.empty()) label_ = b.gameObject().name();
    const bool usable = interactable && b.IsInteractable();
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha * (usable ? 1.0f : 0.5f));
    ImGui::BeginDisabled(!usable);
    // ImGui does not show what follows "##" but uses it for the widget's identity, which keeps two
    // buttons with the same label apart.
    char id[32];
    std::snprintf(id, sizeof id, "##b%u", b.Id().index);
    label_ += id;
    const bool clicked = ImGui::Button(label_.c_str());
    // Disabled buttons still count as hovered, so they get Enter and Exit too.
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    const bool pressed = ImGui::IsItemActivated();
    const bool released = ImGui::IsItemDeactivated();
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    drawn_.push_back({eng::Ref<eng::Button>(&b), ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    const eng::Ref<eng::Button> ref(&b);
    // Moving from one button to another queues Exit for the old one before Enter for the new one.
    // While the pointer rests on the same button nothing is queued.
    if (hovered) {
        hoveredSeen_ = true;
        if (hovered_ != ref) {
            if (hovered_) pending_.push_back({hovered_, Event::Exit});
            hovered_ = ref;
            pending_.push_back({ref, Event::Enter});
        }
    }
    // ImGui reports a click when the mouse is released over the button, in the same frame as the
    // release, so this order delivers Up before Click.
    if (pressed) pending_.push_back({ref, Event::Down});
    if (released) pending_.push_back({ref, Event::Up});
    if (clicked) pending_.push_back({ref, Event::Click});
}

// Opacity and interactivity pass down the recursion: a group at 0.5 inside another at 0.5 draws at
// 0.25, and one group that is not interactable disables everything below it. A button or progress
// bar ends the descent, so its children are not drawn separately.
void UiDraw::DrawObject(eng::SceneObject& o, float alpha, bool interactable) {
    if (!o.activeInHierarchy()) return;
    if (const auto* g = o.GetComponent<eng::CanvasGroup>(); g && g->enabled()) {
        alpha *= g->alpha;
        interactable = interactable && g->interactable;
    }
    // An invisible subtree is skipped entirely, so its buttons cannot be hovered or clicked and do
    // not appear in the drawn list.
    if (alpha <= 0.001f) return;
    if (auto* b = o.GetComponent<eng::Button>(); b && b->enabled()) {
        DrawButton(*b, alpha, interactable);
        return;
    }
    if (auto* bar = o.GetComponent<eng::ProgressBar>(); bar && bar->enabled()) {
        const eng::Text* current = bar->currentValueText.Get();
        // Points into the buffer that Plain reuses, so no other call to Plain may come before the
        // bar is drawn.
        const std::string* overlay = current && current->gameObject().activeInHierarchy() ? &Plain(current->value()) : nullptr;
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
        // An empty string is passed when there is no text, because ImGui prints a percentage of
        // its own for a null overlay.
        ImGui::ProgressBar(bar->currentNormalizedValue, ImVec2(ImGui::GetFontSize() * 12.0f, 0.0f),
                           overlay && !overlay->empty() ? overlay->c_str() : "");
        ImGui::PopStyleVar();
        return;
    }
    if (auto* t = o.GetComponent<eng::Text>(); t && t->enabled()) DrawText(*t, alpha);
    const auto* layout = o.GetComponent<eng::UiLayout>();
    const eng::LayoutKind kind = layout ? layout->kind : eng::LayoutKind::Column;
    if (kind == eng::LayoutKind::Group) {
        ImGui::BeginGroup();
        ImGui::Dummy(ImVec2(0, ImGui::GetStyle().ItemSpacing.y * 0.5f));
    }
    bool first = true;
    for (const auto& c : o.children()) {
        if (!c->activeInHierarchy()) continue;
        // Only active children clear the first flag, so a hidden first child does not push the
        // next one onto the line of whatever came before the row.
        if (kind == eng::LayoutKind::Row && !first) ImGui::SameLine();
        first = false;
        DrawObject(*c, alpha, interactable);
    }
    if (kind == eng::LayoutKind::Group) {
        ImGui::EndGroup();
        // The frame can only be drawn now: the group's extent is known once EndGroup has made it
        // the last item.
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const float pad = ImGui::GetStyle().FramePadding.x;
        ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - pad, a.y - pad), ImVec2(b.x + pad, b.y + pad),
                                            ImGui::GetColorU32(ImGuiCol_Border), ImGui::GetStyle().FrameRounding);
    }
}

// Chooses position, size limits and flags by placement, draws the tree in one window, then adds
// the window's size to the offset for that placement. Two top bars of heights 40 and 30 sit at 0
// and 40, and the columns then start at 70.
void UiDraw::DrawCanvas(eng::Canvas& canvas, const eng::Camera* camera, int index) {
    const ImGuiIO& io = ImGui::GetIO();
    const float w = io.DisplaySize.x, h = io.DisplaySize.y;
    const float column = std::min(w * 0.2f, ImGui::GetFontSize() * 11.0f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollbar;
    float alpha = 1.0f;
    eng::SceneObject& o = canvas.gameObject();
    const bool world = canvas.placement == eng::Placement::World;
    switch (canvas.placement) {
        case eng::Placement::TopBar:
            ImGui::SetNextWindowPos(ImVec2(0, top_));
            ImGui::SetNextWindowSize(ImVec2(w, 0));
            flags |= ImGuiWindowFlags_AlwaysAutoResize;
            ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, h));
            break;
        case eng::Placement::BottomBar:
            // The pivot (0, 1) puts the window's lower left corner at this point, so further
            // bottom bars stack upwards.
            ImGui::SetNextWindowPos(ImVec2(0, h - bottom_), 0, ImVec2(0, 1));
            ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, h));
            flags |= ImGuiWindowFlags_AlwaysAutoResize;
            break;
        case eng::Placement::LeftColumn:
            ImGui::SetNextWindowPos(ImVec2(0, top_ + leftY_));
            flags |= ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground;
            break;
        case eng::Placement::RightColumn:
            ImGui::SetNextWindowPos(ImVec2(w, top_ + rightY_), 0, ImVec2(1, 0));
            ImGui::SetNextWindowSizeConstraints(ImVec2(column, 0), ImVec2(w * 0.5f, h));
            flags |= ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground;
            break;
        case eng::Placement::CentredPanel:
            ImGui::SetNextWindowPos(ImVec2(w * 0.5f, h * 0.5f), 0, ImVec2(0.5f, 0.5f));
            ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(w * 0.9f, ImGui::GetFontSize() * 24.0f), 0),
                                                ImVec2(w * 0.9f, h * 0.85f));
            flags |= ImGuiWindowFlags_AlwaysAutoResize;
            break;
        case eng::Placement::FullScreen:
            // Overlays (flying coins) show only their widgets; a full-screen view paints its own.
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(w, h));
            flags |= ImGuiWindowFlags_NoBackground;
            break;
        case eng::Placement::World: {
            if (!camera) return;
            eng::Vec3 at = canvas.WorldPosition();
            float scale = 1.0f;
            if (const auto* wt = o.GetComponent<UIWorldText>()) {
                alpha *= wt->color.w;
                scale = wt->scale;
                at.y += wt->anchoredY * 0.01f;  // canvas units over the world: a hundredth of a metre each
            }
            const eng::Vec3 s = camera->WorldToScreenPoint(at);
            // Skips points behind the camera and those more than 50 pixels off the screen. The
            // margin is there because the window spreads out from its point and may still be
            // partly visible.
            if (s.z <= 0.0f || s.x < -50.0f || s.y < -50.0f || s.x > w + 50.0f || s.y > h + 50.0f) return;
            ImGui::SetNextWindowPos(ImVec2(s.x, s.y), 0, ImVec2(0.5f, 1.0f));
            ImGui::SetNextWindowBgAlpha(0.0f);
            flags |= ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground;
            ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(w, h));
            (void)scale;
            break;
        }
    }
    // A canvas without its input receiver lets the mouse through to what is behind it.
    if (!canvas.inputEnabled) flags |= ImGuiWindowFlags_NoInputs;
    char name[48];
    std::snprintf(name, sizeof name, "##canvas%u_%d", canvas.Id().index, index);
    if (world) ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::Begin(name, nullptr, flags);
    DrawObject(o, alpha, canvas.inputEnabled);
    // Must be read before End, while this window is still the current one.
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::End();
    if (world) ImGui::PopStyleVar();
    switch (canvas.placement) {
        case eng::Placement::TopBar: top_ += size.y; break;
        case eng::Placement::BottomBar: bottom_ += size.y; break;
        case eng::Placement::LeftColumn: leftY_ += size.y; break;
        case eng::Placement::RightColumn: rightY_ += size.y; break;
        default: break;
    }
}

// Must run inside an ImGui frame. The lists and offsets start afresh here, but pending_ is left
// alone: it is emptied only by DeliverPointerEvents, so undelivered events add up.
void UiDraw::Frame(eng::World& world, const eng::Camera* camera, const WorldDrawList& list) {
    drawn_.clear();
    texts_.clear();
    hoveredSeen_ = false;
    top_ = bottom_ = leftY_ = rightY_ = 0.0f;

    // Working service points: a small bar over each.
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    if (camera && list.worldShown) {
        const float bw = ImGui::GetFontSize() * 2.0f, bh = ImGui::GetFontSize() * 0.3f;
        for (const ProgressMark& m : list.progress) {
            const eng::Vec3 s = camera->WorldToScreenPoint(m.world);
            if (s.z <= 0.0f) continue;
            const ImVec2 a(s.x - bw * 0.5f, s.y), b(s.x + bw * 0.5f, s.y + bh);
            bg->AddRectFilled(a, b, IM_COL32(30, 30, 40, 200), 2.0f);
            // The fill grows from the left edge: at a width of 40, a fill of 0.25 covers 10
            // pixels.
            bg->AddRectFilled(a, ImVec2(a.x + bw * m.fill, b.y), IM_COL32(90, 200, 90, 255), 2.0f);
        }
    }

    roots_.clear();
    for (eng::Component* c : world.ComponentsOfExactType<eng::Canvas>()) {
        auto* canvas = static_cast<eng::Canvas*>(c);
        if (canvas->IsShown() && IsRoot(*canvas)) roots_.push_back(canvas);
    }
    // Bars and columns first (in their order), world canvases under the panels, panels on top.
    auto rank = [](eng::Placement p) {
        // Top bars must rank before the columns, which start below the height the bars have added
        // up.
        switch (p) {
            case eng::Placement::World: return 0;
            case eng::Placement::TopBar: return 1;
            case eng::Placement::BottomBar: return 2;
            case eng::Placement::LeftColumn: return 3;
            case eng::Placement::RightColumn: return 4;
            case eng::Placement::CentredPanel: return 5;
            case eng::Placement::FullScreen: return 6;
        }
        return 0;
    };
    // (std::sort with a full key: stable_sort would take a buffer from the heap every frame.)
    std::sort(roots_.begin(), roots_.end(), [&](const eng::Canvas* a, const eng::Canvas* b) {
        if (rank(a->placement) != rank(b->placement)) return rank(a->placement) < rank(b->placement);
        if (a->order != b->order) return a->order < b->order;
        // The index settles ties, so canvases of equal placement and order do not swap places
        // between frames.
        return a->Id().index < b->Id().index;
    });
    int index = 0;
    for (eng::Canvas* c : roots_) DrawCanvas(*c, camera, index++);
    // No button was under the pointer this frame, either because it moved away or because the
    // button was not drawn. The last one still gets its Exit, so each Enter is matched.
    if (!hoveredSeen_ && hovered_) {
        pending_.push_back({hovered_, Event::Exit});
        hovered_ = nullptr;
    }
}

void UiDraw::DeliverPointerEvents() {
    for (const Pending& p : pending_) {
        eng::Button* b = p.button.Get();
        // An earlier handler in this loop may have destroyed the button, so the reference is
        // resolved again for each event.
        if (!b) continue;
        switch (p.event) {
            case Event::Enter: eng::UiInput::PointerEnter(*b); break;
            case Event::Exit: eng::UiInput::PointerExit(*b); break;
            case Event::Down: eng::UiInput::PointerDown(*b); break;
            case Event::Up: eng::UiInput::PointerUp(*b); break;
            case Event::Click: eng::UiInput::PointerClick(*b); break;
        }
    }
    pending_.clear();
}

}  // namespace slopeside::desktop
