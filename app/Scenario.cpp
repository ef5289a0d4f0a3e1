#include "Scenario.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "base/Log.h"
#include "base/Random.h"
#include "core/Director.h"
#include "scene/NodePath.h"

namespace quiltera {
namespace {

using Kind = ScenarioStep::Kind;

struct Shape {
    Kind kind;
    int numbers;      // how many numbers follow
    bool takesText;   // one word of text follows instead
};

const std::map<std::string, Shape>& grammar() {
    static const std::map<std::string, Shape> table = {
        {"wait", {Kind::Wait, 1, false}},       {"down", {Kind::Down, 2, false}},
        {"move", {Kind::Move, 2, false}},       {"up", {Kind::Up, 2, false}},
        {"tap", {Kind::Tap, 2, false}},         {"drag", {Kind::Drag, 5, false}},
        {"tapnode", {Kind::TapNode, 0, true}},  {"key", {Kind::Key, 0, true}},
        {"background", {Kind::Background, 0, false}}, {"foreground", {Kind::Foreground, 0, false}},
        {"host", {Kind::Host, 0, true}},        {"seed", {Kind::Seed, 1, false}},
        {"shot", {Kind::Shot, 0, true}},        {"dump", {Kind::Dump, 0, true}},
    };
    return table;
}

bool readNumber(const std::string& word, float& out) {
    try {
        size_t used = 0;
        out = std::stof(word, &used);
        return used == word.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool Scenario::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool Scenario::parse(const std::string& text, const std::string& nameForErrors, std::string& error) {
    steps_.clear();
    name_ = nameForErrors;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos && (hash == 0 || isspace(static_cast<unsigned char>(line[hash - 1]))))
            line.erase(hash);  // a comment; '#' inside a word (a tag in a path) stays
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = nameForErrors + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        auto it = grammar().find(w[0]);
        if (it == grammar().end()) return fail("unknown command \"" + w[0] + "\"");
        const Shape& shape = it->second;
        size_t expected = 1 + static_cast<size_t>(shape.numbers) + (shape.takesText ? 1 : 0);
        if (w.size() != expected)
            return fail("\"" + w[0] + "\" takes " + std::to_string(expected - 1) + " argument(s), got " +
                        std::to_string(w.size() - 1));
        ScenarioStep step{shape.kind, number, {}, {}};
        for (int i = 0; i < shape.numbers; ++i) {
            float v;
            if (!readNumber(w[1 + i], v)) return fail("\"" + w[1 + i] + "\" is not a number");
            step.numbers.push_back(v);
        }
        if (shape.takesText) step.text = w.back();
        if (step.kind == Kind::Key && step.text != "back") return fail("only \"key back\" is known");
        if ((step.kind == Kind::Wait || step.kind == Kind::Drag) && step.numbers.back() < 0)
            return fail("a time cannot be negative");
        if (step.kind == Kind::Seed && (step.numbers[0] < 0 || step.numbers[0] != std::floor(step.numbers[0])))
            return fail("a seed is a whole number of 0 or more");
        steps_.push_back(std::move(step));
    }
    return true;
}

bool Scenario::run(qe::HeadlessFrontend& frontend, const Hooks& hooks, std::string& error) const {
    using qe::Vec2;
    for (const ScenarioStep& s : steps_) {
        auto fail = [&](const std::string& why) {
            error = name_ + ":" + std::to_string(s.line) + ": " + why;
            return false;
        };
        const auto& n = s.numbers;
        switch (s.kind) {
            case Kind::Wait: frontend.advance(n[0]); break;
            case Kind::Down: frontend.touchDown(Vec2(n[0], n[1])); break;
            case Kind::Move: frontend.touchMove(Vec2(n[0], n[1])); break;
            case Kind::Up: frontend.touchUp(Vec2(n[0], n[1])); break;
            case Kind::Tap:
                frontend.touchDown(Vec2(n[0], n[1]));
                frontend.frames(1);
                frontend.touchUp(Vec2(n[0], n[1]));
                break;
            case Kind::Drag: {
                Vec2 from(n[0], n[1]), to(n[2], n[3]);
                int frames = std::max(1, static_cast<int>(std::lround(n[4] * 60)));
                frontend.touchDown(from);
                for (int i = 1; i <= frames; ++i) {
                    frontend.frames(1);
                    frontend.touchMove(from + (to - from) * (static_cast<float>(i) / frames));
                }
                frontend.touchUp(to);
                break;
            }
            case Kind::TapNode: {
                qe::Node* node = qe::findNodeByPath(qe::Director::getInstance()->getRunningScene(), s.text);
                if (!node) return fail("no node at \"" + s.text + "\"");
                const qe::Size& size = node->getContentSize();
                Vec2 centre = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
                frontend.touchDown(centre);
                frontend.frames(1);
                frontend.touchUp(centre);
                break;
            }
            case Kind::Key: frontend.key(qe::KeyCode::Back); break;
            case Kind::Background: frontend.enterBackground(); break;
            case Kind::Foreground: frontend.enterForeground(); break;
            case Kind::Host:
                if (hooks.host) hooks.host(s.text);
                break;
            case Kind::Seed: qe::Random::seed(static_cast<uint32_t>(n[0])); break;
            case Kind::Shot:
                if (!frontend.screenshot(s.text)) return fail("cannot write the screenshot \"" + s.text + "\"");
                qe::log("Scenario: screenshot written to %s", s.text.c_str());
                break;
            case Kind::Dump:
                if (!hooks.dump || !hooks.dump(s.text)) return fail("cannot write the dump \"" + s.text + "\"");
                break;
        }
    }
    return true;
}

}  // namespace quiltera
