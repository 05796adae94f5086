// Walking agents allocate nothing per frame once their buffers have grown. Counts calls of the
// global allocation function while a flag is set (the replacement below serves the whole test
// program and only counts when asked).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "NavFixtures.h"
#include "TestSupport.h"
#include "engine/nav/NavAgent.h"

// Sanitizers bring their own allocation functions; there the count is not taken.
#if defined(__SANITIZE_ADDRESS__)
#define NAV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define NAV_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef NAV_COUNT_ALLOCATIONS
#define NAV_COUNT_ALLOCATIONS 1
#endif

namespace {
thread_local bool g_counting = false;
thread_local long g_allocations = 0;

// Out of line, so that the compiler does not pair our delete's free with its own new.
[[maybe_unused, gnu::noinline]] void* Allocate(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[maybe_unused, gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

#if NAV_COUNT_ALLOCATIONS
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
#endif

namespace {

void* volatile g_sink = nullptr;

TEST(NavAgentAllocation, WalkingFramesAllocateNothing) {
    if (!NAV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    eng::Time::Reset();
    eng::World world;
    auto scenes = std::make_shared<testing_support::CodeScenes>();
    scenes->Add("Level", [](const auto&) {});
    world.SetSceneSource(scenes);
    world.LoadScene("Level");
    eng::NavMesh mesh;
    ASSERT_TRUE(mesh.Build(nav_fixtures::WallLevel(), nav_fixtures::TestSettings()));
    mesh.MakeActive();
    // Back and forth round the wall: the same two paths again and again.
    const eng::Vec3 ends[2] = {{5, 0, 5}, {35, 0, 5}};
    std::vector<eng::NavAgent*> agents;
    std::vector<int> leg;
    for (int i = 0; i < 20; ++i) {
        eng::SceneObject& o = world.CreateObject("Client");
        o.transform().SetPosition(ends[i % 2] + eng::Vec3(0, 0, static_cast<float>(i)));
        eng::NavAgent& a = o.AddComponent<eng::NavAgent>();
        a.radius = 0.4f;
        a.speed = 6.0f + static_cast<float>(i % 5);
        agents.push_back(&a);
        leg.push_back(i % 2);
    }
    auto frame = [&] {
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->velocity() == eng::Vec3(0.0f)) {
                leg[i] = 1 - leg[i];
                agents[i]->SetDestination(ends[leg[i]]);
            }
        world.Step(1.0f / 60.0f);
    };
    for (int i = 0; i < 60 * 30; ++i) frame();  // every agent has walked both legs
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 60 * 20; ++i) frame();
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);

    // The count does see allocations.
    g_allocations = 0;
    g_counting = true;
    auto probe = std::make_unique<std::vector<int>>(16);
    g_sink = probe.get();
    g_counting = false;
    EXPECT_EQ(g_allocations, 2);
}

}  // namespace
