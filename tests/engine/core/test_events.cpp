// Touch dispatch: front-most first, claims, swallowing, listeners with their node off stage.
#include <gtest/gtest.h>

#include "harness/Stage.h"

using namespace qe;

namespace {

// Writes what each listener heard to one shared log, which makes the order across listeners
// visible. The handlers keep a pointer to the probe, so it must stay in place while touches can
// still arrive.
struct Probe {
    std::vector<std::string> log;
    EventListenerTouchOneByOne* attach(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // name and claim are captured by copy, since both parameters are gone by the time a touch
        // comes. Returning claim is what decides whether the moves and the end follow.
        l->onTouchBegan = [=, this](Touch*, Event*) { log.push_back(name + ":began"); return claim; };
        l->onTouchMoved = [=, this](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { log.push_back(name + ":ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

}  // namespace

TEST(Touch, ClaimAndSwallowOrder) {
    struct Case {
        const char* what;
        bool frontClaims, frontSwallows, backClaims;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"claimed and swallowed by the front", true, true, true, {"front:began", "front:moved", "front:ended"}},
        {"claimed by both without swallowing", true, false, true,
         {"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}},
        {"refused by the front", false, true, true, {"front:began", "back:began", "back:moved", "back:ended"}},
        {"refused by both", false, false, false, {"front:began", "back:began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        Probe probe;
        Node* back = Node::create();
        Node* front = Node::create();
        // front hears first because of z 2 against 1. It is added first, so if only the order of
        // adding counted, back would be on top.
        stage.scene()->addChild(front, 2);
        stage.scene()->addChild(back, 1);
        probe.attach(back, "back", c.backClaims, false);
        probe.attach(front, "front", c.frontClaims, c.frontSwallows);
        stage.down({10, 10});
        stage.move({12, 12});
        stage.up({12, 12});
        // In the third case the front's swallow flag is true but has no effect, because it refused
        // the touch: back still hears everything.
        EXPECT_EQ(probe.log, c.expected);
    }
}

TEST(Touch, GlobalZOutranksTreeOrder) {
    test::Stage stage;
    Probe probe;
    Node* early = Node::create();
    Node* late = Node::create();
    stage.scene()->addChild(early);
    stage.scene()->addChild(late);
    // late is front-most by tree order; the global z of 5 puts early ahead, and its swallowing
    // keeps late out of the log.
    early->setGlobalZOrder(5);
    probe.attach(late, "late", true, true);
    probe.attach(early, "early", true, true);
    stage.tap({1, 1});
    EXPECT_EQ(probe.log, (std::vector<std::string>{"early:began", "early:ended"}));
}

TEST(Touch, ListenersOfNodesOffStageHearNothingAndGoWithCleanup) {
    test::Stage stage;
    Probe probe;
    // The handle keeps the node alive while it has no parent, before staging and again after
    // removal.
    RefPtr<Node> node = Node::create();
    probe.attach(node, "n", true, false);
    stage.tap({1, 1});
    EXPECT_TRUE(probe.log.empty());
    stage.scene()->addChild(node);
    stage.tap({1, 1});
    EXPECT_EQ(probe.log.size(), 2u);
    node->removeFromParent();
    // The handle still owns the node here, so the zero comes from the removal itself and not from
    // the node's destruction.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), 0u);
}

TEST(Touch, LocationsAndStrayEvents) {
    test::Stage stage;
    Node* node = Node::create();
    stage.scene()->addChild(node);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); return true; };
    l->onTouchMoved = [&](Touch* t, Event*) { seen.push_back(t->getDelta()); };
    l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t->getStartLocation()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    stage.move({5, 5});  // a move with no finger down is ignored
    stage.up({5, 5});
    stage.down({10, 20});
    stage.move({13, 24});
    stage.up({13, 24});
    // The stray move and up leave no entry. Then come the position at began, the delta (13 - 10,
    // 24 - 20) = (3, 4), and the start point, which the move hasn't changed.
    EXPECT_EQ(seen, (std::vector<Vec2>{{10, 20}, {3, 4}, {10, 20}}));
}

TEST(Keys, BackKeyReachesKeyboardListeners) {
    test::Stage stage;
    Node* node = Node::create();
    stage.scene()->addChild(node);
    int released = 0;
    auto* l = EventListenerKeyboard::create();
    l->onKeyReleased = [&](KeyCode k, Event*) { released += k == KeyCode::Back; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    stage.back();
    EXPECT_EQ(released, 1);
}
