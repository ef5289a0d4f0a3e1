#include "Scenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "GameState.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/Director.h"
#include "host/Host.h"
#include "scene/NodePath.h"

namespace quiltera {
namespace {

using Kind = ScenarioStep::Kind;

struct Shape {
    Kind kind;
    int numbers;      // how many numbers follow; -1: a list of points, then seconds
    bool takesText;   // one word of text follows instead
    bool whole = false;  // its one number is a whole number (see readWhole)
    bool textFirst = false;  // the word comes before the numbers
};

const std::map<std::string, Shape>& grammar() {
    static const std::map<std::string, Shape> table = {
        {"wait", {Kind::Wait, 1, false}},       {"down", {Kind::Down, 2, false}},
        {"move", {Kind::Move, 2, false}},       {"up", {Kind::Up, 2, false}},
        {"tap", {Kind::Tap, 2, false}},         {"drag", {Kind::Drag, 5, false}},
        {"hold", {Kind::Hold, 3, false}},       {"path", {Kind::Path, -1, false}},
        {"tapnode", {Kind::TapNode, 0, true}},  {"holdnode", {Kind::HoldNode, 1, true, false, true}},
        {"key", {Kind::Key, 0, true}},
        {"background", {Kind::Background, 0, false}}, {"foreground", {Kind::Foreground, 0, false}},
        {"host", {Kind::Host, 0, true}},        {"seed", {Kind::Seed, 1, false, true}},
        {"shot", {Kind::Shot, 0, true}},        {"dump", {Kind::Dump, 0, true}},
        {"set", {Kind::Set, 0, true}},
    };
    return table;
}

// Anything that reads as a decimal number is taken, clamped to the float range (a tiny 1e-38 is
// as good as 0, a huge 1e39 is far off the screen); only words that are no number, and the
// literal "nan" and "inf", are refused.
bool readNumber(const std::string& word, float& out) {
    if (word.empty()) return false;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would be mistaken
    // for a new one.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // The whole word has to be used up, so "12px" is refused.
    if (end != word.c_str() + word.size() || std::isnan(value)) return false;
    // Separates two infinities: "1e999" overflows with ERANGE and is clamped below, while a
    // literal "inf" leaves errno at 0 and is refused.
    if (std::isinf(value) && errno != ERANGE) return false;
    constexpr double kMax = std::numeric_limits<float>::max();
    // The clamp comes before the cast because converting a double outside the float range is
    // undefined.
    out = static_cast<float>(std::clamp(value, -kMax, kMax));
    return true;
}

// A whole number in [low, high], read as an integer from decimal digits: a word with a point, an
// exponent or too many digits is refused, never rounded through a float.
bool readWhole(const std::string& word, long long low, long long high, long long& out) {
    if (word.empty() || !(isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+'))
        return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(word.c_str(), &end, 10);
    if (end != word.c_str() + word.size() || errno == ERANGE || value < low || value > high) return false;
    out = value;
    return true;
}

bool endsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

}  // namespace

bool isPictureName(const std::string& path) {
    return endsWithNoCase(path, ".png") || endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg");
}

// Returns an empty string when the file can be written, else the reason. It really tries: missing
// parent folders are created and stay, and the file is opened for a moment.
std::string whyNotWritable(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path file(path), parent = file.parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) return "cannot create the folder \"" + parent.string() + "\" (" + ec.message() + ")";
    if (fs::is_directory(file, ec)) return "it is a folder";
    // Has to be asked before fopen, which creates the file.
    bool existed = fs::exists(file, ec);
    // Append mode leaves the contents of an existing file alone, where "wb" would empty it.
    FILE* f = fopen(path.c_str(), "ab");
    if (!f) return strerror(errno);
    fclose(f);
    // Removes only a file that this test itself created.
    if (!existed) fs::remove(file, ec);
    return "";
}

bool Scenario::load(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    // Read in pieces up to the limit: a device that never ends (/dev/zero) is refused, not held.
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            error = path + ": longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB; no script is that long";
            return false;
        }
    }
    if (in.bad()) {
        error = path + ": cannot read the script";
        return false;
    }
    if (!parse(text, path, error)) return false;
    if (steps_.empty()) {
        error = path + ": holds no command; an empty script would play nothing";
        return false;
    }
    return true;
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
        if (shape.kind == Kind::Set) {
            // set NAME VALUE: the value is JSON and may hold spaces ("[1, 0, 1]").
            if (w.size() < 3) return fail("\"set\" takes a name and a value");
            std::string value = w[2];
            for (size_t i = 3; i < w.size(); ++i) value += " " + w[i];
            // No setting nests deeper than a list of pairs; deeper text is refused unread (the
            // JSON library recurses on nesting).
            int depth = 0, deepest = 0;
            for (char c : value) {
                if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
                if (c == ']' || c == '}') --depth;
            }
            if (deepest > 2) return fail("\"set\" values nest at most two lists deep");
            nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
            if (parsed.is_discarded()) return fail("\"" + value + "\" is not a value (a number, true/false or a [list])");
            std::string why;
            if (!checkSetting(w[1], parsed, why)) return fail(why);
            steps_.push_back({Kind::Set, number, {}, w[1], parsed.dump()});
            continue;
        }
        if (shape.numbers < 0) {
            // path X1 Y1 X2 Y2 ... S: two points at least, then the seconds.
            if (w.size() < 6 || w.size() % 2 != 0)
                return fail("\"" + w[0] + "\" takes two or more points (X Y pairs) and then seconds");
            ScenarioStep step{shape.kind, number, {}, {}, {}};
            for (size_t i = 1; i < w.size(); ++i) {
                float v;
                if (!readNumber(w[i], v)) return fail("\"" + w[i] + "\" is not a number");
                step.numbers.push_back(v);
            }
            if (step.numbers.back() < 0) return fail("a time cannot be negative");
            if (step.numbers.back() > kMaxScenarioSeconds)
                return fail("a time is at most " + std::to_string(static_cast<long>(kMaxScenarioSeconds)) + " seconds");
            steps_.push_back(std::move(step));
            continue;
        }
        size_t expected = 1 + static_cast<size_t>(shape.numbers) + (shape.takesText ? 1 : 0);
        if (w.size() != expected)
            return fail("\"" + w[0] + "\" takes " + std::to_string(expected - 1) + " argument(s), got " +
                        std::to_string(w.size() - 1));
        ScenarioStep step{shape.kind, number, {}, {}, {}};
        if (shape.whole) {
            long long whole = 0;
            if (!readWhole(w[1], 0, UINT32_MAX, whole))
                return fail("\"" + w[1] + "\" is no seed (a whole number from 0 to 4294967295)");
            step.whole = static_cast<uint64_t>(whole);
            steps_.push_back(std::move(step));
            continue;
        }
        size_t first = shape.textFirst ? 2 : 1;
        for (int i = 0; i < shape.numbers; ++i) {
            const std::string& word = w[first + static_cast<size_t>(i)];
            float v;
            if (!readNumber(word, v)) return fail("\"" + word + "\" is not a number");
            step.numbers.push_back(v);
        }
        if (shape.takesText) step.text = shape.textFirst ? w[1] : w.back();
        if (step.kind == Kind::Shot && !isPictureName(step.text))
            return fail("\"" + step.text + "\": a screenshot is a .png or .jpg file");
        if (step.kind == Kind::Key && step.text != "back") return fail("only \"key back\" is known");
        bool timed = step.kind == Kind::Wait || step.kind == Kind::Drag || step.kind == Kind::Hold ||
                     step.kind == Kind::HoldNode;
        if (timed && step.numbers.back() < 0) return fail("a time cannot be negative");
        if (timed && step.numbers.back() > kMaxScenarioSeconds)
            return fail("a time is at most " + std::to_string(static_cast<long>(kMaxScenarioSeconds)) + " seconds");
        if (step.kind == Kind::Host && step.text != qe::Host::kBannerShown &&
            step.text != qe::Host::kInterstitialClosed && step.text != qe::Host::kInterstitialFailed)
            return fail("unknown host callback \"" + step.text + "\" (known: " + qe::Host::kBannerShown + ", " +
                        qe::Host::kInterstitialClosed + ", " + qe::Host::kInterstitialFailed + ")");
        steps_.push_back(std::move(step));
    }
    return true;
}

bool Scenario::run(qe::HeadlessFrontend& frontend, const Hooks& hooks, std::string& error) const {
    using qe::Vec2;
    bool down = false;  // a finger left down by `down` or `hold`
    Vec2 finger;        // where it is
    auto framesFor = [](float seconds) { return std::max(1, static_cast<int>(std::lround(seconds * 60))); };
    for (const ScenarioStep& s : steps_) {
        auto fail = [&](const std::string& why) {
            error = name_ + ":" + std::to_string(s.line) + ": " + why;
            return false;
        };
        const auto& n = s.numbers;
        bool fingerDown = down;
        if (s.kind == Kind::Hold || s.kind == Kind::Down || s.kind == Kind::Move) finger = Vec2(n[0], n[1]);
        if (s.kind == Kind::Hold || s.kind == Kind::Down || s.kind == Kind::HoldNode) down = true;
        if (s.kind == Kind::Up || s.kind == Kind::Tap || s.kind == Kind::Drag || s.kind == Kind::Path ||
            s.kind == Kind::TapNode)
            down = false;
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
                int frames = framesFor(n[4]);
                frontend.touchDown(from);
                for (int i = 1; i <= frames; ++i) {
                    frontend.frames(1);
                    frontend.touchMove(from + (to - from) * (static_cast<float>(i) / frames));
                }
                frontend.touchUp(to);
                break;
            }
            case Kind::Hold:
                // The finger stays down: a `move`, `up` or `path` goes on with the same touch.
                frontend.touchDown(Vec2(n[0], n[1]));
                frontend.advance(n[2]);
                break;
            case Kind::Path: {
                // One move a frame at an even speed along the points, then up at the last one.
                std::vector<Vec2> points;
                for (size_t i = 0; i + 1 < n.size(); i += 2) points.emplace_back(n[i], n[i + 1]);
                std::vector<float> at{0};  // distance along the path at each point
                for (size_t i = 1; i < points.size(); ++i) at.push_back(at.back() + points[i].distance(points[i - 1]));
                auto pointAt = [&](float d) {
                    for (size_t i = 1; i < points.size(); ++i)
                        if (d <= at[i] && at[i] > at[i - 1])
                            return points[i - 1] + (points[i] - points[i - 1]) * ((d - at[i - 1]) / (at[i] - at[i - 1]));
                    return points.back();
                };
                int frames = framesFor(n.back());
                // A held finger goes on from where it is: no move unless the path starts elsewhere.
                if (fingerDown) {
                    if (points.front() != finger) frontend.touchMove(points.front());
                }
                else frontend.touchDown(points.front());
                for (int i = 1; i <= frames; ++i) {
                    frontend.frames(1);
                    frontend.touchMove(pointAt(at.back() * static_cast<float>(i) / frames));
                }
                frontend.touchUp(points.back());
                break;
            }
            case Kind::Set:
                applySetting(s.text, nlohmann::json::parse(s.value));
                break;
            case Kind::TapNode:
            case Kind::HoldNode: {
                qe::Node* node = qe::findNodeByPath(qe::Director::getInstance()->getRunningScene(), s.text);
                if (!node) return fail("no node at \"" + s.text + "\"");
                const qe::Size& size = node->getContentSize();
                Vec2 centre = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
                frontend.touchDown(centre);
                if (s.kind == Kind::HoldNode) {
                    // As `hold`: the finger stays down on the node for what follows.
                    finger = centre;
                    frontend.advance(n[0]);
                    break;
                }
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
            case Kind::Seed: qe::Random::seed(static_cast<uint32_t>(s.whole)); break;
            case Kind::Shot:
                if (std::string why = whyNotWritable(s.text); !why.empty())
                    return fail("cannot write the screenshot \"" + s.text + "\": " + why);
                if (!frontend.screenshot(s.text)) return fail("cannot write the screenshot \"" + s.text + "\"");
                qe::debug("Scenario: screenshot written to %s", s.text.c_str());
                break;
            case Kind::Dump:
                if (std::string why = whyNotWritable(s.text); !why.empty())
                    return fail("cannot write the dump \"" + s.text + "\": " + why);
                if (!hooks.dump || !hooks.dump(s.text)) return fail("cannot write the dump \"" + s.text + "\"");
                break;
        }
    }
    return true;
}

}  // namespace quiltera
