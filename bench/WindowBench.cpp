// The window's own work for one frame of the first resort with everything bought and 10,000
// clients: building the world's instance buffers from the scene, and the interface's ImGui
// draw lists from the interface model (no GL driver: what is handed to it is built, not drawn).
// Beside it, the same frame of the simulation.
//
// Counters:
//   window_ms          draw list + interface, per frame
//   draw_list_ms       the world's instance, line and point buffers
//   imgui_ms           ImGui's frame: the views laid out and their draw lists made
//   sim_ms             one frame of the game itself
//   allocs_per_frame   heap allocations of the window's work per frame (steady state)
//   instances          shapes drawn (one instanced draw per shape kind)
#ifdef SLOPESIDE_DRAW
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <execinfo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "HeapCounter.h"
#include "UiDraw.h"
#include "WorldDrawList.h"
#include "engine/anim/Camera.h"
#include "engine/anim/Renderer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"
#include "game/GameHost.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"

namespace {

using namespace slopeside;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void BM_WindowFrame(benchmark::State& state) {
    eng::Log::SetSink([](eng::Log::Level, const std::string&) {}, true);
    const auto data = std::filesystem::temp_directory_path() / "slopeside-bench-window";
    std::filesystem::remove_all(data);
    LaunchOptions o;
    o.contentDir = SLOPESIDE_SOURCE_DIR "/content";
    o.dataDir = data;
    o.seed = 9;

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    {
        GameHost host(o);
        host.RunFor(2.0);
        SectionsController* sections = SectionsController::Instance();
        for (SectionBase* s : sections->SectionsSorted())
            if (!s->IsBought) sections->BuySection(*s);
        host.RunFor(1.0);
        ClientsController* clients = ClientsController::Instance();
        const eng::NavMesh* mesh = eng::NavMesh::Active();
        if (!clients || !mesh) {
            state.SkipWithError("the level has no clients controller or no navigation mesh");
            return;
        }
        const int n = static_cast<int>(state.range(0));
        for (int i = 0; i < n; ++i) {
            const eng::Vec3 p(eng::Random::Range(-40.0f, 40.0f), 0.0f, eng::Random::Range(-35.0f, 45.0f));
            const auto q = mesh->NearestPoint(p, 4.0f);
            if (!q) continue;
            if (ClientAgent* c = clients->SpawnClient(*q, eng::kQuatIdentity, clients->Data().clientTemplates)) c->Set(true);
        }
        host.RunFor(10.0);

        desktop::WorldDrawList list;
        desktop::UiDraw ui;
        auto windowFrame = [&] {
            list.Build(host.world(), eng::Camera::Main(), eng::Time::unscaledTime());
            const auto mid = Clock::now();
            ImGui::NewFrame();
            ui.Frame(host.world(), eng::Camera::Main(), list);
            ImGui::Render();
            ui.DeliverPointerEvents();
            return mid;
        };
        for (int i = 0; i < 30; ++i) {  // warm-up: buffers reach their size
            host.Step();
            windowFrame();
        }
        double sim = 0, drawList = 0, imgui = 0;
        uint64_t allocs = 0;
        for (auto _ : state) {
            const auto a = Clock::now();
            host.Step();
            const auto b = Clock::now();
            const uint64_t before = bench::Heap().allocations;
            if (std::getenv("WINDOW_BENCH_TRACE")) bench::SetAllocationHook([](std::size_t) {
                void* frames[32];
                const int n = backtrace(frames, 32);
                backtrace_symbols_fd(frames, n, 2);
            });
            const auto mid = windowFrame();
            bench::SetAllocationHook(nullptr);
            const auto c = Clock::now();
            allocs += bench::Heap().allocations - before;
            sim += Ms(a, b);
            drawList += Ms(b, mid);
            imgui += Ms(mid, c);
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["window_ms"] = (drawList + imgui) / frames;
        state.counters["draw_list_ms"] = drawList / frames;
        state.counters["imgui_ms"] = imgui / frames;
        state.counters["sim_ms"] = sim / frames;
        state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
        state.counters["instances"] = static_cast<double>(list.instanceCount());
        state.counters["points"] = static_cast<double>(list.points.size());
        state.counters["lines"] = static_cast<double>(list.lines.size() / 2);
        state.counters["clients"] = static_cast<double>(clients->Agents().size());
    }
    ImGui::DestroyContext();
    EventsController::ClearForTesting();
    eng::Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_WindowFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
#endif
