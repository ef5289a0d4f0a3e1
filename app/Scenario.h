// Scenarios: one command a line, played on the headless front-end (see docs/scenarios.md).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Headless.h"

namespace quiltera {

struct ScenarioStep {
    enum class Kind {
        Wait, Down, Move, Up, Tap, Drag, Hold, Path, TapNode, HoldNode, Key, Background, Foreground, Host, Seed, Shot,
        Dump, Set
    };
    Kind kind;
    int line = 0;
    std::vector<float> numbers;  // coordinates, seconds
    std::string text;            // path, file, host callback name, key name, setting name
    std::string value;           // a setting's value, as JSON text
    uint64_t whole = 0;          // a whole number (the seed), read as one and range-checked
};

// The longest time one line (or --seconds) may play: a day of frames, far inside what the
// frame counter can count.
constexpr double kMaxScenarioSeconds = 24 * 60 * 60;

// The longest script read, far past any written by hand or by the monkey.
constexpr size_t kMaxScriptBytes = 16u << 20;

// Whether a screenshot can be written under this name: .png or .jpg/.jpeg, in any case.
bool isPictureName(const std::string& path);

// Why `path` cannot be written, its missing folders made first; "" when it can.
std::string whyNotWritable(const std::string& path);

class Scenario {
public:
    // Reads the whole script; false with `error` = "FILE:LINE: what is wrong" at the first bad
    // line, or "FILE: what is wrong" for a folder, a file that cannot be read, one too long, or
    // one with no command in it.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, const std::string& nameForErrors, std::string& error);
    const std::vector<ScenarioStep>& steps() const { return steps_; }

    struct Hooks {
        std::function<bool(const std::string& file)> dump;     // writes the state as JSON
        std::function<void(const std::string& name)> host;     // a callback from the host
    };
    // Plays every step; false (with `error`) when a step fails at run time (a node not found,
    // a file that cannot be written).
    bool run(qe::HeadlessFrontend& frontend, const Hooks& hooks, std::string& error) const;

private:
    std::vector<ScenarioStep> steps_;
    std::string name_;
};

}  // namespace quiltera
