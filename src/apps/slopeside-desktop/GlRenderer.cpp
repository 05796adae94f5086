/*
 * Draws the world's shapes, lines and points from a prepared list, using two shader programs. The
 * constructor compiles the programs and builds one mesh per shape kind, each with a fixed vertex
 * buffer and a per-instance buffer that Draw refills. Lines and points share one program and one
 * buffer, lines first. If set-up fails, ok_ stays false and Draw does no more than clear the
 * screen. ReadPixels takes the result from the back buffer, so it belongs between Draw and the
 * buffer swap.
 */
#include "GlRenderer.h"

// Must come before the GL headers: glext.h declares its function prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace slopeside::desktop {
namespace {

// A mat4 attribute takes four locations, so aModel fills 2 to 5 and the colour starts at 6.
// BuildMesh has to use the same numbers.
const char* kShapeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = normalize(mat3(aModel) * aNormal);
    vColor = aColor;
    gl_Position = uViewProj * aModel * vec4(aPos, 1.0);
})";

// The light direction is fixed in world space. A surface facing away keeps 0.55 of its colour and
// one facing the light gets all of it; a flat top has a dot product of about 0.85 and so gets
// about 0.93.
const char* kShapeFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec3 light = normalize(vec3(0.35, 0.85, -0.4));
    float diffuse = max(dot(normalize(vNormal), light), 0.0);
    fragColor = vec4(vColor.rgb * (0.55 + 0.45 * diffuse), vColor.a);
})";

// The point size written here counts only while GL_PROGRAM_POINT_SIZE is enabled, which Draw does
// before the points. Line drawing ignores it.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform float uPointSize;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
    gl_PointSize = uPointSize;
})";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

// Returns the shader even when it did not compile, after printing the log. The failure then
// surfaces in Link, because a program with an uncompiled shader does not link.
unsigned Compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
    }
    return s;
}

// Returns 0 when linking fails, which the constructor tests. Shaders deleted while attached are
// only marked, and GL frees them once the program lets go of them.
unsigned Link(const char* vs, const char* fs) {
    const GLuint p = glCreateProgram();
    const GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

// Splits a quad into triangles 0-1-2 and 0-2-3 along the diagonal from corner 0 to corner 2. The
// corners must therefore go round the edge in order. Each call adds 6 vertices of 6 floats,
// position then normal.
void Face(std::vector<float>& v, const float (&c)[4][3], const float (&n)[3]) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) v.insert(v.end(), {c[i][0], c[i][1], c[i][2], n[0], n[1], n[2]});
}

// A unit cube centred on the origin.
std::vector<float> Cube() {
    std::vector<float> v;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            float n[3] = {0, 0, 0};
            n[axis] = static_cast<float>(sign);
            // The two axes that span the face, taken cyclically: for axis 1 they are 2 and 0. The
            // corner order is the same for both signs, so opposite faces wind in opposite senses,
            // which is harmless only while culling is off.
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            float c[4][3];
            const float us[4] = {-h, h, h, -h}, ws[4] = {-h, -h, h, h};
            for (int k = 0; k < 4; ++k) {
                c[k][axis] = sign * h;
                c[k][u] = us[k];
                c[k][w] = ws[k];
            }
            Face(v, c, n);
        }
    return v;
}

// A unit-high prism of twelve sides, radius 0.5, centred on the origin.
std::vector<float> Cylinder() {
    // Each of the 12 sides adds a quad and one triangle for each cap, 6 + 3 + 3 vertices, 144 in
    // all.
    std::vector<float> v;
    constexpr int kSides = 12;
    const float pi2 = 6.2831853f;
    for (int i = 0; i < kSides; ++i) {
        // The angle am is the middle of the side and gives its normal, so each side is shaded
        // flat. The first side spans 0 to 30 degrees and faces 15.
        const float a0 = pi2 * i / kSides, a1 = pi2 * (i + 1) / kSides, am = (a0 + a1) * 0.5f;
        const float x0 = 0.5f * std::cos(a0), z0 = 0.5f * std::sin(a0), x1 = 0.5f * std::cos(a1), z1 = 0.5f * std::sin(a1);
        const float side[4][3] = {{x0, -0.5f, z0}, {x1, -0.5f, z1}, {x1, 0.5f, z1}, {x0, 0.5f, z0}};
        const float n[3] = {std::cos(am), 0, std::sin(am)};
        Face(v, side, n);
        const float up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
        // The caps are fans round a centre vertex. They repeat the rim positions because their
        // normals point up or down instead of outwards.
        v.insert(v.end(), {0, 0.5f, 0, up[0], up[1], up[2], x0, 0.5f, z0, up[0], up[1], up[2], x1, 0.5f, z1, up[0], up[1], up[2]});
        v.insert(v.end(), {0, -0.5f, 0, down[0], down[1], down[2], x1, -0.5f, z1, down[0], down[1], down[2], x0, -0.5f, z0,
                           down[0], down[1], down[2]});
    }
    return v;
}

}  // namespace

GlRenderer::GlRenderer() {
    shapeProgram_ = Link(kShapeVertex, kShapeFragment);
    lineProgram_ = Link(kLineVertex, kLineFragment);
    // Leaves ok_ false and the buffer names at 0, a state that Draw and the destructor both
    // accept.
    if (!shapeProgram_ || !lineProgram_) return;
    shapeViewProj_ = glGetUniformLocation(shapeProgram_, "uViewProj");
    lineViewProj_ = glGetUniformLocation(lineProgram_, "uViewProj");
    linePointSize_ = glGetUniformLocation(lineProgram_, "uPointSize");
    BuildMesh(meshes_[static_cast<int>(Shape::Box)], Cube());
    BuildMesh(meshes_[static_cast<int>(Shape::Cylinder)], Cylinder());
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    // The buffer must be bound before the attribute pointers are set, as the vertex array records
    // the buffer bound at that moment. It has no storage yet; Draw allocates it.
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    // An error still pending from before this constructor also counts and leaves the renderer off.
    ok_ = glGetError() == GL_NO_ERROR;
}

// GL ignores the name 0 in these calls, so this also works after a constructor that returned
// early.
GlRenderer::~GlRenderer() {
    for (Mesh& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.instances);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteProgram(shapeProgram_);
    glDeleteProgram(lineProgram_);
}

// One vertex array reads from two buffers: position and normal per vertex from vbo, matrix and
// colour per instance from instances.
void GlRenderer::BuildMesh(Mesh& m, const std::vector<float>& vertices) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.instances);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // Each matrix column is a separate attribute: column 2 goes to location 4 and starts two Vec4
    // into the model. The divisor of 1 makes it advance once per instance instead of once per
    // vertex.
    for (int col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(2 + col);
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance),
                              reinterpret_cast<void*>(offsetof(ShapeInstance, model) + col * sizeof(eng::Vec4)));
        glVertexAttribDivisor(2 + col, 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance), reinterpret_cast<void*>(offsetof(ShapeInstance, color)));
    glVertexAttribDivisor(6, 1);
    glBindVertexArray(0);
    m.vertexCount = static_cast<int>(vertices.size() / 6);
}

void GlRenderer::Draw(const WorldDrawList& list, int width, int height, float pointScale) {
    drawCalls_ = 0;
    glViewport(0, 0, width, height);
    glClearColor(Palette::sky.x, Palette::sky.y, Palette::sky.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Tested after the clear, so a hidden world or a failed set-up still gives a plain sky behind
    // the interface.
    if (!ok_ || !list.worldShown) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view mirrors handedness: faces are not culled.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    glUseProgram(shapeProgram_);
    glUniformMatrix4fv(shapeViewProj_, 1, GL_FALSE, &list.viewProjection[0][0]);
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
        const auto& inst = list.shapes[s];
        if (inst.empty()) continue;
        Mesh& m = meshes_[s];
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        const size_t bytes = inst.size() * sizeof(ShapeInstance);
        // The storage only grows, to twice what is needed: 1000 bytes reserve 2000, and a later
        // frame of 1500 reuses them. The buffer keeps its name, so the vertex array stays valid.
        if (bytes > m.capacity) {
            m.capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), inst.data());
        glBindVertexArray(m.vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount, static_cast<GLsizei>(inst.size()));
        ++drawCalls_;
    }

    const size_t lineBytes = (list.lines.size() + list.points.size()) * sizeof(LineVertex);
    if (lineBytes > 0) {
        glUseProgram(lineProgram_);
        glUniformMatrix4fv(lineViewProj_, 1, GL_FALSE, &list.viewProjection[0][0]);
        glUniform1f(linePointSize_, 4.0f * pointScale);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        if (lineBytes > lineCapacity_) {
            lineCapacity_ = lineBytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineCapacity_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(list.lines.size() * sizeof(LineVertex)), list.lines.data());
        // The points are read through the line vertex layout, so the two structs must match. The
        // assertion guards the size, but the order of the fields has to be kept by hand.
        static_assert(sizeof(PointVertex) == sizeof(LineVertex));
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(list.lines.size() * sizeof(LineVertex)),
                        static_cast<GLsizeiptr>(list.points.size() * sizeof(PointVertex)), list.points.data());
        glBindVertexArray(lineVao_);
        if (!list.lines.empty()) {
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(list.lines.size()));
            ++drawCalls_;
        }
        if (!list.points.empty()) {
            glEnable(GL_PROGRAM_POINT_SIZE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // The points start right after the lines in the shared buffer, so with 10 line
            // vertices the first point is vertex 10.
            glDrawArrays(GL_POINTS, static_cast<GLint>(list.lines.size()), static_cast<GLsizei>(list.points.size()));
            glDisable(GL_BLEND);
            ++drawCalls_;
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

void GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    rgba.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL delivers the bottom row first, so rows are swapped from the outside in. With a height of
    // 5, rows 0 and 4 then 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * width * 4;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

}  // namespace slopeside::desktop
