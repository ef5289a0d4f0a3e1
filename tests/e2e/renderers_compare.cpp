// The GPU back-end against the software renderer on the real game: every screen a child meets
// (the title, the street, the intro's page turn mid-way, every room) played to the same moment
// by the program with each renderer, at three window sizes, and the screenshots compared.
//
// Tolerance, held for every screen: mean channel difference at most 0.25 (of 255), and at most
// 0.5 % of the pixels with a channel more than 32 apart (measured on llvmpipe: means 0.0004 to
// 0.18, shares 0 to 0.16 %, the page turn the largest). What remains is edge antialiasing (the
// software compositor smooths turned edges and mesh triangles, the GPU rasterises them by pixel
// centre) and filter rounding (pixman weighs texels in 7-bit steps).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "E2E.h"
#include "harness/PictureDiff.h"
#include "image/Image.h"

#include <unistd.h>

namespace {

constexpr double kMeanLimit = 0.25;
constexpr int kThreshold = 32;
constexpr double kShareLimit = 0.005;

struct Screen {
    const char* name;
    int room;  // -1: the title screen (no --room)
    double seconds;
};

const Screen kScreens[] = {
    {"title", -1, 4},  {"map", 5, 3},     {"page-turn", 0, 15}, {"makeup", 1, 3},
    {"show", 2, 5},    {"spa", 3, 3},     {"dressup", 4, 3},    {"diy", 6, 3},
    {"flower", 7, 4},  {"carriage", 8, 3},
};
const char* const kSizes[] = {"768x1024", "1080x1920", "2048x1536"};

bool readPicture(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && qe::decodePng(bytes.data(), bytes.size(), width, height, rgba);
}

struct Shot {
    bool ok = false;
    bool onGpu = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Shot shoot(const Screen& screen, const std::string& size, const std::string& renderer) {
    std::vector<std::string> args = {"--headless", "--size", size, "--seconds", std::to_string(screen.seconds),
                                     "--renderer", renderer, "--shot", "shot.png"};
    if (screen.room >= 0) args.insert(args.end(), {"--room", std::to_string(screen.room)});
    e2e::Run run = e2e::runProgram(args);
    Shot shot;
    shot.onGpu = run.output.find("gl: drawing with") != std::string::npos;
    shot.ok = run.status == 0 && readPicture(run.folder + "/shot.png", shot.width, shot.height, shot.rgba);
    if (!shot.ok) ADD_FAILURE() << renderer << " run failed: " << run.output;
    return shot;
}

struct RendererCase {
    Screen screen;
    const char* size;
};

std::vector<RendererCase> cases() {
    std::vector<RendererCase> all;
    for (const Screen& s : kScreens)
        for (const char* size : kSizes) all.push_back({s, size});
    return all;
}

class Renderers : public ::testing::TestWithParam<RendererCase> {};

TEST_P(Renderers, TheGpuDrawsWhatTheSoftwareRendererDraws) {
    const RendererCase& c = GetParam();
    Shot soft = shoot(c.screen, c.size, "software");
    Shot gpu = shoot(c.screen, c.size, "gl");
    if (!gpu.onGpu) GTEST_SKIP() << "no OpenGL ES 2 context here";
    ASSERT_TRUE(soft.ok && gpu.ok);
    ASSERT_EQ(soft.width, gpu.width);
    ASSERT_EQ(soft.height, gpu.height);
    const auto diff = qe::test::comparePictures(soft.rgba, gpu.rgba, kThreshold);
    EXPECT_LE(diff.mean, kMeanLimit) << diff;
    EXPECT_LE(diff.overShare, kShareLimit) << diff;
    RecordProperty("mean", std::to_string(diff.mean));
    RecordProperty("share", std::to_string(diff.overShare));
    std::printf("%s at %s: %s\n", c.screen.name, c.size,
                (std::ostringstream() << diff).str().c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Renderers, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RendererCase>& info) {
                             std::string name = std::string(info.param.screen.name) + "_" + info.param.size;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The photo frame's picture is drawn into a render texture, which either renderer fills the same.
std::vector<uint8_t> photoTaken(const std::string& renderer, bool& onGpu) {
    namespace fs = std::filesystem;
    fs::path pictures = fs::temp_directory_path() / ("renderers-photo-" + renderer + std::to_string(::getpid()));
    fs::remove_all(pictures);
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    e2e::Run run = e2e::play("carriage_photo.txt", {"--room", "8", "--renderer", renderer});
    EXPECT_EQ(run.status, 0) << run.output;
    onGpu = run.output.find("gl: drawing with") != std::string::npos;
    std::vector<uint8_t> rgba;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(pictures, ec)) {
        int w = 0, h = 0;
        if (entry.path().extension() == ".png") readPicture(entry.path().string(), w, h, rgba);
    }
    fs::remove_all(pictures, ec);
    return rgba;
}

TEST(Renderers, ThePhotoFileIsTheSameWithEither) {
    bool softOnGpu = false, onGpu = false;
    const std::vector<uint8_t> soft = photoTaken("software", softOnGpu);
    const std::vector<uint8_t> gpu = photoTaken("gl", onGpu);
    if (!onGpu) GTEST_SKIP() << "no OpenGL ES 2 context here";
    ASSERT_FALSE(soft.empty());
    const auto diff = qe::test::comparePictures(soft, gpu, kThreshold);
    EXPECT_LE(diff.mean, kMeanLimit) << diff;
    EXPECT_LE(diff.overShare, kShareLimit) << diff;
}

}  // namespace
