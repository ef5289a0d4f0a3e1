/*
 * Keeps a list of actions per target node and steps them in the order the targets arrived. A node
 * is retained from its first action until its entry is dropped, and each action while it sits in a
 * list. Removing an action stops and releases it but only nulls its slot, so the indexes update()
 * is walking stay valid. The compaction at the end of update() erases those slots and lets go of
 * targets left without actions. entries_ and order_ hold the same targets and have to change
 * together.
 */
#include "action/ActionManager.h"

#include <algorithm>

#include "scene/Node.h"

namespace qe {

ActionManager::~ActionManager() { removeAll(); }

// `paused` counts only when the target gets a new entry; an existing one, even if emptied since
// the last compaction, keeps its own state. Adding an action already in the list does nothing and
// does not restart it.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, fresh] = entries_.try_emplace(target);
    if (fresh) {
        target->retain();  // a node lives while its actions run
        order_.push_back(target);
        it->second.paused = paused;
    }
    auto& list = it->second.actions;
    if (std::find(list.begin(), list.end(), action) != list.end()) return;
    action->retain();
    list.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looks up by the original target, because stop() clears the current one.
    Node* target = action->getOriginalTarget();
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    auto& list = it->second.actions;
    auto found = std::find(list.begin(), list.end(), action);
    if (found == list.end()) return;
    *found = nullptr;  // compacted by update(); an action may be removing itself mid-step
    action->stop();
    action->release();
}

// Removes just the first match in the order of adding; others with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    for (Action* action : it->second.actions)
        if (action && action->getTag() == tag) {
            removeAction(action);
            return;
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    for (Action*& action : it->second.actions) {
        if (!action) continue;
        Action* a = action;
        action = nullptr;
        a->stop();
        a->release();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = entries_.find(target);
    if (it == entries_.end()) return nullptr;
    for (Action* action : it->second.actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = entries_.find(target);
    if (it == entries_.end()) return 0;
    // Slots of removed actions stay as nulls until the next update(), so the list's size would
    // count too many.
    return static_cast<size_t>(std::count_if(it->second.actions.begin(), it->second.actions.end(),
                                             [](const Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    auto it = entries_.find(target);
    if (it != entries_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = entries_.find(target);
    if (it != entries_.end()) it->second.paused = false;
}

void ActionManager::removeAll() {
    std::vector<Node*> targets = order_;
    for (Node* target : targets) removeAllActionsFromTarget(target);
    // A dt of 0 steps nothing and goes straight to the compaction.
    update(0);  // releases the emptied entries
}

// Erases before releasing: the release may destroy the node, and by then no entry is keyed by it.
void ActionManager::drop(Node* target, Entry&) {
    entries_.erase(target);
    target->release();
}

void ActionManager::update(float dt) {
    // Stepping can add and remove actions and targets: walk a snapshot, re-find each entry.
    std::vector<Node*> targets = order_;
    for (Node* target : targets) {
        auto it = entries_.find(target);
        if (it == entries_.end() || it->second.paused || dt == 0) continue;
        // Actions added while stepping start next frame: their time begins now, not a frame ago.
        size_t count = it->second.actions.size();
        for (size_t i = 0; i < count; ++i) {
            Action* action = it->second.actions[i];
            if (!action) continue;
            // Keeps the action alive through its own step, in which it may be removed and lose the
            // list's reference.
            action->retain();
            action->step(dt);
            // The step may have added an entry for another target, and a rehash of the map
            // invalidates iterators.
            it = entries_.find(target);  // still there: the target is retained by us
            auto& list = it->second.actions;
            // If the action was removed during its step, its slot is null and the list's reference
            // is already gone; finishing it here as well would release it twice.
            if (i < list.size() && list[i] == action && action->isDone()) {
                list[i] = nullptr;
                action->stop();
                action->release();
            }
            action->release();
            if (it->second.paused) break;  // an action took its node off the stage
        }
    }
    // Compact, and let go of targets without actions.
    std::vector<Node*> keep;
    keep.reserve(order_.size());
    for (Node* target : order_) {
        auto it = entries_.find(target);
        auto& list = it->second.actions;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        if (list.empty())
            drop(target, it->second);
        else
            keep.push_back(target);
    }
    order_ = std::move(keep);
}

}  // namespace qe
