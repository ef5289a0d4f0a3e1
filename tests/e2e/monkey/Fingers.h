// A child's fingers as scenario lines: random gestures made from a seed, and the shrinking of a
// failing list of gestures to a short one that still fails.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace monkey {

// One gesture: the scenario lines it takes and the touch events (downs, moves, ups) it sends.
struct Gesture {
    std::string lines;
    long touches = 0;
};

// `count` gestures for a window of `width` x `height` points; the same seed gives the same list.
// The back key, which leaves a room, comes only in the second half, so the room is played first.
std::vector<Gesture> childGestures(uint32_t seed, int count, int width, int height);

// The scenario text of some gestures, ending with a wait and a dump of the state to `dumpFile`.
std::string scenarioText(uint32_t seed, const std::vector<Gesture>& gestures, const std::string& dumpFile);

// The smallest list it can find, by removing chunks then single gestures, for which `fails`
// still holds (`fails(gestures)` must hold at the start). At most `tries` calls to `fails`.
std::vector<Gesture> shrink(std::vector<Gesture> gestures, const std::function<bool(const std::vector<Gesture>&)>& fails,
                            int tries);

}  // namespace monkey
