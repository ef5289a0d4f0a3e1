// A stage with one node on it and a frame counter, for stepping actions frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "action/Actions.h"
#include "harness/Stage.h"
#include "scene/Node.h"

namespace qe::test {

class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        node = Node::create();
        stage.scene()->addChild(node);
    }

    // Runs `count` frames, one at a time, so call-backs can read `frame`.
    void run(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            stage.frames(1);
        }
    }

    // A call-back that records the frame it ran in.
    CallFunc* mark(std::vector<int>& into) {
        return CallFunc::create([this, &into] { into.push_back(frame); });
    }

    Stage stage;
    Node* node = nullptr;
    int frame = 0;  // frames run since the node got its first action
};

}  // namespace qe::test
