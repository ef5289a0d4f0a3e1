// The skeleton readers and the pose: atlas text, skins (object and array forms), attachments
// taken from another skin, bone world positions along animations, weighted meshes, flips, bounds;
// an atlas's pages listed without loading them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "fixture.h"
#include "image/Image.h"
#include "skeleton/SkeletonNode.h"

using namespace qe;

namespace {

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    // Nothing drains the pool without a director; do it so leak checks see real leaks only.
    void TearDown() override { AutoreleasePool::instance().drain(); }
    static SkeletonNode* load(const std::string& json = "fixture.json") {
        SkeletonNode* node = SkeletonNode::create(json, "fixture.atlas", 1);
        EXPECT_TRUE(node && node->hasSkeleton());
        return node;
    }
    static const std::string& regionOf(SkeletonNode* node, const std::string& slot) {
        static const std::string none = "(none)";
        const Attachment* a = node->findSlot(slot)->getAttachment();
        return a ? a->path : none;
    }
    skeletontest::Fixture fixture;
};

}  // namespace

TEST(Atlas, ReadsPagesAndRegionFields) {
    Atlas atlas;
    ASSERT_TRUE(atlas.parse("\npage.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\n"
                            "a\n  rotate: true\n  xy: 32, 0\n  size: 16, 8\n  orig: 20, 10\n  offset: 2, 1\n  index: 3\n"
                            "\nsecond.png\nsize: 8,8\nb\n  bounds: 1,2,3,4\n"));
    ASSERT_EQ(atlas.getPages().size(), 2u);
    EXPECT_EQ(atlas.getPages()[1].name, "second.png");
    const AtlasRegion* a = atlas.findRegion("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->page, 0);
    EXPECT_TRUE(a->rotate);
    EXPECT_EQ(a->originalWidth, 20);
    EXPECT_EQ(a->offsetY, 1);
    EXPECT_EQ(a->index, 3);
    const AtlasRegion* b = atlas.findRegion("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->page, 1);
    EXPECT_EQ((std::vector<int>{b->x, b->y, b->width, b->height, b->originalWidth}), (std::vector<int>{1, 2, 3, 4, 3}));
    EXPECT_EQ(atlas.findRegion("c"), nullptr);
}

TEST(Atlas, RotatedRegionLiesTurnedCounterClockwise) {
    // 16 x 8 picture packed at (32, 0) as 8 wide, 16 high: its top edge runs up the left side.
    AtlasRegion region;
    region.x = 32, region.width = 16, region.height = 8, region.rotate = true;
    EXPECT_EQ(region.pagePoint(0, 0), Vec2(32, 16));  // top-left of the picture
    EXPECT_EQ(region.pagePoint(1, 0), Vec2(32, 0));   // top-right
    EXPECT_EQ(region.pagePoint(1, 1), Vec2(40, 0));   // bottom-right
    region.rotate = false;
    EXPECT_EQ(region.pagePoint(1, 1), Vec2(48, 8));
}

TEST(Atlas, RefusesTextThatIsNoAtlas) {
    for (const char* text : {"", "\n\n", "size: 2,2\n", "p.png\nr\n  xy: a, b\n", "p.png\nsize: 99999,2\n",
                             "p.png\nr\n  size: -1, 4\n"}) {
        Atlas atlas;
        std::string error;
        EXPECT_FALSE(atlas.parse(text, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(atlas.getRegions().empty());
    }
}

// The pages are decoded together, off the codec path a lone picture takes: they must come out
// as the same pictures, shared by name, with each bad page said once and not read again.
TEST_F(SkeletonTest, PagesDecodedTogetherAreThePicturesLoadedAlone) {
    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    Log::clear();
    std::ofstream(fixture.folder + "broken.png", std::ios::binary) << "not a picture";
    Atlas atlas;
    ASSERT_TRUE(atlas.parse("\nfixture.png\nsize: 64,32\na\n  xy: 0, 0\n  size: 4, 4\n"
                            "\nbroken.png\nsize: 8,8\nb\n  xy: 0, 0\n  size: 4, 4\n"
                            "\nmissing.png\nsize: 8,8\nc\n  xy: 0, 0\n  size: 4, 4\n"
                            "\nfixture.png\nsize: 64,32\nd\n  xy: 4, 0\n  size: 4, 4\n"));
    atlas.loadPages("");
    const auto& pages = atlas.getPages();
    ASSERT_EQ(pages.size(), 4u);
    ASSERT_TRUE(pages[0].texture);
    EXPECT_EQ(pages[3].texture.get(), pages[0].texture.get());

    RefPtr<Image> image = Image::create();
    ASSERT_TRUE(image->initWithImageFile("fixture.png"));
    Texture alone;
    ASSERT_TRUE(alone.init(image));
    ASSERT_EQ(pages[0].texture->getPixelsWide(), alone.getPixelsWide());
    ASSERT_EQ(pages[0].texture->getPixelsHigh(), alone.getPixelsHigh());
    const size_t count = static_cast<size_t>(alone.getPixelsWide()) * alone.getPixelsHigh();
    EXPECT_TRUE(std::equal(alone.pixels(), alone.pixels() + count, pages[0].texture->pixels()));

    auto said = [](const std::string& fragment) {
        const auto lines = Log::lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    };
    EXPECT_EQ(said("\"broken.png\" is not a readable"), 1);
    EXPECT_EQ(said("cannot read \"missing.png\""), 1);
    ASSERT_TRUE(pages[1].texture);
    EXPECT_EQ(pages[1].texture->getPixelsWide(), 0);

    // A second skeleton on the same pages reads nothing and says nothing more.
    const size_t reads = cache.fileReads();
    Atlas again;
    ASSERT_TRUE(again.parse("\nbroken.png\nsize: 8,8\nb\n  xy: 0, 0\n  size: 4, 4\n"
                            "\nfixture.png\nsize: 64,32\na\n  xy: 0, 0\n  size: 4, 4\n"));
    again.loadPages("");
    EXPECT_EQ(cache.fileReads(), reads);
    EXPECT_EQ(again.getPages()[1].texture.get(), pages[0].texture.get());
    EXPECT_EQ(said("\"broken.png\" is not a readable"), 1);
}

// An atlas's pages are listed without loading them, to be decoded ahead: beside the atlas, as
// the atlas itself then asks the cache for them.
TEST_F(SkeletonTest, PageFilesAreThePicturesTheAtlasLoads) {
    std::filesystem::create_directories(fixture.folder + "chars");
    RefPtr<Image> page = Image::create();
    ASSERT_TRUE(page->initWithImageFile("fixture.png"));
    for (const char* name : {"chars/front.png", "chars/back.png"}) ASSERT_TRUE(page->saveToFile(fixture.folder + name));
    std::ofstream(fixture.folder + "chars/girl.atlas")
        << "\nfront.png\nsize: 64,32\na\n  xy: 0, 0\n  size: 4, 4\n\nback.png\nsize: 64,32\nb\n  xy: 0, 0\n  size: 4, 4\n";
    Log::clear();
    const std::vector<std::string> pages = Atlas::pageFiles("chars/girl.atlas");
    EXPECT_EQ(pages, (std::vector<std::string>{"chars/front.png", "chars/back.png"}));
    EXPECT_EQ(Atlas::pageFiles("fixture.atlas"), (std::vector<std::string>{"fixture.png"}));
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    RefPtr<Atlas> atlas = Atlas::create("chars/girl.atlas");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        ASSERT_TRUE(atlas->getPages()[i].texture);
        EXPECT_EQ(atlas->getPages()[i].texture->getPath(), pages[i]);
        EXPECT_FALSE(atlas->getPages()[i].texture->empty()) << pages[i];
    }

    // An atlas that cannot be had lists nothing and says so once, naming itself.
    std::ofstream(fixture.folder + "notes.atlas") << "size: 2,2\n";
    std::ofstream(fixture.folder + "bad.atlas") << "p.png\nr\n  xy: a, b\n";
    struct Case {
        const char* file;
        const char* logged;
    };
    for (const Case c : {Case{"gone.atlas", "cannot read"}, Case{"notes.atlas", "field before any page"},
                         Case{"bad.atlas", "bad \"xy\""}}) {
        SCOPED_TRACE(c.file);
        Log::clear();
        EXPECT_TRUE(Atlas::pageFiles(c.file).empty());
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find(c.file), std::string::npos) << Log::lines()[0];
        EXPECT_NE(Log::lines()[0].find(c.logged), std::string::npos) << Log::lines()[0];
    }
}

TEST_F(SkeletonTest, LoadsBonesSlotsSkinsAnimationsAndRegions) {
    SkeletonNode* node = load();
    SkeletonData* data = node->getSkeletonData();
    EXPECT_EQ(data->bones.size(), 4u);
    EXPECT_EQ(data->slots.size(), 5u);
    EXPECT_EQ(data->skins.size(), 3u);
    ASSERT_NE(data->defaultSkin, nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("move")->duration, 1);
    EXPECT_FLOAT_EQ(data->findAnimation("idle")->duration, 2);
    EXPECT_EQ(regionOf(node, "body"), "body");
    EXPECT_EQ(regionOf(node, "hair"), "(none)");  // only skins hold it
    const Attachment* arm = node->findSlot("arm")->getAttachment();
    EXPECT_EQ(arm->type, Attachment::Type::SkinnedMesh);
    EXPECT_EQ(arm->vertexCount(), 4);
    EXPECT_FLOAT_EQ(arm->width, 16);
    EXPECT_EQ(node->findSlot("box")->getAttachment()->type, Attachment::Type::Other);
    EXPECT_NE(node->findSlot("body")->getAttachment()->texture, nullptr);
    EXPECT_FLOAT_EQ(node->findSlot("eyes")->color.a, 128 / 255.0f);
}

TEST_F(SkeletonTest, SkinsWrittenAsObjectOrArrayGiveTheSameSkeleton) {
    SkeletonNode* object = load("fixture.json");
    SkeletonNode* array = load("fixture_array.json");
    ASSERT_EQ(object->getSkeletonData()->skins.size(), array->getSkeletonData()->skins.size());
    for (size_t i = 0; i < object->getSkeletonData()->skins.size(); ++i) {
        const Skin& a = *object->getSkeletonData()->skins[i];
        const Skin& b = *array->getSkeletonData()->skins[i];
        EXPECT_EQ(a.getName(), b.getName());
        ASSERT_EQ(a.getEntries().size(), b.getEntries().size());
        for (size_t k = 0; k < a.getEntries().size(); ++k) {
            EXPECT_EQ(a.getEntries()[k].slot, b.getEntries()[k].slot);
            EXPECT_EQ(a.getEntries()[k].name, b.getEntries()[k].name);
            EXPECT_EQ(a.getEntries()[k].attachment->path, b.getEntries()[k].attachment->path);
        }
        ASSERT_TRUE(object->setSkin(a.getName()) && array->setSkin(b.getName()));
        for (const char* slot : {"body", "arm", "hair", "eyes", "box"})
            EXPECT_EQ(regionOf(object, slot), regionOf(array, slot)) << a.getName() << " " << slot;
    }
    EXPECT_EQ(array->getSkeletonData()->defaultSkin, array->getSkeletonData()->findSkin("default"));
}

TEST_F(SkeletonTest, SwitchingSkinsReplacesTheOldSkinsAttachments) {
    SkeletonNode* node = load();
    EXPECT_FALSE(node->setSkin("pifu9"));
    EXPECT_EQ(node->getSkin(), nullptr);

    ASSERT_TRUE(node->setSkin("pifu1"));
    EXPECT_EQ(regionOf(node, "hair"), "hair1");
    EXPECT_FLOAT_EQ(node->findSlot("hair")->getAttachment()->width, 30);

    ASSERT_TRUE(node->setSkin("pifu2"));
    EXPECT_EQ(node->getSkin()->getName(), "pifu2");
    EXPECT_EQ(regionOf(node, "hair"), "hair2");
    // The eyes came from the default skin, not from pifu1, so the switch leaves them...
    EXPECT_EQ(regionOf(node, "eyes"), "body");
    // ...until the slots go back to their setup pose, which asks the current skin first.
    node->setSlotsToSetupPose();
    EXPECT_EQ(regionOf(node, "eyes"), "hair1");
    EXPECT_EQ(regionOf(node, "body"), "body");
}

TEST_F(SkeletonTest, OneSlotTakesAnotherSkinsAttachment) {
    SkeletonNode* node = load();
    ASSERT_TRUE(node->setSkin("pifu1"));
    // The entries of a skin come in the file's order (not sorted by name).
    const Skin* pifu2 = node->findSkin("pifu2");
    ASSERT_EQ(pifu2->getEntries().size(), 2u);
    EXPECT_EQ(node->getSkeletonData()->slots[pifu2->getEntries()[0].slot].name, "hair");
    EXPECT_EQ(node->getSkeletonData()->slots[pifu2->getEntries()[1].slot].name, "eyes");

    const Attachment* hair = node->getSkinAttachment("pifu2", "hair", "hair");
    ASSERT_NE(hair, nullptr);
    node->findSlot("hair")->setAttachment(hair);
    EXPECT_EQ(regionOf(node, "hair"), "hair2");
    EXPECT_EQ(regionOf(node, "eyes"), "body");
    EXPECT_EQ(node->getSkin()->getName(), "pifu1");

    EXPECT_EQ(node->getSkinAttachment("pifu2", "body", "body"), nullptr);
    EXPECT_EQ(node->getSkinAttachment("pifu2", "nope", "hair"), nullptr);
    EXPECT_EQ(node->getSkinAttachment("nope", "hair", "hair"), nullptr);
    // Named look-ups through the current skin and then the default one.
    EXPECT_EQ(node->getAttachment("hair", "hair")->path, "hair1");
    EXPECT_EQ(node->getAttachment("body", "body")->path, "body");
    EXPECT_TRUE(node->setAttachment("hair", ""));
    EXPECT_EQ(regionOf(node, "hair"), "(none)");
    EXPECT_FALSE(node->setAttachment("hair", "nope"));
    EXPECT_FALSE(node->setAttachment("nope", "hair"));
}

TEST_F(SkeletonTest, BonesFollowAnAnimationAtCheckpoints) {
    // "move": body translates linearly by 100 in x, the arm's rotation is stepped (0 until the
    // last key, then 90), the head rises 100 along an ease-in-out Bezier.
    struct Checkpoint {
        float time;
        float bodyX, armRotation, headY;
        const char* hair;  // the hair slot's region: emptied from 0.5 s
    };
    const Checkpoint checkpoints[] = {
        {0.0f, 0, 0, 150, "hair1"},      {0.25f, 25, 0, 168.24f, "hair1"}, {0.5f, 50, 0, 200, "(none)"},
        {0.75f, 75, 0, 231.76f, "(none)"}, {1.0f, 100, 90, 250, "(none)"},
    };
    SkeletonNode* node = load();
    ASSERT_TRUE(node->setSkin("pifu1"));  // the skin holds the hair the timeline takes away
    ASSERT_TRUE(node->setAnimation(0, "move", false));
    float now = 0;
    for (const Checkpoint& c : checkpoints) {
        node->update(c.time - now);
        now = c.time;
        Bone* body = node->findBone("body");
        Bone* arm = node->findBone("arm");
        Bone* head = node->findBone("head");
        EXPECT_NEAR(body->getWorldX(), c.bodyX, 1e-3) << c.time;
        EXPECT_NEAR(arm->getWorldRotationX(), c.armRotation, 1e-3) << c.time;
        EXPECT_NEAR(arm->getRotation(), c.armRotation, 1e-3) << c.time;
        EXPECT_NEAR(head->getWorldY(), c.headY, 0.01) << c.time;
        EXPECT_NEAR(head->getWorldX(), c.bodyX, 1e-3) << c.time;  // carried by its parent
        EXPECT_EQ(regionOf(node, "hair"), c.hair) << c.time;
    }
    // The eyes' colour timeline fades them out by the end.
    EXPECT_NEAR(node->findSlot("eyes")->color.a, 0, 1e-6);
}

TEST_F(SkeletonTest, LoopingAnimationWrapsAndBoneWorldPositionReachesWorldSpace) {
    SkeletonNode* node = load();
    node->setPosition(300, 40);
    node->setScale(2);
    ASSERT_TRUE(node->setAnimation(0, "idle", true));
    node->update(3);  // 1 s into the second loop: half way to 20 degrees
    EXPECT_NEAR(node->findBone("body")->getRotation(), 10, 1e-3);
    // The arm's root, 20 along the body turned 10 degrees from (0, 100): (19.696, 103.473) in
    // the skeleton, doubled and moved to (300, 40).
    Vec2 world = node->convertBoneToWorldSpace(node->findBone("arm"));
    EXPECT_NEAR(world.x, 339.392f, 1e-3);
    EXPECT_NEAR(world.y, 246.946f, 1e-3);
    EXPECT_EQ(node->convertBoneToWorldSpace(nullptr), Vec2(300, 40));
}

TEST_F(SkeletonTest, WeightedMeshVerticesBlendTheirBones) {
    SkeletonNode* node = load();
    Skeleton* skeleton = node->getSkeleton();
    std::vector<Vec2> vertices;
    skeleton->computeWorldVertices(*node->findSlot("arm"), vertices);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_NEAR(vertices[2].x, 36, 1e-3);  // both bones agree in the setup pose
    EXPECT_NEAR(vertices[2].y, 108, 1e-3);
    node->findBone("arm")->rotation = 90;
    node->updateWorldTransform();
    skeleton->computeWorldVertices(*node->findSlot("arm"), vertices);
    // Half of (12, 116) carried by the turned arm, half of (36, 108) carried by the body.
    EXPECT_NEAR(vertices[2].x, 24, 1e-3);
    EXPECT_NEAR(vertices[2].y, 112, 1e-3);
    EXPECT_NEAR(vertices[0].x, 28, 1e-3);  // arm only: (0, -8) turned, at the arm's root (20, 100)
    EXPECT_NEAR(vertices[0].y, 100, 1e-3);
}

TEST_F(SkeletonTest, FlipsMirrorTheSkeletonAndComeBack) {
    SkeletonNode* node = load();
    Bone* arm = node->findBone("arm");
    node->setFlippedX(true);
    EXPECT_TRUE(node->isFlippedX());
    EXPECT_NEAR(arm->getWorldX(), -20, 1e-4);
    EXPECT_NEAR(arm->getWorldY(), 100, 1e-4);
    EXPECT_NEAR(std::fabs(arm->getWorldRotationX()), 180, 1e-3);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1);
    node->setFlippedX(false);
    EXPECT_NEAR(arm->getWorldX(), 20, 1e-4);
    EXPECT_NEAR(arm->getWorldRotationX(), 0, 1e-3);
    node->setFlippedY(true);
    EXPECT_NEAR(arm->getWorldY(), -100, 1e-4);
    // The flip survives animation updates.
    node->setAnimation(0, "move", false);
    node->update(0.5f);
    EXPECT_NEAR(node->findBone("body")->getWorldX(), 50, 1e-3);
    EXPECT_NEAR(node->findBone("body")->getWorldY(), -100, 1e-3);
}

TEST_F(SkeletonTest, BoundingBoxHoldsTheDrawnAttachmentsInTheParentsSpace) {
    SkeletonNode* node = load();
    // Body -20..20 x 70..130, arm mesh 20..36 x 92..108, eyes -5..5 x 148..152; the bounding
    // box attachment does not count.
    Rect local = node->getSkeletonBounds();
    EXPECT_NEAR(local.getMinX(), -20, 1e-4);
    EXPECT_NEAR(local.getMaxX(), 36, 1e-4);
    EXPECT_NEAR(local.getMinY(), 70, 1e-4);
    EXPECT_NEAR(local.getMaxY(), 152, 1e-4);
    node->setPosition(10, 5);
    node->setScale(2);
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -30, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 82, 1e-3);
    EXPECT_NEAR(box.getMinY(), 145, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 309, 1e-3);
}

// A skeleton file may hold any number of keys; past the reader's bound its timelines are skipped
// (said in the warning) and the skeleton still loads, earlier animations whole.
TEST(SkeletonKeys, KeysPastTheBoundAreSkippedAndTheSkeletonStillLoads) {
    auto file = [](int firstKeys, int secondKeys, const char* angle = "0") {
        auto keys = [&](int n) {
            std::string t = "[";
            for (int i = 0; i < n; ++i) t += std::string(i ? "," : "") + "{\"time\":" + std::to_string(i) + ",\"angle\":" + angle + "}";
            return t + "]";
        };
        return R"({"bones":[{"name":"root"}],"slots":[],"animations":{"first":{"bones":{"root":{"rotate":)" +
               keys(firstKeys) + R"(}}},"second":{"bones":{"root":{"rotate":)" + keys(secondKeys) + "}}}}}";
    };
    const struct {
        int first, second;
        size_t secondTimelines;
        const char* angle;
        const char* warning;  // "": none
    } cases[] = {
        {10000, 10000, 1, "0", ""},
        {10000, 10001, 0, "0", "animation \"second\": keys past 20000"},
        {200000, 10, 1, "0", "animation \"first\": keys past 20000"},  // the whole timeline is skipped
        {2, 2, 1, "1e308", "4 number(s) beyond 1e9 or not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        RefPtr<SkeletonData> data = SkeletonData::create();
        std::string error, warning;
        ASSERT_TRUE(data->parseJson(file(c.first, c.second, c.angle), nullptr, 1, &error, &warning)) << error;
        ASSERT_EQ(data->animations.size(), 2u);
        const Animation* second = data->findAnimation("second");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->timelines.size(), c.secondTimelines);
        if (c.first <= 20000) {
            EXPECT_EQ(data->findAnimation("first")->timelines.size(), 1u);
        }
        EXPECT_EQ(warning.find(c.warning) == std::string::npos, false) << warning;
        if (!*c.warning) {
            EXPECT_EQ(warning, "");
        }
    }
}
