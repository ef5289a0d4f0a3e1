// GameOther's hit tests on skeletons, slots and armature bones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// A bone "head" at (0, 100) from the root with three slots: a 40 x 60 region, a mesh of the same
// size, and a bounding box (not hittable).
const char* const kSkeleton = R"({
 "skeleton": {"spine": "3.6.53"},
 "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 100}],
 "slots": [
  {"name": "hat", "bone": "head", "attachment": "hat"},
  {"name": "veil", "bone": "head", "attachment": "veil"},
  {"name": "area", "bone": "head", "attachment": "area"}
 ],
 "skins": {"default": {
  "hat": {"hat": {"path": "part", "width": 40, "height": 60}},
  "veil": {"veil": {"type": "mesh", "path": "part", "width": 40, "height": 60, "uvs": [0, 0, 1, 0, 1, 1],
                    "triangles": [0, 1, 2], "vertices": [0, 0, 40, 0, 40, 60], "hull": 3}},
  "area": {"area": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 10, 0, 10, 10]}}
 }},
 "animations": {}
})";

// One 8 x 8 page holds the single region "part", which the hat and the veil share. The page size
// matches the picture written in SetUp; the hit boxes come from the 40 x 60 in the skeleton, not
// from here.
const char* const kAtlas = "\nparts.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                           "part\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";

class SkeletonHits : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path dir = test::scratchFolder("qt_skeleton_hits");
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the skeleton is loaded.
        std::ofstream(dir / "girl.json") << kSkeleton;
        std::ofstream(dir / "girl.atlas") << kAtlas;
        writePng((dir / "parts.png").string(), 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255).data());
        // The search root has to be set before create, which is given bare file names.
        FileUtils::setSearchRoot(dir.string());
        skeleton = SkeletonNode::create("girl.json", "girl.atlas", 1);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_TRUE(skeleton && skeleton->hasSkeleton());
        skeleton->setPosition(300, 400);  // the root sits at world (300, 400); the head at (300, 500)
        stage.scene()->addChild(skeleton);
        stage.frames(1);
    }
    test::Stage stage;
    SkeletonNode* skeleton = nullptr;
};

}  // namespace

// In world terms the rectangle is x 60..560, y 50..651. It is far larger than the 40 x 60 parts,
// so it cannot come from the attachments. Its corners still hit, and one unit beyond misses.
TEST_F(SkeletonHits, StandingCharacterUsesTheFixedRectangle) {
    struct Case { Vec2 point; bool hit; };
    // (-240, -350) to (260, 251) around the root
    for (Case c : {Case{{300 - 240, 400 - 350}, true}, Case{{300 + 260, 400 + 251}, true},
                   Case{{300 - 241, 400}, false}, Case{{300, 400 + 252}, false}})
        EXPECT_EQ(GameOther::getIsSkeletonkNode2(skeleton, c.point), c.hit) << c.point.x << "," << c.point.y;
    skeleton->setVisible(false);
    EXPECT_FALSE(GameOther::getIsSkeletonkNode2(skeleton, Vec2(300, 400)));
}

TEST_F(SkeletonHits, BoundingBoxSizeFromTheLocalOrigin) {
    Size box = skeleton->getBoundingBox().size;
    // An empty box would put the far corner on the root itself and make the next check
    // meaningless.
    ASSERT_GT(box.width, 0);
    EXPECT_TRUE(GameOther::getIsSkeletonkNode(skeleton, Vec2(300 + box.width, 400 + box.height)));
    // The box's size is laid out to the right and up from the root, so one unit to the left is
    // already outside.
    EXPECT_FALSE(GameOther::getIsSkeletonkNode(skeleton, Vec2(299, 400)));
    skeleton->setOpacity(0);
    EXPECT_FALSE(GameOther::getIsSkeletonkNode(skeleton, Vec2(300 + 1, 400 + 1)));
}

TEST_F(SkeletonHits, SlotRectangleStandsOnTheBone) {
    struct Case { const char* slot; Vec2 point; bool hit; };
    // The head is at (300, 500), so the rectangle is centred on it sideways and stands on it: x
    // 280..320, y 500..560. The point for "area" lies within the 10 x 10 extent of its vertices,
    // so the miss is due to the attachment's type.
    const Case cases[] = {
        {"hat", {300, 500}, true},          // middle of the bottom edge
        {"hat", {320, 560}, true},          // top right corner
        {"hat", {320.5f, 530}, false},
        {"hat", {300, 499}, false},
        {"veil", {281, 510}, true},         // meshes count too
        {"area", {300, 505}, false},        // a bounding box is never hit
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameOther::getIsSlot(skeleton, skeleton->findSlot(c.slot), c.point), c.hit) << c.slot;
    EXPECT_FALSE(GameOther::getIsSlot(nullptr, skeleton->findSlot("hat"), Vec2(300, 500)));
}

TEST_F(SkeletonHits, WidenedSlotAndAttachmentBoxes) {
    // Around (100, 100) the hat's half sizes of 20 and 30 give 120 on the right and 70..130 in
    // height. The left side would be 80 and is taken 150 further, to -70.
    Slot* hat = skeleton->findSlot("hat");
    Vec2 centre(100, 100);  // the box spans x -70..120, y 70..130
    EXPECT_TRUE(GameOther::getIsSlot2(hat, centre, Vec2(-70, 70)));
    EXPECT_TRUE(GameOther::getIsSlot2(hat, centre, Vec2(120, 130)));
    EXPECT_FALSE(GameOther::getIsSlot2(hat, centre, Vec2(121, 100)));
    EXPECT_FALSE(GameOther::getIsSlot2(skeleton->findSlot("veil"), centre, Vec2(100, 100)));  // region only

    const Attachment* a = hat->getAttachment();
    // Here the second argument is the centre of the box, in the skeleton's space: (0, 100) is
    // world (300, 500). Half of 40 x 60 puts the corner at (320, 530), with no widening, and x 321
    // misses.
    EXPECT_TRUE(GameOther::getIsSkeletonAttachmentNode(skeleton, Vec2(0, 100), a, Vec2(300 + 20, 400 + 130)));
    EXPECT_FALSE(GameOther::getIsSkeletonAttachmentNode(skeleton, Vec2(0, 100), a, Vec2(300 + 21, 400 + 100)));
    EXPECT_FALSE(GameOther::getIsSkeletonAttachmentNode(nullptr, Vec2(0, 100), a, Vec2(300, 500)));
}

TEST(BoneHits, TouchSquareAgainstTheScaledDisplayBox) {
    for (Size window : {Size(768, 1024), Size(1080, 1920)}) {
        test::Stage stage(window);
        // The scale follows the stage's window, so it is read after the stage is made: 1 for the
        // first window, 1.40625 for the second.
        float s = GameOther::getWindowSmallScale();
        ui::Armature* armature = ui::Armature::create();
        armature->setPosition(100, 100);
        stage.scene()->addChild(armature);
        ui::Bone* bone = ui::Bone::create("hand");
        Node* display = Node::create();
        display->setContentSize(Size(50, 40));
        bone->setDisplay(display);
        bone->setPosition(10, 20);
        armature->addBone(bone);
        Rect box = bone->getDisplayBoundingBox();
        Vec2 origin = armature->convertToWorldSpace(box.origin);
        // Only the size is scaled, not the origin: at 1.40625 a width of 50 becomes 70.3125,
        // measured from the unscaled world origin.
        Vec2 farCorner = origin + Vec2(box.size.width * s, box.size.height * s);
        // A square of 21 reaches 10 to the left and down, so 10 past the far corner still touches
        // and 11 does not.
        EXPECT_TRUE(GameOther::getIsBoneClickRectNode(bone, armature, farCorner + Vec2(10, 10), 21));
        EXPECT_FALSE(GameOther::getIsBoneClickRectNode(bone, armature, farCorner + Vec2(11, 11), 21));
        EXPECT_TRUE(GameOther::getIsBoneClickRectNode(bone, armature, origin - Vec2(10, 10), 21));
        bone->setVisible(false);
        // The origin lies on the box and would hit if the bone were visible, so the miss comes
        // from the hidden bone alone.
        EXPECT_FALSE(GameOther::getIsBoneClickRectNode(bone, armature, origin, 21));
        EXPECT_FALSE(GameOther::getIsBoneClickRectNode(nullptr, armature, origin, 21));
    }
}
