// List icons on their own: the picture copy's scale and margin by item name, the plate and the
// label, the extra reference of initSprite, the display switches and the check mark.
#include <gtest/gtest.h>

#include <optional>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "lists/GameListIconMediator.h"

using namespace qe;

namespace {

// Fixture for the icon tests. The search root points at the pack so that the picture names
// resolve, and gtest builds a new fixture, and with it a new stage, for each test.
class ListIcons : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::setSearchRoot(QT_PACK_DIR); }

    // An item sprite of the 200 x 300 fixture picture, named as a room would name it.
    static Sprite* item(const std::string& name, float scale = 1) {
        // The file is fixed and the name is free, so one 200 x 300 picture can stand in for any
        // item: the scale and margins under test follow the name.
        Sprite* sprite = Sprite::create("lists/item.png");
        sprite->setName(name);
        sprite->setScale(scale);
        return sprite;
    }

    test::Stage stage;
};

// One row of the table: the inputs of addFileName, then the layout expected from them. An empty
// bgY or labelY means that no such child is expected.
struct SizeCase {
    const char* name;
    float sourceScale;
    const char* bg;
    const char* label;
    Size size;
    Size iconSize;
    float copyScale;
    float copyY;
    bool frameCopy;
    // bgY is the plate's top edge. In the rows with a plate it lies 60 above the lower edge of the
    // scaled picture, such as -75 + 60 = -15 for the half-size item.
    std::optional<float> bgY, labelY;
};

}  // namespace

// Worked row: "privateMake_2.png" scales 200 x 300 by 0.25 to 50 x 75. With a plate or a label
// only half the scaled width is added, 10 + 25 = 35. The height is 75 + 30 margin + 20 for the
// label = 125, and the label sits 20 below the picture's lower edge, at -37.5 - 20 = -57.5.
TEST_F(ListIcons, PictureScaleMarginPlateAndLabelFollowTheItemName) {
    const SizeCase cases[] = {
        // No plate, no label: the whole picture width is added to the given width.
        {"lists/item.png", 1, "", "", Size(10, 0), Size(210, 330), 1, 0, false, {}, {}},
        {"privateMake1_3.png", 1, "", "", Size(0, 0), Size(200, 120), 0.3f, 0, true, {}, {}},
        // privateMake1 labels sit 40 lower and the icon grows 40 taller.
        {"privateMake1_3.png", 1, "", "lists/label.png", Size(10, 0), Size(40, 160), 0.3f, 0, true, {}, -85},
        {"privateMake_2.png", 1, "lists/plate.png", "lists/label.png", Size(10, 5), Size(35, 125), 0.25f, 5, false,
         22.5f, -57.5f},
        // The given width is truncated.
        {"privatebag_1.png", 1, "lists/plate.png", "", Size(10.9f, 0), Size(40, 120), 0.3f, 0, false, 15, {}},
        {"dress_touming_4.png", 1, "", "", Size(10, 0), Size(210, 300), 1, 0, false, {}, {}},
        {"dress_touming_4.png", 1, "", "lists/label.png", Size(10, 0), Size(110, 300), 1, 0, false, {}, -150},
        // Other names keep the item's own scale.
        {"lists/item.png", 0.5f, "lists/plate.png", "", Size(10, 0), Size(60, 180), 0.5f, 0, false, -15, {}},
        {"zhuangshitu_1.png", 1, "", "", Size(10, 20), Size(210, 330), 1, 30, false, {}, {}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " bg '" + c.bg + "' label '" + c.label + "'");
        Sprite* source = item(c.name, c.sourceScale);
        RefPtr<ListIconMediator> icon = ListIconMediator::create();
        icon->addFileName(source, c.bg, c.label, c.size);

        EXPECT_EQ(icon->getContentSize(), c.iconSize);
        EXPECT_EQ(icon->getFileName(), c.name);
        EXPECT_EQ(icon->getAnchorPoint(), Vec2(0.5f, 0.5f));
        Sprite* copy = icon->getItemPicture();
        ASSERT_NE(copy, nullptr);
        // The icon shows a copy, so the scale and position it sets do not have to be applied to
        // the item sprite passed in.
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->getName(), c.name);
        EXPECT_EQ(copy->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(copy->getScaleX(), c.copyScale);
        EXPECT_FLOAT_EQ(copy->getScaleY(), c.copyScale);
        EXPECT_EQ(copy->getPosition(), Vec2(0, c.copyY));
        EXPECT_EQ(copy->getUserString() == "frame", c.frameCopy);

        // The picture copy is always there; the plate and the label each add one child. An exact
        // count also catches a child created for an empty file name.
        size_t expectedChildren = 1 + (c.bgY ? 1 : 0) + (c.labelY ? 1 : 0);
        EXPECT_EQ(icon->getChildrenCount(), expectedChildren);
        if (c.bgY) {
            Node* plate = icon->getChildByName(c.bg);
            ASSERT_NE(plate, nullptr);
            EXPECT_EQ(plate->getLocalZOrder(), 2);
            EXPECT_EQ(plate->getAnchorPoint(), Vec2(0.5f, 1));
            EXPECT_EQ(plate->getPosition(), Vec2(0, *c.bgY));
        }
        if (c.labelY) {
            Node* label = icon->getChildByName(c.label);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getLocalZOrder(), 1);
            EXPECT_EQ(label->getPosition(), Vec2(0, *c.labelY));
        }
    }
}

// With a null item the plate is not created either, although its file name is given, and the size
// stays zero. The switches must then cope with a picture that is null.
TEST_F(ListIcons, AnIconWithoutItemStaysEmptyAndSaysSo) {
    RefPtr<ListIconMediator> icon = ListIconMediator::create();
    icon->addFileName(nullptr, "lists/plate.png", "", Size(10, 0));
    EXPECT_EQ(icon->getChildrenCount(), 0u);
    EXPECT_EQ(icon->getContentSize(), Size());
    EXPECT_EQ(icon->getItemPicture(), nullptr);
    EXPECT_TRUE(Log::contains("no item sprite"));
    icon->onClickVisi();  // no picture: nothing to switch
    icon->onNoClick();
}

TEST_F(ListIcons, InitSpriteHoldsTheReferenceTheTrayWillGiveBack) {
    GameListIconMediator* icon = GameListIconMediator::initSprite(4, item("lists/item.png"), "", "", Size(10, 0));
    ASSERT_NE(icon, nullptr);
    // Draining drops the reference that the pool held, so the count of 1 that remains is the extra
    // one taken by initSprite. Whoever takes the icon has to release it, as the last line does
    // here.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(icon->getReferenceCount(), 1u);
    EXPECT_EQ(icon->getnum(), 4);
    EXPECT_FALSE(icon->getisvertical());
    EXPECT_EQ(icon->getparentNode(), nullptr);
    EXPECT_EQ(icon->getContentSize(), Size(210, 330));
    icon->release();
}

TEST_F(ListIcons, IconsInstallNoTouchListenerOfTheirOwn) {
    GameListIconMediator* icon = GameListIconMediator::initSprite(0, item("lists/item.png"), "", "", Size(10, 0));
    stage.scene()->addChild(icon);
    // The scene holds the icon from addChild on, so the extra reference of initSprite can go at
    // once; releasing it before addChild could destroy the icon.
    icon->release();
    EXPECT_TRUE(icon->isRunning());
    EXPECT_EQ(icon->getTouchListener(), nullptr);
}

// Hiding and dimming are separate states on the picture copy, and onNoClick must undo both. The
// check mark is a child of the icon instead, so adding or removing it leaves the picture alone.
TEST_F(ListIcons, DisplaySwitchesActOnThePictureAndTheCheckMarkSitsLowerRight) {
    RefPtr<ListIconMediator> icon = ListIconMediator::create();
    icon->addFileName(item("lists/item.png"), "", "", Size(10, 0));
    Sprite* picture = icon->getItemPicture();

    icon->onClickVisi();
    EXPECT_FALSE(picture->isVisible());
    icon->onClickAlpha();
    EXPECT_EQ(picture->getOpacity(), 100);
    icon->onNoClick();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->getOpacity(), 255);

    icon->addClickIcon();
    // The mark has an empty name, so the tag is the way to find it. Its x of 210 is the icon's
    // width, 200 for the picture plus the given 10.
    Node* check = icon->getChildByTag(ListIconMediator::kCheckTag);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->getName(), "");
    EXPECT_EQ(check->getLocalZOrder(), 100);
    EXPECT_EQ(check->getAnchorPoint(), Vec2(1, 0));
    EXPECT_EQ(check->getPosition(), Vec2(210, 0));
    EXPECT_EQ(check->getContentSize(), Size(40, 40));  // the pack's "dui.png"
    icon->noClickIcon();
    EXPECT_EQ(icon->getChildByTag(ListIconMediator::kCheckTag), nullptr);
    icon->noClickIcon();  // twice is harmless
    EXPECT_EQ(icon->getItemPicture(), picture);
}

// Here the icon takes the 80 x 80 size and its pictures sit at (40, 40), whereas item pictures are
// laid out around the icon's origin. The second picture keeps its own 50 x 50 size, and an empty
// second name adds no child.
TEST_F(ListIcons, FadePicturesFillTheIconAndSitAtItsCentre) {
    RefPtr<ListIconMediator> icon = ListIconMediator::create();
    icon->addFadeFileNmae("lists/fade.png", "lists/fade_over.png");
    EXPECT_EQ(icon->getContentSize(), Size(80, 80));
    EXPECT_EQ(icon->getAnchorPoint(), Vec2(0.5f, 0.5f));
    ASSERT_EQ(icon->getChildrenCount(), 2u);
    for (Node* child : icon->getChildren()) EXPECT_EQ(child->getPosition(), Vec2(40, 40));
    EXPECT_EQ(icon->getChildren()[1]->getContentSize(), Size(50, 50));

    RefPtr<ListIconMediator> single = ListIconMediator::create();
    single->addFadeFileNmae("lists/fade.png", "");
    EXPECT_EQ(single->getChildrenCount(), 1u);
}
