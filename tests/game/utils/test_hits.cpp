// GameOther's scale factors and hit tests, at a 3:4 and a 9:16 window.
#include <gtest/gtest.h>

#include "harness/Stage.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Each TEST_P below runs once per window size listed at INSTANTIATE_TEST_SUITE_P. The hit tests
// use the same world coordinates in all of them, so a result that shifted with the window would
// fail.
class Hits : public ::testing::TestWithParam<Size> {
protected:
    // The stage takes its size from the test parameter and must exist before box() is called,
    // because a box without a parent goes into its scene.
    void SetUp() override { stage = std::make_unique<test::Stage>(GetParam()); }
    // A 100 x 80 node with its lower-left corner at world (200, 300), under a visible parent.
    Node* box(Node* parent = nullptr) {
        // The position equals the world corner only while the parents stay unmoved and unscaled,
        // as they do in these tests.
        Node* n = Node::create();
        n->setContentSize(Size(100, 80));
        n->setPosition(200, 300);
        (parent ? parent : stage->scene())->addChild(n);
        return n;
    }
    std::unique_ptr<test::Stage> stage;
};

Texture* picture(int w, int h, uint8_t alpha) {
    RefPtr<Image> image = Image::create();
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
    // Pixels are four bytes with alpha last, so starting at 3 and stepping by 4 changes alpha
    // alone and leaves the colour white.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
    image->initWithRawData(w, h, std::move(px));
    return Texture::create(image);
}

}  // namespace

TEST_P(Hits, ScaleFactorsFollowTheWindow) {
    // Width / 768 and height / 1024, the larger and the smaller of them, per window.
    struct Scales {
        Size window;
        float width, height, big, small;
    };
    // For 1080 x 1920 the factors are 1080 / 768 = 1.40625 and 1920 / 1024 = 1.875, so height is
    // the larger. At 2048 x 1536 the width is, which catches code that takes one side for granted.
    const Scales table[] = {
        {Size(768, 1024), 1, 1, 1, 1},
        {Size(1080, 1920), 1.40625f, 1.875f, 1.875f, 1.40625f},
        {Size(2048, 1536), 2.6666667f, 1.5f, 2.6666667f, 1.5f},
    };
    const Scales* s = nullptr;
    for (const Scales& row : table)
        if (row.window == GetParam()) s = &row;
    // A window added to the instantiation without a row here stops at this check instead of
    // reading through a null pointer.
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(GameOther::getWindwoWidthScale(), s->width);
    EXPECT_FLOAT_EQ(GameOther::getWindwoHeightScale(), s->height);
    EXPECT_FLOAT_EQ(GameOther::getWindowBigScale(), s->big);
    EXPECT_FLOAT_EQ(GameOther::getWindowSmallScale(), s->small);
}

// The last three columns are the answers without a flag, with true and with false. Without a flag,
// engine grey is refused as well as hidden or transparent nodes; true lets the grey through; false
// leaves only the rectangle, edges included. Visibility is looked up one parent high, so a hidden
// grandparent changes nothing.
TEST_P(Hits, PlainClickTestEdgesAndGates) {
    struct Case {
        const char* what;
        Vec2 point;
        Color3B color;
        bool visible, parentVisible, grandVisible;
        uint8_t opacity;
        bool plain, checked, unchecked;
    };
    const Color3B white = Color3B::white(), gray = Color3B::gray(), grayEx{80, 80, 80};
    const Case cases[] = {
        {"inside", {250, 340}, white, true, true, true, 255, true, true, true},
        {"top right edge", {300, 380}, white, true, true, true, 255, true, true, true},
        {"bottom left edge", {200, 300}, white, true, true, true, 255, true, true, true},
        {"just outside", {300.5f, 340}, white, true, true, true, 255, false, false, false},
        {"engine grey", {250, 340}, gray, true, true, true, 255, false, true, true},
        {"disabled grey", {250, 340}, grayEx, true, true, true, 255, true, true, true},
        {"hidden", {250, 340}, white, false, true, true, 255, false, false, true},
        {"hidden parent", {250, 340}, white, true, false, true, 255, false, false, true},
        {"hidden grandparent", {250, 340}, white, true, true, false, 255, true, true, true},
        {"transparent", {250, 340}, white, true, true, true, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* grand = Node::create();
        Node* parent = Node::create();
        stage->scene()->addChild(grand);
        grand->addChild(parent);
        Node* n = box(parent);
        n->setColor(c.color);
        n->setVisible(c.visible);
        n->setOpacity(c.opacity);
        parent->setVisible(c.parentVisible);
        grand->setVisible(c.grandVisible);
        EXPECT_EQ(GameOther::getIsClickNode(n, c.point), c.plain);
        EXPECT_EQ(GameOther::getIsClickNode(n, c.point, true), c.checked);
        EXPECT_EQ(GameOther::getIsClickNode(n, c.point, false), c.unchecked);
        EXPECT_EQ(GameOther::getIsClickNodeUp(n, c.point, true), c.checked);
        // Removing the top node takes the whole branch with it, so boxes from earlier rows do not
        // pile up in the scene.
        grand->removeFromParent();
    }
    EXPECT_FALSE(GameOther::getIsClickNode(nullptr, Vec2(), false));
}

TEST_P(Hits, TouchSquaresReachOneFurtherRightAndUpForOddSizes) {
    struct Case {
        const char* what;
        Vec2 point;
        int size;
        bool hit;
    };
    // The node spans x 200..300, y 300..380. A 25 square reaches 12 left/down and 13 right/up.
    const Case cases[] = {
        {"13 left of the left edge", {187, 340}, 25, true},
        {"13.5 left", {186.5f, 340}, 25, false},
        {"12 right of the right edge", {312, 340}, 25, true},
        {"12.5 right", {312.5f, 340}, 25, false},
        {"13 below", {250, 287}, 25, true},
        {"12.5 above", {250, 392.5f}, 25, false},
        {"even size 24: 12 each side", {312, 340}, 24, true},
        {"even size 24: 12.5 left", {187.5f, 340}, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = box();
        // Size 25 splits into 12 and 13: from x 187 the square reaches 200 and touches the left
        // edge, from 186.5 only 199.5. On the other side 312 - 12 = 300 touches and 312.5 - 12 =
        // 300.5 does not. Size 24 reaches 12 both ways, so 187.5 ends at 199.5 and misses.
        EXPECT_EQ(GameOther::getIsClickRectNode(n, c.point, c.size, false), c.hit);
        n->removeFromParent();
    }
}

TEST_P(Hits, RectNodeVariants) {
    Node* n = box();
    n->setVisible(false);
    EXPECT_FALSE(GameOther::getIsClickRectNode(n, {250, 340}, 10, false));
    EXPECT_TRUE(GameOther::getIsClickRectNode(n, {250, 340}, 10, true));  // skip flag: only not null
    n->setVisible(true);
    // the 5 x 5 corner square at the local origin
    EXPECT_TRUE(GameOther::getIsClickRectNodeSizeScale(n, {207, 307}, 4, false));
    // The size 4 square reaches 2 to the left: 207 - 2 is local x 5, on the corner square's edge,
    // while 208.5 - 2 is 6.5, past it.
    EXPECT_FALSE(GameOther::getIsClickRectNodeSizeScale(n, {208.5f, 307}, 4, false));
    // the quarter rectangle (25, 20)-(50, 40) in local space
    EXPECT_TRUE(GameOther::getIsClickRectNodeScale(n, {237, 330}, 2, false));
    // In world terms the quarter rectangle is x 225..250, y 320..340. The point (260, 330) misses
    // it although it is well inside the node itself.
    EXPECT_FALSE(GameOther::getIsClickRectNodeScale(n, {260, 330}, 2, false));
}

TEST_P(Hits, AnchorSquareHangsRightAndDown) {
    Node* n = box();
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centring the anchor and moving to (250, 340) leaves the node on the same 200..300 by
    // 300..380 area. The square covers x 250..280 and y 310..340, so the two misses below lie
    // inside the node but left of or above its anchor.
    n->setPosition(250, 340);  // anchor at local (50, 40)
    EXPECT_TRUE(GameOther::getIsClickRectVec2(n, {250 + 30, 340 - 30}, 30));
    EXPECT_FALSE(GameOther::getIsClickRectVec2(n, {250 - 1, 340 - 10}, 30));
    EXPECT_FALSE(GameOther::getIsClickRectVec2(n, {250 + 10, 340 + 1}, 30));
}

TEST_P(Hits, ChildTestSkipsNoclickButGoesOn) {
    Node* parent = Node::create();
    stage->scene()->addChild(parent);
    Node* blocker = box(parent);
    blocker->setName("noclick");
    EXPECT_FALSE(GameOther::getIsChildClickNode(parent, {250, 340}));
    // The second box lies exactly over the skipped one, so a hit proves that the search carries on
    // past "noclick" instead of ending there.
    box(parent)->setName("real");
    EXPECT_TRUE(GameOther::getIsChildClickNode(parent, {250, 340}));
    // The child is still opaque; the parent's opacity alone turns the answer to false.
    parent->setOpacity(0);
    EXPECT_FALSE(GameOther::getIsChildClickNode(parent, {250, 340}));
}

TEST_P(Hits, DragBoxIsCentredOnThePositionWhateverTheAnchor) {
    Node* target = box();
    Node* moving = Node::create();
    moving->setContentSize(Size(20, 20));
    moving->setAnchorPoint(Vec2(0, 0));
    stage->scene()->addChild(moving);
    moving->setPosition(190, 340);  // box 180..200: touches the target's left edge
    EXPECT_TRUE(GameOther::getIsClickNodes(moving, target, true));
    // This is the telling case: the centred box ends at 189.5 + 10 = 199.5 and misses, whereas a
    // box hung from the (0, 0) anchor would span 189.5..209.5 and overlap.
    moving->setPosition(189.5f, 340);
    EXPECT_FALSE(GameOther::getIsClickNodes(moving, target, true));
    moving->setVisible(false);
    // The node now sits in the middle of the target, so only its visibility can cause the miss;
    // with false as the flag that is ignored.
    moving->setPosition(250, 340);
    EXPECT_FALSE(GameOther::getIsClickNodes(moving, target, true));
    EXPECT_TRUE(GameOther::getIsClickNodes(moving, target, false));
}

TEST_P(Hits, PixelExactTapReadsAlpha) {
    struct Case { uint8_t alpha; bool hit; };
    // Alpha 1 counts as a hit, so the limit is anything above zero, not some middle value.
    for (Case c : {Case{0, false}, Case{1, true}, Case{255, true}}) {
        SCOPED_TRACE(int(c.alpha));
        Sprite* s = Sprite::createWithTexture(picture(40, 30, c.alpha));
        s->setAnchorPoint(Vec2());
        s->setPosition(100, 100);
        stage->scene()->addChild(s);
        // One target serves both taps, which is why it has to be clear again after the first: a
        // leftover opaque pixel could answer for the next tap.
        RefPtr<RenderTexture> rt = RenderTexture::create(40, 30);
        EXPECT_EQ(GameOther::getIsClickNodeByColor(s, {110, 110}, rt), c.hit);
        EXPECT_EQ(rt->getFramebuffer().colorAt(10, 10).a, 0);  // left cleared
        EXPECT_FALSE(GameOther::getIsClickNodeByColor(s, {150, 110}, rt));  // outside the sprite
        s->removeFromParent();
    }
}

TEST_P(Hits, PixelExactTapFindsTheRightPixel) {
    // 40 x 30, rows top first: only the top-left quarter is opaque, so a flipped row or column
    // order reads a clear pixel where the finger is on an opaque one, and the other way round.
    RefPtr<Image> image = Image::create();
    std::vector<uint8_t> px(40 * 30 * 4, 255);
    // The index row * 40 + col times 4 finds the pixel and + 3 its alpha, so all but rows 0..14 of
    // columns 0..19 turn clear.
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 40; ++col)
            if (row >= 15 || col >= 20) px[static_cast<size_t>(row * 40 + col) * 4 + 3] = 0;
    image->initWithRawData(40, 30, std::move(px));
    Sprite* s = Sprite::createWithTexture(Texture::create(image));
    s->setAnchorPoint(Vec2());
    s->setPosition(100, 100);
    stage->scene()->addChild(s);
    RefPtr<RenderTexture> rt = RenderTexture::create(40, 30);
    struct Case { const char* where; Vec2 at; bool hit; };
    // World y runs up while rows run down: at y 115.5 the finger is 14.5 below the top edge, in
    // row 14, the last opaque one; at 114.5 it is in row 15. Likewise x 119.5 falls in column 19.
    const Case cases[] = {
        {"top left", {105, 125}, true},     {"bottom left", {105, 105}, false},
        {"top right", {135, 125}, false},   {"bottom right", {135, 105}, false},
        {"last opaque row", {119.5f, 115.5f}, true}, {"first clear row", {110, 114.5f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(GameOther::getIsClickNodeByColor(s, c.at, rt), c.hit) << c.where;
}

TEST_P(Hits, TintsAndSearch) {
    Node* n = box();
    GameOther::setGray(n);
    EXPECT_TRUE(GameOther::isGray(n));
    // The engine's own grey is a different shade from the one setGray applies, and isGray must
    // tell them apart.
    n->setColor(Color3B::gray());
    EXPECT_FALSE(GameOther::isGray(n));
    GameOther::setWhite(n);
    EXPECT_EQ(n->getColor(), Color3B::white());

    // Nodes b and c share a tag and a name, and b lies one level deeper under a. A search level by
    // level would return c.
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    b->setName("x");
    c->setName("x");
    stage->scene()->addChild(a);
    a->addChild(b);
    stage->scene()->addChild(c);
    EXPECT_EQ(GameOther::seekNodeByTag(stage->scene(), 2), b);  // depth first, pre-order
    EXPECT_EQ(GameOther::seekNodeByName(stage->scene(), "x"), b);
    EXPECT_EQ(GameOther::seekNodeByTag(nullptr, 2), nullptr);
    EXPECT_EQ(GameOther::seekNodeByName(a, "nothing"), nullptr);

    a->setScale(2, 3);
    b->setScale(0.5f, 2);
    // Scales multiply up the parents: 0.5 * 2 = 1 across and 2 * 3 = 6 up.
    Vec2 s = GameOther::getNodeToParentScale(b);
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.y, 6);
}

// The suffix reads like 768x1024. The casts to int matter because a decimal point is not allowed
// in a test name. A new size also needs a row in the scale table.
INSTANTIATE_TEST_SUITE_P(Windows, Hits, ::testing::Values(Size(768, 1024), Size(1080, 1920), Size(2048, 1536)),
                         [](const auto& info) { return std::to_string(int(info.param.width)) + "x" +
                                                       std::to_string(int(info.param.height)); });

TEST(GameOtherText, StrNumberAndPlatformNames) {
    struct Case { const char* text; const char* prefix; int value; };
    // Reading starts after as many characters as the prefix has and stops at the first one that is
    // no digit, so "lipstick12_x" gives 12. A minus sign is kept. No number there, or a prefix
    // longer than the text, gives 0.
    const Case cases[] = {
        {"yanxian_brush3", "yanxian_brush", 3}, {"lipstick12_x", "lipstick", 12},
        {"abc", "abcdef", 0}, {"abc", "abc", 0}, {"brushX", "brush", 0}, {"xx-4", "xx", -4},
        {"zz7", "ab", 7},  // the prefix is not compared, only its length counts
    };
    for (const Case& c : cases) EXPECT_EQ(GameOther::getStrNumber(c.text, c.prefix), c.value) << c.text;
    EXPECT_EQ(GameOther::getPlatformPlist("bigstar"), "bigstar_android.plist");
}
