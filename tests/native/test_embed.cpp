// The library's entry points played through their C++ functions, as the JNI layer calls them:
// start-up refusals, host threads hammering the game while frames run, a host method calling
// back in, the picture and its size, and real time at two display rates.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "NativeGame.h"
#include "base/Log.h"
#include "core/Director.h"
#include "host/Host.h"
#include "host/RecordingHost.h"

using namespace qe;
namespace native = quiltera::native;
namespace fs = std::filesystem;

namespace {

native::StartSettings settings(int width, int height, std::string assets = QT_PACK_DIR) {
    native::StartSettings s;
    s.width = width;
    s.height = height;
    s.assets = std::move(assets);
    return s;
}

nlohmann::json dumped() { return nlohmann::json::parse(native::dump()); }

std::string sceneKind() { return dumped()["scene"].value("kind", ""); }

bool logged(const std::string& fragment) {
    const nlohmann::json d = dumped();
    for (const auto& line : d["log"])
        if (line.get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) native::frame();
}

// A host whose every method calls the library back, as a careless Java host might.
class CallingBackHost : public RecordingHost {
public:
    bool callStaticVoid(const std::string& className, const std::string& method) override {
        bool found = RecordingHost::callStaticVoid(className, method);
        native::frame();
        native::frame(0.5);
        std::vector<uint8_t> pixels(16);
        answers.push_back(native::picture(pixels.data(), pixels.size()));
        answers.push_back(native::start(settings(768, 1024)));
        answers.push_back(native::dump() == "{}");
        native::touchBegan(0, 10, 10);  // input only queues, which is harmless here
        native::touchEnded(0, 10, 10);
        native::pause();
        native::resume();
        return found;
    }
    std::vector<bool> answers;
};

}  // namespace

TEST(EmbeddedStart, RefusesMissingFoldersAndBadSizesThenStartsOnce) {
    const fs::path dir = fs::path(testing::TempDir()) / "quiltera-start";
    fs::create_directories(dir);
    const fs::path file = dir / "pack.txt";
    std::ofstream(file) << "no folder";
    struct Case {
        native::StartSettings s;
        const char* line;
    } refused[] = {
        {settings(768, 1024, (dir / "gone-\xF0\x9F\x8C\xB7").string()), "is missing"},
        {settings(768, 1024, ""), "is missing"},
        {settings(768, 1024, file.string()), "is no folder"},
        {settings(0, 1024), "refusing a 0 x 1024 surface"},
        {settings(768, 9000), "refusing a 768 x 9000 surface"},
    };
    for (const Case& c : refused) {
        Log::clear();
        EXPECT_FALSE(native::start(c.s)) << c.s.assets;
        EXPECT_TRUE(Log::contains(c.line)) << c.line;
        EXPECT_FALSE(native::started());
    }
    EXPECT_EQ(native::dump(), "{}");
    native::frame();  // nothing runs before start
    ASSERT_TRUE(native::start(settings(1080, 1920)));
    EXPECT_FALSE(native::start(settings(1080, 1920)));
    EXPECT_TRUE(logged("already started"));
}

TEST(EmbeddedThreads, HostThreadsHammerTheGameWhileFramesRun) {
    ASSERT_TRUE(native::start(settings(768, 1024)));
    std::atomic<bool> done{false};
    std::atomic<int> dumps{0};
    std::atomic<int> badDumps{0};
    auto fingers = [&](unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> x(0, 768), y(0, 1024);
        while (!done) {
            int id = static_cast<int>(rng() % 3);
            float px = x(rng), py = y(rng);
            native::touchBegan(id, px, py);
            for (int k = 0; k < 5; ++k) native::touchMoved(id, px + k * 20, py);
            if (rng() % 4 == 0) native::touchCancelled(id, px, py);
            else native::touchEnded(id, px + 100, py);
            std::this_thread::yield();
        }
    };
    auto lifecycle = [&] {
        std::mt19937 rng(7);
        while (!done) {
            switch (rng() % 6) {
            case 0: native::pause(); break;
            case 1: native::resume(); break;
            case 2: native::backKey(); break;
            case 3: Host::fire(Host::kBannerShown); break;
            case 4: Host::fire(Host::kInterstitialClosed); break;
            default: native::resize(rng() % 2 ? 768 : 1080, rng() % 2 ? 1024 : 1920); break;
            }
            std::this_thread::yield();
        }
        native::resume();
    };
    auto snapshots = [&] {
        while (!done) {
            auto d = nlohmann::json::parse(native::dump(), nullptr, false);
            if (d.is_discarded() || !d.contains("tree")) ++badDumps;
            ++dumps;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(fingers, 1u);
    threads.emplace_back(fingers, 2u);
    threads.emplace_back(lifecycle);
    threads.emplace_back(snapshots);
    std::vector<uint8_t> pixels(1080 * 1920 * 4);
    for (int i = 0; i < 1200; ++i) {
        native::frame(1.0 / 60);
        if (i % 30 == 0) native::picture(pixels.data(), pixels.size());
    }
    done = true;
    for (auto& t : threads) t.join();
    frames(2);
    EXPECT_GT(dumps.load(), 0);
    EXPECT_EQ(badDumps.load(), 0);
    EXPECT_NE(sceneKind(), "");
}

TEST(EmbeddedThreads, AHostMethodCallingBackIsRefusedWithALogLine) {
    // The splash hides the banner while the game starts: the first host call comes from inside start.
    auto& host = Host::install<CallingBackHost>();
    host.answerVoid("hideAdmobJNI");
    host.answerVoid("showMessage");
    ASSERT_TRUE(native::start(settings(768, 1024)));
    // Each call back answers picture false, start false, dump "{}".
    auto everyCallRefused = [&] {
        if (host.answers.empty() || host.answers.size() % 3 != 0) return false;
        for (size_t i = 0; i < host.answers.size(); i += 3)
            if (host.answers[i] || host.answers[i + 1] || !host.answers[i + 2]) return false;
        return true;
    };
    frames(120);
    ASSERT_FALSE(host.answers.empty());
    EXPECT_TRUE(everyCallRefused());
    EXPECT_EQ(sceneKind(), "title");

    // The back key on the title asks for the host's message, whose method calls back.
    size_t before = host.answers.size();
    native::backKey();
    frames(2);
    ASSERT_GT(host.answers.size(), before);
    EXPECT_TRUE(everyCallRefused());
    EXPECT_TRUE(logged("frame called from inside the game"));
    EXPECT_TRUE(logged("picture called from inside the game"));
    EXPECT_TRUE(logged("dump called from inside the game"));
    EXPECT_TRUE(logged("start called from inside the game"));
    frames(60);
    EXPECT_EQ(sceneKind(), "title");  // the queued pause and resume left it playing
    EXPECT_FALSE(dumped()["log"].empty());
}

TEST(EmbeddedPicture, DrawsOnlyWhenAskedAndFollowsTheSurfaceSize) {
    ASSERT_TRUE(native::start(settings(768, 1024)));
    int renders = 0;
    Director::getInstance()->setOverlay([&](Framebuffer&) { ++renders; });
    frames(120);
    EXPECT_EQ(renders, 0);  // frames alone draw nothing

    std::vector<uint8_t> small(768 * 1024 * 4 - 1);
    EXPECT_FALSE(native::picture(small.data(), small.size()));
    EXPECT_TRUE(logged("needs 3145728 bytes"));
    EXPECT_FALSE(native::picture(nullptr, 0));

    std::vector<uint8_t> pixels(768 * 1024 * 4);
    ASSERT_TRUE(native::picture(pixels.data(), pixels.size()));
    EXPECT_EQ(renders, 1);
    ASSERT_TRUE(native::picture(pixels.data(), pixels.size()));
    EXPECT_EQ(renders, 1);  // nothing changed: the last picture again
    // R, G, B, A bytes of the premultiplied framebuffer.
    const uint32_t word = Director::getInstance()->getFramebuffer().pixels()[768 * 512 + 384];
    const uint8_t* px = &pixels[(768 * 512 + 384) * 4];
    EXPECT_EQ(px[0], (word >> 16) & 0xFF);
    EXPECT_EQ(px[1], (word >> 8) & 0xFF);
    EXPECT_EQ(px[2], word & 0xFF);
    EXPECT_EQ(px[3], word >> 24);
    EXPECT_EQ(px[3], 255);  // the game covers its window

    struct Turn {
        int width, height;
    } turns[] = {{1080, 1920}, {2048, 1536}, {768, 1024}};
    for (const Turn& t : turns) {
        native::resize(t.width, t.height);
        frames(30);
        const size_t bytes = static_cast<size_t>(t.width) * t.height * 4;
        std::vector<uint8_t> wrong(bytes == pixels.size() ? bytes - 4 : pixels.size());
        EXPECT_FALSE(native::picture(wrong.data(), wrong.size())) << t.width;
        std::vector<uint8_t> right(bytes);
        EXPECT_TRUE(native::picture(right.data(), right.size())) << t.width;
        EXPECT_EQ(Director::getInstance()->getWinSize().width, t.width);
        EXPECT_EQ(sceneKind(), "title") << "the title is built anew for " << t.width;
    }
    native::resize(0, 100);
    frames(1);
    EXPECT_TRUE(logged("refusing a 0 x 100 surface"));
    EXPECT_EQ(Director::getInstance()->getWinSize().width, 768);
}

namespace {
// The world point of the first node named `name` in a dumped tree.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    auto children = node.find("children");
    if (children == node.end()) return nullptr;
    for (const auto& child : *children)
        if (const nlohmann::json* found = findNode(child, name)) return found;
    return nullptr;
}

// Plays `seconds` of wall time at `hz` frames a second in a child process, taps the title's
// start button from wall time 4 s to 4.1 s (frame boundaries of both rates), and answers the dump's
// lasting parts.
nlohmann::json playAt(int hz, double seconds) {
    const std::string out = testing::TempDir() + "quiltera-rate-" + std::to_string(hz) + ".json";
    pid_t child = fork();
    if (child == 0) try {
        bool ok = native::start(settings(768, 1024));
        const int count = static_cast<int>(seconds * hz);
        float x = 0, y = 0;
        for (int i = 1; ok && i <= count; ++i) {
            native::frame(1.0 / hz);
            if (i == 4 * hz) {
                const nlohmann::json now = dumped();
                const nlohmann::json* button = findNode(now["tree"], "button_2_start");
                ok = button != nullptr;
                if (!ok) break;
                x = (*button)["world"][0];
                y = (*button)["world"][1];
                native::touchBegan(0, x, y);
            }
            if (i == 4 * hz + hz / 10) native::touchEnded(0, x, y);
        }
        nlohmann::json d = dumped();
        std::ofstream(out) << nlohmann::json{{"scene", d["scene"]}, {"tree", d["tree"]}, {"audio", d["audio"]},
                                             {"state", d["state"]}}.dump();
        _exit(ok ? 0 : 1);
    } catch (const std::exception& e) {
        fprintf(stderr, "the %d Hz run: %s\n", hz, e.what());
        _exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the " << hz << " Hz run ended with status " << status;
        return {};
    }
    std::ifstream in(out);
    return nlohmann::json::parse(in, nullptr, false);
}
}  // namespace

TEST(EmbeddedTime, A120HzHostAndA30HzHostReachTheSameStateAtTheSameWallTime) {
    for (double at : {1.0, 3.9, 8.0}) {
        nlohmann::json fast = playAt(120, at);
        nlohmann::json slow = playAt(30, at);
        ASSERT_TRUE(fast.is_object() && slow.is_object());
        EXPECT_EQ(fast["scene"], slow["scene"]) << at;
        EXPECT_EQ(fast["audio"], slow["audio"]) << at;
        EXPECT_EQ(fast["state"], slow["state"]) << at;
        EXPECT_TRUE(fast["tree"] == slow["tree"]) << "the node trees differ at " << at << " s";
    }
    // The tap took: the start button led on from the title at both rates.
    EXPECT_EQ(playAt(30, 8.0)["scene"].value("kind", ""), "hub");
}

#if QE_HAVE_GL
#include <GLES2/gl2.h>

#include "harness/PictureDiff.h"
#include "gpu/EglOffscreen.h"

namespace {
// What the host's framebuffer holds, rows top first (GL's are bottom first).
std::vector<uint8_t> readBound(int width, int height) {
    std::vector<uint8_t> up(static_cast<size_t>(width) * height * 4), out(up.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::copy_n(up.data() + (height - 1 - y) * row, row, out.data() + y * row);
    return out;
}
}  // namespace

// A GLSurfaceView host: the library draws into the context current on its drawing thread, and
// shows what the picture shows (the renderers' comparison holds the same limits), at three
// surface sizes and again after the host made a new context.
TEST(EmbeddedGl, DrawsIntoTheHostsCurrentContextWhatThePictureShows) {
    EXPECT_FALSE(native::drawGl(768, 1024));  // before start
    ASSERT_TRUE(native::start(settings(768, 1024)));
    frames(30);
    EXPECT_FALSE(native::drawGl(768, 1024));  // no context is current yet
    EXPECT_TRUE(logged("drawGl needs a current OpenGL ES 2 context"));

    auto context = std::make_unique<EglOffscreen>();
    if (!context->create(768, 1024)) GTEST_SKIP() << "no OpenGL ES 2 context can be made here";
    struct Surface {
        int width, height;
        bool newContext;
    } surfaces[] = {{768, 1024, false}, {1080, 1920, false}, {2048, 1536, false}, {768, 1024, true}};
    for (const Surface& s : surfaces) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << (s.newContext ? " in a new context" : ""));
        if (s.newContext) {
            context.reset();
            context = std::make_unique<EglOffscreen>();
            ASSERT_TRUE(context->create(s.width, s.height));
            native::glContextCreated();
        } else {
            ASSERT_TRUE(context->resize(s.width, s.height));
        }
        native::resize(s.width, s.height);
        frames(90);  // the title, built anew for the size, has come in
        std::vector<uint8_t> soft(static_cast<size_t>(s.width) * s.height * 4);
        ASSERT_TRUE(native::picture(soft.data(), soft.size()));
        ASSERT_TRUE(native::drawGl(s.width, s.height));
        const std::vector<uint8_t> gl = readBound(s.width, s.height);
        const test::PictureDiff d = test::comparePictures(soft, gl, 32);
        EXPECT_LE(d.mean, 0.25) << d;
        EXPECT_LE(d.overShare, 0.005) << d;
        // Drawn anew each call (the host swaps after it), not only when something changed.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(native::drawGl(s.width, s.height));
        EXPECT_EQ(test::comparePictures(gl, readBound(s.width, s.height), 0).largest, 0);
    }
}
#endif
