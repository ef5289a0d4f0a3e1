// quiltera: the game. A window when there is a display, headless otherwise or with --headless;
// --script plays a scenario headless and exits (see docs/scenarios.md).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "GameState.h"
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
    bool verbose = false;
    bool timeFrames = false;
    bool help = false;
};

constexpr int kMaxSide = 8192;  // the largest window side, in points

const char* const kUsage =
    "usage: quiltera [--headless] [--assets DIR] [--size WxH] [--room N] [--script FILE] [--seed N]\n"
    "                [--seconds S] [--shot FILE] [--verbose] [--labels] [--time-frames]\n"
    "       quiltera --demo [--headless] [--shot FILE] [--size WxH] [--seconds S]\n"
    "       quiltera --help\n"
    "\n"
    "  --headless     no window: play on the virtual clock, then write a screenshot\n"
    "  --assets DIR   the asset folder (default: the placeholder pack of the build)\n"
    "  --size WxH     the window size in points, each side 1 to 8192 (default 768x1024)\n"
    "  --room N       open the hub on room N at once: 0 intro, 1 makeup, 2 show, 3 spa,\n"
    "                 4 dress-up, 5 map, 6 DIY, 7 flower, 8 carriage\n"
    "  --script FILE  play a scenario headless, then exit (see docs/scenarios.md)\n"
    "  --seed N       seed the shared random generator (0 to 4294967295)\n"
    "  --seconds S    how long to play: headless before the screenshot (default 4),\n"
    "                 in a window before closing it (default: until closed); at most 86400\n"
    "  --shot FILE    where the headless screenshot goes (default out/quiltera.png)\n"
    "  --verbose      also print each call to the host activity (the ad calls)\n"
    "  --labels       draw each picture's file name over it (for developers)\n"
    "  --time-frames  headless: draw every frame and print the CPU time of drawing (mean,\n"
    "                 busiest second, longest frame); in a window: drawing apart from the\n"
    "                 upload and present\n"
    "  --demo         the engine demo, not the game\n"
    "  -h, --help     print this and exit\n"
    "\n"
    "In the window the mouse is the finger; Escape or Backspace is the back key.\n";

void usage(FILE* to) { fputs(kUsage, to); }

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
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (a == "--labels") {
            o.labels = true;
            continue;
        }
        if (a == "--time-frames") {
            o.timeFrames = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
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
            if (sscanf(value, "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
                return bad("bad --size (want WxH, each side 1 to 8192, e.g. 768x1024)");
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
            if (!end || end == value || *end || !(o.seconds >= 0))
                return bad("bad --seconds (want a number of 0 or more)");
            if (o.seconds > quiltera::kMaxScenarioSeconds)
                return bad("bad --seconds (at most 86400, one day of play)");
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
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !strcmp(argv[1], "--demo")) return quiltera::runDemo(argc - 1, argv + 1);
    Options o;
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }
    if (o.help) {
        usage(stdout);
        return 0;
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
    auto& host = Host::install<quiltera::RecordingDesktopHost>(o.verbose);
    Director::getInstance()->setWindowSize(o.size);
    if (o.labels) quiltera::showLabels(QT_LABEL_FONT);
    AppDelegate app;
    app.startRoom = o.room;
    quiltera::DumpSources sources{quiltera::sceneSummary, [&host] { return quiltera::hostCalls(host.calls()); }, quiltera::gameState};

#if QE_HAVE_SDL2
    if (!o.headless) {
        std::string why;
        if (SdlFrontend::displayAvailable(&why)) {
            AudioEngine::setInstance(openDesktopAudio());
            SdlFrontend window(&app);
            if (window.launch()) {
                window.setTimeFrames(o.timeFrames);
                window.run(o.seconds > 0 ? o.seconds : 0);
                if (o.timeFrames) printf("quiltera: %s\n", window.frameReport().c_str());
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
    frontend.setTimeFrames(o.timeFrames);
    if (!frontend.launch()) {
        log("quiltera: the game did not start");
        return 1;
    }
    int status = 0;
    if (!o.script.empty()) {
        quiltera::Scenario::Hooks hooks;
        hooks.dump = [&sources](const std::string& file) { return quiltera::writeDump(file, sources); };
        hooks.host = [](const std::string& name) { Host::fire(name); };
        std::string error;
        if (!scenario.run(frontend, hooks, error)) {
            fprintf(stderr, "quiltera: %s\n", error.c_str());
            status = 1;
        }
    } else {
        frontend.advance(o.seconds >= 0 ? o.seconds : 4.0);
        std::string why = quiltera::whyNotWritable(o.shot);
        if (why.empty() && frontend.screenshot(o.shot)) {
            printf("quiltera: headless run; screenshot written to %s\n", o.shot.c_str());
        } else {
            fprintf(stderr, "quiltera: cannot write the screenshot \"%s\": %s\n", o.shot.c_str(),
                    why.empty() ? "the PNG could not be written" : why.c_str());
            status = 1;
        }
    }
    if (o.timeFrames) printf("quiltera: %s\n", frontend.frameReport().c_str());
    Director::destroyInstance();
    return status;
}
