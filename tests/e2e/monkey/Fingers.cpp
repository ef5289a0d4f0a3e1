#include "monkey/Fingers.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace monkey {
namespace {

class Hand {
public:
    Hand(uint32_t seed, int width, int height) : random_(seed), width_(width), height_(height) {}

    double uniform(double low, double high) { return low + (high - low) * (random_() / 4294967296.0); }
    int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }

    // Mostly inside the window; now and then on its very edge, a little off it, or far away.
    std::string point() {
        double r = uniform(0, 1);
        int x, y;
        if (r < 0.85) {
            x = static_cast<int>(uniform(0, width_));
            y = static_cast<int>(uniform(0, height_));
        } else if (r < 0.95) {  // on an edge
            bool side = pick(2);
            x = side ? (pick(2) ? 0 : width_ - 1) : static_cast<int>(uniform(0, width_));
            y = side ? static_cast<int>(uniform(0, height_)) : (pick(2) ? 0 : height_ - 1);
        } else if (r < 0.98) {  // off the window, on one side or another
            bool side = pick(2);
            int off = static_cast<int>(uniform(1, 60));
            x = side ? (pick(2) ? -off : width_ + off) : static_cast<int>(uniform(-60, width_ + 60));
            y = side ? static_cast<int>(uniform(-60, height_ + 60)) : (pick(2) ? -off : height_ + off);
        } else {  // one side far or huge: a stray sensor value, or past the float range (1e39)
            x = static_cast<int>(uniform(0, width_)), y = static_cast<int>(uniform(0, height_));
            lastX_ = x, lastY_ = y;
            return pick(2) ? far() + " " + std::to_string(y) : std::to_string(x) + " " + far();
        }
        lastX_ = x, lastY_ = y;
        return std::to_string(x) + " " + std::to_string(y);
    }
    std::string far() {
        static const char* const values[] = {"1e9", "-1e9", "3e38", "-3e38", "1e39", "-1e39", "16777217", "-123456789"};
        return values[pick(8)];
    }
    // A design point (768 x 1024, origin bottom-left) where the window shows it, for buttons
    // that sit near a corner: the column of the menu bar is at the top left.
    std::string topLeft(double x, double y) const {
        return std::to_string(static_cast<int>(x * width_ / 768)) + " " +
               std::to_string(static_cast<int>(height_ - (1024 - y) * height_ / 1024));
    }
    // A point a small jump from the last one, as a scribbling finger goes.
    std::string near() {
        lastX_ += static_cast<int>(uniform(-40, 40));
        lastY_ += static_cast<int>(uniform(-40, 40));
        return std::to_string(lastX_) + " " + std::to_string(lastY_);
    }
    static std::string seconds(double s) {
        std::ostringstream out;
        out << std::round(s * 100) / 100;
        return out.str();
    }
    static long frames(double s) { return std::max(1L, std::lround(std::round(s * 100) / 100 * 60)); }

private:
    std::mt19937 random_;
    int width_, height_;
    int lastX_ = 0, lastY_ = 0;
};

// `settled`: the child has played a while, so the back key (which leaves the room) may come.
Gesture gesture(Hand& hand, bool settled) {
    double kind = hand.uniform(0, 1);
    if (!settled && kind >= 0.70 && kind < 0.76) kind = 0.2;  // a tap instead
    std::string l;
    long touches = 0;
    if (kind < 0.30) {  // a tap, sometimes two in a row
        int taps = hand.chance(0.2) ? 2 : 1;
        std::string at = hand.point();
        for (int i = 0; i < taps; ++i) l += "tap " + at + "\n";
        touches = 2L * taps;
    } else if (kind < 0.42) {  // a drag in a straight line
        double s = hand.uniform(0.05, 1.2);
        std::string from = hand.point(), to = hand.point();
        l = "drag " + from + " " + to + " " + Hand::seconds(s) + "\n";
        touches = 2 + Hand::frames(s);
    } else if (kind < 0.54) {  // a hold, long enough to pick a tool up, then along a path
        double hold = hand.uniform(0.1, 1.0), s = hand.uniform(0.1, 1.5);
        l = "hold " + hand.point() + " " + Hand::seconds(hold) + "\npath";
        for (int i = 0, n = 2 + hand.pick(4); i < n; ++i) l += " " + (i == 0 ? hand.near() : hand.point());
        l += " " + Hand::seconds(s) + "\n";
        touches = 1 + 1 + Hand::frames(s) + 1;
    } else if (kind < 0.62) {  // a scribble: many short jumps
        double s = hand.uniform(0.3, 2.0);
        l = "path " + hand.point();
        for (int i = 0, n = 8 + hand.pick(12); i < n; ++i) l += " " + hand.near();
        l += " " + Hand::seconds(s) + "\n";
        touches = 2 + Hand::frames(s);
    } else if (kind < 0.70) {  // stray moves and lifts with no finger down, or a down left hanging
        switch (hand.pick(3)) {
            case 0: l = "move " + hand.point() + "\n"; break;
            case 1: l = "up " + hand.point() + "\n"; break;
            default: {  // one finger down, then another: the first is never lifted
                std::string first = hand.point(), second = hand.point(), lift = hand.near();
                l = "down " + first + "\nwait 0.05\ndown " + second + "\nup " + lift + "\n";
                break;
            }
        }
        touches = l.rfind("down", 0) == 0 ? 3 : 1;
    } else if (kind < 0.76) {  // the back key in a burst (it leaves the room)
        for (int i = 0, n = 1 + hand.pick(4); i < n; ++i) l += hand.chance(0.5) ? "key back\n" : "key back\nwait 0.02\n";
    } else if (kind < 0.81) {  // off to the background with a finger down, and back
        std::string at = hand.point(), away = Hand::seconds(hand.uniform(0.05, 1)), moved = hand.near(), lift = hand.near();
        l = "down " + at + "\nbackground\nwait " + away + "\nforeground\nmove " + moved + "\nup " + lift + "\n";
        touches = 3;
    } else if (kind < 0.86) {
        static const char* const callbacks[] = {"banner", "adclosed", "adfailed"};
        l = std::string("host ") + callbacks[hand.pick(3)] + "\n";
    } else if (kind < 0.89) {  // a stroke held across the window, out of it far away, and back
        double hold = hand.uniform(0.1, 0.6), s = hand.uniform(0.3, 2.0);
        std::string from = hand.point();
        l = "hold " + from + " " + Hand::seconds(hold) + "\npath " + from + " " + hand.point() + " " + hand.far() + " " +
            hand.far() + " " + hand.point() + " " + Hand::seconds(s) + "\n";
        touches = 1 + 1 + Hand::frames(s) + 1;
    } else if (kind < 0.91) {  // the back key, or a trip to the background, in the middle of a stroke
        std::string at = hand.point(), moved = hand.near(), after = hand.near(), lift = hand.near();
        const char* between = settled && hand.chance(0.5) ? "key back\n" : "background\nwait 0.1\nforeground\n";
        l = "down " + at + "\nmove " + moved + "\nwait 0.05\n" + between + "move " + after + "\nup " + lift + "\n";
        touches = 4;
    } else if (kind < 0.93) {  // a stored choice or table set to a value no list has
        static const char* const names[] = {"HairIndex", "HatIndex", "NecklaceIndex", "EarringIndex", "DressIndex",
                                            "ShangyiIndex", "KuziIndex", "ZhuangshiIndex", "XiegengIndex",
                                            "ChuanglianIndex", "CheshenIndex", "ChedingIndex", "ChediIndex", "ChelunIndex"};
        static const char* const values[] = {"-1", "2147483647", "-2147483648", "0", "1", "6", "10", "15", "20"};
        const std::string v = values[hand.pick(9)];
        auto all = [&](int n) {
            std::string list = "[";
            for (int i = 0; i < n; ++i) list += (i ? "," : "") + v;
            return list + "]";
        };
        switch (hand.pick(6)) {
            case 0: l = "set GameOther.duihua " + all(11) + "\n"; break;
            case 1: l = "set GameOther.mianmos " + all(6) + "\n"; break;
            case 2: l = "set GameOther.macheItems " + all(15) + "\n"; break;
            case 3: l = "set GameOther.macheIndexVector [[0," + v + "],[" + v + ",0]]\n"; break;
            default: l = std::string("set GameData.") + names[hand.pick(14)] + " " + v + "\n"; break;
        }
    } else if (kind < 0.94) {  // the photo button pressed again and again (the column opened first)
        l = "tap " + hand.topLeft(53, 971) + "\nwait 1.2\n";
        const int presses = 2 + hand.pick(4);
        for (int i = 0; i < presses; ++i) l += "tap " + hand.topLeft(53, 683) + (hand.chance(0.5) ? "\nwait 0.1\n" : "\n");
        touches = 2L * (1 + presses);
    } else {
        static const double waits[] = {0.02, 0.1, 0.3, 0.5, 1, 2, 4};
        l = "wait " + Hand::seconds(waits[hand.pick(7)]) + "\n";
    }
    return {l, touches};
}

}  // namespace

std::vector<Gesture> childGestures(uint32_t seed, int count, int width, int height) {
    Hand hand(seed, width, height);
    std::vector<Gesture> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(gesture(hand, i >= count / 2));
    return out;
}

std::string scenarioText(uint32_t seed, const std::vector<Gesture>& gestures, const std::string& dumpFile) {
    std::string text = "seed " + std::to_string(seed) + "\n";
    for (const Gesture& g : gestures) text += g.lines;
    return text + "wait 1\ndump " + dumpFile + "\n";
}

std::vector<Gesture> shrink(std::vector<Gesture> gestures, const std::function<bool(const std::vector<Gesture>&)>& fails,
                            int tries) {
    // Remove chunks of halving size while the rest still fails; end on single gestures.
    for (size_t chunk = std::max<size_t>(1, gestures.size() / 2); tries > 0; chunk = std::max<size_t>(1, chunk / 2)) {
        bool removed = false;
        for (size_t at = 0; at < gestures.size() && tries > 0;) {
            std::vector<Gesture> rest(gestures.begin(), gestures.begin() + static_cast<long>(at));
            rest.insert(rest.end(), gestures.begin() + static_cast<long>(std::min(gestures.size(), at + chunk)),
                        gestures.end());
            --tries;
            if (fails(rest)) {
                gestures = std::move(rest);
                removed = true;
            } else {
                at += chunk;
            }
        }
        if (chunk == 1 && !removed) break;
    }
    return gestures;
}

}  // namespace monkey
