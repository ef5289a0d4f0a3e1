// Drawing the scene graph through the director: sprite pixels, z orders, opacity down the tree,
// colour layers, and render textures (read-back and saving).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "RenderTestUtil.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace qe;
using qe::test::makeTexture;
using qe::test::near;
using qe::test::solidTexture;
using qe::test::texelColor;

namespace {

// Builds small scene graphs under a 64 x 48 stage, renders them and checks single pixels of the
// returned framebuffer. Sprites sit on whole pixels with their lower-left corner as anchor, so
// expected texels follow from simple offsets, with world y up and texture rows counted from the
// top. The render texture tests share a fixture that first draws a sprite off screen, then read
// the result back, show it in the scene or save it to a temporary directory.
const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};
const Color4B kBlue{0, 0, 255, 255};

struct SceneRender : ::testing::Test {
    qe::test::Stage stage{Size(64, 48)};

    // With the anchor at (0, 0), `at` is the sprite's lower-left corner in the parent's space. The
    // default z of 0 leaves siblings in the order they were added.
    Sprite* addSprite(Node* parent, Texture* texture, Vec2 at, int localZ = 0) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2());
        sprite->setPosition(at);
        parent->addChild(sprite, localZ);
        return sprite;
    }
};

TEST_F(SceneRender, SpriteAtIntegerPositionShowsItsTexels) {
    RefPtr<Texture> tex = makeTexture(3, 4, texelColor);
    addSprite(stage.scene(), tex, Vec2(10, 5));
    const Framebuffer& fb = stage.render();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fb.colorAt(10 + i, 5 + j), texelColor(i, 3 - j)) << i << "," << j;
    // The sprite covers columns 10 to 12 and rows 5 to 8; these four pixels are its direct
    // neighbours, one on each side.
    EXPECT_EQ(fb.colorAt(9, 5), kBlack);
    EXPECT_EQ(fb.colorAt(13, 5), kBlack);
    EXPECT_EQ(fb.colorAt(10, 9), kBlack);
    EXPECT_EQ(fb.colorAt(10, 4), kBlack);
}

TEST_F(SceneRender, SpriteFrameShowsItsRectangle) {
    RefPtr<Texture> tex = makeTexture(4, 4, texelColor);
    // The frame takes columns 2 and 3 and the top three rows. The lowest world row therefore shows
    // texture row 2, and row 3 must not appear.
    Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(2, 0, 2, 3)));
    sprite->setAnchorPoint(Vec2());
    sprite->setPosition(Vec2(20, 20));
    stage.scene()->addChild(sprite);
    const Framebuffer& fb = stage.render();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(fb.colorAt(20 + i, 20 + j), texelColor(2 + i, 2 - j)) << i << "," << j;
    EXPECT_EQ(fb.colorAt(22, 20), kBlack);
    EXPECT_EQ(fb.colorAt(20, 23), kBlack);
}

TEST_F(SceneRender, FlippedSpriteMirrorsInPlace) {
    RefPtr<Texture> tex = makeTexture(3, 2, texelColor);
    Sprite* sprite = addSprite(stage.scene(), tex, Vec2(4, 4));
    sprite->setFlippedX(true);
    const Framebuffer& fb = stage.render();
    // World (4, 5) is the upper-left pixel of the 3 x 2 sprite. Mirrored in x it shows column 2 of
    // the top row, while the sprite keeps its place.
    EXPECT_EQ(fb.colorAt(4, 5), texelColor(2, 0));
    EXPECT_EQ(fb.colorAt(6, 4), texelColor(0, 1));
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    // The first frame is held by reference, so its checks come before this second render. The
    // horizontal flip was switched off, so only the vertical one acts here.
    const Framebuffer& again = stage.render();
    EXPECT_EQ(again.colorAt(4, 5), texelColor(0, 1));
    EXPECT_EQ(again.colorAt(6, 4), texelColor(2, 0));
}

struct ZCase {
    const char* name;
    int redLocal, blueLocal;
    float redGlobal, blueGlobal;
    // The colour expected where the two squares overlap.
    Color4B top;
};

TEST_F(SceneRender, LocalAndGlobalZDecideWhatIsOnTop) {
    RefPtr<Texture> red = solidTexture(8, 8, kRed), blue = solidTexture(8, 8, kBlue);
    const ZCase cases[] = {
        {"insertion order", 0, 0, 0, 0, kBlue},
        {"local z", 1, 0, 0, 0, kRed},
        {"lower local z drawn first", -1, 0, 0, 0, kBlue},
        {"global z beats local z", -1, 5, 2, 0, kRed},
        {"global z beats insertion order", 0, 0, 0, -1, kRed},
    };
    for (const ZCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own tree; sprites left from the case before would take part in the
        // ordering.
        stage.scene()->removeAllChildren();
        // Red and blue under different parents, so global z has to cross the tree.
        Node* left = Node::create();
        Node* right = Node::create();
        stage.scene()->addChild(left);
        stage.scene()->addChild(right);
        Sprite* r = addSprite(left, red, Vec2(10, 10), c.redLocal);
        // Local z orders children of one parent, so cases with different local values put both
        // sprites under `left`. Equal values use two parents, where blue comes later in the tree
        // and wins unless global z says otherwise.
        Sprite* b = addSprite(c.redLocal == c.blueLocal ? right : left, blue, Vec2(12, 12), c.blueLocal);
        r->setGlobalZOrder(c.redGlobal);
        b->setGlobalZOrder(c.blueGlobal);
        const Framebuffer& fb = stage.render();
        // Red covers 10 to 17 and blue 12 to 19 on both axes. (14, 14) lies in both, while the
        // next two pixels belong to one square each and prove that both were drawn.
        EXPECT_EQ(fb.colorAt(14, 14), c.top);
        EXPECT_EQ(fb.colorAt(10, 10), kRed);
        EXPECT_EQ(fb.colorAt(19, 19), kBlue);
    }
}

TEST_F(SceneRender, OpacityCascadesAndColourStaysOnItsNode) {
    RefPtr<Texture> white = solidTexture(4, 4, Color4B(255, 255, 255, 255));
    Sprite* parent = addSprite(stage.scene(), white, Vec2(0, 0));
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    Sprite* child = addSprite(parent, white, Vec2(10, 0));
    // Positions add up down the tree, so this sprite starts at x = 20. The three are 4 wide and 10
    // apart, so none blends over another.
    Sprite* grandchild = addSprite(child, white, Vec2(10, 0));
    grandchild->setOpacity(128);
    const Framebuffer& fb = stage.render();
    EXPECT_TRUE(near(fb.colorAt(1, 1), Color4B(128, 0, 0, 255), 1));     // tinted, half
    EXPECT_TRUE(near(fb.colorAt(11, 1), Color4B(128, 128, 128, 255), 1));  // untinted, half
    // The grandchild's 128 multiplies the 128 inherited from the top: 255 * 0.502 * 0.502 is about
    // 64. Grey rather than red shows that the parent's colour was not passed down.
    EXPECT_TRUE(near(fb.colorAt(21, 1), Color4B(64, 64, 64, 255), 1));     // a quarter
}

TEST_F(SceneRender, ColourLayerPaintsItsRectangle) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 10, 6);
    layer->setPosition(Vec2(20, 30));
    LayerColor* wash = LayerColor::create(Color4B(255, 0, 0, 128));  // the whole window, half
    stage.scene()->addChild(layer);
    stage.scene()->addChild(wash);
    const Framebuffer& fb = stage.render();
    // The wash is added second and so lies over the blue, keeping 255 * 127/255 = 127 of it.
    EXPECT_TRUE(near(fb.colorAt(20, 30), Color4B(128, 0, 127, 255), 1));
    EXPECT_TRUE(near(fb.colorAt(29, 35), Color4B(128, 0, 127, 255), 1));
    // The layer covers columns 20 to 29 and rows 30 to 35. This pixel and the next lie just beyond
    // its right and top edges, where the wash blends with black only.
    EXPECT_TRUE(near(fb.colorAt(30, 30), Color4B(128, 0, 0, 255), 1));
    EXPECT_TRUE(near(fb.colorAt(20, 36), Color4B(128, 0, 0, 255), 1));
    EXPECT_TRUE(near(fb.colorAt(0, 0), Color4B(128, 0, 0, 255), 1));
    EXPECT_TRUE(near(fb.colorAt(63, 47), Color4B(128, 0, 0, 255), 1));
}

struct RenderTextureTest : SceneRender {
    std::filesystem::path dir;
    RefPtr<RenderTexture> rt;
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from deleting
        // each other's files.
        dir = std::filesystem::temp_directory_path() / ("qe_rt_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // 16 x 8, transparent, a red 2 x 2 square at its lower-left corner.
        rt = RenderTexture::create(16, 8);
        RefPtr<Texture> red = solidTexture(2, 2, kRed);
        RefPtr<Sprite> sprite = Sprite::createWithTexture(red);
        sprite->setAnchorPoint(Vec2());
        rt->beginWithClear(Color4B(0, 0, 0, 0));
        // Visiting between beginWithClear and end sends the sprite into the render texture; it is
        // never added to the stage.
        sprite->visit();
        rt->end();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(RenderTextureTest, ReadsBackRowsTopFirst) {
    RefPtr<Image> image = rt->newImage();
    // The RefPtr has taken a reference of its own, so this drops the extra one, which would
    // otherwise leak. It has to come after the assignment, while the RefPtr keeps the image alive.
    image->release();  // newImage hands over a reference
    ASSERT_EQ(image->getWidth(), 16);
    ASSERT_EQ(image->getHeight(), 8);
    // Four bytes per pixel, 16 pixels per row, top row first: px(0, 7) reads from byte (7 * 16 +
    // 0) * 4 = 448, the lower-left pixel.
    auto px = [&](int x, int row) { const uint8_t* p = image->getData() + (row * 16 + x) * 4; return Color4B(p[0], p[1], p[2], p[3]); };
    EXPECT_EQ(px(0, 7), kRed);
    EXPECT_EQ(px(1, 6), kRed);
    EXPECT_EQ(px(2, 7), Color4B(0, 0, 0, 0));
    EXPECT_EQ(px(0, 5), Color4B(0, 0, 0, 0));
    EXPECT_EQ(px(0, 0), Color4B(0, 0, 0, 0));
}

// Captured again and again, as a page or a list is each frame: each capture is cleared where it
// does not draw (the clear is left out only under a cover of the whole target), and its picture
// is opaque exactly when a cover was drawn.
TEST_F(RenderTextureTest, EachCaptureIsClearedWhereItDoesNotDraw) {
    RefPtr<Texture> cover = solidTexture(16, 8, kBlue), red = solidTexture(2, 2, kRed);
    auto capture = [&](Texture* picture, Color4B clear) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(picture);
        sprite->setAnchorPoint(Vec2());
        rt->beginWithClear(clear);
        sprite->visit();
        rt->end();
    };
    auto pixel = [&](int x, int y) { return rt->getFramebuffer().colorAt(x, y); };
    const Color4B clear{0, 0, 0, 0};
    capture(cover, clear);
    EXPECT_EQ(pixel(8, 4), kBlue);
    EXPECT_TRUE(rt->getSprite()->getTexture()->isOpaque());
    capture(red, clear);
    EXPECT_EQ(pixel(0, 0), kRed);
    EXPECT_EQ(pixel(8, 4), clear) << "the cover of the capture before is cleared away";
    EXPECT_FALSE(rt->getSprite()->getTexture()->isOpaque());
    capture(red, kBlack);
    EXPECT_EQ(pixel(8, 4), kBlack);
    EXPECT_TRUE(rt->getSprite()->getTexture()->isOpaque()) << "an opaque clear under it all";
    // Nothing drawn at all: cleared still.
    rt->beginWithClear(clear);
    rt->end();
    EXPECT_EQ(pixel(0, 0), clear);
}

TEST_F(RenderTextureTest, ItsSpriteDrawsTheContents) {
    rt->setPosition(Vec2(30, 20));
    stage.scene()->addChild(rt);
    const Framebuffer& fb = stage.render();
    EXPECT_EQ(fb.colorAt(30, 20), kRed);
    EXPECT_EQ(fb.colorAt(31, 21), kRed);
    // The contents are transparent from column 2 on, so the background must show through.
    EXPECT_EQ(fb.colorAt(32, 20), kBlack);
}

TEST_F(RenderTextureTest, SavesPngThatReadsBackTheSame) {
    std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(rt->saveToFile(path));
    RefPtr<Image> saved = Image::create();
    ASSERT_TRUE(saved->initWithImageFile(path));
    RefPtr<Image> image = rt->newImage();
    image->release();
    // Must hold before memcmp, which reads this many bytes from both buffers. PNG is lossless, so
    // every byte should match, alpha included.
    ASSERT_EQ(saved->getDataLen(), image->getDataLen());
    EXPECT_EQ(0, memcmp(saved->getData(), image->getData(), image->getDataLen()));
}

TEST_F(RenderTextureTest, SavesJpegAndRefusesUnknownExtensions) {
    std::string jpg = (dir / "shot.jpg").string();
    ASSERT_TRUE(rt->saveToFile(jpg));
    RefPtr<Image> saved = Image::create();
    ASSERT_TRUE(saved->initWithImageFile(jpg));
    // JPEG is lossy, so only the size and the alpha are checked, not the colours.
    EXPECT_EQ(saved->getWidth(), 16);
    EXPECT_EQ(saved->getHeight(), 8);
    // This is the alpha byte of the top-left pixel, which is 0 in the render texture, so the 255
    // comes from loading the file.
    EXPECT_EQ(saved->getData()[3], 255);  // JPEG has no alpha

    std::string bmp = (dir / "shot.bmp").string();
    EXPECT_FALSE(rt->saveToFile(bmp));
    // A refused save must not leave an empty or partial file behind either.
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

}  // namespace
