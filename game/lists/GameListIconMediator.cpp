// GameListIconMediator: taps reported to the owning room, and the drag-out mode of a
// pass-through tray with its one picture held across all trays.
#include "lists/GameListIconMediator.h"

#include "mediators/ButtonMediator.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Lets go of the held picture: every stored frame released, nothing held.
void dropHold() {
    // Balances the retain made in onTouchBegan, one release for each stored frame.
    for (auto& [picture, frame] : GameOther::listSpriteFrameMap)
        if (frame) frame->release();
    GameOther::listSpriteFrameMap.clear();
    GameOther::listTouchingNode = nullptr;
}

}  // namespace

// The extra reference is given back by ListMediator::releaseItems, so an icon that is never handed
// to a tray has to be released by its creator.
GameListIconMediator* GameListIconMediator::initSprite(int num, Sprite* item, const std::string& bgName,
                                                       const std::string& labelName, const Size& size) {
    GameListIconMediator* icon = create();
    if (!icon) return nullptr;
    icon->addFileName(item, bgName, labelName, size);
    icon->setnum(num);
    icon->retain();
    return icon;
}

// The children still exist while this body runs, so the picture can be found by its tag.
GameListIconMediator::~GameListIconMediator() {
    // The shared hold must not outlive the picture it points at.
    Sprite* picture = getItemPicture();
    // A picture without a frame is held through listTouchingNode alone, with no map entry, which
    // is why both are tested.
    if (picture && (GameOther::listTouchingNode == picture || GameOther::listSpriteFrameMap.count(picture)))
        dropHold();
}

void GameListIconMediator::onTouchBegan(Touch* touch) {
    Sprite* picture = getItemPicture();
    // A stored frame means that some picture is already held. The mark catches the remaining case,
    // a second touch on a held picture that had no frame to store.
    if (!picture || !GameOther::listSpriteFrameMap.empty() || picture->getUserInt() == kPickedUp) return;
    picture->setUserInt(kPickedUp);
    GameOther::listTouchingNode = picture;
    if (SpriteFrame* frame = picture->getSpriteFrame()) {
        // The reference keeps the original frame alive even if the picture is given another one
        // during the drag. setSpriteRecoverTexture or dropHold releases it.
        frame->retain();
        GameOther::listSpriteFrameMap[picture] = frame;
    }
    picture->setColor(Color3B::gray());
    if (parentNode) parentNode->onTouchListBegan(picture, touch, num);
}

void GameListIconMediator::onBeginTouch(Touch* touch) {
    Sprite* picture = getItemPicture();
    if (picture) picture->setVisible(true);
    if (parentNode) parentNode->onBeginTouch(picture, touch, num);
}

void GameListIconMediator::onMoveTouch(Touch* touch) {
    if (parentNode) parentNode->onMoveTouch(touch, getItemPicture(), num);
}

void GameListIconMediator::onEndTouch(Touch* touch) {
    RefPtr<GameListIconMediator> keep(this);  // the room may drop its tray from the hook
    Sprite* picture = getItemPicture();
    // The held picture is put back, hidden, before the room is told, so the hook sees it at rest
    // and with its original frame.
    setSpriteRecoverTexture(picture, false);
    if (parentNode) parentNode->onEndTouch(touch, picture, num);
    // A picture held without a stored frame is not cleared by setSpriteRecoverTexture; its mark is
    // reset here, before dropHold forgets the pointer.
    if (GameOther::listTouchingNode) GameOther::listTouchingNode->setUserInt(kAtRest);
    dropHold();
}

void GameListIconMediator::onClick(bool passThrough, bool scrolled) {
    RefPtr<GameListIconMediator> keep(this);
    Sprite* picture = getItemPicture();
    if (!passThrough) {
        // A scroll is not a choice: only a finger that stayed put chooses the item.
        if (!scrolled && parentNode) parentNode->onListClick(picture, num);
        return;
    }
    if (!picture || picture != GameOther::listTouchingNode) return;
    if (scrolled) {
        // The finger scrolled the tray: the pick-up is void.
        dropHold();
        picture->stopActionByTag(kPickedActionTag);
        picture->setVisible(true);
        picture->setUserInt(kAtRest);
        picture->setColor(Color3B::white());
        return;
    }
    RefPtr<Sprite> keepPicture(picture);
    if (parentNode) parentNode->onListClick(picture, num);
    setSpriteRecoverTexture(picture, true);
}

void GameListIconMediator::setSpriteRecoverTexture(Sprite* sprite, bool visible) {
    Sprite* held = GameOther::listTouchingNode;
    auto stored = held ? GameOther::listSpriteFrameMap.find(held) : GameOther::listSpriteFrameMap.end();
    // The held picture takes precedence: when one is held with a stored frame, it is restored and
    // the `sprite` argument is left alone.
    if (held && held->getUserInt() != kAtRest && stored != GameOther::listSpriteFrameMap.end()) {
        SpriteFrame* frame = stored->second;
        GameOther::listSpriteFrameMap.erase(stored);
        held->stopActionByTag(kPickedActionTag);
        held->setUserInt(kAtRest);
        held->setVisible(visible);
        if (frame) {
            // The stored frame is set before its reference is released, so it cannot be freed in
            // between.
            held->setSpriteFrame(frame);
            frame->release();
        }
        GameOther::listTouchingNode = nullptr;
        return;
    }
    // Without a stored frame, just the visibility, the mark and the tagged action are reset; the
    // sprite keeps the frame it shows.
    if (!sprite) return;
    sprite->setVisible(visible);
    sprite->setUserInt(kAtRest);
    sprite->stopActionByTag(kPickedActionTag);
}
