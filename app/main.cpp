// quiltera: the game. A window when there is a display, headless otherwise or with --headless;
// --script plays a scenario headless and exits (see docs/scenarios.md).
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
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
#if QE_HAVE_GL
#include "gpu/OffscreenGpu.h"
#endif
#include "shell/AppDelegate.h"
#include "shell/GameScene.h"
#include "shell/LogoMediator.h"
#include "shell/StartScene.h"
#include "state/Progress.h"
#if QE_HAVE_SDL2
#include "platform/SdlFrontend.h"
#endif

using namespace qe;
using nlohmann::json;

namespace quiltera {
int runDemo(int argc, char** argv);
}

// In the sanitizer build: the system's D-Bus library, which SDL's video starts, keeps a buffer
// for the process's life; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct Options {
    bool headless = false;
    bool labels = false;  // developer overlay: picture names over the sprites
    std::string assets = QT_DEFAULT_ASSETS;
    std::string data;  // where kept progress goes ("": the platform's data folder)
    Size size{768, 1024};
    int room = -1;
    std::string script;
    bool seeded = false;
    uint32_t seed = 0;
    double seconds = -1;  // headless without a script: how long to play before the screenshot
    std::string shot = "out/quiltera.png";
    bool shotGiven = false;
    bool verbose = false;
    bool timeFrames = false;
    bool help = false;
    std::string renderer;  // "gl" or "software"; empty: the window's own choice, software headless
};

constexpr int kMaxSide = 8192;  // the largest window side, in points

const char* const kUsage =
    "usage: quiltera [--headless] [--assets DIR] [--size WxH] [--room ROOM] [--script FILE] [--seed N]\n"
    "                [--seconds S] [--shot FILE] [--renderer gl|software] [--verbose] [--labels]\n"
    "                [--time-frames] [--data DIR]\n"
    "       quiltera --demo [--headless] [--shot FILE] [--size WxH] [--seconds S]\n"
    "       quiltera --help\n"
    "\n"
    "  --headless     no window: play on the virtual clock, then write a screenshot\n"
    "  --assets DIR   the asset folder (default: the placeholder pack of the build)\n"
    "  --data DIR     where a deployment that keeps progress keeps it; DIR must exist\n"
    "                 (default: $XDG_DATA_HOME/quiltera or ~/.local/share/quiltera)\n"
    "  --size WxH     the window size in points, each side 1 to 8192 (default 768x1024)\n"
    "  --room ROOM    open the hub on a room at once, by name or number: intro (0), map (5),\n"
    "                 the street's places diy (6), spa (3), makeup (1), dressup (4),\n"
    "                 flower (7), show (2), and the carriage (8)\n"
    "  --script FILE  play a scenario headless, then exit (see docs/scenarios.md); its own\n"
    "                 lines take the shots and the time, so not with --shot or --seconds\n"
    "  --seed N       seed the shared random generator (0 to 4294967295); without it a window\n"
    "                 picks a fresh seed each launch and logs it, while headless play and\n"
    "                 scenarios keep a fixed one, so that they repeat\n"
    "  --seconds S    how long to play: headless before the screenshot (default 4),\n"
    "                 in a window before closing it (default: until closed); at most 86400\n"
    "  --shot FILE    where the headless screenshot goes, a .png or .jpg (default\n"
    "                 out/quiltera.png)\n"
    "  --renderer R   gl (OpenGL ES 2) or software (pixman); default: software headless; in a\n"
    "                 window gl when a context can be made on a graphics chip, else software\n"
    "                 (also when GL is Mesa's rasteriser on the CPU: llvmpipe, softpipe)\n"
    "  --verbose      also print the game's debug lines and each call to the host activity\n"
    "  --labels       draw each picture's file name over it (for developers)\n"
    "  --time-frames  headless: draw every frame and print the CPU time of drawing (mean,\n"
    "                 busiest second, longest frame) and each frame over two budgets by wall\n"
    "                 time; in a window: drawing apart from the upload and present\n"
    "  --demo         the engine demo, not the game\n"
    "  -h, --help     print this and exit\n"
    "\n"
    "In the window the mouse is the finger; Escape or Backspace is the back key.\n";

void usage(FILE* to) { fputs(kUsage, to); }

// The rooms --room knows by name: the two before the street, the street's places in order,
// then the carriage.
struct RoomName {
    const char* name;
    int room;
};
const RoomName kRoomNames[] = {
    {"intro", houseAnimation}, {"map", houseSelect},    {"diy", houseDIY},       {"spa", houseMask},
    {"makeup", houseMakeUp},   {"dressup", houseDressUp}, {"flower", houseFlower}, {"show", houseShow},
    {"carriage", houseMache},
};

// A few files every pack has and the game reads at start: a folder holding none of them is no
// asset folder at all.
const char* const kStartFiles[] = {"Default.png", "bg_start.csb", "start.csb", "deployment.json"};

// Decimal digits only (no sign, space or exponent), read as an integer and range-checked: a value
// past `long` saturates and is refused like any other out of range.
bool readInt(const char* text, long low, long high, long& out) {
    if (!isdigit(static_cast<unsigned char>(*text)) && !(*text == '-' && isdigit(static_cast<unsigned char>(text[1]))))
        return false;
    char* end = nullptr;
    errno = 0;
    out = strtol(text, &end, 10);
    return !*end && errno != ERANGE && out >= low && out <= high;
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
        } else if (a == "--data") {
            o.data = value;
        } else if (a == "--size") {
            const char* x = strchr(value, 'x');
            long w = 0, h = 0;
            if (!x || !readInt(std::string(value, x).c_str(), 1, kMaxSide, w) || !readInt(x + 1, 1, kMaxSide, h))
                return bad("bad --size (want WxH, each side 1 to 8192, e.g. 768x1024)");
            o.size = Size(static_cast<float>(w), static_cast<float>(h));
        } else if (a == "--room") {
            o.room = -1;
            for (const RoomName& r : kRoomNames)
                if (!strcmp(value, r.name)) o.room = r.room;
            if (o.room < 0 && readInt(value, houseAnimation, houseMache, n)) o.room = static_cast<int>(n);
            if (o.room < 0) {
                std::string want = "bad --room (want 0 to 8 or a name:";
                for (const RoomName& r : kRoomNames) want += std::string(" ") + r.name;
                return bad((want + ")").c_str());
            }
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
            if (!quiltera::isPictureName(value)) return bad("bad --shot (want a file name ending in .png, .jpg or .jpeg)");
            o.shot = value;
            o.shotGiven = true;
        } else if (a == "--renderer") {
            if (strcmp(value, "gl") != 0 && strcmp(value, "software") != 0)
                return bad("bad --renderer (want gl or software)");
            o.renderer = value;
        } else {
            fprintf(stderr, "quiltera: unknown option \"%s\"\n", a.c_str());
            return false;
        }
    }
    if (!o.script.empty() && o.shotGiven) {
        fprintf(stderr, "quiltera: --shot does not go with --script: a scenario takes its screenshots with "
                        "\"shot FILE\" lines\n");
        return false;
    }
    if (!o.script.empty() && o.seconds >= 0) {
        fprintf(stderr, "quiltera: --seconds does not go with --script: a scenario plays for as long as its "
                        "lines say\n");
        return false;
    }
    return true;
}

// Whether the asset folder can be played from; false after saying why.
bool checkAssets(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        fprintf(stderr, "quiltera: the asset folder \"%s\" does not exist\n", folder.c_str());
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        fprintf(stderr, "quiltera: the asset folder \"%s\" is a file, not a folder\n", folder.c_str());
        return false;
    }
    for (const char* name : kStartFiles)
        if (stat((std::filesystem::path(folder) / name).c_str(), &st) == 0) return true;
    fprintf(stderr,
            "quiltera: \"%s\" holds none of the game's files (no Default.png, start.csb, ...); --assets takes "
            "the folder of an asset pack\n",
            folder.c_str());
    return false;
}

// The frames a player would see stall: wall time over two budgets (work waited for on other
// threads counts), each with its number and the main thread's CPU time of its step and drawing.
std::string slowFrames(const std::vector<HeadlessFrontend::FrameTime>& cpu, const std::vector<double>& wall) {
    constexpr double kTwoBudgets = 2000.0 / 60;
    constexpr size_t kListed = 24;
    size_t slowest = 0, over = 0;
    std::string list;
    for (size_t i = 0; i < wall.size(); ++i) {
        if (wall[i] > wall[slowest]) slowest = i;
        if (wall[i] <= kTwoBudgets) continue;
        if (++over > kListed) continue;
        char one[96];
        std::snprintf(one, sizeof one, "%s%zu (%.1f", over > 1 ? ", " : "", i, wall[i]);
        list += one;
        if (i < cpu.size()) {
            std::snprintf(one, sizeof one, ": step %.1f, draw %.1f", cpu[i].step, cpu[i].draw);
            list += one;
        }
        list += ")";
    }
    if (wall.empty()) return "wall: no frames timed";
    char head[160];
    std::snprintf(head, sizeof head, "wall: slowest frame %.1f ms (frame %zu); %zu over two budgets (%.1f ms)%s",
                  wall[slowest], slowest, over, kTwoBudgets, over ? ": " : "");
    std::string line = head + list;
    if (over > kListed) line += ", ...";
    return line;
}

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
    if (!checkAssets(o.assets)) return 2;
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
    Log::setVerbose(o.verbose);
    // Only a deployment that keeps progress touches the folder; the platform's own is made when missing.
    if (o.data.empty())
        Progress::setFolder(Progress::platformFolder(), true);
    else
        Progress::setFolder(o.data, false);
    if (o.seeded) Random::seed(o.seed);
    auto& host = Host::install<quiltera::RecordingDesktopHost>();
    Director::getInstance()->setWindowSize(o.size);
    if (o.labels) quiltera::showLabels(QT_LABEL_FONT);
    AppDelegate app;
    app.startRoom = o.room;
    quiltera::DumpSources sources{quiltera::sceneSummary, [&host] { return quiltera::hostCalls(host.calls()); }, quiltera::gameState};

#if QE_HAVE_SDL2
    if (!o.headless) {
        std::string why;
        if (SdlFrontend::displayAvailable(&why)) {
            // A person plays a new game each launch; the line says how to play it again.
            if (!o.seeded) {
                uint32_t fresh = std::random_device{}();
                Random::seed(fresh);
                log("quiltera: seed %u (--seed %u plays this game again)", fresh, fresh);
            }
            AudioEngine::setInstance(openDesktopAudio());
            SdlFrontend window(&app);
            window.setRenderer(o.renderer == "gl"         ? WindowRenderer::Gl
                               : o.renderer == "software" ? WindowRenderer::Software
                                                          : WindowRenderer::Auto);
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
#if QE_HAVE_GL
    OffscreenGpu gpu;
    if (o.renderer == "gl" && !gpu.start(static_cast<int>(o.size.width), static_cast<int>(o.size.height)))
        log("quiltera: no OpenGL ES 2 context without a window; drawing with the software renderer");
#else
    if (o.renderer == "gl") log("quiltera: built without OpenGL ES 2; drawing with the software renderer");
#endif
    HeadlessFrontend frontend(&app);
    frontend.setTimeFrames(o.timeFrames);
    Director::getInstance()->setTimeFrames(o.timeFrames);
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
                    why.empty() ? "the picture could not be written" : why.c_str());
            status = 1;
        }
    }
    if (o.timeFrames) {
        printf("quiltera: %s\n", frontend.frameReport().c_str());
        printf("quiltera: %s\n", slowFrames(frontend.frameTimes(), Director::getInstance()->frameWallTimes()).c_str());
    }
    Director::destroyInstance();
    return status;
}
