// The test skeleton: the files of tests/data/skeleton copied into a fresh folder, with the
// atlas page drawn here and a copy of the skeleton whose skins are written as an array.
#pragma once
#include <string>

namespace skeletontest {

// Page colours, one per region: body red, hair1 green, hair2 blue, arm yellow.
struct Fixture {
    std::string folder;  // also the asset search root
    Fixture();
};

}  // namespace skeletontest
