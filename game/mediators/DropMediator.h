// DropMediator: drag-and-drop of tray tools - the floating drag icon with its per-tool grab offset
// and tilt, snap-back, absorption into a target, and the room particle helpers.
#pragma once
#include <functional>
#include <string>

#include "mediators/GameMediator.h"
#include "scene/ParticleSystem.h"


class DropMediator : public GameMediator {
public:
    static DropMediator* create() { return qe::createObject<DropMediator>(); }

    // The list category on show in the spa, makeup and dress-up rooms.
    static int _curListType;
    // The menu bar's way in: (touch, collapse) -> whether the bar took the touch. The menu bar
    // installs it; while it is empty no menu takes touches.
    static std::function<bool(qe::Touch*, bool)> menuTouchHook;

    // Snap-back of the drag icon.
    virtual void onDropEndBegin();
    virtual qe::Sprite* getDropIcon() { return dropIcon; }
    virtual void setDropIcon(qe::Sprite* icon) { dropIcon = icon; }
    virtual qe::Node* getDropTargetNode() { return dropTargetNode; }
    virtual void setDropTargetNode(qe::Node* node) { dropTargetNode = node; }
    virtual qe::Node* getUserDataNode() { return userDataNode; }
    virtual void setUserDataNode(qe::Node* node) { userDataNode = node; }
    virtual void onVirtualDropBegin(qe::Touch*) {}
    virtual void onVirtualDropMove(qe::Touch*) {}
    virtual void onVirtualDropEnd(qe::Touch*) {}

    void onDropBegin(qe::Touch* touch);
    void onDropMove(qe::Touch* touch);
    void onDropEnd(qe::Touch* touch);
    // The drag ends without a lift (the game went away, the host took the finger): the room's
    // drop end runs with isDropCancelled() true, closes what the drag started (strokes stay,
    // sounds stop) and applies nothing; the tool then goes home as after a miss.
    void onDropCancel(qe::Touch* touch);
    bool isDropCancelled() const { return dropCancelled; }
    void onDropEndCallBack();
    void adsorbDropIcon(qe::Node* target, std::function<void()> callback, bool keepRotation);
    void onEndCallBackManural();
    void addDropIcon(qe::Node* source, qe::Vec2 touch);

    static qe::ParticleSystem* yanhuaParticleEffect(qe::Node* parent, qe::Vec2 position, bool withSound);
    static qe::ParticleSystem* circleParticleEffect(qe::Node* parent, qe::Vec2 position, float scale);
    static qe::ParticleSystem* ParticleEffect(qe::Node* parent, qe::Vec2 position, float scale, const std::string& name);

    bool getDropReady() const { return dropReady; }
    bool getDragActive() const { return dragActive; }
    qe::Vec2 getGrabOffset() const { return grabOffset; }

    // Tag of the pick-up move, stopped by the first finger move.
    static constexpr int kPickUpMoveTag = 20;

protected:
    bool dropReady = true;
    bool dragActive = false;
    bool dropCancelled = false;  // only while the room's drop end runs for a cancel
    qe::Sprite* dropIcon = nullptr;
    qe::Node* dropTargetNode = nullptr;
    qe::Node* userDataNode = nullptr;
    qe::Vec2 grabOffset;

private:
    qe::Sprite* makeIconPicture(qe::Node* source);
    qe::Vec2 pickGrabOffset(const std::string& name, qe::Vec2 touch);
    void removeDropIcon();
    // A node's anchor in world space, as a position under this mediator.
    qe::Vec2 anchorOnMediator(qe::Node* node) const;
};
