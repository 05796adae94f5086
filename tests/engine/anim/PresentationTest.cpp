// Legacy clips, particle systems and renderers as state.
#include <gtest/gtest.h>

#include "engine/anim/AnimFixture.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/anim/MeshFilter.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/core/SceneObject.h"

using eng::ParticleSystem;
using eng::ParticleSystemStopBehavior;

namespace {

class LegacyAnimationTest : public testing_support::AnimFixture {};

TEST_F(LegacyAnimationTest, AClipPlaysForItsLengthInScaledTime) {
    auto tree = std::make_unique<eng::SceneObject>("Bus");
    eng::LegacyAnimation& anim = Read<eng::LegacyAnimation>(*tree, "LegacyAnimation", R"({
      "clips": [{"name": "DoorsOpen", "length": 1.5}, {"name": "Wheels", "length": 0.5, "loop": true},
                {"name": "Honk", "length": 1.0, "speed": 2}],
      "clip": "Wheels", "playAutomatically": false})");
    Adopt(std::move(tree));
    EXPECT_FALSE(anim.IsPlaying());

    eng::Time::SetTimeScale(2.0f);
    ASSERT_TRUE(anim.Play("DoorsOpen"));
    Frames(44);  // 1.4667 s of game time
    EXPECT_TRUE(anim.IsPlaying("DoorsOpen"));
    Frames(1);
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_FALSE(anim.IsPlaying("DoorsOpen"));

    // Looping clips go on; playing another clip stops the one playing; speed shortens a clip.
    ASSERT_TRUE(anim.Play());
    Frames(120);
    EXPECT_TRUE(anim.IsPlaying("Wheels"));
    anim.Play("Honk");
    EXPECT_FALSE(anim.IsPlaying("Wheels"));
    Frames(15);
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_FALSE(anim.Play("NoSuchClip"));

    // Enabling with playAutomatically plays the default clip; disabling stops it.
    anim.playAutomatically = true;
    anim.SetEnabled(false);
    anim.SetEnabled(true);
    EXPECT_TRUE(anim.IsPlaying("Wheels"));
    anim.gameObject().SetActive(false);
    EXPECT_FALSE(anim.IsPlaying());
}

class ParticleSystemTest : public testing_support::AnimFixture {
protected:
    // A burst with a trail of sparks below it, neither playing on its own.
    ParticleSystem& Burst(ParticleSystem*& sparks) {
        auto root = std::make_unique<eng::SceneObject>("Burst");
        ParticleSystem& burst = Read<ParticleSystem>(*root, "ParticleSystem",
            R"({"duration": 1.0, "loop": false, "startLifetime": 0.5, "playOnAwake": false})");
        auto child = std::make_unique<eng::SceneObject>("Sparks");
        sparks = &Read<ParticleSystem>(*child, "ParticleSystem",
            R"({"duration": 2.0, "loop": true, "startLifetime": 0.25, "startDelay": 0.5, "playOnAwake": false})");
        root->AddChild(std::move(child));
        Adopt(std::move(root));
        return burst;
    }
};

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsOnceItsLastParticleHasDied) {
    ParticleSystem* sparks = nullptr;
    ParticleSystem& burst = Burst(sparks);
    burst.Play(false);
    EXPECT_TRUE(burst.isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
    Frames(59);
    EXPECT_TRUE(burst.isEmitting());
    Frames(2);  // past its 1 s of emission: still playing while particles live
    EXPECT_FALSE(burst.isEmitting());
    EXPECT_TRUE(burst.isPlaying());
    Frames(29);  // 1.5 s: the last particle is gone
    EXPECT_FALSE(burst.isPlaying());
    EXPECT_TRUE(burst.isStopped());
}

TEST_F(ParticleSystemTest, StoppingLetsParticlesLiveOutUnlessCleared) {
    ParticleSystem* sparks = nullptr;
    ParticleSystem& burst = Burst(sparks);
    burst.Play();  // with children
    ASSERT_TRUE(sparks->isPlaying());
    Frames(20);
    EXPECT_FALSE(sparks->isEmitting());  // still in its start delay
    Frames(40);
    EXPECT_TRUE(sparks->isEmitting());
    // Playing again while playing changes nothing.
    burst.Play();
    EXPECT_EQ(sparks->playCount(), 1);
    EXPECT_NEAR(sparks->time(), 1.0f, 1e-3f);

    struct Case {
        ParticleSystemStopBehavior behavior;
        bool aliveAfterStop;
    };
    for (const Case c : {Case{ParticleSystemStopBehavior::StopEmitting, true},
                         Case{ParticleSystemStopBehavior::StopEmittingAndClear, false}}) {
        SCOPED_TRACE(static_cast<int>(c.behavior));
        burst.Play();
        sparks->Play(false);
        Frames(40);
        burst.Stop(true, c.behavior);
        EXPECT_FALSE(burst.isPlaying());
        EXPECT_FALSE(sparks->isPlaying());
        EXPECT_FALSE(sparks->isEmitting());
        EXPECT_EQ(sparks->IsAlive(), c.aliveAfterStop);
        Frames(16);  // past the sparks' 0.25 s lifetime
        EXPECT_FALSE(sparks->IsAlive());
    }
}

// An object may carry several effects (a client carries its pay, angry and happy effects on
// itself): playing one with its children plays the systems below, not its neighbours.
TEST_F(ParticleSystemTest, SystemsOnOneObjectPlayApart) {
    auto root = std::make_unique<eng::SceneObject>("Client");
    const char* once = R"({"duration": 1.0, "loop": false, "playOnAwake": false})";
    ParticleSystem& pay = Read<ParticleSystem>(*root, "ParticleSystem", once);
    ParticleSystem& angry = Read<ParticleSystem>(*root, "ParticleSystem", once);
    auto child = std::make_unique<eng::SceneObject>("Coins");
    ParticleSystem& coins = Read<ParticleSystem>(*child, "ParticleSystem", once);
    auto hidden = std::make_unique<eng::SceneObject>("Hidden");
    hidden->SetActive(false);
    ParticleSystem& hiddenCoins = Read<ParticleSystem>(*hidden, "ParticleSystem", once);
    eng::SceneObject& childObject = *child;
    root->AddChild(std::move(child));
    root->AddChild(std::move(hidden));
    Adopt(std::move(root));

    angry.Play();
    EXPECT_TRUE(angry.isPlaying());
    EXPECT_FALSE(pay.isPlaying());
    EXPECT_TRUE(coins.isPlaying());
    EXPECT_FALSE(hiddenCoins.isPlaying()) << "inactive objects below play nothing";
    angry.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(coins.IsAlive());

    pay.Play(false);
    EXPECT_TRUE(pay.isPlaying());
    EXPECT_FALSE(coins.isPlaying());
    EXPECT_EQ(angry.playCount(), 1);

    // A system on an inactive object does not play, with or without its children.
    childObject.SetActive(false);
    coins.Play();
    EXPECT_FALSE(coins.isPlaying());
}

class AnimRendererTest : public testing_support::AnimFixture {};

TEST_F(AnimRendererTest, OverridesMeshesAndWorldBounds) {
    auto tree = std::make_unique<eng::SceneObject>("Client");
    eng::Renderer& body = Read<eng::Renderer>(*tree, "Renderer", R"({"material": "ClientShared",
        "textureOverrides": [{"property": "_BaseMap", "texture": "Palette0"}],
        "boundsCenter": [0, 1, 0], "boundsSize": [1, 2, 4]})");
    Read<eng::MeshFilter>(*tree, "MeshFilter", R"({"mesh": "Skis01"})");
    auto trailObject = std::make_unique<eng::SceneObject>("SkiTrail");
    eng::TrailRenderer& trail = Read<eng::TrailRenderer>(*trailObject, "TrailRenderer", R"({"emitting": false})");
    tree->AddChild(std::move(trailObject));
    eng::SceneObject& client = Adopt(std::move(tree));

    ASSERT_NE(body.GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(*body.GetTexture("_BaseMap"), "Palette0");
    body.SetTexture("_BaseMap", "Palette3");
    EXPECT_EQ(*body.GetTexture("_BaseMap"), "Palette3");
    EXPECT_EQ(body.textureOverrides.size(), 1u);
    EXPECT_EQ(body.GetTexture("_EmissionMap"), nullptr);
    // Renderers with the same overrides share one list: repainting one leaves the other as read.
    auto twinObject = std::make_unique<eng::SceneObject>("Twin");
    eng::Renderer& twin = Read<eng::Renderer>(*twinObject, "Renderer",
        R"({"material": "ClientShared", "textureOverrides": [{"property": "_BaseMap", "texture": "Palette0"}]})");
    Adopt(std::move(twinObject));
    body.SetTexture("_EmissionMap", "Glow");
    EXPECT_EQ(*twin.GetTexture("_BaseMap"), "Palette0");
    EXPECT_EQ(twin.GetTexture("_EmissionMap"), nullptr);
    EXPECT_EQ(*body.GetTexture("_BaseMap"), "Palette3");
    EXPECT_EQ(*body.GetTexture("_EmissionMap"), "Glow");
    twin.SetTexture("_BaseMap", "Palette3");
    twin.SetTexture("_EmissionMap", "Glow");
    EXPECT_EQ(twin.textureOverrides, body.textureOverrides);
    body.ClearTextureOverrides();
    EXPECT_EQ(body.GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(*twin.GetTexture("_BaseMap"), "Palette3");
    body.SetTexture("_BaseMap", "Palette3");
    EXPECT_EQ(body.DrawnMesh(), "Skis01");
    client.GetComponent<eng::MeshFilter>()->mesh = "Snowboard02";
    EXPECT_EQ(body.DrawnMesh(), "Snowboard02");

    // Trails are renderers: hiding every renderer of the client hides them too.
    EXPECT_FALSE(trail.emitting);
    for (eng::Renderer* r : client.GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(false);
    EXPECT_FALSE(trail.enabled());
    EXPECT_FALSE(body.enabled());

    // Turned a quarter about the vertical and doubled: the 1 x 2 x 4 box spans 8 x 4 x 2.
    client.transform().SetPosition({10, 0, 0});
    client.transform().SetEulerAngles({0, 90, 0});
    client.transform().SetLocalScale(eng::Vec3(2.0f));
    const eng::Bounds b = body.WorldBounds();
    EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.center.y, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size.x, 8.0f, 1e-4f);
    EXPECT_NEAR(b.size.y, 4.0f, 1e-4f);
    EXPECT_NEAR(b.size.z, 2.0f, 1e-4f);
}

}  // namespace
