#include <gtest/gtest.h>

#include "TestSupport.h"
#include "game/foundation/PoolController.h"

using namespace slopeside;

namespace {

// Counts lifecycle calls of pooled objects.
struct Marker : eng::Component {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

TEST(PoolControllerTest, ReusesByTemplateNameAndKeepsNamesExact) {
    eng::Time::Reset();
    eng::World world;
    testing_support::CodeScenes* scenes = new testing_support::CodeScenes();
    world.SetSceneSource(std::shared_ptr<eng::SceneSource>(scenes));
    scenes->Add("Main", [](const auto& add) {
        auto pool = std::make_unique<eng::SceneObject>("Pool");
        pool->AddComponent<PoolController>();
        auto placed = std::make_unique<eng::SceneObject>("WorldText");
        placed->SetActive(false);
        placed->AddComponent<Marker>();
        pool->AddChild(std::move(placed));
        add(std::move(pool));
    });
    world.LoadScene("Main");
    PoolController* pool = PoolController::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->pooledCount(), 1u);

    eng::FunctionTemplate worldText("WorldText", [](eng::SceneObject& root) { root.AddComponent<Marker>(); });
    eng::FunctionTemplate coin("Coin", [](eng::SceneObject& root) { root.AddComponent<Marker>(); });
    eng::SceneObject& parent = world.CreateObject("Canvas");
    parent.transform().SetPosition({10, 0, 0});

    // The editor-placed object is reused for its template and placed in the world.
    eng::SceneObject& text = pool->CreateObject(worldText, {1, 2, 3}, eng::kQuatIdentity, &parent);
    EXPECT_EQ(text.name(), "WorldText");
    EXPECT_TRUE(text.activeInHierarchy());
    EXPECT_EQ(text.parent(), &parent);
    EXPECT_NEAR(text.transform().position().x, 1.0f, 1e-5f);
    EXPECT_EQ(pool->pooledCount(), 0u);

    // No pooled coin: a new copy, named exactly like the template; after returning it to the
    // pool the next request gets the same object back.
    eng::SceneObject& c1 = pool->CreateObject(coin, {0, 0, 0}, eng::kQuatIdentity);
    EXPECT_EQ(c1.name(), "Coin");
    const eng::ObjectId id = c1.Id();
    pool->DestroyObject(c1);
    EXPECT_FALSE(c1.activeSelf());
    EXPECT_EQ(c1.parent(), &pool->gameObject());
    eng::SceneObject& c2 = pool->CreateObject(coin, {5, 0, 0}, eng::kQuatIdentity);
    EXPECT_EQ(c2.Id(), id);
    EXPECT_EQ(c2.GetComponent<Marker>()->enables, 2);
    EXPECT_TRUE(c2.activeInHierarchy());
}

}  // namespace
