// The engine demo (`quiltera --demo`): a window on a small scene (drag the tiles, Escape quits)
// or, headless, the virtual clock advanced and a screenshot written.
//   quiltera --demo [--headless] [--shot FILE] [--size WxH] [--seconds S]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Scenario.h"
#include "audio/AudioEngine.h"
#include "audio/SdlMixerAudio.h"
#include "base/Log.h"
#include "core/Application.h"
#include "core/Director.h"
#include "base/FileUtils.h"
#include "image/Image.h"
#include "layout/LayoutLoader.h"
#include "scene/NodePath.h"
#include "skeleton/SkeletonNode.h"
#include "platform/Headless.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#if QE_HAVE_SDL2
#include "platform/SdlFrontend.h"
#endif

using namespace qe;

namespace {

// The defaults double as markers for options that were not given. The empty shot and the negative
// seconds are resolved late, in runDemo, because their meaning depends on whether a window opens.
struct Options {
    bool headless = false;
    std::string shot;        // empty: headless writes out/demo.png, the window writes none
    Size size{768, 1024};
    double seconds = -1;     // negative: headless 0.5 s, the window until closed
    bool help = false;
};

void usage(FILE* to) {
    fprintf(to, "usage: quiltera --demo [--headless] [--shot FILE] [--size WxH] [--seconds S]\n");
}

// Reads the options left to right, so a repeated option overrides the earlier one. False means the
// reason has already gone to stderr. --help returns at once, so what follows it is not checked,
// while a bad option before it still fails.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option that needs a value but stands last fails its own test below and drops to the
        // final else, so a closing "--shot" is reported as unknown or incomplete.
        bool hasValue = i + 1 < argc;
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            o.help = true;
            return true;
        } else if (!strcmp(a, "--headless")) {
            o.headless = true;
        } else if (!strcmp(a, "--shot") && hasValue) {
            o.shot = argv[++i];
        } else if (!strcmp(a, "--size") && hasValue) {
            int w = 0, h = 0;
            char end = 0;
            // The extra %c catches trailing text: "768x1024" converts two items and passes,
            // "768x1024px" converts three and "768" only one, so both are refused.
            if (sscanf(argv[++i], "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
                fprintf(stderr, "quiltera: bad --size \"%s\" (want WxH, each side 1 to 8192, e.g. 768x1024)\n", argv[i]);
                return false;
            }
            o.size = Size(static_cast<float>(w), static_cast<float>(h));
        } else if (!strcmp(a, "--seconds") && hasValue) {
            char* end = nullptr;
            o.seconds = strtod(argv[++i], &end);
            // An empty word leaves end at the start, and trailing text leaves *end set. Writing
            // !(seconds >= 0) instead of seconds < 0 also turns away NaN, for which every ordered
            // comparison is false.
            if (!end || end == argv[i] || *end || !(o.seconds >= 0) || o.seconds > 86400) {
                fprintf(stderr, "quiltera: bad --seconds \"%s\" (want 0 to 86400)\n", argv[i]);
                return false;
            }
        } else {
            fprintf(stderr, "quiltera: unknown or incomplete option \"%s\"\n", a);
            return false;
        }
    }
    return true;
}

// The front-most tile under a window point.
Sprite* tileAt(Scene* scene, Vec2 p) {
    const auto& children = scene->getChildren();
    // Goes from the end of the list because buildScene adds the tiles in rising z order, so the
    // first hit is the one drawn on top where tiles overlap.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* sprite = dynamic_cast<Sprite*>(*it);
        if (!sprite) continue;
        // Testing in the tile's own space lets the hit box turn and scale with the tile, with no
        // need to handle its rotation here.
        Vec2 local = sprite->convertToNodeSpace(p);
        Size s = sprite->getContentSize();
        // The left and bottom edges count as inside, the right and top edges as outside.
        if (local.x >= 0 && local.y >= 0 && local.x < s.width && local.y < s.height) return sprite;
    }
    return nullptr;
}

// The application object that runDemo hands to either front end. The size is fixed in the
// constructor because launching builds the scene from it. held_ and girls_ are plain pointers into
// that scene and must not be used once it is gone.
class DemoApp : public Application {
public:
    explicit DemoApp(Size size) : size_(size) {}
    // Called when the Back key is released. runDemo sets it only once a window has launched; while
    // it is empty the key does nothing.
    std::function<void()> onBack;

    void initGLContextAttrs() override { GLView::setGLContextAttrs(GLContextAttrs{}); }

    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setOpenGLView(GLView::create("Quiltera"));
        director->setAnimationInterval(1.0 / 60);
        // The director gets the same size that buildScene lays out for, and gets it before the
        // scene starts to run.
        director->setWindowSize(size_);
        director->runWithScene(buildScene());
        return true;
    }
    void applicationDidEnterBackground() override {
        Director::getInstance()->stopAnimation();
        AudioEngine::getInstance()->pauseBackgroundMusic();
        AudioEngine::getInstance()->pauseAllEffects();
    }
    // Undoes applicationDidEnterBackground call for call. Anything newly paused there needs its
    // counterpart here.
    void applicationWillEnterForeground() override {
        Director::getInstance()->startAnimation();
        AudioEngine::getInstance()->resumeBackgroundMusic();
        AudioEngine::getInstance()->resumeAllEffects();
    }

private:
    // The demo screen: a layout (with a particle emitter in it), the two-layer princess skeleton
    // playing its idle loop (a tap makes her hop), and a few tiles to drag.
    Scene* buildScene() {
        Scene* scene = Scene::create();
        // Positions are written for a 768 by 1024 screen and stretched by sx and sy, while tile
        // scales use the smaller factor so the pictures keep their proportions. A 1536x1024 window
        // gives sx 2, sy 1 and s 1.
        float sx = size_.width / 768, sy = size_.height / 1024, s = std::min(sx, sy);
        Node* screen = LayoutLoader::load("demo.csb");
        screen->setScale(sx, sy);
        // The order of -1 puts the layout behind the tiles, which take 0 to 5.
        scene->addChild(screen, -1);
        Node* stage = findNodeByPath(screen, "stage");
        for (const char* name : {"huanzhuang_xiaceng", "huanzhuang_shangceng"}) {
            SkeletonNode* girl = SkeletonNode::create(std::string(name) + ".json", std::string(name) + ".atlas", 1);
            // A skeleton that could not be created is left out, and skins_ does not move on for
            // it.
            if (!girl) continue;
            // The counter steps by four skins: the first skeleton created gets "pifu1", the second
            // "pifu5".
            girl->setSkin("pifu" + std::to_string(1 + skins_++ * 4));
            girl->setAnimation(0, "daiji", true);
            if (stage) stage->addChild(girl);
            girls_.push_back(girl);
        }
        // Lays out two rows of three: i % 3 is the column and i / 3 the row. Tile 4 is in column
        // 1, row 1, so at 380, 180 before stretching, with rotation 60 and scale 0.7 times s.
        for (int i = 0; i < 6; ++i) {
            Sprite* sprite = Sprite::create("demo_tile.png");
            sprite->setPosition((140.0f + (i % 3) * 240) * sx, (60.0f + (i / 3) * 120) * sy);
            sprite->setRotation(i * 15.0f);
            sprite->setScale((0.5f + 0.05f * i) * s);
            // The last tile reaches 170 + 5 * 15 = 245, which still fits the byte.
            sprite->setOpacity(static_cast<uint8_t>(170 + i * 15));
            scene->addChild(sprite, i);
        }
        // One tile turns slowly, so a window shows the clock running.
        Node* spinner = scene->getChildren().back();
        // Scaling by dt keeps the speed independent of the frame rate: a frame of 1/60 s adds 0.5.
        spinner->schedule([spinner](float dt) { spinner->setRotation(spinner->getRotation() + 30 * dt); }, "spin");

        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this, scene](Touch* t, Event*) {
            held_ = tileAt(scene, t->getLocation());
            // A touch that misses the tiles replaces the idle loop on track 0 with one run of
            // "donghua1", then queues the loop behind it so the skeleton does not stop on the last
            // frame.
            if (!held_)
                for (SkeletonNode* girl : girls_) {
                    girl->setAnimation(0, "donghua1", false);
                    girl->addAnimation(0, "daiji", true);
                }
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) {
            // Adding the delta keeps the tile at the same offset from the finger; setting the
            // touch point itself would make it jump on the first move.
            if (held_) held_->setPosition(held_->getPosition() + t->getDelta());
        };
        touch->onTouchEnded = [this](Touch*, Event*) { held_ = nullptr; };
        // A cancelled touch must let go too, or held_ would still name the tile afterwards.
        touch->onTouchCancelled = touch->onTouchEnded;
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode key, Event*) {
            if (key == KeyCode::Back && onBack) onBack();
        };
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->addEventListenerWithSceneGraphPriority(touch, scene);
        events->addEventListenerWithSceneGraphPriority(keys, scene);
        return scene;
    }

    Size size_;
    // Null while no tile is being dragged.
    Node* held_ = nullptr;  // owned by the scene
    std::vector<SkeletonNode*> girls_;  // owned by the scene
    int skins_ = 0;
};

// Draws a fresh frame of the current state, so it has to run before the director is destroyed. The
// path is tested first, which gives a precise reason and spares the render when the file cannot be
// written.
bool writeShot(const std::string& path) {
    if (std::string why = quiltera::whyNotWritable(path); !why.empty()) {
        log("quiltera: cannot write the screenshot \"%s\": %s", path.c_str(), why.c_str());
        return false;
    }
    const Framebuffer& fb = Director::getInstance()->render();
    if (!writePng(path, fb.width(), fb.height(), fb.toRGBA().data())) {
        log("quiltera: could not write the screenshot \"%s\"", path.c_str());
        return false;
    }
    printf("quiltera: screenshot written to %s\n", path.c_str());
    return true;
}

}  // namespace

namespace quiltera {

// argv[0] is "--demo"; the demo's own options follow.
int runDemo(int argc, char** argv) {
    // The exit status is 2 for bad options, 1 when the application does not launch or a screenshot
    // fails, and 0 otherwise, help included.
    Options options;
    if (!parse(argc, argv, options)) {
        usage(stderr);
        return 2;
    }
    if (options.help) {
        usage(stdout);
        return 0;
    }
    // A search root that is already set wins over the built-in default.
    if (FileUtils::getSearchRoot().empty()) FileUtils::setSearchRoot(QT_DEFAULT_ASSETS);
    DemoApp app(options.size);
    // Set when the window attempt got as far as launching the application, so that the headless
    // front end below does not launch the same object a second time.
    bool launched = false;
    int status = 0;

#if QE_HAVE_SDL2
    if (!options.headless) {
        std::string why;
        if (SdlFrontend::displayAvailable(&why)) {
            AudioEngine::setInstance(openDesktopAudio());
            SdlFrontend window(&app);
            if (window.launch()) {
                // Capturing window by reference works because run returns before window goes out
                // of scope.
                app.onBack = [&window] { window.quit(); };
                // The unset value of -1 becomes 0 here, so in a window "--seconds 0" acts like no
                // limit given. Headless, it really advances by 0 seconds.
                window.run(options.seconds > 0 ? options.seconds : 0);
                // Without --shot a window run writes nothing. The shot comes before the teardown
                // because it needs the director.
                if (!options.shot.empty() && !writeShot(options.shot)) status = 1;
                AudioEngine::destroyInstance();
                Director::destroyInstance();
                return status;
            }
            // The window's own reason replaces the text from the display check and ends up in the
            // log line below. The desktop audio is taken out again before going on headless.
            why = window.lastError();
            launched = window.appLaunched();
            AudioEngine::setInstance(nullptr);
        }
        log("quiltera: no window (%s); running headless", why.c_str());
    }
#else
    if (!options.headless) log("quiltera: built without SDL2; running headless");
#endif

    HeadlessFrontend frontend(&app);
    if (!launched && !frontend.launch()) {
        log("quiltera: the application did not launch");
        return 1;
    }
    frontend.advance(options.seconds >= 0 ? options.seconds : 0.5);
    // Unlike the window, a headless run writes a picture even when no name was given.
    if (!writeShot(options.shot.empty() ? "out/demo.png" : options.shot)) status = 1;
    Director::destroyInstance();
    return status;
}

}  // namespace quiltera
