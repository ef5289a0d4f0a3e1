// The layout loader: a layout file (named "*.csb" by the game; JSON inside, see
// docs/layout-format.md) into a node tree.
#pragma once
#include <string>
#include <vector>

#include "scene/Node.h"

namespace qe {

class LayoutLoader {
public:
    // The root of the file's tree, autoreleased. A missing or malformed file logs one line
    // naming the file and the problem and gives an empty node: never null.
    static Node* load(const std::string& file);
    // The same from text in memory; `nameForLog` stands for the file in the log line.
    static Node* loadFromText(const std::string& text, const std::string& nameForLog);
    // The picture files a layout file names, its sprite sheets' pictures included, each once,
    // without building it (none, and one log line, when it cannot be read or is not a layout),
    // for prefetching a scene's pictures before it is built.
    static std::vector<std::string> pictureFiles(const std::string& file);
};

}  // namespace qe
