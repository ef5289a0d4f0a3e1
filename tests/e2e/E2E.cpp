/*
 * Runs the program through a shell in a temporary folder of its own and collects its exit status,
 * printed text and files. runProgram and play both go through inFolder and then execute; play also
 * turns the scenario into a script path. Tests then read the dumps with Run::dump and search them
 * with findNode.
 */
#include "E2E.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {
namespace fs = std::filesystem;

namespace {
std::string quote(const std::string& s) {
    std::string out = "'";
    // A single quote closes the string, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
}  // namespace

nlohmann::json Run::dump(const std::string& name) const {
    std::ifstream in(fs::path(folder) / name);
    if (!in) return nullptr;
    // Text that is not JSON gives a discarded value instead of an exception, and a missing file
    // gives null, so is_object() is false for both.
    return nlohmann::json::parse(in, nullptr, false);
}

bool Run::exists(const std::string& name) const { return fs::exists(fs::path(folder) / name); }

namespace {
Run inFolder() {
    static int counter = 0;
    Run run;
    run.folder = (fs::temp_directory_path() / ("qt_e2e_" + std::to_string(getpid()) + "_" + std::to_string(++counter))).string();
    fs::create_directories(run.folder);
    std::string folder = run.folder;
    // The deleter runs even though the pointer is null, once the last copy of the run is gone.
    run.cleanup = std::shared_ptr<void>(nullptr, [folder](void*) {
        std::error_code ec;
        if (!getenv("QE_KEEP_E2E")) fs::remove_all(folder, ec);
    });
    return run;
}

void execute(Run& run, const std::string& arguments) {
    std::string command = "cd " + quote(run.folder) + " && HOME=" + quote(run.folder) + " " + quote(QT_PROGRAM) +
                          arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = pclose(pipe);
    // A program ended by a signal has no exit status and reports -1, as does a failed popen.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

Run runProgram(const std::vector<std::string>& args) {
    Run run = inFolder();
    std::string arguments;
    for (const auto& a : args) arguments += " " + quote(a);
    execute(run, arguments);
    return run;
}

Run play(const std::string& scenario, const std::vector<std::string>& args) {
    Run run = inFolder();
    std::string script = scenario;
    if (scenario.find('\n') != std::string::npos) {
        script = (fs::path(run.folder) / "scenario.txt").string();
        std::ofstream(script) << scenario;
    } else {
        script = std::string(QT_SCENARIOS) + "/" + scenario;
    }
    std::string arguments = " --headless";
    for (const auto& a : args) arguments += " " + quote(a);
    execute(run, arguments + " --script " + quote(script));
    return run;
}

// The pointer leads into `tree`, which must outlive it. A node without a tag counts as -1.
const nlohmann::json* findNode(const nlohmann::json& tree, const std::string& nameOrTag) {
    if (!tree.is_object()) return nullptr;
    bool hit = nameOrTag[0] == '#' ? std::to_string(tree.value("tag", -1)) == nameOrTag.substr(1)
                                   : tree.value("name", "") == nameOrTag;
    if (hit) return &tree;
    if (auto it = tree.find("children"); it != tree.end())
        for (const auto& child : *it)
            if (const auto* found = findNode(child, nameOrTag)) return found;
    return nullptr;
}

}  // namespace e2e
