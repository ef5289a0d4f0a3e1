// quiltera: the game. A window when there is a display, headless otherwise or with --headless;
// --script plays a scenario headless and exits (see docs/scenarios.md).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "LabelOverlay.h"
#include "RecordingDesktopHost.h"
#include "Scenario.h"
#include "StateDump.h"
#include "audio/AudioEngine.h"
#include "audio/SdlMixerAudio.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/Director.h"
#include "host/Host.h"
#include "platform/Headless.h"
#include "shell/AppDelegate.h"
#include "shell/GameScene.h"
#include "shell/LogoMediator.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"
#if QE_HAVE_SDL2
#include "platform/SdlFrontend.h"
#endif

using namespace qe;
using nlohmann::json;

namespace quiltera {
int runDemo(int argc, char** argv);
}

namespace {

struct Options {
    bool headless = false;
    bool labels = false;  // developer overlay: picture names over the sprites
    std::string assets = QT_DEFAULT_ASSETS;
    Size size{768, 1024};
    int room = -1;
    std::string script;
    bool seeded = false;
    uint32_t seed = 0;
    double seconds = -1;  // headless without a script: how long to play before the screenshot
    std::string shot = "out/quiltera.png";
};

void usage() {
    fprintf(stderr,
            "usage: quiltera [--headless] [--assets DIR] [--size WxH] [--room N] [--script FILE] [--seed N]\n"
            "                [--seconds S] [--shot FILE] [--labels]\n"
            "       quiltera --demo [--headless] [--shot FILE] [--size WxH] [--seconds S]\n");
}

bool readInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    out = strtol(text, &end, 10);
    return end && end != text && !*end && out >= low && out <= high;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto bad = [&](const char* what) {
            fprintf(stderr, "quiltera: %s \"%s\"\n", what, value ? value : "");
            return false;
        };
        long n = 0;
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--labels") {
            o.labels = true;
            continue;
        }
        if (!value) {
            fprintf(stderr, "quiltera: unknown or incomplete option \"%s\"\n", a.c_str());
            return false;
        }
        ++i;
        if (a == "--assets") {
            o.assets = value;
        } else if (a == "--size") {
            int w = 0, h = 0;
            char end = 0;
            if (sscanf(value, "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0 || w > 8192 || h > 8192)
                return bad("bad --size (want WxH, e.g. 768x1024)");
            o.size = Size(static_cast<float>(w), static_cast<float>(h));
        } else if (a == "--room") {
            if (!readInt(value, houseAnimation, houseMache, n)) return bad("bad --room (want 0 to 8)");
            o.room = static_cast<int>(n);
        } else if (a == "--script") {
            o.script = value;
        } else if (a == "--seed") {
            if (!readInt(value, 0, 0xFFFFFFFFL, n)) return bad("bad --seed");
            o.seeded = true;
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--seconds") {
            char* end = nullptr;
            o.seconds = strtod(value, &end);
            if (!end || *end || o.seconds < 0) return bad("bad --seconds");
        } else if (a == "--shot") {
            o.shot = value;
        } else {
            fprintf(stderr, "quiltera: unknown option \"%s\"\n", a.c_str());
            return false;
        }
    }
    return true;
}

// What the running scene is, for dumps.
json sceneSummary() {
    Scene* scene = Director::getInstance()->getRunningScene();
    Node* top = scene && !scene->getChildren().empty() ? scene->getChildren()[0] : nullptr;
    if (dynamic_cast<LogoMediator*>(top)) return {{"kind", "logo"}};
    if (dynamic_cast<StartScene*>(top)) return {{"kind", "title"}};
    if (auto* hub = dynamic_cast<GameScene*>(top))
        return {{"kind", "hub"}, {"houseIndex", GameScene::_houseIndex}, {"placeIndex", hub->placeIndex}};
    return {{"kind", scene ? "other" : "none"}};
}

json gameState() {
    GameData* d = GameData::getInstance();
    auto ints = [](const auto& array) { return json(std::vector<int>(array.begin(), array.end())); };
    return {
        {"GameData",
         {{"HairIndex", d->getHairIndex()}, {"HatIndex", d->getHatIndex()}, {"NecklaceIndex", d->getNecklaceIndex()},
          {"EarringIndex", d->getEarringIndex()}, {"DressIndex", d->getDressIndex()},
          {"ShangyiIndex", d->getShangyiIndex()}, {"KuziIndex", d->getKuziIndex()},
          {"ZhuangshiIndex", d->getZhuangshiIndex()}, {"XiegengIndex", d->getXiegengIndex()},
          {"ChuanglianIndex", d->getChuanglianIndex()}, {"CheshenIndex", d->getCheshenIndex()},
          {"ChedingIndex", d->getChedingIndex()}, {"ChediIndex", d->getChediIndex()},
          {"ChelunIndex", d->getChelunIndex()}, {"MakeUpRender", d->getMakeUpRender() != nullptr}}},
        {"GameOther",
         {{"duihua", ints(GameOther::duihua)}, {"isFormSpa", GameOther::isFormSpa},
          {"mianmos", ints(GameOther::mianmos)}, {"macheItems", ints(GameOther::macheItems)},
          {"macheIndexVector", GameOther::macheIndexVector}, {"jiejingPosx", GameOther::jiejingPosx},
          {"isPlay", GameOther::isPlay}, {"isMenuTouch", GameOther::isMenuTouch},
          {"spaToufa", GameOther::spaToufa}, {"spaMianmo", GameOther::spaMianmo},
          {"spaYandai", GameOther::spaYandai}, {"spaHaitou", GameOther::spaHaitou},
          {"spaQueban", GameOther::spaQueban}, {"spaFengci", ints(GameOther::spaFengci)},
          {"spaFengci2", ints(GameOther::spaFengci2)}, {"spaZamei", ints(GameOther::spaZamei)},
          {"stars", GameOther::starVector.size()}}},
        {"StartScene", {{"isSound", StartScene::isSound}}},
        {"GameScene", {{"houseIndex", GameScene::_houseIndex}, {"menuOffY", GameScene::menuOffY},
                       {"isrefresh", GameScene::isrefresh}}},
        {"volumes", {{"music", AudioEngine::getInstance()->getBackgroundMusicVolume()},
                     {"effects", AudioEngine::getInstance()->getEffectsVolume()}}},
    };
}

json hostCalls(const quiltera::RecordingDesktopHost& host) {
    json calls = json::array();
    for (const auto& c : host.calls())
        calls.push_back({{"class", c.className}, {"method", c.method}, {"signature", c.signature}, {"found", c.found}});
    return calls;
}

bool ensureParent(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !strcmp(argv[1], "--demo")) return quiltera::runDemo(argc - 1, argv + 1);
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    struct stat st;
    if (stat(o.assets.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "quiltera: the asset folder \"%s\" does not exist\n", o.assets.c_str());
        return 2;
    }
    quiltera::Scenario scenario;
    if (!o.script.empty()) {
        std::string error;
        if (!scenario.load(o.script, error)) {
            fprintf(stderr, "quiltera: %s\n", error.c_str());
            return 2;
        }
        o.headless = true;  // a scenario plays on the virtual clock
    }

    FileUtils::setSearchRoot(o.assets);
    if (o.seeded) Random::seed(o.seed);
    auto& host = Host::install<quiltera::RecordingDesktopHost>();
    Director::getInstance()->setWindowSize(o.size);
    if (o.labels) quiltera::showLabels(QT_LABEL_FONT);
    AppDelegate app;
    app.startRoom = o.room;
    quiltera::DumpSources sources{sceneSummary, [&host] { return hostCalls(host); }, gameState};

#if QE_HAVE_SDL2
    if (!o.headless) {
        std::string why;
        if (SdlFrontend::displayAvailable(&why)) {
            AudioEngine::setInstance(openDesktopAudio());
            SdlFrontend window(&app);
            if (window.launch()) {
                window.run(o.seconds > 0 ? o.seconds : 0);
                AudioEngine::destroyInstance();
                Director::destroyInstance();
                return 0;
            }
            why = window.lastError();
            AudioEngine::setInstance(nullptr);
            if (window.appLaunched()) Director::destroyInstance();
        }
        log("quiltera: no window (%s); running headless", why.c_str());
    }
#else
    if (!o.headless) log("quiltera: built without SDL2; running headless");
#endif

    Director::getInstance()->setWindowSize(o.size);
    if (o.labels) quiltera::showLabels(QT_LABEL_FONT);
    HeadlessFrontend frontend(&app);
    if (!frontend.launch()) {
        log("quiltera: the game did not start");
        return 1;
    }
    int status = 0;
    if (!o.script.empty()) {
        quiltera::Scenario::Hooks hooks;
        hooks.dump = [&sources](const std::string& file) {
            return ensureParent(file) && quiltera::writeDump(file, sources);
        };
        hooks.host = [](const std::string& name) {
            if (!Host::hasCallback(name)) log("quiltera: the host has no callback \"%s\"", name.c_str());
            Host::fire(name);
        };
        std::string error;
        if (!scenario.run(frontend, hooks, error)) {
            fprintf(stderr, "quiltera: %s\n", error.c_str());
            status = 1;
        }
    } else {
        frontend.advance(o.seconds >= 0 ? o.seconds : 4.0);
        if (ensureParent(o.shot) && frontend.screenshot(o.shot))
            printf("quiltera: headless run; screenshot written to %s\n", o.shot.c_str());
        else
            status = 1;
    }
    Director::destroyInstance();
    return status;
}
