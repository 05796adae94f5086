/*
 * Drives a whole game host frame by frame with made-up pointer and wheel input and checks the
 * clicks, pans, glides, zooms and camera moves that result. Input is only queued until the host
 * steps, so the helpers pair it with Frame. The usual order is to place the rig with CentreOn,
 * step once, work out a screen point with ScreenOf and then tap there, with the listeners from
 * SetUp collecting what was raised. Two tests need no host: one checks the ray to the ground on a
 * bare camera, the other the refusal of bad camera values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "engine/anim/Camera.h"
#include "engine/content/JsonReader.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "game/GameHost.h"
#include "game/economy/Parking.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SnowCannon.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/ClickableObjective.h"
#include "game/foundation/RaycastInputController.h"
#include "game/foundation/RaycastUtil.h"
#include "game/ui/BaseView.h"
#include "game/ui/CanvasController.h"
#include "game/ui/WorldTap.h"

using namespace slopeside;
using eng::Vec2;
using eng::Vec3;
using testing_support::TempDir;

namespace {

// The shipped resort, loaded, with its camera rig; pointer input goes through the real
// recogniser one frame at a time.
class CameraInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the host exists, so listeners left from elsewhere are gone while those the
        // host registers for itself stay.
        EventsController::ClearForTesting();
        // The literal 640, 360 in the tests is the middle of this display.
        eng::Display::width = 1280;
        eng::Display::height = 720;
        eng::Display::pointScale = 1.0f;
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "content";
        o.dataDir = data.path();
        host = std::make_unique<GameHost>(o);
        // Gives the resort three simulated seconds to load, since the rig is looked up right
        // after. If it is still null, the fatal assertion keeps the test body from running.
        host->RunFor(3.0);
        rig = CameraController::Instance();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(rig->CameraMain(), nullptr);
        for (auto e : {RaycastInputControllerEvent::SectionClicked, RaycastInputControllerEvent::ParkingClicked,
                       RaycastInputControllerEvent::SnowCannonClicked,
                       RaycastInputControllerEvent::OtherClickableObjectiveClicked})
            EventsController::RegisterListener(e, Listener(&tag, [this, e](const Payload& p) { clicks.push_back({e, p}); }));
    }
    void TearDown() override {
        // The host goes first, while the bus still has its listeners; after this, rig and the
        // pointers kept in clicks must not be used.
        host.reset();
        EventsController::ClearForTesting();
    }

    void Frame() { host->Step(); }
    // Queues only; several calls before one Frame arrive together, which is how two fingers act at
    // once.
    void Pointer(eng::PointerPhase phase, Vec2 at, int id = 0) { eng::Input::QueuePointer({id, phase, at}); }
    void Tap(Vec2 at) {
        // Press and release go into separate frames, so the recogniser sees a press that lasts one
        // step.
        Pointer(eng::PointerPhase::Down, at);
        Frame();
        Pointer(eng::PointerPhase::Up, at);
        Frame();
    }
    // A drag over `frames` frames, released on the last.
    void Drag(Vec2 from, Vec2 to, int frames) {
        Pointer(eng::PointerPhase::Down, from);
        Frame();
        // The moves are evenly spaced: 30 points over 3 frames go 10, 20, 30. With the press and
        // the release the whole drag takes frames + 2 steps.
        for (int i = 1; i <= frames; ++i) {
            Pointer(eng::PointerPhase::Move, from + (to - from) * (static_cast<float>(i) / frames));
            Frame();
        }
        Pointer(eng::PointerPhase::Up, to);
        Frame();
    }
    // Holds for the rig's present place only; once the rig moves, the same world point lands
    // elsewhere on the screen.
    Vec2 ScreenOf(const Vec3& world) const {
        const Vec3 s = rig->CameraMain()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Jumps the rig without any gesture or glide.
    void CentreOn(const Vec3& world) { rig->transform().SetPosition(rig->RigPositionCentring(world)); }
    Vec3 Rig() const { return rig->transform().position(); }
    // Depth first, parent before children; the first match wins, so a later object of the same
    // name is not reached.
    static eng::SceneObject* Find(eng::SceneObject& o, const std::string& name) {
        if (o.name() == name) return &o;
        for (const auto& c : o.children())
            if (eng::SceneObject* f = Find(*c, name)) return f;
        return nullptr;
    }
    // In the resort's scene (the interface has objects of the same names).
    eng::SceneObject* Named(const std::string& name) const {
        // Searching backwards from position 0 can match only at the start, so this keeps the
        // scenes whose name begins with Level_.
        for (const auto& s : host->world().loadedScenes())
            if (s->name().rfind("Level_", 0) == 0)
                for (const auto& r : s->rootObjects())
                if (eng::SceneObject* f = Find(*r, name)) return f;
        return nullptr;
    }

    // Declared before host, so it is destroyed after the host that uses it as its data directory.
    TempDir data;
    std::unique_ptr<GameHost> host;
    CameraController* rig = nullptr;
    // Only its address matters: it is the owner the listeners are registered under.
    int tag = 0;
    std::vector<std::pair<RaycastInputControllerEvent, Payload>> clicks;
};

TEST_F(CameraInputTest, ATapOnAWorldObjectRaisesTheClickOfItsKind) {
    struct Case {
        std::string object;
        Vec3 offset;  // where on the object to tap
        RaycastInputControllerEvent event;
    };
    const std::vector<Case> cases = {
        {"ParkEntrance", {0, 1, 2}, RaycastInputControllerEvent::SectionClicked},
        {"Automat", {0, 1, 0}, RaycastInputControllerEvent::SectionClicked},
        {"Parking", {0, 0, -20}, RaycastInputControllerEvent::ParkingClicked},
        {"SnowCannon_1", {0, 1, 0}, RaycastInputControllerEvent::SnowCannonClicked},
        {"SlalomCourse", {0, 1, 0}, RaycastInputControllerEvent::OtherClickableObjectiveClicked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        eng::SceneObject* o = Named(c.object);
        ASSERT_NE(o, nullptr);
        // The same point is centred and tapped, which keeps the tap near the middle of the screen.
        // ScreenOf is called after the step, so it uses the place where the rig really ended up.
        CentreOn(o->transform().position() + c.offset);
        Frame();
        clicks.clear();
        Tap(ScreenOf(o->transform().position() + c.offset));
        // Fatal, because the first entry is read next; two clicks from one tap would fail here as
        // well.
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].first, c.event);
        const Payload& p = clicks[0].second;
        switch (c.event) {
            // The payload must be read as the exact pointer type it was raised with, so a section
            // arrives as SectionBase* whatever its own class.
            case RaycastInputControllerEvent::SectionClicked: EXPECT_EQ(&p.Get<SectionBase*>()->gameObject(), o); break;
            case RaycastInputControllerEvent::ParkingClicked: EXPECT_EQ(&p.Get<Parking*>()->gameObject(), o); break;
            case RaycastInputControllerEvent::SnowCannonClicked: EXPECT_EQ(&p.Get<SnowCannon*>()->gameObject(), o); break;
            case RaycastInputControllerEvent::OtherClickableObjectiveClicked:
                EXPECT_EQ(p.Get<ClickableObjective*>()->type, ClickableObjective::ObjectiveType::Slalom);
                break;
        }
        // A section's tap opens its panel; it is closed again for the next tap.
        if (c.event == RaycastInputControllerEvent::SectionClicked) {
            host->RunFor(0.5);
            EXPECT_TRUE(CanvasController::Instance()->IsAnyViewActive());
        }
        // Takes away one view per round and gives it half a second to go. A view left open would
        // block the tap of the next case.
        while (CanvasController::Instance()->IsAnyViewActive()) {
            CanvasController::Instance()->HideLastVisibleView();
            host->RunFor(0.5);
        }
    }
}

TEST_F(CameraInputTest, TapsThatAreNotTapsOrHitNothingRaiseNothing) {
    eng::SceneObject* entrance = Named("ParkEntrance");
    CentreOn(entrance->transform().position());
    Frame();
    // Valid only while the rig is centred on the entrance, so the rig is put back there before
    // each later use of this point.
    const Vec2 at = ScreenOf(entrance->transform().position() + Vec3(0, 1, 2));
    // Bare snow far from everything.
    CentreOn(Vec3(40, 0, -60));
    Frame();
    clicks.clear();
    Tap({640, 360});
    EXPECT_TRUE(clicks.empty());
    // Back over the entrance: a press that moves past the threshold is a pan, a press held too
    // long is no tap, and a locked controller ignores taps.
    CentreOn(entrance->transform().position());
    Frame();
    Drag(at, at + Vec2(30, 0), 3);
    EXPECT_TRUE(clicks.empty());
    // The drag has moved the rig, so without this the long press would land on another spot and
    // prove nothing.
    CentreOn(entrance->transform().position());
    Frame();
    Pointer(eng::PointerPhase::Down, at);
    host->RunFor(1.0);
    Pointer(eng::PointerPhase::Up, at);
    Frame();
    EXPECT_TRUE(clicks.empty());
    RaycastInputController::Instance()->LockGestures = true;
    Tap(at);
    EXPECT_TRUE(clicks.empty());
    RaycastInputController::Instance()->LockGestures = false;
    // The same point now gives a click, which shows that the silence before came from the lock and
    // not from a bad aim.
    Tap(at);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(CameraInputTest, ADragKeepsTheGroundPointUnderTheFingerAndGlidesOnAfterRelease) {
    CentreOn(Vec3(0, 0, 0));
    Frame();
    const eng::Camera& cam = *rig->CameraMain();
    const Vec2 from(500, 400), to(700, 300);
    // Taken before the press, as the ground point that should stay under the finger through all
    // twenty moves of 10 points across and 5 along y.
    const Vec3 grabbed = RaycastUtil::GetWorldInputPosition(cam, from);
    Pointer(eng::PointerPhase::Down, from);
    Frame();
    for (int i = 1; i <= 20; ++i) {
        Pointer(eng::PointerPhase::Move, from + (to - from) * (i / 20.0f));
        Frame();
    }
    // Measured while the finger is still down, because the glide after the release would carry the
    // ground away from it.
    const Vec3 under = RaycastUtil::GetWorldInputPosition(cam, to);
    EXPECT_NEAR(under.x, grabbed.x, 1e-2);
    EXPECT_NEAR(under.z, grabbed.z, 1e-2);
    EXPECT_TRUE(rig->isPanning);
    Pointer(eng::PointerPhase::Up, to);
    Frame();
    EXPECT_FALSE(rig->isPanning);
    // The glide goes on the way the world was dragged (the rig moves against the finger) and
    // slows down to a stop.
    const Vec3 released = Rig();
    const float speed0 = glm::length(rig->panVelocity);
    // With a starting speed of zero, the last check, below one percent of it, could never hold.
    ASSERT_GT(speed0, 0.0f);
    Frame();
    const Vec3 step = Rig() - released;
    EXPECT_LT(step.x, 0.0f);
    EXPECT_LT(step.z, 0.0f);
    host->RunFor(3.0);
    EXPECT_LT(glm::length(rig->panVelocity), speed0 * 0.01f);
}

TEST_F(CameraInputTest, TheRigStopsAtTheRangeBoxAndItsGlideStopsOnThatAxisOnly) {
    const eng::BoxCollider& box = *rig->cameraRange;
    // World x of the box's east face: object position plus local centre plus half the width, so 0,
    // 10 and 40 would give 30. This holds while the box's object is neither turned nor scaled.
    const float east = box.transform().position().x + box.center().x + box.size().x * 0.5f;
    // Starts two units inside the face, so the long drag is sure to run into it.
    rig->transform().SetPosition(Vec3(east - 2.0f, Rig().y, Rig().z));
    Frame();
    // Dragging the world far west-and-south takes the rig east-and-north, into the east face.
    Drag({900, 500}, {100, 300}, 10);
    EXPECT_FLOAT_EQ(Rig().x, east);
    // Set by hand so that the glide has a part on each axis: x pushes into the face and must drop
    // to exactly zero, while z has room and carries on.
    rig->panVelocity = Vec3(0.5f, 0.0f, 0.2f);
    const float z0 = Rig().z;
    Frame();
    EXPECT_EQ(rig->panVelocity.x, 0.0f);
    EXPECT_GT(rig->panVelocity.z, 0.0f);
    EXPECT_GT(Rig().z, z0);
    EXPECT_FLOAT_EQ(Rig().x, east);
}

TEST_F(CameraInputTest, PinchingOvershootsTheRangeAndSpringsBackAfterRelease) {
    eng::Camera& cam = *rig->CameraMain();
    // Two fingers moving apart zoom in; together, out.
    auto pinch = [&](float startGap, float endGap) {
        const Vec2 c(640, 360);
        Pointer(eng::PointerPhase::Down, c - Vec2(startGap / 2, 0), 1);
        Pointer(eng::PointerPhase::Down, c + Vec2(startGap / 2, 0), 2);
        Frame();
        for (int i = 1; i <= 10; ++i) {
            const float g = startGap + (endGap - startGap) * (i / 10.0f);
            Pointer(eng::PointerPhase::Move, c - Vec2(g / 2, 0), 1);
            Pointer(eng::PointerPhase::Move, c + Vec2(g / 2, 0), 2);
            Frame();
        }
    };
    auto release = [&] {
        Pointer(eng::PointerPhase::Up, {0, 0}, 1);
        Pointer(eng::PointerPhase::Up, {0, 0}, 2);
        Frame();
    };
    const float before = cam.orthographicSize;
    pinch(400, 300);  // 100 points together: +10
    // The smaller value is taken because the starting size may be less than 10 below the limit of
    // 18.
    EXPECT_FLOAT_EQ(cam.orthographicSize, std::min(before + 10.0f, 18.0f));
    // Another 200 points would add 20, more than the limit leaves room for.
    pinch(300, 100);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 18.0f);  // the maximum plus the overshoot
    EXPECT_TRUE(rig->isZooming);
    host->RunFor(0.1);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 18.0f);  // no spring-back while the fingers hold
    release();
    host->RunFor(1.0);
    // Settles at 16, so the overshoot is 2 units; at the other end 6 springs back to 8 in the same
    // way.
    EXPECT_NEAR(cam.orthographicSize, 16.0f, 1e-3);
    // 500 points apart would take 50 off the size, far below zero, so the lower limit has to catch
    // it.
    pinch(100, 600);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 6.0f);
    release();
    host->RunFor(1.0);
    EXPECT_NEAR(cam.orthographicSize, 8.0f, 1e-3);
    // The wheel zooms the same way, with its own release.
    eng::Input::QueueZoom({640, 360}, 0.9f, 10.0f);
    Frame();
    // From 8, one wheel step of 0.9 zooms out by about one unit.
    EXPECT_NEAR(cam.orthographicSize, 9.0f, 0.2f);
    rig->LockGestures = true;
    eng::Input::QueueZoom({640, 360}, 0.9f, 10.0f);
    // Read after the wheel event is queued but before the frame that would apply it.
    const float locked = cam.orthographicSize;
    Frame();
    EXPECT_FLOAT_EQ(cam.orthographicSize, locked);
}

TEST_F(CameraInputTest, TheCameraFollowsATargetAndMovesToOneOnce) {
    eng::SceneObject* cannon = Named("SnowCannon_3");
    rig->DoMoveCameraOneTime(&cannon->transform(), 0.5f);
    // Runs a little longer than the 0.5 given to the move, so the rig should have arrived when it
    // is checked.
    host->RunFor(0.6);
    EXPECT_NEAR(ScreenOf(cannon->transform().position()).x, 640.0f, 0.5f);
    EXPECT_NEAR(ScreenOf(cannon->transform().position()).y, 360.0f, 0.5f);
    eng::SceneObject* automat = Named("Automat");
    rig->SetTargetToFollow(automat);
    // Following gets three seconds and a tolerance of one point, where the single move had half a
    // point.
    host->RunFor(3.0);
    EXPECT_NEAR(ScreenOf(automat->transform().position()).x, 640.0f, 1.0f);
    EXPECT_NEAR(ScreenOf(automat->transform().position()).y, 360.0f, 1.0f);
}

TEST(RaycastUtilTest, TheGroundPointOfARayParallelToTheGroundIsZero) {
    eng::World world;
    eng::SceneObject& o = world.CreateObject("Camera");
    auto& cam = o.AddComponent<eng::Camera>();
    o.transform().SetPosition(Vec3(3, 10, 4));
    // Looking north, level: the ray never meets the ground.
    EXPECT_EQ(RaycastUtil::GetWorldInputPosition(cam, {640, 360}), Vec3(0.0f));
    // Looking straight down: the point under the camera.
    o.transform().SetEulerAngles(Vec3(90, 0, 0));
    const Vec3 p = RaycastUtil::GetWorldInputPosition(cam, {640, 360});
    EXPECT_NEAR(p.x, 3.0f, 1e-4);
    EXPECT_NEAR(p.z, 4.0f, 1e-4);
    // The top plane point centring a ground point sits on the camera's line of sight back.
    const Vec3 top = RaycastUtil::GetTopPlaneRaycastPoint(cam, Vec3(1, 0, 2));
    EXPECT_NEAR(top.y, 50.0f, 1e-4);
    EXPECT_NEAR(top.x, 1.0f, 1e-4);
}

TEST(CameraContentTest, CameraValuesThatCannotWorkAreRefused) {
    struct Case {
        std::string json;
        std::string error;
    };
    // The lowest size reached is ortoZoomMin minus zoomOffset, 0 and -2 in the first two cases,
    // and it has to stay above zero. The last case sets only the maximum, which clashes with the
    // default minimum.
    const std::vector<Case> cases = {
        {R"({"ortoZoomMin": 2, "zoomOffset": 2})", "smallest zoom"},
        {R"({"ortoZoomMin": 1, "zoomOffset": 3})", "smallest zoom"},
        {R"({"panDampening": "inf"})", "finite"},
        {R"({"zoomSpeed": "-inf"})", "finite"},
        {R"({"ortoZoomMax": 4})", "ortoZoomMin"},
    };
    const std::string file = "Level_1.json";  // the reader keeps a reference to the file name
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        eng::Json j = eng::Json::parse(c.json);
        // JSON text cannot hold infinities; a document built in memory can.
        for (auto& [k, v] : j.items())
            if (v.is_string()) v = (v == "inf" ? 1.0 : -1.0) * std::numeric_limits<double>::infinity();
        // Added after the loop, which turns every string into an infinity and would spoil this
        // reference too.
        j["cameraRange"] = "range";
        std::vector<eng::JsonReader::Deferred> deferred;
        eng::JsonReader reader(file, j, "/objects/0/components/0", deferred);
        CameraController controller;
        try {
            // Must throw; getting past it is the failure. The message is searched for a part only,
            // so its wording may change around that part.
            controller.Reflect(reader);
            ADD_FAILURE() << "accepted";
        } catch (const eng::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // The control case: with only the range given, the default values pass, so the refusals above
    // come from the values and not from the setup.
    eng::Json ok = eng::Json::parse(R"({"cameraRange": "range"})");
    std::vector<eng::JsonReader::Deferred> deferred;
    eng::JsonReader reader(file, ok, "", deferred);
    CameraController controller;
    EXPECT_NO_THROW(controller.Reflect(reader));
}

}  // namespace

namespace {

TEST_F(CameraInputTest, WhileABlockingViewIsOpenTapsAndDragsDoNothing) {
    eng::SceneObject* entrance = Named("ParkEntrance");
    CentreOn(entrance->transform().position());
    Frame();
    const Vec2 at = ScreenOf(entrance->transform().position() + Vec3(0, 1, 2));
    eng::SceneObject& panel = host->world().CreateObject("SomePanel");
    auto& view = panel.AddComponent<BaseView>();
    // Keeps the view from hiding itself when it starts, which happens in the frame before Show.
    view.autoHideOnStart = false;
    Frame();
    view.Show();
    Frame();
    ASSERT_TRUE(CanvasController::Instance()->IsAnyViewActive());
    clicks.clear();
    Tap(at);
    EXPECT_TRUE(clicks.empty());
    const Vec3 before = Rig();
    Drag({600, 400}, {200, 200}, 5);
    // Compared exactly, so neither a pan nor a glide after the release may have moved the rig at
    // all.
    EXPECT_EQ(Rig(), before);
    EXPECT_EQ(TapWorldObject(host->world(), "ParkEntrance"), WorldTapResult::Blocked);
    view.Hide(false);
    Frame();
    // The same point as before gives a click once the view is gone, so it was the view that held
    // the first tap back.
    Tap(at);
    EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
