// GameMediator: the base layer of every interactive screen - its single-touch listener and the
// node slots the rooms share.
#pragma once
#include "core/Events.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

class GameMediator : public qe::Layer {
public:
    static GameMediator* create() { return qe::createObject<GameMediator>(); }
    ~GameMediator() override;

    void onEnter() override;
    void onExit() override;

    // The room's loaded interface and its background; set right after loading the layout.
    qe::Node* getReaderUINode() const { return readerUINode; }
    void setReaderUINode(qe::Node* node) { readerUINode = node; }
    qe::Node* getReaderUIBgNode() const { return readerUIBgNode; }
    void setReaderUIBgNode(qe::Node* node) { readerUIBgNode = node; }

    virtual qe::Node* getCallBackNode() { return callBackNode; }
    virtual void setCallBackNode(qe::Node* node) { callBackNode = node; }
    virtual qe::Node* getPlayerNode() { return playerNode; }
    virtual void setPlayerNode(qe::Node* node) { playerNode = node; }
    virtual qe::Node* getClickTargetNode() { return clickTargetNode; }
    virtual void setClickTargetNode(qe::Node* node) { clickTargetNode = node; }
    virtual qe::Sprite* getHead() { return head; }
    virtual void setHead(qe::Sprite* sprite) { head = sprite; }
    virtual bool getSwallowTouches() { return swallowTouches; }
    virtual void setSwallowTouches(bool swallow) { swallowTouches = swallow; }
    virtual void onVirtualEndAction() {}

    // Single-touch handlers; the base claims nothing.
    virtual bool onTouchBegan(qe::Touch* touch, qe::Event* event);
    virtual void onTouchMoved(qe::Touch* touch, qe::Event* event);
    virtual void onTouchEnded(qe::Touch* touch, qe::Event* event);
    virtual void onTouchCancelled(qe::Touch* touch, qe::Event* event);

    // The listener installed by the last stage entry (null off the stage).
    qe::EventListenerTouchOneByOne* getTouchListener() const { return touchListener.get(); }

protected:
    // Slots are plain pointers: the nodes belong to the scene graph, not to the mediator.
    qe::Node* readerUIBgNode = nullptr;
    qe::Node* readerUINode = nullptr;
    qe::Node* callBackNode = nullptr;
    qe::Node* playerNode = nullptr;
    qe::Node* clickTargetNode = nullptr;
    qe::Sprite* head = nullptr;
    bool swallowTouches = true;

private:
    // Kept so that a listener already dropped by a cleanup is never a dangling pointer here.
    qe::RefPtr<qe::EventListenerTouchOneByOne> touchListener;
};
