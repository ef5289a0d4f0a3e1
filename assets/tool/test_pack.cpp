// The pack builder on small source folders: which source draws a picture, what is redrawn on a
// second run, and bad sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Pack.h"
#include "image/Image.h"

namespace fs = std::filesystem;
using quiltera::assets::buildPack;

namespace {

// Runs buildPack on a throwaway source tree and checks its report counts against the files it
// leaves behind. SetUp makes an empty tree, write adds manifests and SVG sources to it, and read
// decodes a built picture so that its size and centre colour show which source drew it. The pack
// sits inside the same root, so TearDown clears sources and results together. The tests cover
// precedence between sources, repeated runs on one pack, and bad input.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("qt_pack_test_" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left, so each test starts
        // without a pack.
        fs::remove_all(root);
        fs::create_directories(root / "src" / "shell");
    }
    void TearDown() override { fs::remove_all(root); }

    // Replaces the file if it exists, which is how a test changes a source between runs. The
    // temporary stream closes at the end of its statement, so the text is written out before
    // buildPack reads it.
    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    // One opaque rectangle over the whole drawing, so the centre pixel must have the fill colour.
    static std::string square(int w, int h, const char* fill) {
        std::ostringstream s;
        s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "'><rect width='" << w
          << "' height='" << h << "' fill='" << fill << "'/></svg>";
        return s.str();
    }
    // Size and the RGBA of the centre pixel of a built picture.
    bool read(const std::string& name, int& w, int& h, uint8_t centre[4]) {
        std::ifstream in(out() / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> rgba;
        if (!qe::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, rgba)) return false;
        // Byte offset of the centre pixel: for 64x48 it is (24 * 64 + 32) * 4 = 6272.
        std::copy_n(&rgba[(static_cast<size_t>(h / 2) * w + w / 2) * 4], 4, centre);
        return true;
    }
    fs::path out() const { return root / "pack"; }
    fs::path root;
};

TEST_F(PackTest, AnSvgWinsOverTheManifestLineOfItsNameAndShapesCarryNoName) {
    // The logo line differs from the SVG in both size and colour, so the checks below can tell
    // which of the two was used.
    write("pictures.txt", "logo.png 40 30 rect #ff0000\nbox.png 120 60 rect #00ff00\n");
    write("src/shell/logo.svg", square(64, 48, "#0000ff"));
    auto report = buildPack(root, out());
    EXPECT_EQ(report.failures, 0);
    // Two pictures from three sources: logo.png counts once although both a drawing and a manifest
    // line define it.
    EXPECT_EQ(report.drawn, 2);
    EXPECT_FALSE(fs::exists(out() / "logo.svg"));  // sources are not copied into the pack

    int w = 0, h = 0;
    uint8_t c[4];
    ASSERT_TRUE(read("logo.png", w, h, c));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[2], 255);
    EXPECT_EQ(c[3], 255);
    // No text over the shape: every pixel inside the border is the fill.
    std::ifstream in(out() / "box.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(qe::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, rgba));
    // The margin of 10 pixels keeps the darker border out of the check. Dark label ink would lower
    // the green channel below 255.
    for (int y = 10; y < h - 10; ++y)
        for (int x = 10; x < w - 10; ++x)
            ASSERT_EQ(rgba[(static_cast<size_t>(y) * w + x) * 4 + 1], 255) << x << "," << y;
}

TEST_F(PackTest, ASecondRunRedrawsOnlyWhatChanged) {
    write("pictures.txt", "logo.png 40 30 rect #ff0000\nbox.png 120 60 rect #00ff00\n");
    write("src/shell/logo.svg", square(64, 48, "#0000ff"));
    write("src/shell/sky.svg", square(10, 10, "#ffffff"));
    // The first run fills the pack: logo and sky from their drawings, box from the manifest.
    ASSERT_EQ(buildPack(root, out()).drawn, 3);

    // One change to the tree and the counts expected from the run after it.
    struct Step {
        const char* what;
        std::function<void()> change;
        int drawn, removed;
    };
    // The order matters, as each step works on the tree and pack left by the one before. Removing
    // logo.svg counts as a redraw because the manifest still names logo.png, while sky.png has no
    // other source and counts as removed.
    Step steps[] = {
        {"nothing changed", [] {}, 0, 0},
        {"one drawing changed", [&] { write("src/shell/sky.svg", square(12, 10, "#ffffff")); }, 1, 0},
        {"a picture lost from the pack", [&] { fs::remove(out() / "box.png"); }, 1, 0},
        {"the drawing removed: the manifest shape comes back", [&] { fs::remove(root / "src/shell/logo.svg"); }, 1, 0},
        {"a source gone altogether", [&] { fs::remove(root / "src/shell/sky.svg"); }, 0, 1},
    };
    for (const Step& step : steps) {
        step.change();
        auto report = buildPack(root, out());
        EXPECT_EQ(report.failures, 0) << step.what;
        EXPECT_EQ(report.drawn, step.drawn) << step.what;
        EXPECT_EQ(report.removed, step.removed) << step.what;
    }
    int w = 0, h = 0;
    uint8_t c[4];
    ASSERT_TRUE(read("logo.png", w, h, c));
    // Width 40 and a red centre belong to the manifest line, so the fallback replaced the 64 pixel
    // wide blue drawing.
    EXPECT_EQ(w, 40);
    EXPECT_EQ(c[0], 255);
    EXPECT_FALSE(fs::exists(out() / "sky.png"));
}

TEST_F(PackTest, BadSourcesAreReportedAndTheRestIsBuilt) {
    // Five of these lines must fail: a missing height, a height of 99999, an unknown shape, a
    // colour that is not in #RRGGBB form, and the second ok.png.
    write("pictures.txt",
          "ok.png 10 10\nshort.png 10\nhuge.png 10 99999\nshape.png 10 10 star\ncolour.png 10 10 rect red\n"
          "ok.png 20 20\n");
    // Has a viewBox but no width or height, so there is no pixel size to draw it at.
    write("src/shell/nosize.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'/>");
    // Cut off inside a tag, so it is not well-formed XML.
    write("src/shell/broken.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect");
    write("src/shell/good.svg", square(8, 8, "#123456"));
    write("src/hub/good.svg", square(8, 8, "#654321"));  // the same picture from two areas
    auto report = buildPack(root, out());
    // Five manifest lines, the two unusable drawings and the second good.svg.
    EXPECT_EQ(report.failures, 8);
    EXPECT_EQ(report.drawn, 2);  // ok.png and the first good.svg
    int w = 0, h = 0;
    uint8_t c[4];
    ASSERT_TRUE(read("ok.png", w, h, c));
    EXPECT_EQ(w, 10);  // the first line of a name counts
    // A name clash must not cost the picture itself: the drawing met first is still built.
    EXPECT_TRUE(fs::exists(out() / "good.png"));
    EXPECT_FALSE(fs::exists(out() / "nosize.png"));
    EXPECT_FALSE(fs::exists(out() / "broken.png"));
}

TEST_F(PackTest, NamesThatLeaveTheOutputFolderAreRefusedAndTheirFilesLeftAlone) {
    // Accepted rows beside refused ones: a sub-folder inside the pack is fine.
    write("pictures.txt",
          "../escaped.png 4 4\nsub/../../x.png 4 4\n/tmp/qt_pack_abs.png 4 4\n./dot.png 4 4\nsub/in.png 4 4\n");
    write("sounds.txt", "../escaped.wav 0.1\nsub/../../x.wav 0.1\nsub/in.wav 0.1\n");
    // A state file from elsewhere names a file beside the pack: the clean-up must not remove it.
    write("victim.png", "keep me");
    write("pack/.pictures", "../victim.png\tshape 2 0\n");
    auto report = buildPack(root, out());
    EXPECT_EQ(report.failures, 6);
    EXPECT_EQ(report.drawn, 1);
    EXPECT_EQ(report.sounds, 1);
    EXPECT_EQ(report.removed, 0);
    EXPECT_TRUE(fs::exists(out() / "sub" / "in.png"));
    EXPECT_TRUE(fs::exists(out() / "sub" / "in.wav"));
    for (const char* outside : {"escaped.png", "x.png", "escaped.wav", "x.wav"})
        EXPECT_FALSE(fs::exists(root / outside)) << outside;
    EXPECT_FALSE(fs::exists("/tmp/qt_pack_abs.png"));
    EXPECT_TRUE(fs::exists(root / "victim.png"));
}

}  // namespace
