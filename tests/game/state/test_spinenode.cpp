// SpineNode: one slot dressed from another skin, and the skeleton's own flips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "image/Image.h"
#include "state/SpineNode.h"

using namespace qe;

namespace {

// Slots hair and dress show setup attachments; shoes starts empty. pifu1 dresses hair and dress,
// pifu2 only the hair, pifu3 the dress and the shoes.
const char* const kSkeleton = R"({
 "skeleton": {"spine": "3.6.53"},
 "bones": [{"name": "root"}],
 "slots": [
  {"name": "hair", "bone": "root", "attachment": "hair"},
  {"name": "dress", "bone": "root", "attachment": "dress"},
  {"name": "shoes", "bone": "root"}
 ],
 "skins": {
  "default": {"hair": {"hair": {"path": "part", "width": 8, "height": 8}},
              "dress": {"dress": {"path": "part", "width": 8, "height": 8}}},
  "pifu1": {"hair": {"hair": {"path": "part", "width": 8, "height": 8}},
            "dress": {"dress": {"path": "part", "width": 8, "height": 8}}},
  "pifu2": {"hair": {"hair": {"path": "part", "width": 8, "height": 8}}},
  "pifu3": {"dress": {"dress": {"path": "part", "width": 8, "height": 8}},
            "shoes": {"shoes": {"path": "part", "width": 8, "height": 8}}}
 },
 "animations": {}
})";

// Attachment names that are neither the slot's name nor its setup name, and skins whose entries
// are stored out of slot order: the current skin pifu1 lists the dress before the hair, and its
// first hair entry is "hair_long"; pifu2 holds all three hair attachments, "hair_setup" last.
const char* const kNamedSkeleton = R"({
 "skeleton": {"spine": "3.6.53"},
 "bones": [{"name": "root"}],
 "slots": [
  {"name": "hair", "bone": "root", "attachment": "hair_setup"},
  {"name": "dress", "bone": "root", "attachment": "dress_a"}
 ],
 "skins": {
  "default": {"hair": {"hair_setup": {"path": "part", "width": 8, "height": 8}},
              "dress": {"dress_a": {"path": "part", "width": 8, "height": 8}}},
  "pifu1": {"dress": {"dress_b": {"path": "part", "width": 8, "height": 8}},
            "hair": {"hair_long": {"path": "part", "width": 8, "height": 8},
                     "hair_short": {"path": "part", "width": 8, "height": 8}}},
  "pifu2": {"hair": {"hair_long": {"path": "part", "width": 8, "height": 8},
                     "hair_short": {"path": "part", "width": 8, "height": 8},
                     "hair_setup": {"path": "part", "width": 8, "height": 8}},
            "dress": {"dress_b": {"path": "part", "width": 8, "height": 8}}}
 },
 "animations": {}
})";

const char* const kAtlas = "\nparts.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                           "part\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";

class SpineParts : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path dir = test::scratchFolder("qt_spine");
        std::ofstream(dir / "girl.json") << kSkeleton;
        std::ofstream(dir / "named.json") << kNamedSkeleton;
        std::ofstream(dir / "girl.atlas") << kAtlas;
        writePng((dir / "parts.png").string(), 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255).data());
        FileUtils::setSearchRoot(dir.string());
        load("girl.json");
    }
    void load(const char* file) {
        node = SpineNode::createWithFile(file, "girl.atlas", 1);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->hasSkeleton());
    }
    const Attachment* named(const char* skin, const char* slot, const char* name) {
        const SkeletonData& data = node->getSkeleton()->getData();
        return data.findSkin(skin)->getAttachment(data.findSlot(slot), name);
    }
    const Attachment* shown(const char* slot) { return node->findSlot(slot)->getAttachment(); }
    const Attachment* of(const char* skin, const char* slot) {
        const SkeletonData& data = node->getSkeleton()->getData();
        return data.findSkin(skin)->getAttachment(data.findSlot(slot), slot);
    }
    test::Stage stage;
    SpineNode* node = nullptr;
};

}  // namespace

TEST_F(SpineParts, WithoutASkinTheSlotsSetupNameIsLookedUp) {
    EXPECT_TRUE(node->replacementParts("pifu2", "hair"));
    EXPECT_EQ(shown("hair"), of("pifu2", "hair"));
    EXPECT_NE(shown("dress"), of("pifu3", "dress"));
}

TEST_F(SpineParts, RefusalsChangeNothing) {
    const Attachment* hair = shown("hair");
    struct Case { const char* skin; const char* slot; };
    for (Case c : {Case{"", "hair"}, Case{"pifu99", "hair"}, Case{"pifu2", "nothing"}}) {
        EXPECT_FALSE(node->replacementParts(c.skin, c.slot)) << c.skin << " " << c.slot;
        EXPECT_EQ(shown("hair"), hair);
    }
}

TEST_F(SpineParts, ASkinWithoutTheAttachmentAnswersTrueAndLeavesTheSlot) {
    const Attachment* dress = shown("dress");
    EXPECT_TRUE(node->replacementParts("pifu2", "dress"));
    EXPECT_EQ(shown("dress"), dress);
}

TEST_F(SpineParts, WithACurrentSkinOnlyItsEntriesCount) {
    ASSERT_TRUE(node->setSkin("pifu1"));
    EXPECT_FALSE(node->replacementParts("pifu3", "shoes"));  // the slot exists, pifu1 has no entry for it
    EXPECT_EQ(shown("shoes"), nullptr);
    EXPECT_TRUE(node->replacementParts("pifu2", "hair"));
    EXPECT_TRUE(node->replacementParts("pifu3", "dress"));
    EXPECT_EQ(shown("hair"), of("pifu2", "hair"));  // the two calls combine
    EXPECT_EQ(shown("dress"), of("pifu3", "dress"));
    EXPECT_EQ(node->getSkin()->getName(), "pifu1");
}

TEST_F(SpineParts, TheNameLookedForIsTheSetupNameOrTheCurrentSkinsFirstEntry) {
    load("named.json");
    // No current skin: the slot's setup name, whatever the new skin lists first.
    EXPECT_TRUE(node->replacementParts("pifu2", "hair"));
    EXPECT_EQ(shown("hair"), named("pifu2", "hair", "hair_setup"));
    // With pifu1 on: the name of pifu1's first entry for the slot, found past its dress entry.
    ASSERT_TRUE(node->setSkin("pifu1"));
    EXPECT_TRUE(node->replacementParts("pifu2", "hair"));
    EXPECT_EQ(shown("hair"), named("pifu2", "hair", "hair_long"));
    EXPECT_TRUE(node->replacementParts("pifu2", "dress"));
    EXPECT_EQ(shown("dress"), named("pifu2", "dress", "dress_b"));
}

TEST_F(SpineParts, FlipsAreTheSkeletonsOwn) {
    node->setScale(2);
    node->setFlippedX(true);
    EXPECT_TRUE(node->isFlippedX());
    EXPECT_FALSE(node->isFlippedY());
    node->setFlippedX(false);
    node->setFlippedY(true);
    EXPECT_FALSE(node->isFlippedX());
    EXPECT_TRUE(node->isFlippedY());
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
}

TEST(PackCharacters, EverySkinAndSlotTheRoomsNameIsThere) {
    test::Stage stage;
    FileUtils::setSearchRoot(QT_PACK_DIR);
    struct Skeleton { const char* name; std::vector<const char*> slots; std::vector<const char*> bones; };
    const Skeleton skeletons[] = {
        {"huanzhuang_shangceng", {"meimao1", "meimao2", "chushihair_dressup", "earring1_dressup"}, {"toubu", "bone", "bone2"}},
        {"huanzhuang_xiaceng", {"_chushihair_dressup", "chushidress_1", "chushidress_2", "chushidress_3", "chushidress_4",
                                "dress4_5", "dress4_6", "youshou2", "zuoshou", "shoes1_1", "shoes1_2", "shoes9_1",
                                "shoes9_2", "shouchi1", "shouchi3", "shouchi5", "necklace1_dressup"}, {"toubu"}},
        {"huazhuang_shangceng", {"chushihair_makeup", "earring1_makeup"}, {"toubu", "bone", "bone2"}},
        {"huazhuang_xiaceng", {"_chushihair_makeup", "necklace1_makeup"}, {"toubu"}},
    };
    for (const Skeleton& s : skeletons) {
        SCOPED_TRACE(s.name);
        SpineNode* node = SpineNode::createWithFile(std::string(s.name) + ".json", std::string(s.name) + ".atlas", 1);
        ASSERT_TRUE(node && node->hasSkeleton());
        for (const char* bone : s.bones) EXPECT_NE(node->findBone(bone), nullptr) << bone;
        EXPECT_TRUE(node->setSkin("pifu1"));
        // A skin without the slot's entry still answers true, so each slot must end up showing
        // an attachment that belongs to the skin asked for.
        auto fromSkin = [&](const std::string& skin, const Attachment* shown) {
            const Skin* from = node->findSkin(skin);
            if (!from || !shown) return false;
            for (const Skin::Entry& e : from->getEntries())
                if (e.attachment.get() == shown) return true;
            return false;
        };
        for (int k = 1; k <= 13; ++k)
            for (const char* slot : s.slots) {
                const std::string skin = "pifu" + std::to_string(k);
                EXPECT_TRUE(node->replacementParts(skin, slot)) << slot << " " << skin;
                EXPECT_TRUE(fromSkin(skin, node->findSlot(slot)->getAttachment())) << slot << " " << skin;
            }
        EXPECT_NE(node->findSlot(s.slots[0])->getAttachment(), nullptr);
        EXPECT_NE(node->findSlot(s.slots[0])->getAttachment()->texture, nullptr);  // its picture is in the pack
        for (const char* animation : {"daiji", "donghua1"}) EXPECT_NE(node->findAnimation(animation), nullptr);
    }
}

// The wardrobe's princess is drawn from two skeletons, one over the other at the same place: her
// fringe (upper) must sit on her back hair and over the top of her face (lower), or it floats as
// a separate arc above her head with the room showing through.
TEST(PackCharacters, TheDressUpFringeSitsOnHerHairAndOverHerForehead) {
    test::Stage stage;
    FileUtils::setSearchRoot(QT_PACK_DIR);
    auto box = [](const char* skeleton, const char* slot) {
        SpineNode* node = SpineNode::createWithFile(std::string(skeleton) + ".json", std::string(skeleton) + ".atlas", 1);
        Rect r;
        if (!node || !node->hasSkeleton() || !node->findSlot(slot)) return r;
        node->updateWorldTransform();
        std::vector<Vec2> corners;
        node->getSkeleton()->computeWorldVertices(*node->findSlot(slot), corners);
        if (corners.size() != 4) return r;
        r.origin = corners[0];
        r.size = Size(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
        return r;
    };
    Rect fringe = box("huanzhuang_shangceng", "chushihair_dressup");
    Rect back = box("huanzhuang_xiaceng", "_chushihair_dressup");
    Rect face = box("huanzhuang_xiaceng", "lian_dressup");
    ASSERT_GT(fringe.size.height, 0);
    ASSERT_GT(back.size.height, 0);
    ASSERT_GT(face.size.height, 0);
    // The fringe's picture is a cap: its top a third of the way down its box, the notch over her
    // forehead 0.6 of the way down.
    EXPECT_LE(fringe.getMaxY() - fringe.size.height / 3, back.getMaxY());
    float notch = fringe.getMaxY() - fringe.size.height * 0.6f;
    EXPECT_LT(notch, face.getMaxY());                         // it reaches her forehead
    EXPECT_GT(notch, face.getMaxY() - face.size.height / 3);  // and leaves her eyes free
}
