// The GPU back-end against the software compositor, one kind of command at a time: each case is
// drawn by both into the same size and compared. Runs on whatever EGL gives (llvmpipe in CI).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "harness/PictureDiff.h"
#include "RenderTestUtil.h"
#include "gpu/EglOffscreen.h"
#include "gpu/GlesRenderer.h"
#include "render/Renderer.h"

using namespace qe;
using qe::test::comparePictures;
using qe::test::makeTexture;

namespace {

constexpr int kW = 96, kH = 80;
const Color4B kClear{20, 40, 60, 255};

// A picture with hard colour steps and soft alpha, so filtering and edges both show.
RefPtr<Texture> picture() {
    return makeTexture(16, 12, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(255 - y * 20), (x + y) % 2 ? 220 : 30,
                       static_cast<uint8_t>(y < 2 ? 128 : 255));
    });
}

AffineTransform turned(float degrees, float scale, Vec2 at) {
    const float r = degrees * 3.14159265f / 180, c = std::cos(r) * scale, s = std::sin(r) * scale;
    return {c, s, -s, c, at.x, at.y};
}

QuadCommand quad(const Texture* texture, Rect source, AffineTransform transform) {
    QuadCommand q;
    q.texture = texture;
    q.source = source;
    q.size = source.size;
    q.transform = transform;
    return q;
}

struct Case {
    const char* name;
    std::function<void(const Texture*, std::vector<QuadCommand>&, std::vector<MeshCommand>&)> build;
    double meanLimit;  // mean channel difference, 0-255
    double shareLimit; // share of pixels more than 16 apart
};

struct GlesTest : ::testing::Test {
    EglOffscreen context;
    GlesRenderer gl;
    void SetUp() override {
        if (!context.create(kW, kH) || !gl.init()) GTEST_SKIP() << "no OpenGL ES 2 context here";
    }
    void TearDown() override { AutoreleasePool::instance().drain(); }
};

TEST_F(GlesTest, EachKindOfCommandMatchesTheSoftwareCompositor) {
    RefPtr<Texture> tex = picture();
    const Rect whole(0, 0, 16, 12);
    const Case cases[] = {
        {"whole-pixel copy",
         [&](const Texture* t, auto& q, auto&) { q.push_back(quad(t, whole, AffineTransform::translation(10, 20))); },
         0.01, 0},
        {"flipped both ways",
         [&](const Texture* t, auto& q, auto&) {
             QuadCommand c = quad(t, whole, AffineTransform::translation(30, 8));
             c.flipX = c.flipY = true;
             q.push_back(c);
         },
         0.01, 0},
        {"atlas sub-rectangle, scaled 3x",
         [&](const Texture* t, auto& q, auto&) {
             QuadCommand c = quad(t, Rect(4, 3, 6, 5), {3, 0, 0, 3, 5, 5});
             c.size = Size(6, 5);
             q.push_back(c);
         },
         0.1, 0},
        {"scaled down by 0.6 at a fraction",
         [&](const Texture* t, auto& q, auto&) { q.push_back(quad(t, whole, {0.6f, 0, 0, 0.6f, 40.3f, 50.7f})); },
         0.1, 0},
        {"turned 30 degrees, scaled 2.5",
         [&](const Texture* t, auto& q, auto&) { q.push_back(quad(t, whole, turned(30, 2.5f, {50, 10}))); },
         0.3, 0.005},
        {"tinted and faded",
         [&](const Texture* t, auto& q, auto&) {
             QuadCommand c = quad(t, whole, {2, 0, 0, 2, 20, 30});
             c.color = {255, 120, 40, 160};
             q.push_back(c);
         },
         0.1, 0},
        {"additive over a fill",
         [&](const Texture* t, auto& q, auto&) {
             QuadCommand fill;
             fill.size = Size(40, 30);
             fill.transform = AffineTransform::translation(30, 30);
             fill.color = {200, 30, 90, 200};
             q.push_back(fill);
             QuadCommand c = quad(t, whole, {1.5f, 0, 0, 1.5f, 36, 36});
             c.additive = true;
             c.color = {255, 255, 255, 180};
             q.push_back(c);
         },
         0.1, 0},
        {"a mesh of two triangles, coloured",
         [&](const Texture* t, auto&, auto& m) {
             MeshCommand mesh;
             mesh.texture = t;
             mesh.vertices = {{{10, 10}, {0, 12}, {255, 255, 255, 255}},
                              {{70, 14}, {16, 12}, {255, 255, 255, 255}},
                              {{64, 70}, {16, 0}, {255, 255, 255, 255}},
                              {{12, 60}, {0, 0}, {180, 255, 120, 220}}};
             mesh.indices = {0, 1, 2, 0, 2, 3};
             m.push_back(mesh);
         },
         1.0, 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QuadCommand> quads;
        std::vector<MeshCommand> meshes;
        c.build(tex.get(), quads, meshes);

        Framebuffer soft(kW, kH);
        soft.clear(kClear);
        for (const auto& q : quads) compositeQuad(soft, q);
        for (const auto& m : meshes) compositeMesh(soft, m);

        gl.beginFrame(kW, kH, kClear);
        for (const auto& q : quads) gl.drawQuad(q);
        for (const auto& m : meshes) gl.drawMesh(m);
        gl.endFrame();
        Framebuffer hard;
        gl.readPixels(hard);

        const auto diff = comparePictures(soft, hard, 16);
        EXPECT_LE(diff.mean, c.meanLimit) << diff;
        EXPECT_LE(diff.overShare, c.shareLimit) << diff;
    }
}

TEST_F(GlesTest, PicturesGoUpOnceAndAgainOnlyWhenChanged) {
    RefPtr<Texture> tex = picture();
    auto frame = [&] {
        gl.beginFrame(kW, kH, kClear);
        for (int i = 0; i < 5; ++i) gl.drawQuad(quad(tex.get(), Rect(0, 0, 16, 12), AffineTransform::translation(i * 10, 0)));
        gl.endFrame();
    };
    frame();
    frame();
    EXPECT_EQ(gl.uploads(), 1u);
    EXPECT_EQ(gl.drawCalls(), 1u) << "five quads of one picture are one draw call";
    tex->markChanged();
    frame();
    EXPECT_EQ(gl.uploads(), 2u);
}

TEST_F(GlesTest, ABlendChangeOrAnotherPictureStartsABatch) {
    RefPtr<Texture> a = picture(), b = picture();
    gl.beginFrame(kW, kH, kClear);
    QuadCommand qa = quad(a.get(), Rect(0, 0, 16, 12), AffineTransform::translation(0, 0));
    QuadCommand qb = quad(b.get(), Rect(0, 0, 16, 12), AffineTransform::translation(20, 0));
    QuadCommand qadd = qa;
    qadd.additive = true;
    for (const QuadCommand& q : {qa, qa, qb, qadd, qadd, qa}) gl.drawQuad(q);
    gl.endFrame();
    EXPECT_EQ(gl.drawCalls(), 4u);
}

}  // namespace
