// qt_monkey: plays random gestures of a child's fingers through the quiltera program, from the
// start and from every room at three window sizes, several runs side by side. It stops at the
// first run that fails (an exit status other than 0, a sanitizer report, a hang), shrinks that
// run's gestures to a short scenario that still fails the same way and writes it as a repro.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "monkey/Fingers.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string program;
    std::string assets;  // "" = the program's own pack
    std::string out = "out/monkey";
    uint32_t seed = 1;
    int runs = 120;
    int gestures = 200;
    int jobs = 2;
    int timeout = 600;  // seconds one run may take before it counts as a hang
    int shrinkTries = 300;
};

struct Size {
    int width, height;
};
const Size kSizes[] = {{768, 1024}, {1080, 1920}, {2048, 1536}};
constexpr int kStarts = 10;  // -1: from the logo splash; 0 to 8: each room of the hub

struct RunSpec {
    int index;
    int room;  // -1 for the start
    Size size;
    uint32_t seed;
    std::vector<monkey::Gesture> gestures;
};

enum class Outcome { Passed, Failed, Sanitizer, Crashed, Hung };
const char* outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Passed: return "passed";
        case Outcome::Failed: return "failed (exit status)";
        case Outcome::Sanitizer: return "sanitizer report";
        case Outcome::Crashed: return "crashed (signal)";
        case Outcome::Hung: return "hung";
    }
    return "?";
}

struct Result {
    Outcome outcome = Outcome::Passed;
    int status = 0;
    int houseIndex = -1;  // the room the run was in half way, from its dump's scene (-1: not in the hub)
    long maxRssKb = 0;
    std::string output;
};

RunSpec specFor(const Options& o, int index) {
    RunSpec spec{index, index % kStarts - 1, kSizes[(index / kStarts) % 3], o.seed * 100003u + static_cast<uint32_t>(index), {}};
    spec.gestures = monkey::childGestures(spec.seed, o.gestures, spec.size.width, spec.size.height);
    return spec;
}

std::vector<std::string> argumentsFor(const Options& o, const RunSpec& spec, const std::string& script) {
    std::vector<std::string> args = {o.program, "--headless", "--size",
                                     std::to_string(spec.size.width) + "x" + std::to_string(spec.size.height)};
    if (spec.room >= 0) args.insert(args.end(), {"--room", std::to_string(spec.room)});
    if (!o.assets.empty()) args.insert(args.end(), {"--assets", o.assets});
    args.insert(args.end(), {"--script", script});
    return args;
}

std::string commandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
    return line;
}

struct Child {
    pid_t pid = -1;
    std::string folder;
    std::chrono::steady_clock::time_point started;
};

// Starts one run in its own folder (its dump lands there); output goes to a file beside it.
Child start(const Options& o, const RunSpec& spec, const std::vector<monkey::Gesture>& gestures, const std::string& tag) {
    Child child;
    child.folder = (fs::path(o.out) / ("run-" + tag)).string();
    fs::remove_all(child.folder);
    fs::create_directories(child.folder);
    std::string script = (fs::path(child.folder) / "scenario.txt").string();
    // A dump half way, before the back key may come, says whether the room was still being played.
    size_t half = gestures.size() / 2;
    std::string text = monkey::scenarioText(spec.seed, {gestures.begin(), gestures.begin() + static_cast<long>(half)}, "half.json");
    std::string rest = monkey::scenarioText(spec.seed, {gestures.begin() + static_cast<long>(half), gestures.end()}, "end.json");
    std::ofstream(script) << text << rest.substr(rest.find('\n') + 1);
    std::vector<std::string> args = argumentsFor(o, spec, "scenario.txt");
    child.started = std::chrono::steady_clock::now();
    child.pid = fork();
    if (child.pid == 0) {
        if (chdir(child.folder.c_str()) != 0) _exit(125);
        FILE* log = fopen("output.txt", "w");
        if (!log) _exit(125);
        dup2(fileno(log), 1);
        dup2(fileno(log), 2);
        setenv("HOME", ".", 1);  // the host's pictures folder stays inside the run folder
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

Result classify(int status, const rusage& usage, bool hung, const std::string& folder) {
    Result r;
    r.maxRssKb = usage.ru_maxrss;
    std::ifstream in(fs::path(folder) / "output.txt");
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    bool report = r.output.find("ERROR: AddressSanitizer") != std::string::npos ||
                  r.output.find("ERROR: LeakSanitizer") != std::string::npos ||
                  r.output.find("runtime error:") != std::string::npos;
    std::ifstream dump(fs::path(folder) / "half.json");
    std::string whole((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // Only the hub's scene has a houseIndex; the dump's top-level keys sit one space in.
    const std::string key = "\n \"scene\": {\n  \"houseIndex\":";
    if (size_t at = whole.find(key); at != std::string::npos) r.houseIndex = std::atoi(whole.c_str() + at + key.size());
    r.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);  // a signal as its negative
    if (hung) r.outcome = Outcome::Hung;
    else if (report) r.outcome = Outcome::Sanitizer;
    else if (WIFSIGNALED(status)) r.outcome = Outcome::Crashed;
    else if (r.status != 0) r.outcome = Outcome::Failed;
    return r;
}

// Waits for any of the children; a child past the time limit is killed and counts as hung.
std::pair<size_t, Result> waitAny(const Options& o, std::vector<Child>& running, std::map<pid_t, bool>& killed) {
    for (;;) {
        int status = 0;
        rusage usage{};
        pid_t pid = wait4(-1, &status, WNOHANG, &usage);
        if (pid > 0) {
            for (size_t i = 0; i < running.size(); ++i)
                if (running[i].pid == pid) return {i, classify(status, usage, killed[pid], running[i].folder)};
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        for (const Child& c : running)
            if (!killed[c.pid] && now - c.started > std::chrono::seconds(o.timeout)) {
                kill(c.pid, SIGKILL);
                killed[c.pid] = true;
            }
        usleep(20000);
    }
}

Result runOnce(const Options& o, const RunSpec& spec, const std::vector<monkey::Gesture>& gestures, const std::string& tag) {
    std::vector<Child> running = {start(o, spec, gestures, tag)};
    std::map<pid_t, bool> killed;
    return waitAny(o, running, killed).second;
}

void usage() {
    std::puts(
        "usage: qt_monkey --program QUILTERA [--runs N] [--gestures N] [--seed N] [--jobs N]\n"
        "                 [--timeout S] [--assets DIR] [--out DIR] [--shrink-tries N]\n"
        "Run i plays from the start (i % 10 == 0) or room i % 10 - 1, at window size (i / 10) % 3\n"
        "of 768x1024, 1080x1920, 2048x1536, with the gestures of seed (seed * 100003 + i).");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") return false;
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--program") o.program = v;
        else if (a == "--assets") o.assets = v;
        else if (a == "--out") o.out = v;
        else if (a == "--seed") o.seed = static_cast<uint32_t>(std::stoul(v));
        else if (a == "--runs") o.runs = std::stoi(v);
        else if (a == "--gestures") o.gestures = std::stoi(v);
        else if (a == "--jobs") o.jobs = std::max(1, std::stoi(v));
        else if (a == "--timeout") o.timeout = std::stoi(v);
        else if (a == "--shrink-tries") o.shrinkTries = std::stoi(v);
        else return false;
    }
    return !o.program.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        if (!parse(argc, argv, o)) {
            usage();
            return 2;
        }
    } catch (const std::exception&) {
        usage();
        return 2;
    }
    o.program = fs::absolute(o.program).string();
    if (!o.assets.empty()) o.assets = fs::absolute(o.assets).string();
    fs::create_directories(o.out);
    auto begun = std::chrono::steady_clock::now();

    long events = 0, touches = 0, peakKb = 0;
    int roomRuns = 0, stayed = 0;  // runs begun in a room, and of them those still in it half way
    int done = 0, next = 0;
    std::map<Outcome, int> counts;
    std::vector<Child> running;
    std::vector<RunSpec> specs;  // parallel to running
    std::map<pid_t, bool> killed;
    int firstFailure = -1;
    Result failure;
    RunSpec failed{};
    while (done < next || (next < o.runs && firstFailure < 0)) {
        while (next < o.runs && firstFailure < 0 && static_cast<int>(running.size()) < o.jobs) {
            RunSpec spec = specFor(o, next);
            running.push_back(start(o, spec, spec.gestures, std::to_string(next)));
            specs.push_back(std::move(spec));
            ++next;
        }
        auto [i, result] = waitAny(o, running, killed);
        ++done;
        ++counts[result.outcome];
        peakKb = std::max(peakKb, result.maxRssKb);
        events += static_cast<long>(specs[i].gestures.size());
        for (const auto& g : specs[i].gestures) touches += g.touches;
        if (specs[i].room >= 0) ++roomRuns, stayed += result.houseIndex == specs[i].room;
        if (result.outcome != Outcome::Passed && (firstFailure < 0 || specs[i].index < firstFailure)) {
            if (firstFailure >= 0) fs::remove_all(fs::path(o.out) / ("run-" + std::to_string(firstFailure)));
            firstFailure = specs[i].index;
            failure = result;
            failed = specs[i];
        } else {
            fs::remove_all(running[i].folder);  // only the first failure's folder is kept
        }
        running.erase(running.begin() + static_cast<long>(i));
        specs.erase(specs.begin() + static_cast<long>(i));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::printf("monkey: %d runs, %ld gestures, %ld touch events, %d failed, %d sanitizer reports, %d crashes, %d hangs, "
                "peak memory %.1f MiB, %.0f s; %d of %d runs begun in a room still in it half way\n",
                done, events, touches, counts[Outcome::Failed], counts[Outcome::Sanitizer], counts[Outcome::Crashed],
                counts[Outcome::Hung], peakKb / 1024.0, seconds, stayed, roomRuns);
    if (firstFailure < 0) return 0;

    std::printf("monkey: run %d %s (status %d): %s\n", failed.index, outcomeName(failure.outcome), failure.status,
                commandLine(argumentsFor(o, failed, "scenario.txt")).c_str());
    std::string tail = failure.output.size() > 4000 ? failure.output.substr(failure.output.size() - 4000) : failure.output;
    std::printf("%s\n", tail.c_str());
    // Shrinks to the fewest gestures that still fail the same way.
    Outcome wanted = failure.outcome;
    int attempt = 0;
    auto fails = [&](const std::vector<monkey::Gesture>& gestures) {
        return runOnce(o, failed, gestures, "shrink-" + std::to_string(attempt++)).outcome == wanted;
    };
    std::vector<monkey::Gesture> small = monkey::shrink(failed.gestures, fails, o.shrinkTries);
    for (int i = 0; i < attempt; ++i) fs::remove_all(fs::path(o.out) / ("run-shrink-" + std::to_string(i)));
    std::string repro = (fs::path(o.out) / "repro.txt").string();
    std::ofstream(repro) << "# " << outcomeName(wanted) << ", shrunk from " << failed.gestures.size() << " gestures to "
                         << small.size() << "; play with:\n# "
                         << commandLine(argumentsFor(o, failed, repro)) << "\n"
                         << monkey::scenarioText(failed.seed, small, "end.json");
    std::printf("monkey: shrunk to %zu gestures in %d tries; the repro is %s\n", small.size(), attempt, repro.c_str());
    return 1;
}
