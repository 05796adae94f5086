#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/Camera.h"
#include "engine/math/Math.h"

namespace eng {
class World;
class Renderer;
}

namespace slopeside::desktop {

// The shapes the window draws the world with, one instanced draw each.
enum class Shape : uint8_t { Box = 0, Cylinder = 1, Count = 2 };

// One shape: its model matrix (column-major) and colour, as the instance buffer holds it.
struct ShapeInstance {
    eng::Mat4 model;
    eng::Vec4 color;
};
struct LineVertex {
    eng::Vec3 position;
    eng::Vec4 color;
};
struct PointVertex {
    eng::Vec3 position;
    eng::Vec4 color;
};
// A service point at work: a bar over it, filled by its progress.
struct ProgressMark {
    eng::Vec3 world;
    float fill;
};

// The colours of the world: models by their mesh name, visitors by their own id.
struct Palette {
    static eng::Vec4 OfMesh(const std::string& mesh);
    // The jacket colour of the visitor whose root object has this id.
    static eng::Vec4 OfVisitor(uint32_t index, uint32_t generation);
    static const eng::Vec4 sky;
    static const eng::Vec4 snow;
};

// What one frame shows of the world, read from the scene and never changing it: the ground
// and floors from the walkable geometry, every shown renderer as a shaded shape of its bounds
// (visitors in their colours), cables, trails and roads as lines, playing particle effects as
// points and the working service points' progress. Built every frame into buffers that keep
// their capacity, so a steady state allocates nothing.
class WorldDrawList {
public:
    void Build(const eng::World& world, const eng::Camera* camera, double time);

    std::vector<ShapeInstance> shapes[static_cast<int>(Shape::Count)];
    std::vector<LineVertex> lines;
    std::vector<PointVertex> points;
    std::vector<ProgressMark> progress;
    // Visitors drawn this frame (their body's centre and colour), for tests of the picture.
    struct Visitor {
        eng::Vec3 world;
        eng::Vec4 color;
    };
    std::vector<Visitor> visitors;
    eng::Mat4 viewProjection{1.0f};
    bool worldShown = false;

    size_t instanceCount() const;

private:
    struct MeshLook {
        Shape shape;
        eng::Vec4 color;
        bool visitor;
    };
    const MeshLook& LookOf(const std::string& mesh);
    void AddRenderer(const eng::Renderer& r);
    void AddPaths(const eng::World& world);
    void AddLine(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec4& c);

    std::unordered_map<std::string, MeshLook> looks_;
    std::vector<std::pair<uint32_t, eng::Vec4>> clothes_;  // by object slot: generation, colour
    double time_ = 0.0;
};

}  // namespace slopeside::desktop
