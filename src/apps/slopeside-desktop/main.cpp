// slopeside-desktop: the game in a window (SDL2, OpenGL 3.3 core, Dear ImGui).
#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb/stb_image_write.h>

// Must stand before GL/gl.h is included, because the header declares the prototypes of the newer
// OpenGL functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "../slopeside/ScriptFile.h"
#include "DesktopReport.h"
#include "GlRenderer.h"
#include "SdlAudio.h"
#include "UiDraw.h"
#include "WorldDrawList.h"
#include "engine/anim/Camera.h"
#include "engine/content/ContentError.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Url.h"
#include "engine/storage/DataDirectory.h"
#include "engine/time/Time.h"
#include "engine/ui/UiInput.h"
#include "game/GameHost.h"
#include "game/ui/ScriptDriver.h"

using namespace slopeside;
using namespace slopeside::desktop;

namespace {

// The command line's values, with the defaults used when an option is absent. An empty script,
// screenshot or report path means that the feature is off.
struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path content = SLOPESIDE_DEFAULT_CONTENT;
    uint64_t seed = 1;
    std::filesystem::path script;
    // Above zero, this switches the whole run to fixed frames: no wait for the display, a constant
    // step, and an end after this much game time.
    double seconds = 0.0;
    std::filesystem::path screenshot;
    std::filesystem::path report;
    // Kept as text because the option's check works on text; main reads the two numbers from it
    // after parsing.
    std::string size = "1280x720";
    float uiScale = 1.0f;
};

// The braces are filled with SDL's own error text, both when SDL fails to start and when the
// window or context cannot be made.
constexpr const char* kNoWindow =
    "slopeside-desktop: cannot open a window with OpenGL 3.3 ({}); play headless with `make run`\n";

// Saves the frame just drawn. It has to be called before the buffers are swapped, since the
// contents of the back buffer are undefined after that.
bool WritePng(const std::filesystem::path& file, GlRenderer& gl, int w, int h) {
    std::vector<uint8_t> rgba;
    gl.ReadPixels(w, h, rgba);
    std::error_code ec;
    // With an error code this call does not throw; if the folder could not be made, the write
    // below fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Four bytes per pixel and no padding between rows: a width of 1280 gives a stride of 5120
    // bytes.
    if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) {
        std::cerr << "slopeside-desktop: cannot write " << file << "\n";
        return false;
    }
    std::cout << "screenshot: " << file.string() << "\n";
    return true;
}

std::filesystem::path ScreenshotName() {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    // The stamp is local time, 15 characters such as 20300102-030405, and fits the buffer with its
    // terminator.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return eng::DataDirectory::Get() / "screenshots" / (std::string("slopeside-") + stamp + ".png");
}

// A synthetic mouse press or release at a window point, through SDL's own queue so that it
// takes the same way as the player's mouse.
void PushMouse(Uint32 type, float x, float y) {
    // Cleared first, so the fields not set below are zero rather than leftovers from the stack.
    SDL_Event e{};
    // Motion and button events use different members of SDL's event union, so each kind fills in
    // its own. Fractions of a point are cut off.
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    // SDL copies the event into its queue, so the local variable may go out of scope. The main
    // loop's poll picks it up.
    SDL_PushEvent(&e);
}

}  // namespace

// Sets up the window, ImGui and the game, runs the frame loop and takes everything down in
// reverse. The exit status is 2 for a bad script or bad content, 3 when no window can be opened,
// and 1 for another failed start or a screenshot that cannot be written.
int main(int argc, char** argv) {
    Options opt;
    CLI::App app{"slopeside-desktop: the ski resort in a window"};
    app.add_option("--data-dir", opt.dataDir, "saves and settings (default: $XDG_DATA_HOME/slopeside)");
    app.add_option("--content", opt.content, "the game's content folder");
    app.add_option("--seed", opt.seed, "seed of the game's randomness");
    app.add_option("--script", opt.script, "a play script to run (press, tap, drag, pinch, click, print ...)");
    app.add_option("--seconds", opt.seconds, "play this many game seconds in fixed frames, then quit");
    app.add_option("--screenshot", opt.screenshot, "write the last frame as PNG before quitting");
    app.add_option("--report", opt.report, "write what the last frame showed (buttons, texts, visitors) as JSON");
    // CLI11 takes an empty string from a check as acceptance and any other text as the error to
    // show.
    app.add_option("--size", opt.size, "window size WxH")->check([](const std::string& s) {
        int w = 0, h = 0;
        return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 16384 && h <= 16384
                   ? std::string()
                   : std::string("expected WxH, at least 320x240");
    });
    app.add_option("--ui-scale", opt.uiScale, "interface scale")->check(CLI::Range(0.5f, 4.0f));
    // Returns from main by itself after a parse error or a request for help, so nothing below runs
    // in those cases.
    CLI11_PARSE(app, argc, argv);
    int width = 1280, height = 720;
    // The option's check has already accepted this text, or it is the default, so both numbers are
    // read here.
    std::sscanf(opt.size.c_str(), "%dx%d", &width, &height);
    const bool fixedFrames = opt.seconds > 0.0;

    // The script is read before any window opens: a bad one is reported at once.
    std::optional<std::vector<ScriptCommand>> commands;
    if (!opt.script.empty()) {
        // The loader gets the error stream for its messages; all that is left to do here is to
        // stop with the status for bad input.
        commands = cli::LoadScript(opt.script, std::cerr);
        if (!commands) return 2;
    }

    // By default SDL may turn touches into mouse events and the reverse. With both off, a finger
    // reaches the loop once, as a finger, and not a second time as a mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << fmt::format(kNoWindow, SDL_GetError());
        return 3;
    }
    // The context attributes take effect only when they are set before the window and context are
    // created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("slopeside", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // A failed window gives a null context as well, so the single check below covers both
    // failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        // The message is printed before the cleanup calls, which could replace SDL's stored error.
        std::cerr << fmt::format(kNoWindow, SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 3;
    }
    SDL_GL_MakeCurrent(window, context);
    // Fixed-frame runs do not wait for the display's refresh and go as fast as they can draw;
    // normal play is paced by it.
    SDL_GL_SetSwapInterval(fixedFrames ? 0 : 1);

    float dpiScale = 1.0f;
    // 96 dots per inch counts as scale 1: 144 gives 1.5, while 72 is held at 1 and very dense
    // screens at 3. When the display reports nothing, the scale stays 1.
    if (float ddpi = 0; SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpiScale = std::clamp(ddpi / 96.0f, 1.0f, 3.0f);
    // The player's scale multiplies the display's, so 2 on a 144 dpi screen makes 3.
    const float uiScale = opt.uiScale * dpiScale;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // A null name keeps ImGui from reading or writing its settings file in the working directory.
    io.IniFilename = nullptr;
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Pairs of first and last code point, ended by zero: Latin letters with accents, the bullet
    // and the diamond suit. ImGui keeps the pointer until it builds the font atlas, so the array
    // has to be static.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2022, 0x2022, 0x2666, 0x2666, 0};
    // The font file is optional: without it ImGui's built-in font is used, at its own smaller base
    // size and with the same scale.
    if (std::filesystem::exists(font)) io.Fonts->AddFontFromFileTTF(font, 17.0f * uiScale, nullptr, ranges);
    else {
        ImFontConfig cfg;
        cfg.SizePixels = 13.0f * uiScale;
        io.Fonts->AddFontDefault(&cfg);
    }
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 6.0f;
    style.FrameRounding = 5.0f;
    style.FramePadding = ImVec2(8, 5);
    style.ItemSpacing = ImVec2(8, 6);
    style.WindowBorderSize = 0.0f;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.10f, 0.13f, 0.20f, 0.86f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.18f, 0.42f, 0.72f, 0.95f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.26f, 0.54f, 0.88f, 1.0f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.12f, 0.32f, 0.60f, 1.0f);
    style.Colors[ImGuiCol_PlotHistogram] = ImVec4(0.35f, 0.78f, 0.35f, 1.0f);
    // Multiplies the sizes set above in place, so it must follow them and run only once.
    style.ScaleAllSizes(uiScale);
    // Both backends need the ImGui context, and the OpenGL one also needs the GL context made
    // current above.
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    int status = 0;
    {
        // The game lives in this inner block so that it and the objects drawing it are destroyed
        // while the GL context still exists.
        std::unique_ptr<GameHost> host;
        try {
            LaunchOptions lo;
            lo.contentDir = opt.content;
            lo.dataDir = opt.dataDir;
            lo.seed = opt.seed;
            host = std::make_unique<GameHost>(lo);
        } catch (const eng::ContentError& e) {
            std::cerr << "slopeside-desktop: " << e.what() << "\n";
            status = 2;
        } catch (const std::exception& e) {
            std::cerr << "slopeside-desktop: " << e.what() << "\n";
            status = 1;
        }
        if (host) {
            // Playing, real time passes with the clock (a minimised window lets it run on);
            // a fixed-frame run keeps it frame-driven so that it repeats exactly.
            if (!fixedFrames) eng::Time::SetRealtimeSource(eng::Time::RealtimeSource::SteadyClock);
            eng::Url::SetOpener(eng::Url::OpenWithXdgOpen);
            SdlAudio audio;
            // The engine is handed the address of a local object, so the output is set back to
            // null before this block ends.
            if (audio.ok()) eng::Audio::SetOutput(&audio);
            GlRenderer gl;
            WorldDrawList worldList;
            UiDraw ui;
            ui.recordTexts = !opt.report.empty();
            // The interface is captured by reference. That holds because the world is stepped only
            // inside the loop below, while the object is alive.
            host->world().AddSystem(eng::FramePhase::Input, [&ui] { ui.DeliverPointerEvents(); });

            std::unique_ptr<ScriptDriver> driver;
            // Synthetic clicks: pressed now, released two frames later (ImGui sees both).
            struct QueuedClick {
                float x, y;
                int framesLeft;
            };
            // Holds the presses that still await their release, in window points.
            std::vector<QueuedClick> clicks;
            if (commands) {
                driver = std::make_unique<ScriptDriver>(*host, std::move(*commands), std::cout);
                // Turns a scripted click into mouse events. Two numbers are taken as a place in
                // drawable pixels; otherwise the target is the path of a button. A false result
                // with a reason tells the driver that the click could not be made.
                driver->SetClickHandler([&](const ScriptCommand& c, std::string& why) {
                    float x = 0, y = 0;
                    if (c.numbers.size() == 2) {
                        x = static_cast<float>(c.numbers[0]);
                        y = static_cast<float>(c.numbers[1]);
                    } else {
                        const eng::SceneObject* target = eng::UiInput::FindByPath(host->world(), c.target);
                        const UiDraw::DrawnButton* found = nullptr;
                        // The search runs over what the last drawn frame showed. If the path leads
                        // to no object, no button matches and the click fails with the same
                        // message as for a button that was not drawn. Among several matches the
                        // last one drawn is taken.
                        for (const auto& d : ui.drawnButtons())
                            if (d.button && &d.button->gameObject() == target) found = &d;
                        if (!found) {
                            why = "'" + c.target + "' is not drawn on the screen";
                            return false;
                        }
                        // The click goes to the middle of the button: edges at 100 and 180 give
                        // 140.
                        x = (found->min.x + found->max.x) * 0.5f;
                        y = (found->min.y + found->max.y) * 0.5f;
                    }
                    // Window points from drawable pixels.
                    int ww = 1, wh = 1, dw = 1, dh = 1;
                    SDL_GetWindowSize(window, &ww, &wh);
                    SDL_GL_GetDrawableSize(window, &dw, &dh);
                    // On a display with two pixels per point, a window 1280 wide has a drawable
                    // 2560 wide, so pixel 140 becomes point 70. The events need points because the
                    // loop scales them up again.
                    x = x * ww / dw;
                    y = y * wh / dh;
                    // The motion goes first, so the pointer is already over the button when the
                    // press arrives.
                    PushMouse(SDL_MOUSEMOTION, x, y);
                    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
                    // The next pass of the loop lowers the count to 1 and polls the press; the
                    // pass after it reaches 0 and pushes the release.
                    clicks.push_back({x, y, 2});
                    return true;
                });
            }

            bool running = true, visible = true, minimised = false, worldDrag = false, screenshotNow = false;
            bool fullScreen = false;
            // The pointer as the window's events tell it (synthetic clicks included): ImGui takes
            // it from here rather than from the system's cursor.
            float mouseX = -1e6f, mouseY = -1e6f;
            // mouseHeld is the present state of the button. mousePressed remembers a press until
            // the next drawn frame, even if the release came in the same batch of events.
            bool mouseHeld = false, mousePressed = false;
            auto last = std::chrono::steady_clock::now();
            // Run lengths are measured in game time from here, not from zero.
            const double start = eng::Time::time();
            while (running) {
                int ww = 1, wh = 1, dw = 1, dh = 1;
                SDL_GetWindowSize(window, &ww, &wh);
                SDL_GL_GetDrawableSize(window, &dw, &dh);
                // SDL reports the mouse in window points while the game's pointers use drawable
                // pixels; this factor converts between them, 2 on a display with two pixels per
                // point.
                const float px = static_cast<float>(dw) / std::max(1, ww);  // drawable pixels per window point
                eng::Display::width = dw;
                eng::Display::height = dh;
                // Combines the interface scale with the pixel ratio: 1.5 and 2 give 3 pixels per
                // layout unit, so a drawable 2560 wide is about 853 units wide. Read again every
                // frame, because the window can be resized.
                eng::Display::pointScale = uiScale * px;
                // The interface's layout units: points of the window.
                const float lw = dw / eng::Display::pointScale, lh = dh / eng::Display::pointScale;
                eng::Screen::Set(lw, lh, eng::Vec4(0, 0, lw, lh));

                // Done before the events are polled, so a release that is due is handled in this
                // same pass.
                for (auto& c : clicks)
                    if (--c.framesLeft == 0) PushMouse(SDL_MOUSEBUTTONUP, c.x, c.y);
                std::erase_if(clicks, [](const QueuedClick& c) { return c.framesLeft <= 0; });

                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    // ImGui is shown every event, whether or not the game uses it as well.
                    ImGui_ImplSDL2_ProcessEvent(&e);
                    if (e.type == SDL_MOUSEMOTION) {
                        mouseX = static_cast<float>(e.motion.x);
                        mouseY = static_cast<float>(e.motion.y);
                    } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.button == SDL_BUTTON_LEFT) {
                        mouseX = static_cast<float>(e.button.x);
                        mouseY = static_cast<float>(e.button.y);
                        mouseHeld = e.type == SDL_MOUSEBUTTONDOWN;
                        // Only ever switched on here; the drawing code clears it once ImGui has
                        // seen the press.
                        mousePressed = mousePressed || mouseHeld;
                    }
                    // ImGui works this out when it starts a frame, so it reflects the interface as
                    // it was last drawn.
                    const bool overUi = io.WantCaptureMouse;
                    switch (e.type) {
                        case SDL_QUIT: running = false; break;
                        case SDL_WINDOWEVENT:
                            if (e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                            if (e.window.event == SDL_WINDOWEVENT_HIDDEN) visible = false;
                            if (e.window.event == SDL_WINDOWEVENT_SHOWN) visible = true;
                            // The flag pairs the calls: a repeated minimise event does not pause
                            // twice, and a restore or maximise resumes only after a pause.
                            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                                minimised = true;
                                host->Pause();
                            }
                            if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED) &&
                                minimised) {
                                minimised = false;
                                host->Resume(0.0);  // the steady clock has counted the time away
                            }
                            break;
                        case SDL_MOUSEBUTTONDOWN:
                            // A press over the interface never starts a drag, so the world does
                            // not receive the moves and release that follow it.
                            if (e.button.button == SDL_BUTTON_LEFT && !overUi) {
                                worldDrag = true;
                                eng::Input::QueuePointer({0, eng::PointerPhase::Down, {e.button.x * px, e.button.y * px}});
                            }
                            break;
                        case SDL_MOUSEMOTION:
                            if (worldDrag) eng::Input::QueuePointer({0, eng::PointerPhase::Move, {e.motion.x * px, e.motion.y * px}});
                            break;
                        case SDL_MOUSEBUTTONUP:
                            // Whether the pointer is now over the interface is not checked here: a
                            // drag begun in the world must get its Up, or the game would go on
                            // holding the pointer.
                            if (e.button.button == SDL_BUTTON_LEFT && worldDrag) {
                                worldDrag = false;
                                eng::Input::QueuePointer({0, eng::PointerPhase::Up, {e.button.x * px, e.button.y * px}});
                            }
                            break;
                        case SDL_MOUSEWHEEL:
                            // The direction picks the factor and the number of notches the
                            // strength: two notches up give 1.1 with 20 points, one notch down
                            // gives 0.9 with 10.
                            if (!overUi && e.wheel.y != 0) {
                                int mx = 0, my = 0;
                                // Only the amount is read from the wheel event, so the place to
                                // zoom at comes from SDL's current mouse position.
                                SDL_GetMouseState(&mx, &my);
                                // One notch is a pinch of ten points: one unit of zoom.
                                eng::Input::QueueZoom({mx * px, my * px}, e.wheel.y > 0 ? 1.1f : 0.9f,
                                                      10.0f * static_cast<float>(std::abs(e.wheel.y)));
                            }
                            break;
                        case SDL_FINGERDOWN:
                        case SDL_FINGERMOTION:
                        case SDL_FINGERUP: {
                            const eng::PointerPhase phase = e.type == SDL_FINGERDOWN   ? eng::PointerPhase::Down
                                                            : e.type == SDL_FINGERUP ? eng::PointerPhase::Up
                                                                                     : eng::PointerPhase::Move;
                            // The mouse uses pointer 0, so finger ids are cut to 16 bits and moved
                            // up by one to stay clear of it. SDL gives finger positions as
                            // fractions of the window: 0.5 on a drawable 2560 wide is pixel 1280.
                            eng::Input::QueuePointer({1 + static_cast<int>(e.tfinger.fingerId & 0xffff), phase,
                                                      {e.tfinger.x * dw, e.tfinger.y * dh}});
                            break;
                        }
                        case SDL_KEYDOWN:
                        case SDL_KEYUP: {
                            const bool down = e.type == SDL_KEYDOWN;
                            const SDL_Keycode k = e.key.keysym.sym;
                            // The arrows are tracked as held keys and so need both press and
                            // release; they are handled before the filter below drops releases.
                            if (k == SDLK_LEFT) eng::Input::SetKeyHeld(eng::Key::Left, down);
                            if (k == SDLK_RIGHT) eng::Input::SetKeyHeld(eng::Key::Right, down);
                            if (k == SDLK_UP) eng::Input::SetKeyHeld(eng::Key::Up, down);
                            if (k == SDLK_DOWN) eng::Input::SetKeyHeld(eng::Key::Down, down);
                            // Past this point only the first press of a key counts, so holding F11
                            // does not flip the full-screen state over and over.
                            if (!down || e.key.repeat) break;
                            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) eng::Input::QueueKeyDown(eng::Key::Escape);
                            if (k == SDLK_F11) {
                                fullScreen = !fullScreen;
                                SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                            }
                            // Only noted here, because the picture has to be taken after this
                            // frame has been drawn.
                            if (k == SDLK_F12) screenshotNow = true;
                            break;
                        }
                        default: break;
                    }
                }
                // Leaves before another game step is made; the saving quit after the loop still
                // runs.
                if (!running) break;

                const auto now = std::chrono::steady_clock::now();
                const float realDt = std::chrono::duration<float>(now - last).count();
                last = now;
                // A real step is capped at a quarter of a second, so a stall of two seconds
                // advances the game by 0.25 rather than in one large jump. The time of the last
                // pass is updated even while minimised, so the first step after a restore is short
                // too.
                if (!minimised) host->world().Step(fixedFrames ? host->options().frameTime : std::min(realDt, 0.25f));
                if (host->world().quitting() || eng::Application::quitRequested) break;

                // SDL's own window flags are checked besides the tracked state, so a window that
                // is already minimised is not drawn before its event arrives.
                const bool draw = visible && !minimised && !(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED);
                if (draw) {
                    const eng::Camera* cam = eng::Camera::Main();
                    worldList.Build(host->world(), cam, eng::Time::unscaledTime());
                    // The world is drawn first and the interface over it. The same list is then
                    // passed to the interface and to the report.
                    gl.Draw(worldList, dw, dh, px);
                    ImGui_ImplOpenGL3_NewFrame();
                    ImGui_ImplSDL2_NewFrame();
                    // Must come after the SDL backend's new frame, which writes its own idea of
                    // the mouse, and before ImGui's, which reads it.
                    io.MousePos = ImVec2(mouseX, mouseY);
                    // A press and release polled together still count as down for one frame, so a
                    // very quick click is not lost.
                    io.MouseDown[0] = mouseHeld || mousePressed;
                    mousePressed = false;
                    ImGui::NewFrame();
                    ui.Frame(host->world(), cam, worldList);
                    ImGui::Render();
                    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
                }
                // The rest of this pass still runs after a script error; the loop then ends with
                // the status for bad input.
                if (driver && driver->error()) {
                    cli::ReportScriptError(opt.script, *driver->error(), std::cerr);
                    status = 2;
                    running = false;
                }
                // A fixed-frame run ends after its seconds; a screenshot run after a second of
                // play; either only once the script has finished.
                const double played = eng::Time::time() - start;
                // Without fixed frames or a screenshot path this stays false and play goes on
                // until the player leaves. Waiting for the queued clicks lets a scripted press get
                // its release before the run ends.
                const bool timeUp = (fixedFrames ? played >= opt.seconds : !opt.screenshot.empty() && played >= 1.0) &&
                                    (!driver || driver->done()) && clicks.empty();
                if (draw && screenshotNow) {
                    WritePng(ScreenshotName(), gl, dw, dh);
                    screenshotNow = false;
                }
                // Both outputs describe the frame drawn in this pass, and the pixels have to be
                // read before the swap below.
                if (draw && timeUp) {
                    if (!opt.screenshot.empty() && !WritePng(opt.screenshot, gl, dw, dh)) status = 1;
                    if (!opt.report.empty()) WriteReport(opt.report, worldList, ui, eng::Camera::Main(), dw, dh);
                }
                if (draw) SDL_GL_SwapWindow(window);
                if (timeUp) running = false;
            }
            // Skipped when the game has already begun to quit by itself, so it is not asked twice.
            if (!host->world().quitting()) host->Quit();  // closing the window saves
            // Detaches the engine from the local audio object before that object is destroyed at
            // the end of this block.
            eng::Audio::SetOutput(nullptr);
        }
    }

    // Taken down in the reverse order of setup: the OpenGL backend frees its objects while the
    // context is still there, and the window goes before SDL itself.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
