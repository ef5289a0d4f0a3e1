// The library's entry points, over the embedded front-end and the game's start-up hooks.
#include "NativeGame.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "GameState.h"
#include "StateDump.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#if QE_HAVE_GL
#include "gpu/GlesRenderer.h"
#endif
#include "host/Host.h"
#include "platform/Embedded.h"
#include "shell/AppDelegate.h"
#include "shell/GameScene.h"
#include "shell/StartScene.h"
#include "state/Progress.h"

using namespace qe;

namespace quiltera::native {
namespace {

struct Game {
    AppDelegate app;
    EmbeddedFrontend surface{&app};
};

// Made on first use and kept for the process: host threads may still be calling in when the
// process ends, and callbacks queued before start wait in its queue.
Game& game() {
    static Game* g = [] {
        auto* made = new Game();
        // Host callbacks join the input queue, so they keep their order with it.
        Host::routeCallbacks([made](const std::string& name) { made->surface.post([name] { Host::dispatch(name); }); });
        made->surface.setResizeHandler([](Size) {
            // The layouts follow the new size as at start: the room (or the title) is built anew.
            std::string kind = sceneSummary().value("kind", "");
            if (kind == "hub" && GameScene::gameScene)
                GameScene::setLoading(GameScene::gameScene, GameScene::_houseIndex, 0);
            else if (kind == "title")
                Director::getInstance()->replaceScene(StartScene::createScene(StartScene::_isNoStart));
        });
        return made;
    }();
    return *g;
}

std::atomic<bool> g_started{false};
std::mutex g_startMutex;
std::mutex g_hostCallsMutex;
std::function<std::vector<HostCall>()> g_hostCalls;

bool checkAssets(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::u8path(folder);
    if (folder.empty() || !fs::exists(path, error)) {
        log("quiltera: the asset folder \"%s\" is missing", folder.c_str());
        return false;
    }
    if (!fs::is_directory(path, error)) {
        log("quiltera: the asset folder \"%s\" is no folder", folder.c_str());
        return false;
    }
    fs::directory_iterator listing(path, error);
    if (error) {
        log("quiltera: the asset folder \"%s\" cannot be read: %s", folder.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool checkStart(const StartSettings& s) {
    if (g_started) {
        log("quiltera: the game is already started");
        return false;
    }
    if (s.width <= 0 || s.height <= 0 || s.width > 8192 || s.height > 8192) {
        log("quiltera: refusing a %d x %d surface (each side 1 to 8192)", s.width, s.height);
        return false;
    }
    return checkAssets(s.assets);
}

Vec2 point(float x, float y) { return {x, y}; }

}  // namespace

bool start(const StartSettings& settings) {
    if (EmbeddedFrontend::insideGame()) {
        // A host method the start-up called: the start lock is this thread's already.
        log("quiltera: start called from inside the game (a host method calling back); refused");
        return false;
    }
    std::lock_guard<std::mutex> lock(g_startMutex);
    Game& g = game();
    bool launched = false;
    bool entered = g.surface.withGame(
        [&] {
            if (!checkStart(settings)) return;
            FileUtils::setSearchRoot(settings.assets);
            Progress::setFolder(settings.data, false);  // read by the launch below
            Director::getInstance()->setWindowSize(Size(static_cast<float>(settings.width), static_cast<float>(settings.height)));
            launched = true;
        },
        "start");
    if (!entered || !launched) return false;
    if (!g.surface.launch()) {
        g.surface.withGame([] { log("quiltera: the game did not start"); });
        return false;
    }
    g_started = true;
    return true;
}

bool started() { return g_started; }

void frame() {
    if (g_started) game().surface.frame();
}
void frame(double seconds) {
    if (g_started) game().surface.frame(seconds);
}
bool picture(uint8_t* pixels, size_t capacity) { return g_started && game().surface.picture(pixels, capacity); }
void resize(int width, int height) {
    if (g_started) game().surface.resize(Size(static_cast<float>(width), static_cast<float>(height)));
}

#if QE_HAVE_GL
namespace {
// Made in the host's context on the drawing thread and used under the game lock only.
std::unique_ptr<GlesRenderer> g_gl;
}  // namespace

bool drawGl(int width, int height) {
    if (!g_started) return false;
    bool drawn = false;
    game().surface.withGame(
        [&] {
            if (width <= 0 || height <= 0) {
                log("quiltera: drawGl needs the surface's size, not %d x %d", width, height);
                return;
            }
            if (!g_gl) {
                auto made = std::make_unique<GlesRenderer>();
                if (!made->init()) {
                    log("quiltera: drawGl needs a current OpenGL ES 2 context on the calling thread");
                    return;
                }
                g_gl = std::move(made);
            }
            Director* director = Director::getInstance();
            g_gl->setViewport(0, 0, width, height);
            director->setFrameBackend(g_gl.get());
            director->drawFrame();
            director->setFrameBackend(nullptr);  // picture() and the photo stay the software renderer's
            drawn = true;
        },
        "drawGl");
    return drawn;
}

void glContextCreated() {
    game().surface.withGame(
        [] {
            if (!g_gl) return;
            g_gl->abandon();
            g_gl.reset();
        },
        "glContextCreated");
}
#else
bool drawGl(int, int) {
    note("quiltera: built without OpenGL ES 2; drawGl draws nothing");
    return false;
}
void glContextCreated() {}
#endif

void touchBegan(int id, float x, float y) {
    if (g_started) game().surface.touchBegan(id, point(x, y));
}
void touchMoved(int id, float x, float y) {
    if (g_started) game().surface.touchMoved(id, point(x, y));
}
void touchEnded(int id, float x, float y) {
    if (g_started) game().surface.touchEnded(id, point(x, y));
}
void touchCancelled(int id, float x, float y) {
    if (g_started) game().surface.touchCancelled(id, point(x, y));
}
void backKey() {
    if (g_started) game().surface.backKey();
}
void pause() {
    if (g_started) game().surface.pause();
}
void resume() {
    if (g_started) game().surface.resume();
}

void note(const std::string& line) {
    if (EmbeddedFrontend::insideGame())
        log("%s", line.c_str());  // the game's thread, holding its lock
    else
        game().surface.withGame([&] { log("%s", line.c_str()); }, "a log line");
}

void setHostCalls(std::function<std::vector<HostCall>()> calls) {
    std::lock_guard<std::mutex> lock(g_hostCallsMutex);
    g_hostCalls = std::move(calls);
}

std::string dump() {
    if (!g_started) return "{}";
    std::string json = "{}";
    game().surface.withGame(
        [&] {
            std::function<std::vector<HostCall>()> calls;
            {
                std::lock_guard<std::mutex> lock(g_hostCallsMutex);
                calls = g_hostCalls;
            }
            DumpSources sources{sceneSummary,
                                [&] {
                                    if (calls) return hostCalls(calls());
                                    auto* recorder = dynamic_cast<RecordingHost*>(&Host::backend());
                                    return hostCalls(recorder ? recorder->calls() : std::vector<HostCall>{});
                                },
                                gameState};
            json = buildDump(sources).dump();
        },
        "dump");
    return json;
}

}  // namespace quiltera::native
