// GameOther's sprite copies, fades, the hint hand and the stars, on real frames.
#include <gtest/gtest.h>

#include "action/Actions.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Every byte is 200, alpha included, so the texture is one flat translucent grey and only its size
// matters here. The width is cast to size_t first, so the byte count is not worked out in int.
Texture* picture(int w, int h) {
    RefPtr<Image> image = Image::create();
    image->initWithRawData(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 200));
    return Texture::create(image);
}

}  // namespace

TEST(GameOtherCopies, CloneSpriteLeavesHiddenChildrenOutAndSitsAtTheOrigin) {
    test::Stage stage;
    // Each property below gets a value unlike a new sprite's, so one that was not copied shows up.
    // Position and opacity are the exceptions the copy must reset.
    Sprite* source = Sprite::createWithTexture(picture(40, 30));
    source->setPosition(300, 200);
    source->setRotation(20);
    source->setScale(2, 3);
    source->setFlippedX(true);
    source->setName("comb");
    source->setTag(7);
    source->setOpacity(100);
    for (int i = 0; i < 3; ++i) {
        Sprite* child = Sprite::createWithTexture(picture(10, 10));
        child->setName("child" + std::to_string(i));
        // The children stand at x 0, 5 and 10. With the middle one hidden, the copy's second child
        // must be child2 at (10, 2).
        child->setPosition(5.0f * i, 2);
        source->addChild(child);
    }
    source->getChildren()[1]->setVisible(false);

    Sprite* copy = GameOther::cloneSprite(source);
    EXPECT_EQ(copy->getPosition(), Vec2(0, 0));
    EXPECT_EQ(copy->getOpacity(), 255);
    EXPECT_FLOAT_EQ(copy->getRotation(), 20);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_EQ(copy->getName(), "comb");
    EXPECT_EQ(copy->getTag(), 7);
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_EQ(copy->getChildren()[1]->getName(), "child2");
    EXPECT_EQ(copy->getChildren()[1]->getPosition(), Vec2(10, 2));
}

TEST(GameOtherCopies, FrameCopyKeepsTheAtlasRectangleWholeCopyDoesNot) {
    test::Stage stage;
    Texture* atlas = picture(100, 100);
    // The frame differs from the 100 x 100 atlas in size and origin, so a copy that fell back to
    // the whole texture cannot pass for it.
    Sprite* source = Sprite::createWithSpriteFrame(SpriteFrame::create(atlas, Rect(10, 20, 30, 40)));
    source->setOpacity(90);
    Sprite* tagged = Sprite::createWithSpriteFrame(SpriteFrame::create(atlas, Rect(0, 0, 8, 8)));
    // The user string "frame" makes cloneSpriteFrame keep a child's own 8 x 8 rectangle. The child
    // without it comes out as the whole 100 x 100 atlas.
    tagged->setUserString("frame");
    source->addChild(tagged);
    Sprite* plain = Sprite::createWithSpriteFrame(SpriteFrame::create(atlas, Rect(0, 0, 8, 8)));
    source->addChild(plain);

    Sprite* frameCopy = GameOther::cloneSpriteFrame(source);
    EXPECT_EQ(frameCopy->getTextureRect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(frameCopy->getUserString(), "frame");
    // Opacity carries over here, while cloneSprite sets it back to 255.
    EXPECT_EQ(frameCopy->getOpacity(), 90);
    ASSERT_EQ(frameCopy->getChildrenCount(), 2u);
    EXPECT_EQ(static_cast<Sprite*>(frameCopy->getChildren()[0])->getContentSize(), Size(8, 8));
    EXPECT_EQ(static_cast<Sprite*>(frameCopy->getChildren()[1])->getContentSize(), Size(100, 100));

    Sprite* wholeCopy = GameOther::cloneSprite(source);
    EXPECT_EQ(wholeCopy->getContentSize(), Size(100, 100));
}

TEST(GameOtherFades, FadeOutEndsHiddenAtFullOpacityThenCallsBack) {
    test::Stage stage;
    Node* tool = Node::create();
    stage.scene()->addChild(tool);
    int calls = 0;
    GameOther::toolsFadeOut(tool, 0.5f, [&] { ++calls; });
    // The stage runs 60 frames a second, so 0.5 s ends on frame 30: after 29 the node still shows
    // and the callback has not run.
    stage.frames(29);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(calls, 0);
    stage.frames(1);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(tool->getOpacity(), 255);
    EXPECT_EQ(calls, 1);

    GameOther::toolsFadeIn(tool, 0.5f, [&] { ++calls; });
    // Both values hold straight after the call, before a frame has run: the node is shown at once
    // and starts from opacity 0.
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->getOpacity(), 0);
    stage.advance(0.5);
    EXPECT_EQ(tool->getOpacity(), 255);
    EXPECT_EQ(calls, 2);
}

TEST(GameOtherHand, OneShotHandRemovesItselfAfterSixPointSixSeconds) {
    test::Stage stage;
    Node* parent = Node::create();
    stage.scene()->addChild(parent);
    // A last argument of 0 gives the one-shot hand "xiaoshou"; 1 gives the repeating "xiaoshou1".
    GameOther::addHand(Vec2(100, 100), Vec2(300, 400), parent, 0);
    Node* hand = parent->getChildByName("xiaoshou");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getGlobalZOrder(), 2);
    EXPECT_EQ(hand->getOpacity(), 0);
    stage.frames(395);  // 6.6 s is frame 396
    EXPECT_NE(parent->getChildByName("xiaoshou"), nullptr);
    stage.frames(1);
    EXPECT_EQ(parent->getChildByName("xiaoshou"), nullptr);

    GameOther::addHand(Vec2(100, 100), Vec2(300, 400), parent, 1);
    // Twenty seconds is about three one-shot runs, so a hand that removed itself would be long
    // gone.
    stage.advance(20);
    EXPECT_NE(parent->getChildByName("xiaoshou1"), nullptr);  // repeats for ever under its new name
}

TEST(GameOtherStars, ThirtyStarsPerCallInsideTheNodeAndOneClearRemovesAll) {
    test::Stage stage;
    // A fixed seed keeps the star positions the same on each run.
    Random::seed(11);
    Node* field = Node::create();
    field->setContentSize(Size(300, 200));
    stage.scene()->addChild(field);
    GameOther::starEffect(field, "star.png", 0, 0);
    GameOther::starEffect(field, "star.png", 0, 0);
    // Both calls append to the one static list, 30 + 30, so the count also relies on the list
    // being empty when the test starts.
    EXPECT_EQ(GameOther::starVector.size(), 60u);
    EXPECT_EQ(field->getChildrenCount(), 60u);
    for (Node* star : field->getChildren()) {
        EXPECT_TRUE(Rect(0, 0, 300, 200).containsPoint(star->getPosition()));
        EXPECT_EQ(star->getOpacity(), 0);
    }
    stage.advance(1);
    GameOther::clearEffect();
    EXPECT_TRUE(GameOther::starVector.empty());
    // The list is empty right after clearEffect, but the child nodes are only checked half a
    // second later.
    stage.advance(0.5);
    EXPECT_EQ(field->getChildrenCount(), 0u);
}
