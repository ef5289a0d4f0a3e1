// The paint engine's images: caches by file name, the stencil test, reloading a canvas and
// handing the canvas to the sprite.
#include <gtest/gtest.h>

#include "PaintFixture.h"
#include "base/Ref.h"
#include "paint/DrawImageManager.h"

using namespace qe;
using namespace painttest;

namespace {

// The RefPtr takes its own reference before the pool is drained, so the manager survives with the
// test as its holder. Drained the other way round, the pool would drop the only reference and
// destroy it.
RefPtr<DrawImageManager> makeManager() {
    RefPtr<DrawImageManager> manager = DrawImageManager::create();
    AutoreleasePool::instance().drain();
    return manager;
}

RefPtr<Sprite> makeSprite() {
    RefPtr<Sprite> sprite = Sprite::create();
    AutoreleasePool::instance().drain();
    return sprite;
}

}  // namespace

// A canvas is cached under the exact name string given, not under the file it leads to, so two
// spellings of one file give two images that are painted independently.
TEST(PaintCaches, CanvasIsReadOncePerNameAndStaysTheSameObject) {
    PictureFolder folder;
    folder.writeFlat("blank.png", 4, 4, {0, 0, 0, 0});
    auto manager = makeManager();
    // The read counter is static and keeps running across tests, so only differences from this
    // starting value mean anything.
    const size_t before = DrawManager::getFileReadCount();
    Image* first = manager->getInitImageIcon("blank.png");
    Image* again = manager->getInitImageIcon("blank.png");
    EXPECT_EQ(first, again);
    EXPECT_EQ(DrawManager::getFileReadCount(), before + 1);
    EXPECT_EQ(first->getWidth(), 4);

    // Another spelling of the same file is another entry.
    Image* other = manager->getInitImageIcon("./blank.png");
    EXPECT_NE(other, first);
    EXPECT_EQ(manager->getCanvasCache().size(), 2u);
    EXPECT_EQ(DrawManager::getFileReadCount(), before + 2);

    // The source cache is separate: the same name there is a new read and a new image.
    Image* source = manager->getDrawImageIcon("blank.png");
    EXPECT_NE(source, first);
    EXPECT_EQ(manager->getDrawImageIcon("blank.png"), source);
    EXPECT_EQ(DrawManager::getFileReadCount(), before + 3);
}

TEST(PaintCaches, StencilNeedsANameContainingPng) {
    PictureFolder folder;
    folder.writeFlat("mask.png", 2, 2, {0, 0, 0, 255});
    struct Case {
        const char* name;
        bool loaded;
    };
    // The letters alone are not enough: maskpng has no dot and is refused, while old.png.bak
    // passes with .png in the middle. That last file was not written to the folder, so loaded
    // means that an image object came back, not that it holds pixels.
    const Case cases[] = {{"", false}, {"mask.jpg", false}, {"maskpng", false}, {"mask.png", true}, {"old.png.bak", true}};
    for (const Case& c : cases) {
        // A fresh manager per case starts with an empty stencil cache, which is why the size below
        // can only be 0 or 1.
        auto manager = makeManager();
        const size_t before = DrawManager::getFileReadCount();
        Image* image = manager->getRangeImageIcon(c.name);
        EXPECT_EQ(image != nullptr, c.loaded) << c.name;
        EXPECT_EQ(manager->getStencilCache().size(), c.loaded ? 1u : 0u) << c.name;
        // A refused name must not touch the disk, whereas a name that passes counts as a read even
        // when its file is absent.
        EXPECT_EQ(DrawManager::getFileReadCount(), before + (c.loaded ? 1 : 0)) << c.name;
    }
}

// Callers get an empty image rather than null for a file that can't be read, and the failure is
// remembered: the second request returns the same object without trying the disk again.
TEST(PaintCaches, UnreadableFileIsCachedAsAnEmptyImage) {
    PictureFolder folder;
    auto manager = makeManager();
    const size_t before = DrawManager::getFileReadCount();
    Image* image = manager->getInitImageIcon("missing.png");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->empty());
    EXPECT_EQ(manager->getInitImageIcon("missing.png"), image);
    EXPECT_EQ(DrawManager::getFileReadCount(), before + 1);
}

// The stencil is looked up by position in its data, (height - y) * width + x, with y counted from
// 1 at the bottom row. For the 3 x 3 stencil (4, 2) gives 1 * 3 + 4 = 7, the same pixel as (1, 1),
// and (0, 0) gives 9, one past the last pixel. Without a stencil every position asked for here is
// paintable.
TEST(PaintStencil, PaintableWhereAlphaIsNotZeroOrOutsideTheStencil) {
    auto manager = makeManager();
    EXPECT_TRUE(manager->getIsRange(0, 1));
    EXPECT_TRUE(manager->getIsRange(-50, 500));

    // 3 x 3: alpha 0 at (1, 2), alpha 1 at (2, 3), opaque elsewhere.
    OwnedImage range = makeImage(3, 3, [](int x, int y) {
        // The blocked pixel has non-zero colours and the barely visible one below is black, so a
        // test that looked at colour instead of alpha would fail here.
        if (x == 1 && y == 2) return Rgba{9, 9, 9, 0};
        if (x == 2 && y == 3) return Rgba{0, 0, 0, 1};
        return Rgba{0, 0, 0, 255};
    });
    manager->setRangeImage(range.get());
    struct Case {
        int x, y;
        bool paintable;
    };
    const Case cases[] = {
        {1, 2, false}, {2, 3, true}, {0, 1, true},
        {0, 0, true},    // row 0 lies beyond the data
        {-1, 3, true},   // before the data
        {4, 2, true},    // x past the width wraps onto the row below: (1, 1), opaque
        {4, 3, false},   // wraps onto (1, 2)
    };
    for (const Case& c : cases) EXPECT_EQ(manager->getIsRange(c.x, c.y), c.paintable) << c.x << "," << c.y;
}

// The reload must refill the existing image rather than replace it, because the manager was handed
// this very pointer as its canvas and would go on painting on the old one.
TEST(PaintCanvas, ClearDrawImageReloadsTheSameObject) {
    PictureFolder folder;
    folder.writeFlat("blank.png", 4, 4, {1, 2, 3, 4});
    auto manager = makeManager();
    Image* canvas = manager->getInitImageIcon("blank.png");
    OwnedImage paint = makeFlat(4, 4, {200, 100, 50, 255});
    manager->setInitImage(canvas);
    manager->setDrawImage(paint.get());
    // Writes a single pixel straight from the source, without stamps or a tick, so that the reload
    // has something to undo.
    manager->onDrawCopyImage(2, 3);
    ASSERT_EQ(pixelAt(canvas, 2, 3), (Rgba{200, 100, 50, 255}));

    const size_t before = DrawManager::getFileReadCount();
    manager->clearDrawImage("other.png");  // not cached: nothing to reload
    EXPECT_EQ(DrawManager::getFileReadCount(), before);
    manager->clearDrawImage("blank.png");
    EXPECT_EQ(DrawManager::getFileReadCount(), before + 1);
    EXPECT_EQ(manager->getInitImageIcon("blank.png"), canvas);
    EXPECT_EQ(pixelAt(canvas, 2, 3), (Rgba{1, 2, 3, 4}));
}

// Both conditions are needed: a written pixel without a sprite has nowhere to go, and a sprite
// without a written pixel keeps its texture.
TEST(PaintCanvas, SpriteGetsANewTextureOnlyWhenAPixelWasWrittenAndATargetIsSet) {
    PictureFolder folder;
    folder.writeFlat("blank.png", 4, 4, {0, 0, 0, 0});
    folder.writeFlat("paint.png", 4, 4, {0, 0, 255, 255});
    struct Case {
        bool written, withSprite, replaced;
    };
    const Case cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        auto manager = makeManager();
        auto sprite = makeSprite();
        // Replacement is detected by comparing addresses. Holding the old texture here keeps it
        // alive, so a new one can't be allocated at the same address and pass for it.
        RefPtr<Texture> original = Texture::create(manager->getInitImageIcon("blank.png"));
        sprite->setTexture(original);
        manager->addDrawImage(c.withSprite ? sprite.get() : nullptr, "blank.png", "paint.png", "", DRAWTYPE_COPY, 2, false);
        // This direct write also marks the canvas as changed, which is what addSpriteTexture goes
        // by.
        if (c.written) manager->onDrawCopyImage(1, 1);
        manager->addSpriteTexture();
        EXPECT_EQ(sprite->getTexture() != original.get(), c.replaced) << c.written << c.withSprite;
        if (c.replaced) {
            std::vector<uint8_t> shown = sprite->getTexture()->toRGBA();
            const Image* canvas = manager->getInitImage();
            EXPECT_EQ(shown, std::vector<uint8_t>(canvas->getData(), canvas->getData() + canvas->getDataLen()));
        }
        AutoreleasePool::instance().drain();  // no director here to drop the new textures' pool references
    }
}
