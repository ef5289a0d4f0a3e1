// Builds the test skeleton folder (see fixture.h).
#include "fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "image/Image.h"

namespace skeletontest {
namespace {

// Sets up a fresh temporary folder for the skeleton tests and makes it the asset search root. The
// source folder comes from QE_TEST_DATA, or tests/data when that is unset. The JSON and atlas are
// copied, a second JSON with array skins is derived from the first, and the page picture is
// painted in memory. A source file that can't be opened throws, which stops the set-up.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void fill(std::vector<uint8_t>& rgba, int pageWidth, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Four bytes per pixel, row by row: on a 64-wide page, x 16 and y 1 give (64 + 16) * 4
            // = 320. The rectangle must lie inside the page.
            uint8_t* p = &rgba[(static_cast<size_t>(y) * pageWidth + x) * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
}

}  // namespace

Fixture::Fixture() {
    const char* data = std::getenv("QE_TEST_DATA");
    std::string source = std::string(data ? data : "tests/data") + "/skeleton/";
    char pattern[] = "/tmp/qe-skeleton-XXXXXX";
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
    folder = std::string(mkdtemp(pattern)) + "/";
    const std::string json = readFile(source + "fixture.json");
    writeFile(folder + "fixture.json", json);
    writeFile(folder + "fixture.atlas", readFile(source + "fixture.atlas"));

    // The same skeleton with "skins": [{name, attachments}], skins in the same order.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(json);
    // The ordered JSON type keeps the file's key order; the default one would sort skins by name.
    nlohmann::ordered_json skins = nlohmann::ordered_json::array();
    for (auto& [name, attachments] : root["skins"].items()) skins.push_back({{"name", name}, {"attachments", attachments}});
    root["skins"] = skins;
    writeFile(folder + "fixture_array.json", root.dump(1));

    std::vector<uint8_t> rgba(64 * 32 * 4, 0);
    fill(rgba, 64, 0, 0, 16, 16, 255, 0, 0);
    fill(rgba, 64, 16, 0, 16, 8, 0, 255, 0);
    fill(rgba, 64, 32, 0, 8, 16, 0, 0, 255);
    fill(rgba, 64, 48, 0, 16, 16, 255, 255, 0);
    qe::writePng(folder + "fixture.png", 64, 32, rgba.data());
    qe::FileUtils::setSearchRoot(folder);
}

}  // namespace skeletontest
