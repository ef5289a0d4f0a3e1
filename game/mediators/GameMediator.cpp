// GameMediator: installs the touch listener on stage entry and forwards it to the virtual handlers.
#include "mediators/GameMediator.h"

#include "core/Director.h"

using namespace qe;

GameMediator::~GameMediator() = default;

void GameMediator::onEnter() {
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    // A second entry (the layer moved to another parent) replaces the old listener instead of
    // doubling every touch.
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (touchListener) events->removeEventListener(touchListener);
    events->addEventListenerWithSceneGraphPriority(listener, this);
    touchListener = listener;
    listener->setSwallowTouches(swallowTouches);  // read once, here
    Layer::onEnter();
}

void GameMediator::onExit() {
    Layer::onExit();
    if (touchListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
        touchListener.reset();
    }
}

bool GameMediator::onTouchBegan(Touch*, Event*) { return false; }
void GameMediator::onTouchMoved(Touch*, Event*) {}
void GameMediator::onTouchEnded(Touch*, Event*) {}
void GameMediator::onTouchCancelled(Touch*, Event*) {}
