// Compositing commands straight into a framebuffer: texel placement, flips, sub-rectangles,
// filtering, tint and opacity, solid fills, clipping, additive blending and meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestUtil.h"
#include "render/Renderer.h"

using namespace qe;
using qe::test::makeTexture;
using qe::test::near;
using qe::test::solidTexture;
using qe::test::texelColor;

namespace {

// Builds quad and mesh commands by hand, composites them into a small framebuffer and compares
// pixels with values worked out in advance. World y grows upward while texture rows count from the
// top, so the expected row for a world offset usually runs backwards, as in 1 - j. The fixture
// clears to opaque black before each test, and a test that draws several independent cases clears
// again between them. Exact comparison is used where texels should be copied unchanged, a small
// tolerance where blending rounds. The last test needs no fixture and sweeps scales and turns over
// quads and meshes.
const Color4B kBlack{0, 0, 0, 255};

struct CompositeTest : ::testing::Test {
    Framebuffer fb{32, 32};
    void SetUp() override { fb.clear(kBlack); }
    // No director runs here, so the pool is drained by hand.
    void TearDown() override { AutoreleasePool::instance().drain(); }

    // Size is taken from the source, so one texel covers one pixel and whole positions can be
    // compared exactly; tests that stretch set size afterwards. Colour, flips and blending keep
    // their defaults, which show the texture untinted.
    static QuadCommand quad(const Texture* texture, Rect source, Vec2 at) {
        QuadCommand q;
        q.texture = texture;
        q.source = source;
        q.size = source.size;
        q.transform = AffineTransform::translation(at.x, at.y);
        return q;
    }
    // The quad turned by `degrees` about its centre, which lands on `centre`.
    static AffineTransform turnedAbout(Size size, Vec2 centre, float degrees) {
        float r = degrees * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
        float hx = size.width / 2, hy = size.height / 2;
        // The fields are a, b, c, d, tx, ty, with x' = a*x + c*y + tx and y' = b*x + d*y + ty. The
        // translation subtracts the turned half size, so the local point (hx, hy) lands on
        // `centre`.
        return {c, s, -s, c, centre.x - (c * hx - s * hy), centre.y - (s * hx + c * hy)};
    }
    // The rectangle is half-open: x0 and y0 belong to it, x1 and y1 do not. With (0, 0, 0, 0) no
    // pixel is inside, so the call checks that the whole framebuffer is still black. The
    // background must therefore be kBlack when this is used.
    bool untouchedOutside(int x0, int y0, int x1, int y1) const {
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                if ((x < x0 || x >= x1 || y < y0 || y >= y1) && !(fb.colorAt(x, y) == kBlack)) return false;
        return true;
    }
};

// Texel (tx, ty), ty from the top, expected at world pixel (10 + i, 20 + j) of a 3 x 2 quad.
struct FlipCase {
    bool flipX, flipY;
    // Gives the texture column expected at world offset i. The table's lambdas capture nothing,
    // which is what lets them convert to plain function pointers.
    int (*texelX)(int i);
    int (*texelY)(int j);
};

TEST_F(CompositeTest, IntegerPositionsCopyTexelsExactlyWithFlips) {
    RefPtr<Texture> tex = makeTexture(3, 2, texelColor);
    const FlipCase cases[] = {
        {false, false, [](int i) { return i; }, [](int j) { return 1 - j; }},
        {true, false, [](int i) { return 2 - i; }, [](int j) { return 1 - j; }},
        {false, true, [](int i) { return i; }, [](int j) { return j; }},
        {true, true, [](int i) { return 2 - i; }, [](int j) { return j; }},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        // Without this, pixels from the previous case would remain and could hide a quad that drew
        // nothing.
        fb.clear(kBlack);
        QuadCommand q = quad(tex, Rect(0, 0, 3, 2), Vec2(10, 20));
        q.flipX = c.flipX;
        q.flipY = c.flipY;
        compositeQuad(fb, q);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(fb.colorAt(10 + i, 20 + j), texelColor(c.texelX(i), c.texelY(j))) << i << "," << j;
        // The 3 x 2 quad at (10, 20) ends before column 13 and row 22, so a flip that shifted the
        // quad instead of mirroring it in place would show here.
        EXPECT_TRUE(untouchedOutside(10, 20, 13, 22));
    }
}

TEST_F(CompositeTest, SubRectangleShowsOnlyItsTexels) {
    RefPtr<Texture> tex = makeTexture(4, 4, texelColor);
    // The source rectangle counts y from the top, so it takes rows 1 and 2 of the texture. The
    // lower world row, j = 0, shows row 2 and the upper one row 1. A neighbouring texel leaking in
    // would differ, as each texel has its own colour.
    compositeQuad(fb, quad(tex, Rect(1, 1, 2, 2), Vec2(5, 5)));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(fb.colorAt(5 + i, 5 + j), texelColor(1 + i, 2 - j)) << i << "," << j;
    EXPECT_TRUE(untouchedOutside(5, 5, 7, 7));
}

TEST_F(CompositeTest, QuarterTurnIsExactAndStaysInside) {
    RefPtr<Texture> tex = makeTexture(3, 2, texelColor);
    QuadCommand q = quad(tex, Rect(0, 0, 3, 2), Vec2());
    // A clockwise quarter turn (y up): local (x, y) -> (y, -x), then moved to (10, 20).
    q.transform = {std::cos(-1.5707964f), std::sin(-1.5707964f), -std::sin(-1.5707964f), std::cos(-1.5707964f), 10, 23};
    compositeQuad(fb, q);
    // Local column i lands on world row 23 - 1 - i; local row j on world column 10 + j.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(fb.colorAt(10 + j, 22 - i), texelColor(i, 1 - j)) << i << "," << j;
    EXPECT_TRUE(untouchedOutside(10, 20, 12, 23));
}

TEST_F(CompositeTest, ScaledSpriteKeepsHardEdgesAndFiltersInside) {
    // Left texel red, right texel blue, stretched ten times.
    RefPtr<Texture> tex = makeTexture(2, 1, [](int x, int) { return x == 0 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); });
    QuadCommand q = quad(tex, Rect(0, 0, 2, 1), Vec2(4, 4));
    q.size = Size(20, 3);
    compositeQuad(fb, q);
    EXPECT_EQ(fb.colorAt(4, 5), Color4B(255, 0, 0, 255));   // clamped at the edge, not faded
    EXPECT_EQ(fb.colorAt(23, 5), Color4B(0, 0, 255, 255));
    // Pixel 8 has its centre 4.5 of 20 along, which is 0.45 texels. That is still left of the
    // first texel's centre at 0.5, so no blue is mixed in yet.
    EXPECT_EQ(fb.colorAt(8, 5), Color4B(255, 0, 0, 255));
    // 10.5 of 20 is 1.05 texels, between the centres at 0.5 and 1.5. Linear filtering gives about
    // 45% red and 55% blue, roughly 115 and 140; the loose bound of 60 leaves room for rounding,
    // but nearest-texel sampling would fail it.
    Color4B middle = fb.colorAt(14, 4);  // centre 10.5 of 20: a blend
    EXPECT_GT(middle.r, 60);
    EXPECT_GT(middle.b, 60);
    EXPECT_TRUE(untouchedOutside(4, 4, 24, 7));
}

TEST_F(CompositeTest, RotatedTintedHalfTransparentSprite) {
    RefPtr<Texture> tex = solidTexture(20, 20, Color4B(200, 100, 240, 255));
    QuadCommand q = quad(tex, Rect(0, 0, 20, 20), Vec2());
    q.transform = turnedAbout(q.size, Vec2(16, 16), 45);
    q.color = Color4B(255, 128, 0, 128);
    compositeQuad(fb, q);
    // (200, 100 * 128/255, 0) at half opacity over black.
    const Color4B inside(100, 25, 0, 255);
    EXPECT_TRUE(near(fb.colorAt(16, 16), inside, 2));
    // The diamond reaches 14.1 pixels from its centre along each axis. This pixel's centre is off
    // by 11.5 and 0.5, a sum of 12, so it is inside; the corners tested below have sums of 25 and
    // must stay black.
    EXPECT_TRUE(near(fb.colorAt(16 + 11, 16), inside, 2));  // towards a tip of the diamond
    EXPECT_TRUE(near(fb.colorAt(16, 16 - 12), inside, 2));
    for (Vec2 corner : {Vec2(3, 3), Vec2(28, 28), Vec2(3, 28), Vec2(28, 3)})
        EXPECT_EQ(fb.colorAt(int(corner.x), int(corner.y)), kBlack) << corner.x << "," << corner.y;
}

TEST_F(CompositeTest, TranslucentTexelsBlendOverTheBackground) {
    fb.clear(Color4B(0, 0, 200, 255));
    RefPtr<Texture> tex = solidTexture(2, 2, Color4B(255, 0, 0, 128));
    QuadCommand q = quad(tex, Rect(0, 0, 2, 2), Vec2(1, 1));
    compositeQuad(fb, q);
    // Alpha 128 is about 0.502, so red becomes 128 and blue keeps 200 * 0.498, about 100. The
    // result stays opaque because the background is.
    EXPECT_TRUE(near(fb.colorAt(1, 1), Color4B(128, 0, 100, 255), 1));
    // Texel alpha and command alpha multiply: 0.502 * 0.502 is about 0.252, giving red 64 and blue
    // 200 * 0.748, about 150.
    q.color.a = 128;  // and faded by half again
    fb.clear(Color4B(0, 0, 200, 255));
    compositeQuad(fb, q);
    EXPECT_TRUE(near(fb.colorAt(1, 1), Color4B(64, 0, 150, 255), 1));
}

struct BlendCase {
    const char* name;
    // A plain pointer that owns nothing; the texture must outlive the table.
    const Texture* texture;  // null: a solid fill
    Color4B color;
    // When set, the colour scaled by its alpha is added to the background instead of replacing a
    // share of it. For example, grey 100 at alpha 128 adds 50, so 10, 20, 30 becomes 60, 70, 80.
    bool additive;
    Color4B background, expected;
};

TEST_F(CompositeTest, FillsAndBlendModes) {
    RefPtr<Texture> grey = solidTexture(4, 4, Color4B(100, 100, 100, 255));
    const BlendCase cases[] = {
        {"opaque fill", nullptr, {10, 20, 30, 255}, false, kBlack, {10, 20, 30, 255}},
        {"half fill", nullptr, {255, 0, 0, 128}, false, {0, 0, 200, 255}, {128, 0, 100, 255}},
        {"additive fill", nullptr, {0, 100, 0, 255}, true, {50, 50, 50, 255}, {50, 150, 50, 255}},
        {"additive tinted texture", grey, {255, 0, 0, 255}, true, {10, 20, 30, 255}, {110, 20, 30, 255}},
        {"additive faded texture", grey, {255, 255, 255, 128}, true, {10, 20, 30, 255}, {60, 70, 80, 255}},
        {"tinted texture", grey, {255, 128, 0, 255}, false, {0, 0, 90, 255}, {100, 50, 0, 255}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        fb.clear(c.background);
        QuadCommand q = quad(c.texture, Rect(0, 0, 4, 4), Vec2(8, 8));
        q.color = c.color;
        q.additive = c.additive;
        compositeQuad(fb, q);
        EXPECT_TRUE(near(fb.colorAt(9, 9), c.expected, 1));
        // Columns 7 and 12 are the neighbours of the quad, which covers 8 to 11. They must match
        // exactly, since an edge on whole pixels has no partial coverage.
        EXPECT_EQ(fb.colorAt(7, 9), c.background);
        EXPECT_EQ(fb.colorAt(12, 9), c.background);
    }
}

TEST_F(CompositeTest, RotatedFillCoversItsDiamondOnly) {
    // The texture is left unset, which makes this a solid fill.
    QuadCommand q;
    q.size = Size(10, 10);
    q.transform = turnedAbout(q.size, Vec2(16, 16), 45);
    q.color = Color4B(0, 255, 0, 255);
    compositeQuad(fb, q);
    EXPECT_EQ(fb.colorAt(16, 16), Color4B(0, 255, 0, 255));
    // The diamond reaches 7.07 from its centre and this pixel's farthest corner is at 6 + 1 = 7,
    // so it is fully covered and the colour can be exact.
    EXPECT_EQ(fb.colorAt(16 + 5, 16), Color4B(0, 255, 0, 255));
    // This pixel would be covered if the square were not turned, so it shows that the rotation is
    // applied to fills too.
    EXPECT_EQ(fb.colorAt(11, 11), kBlack);
    EXPECT_EQ(fb.colorAt(21, 21), kBlack);
}

TEST_F(CompositeTest, VastTurnedShapesAreCutBeforeRasterising) {
    // Far beyond pixman's fixed-point range; must still cover the whole target.
    QuadCommand fill;
    // Pixman's 16.16 coordinates end near 32768, while the corners here lie more than a million
    // units away.
    fill.size = Size(2e6f, 2e6f);
    fill.transform = turnedAbout(fill.size, Vec2(16, 16), 30);
    fill.color = Color4B(0, 0, 255, 255);
    compositeQuad(fb, fill);
    for (Vec2 p : {Vec2(0, 0), Vec2(31, 31), Vec2(0, 31), Vec2(16, 16)}) EXPECT_EQ(fb.colorAt(int(p.x), int(p.y)), fill.color);

    fb.clear(kBlack);
    RefPtr<Texture> tex = solidTexture(4, 4, Color4B(0, 255, 0, 255));
    MeshCommand m;
    m.texture = tex;
    // At the target's height the triangle is about a million units wide, so it covers every pixel.
    // The texture is one flat colour, so the check does not depend on how precisely u and v
    // survive the cut.
    m.vertices = {{Vec2(-1e6f, -1e6f), Vec2(0, 0)}, {Vec2(1e6f, -1e6f), Vec2(4, 0)}, {Vec2(16, 1e6f), Vec2(2, 4)}};
    m.indices = {0, 1, 2};
    compositeMesh(fb, m);
    EXPECT_EQ(fb.colorAt(16, 16), Color4B(0, 255, 0, 255));
    EXPECT_EQ(fb.colorAt(0, 0), Color4B(0, 255, 0, 255));
}

TEST_F(CompositeTest, ClipsToTheFramebufferAndSkipsWhatIsOutside) {
    RefPtr<Texture> tex = makeTexture(4, 4, texelColor);
    // Two columns and one row fall off the lower-left. World (0, 0) is then column 2 and the
    // second row from the bottom, which is row 2 from the top.
    compositeQuad(fb, quad(tex, Rect(0, 0, 4, 4), Vec2(-2, -1)));
    EXPECT_EQ(fb.colorAt(0, 0), texelColor(2, 2));
    EXPECT_EQ(fb.colorAt(1, 2), texelColor(3, 0));
    EXPECT_TRUE(untouchedOutside(0, 0, 2, 3));

    fb.clear(kBlack);
    // The third and fourth positions only touch the target: a quad at y = 32 starts just past the
    // last row, and one at y = -4 ends at row 0. An off-by-one in the clipping would show there.
    for (Vec2 at : {Vec2(40, 5), Vec2(-10, 5), Vec2(5, 32), Vec2(5, -4), Vec2(1e6f, 1e6f)}) {
        compositeQuad(fb, quad(tex, Rect(0, 0, 4, 4), at));
        QuadCommand fill = quad(nullptr, Rect(0, 0, 4, 4), at);
        fill.color = Color4B(255, 255, 255, 255);
        compositeQuad(fb, fill);
    }
    QuadCommand turned = quad(tex, Rect(0, 0, 4, 4), Vec2());
    turned.transform = turnedAbout(turned.size, Vec2(-20, 50), 30);
    compositeQuad(fb, turned);
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
}

TEST_F(CompositeTest, DegenerateCommandsDrawNothing) {
    RefPtr<Texture> tex = makeTexture(4, 4, texelColor);
    QuadCommand flat = quad(tex, Rect(0, 0, 4, 4), Vec2(4, 4));
    // With d at zero the transform has no inverse, so texels cannot be looked up by mapping pixels
    // back.
    flat.transform.d = 0;  // squashed to a line
    compositeQuad(fb, flat);
    QuadCommand empty = quad(tex, Rect(0, 0, 0, 0), Vec2(4, 4));
    compositeQuad(fb, empty);
    QuadCommand invisible = quad(tex, Rect(0, 0, 4, 4), Vec2(4, 4));
    invisible.color.a = 0;
    compositeQuad(fb, invisible);
    // A default-constructed target gets a valid command. The call only has to return, since the
    // check below reads fb.
    Framebuffer none;
    compositeQuad(none, quad(tex, Rect(0, 0, 4, 4), Vec2()));
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
}

// Adds to the fixture a texture and a mesh that lays it unscaled on the pixel grid, so mesh
// results can be compared texel by texel, as for quads.
struct MeshTest : CompositeTest {
    RefPtr<Texture> tex = makeTexture(4, 4, texelColor);
    // The whole texture on world (8, 8)-(12, 12) as two triangles split along a diagonal.
    MeshCommand square(Color4B first, Color4B others) const {
        MeshCommand m;
        m.texture = tex;
        // Texture coordinates are in texels, not 0 to 1, and v grows downward, so the lower world
        // corner has v = 4. Both triangles begin at this vertex, so `first` is the leading colour
        // of each.
        m.vertices = {{Vec2(8, 8), Vec2(0, 4), first},
                      {Vec2(12, 8), Vec2(4, 4), others},
                      {Vec2(12, 12), Vec2(4, 0), others},
                      {Vec2(8, 12), Vec2(0, 0), others}};
        m.indices = {0, 1, 2, 0, 2, 3};
        return m;
    }
};

TEST_F(MeshTest, TrianglesMapUvToPositions) {
    compositeMesh(fb, square({255, 255, 255, 255}, {255, 255, 255, 255}));
    // Off the shared diagonal every pixel is one triangle's, at a texel centre.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (i != j) {
                EXPECT_EQ(fb.colorAt(8 + i, 8 + j), texelColor(i, 3 - j)) << i << "," << j;
            }
    EXPECT_TRUE(untouchedOutside(8, 8, 12, 12));
}

TEST_F(MeshTest, TriangleTakesItsFirstVertexColour) {
    // Triangle 0-1-2 (below the diagonal) starts at a red half-faded vertex; 0-2-3 too.
    compositeMesh(fb, square({255, 0, 0, 128}, {0, 255, 0, 255}));
    Color4B texel = texelColor(2, 3);  // world (10, 8)
    // Red is 40 + 50 * 2 = 140, and half of it is 70. The other two vertices are opaque green, so
    // any interpolation of vertex colours would bring in green.
    EXPECT_TRUE(near(fb.colorAt(10, 8), Color4B(static_cast<uint8_t>(texel.r / 2), 0, 0, 255), 1));
    EXPECT_TRUE(untouchedOutside(8, 8, 12, 12));
}

// A deformed grid (the page turn's shape: no cell a rectangle) of a half-transparent picture:
// every pixel inside is blended exactly once, none left out along the cells' shared edges and
// none blended twice.
TEST_F(MeshTest, DeformedGridBlendsEveryPixelInsideOnce) {
    RefPtr<Texture> half = solidTexture(8, 8, Color4B(255, 255, 255, 128));
    MeshCommand m;
    m.texture = half;
    constexpr int kCells = 4;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float x = 4 + 6.0f * i + 0.8f * std::sin(1.3f * i + 0.7f * j);
            const float y = 4 + 6.0f * j + 0.8f * std::cos(0.9f * i + 1.1f * j);
            m.vertices.push_back({Vec2(x, y), Vec2(2.0f * i, 8 - 2.0f * j), Color4B(255, 255, 255, 255)});
        }
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const auto at = [](int a, int b) { return static_cast<uint16_t>(b * (kCells + 1) + a); };
            for (uint16_t k : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                m.indices.push_back(k);
        }
    compositeMesh(fb, m);
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 26; ++x) EXPECT_TRUE(near(fb.colorAt(x, y), Color4B(128, 128, 128, 255), 2)) << x << "," << y;
    EXPECT_TRUE(untouchedOutside(2, 2, 30, 30));
}

TEST_F(MeshTest, BadIndicesAndFlatTrianglesAreSkipped) {
    MeshCommand m = square({255, 255, 255, 255}, {255, 255, 255, 255});
    // The mesh has four vertices, so index 9 must be rejected before it is used for a lookup.
    m.indices = {0, 1, 9, 0, 0, 1, 0, 2};  // out of range, degenerate, and a dangling pair
    compositeMesh(fb, m);
    // The indices that follow form a valid triangle, so only the missing texture can stop it. A
    // quad differs here: without a texture it is a solid fill.
    m.texture = nullptr;
    m.indices = {0, 1, 2};
    compositeMesh(fb, m);
    EXPECT_TRUE(untouchedOutside(0, 0, 0, 0));
}

}  // namespace

// Flat, opaque quads drawn at several scales and turns, as a quad command and as a mesh of two
// triangles (skeleton regions), plain and tinted: every pixel well inside shows exactly their
// colour (no seam along the diagonal where the two triangles meet).
TEST(QuadSeam, FlatOpaqueQuadsShowOnlyTheirColourInside) {
    const Color4B cyan(0, 200, 220, 255), black(0, 0, 0, 255), white(255, 255, 255, 255);
    // The cyan texture is drawn with a white tint and the white one with a cyan tint, so all four
    // ways should give the same colour.
    RefPtr<Texture> flat = solidTexture(24, 16, cyan), blank = solidTexture(24, 16, white);
    const std::pair<float, float> scales[] = {{1, 1}, {0.5f, 0.5f}, {1.40625f, 1.875f}, {2.5f, 2.5f}, {3, 1.2f}};
    const float turns[] = {0, 3, 17, 30, 45, 60, 90, 133, 200, 315};
    enum Way { Fill, Sprite, Mesh, TintedMesh };
    for (Way way : {Fill, Sprite, Mesh, TintedMesh}) {
        for (auto [sx, sy] : scales) {
            for (float degrees : turns) {
                // The longest half diagonal is about 37 pixels, at scale 3 x 1.2, so the shape
                // centred on (80, 80) fits whole at every turn and clipping plays no part.
                Framebuffer fb(160, 160);
                fb.clear(black);
                const Size size(24, 16);
                float r = degrees * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
                float a = c * sx, b = s * sx, cc = -s * sy, d = c * sy;  // scale, then turn
                // The translation puts the quad's local centre (12, 8) on world (80, 80).
                AffineTransform t{a, b, cc, d, 80 - (a * 12 + cc * 8), 80 - (b * 12 + d * 8)};
                if (way == Fill || way == Sprite) {
                    QuadCommand q;
                    q.texture = way == Sprite ? flat.get() : nullptr;
                    q.source = Rect(0, 0, 24, 16);
                    q.size = size;
                    q.color = way == Sprite ? white : cyan;
                    q.transform = t;
                    compositeQuad(fb, q);
                } else {
                    MeshCommand m;
                    m.texture = way == Mesh ? flat.get() : blank.get();
                    Color4B tint = way == Mesh ? white : cyan;
                    auto corner = [&](float x, float y, float u, float v) {
                        m.vertices.push_back({Vec2(t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty), Vec2(u, v), tint});
                    };
                    corner(0, 0, 0, 16), corner(24, 0, 24, 16), corner(24, 16, 24, 0), corner(0, 16, 0, 0);
                    // The triangles share the edge between corners 0 and 2. If each blended its
                    // partly covered edge pixels separately, black would show through along it.
                    m.indices = {0, 1, 2, 2, 3, 0};
                    compositeMesh(fb, m);
                }
                // Works out to sx * sy, which is positive for every scale listed, so the division
                // below is defined.
                const double det = double(a) * d - double(b) * cc;
                int inside = 0, wrong = 0;
                for (int y = 0; y < fb.height(); ++y)
                    for (int x = 0; x < fb.width(); ++x) {
                        // The pixel centre in the quad's local space, and its distance to the
                        // nearest edge in world pixels.
                        double wx = x + 0.5 - t.tx, wy = y + 0.5 - t.ty;
                        double lx = (d * wx - cc * wy) / det, ly = (-b * wx + a * wy) / det;
                        // Turning keeps lengths, so a local distance times its axis scale is a
                        // distance in world pixels. The smallest of the four is negative outside
                        // the quad.
                        double margin = std::min({lx * sx, (size.width - lx) * sx, ly * sy, (size.height - ly) * sy});
                        // Skips the outside and the edge pixels that may be mixed with the
                        // background. Even the smallest quad, 12 x 8 pixels, keeps an interior up
                        // to 4 pixels deep.
                        if (margin < 1.5) continue;
                        ++inside;
                        if (!near(fb.colorAt(x, y), cyan, 1)) ++wrong;
                    }
                // Guards against passing without having compared a single pixel.
                EXPECT_GT(inside, 0);
                EXPECT_EQ(wrong, 0) << "way " << way << " scale " << sx << "x" << sy << " turned " << degrees;
            }
        }
    }
}
