// ListIconMediator: the picture copy with its scale and margin by item name, the plate, the
// label, and the display switches.
#include "lists/ListIconMediator.h"

#include "base/Log.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Scale of the copy (0: keep the copy's own) and the vertical margin, by the item's name.
struct NameStyle {
    float scale;
    float margin;
};

// The tests are substring matches, so the order matters: a name with "privateMake1" also contains
// "privateMake" and would get 0.25 instead of 0.3 if the shorter test came first.
NameStyle styleFor(const std::string& name) {
    if (contains(name, "privateMake1")) return {0.3f, 30};
    if (contains(name, "privateMake")) return {0.25f, 30};
    if (contains(name, "privatebag")) return {0.3f, 30};
    if (contains(name, "dress_touming")) return {0, 0};
    return {0, 30};
}

Sprite* namedSprite(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    sprite->setName(file);
    return sprite;
}

}  // namespace

void ListIconMediator::onEnter() { Layer::onEnter(); }

void ListIconMediator::onExit() { Layer::onExit(); }

// Gives null both when no child has the tag and when the tagged child is not a Sprite.
Sprite* ListIconMediator::getItemPicture() const { return dynamic_cast<Sprite*>(getChildByTag(kPictureTag)); }

void ListIconMediator::addFileName(Sprite* item, const std::string& bgName, const std::string& labelName,
                                   const Size& size) {
    if (!item) {
        log("ListIconMediator: no item sprite for the icon; it stays empty");
        setContentSize(Size());
        return;
    }
    // The width loses its fraction while the height keeps it: a size of 120.7 x 90.5 gives 120 and
    // 90.5.
    const float w0 = static_cast<float>(static_cast<int>(size.width));
    const float h0 = size.height;
    const std::string& name = item->getName();
    setFileName(name);

    // Atlas pictures keep their frame; the others show their whole texture.
    Sprite* copy = contains(name, "privateMake1") ? GameOther::cloneSpriteFrame(item) : GameOther::cloneSprite(item);
    NameStyle style = styleFor(name);
    // With a style scale of 0 the copy keeps its own scale, and the sizes below are computed from
    // whichever scale is in force.
    if (style.scale > 0) copy->setScale(style.scale);
    const float m = style.margin;

    addChild(copy, 3);
    // Only the height is set; x stays as the copy had it.
    copy->setPosition(copy->getPosition().x, h0);
    copy->setTag(kPictureTag);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    const Size picture = copy->getContentSize();
    const float shownHeight = picture.height * copy->getScaleY();
    // Half the shown picture width is added to the cell width. For a "privateMake1" picture of 200
    // x 300 with w0 = 100, the scale 0.3 gives 200 * 0.5 * 0.3 + 100 = 130 wide and 90 + 30 = 120
    // high.
    setContentSize(Size(picture.width * 0.5f * copy->getScaleX() + w0, shownHeight + m));

    if (contains(name, "zhuangshitu")) copy->setPosition(copy->getPosition() + Vec2(0, 10));

    if (!bgName.empty()) {
        Sprite* plate = namedSprite(bgName);
        addChild(plate, 2);
        plate->setAnchorPoint(Vec2(0.5f, 1));
        // The anchor is the plate's top centre, so this places its upper edge: in the same example
        // at -45 + 60 = 15.
        plate->setPosition(0, -shownHeight * 0.5f + 2 * m);
    }
    if (!labelName.empty()) {
        // The longer name is tested first here too. A negative d lowers the label and, being
        // subtracted below, makes the icon taller by the same amount: with -40 the label sits at
        // -45 - 40 = -85 and the height becomes 90 + 30 + 40 = 160.
        float d = contains(name, "privateMake1") ? -40.0f : contains(name, "privateMake") ? -20.0f : 0.0f;
        Sprite* label = namedSprite(labelName);
        addChild(label, 1);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(0, -shownHeight * 0.5f + d);
        setContentSize(Size(getContentSize().width, shownHeight + m - d));
    }
    // A bare picture gets the cell width plus its full unscaled width, replacing the width set
    // above: 100 + 200 = 300 in the example.
    if (bgName.empty() && labelName.empty()) setContentSize(Size(w0 + picture.width, shownHeight + m));
}

// Neither sprite gets kPictureTag, so getItemPicture does not find them and the display switches
// below have no effect on them.
void ListIconMediator::addFadeFileNmae(const std::string& name, const std::string& overName) {
    Sprite* picture = Sprite::create(name);
    addChild(picture);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(picture->getContentSize());
    const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    picture->setPosition(centre);
    if (overName.empty()) return;
    Sprite* over = Sprite::create(overName);
    addChild(over);
    over->setPosition(centre);
}

void ListIconMediator::onClickVisi() {
    if (Sprite* picture = getItemPicture()) picture->setVisible(false);
}

void ListIconMediator::onClickAlpha() {
    if (Sprite* picture = getItemPicture()) picture->setOpacity(100);
}

// Undoes both onClickVisi and onClickAlpha, whichever was used.
void ListIconMediator::onNoClick() {
    if (Sprite* picture = getItemPicture()) {
        picture->setVisible(true);
        picture->setOpacity(255);
    }
}

// The mark is placed from the content size at the time of the call, so the icon has to be built
// first. Its order of 100 puts it above the picture, plate and label, which use 3, 2 and 1.
void ListIconMediator::addClickIcon() {
    Sprite* check = Sprite::create("dui.png");
    check->setAnchorPoint(Vec2(1, 0));
    check->setPosition(getContentSize().width, 0);
    addChild(check, 100, kCheckTag);
}

void ListIconMediator::noClickIcon() { removeChildByTag(kCheckTag, true); }
