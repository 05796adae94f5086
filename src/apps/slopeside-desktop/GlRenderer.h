#pragma once
#include <cstdint>
#include <vector>

#include "WorldDrawList.h"

namespace slopeside::desktop {

// Draws a WorldDrawList with OpenGL 3.3 core: one instanced draw per shape kind, the lines and
// the points in one draw each. Needs a current context for its whole life.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool ok() const { return ok_; }
    void Draw(const WorldDrawList& list, int width, int height, float pointScale);
    // The frame's pixels, top row first, RGBA.
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
    int drawCalls() const { return drawCalls_; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, instances = 0;
        int vertexCount = 0;
        size_t capacity = 0;
    };
    void BuildMesh(Mesh& m, const std::vector<float>& vertices);
    unsigned shapeProgram_ = 0, lineProgram_ = 0;
    int shapeViewProj_ = -1, lineViewProj_ = -1, linePointSize_ = -1;
    Mesh meshes_[static_cast<int>(Shape::Count)];
    unsigned lineVao_ = 0, lineVbo_ = 0;
    size_t lineCapacity_ = 0;
    bool ok_ = false;
    int drawCalls_ = 0;
};

}  // namespace slopeside::desktop
