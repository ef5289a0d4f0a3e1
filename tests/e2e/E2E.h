// Plays a scenario through the quiltera program and reads back what it wrote.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

struct Run {
    int status = -1;        // the program's exit status
    std::string output;     // what it printed (stdout and stderr)
    std::string folder;     // where its dumps and shots are
    // The dump written by `dump NAME` in the scenario (NAME relative to the run folder).
    nlohmann::json dump(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Removes the folder with the last copy of the run, unless QE_KEEP_E2E is set.
    std::shared_ptr<void> cleanup;
};

// Runs `quiltera --headless ARGS --script SCENARIO` in a fresh folder (the scenario's relative
// file names land there). `scenario` is a file in the scenario folder or, with a newline in it,
// the script text itself.
Run play(const std::string& scenario, const std::vector<std::string>& args = {});

// Runs `quiltera ARGS` (nothing added) in a fresh folder.
Run runProgram(const std::vector<std::string>& args);

// The first node of a dumped tree, depth first, whose name (or "#tag") matches.
const nlohmann::json* findNode(const nlohmann::json& tree, const std::string& nameOrTag);

}  // namespace e2e
