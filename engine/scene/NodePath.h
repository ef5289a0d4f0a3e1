// Finds a node by a path of names and tags: "mogu/#170" is the first node named "mogu" below
// the root (depth first, pre-order), then the first node tagged 170 below that.
#pragma once
#include <string>

#include "scene/Node.h"

namespace qe {

// Null when a step finds nothing or the path is empty.
Node* findNodeByPath(Node* root, const std::string& path);

}  // namespace qe
