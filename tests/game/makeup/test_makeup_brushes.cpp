// The makeup brushes through real touches: each paints its own layer with its own colour picture
// at its tip, the eyebrow boxes choose the shape, and leaving clears every layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/makeup/MakeupRoom.h"
#include "image/Image.h"

using namespace qe;
using makeup_test::alphaAt;
using makeup_test::kLayers;
using makeup_test::paintedPixels;
using makeup_test::Room;

namespace {

// The paint engine's canvas of a blank picture (null before a stroke used it).
Image* canvasOf(const std::string& blank) {
    DrawImageManager* paint = DrawImageManager::_s_instance;
    if (!paint) return nullptr;
    for (const DrawImageIcon& icon : paint->getCanvasCache())
        if (icon.name == blank) return icon.image;
    return nullptr;
}

// The canvas after copy-mode strokes: every pixel is either still clear or the colour picture's
// own. The number of pixels that took the colour, or -1 when some pixel is neither.
int copiedPixels(const std::string& blank, const std::string& colour) {
    Image* canvas = canvasOf(blank);
    Image* source = Image::create();
    if (!canvas || !source->initWithImageFile(colour) || canvas->getDataLen() != source->getDataLen()) return -1;
    int copied = 0;
    for (size_t o = 0; o < canvas->getDataLen(); o += 4) {
        const uint8_t* c = canvas->getData() + o;
        if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0) continue;
        if (std::memcmp(c, source->getData() + o, 4) != 0) return -1;
        ++copied;
    }
    return copied;
}

struct Stroke {
    int page;
    const char* brush;
    const char* layer;
    const char* colour;
    int radius;
    float factor;
    bool shortTip;
};

// Picks the brush up and moves its tip from left of the layer to the layer's middle.
void strokeToMiddle(Room& r, const Stroke& s) {
    r.showPage(s.page);
    Sprite* layer = r.layer(s.layer);
    Vec2 middle = r.at(layer);
    float left = layer->convertToWorldSpace(Vec2(0, 0)).x - 40;
    r.stage.down(r.at(s.page, s.brush));
    r.stage.advance(0.35);
    ASSERT_NE(r.room()->getDropIcon(), nullptr) << "not picked up";
    std::vector<Vec2> path;
    for (float x = left; x <= middle.x; x += 4) path.push_back(r.fingerFor(Vec2(x, middle.y), s.factor, s.shortTip));
    for (Vec2 p : path) {
        r.stage.move(p);
        r.stage.frames(1);
    }
    r.stage.up(path.back());
    r.stage.advance(0.5);
}

const Stroke kStrokes[] = {
    {1, "yanxian_brush2", "yanxian_kongbai_makeup", "yanxian2_makeup.png", 30, 0.85f, false},
    {2, "eyebrows_brush3", "eyebrows_kongbai", "eyebrows1_3.png", 10, 0.85f, false},
    {3, "eyelash_brush4", "eyelash_kongbai", "eyelash4.png", 15, 0.85f, false},
    {4, "eyeshadow_brush2", "eyeshadow_kongbai", "eyeshadow2.png", 15, 0.85f, false},
    {5, "eyeshadow_brush7", "eyeshadow_kongbai", "eyeshadow7.png", 15, 0.85f, false},
    {6, "blush_brush5", "blush_kongbai", "blush5.png", 30, 0.85f, false},
    {7, "blush_brush6", "blush_kongbai", "blush6.png", 30, 0.85f, true},  // from 6 on: the short tip
    {8, "lipstick_brush3", "mouth_kongbai", "mouth3.png", 10, 0.85f, false},
    {9, "lipstick_brush10", "mouth_kongbai", "mouth10.png", 10, 0.85f, false},
    {10, "mianzhuang_brush1", "mianzhuang_kongbai", "mianzhuang1.png", 30, 0.8f, false},
};

}  // namespace

TEST(MakeupBrushes, TheFaceStartsBlank) {
    Room r;
    for (const char* name : kLayers) EXPECT_EQ(paintedPixels(r.layer(name)), 0) << name;
}

// Under the tip's path the layer takes the brush's colour picture; past the stroke's end, and on
// every other layer, nothing changes.
TEST(MakeupBrushes, EachPaintsItsLayerUnderItsTipAndNowhereElse) {
    for (const Stroke& s : kStrokes) {
        SCOPED_TRACE(s.brush);
        Room r;
        strokeToMiddle(r, s);
        Sprite* layer = r.layer(s.layer);
        int w = static_cast<int>(layer->getContentSize().width), h = static_cast<int>(layer->getContentSize().height);
        EXPECT_GT(copiedPixels(std::string(s.layer) + ".png", s.colour), 0);
        int beyond = 0;
        for (int x = w / 2 + s.radius + 8; x < w; ++x)
            for (int y = 0; y < h; ++y) beyond += alphaAt(layer, x, y) != 0;
        EXPECT_EQ(beyond, 0);
        for (const char* other : kLayers)
            if (std::string(other) != s.layer) {
                EXPECT_EQ(paintedPixels(r.layer(other)), 0) << other;
            }
        EXPECT_EQ(DrawImageManager::getInstance()->getTargetSprite(), nullptr);  // the stroke is over
    }
}

// Each brush's tip from the finger, by the numbers of its row: factor 0.85 along the 30 degree
// tilt, 0.8 for foundation, and the blush's short tip from brush 6 on. The paint engine's last
// point is the tip in the layer's space.
TEST(MakeupBrushes, TheTipSitsWhereItsRowPutsIt) {
    struct Row {
        int page;
        const char* brush;
        const char* layer;
        double along, up;  // tip = finger + (-along x h x sx, up x h x sy)
    };
    const Row rows[] = {
        {1, "yanxian_brush2", "yanxian_kongbai_makeup", 0.85 * 0.5, 0.85 * 0.8660254},
        {6, "blush_brush5", "blush_kongbai", 0.85 * 0.5, 0.85 * 0.8660254},
        {7, "blush_brush6", "blush_kongbai", 0.5 * 0.5, 0.5},
        {10, "mianzhuang_brush1", "mianzhuang_kongbai", 0.8 * 0.5, 0.8 * 0.8660254},
    };
    for (Size window : {Size(768, 1024), Size(1080, 1920)}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.brush);
            SCOPED_TRACE(window.width);
            Room r(true, window);
            r.showPage(row.page);
            r.stage.down(r.at(row.page, row.brush));
            r.stage.advance(0.35);
            Sprite* icon = r.room()->getDropIcon();
            ASSERT_NE(icon, nullptr);
            Sprite* layer = r.layer(row.layer);
            Vec2 finger = r.at(layer) + Vec2(30, -40);
            r.stage.move(finger);
            r.stage.frames(1);
            double h = icon->getContentSize().height;
            Vec2 s = GameOther::getNodeToParentScale(icon);
            Vec2 tip(static_cast<float>(finger.x - h * row.along * s.x), static_cast<float>(finger.y + h * row.up * s.y));
            Vec2 expected = layer->convertToNodeSpace(tip);
            Vec2 last = DrawImageManager::getInstance()->getLastPoint();
            EXPECT_NEAR(last.x, expected.x, 0.01);
            EXPECT_NEAR(last.y, expected.y, 0.01);
            r.stage.up(finger);
            r.stage.advance(0.5);
        }
    }
}

TEST(MakeupBrushes, AnItemThatIsNoBrushPaintsNothing) {
    Room r;
    strokeToMiddle(r, {1, "eyeliner_pencil1", "yanxian_kongbai_makeup", "", 30, 0.85f, false});
    for (const char* name : kLayers) EXPECT_EQ(paintedPixels(r.layer(name)), 0) << name;
    if (DrawImageManager* paint = DrawImageManager::_s_instance) {
        EXPECT_EQ(paint->getTargetSprite(), nullptr);
    }
}

// The eyebrow boxes pick the shape: the first number of the picture is the group, the second
// the brush's place in its group of four.
TEST(MakeupBrushes, TheEyebrowBoxChoosesTheShapeABrushPaints) {
    struct Case {
        int box;
        const char* brush;
        const char* colour;
    };
    for (const Case& c : {Case{2, "eyebrows_brush8", "eyebrows2_4.png"}, Case{3, "eyebrows_brush9", "eyebrows3_1.png"},
                          Case{3, "eyebrows_brush12", "eyebrows3_4.png"}}) {
        SCOPED_TRACE(c.brush);
        Room r;
        r.showPage(2);
        r.stage.tap(r.at(2, "eyebrows_box" + std::to_string(c.box)));
        r.stage.advance(0.7);
        EXPECT_EQ(r.room()->_browGroup, c.box - 1);
        strokeToMiddle(r, {2, c.brush, "eyebrows_kongbai", c.colour, 10, 0.85f, false});
        EXPECT_GT(copiedPixels("eyebrows_kongbai.png", c.colour), 0);
    }
}

TEST(MakeupBrushes, AnEyebrowBoxShowsOnlyItsFourBrushesAndTheirShadows) {
    Room r;
    r.showPage(2);
    r.stage.tap(r.at(2, "eyebrows_box3"));
    r.stage.advance(0.1);
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        bool shown = k >= 9;
        EXPECT_EQ(r.item(2, "eyebrows_brush" + std::to_string(k))->isVisible(), shown);
        if (k != 9) {
            EXPECT_EQ(r.item(2, "_eyebrows_brush" + std::to_string(k))->isVisible(), shown);
        }
    }
    // The group's first brush hops, its shadow back when it lands.
    EXPECT_FALSE(r.item(2, "_eyebrows_brush9")->isVisible());
    r.stage.advance(0.6);
    EXPECT_TRUE(r.item(2, "_eyebrows_brush9")->isVisible());

    // Another box while the first group's brush still hops: that brush and its shadow stay
    // hidden when it lands, on every window.
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Room w(true, window);
        w.showPage(2);
        w.stage.tap(w.at(2, "eyebrows_box1"));
        w.stage.advance(0.2);
        w.stage.tap(w.at(2, "eyebrows_box2"));
        w.stage.advance(0.8);
        EXPECT_FALSE(w.item(2, "eyebrows_brush1")->isVisible());
        EXPECT_FALSE(w.item(2, "_eyebrows_brush1")->isVisible());
        EXPECT_TRUE(w.item(2, "eyebrows_brush5")->isVisible());
        EXPECT_TRUE(w.item(2, "_eyebrows_brush5")->isVisible());
    }
}

// A child taps again before a hop has landed: the hopping brush or pencil still comes down
// where it sits in the tray.
TEST(MakeupBrushes, ATapDuringAHopLeavesTheToolInPlace) {
    struct Case {
        int page;
        const char* first;   // tapped first
        const char* second;  // tapped 0.25 s later
        const char* hops;
    };
    for (const Case& c : {Case{2, "eyebrows_box3", "eyebrows_box3", "eyebrows_brush9"},
                          Case{1, "yanxian_box1", "yanxian_box1", "eyeliner_pencil1"}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        Room r;
        r.showPage(c.page);
        Node* tool = r.item(c.page, c.hops);
        Vec2 rest = tool->getPosition();
        r.stage.tap(r.at(c.page, c.first));
        r.stage.advance(0.25);
        r.stage.tap(r.at(c.page, c.second));
        r.stage.advance(1.5);
        EXPECT_FLOAT_EQ(tool->getPositionX(), rest.x);
        EXPECT_FLOAT_EQ(tool->getPositionY(), rest.y);
    }
}

TEST(MakeupBrushes, PaintStaysAcrossStrokesAndALaterColourPaintsOver) {
    Room r;
    strokeToMiddle(r, kStrokes[5]);  // blush
    strokeToMiddle(r, kStrokes[7]);  // one lipstick
    strokeToMiddle(r, kStrokes[8]);  // another, along the same path
    EXPECT_GT(copiedPixels("blush_kongbai.png", "blush5.png"), 0);
    EXPECT_GT(copiedPixels("mouth_kongbai.png", "mouth10.png"), 0);
}

// A brush still on the face when the room goes: the stroke ends with the room, and the next
// visit's first stroke starts from a blank layer.
TEST(MakeupBrushes, LeavingMidStrokeLeavesNothingForTheNextVisit) {
    Room r;
    const Stroke& blush = kStrokes[5];
    r.showPage(blush.page);
    Sprite* layer = r.layer(blush.layer);
    r.stage.down(r.at(blush.page, blush.brush));
    r.stage.advance(0.35);
    Vec2 middle = r.at(layer);
    for (float x = middle.x - 60; x <= middle.x + 60; x += 6) r.stage.move(r.fingerFor(Vec2(x, middle.y)));
    r.stage.back();  // the room goes with the finger still down and stamps still queued
    r.settle();
    EXPECT_EQ(r.house(), houseSelect);
    DrawImageManager* paint = DrawImageManager::_s_instance;
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->getTargetSprite(), nullptr);
    EXPECT_TRUE(paint->getStampQueue().empty());
    r.stage.up(middle);
    r.stage.advance(0.5);

    GameScene::setLoading(GameScene::gameScene, houseMakeUp, 0);
    r.settle();
    r.stage.advance(3.1);
    for (const char* name : kLayers) EXPECT_EQ(paintedPixels(r.layer(name)), 0) << name;
    const Stroke& lips = kStrokes[7];
    strokeToMiddle(r, lips);
    layer = r.layer("blush_kongbai");
    EXPECT_EQ(paintedPixels(layer), 0);  // the old blush did not come back with the new stroke
    EXPECT_GT(paintedPixels(r.layer(lips.layer)), 0);
}

// A stroke whose touch is cancelled (the host took the finger, the game went to the background)
// ends as a lifted one does: what it painted stays, the brush is back in the tray, and the next
// stroke paints on.
TEST(MakeupBrushes, ACancelledStrokeKeepsItsPaintAndTheBrushGoesHome) {
    using End = test::Stage::TouchEnd;
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (End end : {End::Lift, End::HostCancel, End::Background}) {
            SCOPED_TRACE(testing::Message() << window.width << " end " << static_cast<int>(end));
            Room r(true, window);
            const Stroke& blush = kStrokes[5];
            r.showPage(blush.page);
            Sprite* layer = r.layer(blush.layer);
            Node* brush = r.item(blush.page, blush.brush);
            r.stage.down(r.at(brush));
            r.stage.advance(0.35);
            ASSERT_NE(r.room()->getDropIcon(), nullptr);
            Vec2 middle = r.at(layer);
            const float k = GameOther::getWindowSmallScale();
            Vec2 finger;
            for (float dx = -40; dx <= 0; dx += 4) {
                finger = r.fingerFor(middle + Vec2(dx * k, 0));
                r.stage.move(finger);
                r.stage.frames(1);
            }
            r.stage.end(end, finger);
            r.stage.advance(0.5);
            const int painted = paintedPixels(layer);
            EXPECT_GT(painted, 0);
            EXPECT_EQ(r.room()->getDropIcon(), nullptr);
            EXPECT_TRUE(brush->isVisible());
            ASSERT_NE(DrawImageManager::_s_instance, nullptr);
            EXPECT_TRUE(DrawImageManager::_s_instance->getStampQueue().empty());

            r.stage.down(r.at(brush));
            r.stage.advance(0.35);
            ASSERT_NE(r.room()->getDropIcon(), nullptr);
            for (float dx = 4; dx <= 40; dx += 4) {
                finger = r.fingerFor(middle + Vec2(dx * k, 0));
                r.stage.move(finger);
                r.stage.frames(1);
            }
            r.stage.up(finger);
            r.stage.advance(0.5);
            EXPECT_GT(paintedPixels(layer), painted);
        }
    }
}

// Pixels of a layer's texture that are not clear, in its columns from `fromX` on.
int paintedFrom(Sprite* layer, int fromX) {
    Texture* t = layer ? layer->getTexture() : nullptr;
    if (!t) return 0;
    int n = 0;
    for (int y = 0; y < t->getPixelsHigh(); ++y)
        for (int x = std::max(fromX, 0); x < t->getPixelsWide(); ++x) n += alphaAt(layer, x, y) != 0;
    return n;
}

// Every layer painted right across, the room left and entered again: each layer starts blank, and
// a stroke to its middle paints only the new stroke, not the old paint to the right of it.
TEST(MakeupBrushes, EveryLayerComesBackBlankAndTakesOnlyTheNewStroke) {
    std::vector<const Stroke*> firstOfLayer;
    for (const char* name : kLayers)
        for (const Stroke& s : kStrokes)
            if (std::strcmp(s.layer, name) == 0) {
                firstOfLayer.push_back(&s);
                break;
            }
    ASSERT_EQ(firstOfLayer.size(), std::size(kLayers));

    Room r;
    for (const Stroke* s : firstOfLayer) {
        r.showPage(s->page);
        Sprite* layer = r.layer(s->layer);
        Vec2 middle = r.at(layer);
        float left = layer->convertToWorldSpace(Vec2(0, 0)).x - 40;
        float right = layer->convertToWorldSpace(Vec2(layer->getContentSize().width, 0)).x + 40;
        r.stage.down(r.at(s->page, s->brush));
        r.stage.advance(0.35);
        ASSERT_NE(r.room()->getDropIcon(), nullptr) << s->brush;
        std::vector<Vec2> path;
        for (float x = left; x <= right; x += 4) path.push_back(r.fingerFor(Vec2(x, middle.y), s->factor, s->shortTip));
        for (Vec2 p : path) {
            r.stage.move(p);
            r.stage.frames(1);
        }
        r.stage.up(path.back());
        r.stage.advance(0.5);
        int w = static_cast<int>(layer->getContentSize().width);
        ASSERT_GT(paintedFrom(layer, w * 3 / 4), 0) << s->layer << ": the first visit left no paint to come back";
    }
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    r.settle();
    ASSERT_EQ(r.house(), houseSelect);
    GameScene::setLoading(GameScene::gameScene, houseMakeUp, 0);
    r.settle();
    r.stage.advance(3.1);

    for (const Stroke* s : firstOfLayer) {
        SCOPED_TRACE(s->layer);
        EXPECT_EQ(paintedPixels(r.layer(s->layer)), 0);
        strokeToMiddle(r, *s);
        Sprite* layer = r.layer(s->layer);
        int w = static_cast<int>(layer->getContentSize().width);
        EXPECT_GT(paintedPixels(layer), 0);
        EXPECT_EQ(paintedFrom(layer, w * 3 / 4), 0) << "the old stroke came back with the new one";
    }
}

// Window sizes where the scale factors are not 1: the tip follows the brush's drawn size.
TEST(MakeupBrushes, PaintLandsUnderTheTipAtOtherWindowSizes) {
    for (Size window : {Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Room r(true, window);
        const Stroke& s = kStrokes[9];
        strokeToMiddle(r, s);
        Sprite* layer = r.layer(s.layer);
        int w = static_cast<int>(layer->getContentSize().width), h = static_cast<int>(layer->getContentSize().height);
        EXPECT_GT(copiedPixels(std::string(s.layer) + ".png", s.colour), 0);
        EXPECT_EQ(alphaAt(layer, w - 20, h / 2), 0);
    }
}

// The pencil case's number is the one its name ends with, whatever the name's length.
TEST(MakeupBrushes, TappingThePencilCaseMakesItsPencilHop) {
    Room r;
    r.showPage(1);
    Node* pencil = r.item(1, "eyeliner_pencil1");
    float rest = pencil->getPositionY();
    r.stage.tap(r.at(1, "yanxian_box1"));
    r.stage.advance(0.3);
    EXPECT_GT(pencil->getPositionY(), rest + 5);
    r.stage.advance(0.4);
    EXPECT_FLOAT_EQ(pencil->getPositionY(), rest);
}
