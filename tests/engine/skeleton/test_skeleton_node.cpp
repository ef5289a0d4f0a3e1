// The node: track queues and their listeners, files that are missing or bad, slot colour and
// node opacity in the meshes, and drawing on the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/Log.h"
#include "fixture.h"
#include "harness/Stage.h"
#include "scene/Scene.h"
#include "skeleton/SkeletonNode.h"

using namespace qe;

namespace {

struct TrackEvent {
    char type;  // 's'tart, 'c'omplete, 'e'nd
    int track;
    float time;
    bool operator==(const TrackEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TrackEvent& e) {
    return out << e.type << e.track << "@" << e.time;
}

class SkeletonNodeTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    // Nothing drains the pool without a director; do it so leak checks see real leaks only.
    void TearDown() override { AutoreleasePool::instance().drain(); }
    SkeletonNode* load() { return SkeletonNode::create("fixture.json", "fixture.atlas", 1); }
    void record(SkeletonNode* node) {
        node->setStartListener([this](int track) { events.push_back({'s', track, now}); });
        node->setCompleteListener([this](int track) { events.push_back({'c', track, now}); });
        node->setEndListener([this](int track) { events.push_back({'e', track, now}); });
    }
    void run(SkeletonNode* node, float until, float step = 0.125f) {
        while (now < until - 1e-6f) {
            now += step;
            node->update(step);
        }
    }
    skeletontest::Fixture fixture;
    std::vector<TrackEvent> events;
    float now = 0;
};

}  // namespace

TEST_F(SkeletonNodeTest, QueuedTracksReportStartCompleteEndInOrder) {
    SkeletonNode* node = load();
    record(node);
    ASSERT_TRUE(node->setAnimation(0, "short", false));        // 0.5 s
    ASSERT_TRUE(node->addAnimation(0, "idle", true, 0));       // after "short", loops 2 s
    ASSERT_TRUE(node->addAnimation(1, "move", false, 0.25f));  // empty track: waits 0.25 s
    EXPECT_FALSE(node->addAnimation(0, "nope", true, 0));
    EXPECT_FALSE(node->setAnimation(-1, "idle", true));
    run(node, 2.5f);
    const std::vector<TrackEvent> expected = {
        {'s', 0, 0},    {'s', 1, 0.25f}, {'c', 0, 0.5f},  {'e', 0, 0.5f},
        {'s', 0, 0.5f}, {'c', 1, 1.25f}, {'e', 1, 1.25f}, {'c', 0, 2.5f},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(node->getCurrentAnimation(0)->name, "idle");
    EXPECT_EQ(node->getCurrentAnimation(1), nullptr);
    // "move" ended on its own: its last frame stays.
    EXPECT_NEAR(node->findBone("arm")->getRotation(), 90, 1e-3);
}

TEST_F(SkeletonNodeTest, SettingAndClearingEndThePlayingEntries) {
    SkeletonNode* node = load();
    record(node);
    node->setAnimation(0, "idle", true);
    node->setAnimation(2, "move", false);
    node->addAnimation(2, "short", false, 5);  // never reached: cleared first
    run(node, 0.5f);
    node->setAnimation(0, "short", true);
    node->clearTracks();
    const std::vector<TrackEvent> expected = {
        {'s', 0, 0}, {'s', 2, 0}, {'e', 0, 0.5f}, {'s', 0, 0.5f}, {'e', 0, 0.5f}, {'e', 2, 0.5f},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(node->getCurrentAnimation(0), nullptr);
    // Bones keyed by the cleared animations return to the setup pose.
    node->update(0);
    EXPECT_NEAR(node->findBone("body")->getWorldX(), 0, 1e-4);
    EXPECT_NEAR(node->findBone("body")->getRotation(), 0, 1e-4);
}

TEST_F(SkeletonNodeTest, ListenersMayQueueTheNextAnimation) {
    // As the game does it: when a one-shot ends, start the idle loop on another track.
    SkeletonNode* node = load();
    std::vector<TrackEvent>& seen = events;
    node->setEndListener([&](int track) {
        seen.push_back({'e', track, now});
        if (track == 1) node->addAnimation(2, "idle", true, 0);
    });
    node->setStartListener([&](int track) { seen.push_back({'s', track, now}); });
    node->setAnimation(1, "short", false);
    run(node, 1);
    const std::vector<TrackEvent> expected = {{'s', 1, 0}, {'e', 1, 0.5f}, {'s', 2, 0.5f}};
    EXPECT_EQ(events, expected);
    EXPECT_NEAR(node->getState()->getTrackTime(2), 0.5f, 1e-5);
}

TEST_F(SkeletonNodeTest, MissingOrBadFilesLogOnceAndFindNothing) {
    std::ofstream(fixture.folder + "bad.json") << "{\"bones\": [";
    std::ofstream(fixture.folder + "nobones.json") << "{\"bones\": {}, \"slots\": []}";
    std::ofstream(fixture.folder + "orphan.json") << "{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}]}";
    std::ofstream(fixture.folder + "bad.atlas") << "size: 1, 2\n";
    const struct {
        const char* json;
        const char* atlas;
    } cases[] = {
        {"missing.json", "fixture.atlas"}, {"bad.json", "fixture.atlas"},     {"nobones.json", "fixture.atlas"},
        {"orphan.json", "fixture.atlas"},  {"fixture.json", "missing.atlas"}, {"fixture.json", "bad.atlas"},
    };
    for (const auto& c : cases) {
        Log::clear();
        SkeletonNode* node = SkeletonNode::create(c.json, c.atlas, 1);
        ASSERT_NE(node, nullptr) << c.json << " " << c.atlas;
        EXPECT_EQ(Log::lines().size(), 1u) << c.json << " " << c.atlas;
        EXPECT_TRUE(Log::contains(c.json));
        EXPECT_FALSE(node->hasSkeleton());
        EXPECT_EQ(node->findSlot("body"), nullptr);
        EXPECT_EQ(node->findBone("root"), nullptr);
        EXPECT_FALSE(node->setSkin("pifu1"));
        EXPECT_EQ(node->findSkin("default"), nullptr);
        EXPECT_EQ(node->getSkinAttachment("pifu1", "hair", "hair"), nullptr);
        EXPECT_FALSE(node->setAttachment("hair", "hair"));
        EXPECT_FALSE(node->setAnimation(0, "idle", true));
        EXPECT_FALSE(node->addAnimation(0, "idle", true));
        node->clearTracks();
        node->setFlippedX(true);
        EXPECT_FALSE(node->isFlippedX());
        node->update(0.1f);
        std::vector<MeshCommand> meshes;
        node->buildMeshes(AffineTransform::identity(), 255, meshes);
        EXPECT_TRUE(meshes.empty());
        EXPECT_TRUE(node->getBoundingBox().size.empty());
    }
}

TEST_F(SkeletonNodeTest, SlotAlphaAndNodeOpacityReachTheVertices) {
    SkeletonNode* node = load();
    auto eyesAlpha = [&](uint8_t opacity) {
        std::vector<MeshCommand> meshes;
        node->buildMeshes(AffineTransform::identity(), opacity, meshes);
        // Draw order: body (4 vertices), arm (4), eyes (4); hair has no attachment.
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.empty() || meshes[0].vertices.size() < 12 ? -1 : int(meshes[0].vertices[8].color.a);
    };
    EXPECT_EQ(eyesAlpha(255), 128);  // the slot's setup colour is ffffff80
    EXPECT_EQ(eyesAlpha(128), 64);
    node->findSlot("eyes")->color.a = 0;
    EXPECT_EQ(eyesAlpha(255), -1);  // an invisible slot is left out
    node->findSlot("eyes")->color.a = 1;
    node->setColor(Color3B(255, 0, 0));
    std::vector<MeshCommand> meshes;
    node->buildMeshes(AffineTransform::identity(), 255, meshes);
    EXPECT_EQ(meshes[0].vertices[0].color, Color4B(255, 0, 0, 255));
}

TEST_F(SkeletonNodeTest, DrawsItsRegionsOnTheStageWhileUpdatingItself) {
    test::Stage stage(Size(200, 300));
    SkeletonNode* node = load();
    node->setPosition(100, 20);
    ASSERT_TRUE(node->setSkin("pifu2"));
    node->setAnimation(0, "idle", true);
    const Color4B background = stage.render().colorAt(100, 110);
    stage.scene()->addChild(node);
    const Framebuffer& frame = stage.render();
    // The body region covers skeleton (-20..20, 70..130), so world (80..120, 90..150).
    EXPECT_EQ(frame.colorAt(100, 110), Color4B(255, 0, 0, 255));
    // The hair of skin pifu2 (a rotated region, blue) covers (-25..25, 150..180).
    EXPECT_EQ(frame.colorAt(100 - 15, 20 + 172), Color4B(0, 0, 255, 255));
    EXPECT_EQ(frame.colorAt(10, 10), background);

    // On the stage the node updates itself every frame.
    stage.advance(1);
    EXPECT_NEAR(node->getState()->getTrackTime(0), 1, 0.02);
    EXPECT_NEAR(node->findBone("body")->getRotation(), 10, 0.2);
}

TEST_F(SkeletonNodeTest, RegionsOfBonesTurnedByWholeQuarterTurnsStayOnTheGrid) {
    // A picture that is not turned must come out as an exact rectangle: the compositor draws
    // such a one as a plain scaled rectangle, and anything off by a float's rounding as a
    // turned one, far dearer, every frame. Turns of 0, 90, 180 ... are as exact as 0.
    SkeletonNode* node = load();
    node->setPosition(1024, 300.5f);
    node->setScale(2.6666667f);
    struct Case { float turn; bool onTheGrid; } cases[] = {
        {0, true}, {90, true}, {180, true}, {-90, true}, {270, true}, {450, true}, {-720, true}, {30, false},
    };
    for (const Case& c : cases) {
        node->findBone("body")->rotation = c.turn;
        node->updateWorldTransform();
        std::vector<MeshCommand> meshes;
        node->buildMeshes(node->getNodeToParentTransform(), 255, meshes);
        ASSERT_FALSE(meshes.empty());
        // The body, then the eyes on the head bone below it: the first quads of the mesh.
        for (size_t quad : {0, 2}) {
            ASSERT_GE(meshes[0].vertices.size(), quad * 4 + 4);
            std::vector<float> xs, ys;
            for (size_t k = quad * 4; k < quad * 4 + 4; ++k) {
                const Vec2& p = meshes[0].vertices[k].position;
                if (std::find(xs.begin(), xs.end(), p.x) == xs.end()) xs.push_back(p.x);
                if (std::find(ys.begin(), ys.end(), p.y) == ys.end()) ys.push_back(p.y);
            }
            EXPECT_EQ(xs.size() == 2 && ys.size() == 2, c.onTheGrid)
                << "turned " << c.turn << ", quad " << quad << ": " << xs.size() << " x and " << ys.size() << " y";
        }
    }
}
