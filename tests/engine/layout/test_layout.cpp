// The layout loader: a fixture street with every node property, a sprite-sheet frame, the
// scroll view under touches, an armature's bone boxes, bad files, and a layout's pictures
// listed without building it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#include "harness/Stage.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "layout/Armature.h"
#include "layout/LayoutLoader.h"
#include "layout/SpriteSheet.h"
#include "layout/UIScrollView.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace qe;

namespace {

// Points the file lookup at the layout fixtures and starts each test with purged sheets and an
// empty log. The stage is a member, so it exists before SetUp runs and lasts until after the test
// body.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* data = std::getenv("QE_TEST_DATA");
        // A fatal failure in SetUp skips the test body, and it stops here before a null pointer
        // reaches std::string.
        ASSERT_NE(data, nullptr);
        FileUtils::setSearchRoot(std::string(data) + "/layout");
        SpriteSheet::purge();
        Log::clear();
    }
    // Loads a file onto the stage and keeps it there.
    Node* stageLayout(const std::string& file) {
        Node* root = LayoutLoader::load(file);
        stage.scene()->addChild(root);
        return root;
    }
    test::Stage stage;
};

// Compares with a tolerance, since boxes that went through a rotation carry rounding errors.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

}  // namespace

TEST_F(LayoutTest, FixtureGivesTheNodesWithEveryProperty) {
    Node* root = stageLayout("street.csb");
    // gtest builds the streamed text only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    EXPECT_EQ(root->getName(), "street");
    EXPECT_EQ(root->getContentSize(), Size(768, 1024));

    // Children come in (z, file order): back (-2), sky (-1), redTile, ScrollView, front (1), sign (3).
    std::vector<std::string> order;
    for (Node* child : root->getChildren()) order.push_back(child->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"back", "sky", "redTile", "ScrollView", "front", "sign"}));

    // The cast checks the kind of node that was built as well as finding it; a plain node with tag
    // 5 would give null.
    auto* sky = dynamic_cast<LayerColor*>(root->getChildByTag(5));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(sky->getOpacity(), 200);
    EXPECT_EQ(sky->getContentSize(), Size(768, 300));

    auto* sign = dynamic_cast<Sprite*>(root->getChildByName("sign"));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getTag(), 42);
    // The content size is in the sprite's own units: the scales of 2 and -0.5 below don't change
    // it.
    EXPECT_EQ(sign->getContentSize(), Size(40, 20));  // the picture's size
    EXPECT_EQ(sign->getPosition(), Vec2(100, 200));
    EXPECT_EQ(sign->getAnchorPoint(), Vec2(0, 1));
    EXPECT_FLOAT_EQ(sign->getScaleX(), 2);
    EXPECT_FLOAT_EQ(sign->getScaleY(), -0.5f);
    EXPECT_FLOAT_EQ(sign->getRotation(), 30);
    EXPECT_FLOAT_EQ(sign->getSkewX(), 10);
    EXPECT_FLOAT_EQ(sign->getSkewY(), -5);
    EXPECT_FALSE(sign->isVisible());
    EXPECT_EQ(sign->getOpacity(), 128);
    EXPECT_EQ(sign->getColor(), Color3B::gray());
    EXPECT_EQ(sign->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(sign->getGlobalZOrder(), 7.5f);
    EXPECT_EQ(sign->getUserInt(), 9);
    EXPECT_EQ(sign->getUserString(), "hello");
    EXPECT_TRUE(sign->isFlippedX());
    EXPECT_FALSE(sign->isFlippedY());
    ASSERT_NE(sign->getTexture(), nullptr);
    EXPECT_FALSE(sign->getTexture()->empty());

    // Nodes without a given property keep the scene module's defaults.
    Node* front = root->getChildByName("front");
    EXPECT_EQ(front->getTag(), -1);
    // A plain node's anchor is its corner; sprites default to the middle, as the redTile test
    // shows.
    EXPECT_EQ(front->getAnchorPoint(), Vec2(0, 0));
    EXPECT_TRUE(front->isVisible());
    EXPECT_EQ(front->getOpacity(), 255);

    // Tags deep in the scroll view are reachable the way the game looks them up.
    EXPECT_NE(test::Stage::find(root, "ScrollView/page/mogu/#171"), nullptr);
}

TEST_F(LayoutTest, SpriteSheetFramesAndTheirFailures) {
    Node* root = stageLayout("street.csb");
    auto* tile = dynamic_cast<Sprite*>(root->getChildByName("redTile"));
    ASSERT_NE(tile, nullptr);
    // The frame's place in the sheet; the sprite then takes its size from the frame, 32 x 16, not
    // from the whole picture.
    EXPECT_EQ(tile->getTextureRect(), Rect(32, 8, 32, 16));
    EXPECT_EQ(tile->getContentSize(), Size(32, 16));
    EXPECT_EQ(tile->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The blue half of the sheet is what is drawn at the sprite's centre.
    stage.render();
    Color4B centre = Director::getInstance()->getFramebuffer().colorAt(50, 50);
    EXPECT_EQ(centre, Color4B(0, 0, 255, 255));

    // One name isn't in the sheet, the other is there but its rectangle leaves the picture. Both
    // give null and one line that names the sheet.
    struct Case { const char* frame; const char* logged; };
    for (Case c : {Case{"missing", "no frame \"missing\""}, Case{"beyond", "outside the picture"}}) {
        Log::clear();
        EXPECT_EQ(SpriteSheet::frame("sheet.json", c.frame), nullptr);
        ASSERT_EQ(Log::lines().size(), 1u) << c.frame;
        EXPECT_NE(Log::lines()[0].find("sheet.json"), std::string::npos);
        EXPECT_NE(Log::lines()[0].find(c.logged), std::string::npos) << Log::lines()[0];
    }
    // A layout whose frame is missing still loads; that sprite is empty.
    Log::clear();
    Node* other = LayoutLoader::loadFromText(
        R"({"root": {"children": [{"kind": "sprite", "name": "s", "sheet": "nosuch.json", "frame": "x"}]}})", "t.csb");
    ASSERT_EQ(other->getChildrenCount(), 1u);
    EXPECT_EQ(other->getChildByName("s")->getContentSize(), Size(0, 0));
    // The sheet's failure is reported once; the loader adds no second line for the sprite that
    // went without.
    EXPECT_EQ(Log::lines().size(), 1u);
}

TEST_F(LayoutTest, ScrollViewSettingsFromTheFile) {
    Node* root = stageLayout("street.csb");
    auto* view = dynamic_cast<ui::ScrollView*>(root->getChildByName("ScrollView"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::Horizontal);
    EXPECT_TRUE(view->isBounceEnabled());
    EXPECT_FALSE(view->isScrollBarEnabled());
    EXPECT_FALSE(view->isSwallowTouches());
    EXPECT_EQ(view->getInnerContainerSize(), Size(6000, 1024));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-100, 0));
    // Looked up through the view, yet the parent is the inner container: loaded children go there,
    // so moving the container moves them.
    Node* page = view->getChildByName("page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getParent(), view->getInnerContainer());
    // The far end is the view's width less the container's: 768 - 6000 = -5232. The near end is 0,
    // so x normally runs between the two.
    EXPECT_EQ(view->getMinContainerPosition(), Vec2(768 - 6000, 0));

    // The inner container can be placed outside the range: the game clamps it itself.
    view->setInnerContainerPosition(Vec2(400, 0));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(400, 0));

    // Percent runs from 0 at x = 0 to 100 at x = -5232.
    view->jumpToPercent(Vec2(100, 0));
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 768 - 6000);
    view->scrollToPercent(Vec2(0, 0), 0.5f);
    // Half of the 0.5 s scroll, so only the direction and the range are checked, not the exact
    // progress.
    stage.advance(0.25);
    float midway = view->getInnerContainerPosition().x;
    EXPECT_GT(midway, 768 - 6000);
    EXPECT_LT(midway, 0);
    // Brings the total to 0.55 s, past the end of the scroll, which must settle on its target.
    stage.advance(0.3);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
    EXPECT_FALSE(view->isScrolling());
}

TEST_F(LayoutTest, DraggingScrollsCoastsAndBouncesBack) {
    Node* root = stageLayout("street.csb");
    auto* view = dynamic_cast<ui::ScrollView*>(root->getChildByName("ScrollView"));
    ASSERT_NE(view, nullptr);

    // A horizontal view ignores the vertical part of a drag.
    stage.drag(Vec2(400, 500), Vec2(200, 560), 0.5);
    // The file places the container at -100 and the finger moves 200 to the left, giving -300; the
    // 60 of vertical movement are dropped.
    EXPECT_NEAR(view->getInnerContainerPosition().x, -300, 0.01);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    stage.advance(0.1);
    EXPECT_LT(view->getInnerContainerPosition().x, -301);  // coasting after the release
    // Long enough for the coasting to die out; where it stops isn't fixed, only that it lies
    // within the range.
    stage.advance(3);
    EXPECT_FALSE(view->isScrolling());
    float rest = view->getInnerContainerPosition().x;
    EXPECT_GE(rest, 768 - 6000);

    // Pulled past the left end, it resists and then springs back to the end.
    view->setInnerContainerPosition(Vec2(0, 0));
    stage.drag(Vec2(200, 500), Vec2(400, 500), 0.5);
    float pulled = view->getInnerContainerPosition().x;
    EXPECT_GT(pulled, 0);
    // Following the finger one to one would give 200; the resistance keeps it below.
    EXPECT_LT(pulled, 200);
    stage.advance(1);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);

    // Without bounce the container stops at the end.
    view->setBounceEnabled(false);
    // The same pull as above, but now nothing is left to spring back: x is 0 as soon as the drag
    // ends.
    stage.drag(Vec2(200, 500), Vec2(400, 500), 0.5);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
}

TEST_F(LayoutTest, SwallowFlagDecidesWhetherTouchesReachNodesBehind) {
    for (bool swallow : {false, true}) {
        Node* behind = Node::create();
        stage.scene()->addChild(behind);  // drawn first, so it is behind the layout
        int behindTouches = 0;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](Touch*, Event*) { ++behindTouches; return true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, behind);

        Node* root = stageLayout("street.csb");
        auto* view = dynamic_cast<ui::ScrollView*>(root->getChildByName("ScrollView"));
        // Overrides the setting from the file, so both values are tried with one fixture.
        view->setSwallowTouches(swallow);
        stage.tap(Vec2(300, 300));
        EXPECT_EQ(behindTouches, swallow ? 0 : 1) << "swallow " << swallow;
        EXPECT_FALSE(view->isDragging());
        // Both leave the stage before the next pass. The listener writes to behindTouches, which
        // ends with this pass, so it has to go with its node.
        root->removeFromParent();
        behind->removeFromParent();
    }
}

TEST_F(LayoutTest, ArmatureBonesCarryDisplayBoxesInArmatureSpace) {
    Node* root = stageLayout("puppet.csb");
    auto* armature = dynamic_cast<ui::Armature*>(root);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBones().size(), 3u);

    // Its 40 x 20 picture is centred on (10, 20), so the box starts at (10 - 20, 20 - 10) = (-10,
    // 10).
    ui::Bone* body = armature->getBone("body");
    // The arm's origin is (10 + 100, 20) = (110, 20) in the armature. A clockwise quarter turn
    // takes (x, y) to (y, -x), so the 30 x 10 box reaches 10 to the right and 30 down from there,
    // which starts it at (110, -10) with size 10 x 30.
    ui::Bone* arm = armature->getBone("arm");
    ASSERT_TRUE(body && arm);
    EXPECT_EQ(arm->getParentBone(), body);
    EXPECT_EQ(arm->getArmature(), armature);
    // A fully transparent bone keeps its display box, as the check below shows, so it can serve as
    // a hit area.
    EXPECT_EQ(arm->getOpacity(), 0);
    EXPECT_FALSE(armature->getBone("empty")->isVisible());
    EXPECT_EQ(armature->getBone("nobody"), nullptr);

    // A centred 40 x 20 picture at the body bone (10, 20).
    expectRect(body->getDisplayBoundingBox(), -10, 10, 40, 20);
    // A 30 x 10 box turned a quarter clockwise on the arm, which sits at (100, 0) on the body.
    expectRect(arm->getDisplayBoundingBox(), 110, -10, 10, 30);
    // A bone with nothing to display gives a zero rectangle, not one placed at the bone.
    expectRect(armature->getBone("empty")->getDisplayBoundingBox(), 0, 0, 0, 0);
    // What a bone hit test does with it: the box origin through the armature (at 400, 300, scale 2).
    Vec2 world = armature->convertToWorldSpace(arm->getDisplayBoundingBox().origin);
    // Scale first, then position: 400 + 2 * 110 = 620 and 300 + 2 * -10 = 280.
    EXPECT_NEAR(world.x, 620, 1e-3);
    EXPECT_NEAR(world.y, 280, 1e-3);

    // Adding a bone: duplicates and unknown parents are refused.
    EXPECT_FALSE(armature->addBone(ui::Bone::create("body")));
    EXPECT_FALSE(armature->addBone(ui::Bone::create("leg"), "tail"));
    // The refused attempt with an unknown parent didn't use up the name leg.
    EXPECT_TRUE(armature->addBone(ui::Bone::create("leg"), "body"));
}

TEST_F(LayoutTest, BadLayoutsLogOnceAndGiveAnEmptyNode) {
    struct Case { const char* text; const char* logged; };
    const Case cases[] = {
        {R"({"root": {"children": [ {"name": "a"}, )", "not valid JSON"},
        {R"([1, 2])", "must be an object"},
        {R"({"version": 1})", "needs a \"root\""},
        {R"({"version": 2, "root": {}})", "\"version\""},
        {R"({"root": {"children": [{"name": "a"}, {"kind": "button"}]}})", "root.children[1]: \"kind\" is unknown"},
        {R"({"root": {"children": [{"name": "a", "tag": "7"}]}})", "\"tag\" must be an integer"},
        {R"({"root": {"tag": 1.5}})", "\"tag\" must be an integer"},
        {R"({"root": {"tag": 1e300}})", "\"tag\" must be an integer"},
        {R"({"root": {"position": [1]}})", "\"position\" must be [number, number]"},
        {R"({"root": {"position": [1e308, 0]}})", "\"position\" must be [number, number], each from -1000000"},
        {R"({"root": {"children": [{"position": [0, -1000001]}]}})", "root.children[0]: \"position\" must be"},
        {R"({"root": {"opacity": 300}})", "\"opacity\" must be an integer from 0 to 255"},
        {R"({"root": {"color": [1, 2, 256]}})", "\"color\""},
        {R"({"root": {"visible": 1}})", "\"visible\" must be true or false"},
        {R"({"root": {"postion": [1, 2]}})", "unknown property \"postion\""},
        {R"({"root": {"children": {"name": "a"}}})", "\"children\" must be an array"},
        {R"({"root": {"flipX": true}})", "flips apply to sprites only"},
        {R"({"root": {"kind": "sprite"}})", "a sprite needs"},
        {R"({"root": {"kind": "particle"}})", "a particle node needs \"file\""},
        {R"({"root": {"kind": "scrollview", "direction": "sideways"}})", "\"direction\""},
        {R"({"root": {"kind": "armature", "bones": [{"name": "a"}, {"name": "a"}]}})", "comes earlier"},
        {R"({"root": {"kind": "armature", "bones": [{"name": "a", "parent": "b"}]}})", "names no earlier bone"},
        {R"({"root": {"kind": "armature", "bones": [{"position": [0, 0]}]}})", "needs a \"name\""},
    };
    for (const Case& c : cases) {
        Log::clear();
        Node* node = LayoutLoader::loadFromText(c.text, "bad.csb");
        ASSERT_NE(node, nullptr) << c.text;
        EXPECT_EQ(node->getChildrenCount(), 0u) << c.text;
        EXPECT_EQ(node->getName(), "") << c.text;
        ASSERT_EQ(Log::lines().size(), 1u) << c.text;
        EXPECT_NE(Log::lines()[0].find("\"bad.csb\""), std::string::npos) << Log::lines()[0];
        EXPECT_NE(Log::lines()[0].find(c.logged), std::string::npos) << Log::lines()[0];
    }

    // Nesting deeper than the loader allows.
    std::string deep = R"({"root": )";
    for (int i = 0; i < 100; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 100; ++i) deep += "]}";
    deep += "}";
    Log::clear();
    EXPECT_EQ(LayoutLoader::loadFromText(deep, "deep.csb")->getChildrenCount(), 0u);
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("nested deeper"), std::string::npos);

    // More nodes than any screen has: refused, and one fewer loads.
    auto flat = [](int children) {
        std::string text = R"({"root": {"position": [1000000, -1000000], "children": [)";
        for (int i = 0; i < children; ++i) text += i ? ",{}" : "{}";
        return text + "]}}";
    };
    Log::clear();
    EXPECT_EQ(LayoutLoader::loadFromText(flat(9999), "many.csb")->getChildrenCount(), 9999u);
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_EQ(LayoutLoader::loadFromText(flat(10000), "many.csb")->getChildrenCount(), 0u);
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("root.children[9999]: more than 10000 nodes in one file"), std::string::npos)
        << Log::lines()[0];
    stage.frames(1);

    // A file whose read fails part way (a failing card) reads as unreadable, named in the log.
    Log::clear();
    EXPECT_EQ(LayoutLoader::load("/proc/self/mem")->getChildrenCount(), 0u);
    EXPECT_TRUE(Log::contains("Layout \"/proc/self/mem\": cannot read the file"));
    // And a picture of the layout that cannot be read is an empty sprite; the rest still loads.
    Log::clear();
    Node* rest = LayoutLoader::loadFromText(
        R"({"root": {"children": [{"kind": "sprite", "file": "/proc/self/mem", "name": "a"}, {"name": "b"}]}})", "rest.csb");
    ASSERT_EQ(rest->getChildrenCount(), 2u);
    EXPECT_NE(rest->getChildByName("b"), nullptr);
    EXPECT_TRUE(Log::contains("Image: cannot read \"/proc/self/mem\""));

    // Files: missing, and cut short on disk.
    for (const char* file : {"nosuch.csb", "truncated.csb"}) {
        Log::clear();
        Node* node = LayoutLoader::load(file);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        ASSERT_EQ(Log::lines().size(), 1u) << file;
        EXPECT_NE(Log::lines()[0].find(file), std::string::npos);
    }
    // Callers looking for children find none, and the empty node is safe to use.
    Node* empty = LayoutLoader::load("nosuch.csb");
    EXPECT_EQ(empty->getChildByName("ScrollView"), nullptr);
    stage.scene()->addChild(empty);
    stage.frames(2);
}

// The pictures a layout names are listed without building it, to be decoded ahead; the list is
// the build's: every picture the built layout took from the cache, each once, sprite sheets'
// pictures and bones' displays included.
TEST_F(LayoutTest, PictureFilesAreThePicturesTheBuildTakes) {
    const std::string root = test::scratchFolder("layout-pictures");
    FileUtils::setSearchRoot(root);
    std::filesystem::create_directories(root + "/sheets");
    RefPtr<Image> image = Image::create();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    ASSERT_TRUE(image->initWithRawData(4, 4, pixels));
    for (const char* name : {"floor.png", "lamp.jpg", "bone.png", "sheets/tiles.png"})
        ASSERT_TRUE(image->saveToFile(root + "/" + name)) << name;
    auto write = [&root](const std::string& name, const std::string& text) { std::ofstream(root + "/" + name) << text; };
    write("sheets/tiles.json", R"({"picture": "tiles.png", "frames": {"a": [0, 0, 2, 2]}})");
    write("hall.csb", R"({"version": 1, "root": {"name": "hall", "children": [
        {"kind": "sprite", "file": "floor.png"},
        {"name": "deep", "children": [{"children": [{"kind": "sprite", "file": "lamp.jpg"}]}]},
        {"kind": "sprite", "sheet": "sheets/tiles.json", "frame": "a"},
        {"kind": "armature", "bones": [{"name": "b", "display": {"kind": "sprite", "file": "bone.png"}}]},
        {"kind": "sprite", "file": "floor.png"}]}})");
    const std::vector<std::string> listed = LayoutLoader::pictureFiles("hall.csb");
    EXPECT_EQ(listed, (std::vector<std::string>{"floor.png", "lamp.jpg", "sheets/tiles.png", "bone.png"}));
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();

    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    stageLayout("hall.csb");
    ASSERT_TRUE(Log::lines().empty()) << Log::lines().front();
    EXPECT_EQ(cache.size(), listed.size()) << "the build took a picture the list does not name";
    for (const std::string& name : listed) {
        ASSERT_NE(cache.find(name), nullptr) << name;
        EXPECT_FALSE(cache.find(name)->empty()) << name;
    }

    // What cannot be listed: one line naming the file, and none of its pictures; a layout that
    // is whole but would not build, or names a sheet that is not there, still gives the rest.
    struct Case {
        const char* file;
        const char* text;  // null: no such file
        std::vector<std::string> pictures;
        const char* logged;  // null: nothing said while listing
    };
    const Case cases[] = {
        {"absent.csb", nullptr, {}, "file not found"},
        {"cut.csb", R"({"root": {"children": [{"kind": "sprite", "file": "floor.png"}, )", {}, "not valid JSON"},
        {"list.csb", R"([{"file": "floor.png"}])", {}, "needs a \"root\""},
        {"rootless.csb", R"({"version": 1, "children": [{"file": "floor.png"}]})", {}, "needs a \"root\""},
        {"number.csb", R"({"root": 3})", {}, "needs a \"root\""},
        {"odd.csb",
         R"({"root": {"children": [{"kind": "button", "file": "lamp.jpg"}, {"kind": "sprite", "sheet": "gone.json",
             "frame": "a"}, {"kind": "sprite", "file": "bone.png", "size": "big"}, {"kind": "sprite", "file": 7}]}})",
         {"lamp.jpg", "bone.png"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) write(c.file, c.text);
        Log::clear();
        EXPECT_EQ(LayoutLoader::pictureFiles(c.file), c.pictures);
        if (!c.logged) {
            EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
            continue;
        }
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find(std::string("\"") + c.file + "\""), std::string::npos) << Log::lines()[0];
        EXPECT_NE(Log::lines()[0].find(c.logged), std::string::npos) << Log::lines()[0];
    }
}
