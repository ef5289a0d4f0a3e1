// The page turn: a grid action that curls a grid node's picture like a book page lifted at its
// lower-right corner, rolled over a cylinder and laid down off to the left.
#pragma once
#include "action/Action.h"
#include "base/Geometry.h"

namespace qe {

class NodeGrid;

class PageTurn3D : public ActionInterval {
public:
    // `gridSize`: cells across and up (whole numbers).
    static PageTurn3D* create(float duration, const Size& gridSize) {
        return createObject<PageTurn3D>(duration, gridSize);
    }
    bool init(float duration, const Size& gridSize);
    const Size& getGridSize() const { return gridSize_; }

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Size gridSize_;
    NodeGrid* grid_ = nullptr;  // the target, when it is a grid node
};

}  // namespace qe
