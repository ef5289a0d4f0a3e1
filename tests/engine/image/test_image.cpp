// Pictures on disk: PNG round trips, JPEG decoding, and files that cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "base/Log.h"
#include "image/Image.h"
#include "image/Texture.h"

using namespace qe;

namespace {

// Gives each test a folder named after the process id, so processes running side by side don't
// share files. The folder goes away with everything in it after the test.
struct ImageFiles : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("qe_image_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        Log::setEcho(false);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        AutoreleasePool::instance().drain();  // no director runs here
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when a test reads it. An empty vector leaves a file of zero bytes.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // 5 x 3 with every alpha kind: opaque, translucent, clear.
    static std::vector<uint8_t> pattern() {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 15; ++i) {
            // Alpha goes 255, 90, 0 in turn. The colour formulas stay within a byte up to i = 14,
            // where they give 238, 129 and 70.
            uint8_t a = i % 3 == 0 ? 255 : i % 3 == 1 ? 90 : 0;
            rgba.insert(rgba.end(), {uint8_t(i * 17), uint8_t(255 - i * 9), uint8_t(i * 5), a});
        }
        return rgba;
    }
};

TEST_F(ImageFiles, PngRoundTripKeepsEveryByte) {
    RefPtr<Image> image = Image::create();
    ASSERT_TRUE(image->initWithRawData(5, 3, pattern()));
    ASSERT_TRUE(image->saveToFile(path("p.png")));
    RefPtr<Image> back = Image::create();
    ASSERT_TRUE(back->initWithImageFile(path("p.png")));
    EXPECT_EQ(back->getWidth(), 5);
    EXPECT_EQ(back->getHeight(), 3);
    // Fatal, because memcmp would read past a shorter buffer.
    ASSERT_EQ(back->getDataLen(), pattern().size());
    // Colour under alpha 0 must survive as well: pixel 2 is (34, 237, 10, 0), which a
    // premultiplied copy would turn to zeros.
    EXPECT_EQ(0, memcmp(back->getData(), pattern().data(), pattern().size()));
}

TEST_F(ImageFiles, JpegDecodesToOpaquePixelsRowsTopFirst) {
    // Top half red, bottom half blue: large flat areas survive the lossy coding.
    const int w = 16, h = 16;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {uint8_t(y < 8 ? 250 : 0), 0, uint8_t(y < 8 ? 0 : 250), 255});
    ASSERT_TRUE(writeJpeg(path("p.jpg"), w, h, rgba.data()));
    RefPtr<Image> image = Image::create();
    ASSERT_TRUE(image->initWithImageFile(path("p.jpg")));
    ASSERT_EQ(image->getWidth(), w);
    ASSERT_EQ(image->getHeight(), h);
    // Row 1 and row 14, column 3, four bytes per pixel: offsets 76 and 908. Both lie well away
    // from the edge at row 8, and the limits below leave room for coding loss.
    const uint8_t* top = image->getData() + (1 * w + 3) * 4;
    const uint8_t* bottom = image->getData() + (14 * w + 3) * 4;
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 50);
    EXPECT_LT(bottom[0], 50);
    EXPECT_GT(bottom[2], 200);
    // JPEG stores no alpha, so the decoder has to fill in 255.
    EXPECT_EQ(top[3], 255);
}

TEST_F(ImageFiles, UnreadableFilesGiveAnEmptyImageAndOneLogLine) {
    writeBytes(path("text.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    // A PNG signature followed by nothing useful.
    writeBytes(path("cut.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'});
    writeBytes(path("cut.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    writeBytes(path("empty.png"), {});
    for (const char* name : {"missing.png", "text.png", "cut.png", "cut.jpg", "empty.png"}) {
        SCOPED_TRACE(name);
        Log::clear();
        RefPtr<Image> image = Image::create();
        EXPECT_FALSE(image->initWithImageFile(path(name)));
        EXPECT_TRUE(image->empty());
        EXPECT_EQ(image->getWidth(), 0);
        EXPECT_EQ(image->getHeight(), 0);
        // Fatal, as the next check reads the first line.
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find(name), std::string::npos) << Log::lines()[0];
    }
}

TEST_F(ImageFiles, TextureOfAnUnreadablePictureIsEmpty) {
    RefPtr<Image> image = Image::create();
    // The result is ignored here: the failed load leaves an empty image, and a texture made from
    // it is an object with nothing in it, not null.
    image->initWithImageFile(path("missing.png"));
    RefPtr<Texture> texture = Texture::create(image);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->empty());
}

// Pictures decoded together ahead of time are the ones addImage() would make, read once; one
// that does not decode is left to addImage(), which logs it once and caches it empty.
TEST_F(ImageFiles, PreloadedPicturesAreTheOnesAddImageMakes) {
    RefPtr<Image> image = Image::create();
    ASSERT_TRUE(image->initWithRawData(5, 3, pattern()));
    for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(image->saveToFile(path(name)));
    writeBytes(path("bad.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    const size_t reads = cache.fileReads();
    Log::clear();
    cache.preload({path("a.png"), path("b.png"), path("a.png"), path("c.png"), path("bad.png"), path("gone.png")});
    EXPECT_EQ(cache.fileReads(), reads + 3);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(Log::lines().empty());
    RefPtr<Texture> direct = Texture::create(image);
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        SCOPED_TRACE(name);
        Texture* t = cache.addImage(path(name));
        ASSERT_EQ(t->getPixelsWide(), 5);
        ASSERT_EQ(t->getPixelsHigh(), 3);
        EXPECT_EQ(0, memcmp(t->pixels(), direct->pixels(), 15 * 4));
        EXPECT_EQ(t->getPath(), path(name));
    }
    EXPECT_EQ(cache.fileReads(), reads + 3) << "no file read again";
    EXPECT_TRUE(cache.addImage(path("bad.png"))->empty());
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("bad.png"), std::string::npos);
}

// Pictures prefetched for a scene to come are held apart from the cache (a room's purge of the
// cache keeps them) and handed to the first addImage() or preload() asking for them, decoded as
// addImage() would: the file is not read then, so removing it afterwards shows where a picture
// came from. A new prefetch drops what the last one left; so does cancelPrefetch().
TEST_F(ImageFiles, PrefetchedPicturesAreTakenByTheBuildWithoutReadingAgain) {
    RefPtr<Image> image = Image::create();
    ASSERT_TRUE(image->initWithRawData(5, 3, pattern()));
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) ASSERT_TRUE(image->saveToFile(path(name)));
    writeBytes(path("bad.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    auto settle = [&cache] {
        for (int i = 0; i < 30000 && cache.prefetching(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(cache.prefetching());
    };
    auto gone = [this](std::initializer_list<const char*> names) {
        for (const char* name : names) std::filesystem::remove(path(name));
    };
    Log::clear();
    // Where each picture came from is counted, and told by name.
    std::vector<std::pair<std::string, bool>> told;
    cache.setDecodeWatch([&told](const std::string& name, bool prefetched) { told.emplace_back(name, prefetched); });
    const size_t taken = cache.takenFromPrefetch(), decoded = cache.decodedByCaller();
    cache.prefetch({path("a.png"), path("bad.png"), path("gone.png"), path("b.png")});
    settle();
    EXPECT_EQ(cache.size(), 0u) << "held apart until asked for";
    cache.removeAllTextures();
    gone({"a.png", "b.png"});
    RefPtr<Texture> direct = Texture::create(image);
    Texture* a = cache.addImage(path("a.png"));
    ASSERT_EQ(a->getPixelsWide(), 5);
    ASSERT_EQ(a->getPixelsHigh(), 3);
    EXPECT_EQ(0, memcmp(a->pixels(), direct->pixels(), 15 * 4));
    EXPECT_EQ(a->getPath(), path("a.png"));
    cache.preload({path("b.png")});
    ASSERT_NE(cache.find(path("b.png")), nullptr);
    EXPECT_EQ(cache.find(path("b.png"))->getPixelsWide(), 5);
    EXPECT_TRUE(Log::lines().empty()) << "nothing logged while prefetching";
    EXPECT_TRUE(cache.addImage(path("bad.png"))->empty());
    ASSERT_EQ(Log::lines().size(), 1u) << "a bad picture is logged when asked for, as ever";
    ASSERT_TRUE(image->saveToFile(path("e.png")));
    cache.addImage(path("e.png"));
    EXPECT_EQ(cache.takenFromPrefetch() - taken, 2u);
    EXPECT_EQ(cache.decodedByCaller() - decoded, 1u) << "a picture that does not decode counts in neither";
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{
                        {path("a.png"), true}, {path("b.png"), true}, {path("e.png"), false}}));
    cache.setDecodeWatch(nullptr);

    cache.removeAllTextures();
    cache.prefetch({path("c.png")});
    settle();
    cache.prefetch({path("d.png")});
    settle();
    gone({"c.png", "d.png"});
    EXPECT_TRUE(cache.addImage(path("c.png"))->empty()) << "the last prefetch's leftovers are dropped";
    EXPECT_EQ(cache.addImage(path("d.png"))->getPixelsWide(), 5);

    ASSERT_TRUE(image->saveToFile(path("c.png")));
    cache.removeAllTextures();
    cache.prefetch({path("c.png")});
    settle();
    cache.cancelPrefetch();
    gone({"c.png"});
    EXPECT_TRUE(cache.addImage(path("c.png"))->empty());
}

// A few bytes of PNG or JPEG can claim any size; the claim is refused before a row is decoded.
TEST_F(ImageFiles, APictureLargerThanItMayDecodeToIsRefusedFromItsHeader) {
    ASSERT_TRUE(writePng(path("p.png"), 5, 3, pattern().data()));
    std::vector<uint8_t> opaque;
    for (int i = 0; i < 15; ++i) opaque.insert(opaque.end(), {10, 20, 30, 255});
    ASSERT_TRUE(writeJpeg(path("p.jpg"), 5, 3, opaque.data()));
    auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    auto put16 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v); };
    auto put32 = [&](std::vector<uint8_t>& b, size_t at, uint32_t v) { put16(b, at, v >> 16), put16(b, at + 2, v & 0xFFFF); };
    // The PNG's size is in its first chunk, whose checksum must still hold.
    auto png = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = bytesOf(path("p.png"));
        put32(b, 16, w), put32(b, 20, h);
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 12; i < 29; ++i) {
            crc ^= b[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        put32(b, 29, ~crc);
        return b;
    };
    auto jpeg = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = bytesOf(path("p.jpg"));
        for (size_t i = 2; i + 9 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // the frame header: length, precision, height, width
                put16(b, i + 5, h), put16(b, i + 7, w);
                break;
            }
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t maxBytes;
        bool loads;
    } cases[] = {
        {"PNG as it is", png(5, 3), Image::kMaxDecodedBytes, true},
        {"PNG within what the caller can spare", png(5, 3), 60, true},
        {"PNG a byte past it", png(5, 3), 59, false},
        {"PNG of 8192 x 8192", png(8192, 8192), Image::kMaxDecodedBytes, false},
        {"PNG one pixel over 32 MiB", png(4096, 2049), Image::kMaxDecodedBytes, false},
        {"PNG wider than any side", png(8193, 1), Image::kMaxDecodedBytes, false},
        {"JPEG as it is", jpeg(5, 3), Image::kMaxDecodedBytes, true},
        {"JPEG a byte past what the caller can spare", jpeg(5, 3), 59, false},
        {"JPEG of 8192 x 8192", jpeg(8192, 8192), Image::kMaxDecodedBytes, false},
        {"JPEG of 65500 x 65500", jpeg(65500, 65500), Image::kMaxDecodedBytes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        RefPtr<Image> image = Image::create();
        EXPECT_EQ(image->initWithEncodedData(c.bytes.data(), c.bytes.size(), "claim", c.maxBytes), c.loads);
        if (c.loads) {
            EXPECT_EQ(image->getWidth(), 5);
            EXPECT_TRUE(Log::lines().empty());
            continue;
        }
        EXPECT_TRUE(image->empty());
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find("Image: \"claim\" would be "), std::string::npos) << Log::lines()[0];
    }
}

// Peak resident memory while `work` runs, beyond what was resident before (Linux: the peak is
// reset through /proc/self/clear_refs). -1 where that cannot be read.
static long long peakGrowthKiB(const std::function<void()>& work) {
    auto field = [](const char* name) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(name, 0) == 0) return std::stoll(line.substr(std::strlen(name)));
        return -1LL;
    };
    if (!std::ofstream("/proc/self/clear_refs").write("5", 1)) return -1;
    long long before = field("VmRSS:");
    work();
    long long peak = field("VmHWM:");
    return before < 0 || peak < 0 ? -1 : peak - before;
}

// A chunk before the pixels that claims more than the file holds is refused before libpng
// allocates its claim (a 69-byte file found by fuzzing cost 2 GiB); a damaged chunk after the
// pixels, which libpng never reads, and a missing end chunk leave the picture as it was.
TEST_F(ImageFiles, APngChunkClaimingMoreThanTheFileHoldsCostsNothing) {
    auto chunk = [](const std::string& type, const std::vector<uint8_t>& data, uint32_t claimed, bool whole) {
        std::vector<uint8_t> b = {uint8_t(claimed >> 24), uint8_t(claimed >> 16), uint8_t(claimed >> 8), uint8_t(claimed)};
        for (char c : type) b.push_back(static_cast<uint8_t>(c));
        b.insert(b.end(), data.begin(), data.end());
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 4; i < b.size(); ++i) {
            crc ^= b[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc = ~crc;
        if (whole) b.insert(b.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
        return b;
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto whole = [&](const std::string& type, const std::vector<uint8_t>& data) {
        return chunk(type, data, static_cast<uint32_t>(data.size()), true);
    };
    // 1 x 1 grey: a filter byte and one pixel, deflated (stored).
    const auto header = whole("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
    const auto pixels = whole("IDAT", {0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 0x00, 0x80, 0x00, 0x82, 0x00, 0x81});
    const auto end = whole("IEND", {});
    const auto claims2GiB = chunk("iTXt", {'x', 0x9C, 0, 0x0B}, 0x789C000Bu, false);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"a picture as it is", join({header, pixels, end}), true},
        {"a text chunk before the pixels claiming 2 GiB", join({header, claims2GiB}), false},
        {"the same claim after the pixels", join({header, pixels, claims2GiB}), true},
        {"no end chunk", join({header, pixels}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Image> image = Image::create();
        bool loaded = false;
        long long grew = peakGrowthKiB([&] { loaded = image->initWithEncodedData(c.bytes.data(), c.bytes.size(), "claim"); });
        EXPECT_EQ(loaded, c.loads);
        if (loaded) {
            EXPECT_EQ(image->getWidth(), 1);
        }
        if (grew >= 0) {
            EXPECT_LT(grew, 64 * 1024) << "KiB more resident while reading";
        }
    }
}

// What a room holds adds up: past the cache's total a picture is refused, until the cache is
// emptied (as on leaving a room).
TEST_F(ImageFiles, TheTextureCacheRefusesPicturesPastItsTotal) {
    const int side = 2800;  // 31.4 MB a picture: eight fit in 256 MiB, a ninth does not
    std::vector<uint8_t> flat(static_cast<size_t>(side) * side * 4, 200);
    ASSERT_TRUE(writePng(path("big0.png"), side, side, flat.data()));
    flat = {};
    for (int i = 1; i < 9; ++i) std::filesystem::copy_file(path("big0.png"), path(("big" + std::to_string(i) + ".png").c_str()));
    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    Log::clear();
    for (int i = 0; i < 9; ++i) {
        Texture* t = cache.addImage(path(("big" + std::to_string(i) + ".png").c_str()));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->empty(), i == 8) << i;
        EXPECT_LE(cache.bytesHeld(), TextureCache::kMaxHeldBytes);
    }
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("big8.png\" would be 2800 x 2800 pixels"), std::string::npos) << Log::lines()[0];
    cache.removeAllTextures();
    EXPECT_FALSE(cache.addImage(path("big8.png"))->empty());
    cache.removeAllTextures();
}

}  // namespace
