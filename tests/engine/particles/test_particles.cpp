// Particle systems: reading emitter files, emission and motion on the stage, stopping with
// fade-out, removal when finished, mirroring by a negative scale, and broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "scene/ParticleSystem.h"

using namespace qe;

namespace {

// Each test drives real particle systems on a simulated clock and checks them against hand-worked
// numbers for count, position, size and fading. The fixture points file lookup at the particle
// data and clears the log. Tests then create an emitter, put it in the stage's scene, advance time
// and read the live particles back. Time moves only through the stage, so a system has to be in
// the scene before it is advanced. The last test also feeds bad XML straight to the description
// parser, with no stage involved.
class ParticleTest : public ::testing::Test {
protected:
    // The fatal check comes before data is used, because building a std::string from a null
    // pointer is undefined. Clearing the log lets a test count lines exactly.
    void SetUp() override {
        const char* data = std::getenv("QE_TEST_DATA");
        ASSERT_NE(data, nullptr);
        FileUtils::setSearchRoot(std::string(data) + "/particles");
        Log::clear();
    }
    // Returns a bare pointer. A test that reads the system after it may have left the scene must
    // hold a RefPtr of its own.
    ParticleSystem* onStage(const std::string& file, Vec2 position) {
        ParticleSystem* system = ParticleSystem::create(file);
        system->setPosition(position);
        stage.scene()->addChild(system);
        return system;
    }
    // Gives 0 when no particle is alive, which avoids dividing by zero.
    static float meanAlpha(const ParticleSystem* system) {
        float sum = 0;
        for (const auto& p : system->getParticles()) sum += p.color.a;
        return system->getParticles().empty() ? 0 : sum / system->getParticles().size();
    }
    test::Stage stage;
};

}  // namespace

TEST_F(ParticleTest, ReadsTheEmitterDescription) {
    ParticleSystem* fountain = ParticleSystem::create("fountain.plist");
    const ParticleDescription& d = fountain->getDescription();
    EXPECT_EQ(d.mode, ParticleDescription::Mode::Gravity);
    EXPECT_EQ(d.maxParticles, 50);
    EXPECT_FLOAT_EQ(d.emissionRate, 50);  // no rate in the file: max particles / life
    // A duration of -1 sets no end: the motion test below still finds this emitter full after 3.5
    // s.
    EXPECT_FLOAT_EQ(d.duration, -1);
    EXPECT_FLOAT_EQ(d.speed, 100);
    EXPECT_FLOAT_EQ(d.positionVar.y, 4);
    EXPECT_FLOAT_EQ(d.startSize, 10);
    EXPECT_FLOAT_EQ(d.startSizeVar, 2);
    EXPECT_FLOAT_EQ(d.endColor.g, 0.5f);
    EXPECT_TRUE(d.additive);
    ASSERT_NE(fountain->getTexture(), nullptr);
    EXPECT_EQ(fountain->getTexture()->getPixelsWide(), 8);
    EXPECT_TRUE(fountain->isActive());
    // Checked before burst.plist is loaded, so the single line counted below can only come from
    // that file.
    EXPECT_TRUE(Log::lines().empty());

    ParticleSystem* burst = ParticleSystem::create("burst.plist");
    EXPECT_FLOAT_EQ(burst->getDescription().emissionRate, 100);
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.2f);
    EXPECT_FALSE(burst->isAdditive());
    // The embedded copy is not decoded; the named picture is used instead.
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("burst.plist\": embedded texture ignored"), std::string::npos);
    EXPECT_NE(burst->getTexture(), nullptr);

    EXPECT_EQ(ParticleSystem::create("ring.plist")->getDescription().mode, ParticleDescription::Mode::Radius);

    // A blend factor no renderer knows is read as "not additive", whatever its sign.
    ParticleDescription odd;
    std::string error;
    // One key is enough for a successful parse, so the other settings may be absent from a file.
    ASSERT_TRUE(ParticleDescription::parse(
        "<plist><dict><key>blendFuncDestination</key><integer>-1</integer></dict></plist>", odd, error));
    EXPECT_FALSE(odd.additive);
}

TEST_F(ParticleTest, EmitsAndMovesWhileOnStageOnly) {
    ParticleSystem* offStage = ParticleSystem::create("fountain.plist");
    // No scene holds this system, so the RefPtr keeps it alive while frames run.
    RefPtr<ParticleSystem> keep = offStage;
    ParticleSystem* fountain = onStage("fountain.plist", Vec2(100, 500));
    stage.advance(0.5);
    EXPECT_EQ(offStage->getParticleCount(), 0u);
    // At 50 a second, half a second gives about 25; the bounds leave 5 either way.
    EXPECT_GE(fountain->getParticleCount(), 20u);
    EXPECT_LE(fountain->getParticleCount(), 30u);

    // Speed 100 to the right from the emitter, spread 4 up and down, sizes 10 +- 2 kept for life.
    for (const auto& p : fountain->getParticles()) {
        Vec2 at = fountain->particlePositionInParent(p);
        // timeToLive counts down from a life of 1 s. With 0.75 left the age is 0.25, so x should
        // be 100 + 25 = 125.
        float age = 1 - p.timeToLive;
        EXPECT_NEAR(at.x, 100 + 100 * age, 0.5f);
        // The extra 0.001 over the spread of 4 allows for float rounding.
        EXPECT_NEAR(at.y, 500, 4.001f);
        EXPECT_GE(p.size, 8);
        EXPECT_LE(p.size, 12);
    }
    // A full system holds at most its maximum.
    stage.advance(3);
    EXPECT_LE(fountain->getParticleCount(), 50u);
    // Births at 50 a second balance deaths after 1 s, so the count settles near 50. The lower
    // bound allows for places not yet refilled.
    EXPECT_GE(fountain->getParticleCount(), 45u);
}

TEST_F(ParticleTest, StoppedSystemEmitsNoMoreAndItsParticlesFadeOut) {
    ParticleSystem* fountain = onStage("fountain.plist", Vec2(100, 500));
    stage.advance(0.5);
    fountain->stopSystem();
    EXPECT_FALSE(fountain->isActive());
    // Count and alpha are taken at the moment of stopping, as the baseline for the checks after
    // more time has passed.
    size_t live = fountain->getParticleCount();
    float alpha = meanAlpha(fountain);
    ASSERT_GT(live, 0u);

    // The oldest were half a second into their one-second lives.
    stage.advance(0.7);
    // At the stop, ages run from 0 to 0.5 s. After 0.7 s more, those that were older than 0.3 s
    // are gone and the youngest still have about 0.3 s left, so the count falls without reaching
    // zero.
    EXPECT_LT(fountain->getParticleCount(), live);
    EXPECT_GT(fountain->getParticleCount(), 0u);
    EXPECT_LT(meanAlpha(fountain), alpha);
    // This makes 1.2 s since the stop, longer than any particle's 1 s life.
    stage.advance(0.5);
    EXPECT_EQ(fountain->getParticleCount(), 0u);
    EXPECT_EQ(fountain->getParent(), stage.scene());  // not asked to remove itself

    // A reset starts it again from the beginning.
    fountain->resetSystem();
    EXPECT_TRUE(fountain->isActive());
    stage.advance(0.2);
    EXPECT_GT(fountain->getParticleCount(), 0u);
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfAfterItsLastParticle) {
    // Removal makes the scene let go of the system, and the checks below still read it, so the
    // test holds its own reference.
    RefPtr<ParticleSystem> burst = onStage("burst.plist", Vec2(300, 300));
    burst->setAutoRemoveOnFinish(true);
    stage.advance(0.3);  // past the 0.2 s duration
    EXPECT_FALSE(burst->isActive());
    EXPECT_GT(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getParent(), stage.scene());
    // The last particles are born near 0.2 s and die near 0.7 s; the clock now reaches 0.9 s.
    stage.advance(0.6);  // the last particles' half second of life
    EXPECT_EQ(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getParent(), nullptr);
    stage.frames(2);
}

TEST_F(ParticleTest, NegativeScaleXMirrorsTheEmission) {
    auto run = [&](float scaleX) {
        // The same seed before each run gives both the same random draws, so particle i of one run
        // pairs with particle i of the other.
        Random::seed(7);
        ParticleSystem* fountain = onStage("fountain.plist", Vec2(200, 500));
        fountain->setScaleX(scaleX);
        stage.advance(0.5);
        std::vector<Vec2> at;
        for (const auto& p : fountain->getParticles()) at.push_back(fountain->particlePositionInParent(p));
        // Must be drawn before the system is removed. The sampled points lie 30 either side of the
        // emitter at x 200, which a particle reaches at an age of 0.3 s.
        const Framebuffer& frame = stage.render();
        // The window is cleared to opaque black; the white particles light the red channel.
        bool left = frame.colorAt(170, 500).r > 0, right = frame.colorAt(230, 500).r > 0;
        // Otherwise the first run's stream would still show on the right in the second run's
        // picture.
        fountain->removeFromParent();
        return std::tuple(at, left, right);
    };
    auto [plain, plainLeft, plainRight] = run(1);
    auto [mirrored, mirroredLeft, mirroredRight] = run(-1);
    // Fatal, because the loop indexes both lists with one counter; an empty list would let the
    // loop pass without checking anything.
    ASSERT_EQ(plain.size(), mirrored.size());
    ASSERT_FALSE(plain.empty());
    for (size_t i = 0; i < plain.size(); ++i) {
        // Reflection about the emitter's x of 200: a particle at 230 must appear at 170.
        EXPECT_NEAR(mirrored[i].x - 200, -(plain[i].x - 200), 1e-3);
        EXPECT_NEAR(mirrored[i].y, plain[i].y, 1e-3);
    }
    // What is drawn follows: the stream goes right, mirrored it goes left.
    EXPECT_TRUE(plainRight);
    EXPECT_FALSE(plainLeft);
    EXPECT_TRUE(mirroredLeft);
    EXPECT_FALSE(mirroredRight);
}

TEST_F(ParticleTest, FreeParticlesStayBehindAMovingEmitterGroupedOnesFollow) {
    for (auto type : {ParticleSystem::PositionType::Free, ParticleSystem::PositionType::Grouped}) {
        ParticleSystem* fountain = onStage("fountain.plist", Vec2(100, 500));
        fountain->setPositionType(type);
        stage.advance(0.2);
        // A reference into the live particles. It is used only until the next advance, which may
        // add or drop particles.
        const auto& first = fountain->getParticles().front();
        Vec2 before = fountain->particlePositionInParent(first);
        fountain->setPosition(Vec2(100, 300));
        Vec2 after = fountain->particlePositionInParent(first);
        // No time passes between the two readings, so any change comes from moving the emitter
        // from 500 to 300. A grouped particle drops by the same 200 and a free one keeps its
        // place.
        EXPECT_FLOAT_EQ(after.y, type == ParticleSystem::PositionType::Free ? before.y : before.y - 200);
        fountain->removeFromParent();
    }
}

TEST_F(ParticleTest, RadiusModeCirclesInwardsOverTheLife) {
    ParticleSystem* ring = onStage("ring.plist", Vec2(400, 400));
    stage.advance(0.8);
    ASSERT_GT(ring->getParticleCount(), 0u);
    for (const auto& p : ring->getParticles()) {
        // Radius 100 shrinking to 0 over 2 s of life.
        float distance = ring->particlePositionInParent(p).distance(Vec2(400, 400));
        // The oldest particles have 1.2 s left here, which puts them at 100 * 1.2 / 2 = 60 from
        // the centre.
        EXPECT_NEAR(distance, 100 * p.timeToLive / 2, 0.01f);
    }
}

TEST_F(ParticleTest, BrokenFilesLogOnceAndEmitNothing) {
    struct Case { const char* file; const char* logged; };
    for (Case c : {Case{"nosuch.plist", "file not found"}, Case{"broken.plist", "not well-formed XML"}}) {
        Log::clear();
        ParticleSystem* system = onStage(c.file, Vec2(100, 100));
        // Fatal, since the next check reads the first line. A file that can't be loaded still
        // yields a system that can be placed, reset and drawn.
        ASSERT_EQ(Log::lines().size(), 1u) << c.file;
        EXPECT_NE(Log::lines()[0].find(std::string("\"") + c.file + "\": " + c.logged), std::string::npos)
            << Log::lines()[0];
        // Resetting restarts a good emitter, but one without a usable description must stay
        // inactive.
        system->resetSystem();
        stage.advance(0.5);
        EXPECT_EQ(system->getParticleCount(), 0u);
        EXPECT_FALSE(system->isActive());
        stage.render();
    }

    struct TextCase { const char* xml; const char* error; };
    // 1e400 is written like a number but exceeds the largest double, about 1.8e308, so it is
    // refused along with plain words.
    const TextCase texts[] = {
        {"<plist><array/></plist>", "no <plist><dict>"},
        {"<plist><dict><key>speed</key></dict></plist>", "key \"speed\" has no value"},
        {"<plist><dict><key>speed</key><string>fast</string></dict></plist>", "\"speed\" is not a number"},
        {"<plist><dict><key>angle</key><real>1e400</real></dict></plist>", "\"angle\" is not a number"},
        {"<plist><dict><key>maxParticles</key><real>-3</real></dict></plist>", "\"maxParticles\" is negative"},
        {"<plist><dict><key>textureFileName</key><real>2</real></dict></plist>", "is not a string"},
    };
    for (const TextCase& t : texts) {
        // Fresh for each case, so a message left from an earlier one can't satisfy the search.
        ParticleDescription d;
        std::string error;
        EXPECT_FALSE(ParticleDescription::parse(t.xml, d, error)) << t.xml;
        EXPECT_NE(error.find(t.error), std::string::npos) << error;
    }
}
