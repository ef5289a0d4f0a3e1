// Runs every node's actions once a frame; a node's actions are paused while it is off the stage.
#pragma once
#include <unordered_map>
#include <vector>

#include "action/Action.h"
#include "scene/Runtime.h"

namespace qe {

class ActionManager : public ActionRunner {
public:
    ~ActionManager() override;
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, Node* target) override;
    void removeAllActionsFromTarget(Node* target) override;
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;
    void removeAll();

    void update(float dt);

private:
    struct Entry {
        std::vector<Action*> actions;  // retained
        bool paused = false;
    };
    void drop(Node* target, Entry& entry);

    std::unordered_map<const Node*, Entry> entries_;
    std::vector<Node*> order_;  // targets in the order they first got an action: stepping is repeatable
};

}  // namespace qe
