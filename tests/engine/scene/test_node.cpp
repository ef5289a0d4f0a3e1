// Scene graph: child order, space conversions, opacity, stage life, removal with and without clean-up.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "harness/Stage.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace qe;

namespace {

// Exercises scene nodes through their public calls: tree order, transforms, opacity, running
// state, timers and removal. The order, geometry and opacity tests work on bare trees, while those
// about running state, timers or sprites first build a test::Stage, which drives frames. Points
// are compared per axis within eps, because rotation and skew leave small float errors. The pool
// drops its hold on new nodes when a frame runs, so a node that must outlive its parent link or a
// frame is kept by a RefPtr or a retain.
void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// Anchors are fractions of the content size, so a node needs a size before its anchor can shift
// anything. The caller gets a plain pointer and must put it in a RefPtr or under a parent to keep
// it.
Node* sized(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

}  // namespace

TEST(Node, ChildrenKeepLocalZThenInsertionOrder) {
    RefPtr<Node> parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 2);
    parent->addChild(b, 0);
    parent->addChild(c, 2);
    parent->addChild(d, -1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, a, c}));
    // b had z 0 and came before a and c; with z 2 it ties with them and goes after both, even
    // though it was added before c.
    b->setLocalZOrder(2);  // re-ordering counts as a new arrival among equals
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, a, c, b}));
}

TEST(Node, DrawOrderPutsNegativeZChildrenBehindTheParent) {
    RefPtr<Node> root = Node::create();
    Node* back = Node::create();
    Node* front = Node::create();
    // Front is added first on purpose, so that insertion order alone would give the wrong result.
    root->addChild(front, 1);
    root->addChild(back, -1);
    std::vector<Node*> order;
    root->walkInDrawOrder([&](Node* n) { order.push_back(n); });
    EXPECT_EQ(order, (std::vector<Node*>{back, root.get(), front}));
}

TEST(Node, SpaceConversionsGoThroughEveryAncestor) {
    struct Case {
        const char* what;
        Vec2 outerPos, outerAnchor; float outerScale, outerRotation, outerSkewX;
        Vec2 innerPos, innerAnchor; float innerScaleX, innerScaleY, innerRotation;
        Vec2 local, world;
    };
    // The outer node is 100 x 100 and the inner 40 x 20. In the anchors case the outer origin is
    // (100, 100) - (50, 50) = (50, 50) and the inner origin is (-40, -20) within it, so local (40,
    // 20) lands on world (50, 50). In the nested scale case x is 4 * 3 + 10 = 22, then doubled to
    // 44.
    const Case cases[] = {
        {"translation only", {100, 50}, {0, 0}, 1, 0, 0, {10, 20}, {0, 0}, 1, 1, 0, {0, 0}, {110, 70}},
        {"anchors move content, not position", {100, 100}, {0.5f, 0.5f}, 1, 0, 0, {0, 0}, {1, 1}, 1, 1, 0,
         {40, 20}, {100 - 50 + 0 - 40 + 40, 100 - 50 - 20 + 20}},
        {"nested scale", {0, 0}, {0, 0}, 2, 0, 0, {10, 10}, {0, 0}, 3, 0.5f, 0, {4, 4}, {2 * (10 + 12), 2 * (10 + 2)}},
        {"clockwise rotation", {0, 0}, {0, 0}, 1, 90, 0, {0, 0}, {0, 0}, 1, 1, 0, {10, 0}, {0, -10}},
        {"rotation about the anchor", {50, 50}, {0.5f, 0.5f}, 1, 180, 0, {0, 0}, {0, 0}, 1, 1, 0, {0, 0}, {100, 100}},
        {"skew x slants verticals", {0, 0}, {0, 0}, 1, 0, 45, {0, 0}, {0, 0}, 1, 1, 0, {0, 10}, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> outer = sized(100, 100);
        outer->setPosition(c.outerPos);
        outer->setAnchorPoint(c.outerAnchor);
        outer->setScale(c.outerScale);
        outer->setRotation(c.outerRotation);
        outer->setSkewX(c.outerSkewX);
        Node* inner = sized(40, 20);
        inner->setPosition(c.innerPos);
        inner->setAnchorPoint(c.innerAnchor);
        inner->setScale(c.innerScaleX, c.innerScaleY);
        inner->setRotation(c.innerRotation);
        outer->addChild(inner);
        expectNear(inner->convertToWorldSpace(c.local), c.world);
        // The same pair is run backwards, so the inverse must undo position, anchor, scale,
        // rotation and skew in the reverse order.
        expectNear(inner->convertToNodeSpace(c.world), c.local);
    }
}

TEST(Layer, IsPlacedByItsOriginWhateverItsAnchor) {
    // The same settings on a plain node and on a layer: only the node is moved by its anchor.
    struct Case {
        const char* what;
        Vec2 anchor;
        float scale, rotation;
        Vec2 nodeOrigin;  // the plain node's origin in its parent; the layer's stays at (100, 50)
    };
    // The anchor offset is scaled and turned before it is subtracted from the position. In the
    // last row the anchor point (40, 20), turned 90 degrees clockwise, becomes (20, -40), so the
    // origin is (100 - 20, 50 + 40) = (80, 90).
    const Case cases[] = {
        {"no anchor", {0, 0}, 1, 0, {100, 50}},
        {"centre anchor", {0.5f, 0.5f}, 1, 0, {100 - 20, 50 - 10}},
        {"centre anchor, scaled", {0.5f, 0.5f}, 2, 0, {100 - 40, 50 - 20}},
        {"top-right anchor, turned", {1, 1}, 1, 90, {100 - 20, 50 + 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> node = sized(40, 20);
        RefPtr<Layer> layer = Layer::create();
        layer->setContentSize(Size(40, 20));
        for (Node* n : {node.get(), static_cast<Node*>(layer.get())}) {
            n->setPosition(100, 50);
            n->setAnchorPoint(c.anchor);
            n->setScale(c.scale);
            n->setRotation(c.rotation);
        }
        EXPECT_EQ(layer->getAnchorPoint(), c.anchor);  // kept, even if it moves nothing
        expectNear(layer->getNodeToParentTransform().apply(Vec2()), Vec2(100, 50));
        expectNear(node->getNodeToParentTransform().apply(Vec2()), c.nodeOrigin);
        // Scale and rotation still act on the content around the origin.
        expectNear(layer->getNodeToParentTransform().apply(Vec2(10, 0)),
                   c.rotation == 0 ? Vec2(100 + 10 * c.scale, 50) : Vec2(100, 50 - 10 * c.scale));
    }
    // A layer's children go with it: a colour layer inside a centred, anchored layer.
    RefPtr<Layer> outer = Layer::create();
    outer->setAnchorPoint(Vec2(0.5f, 0.5f));
    outer->setPosition(300, 400);
    LayerColor* inner = LayerColor::create(Color4B(0, 0, 0, 255), 10, 10);
    inner->setAnchorPoint(Vec2(1, 1));
    inner->setPosition(5, 5);
    outer->addChild(inner);
    expectNear(inner->convertToWorldSpace(Vec2()), Vec2(305, 405));
    // The AR form measures from the anchor point, which is (10, 10) in this 10 x 10 layer, hence
    // 10 more on both axes than the line above.
    expectNear(inner->convertToWorldSpaceAR(Vec2()), Vec2(315, 415));  // the anchor point itself
}

TEST(Node, BoundingBoxIsTheContentInTheParentsSpace) {
    RefPtr<Node> n = sized(40, 20);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    n->setScale(2);
    // The anchor point (20, 10) doubles to (40, 20), so the box starts at (60, 80) and measures 80
    // x 40.
    EXPECT_EQ(n->getBoundingBox(), Rect(60, 80, 80, 40));
    // The centre anchor keeps the box centred on (100, 100) while a quarter turn swaps its sides:
    // 40 x 80, starting at (80, 60).
    n->setRotation(90);
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.origin.x, 80, 1e-3);
    EXPECT_NEAR(r.origin.y, 60, 1e-3);
    EXPECT_NEAR(r.size.width, 40, 1e-3);
    EXPECT_NEAR(r.size.height, 80, 1e-3);
}

// A subclass that overrides the scale setter sees every way of setting the scale, and so
// does the position setter.
TEST(Node, EveryTransformSetterOverloadReachesTheOverride) {
    struct Watched : Node {
        int scaleCalls = 0;
        int positionCalls = 0;
        void setScale(float sx, float sy) override { ++scaleCalls; Node::setScale(sx, sy); }
        void setPosition(const Vec2& p) override { ++positionCalls; Node::setPosition(p); }
    };
    Watched w;
    // Calls go through a Node reference because the overrides in Watched hide the base overloads
    // of the same name, such as setScale(float).
    Node& n = w;
    n.setScale(2.0f);
    n.setScale(3.0f, 4.0f);
    n.setScaleX(5.0f);
    n.setScaleY(6.0f);
    // One call per setter above. A setter that wrote its field directly would skip the override
    // and lower the count.
    EXPECT_EQ(w.scaleCalls, 4);
    EXPECT_EQ(n.getScaleX(), 5.0f);
    EXPECT_EQ(n.getScaleY(), 6.0f);
    n.setPosition(Vec2(1, 2));
    n.setPosition(3, 4);
    n.setPositionX(5);
    n.setPositionY(6);
    EXPECT_EQ(w.positionCalls, 4);
    EXPECT_EQ(n.getPosition(), Vec2(5, 6));
}

TEST(Node, OpacityIsOwnAndDisplayedMultipliesDownTheTree) {
    RefPtr<Node> a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->setOpacity(128);
    b->setOpacity(255);
    c->setOpacity(128);
    EXPECT_EQ(c->getOpacity(), 128);
    // Integer arithmetic: 128 * 128 / 255 = 64. The 255 on b leaves the product unchanged, and c's
    // own value stays 128.
    EXPECT_EQ(c->getDisplayedOpacity(), 128 * 128 / 255);
}

TEST(Node, EnterAndExitFollowTheStage) {
    test::Stage stage;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    stage.scene()->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    // Removal takes away the scene's hold, so this reference carries the parent over to the second
    // addChild. It is released only after the scene holds the parent again.
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
    stage.scene()->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->release();
}

TEST(Node, TimersPauseOffStageAndCleanupStopsThem) {
    test::Stage stage;
    RefPtr<Node> node = Node::create();
    int ticks = 0;
    // Scheduled before the node has a parent: the timer is registered but stays paused until the
    // node is on the stage.
    node->schedule([&](float) { ++ticks; }, "tick");
    stage.frames(3);
    EXPECT_EQ(ticks, 0);  // not on the stage yet
    stage.scene()->addChild(node);
    stage.frames(3);
    EXPECT_EQ(ticks, 3);
    node->removeFromParentAndCleanup(false);
    stage.frames(3);
    EXPECT_EQ(ticks, 3);
    // Removal without clean-up only pauses the timer, so it goes on from 3 ticks to 5 once the
    // node is back.
    EXPECT_TRUE(node->isScheduled("tick"));
    stage.scene()->addChild(node);
    stage.frames(2);
    EXPECT_EQ(ticks, 5);
    node->removeFromParent();  // with clean-up
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST(Node, IntervalsRepeatsDelaysAndOnce) {
    test::Stage stage;
    Node* node = Node::create();
    stage.scene()->addChild(node);
    std::vector<uint64_t> at;
    // The added 1 makes the first frame run after start read as start + 1.
    auto frame = [] { return Director::getInstance()->getTotalFrames() + 1; };
    // The arguments after the callback are interval, repeat count and delay; 2 repeats follow the
    // first firing, which makes three.
    node->schedule([&](float) { at.push_back(frame()); }, 0.1f, 2, 0.05f, "repeat");
    std::vector<uint64_t> once;
    node->scheduleOnce([&](float) { once.push_back(frame()); }, 0.3f, "once");
    uint64_t start = Director::getInstance()->getTotalFrames();
    stage.advance(1);
    // delay 0.05 + interval 0.1 = 9 frames, then every 6 frames, three firings in all
    EXPECT_EQ(at, (std::vector<uint64_t>{start + 9, start + 15, start + 21}));
    // 0.3 s at 60 frames a second is 18 frames.
    EXPECT_EQ(once, (std::vector<uint64_t>{start + 18}));
    EXPECT_FALSE(node->isScheduled("repeat"));
}

TEST(Node, UnscheduleFromInsideItsOwnCallback) {
    test::Stage stage;
    Node* node = Node::create();
    stage.scene()->addChild(node);
    int calls = 0;
    node->schedule([&](float) {
        ++calls;
        // Drops the timer while its own callback is still running; the two frames that follow must
        // not call it again.
        node->unschedule("self");
    }, "self");
    stage.frames(3);
    EXPECT_EQ(calls, 1);
}

TEST(Sprite, MissingPictureGivesAnEmptySpriteNotNull) {
    test::Stage stage;
    Sprite* s = Sprite::create("no/such/picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_TRUE(Log::contains("no/such/picture.png"));
}

TEST(Node, AChildLeavingTheStageMayRemoveItsSibling) {
    // A child whose exit removes the next child: the walk must not touch the removed one.
    struct Remover : Node {
        // Does not own the sibling; the parent's child list is what keeps it alive.
        Node* sibling = nullptr;
        void onExit() override {
            Node::onExit();
            if (sibling) sibling->removeFromParent();
        }
    };
    test::Stage stage;
    Node* parent = Node::create();
    stage.scene()->addChild(parent);
    auto* remover = createObject<Remover>();
    // The remover has to come before its sibling, so that the sibling is still ahead in the exit
    // walk when it is removed.
    parent->addChild(remover);
    Node* doomed = Node::create();
    parent->addChild(doomed);
    remover->sibling = doomed;
    // Leaving the scene gives up the scene's hold, and the parent is still read afterwards.
    RefPtr<Node> keep(parent);
    stage.frames(1);  // the pool lets go: the parent alone holds its children now
    parent->removeFromParent();
    // Only the remover is left: the parent's own removal keeps its children attached, and the
    // sibling was taken out during the walk.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_FALSE(remover->isRunning());
}
