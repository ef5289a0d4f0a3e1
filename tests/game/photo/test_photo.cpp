// The photo frame through the menu bar's photo button: what the capture holds, the frame's
// layout, each button's host call, the written file, and paths the frame refuses to write.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "mediators/ButtonMediator.h"
#include "rooms/PrintScreen.h"
#include "scene/Scene.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "utils/GameOther.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {

// Menu buttons on a 768 x 1024 window: the open button and, in the open column, the photo.
const Vec2 kOpen(53, 971), kPhoto(53, 683);
// The panel's marker colour: a capture pixel equal to it at (400, 700) would mean the panel got
// into the photo.
const Color4B kPanelRed(255, 0, 0, 255);

struct PhotoRoom {
    explicit PhotoRoom(Size window = Size(768, 1024)) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        host = &Host::install<RecordingHost>();
        // The room makes ad requests of its own through the same host, so those calls are answered
        // along with the three photo actions.
        for (const char* m : {"savePrintScreen", "sharePrintScreen", "sendEmailPrintScreen", "showAdmobJNI",
                              "hideAdmobJNI", "showChartBoostJNI"})
            host->answerVoid(m);
        folder = test::scratchFolder("photo");
        path = folder + "/photo.png";
        host->answerString("getSDPictures", path);
        ADManager::registerCallbacks();
        GameScene::roomFactory = [](int) { return ButtonMediator::create(); };  // a room with nothing of its own
        Director::getInstance()->replaceScene(GameScene::createScene(houseMask, false));
        // The scene is built during this frame; gameScene and gameMainInstance, used just below,
        // belong to it.
        stage.frames(1);
        // A red tool panel in the top half, registered as the room's first panel.
        panel = LayerColor::create(kPanelRed, 200, 200);
        // Covers x 300 to 500 and y 600 to 800, so (400, 700), the point the tests sample, is its
        // middle.
        panel->setPosition(300, 600);
        GameScene::gameScene->addChild(panel, 5);
        GameMain::gameMainInstance->uiNodes[0] = panel;
    }
    // The factory is static and outlives the fixture; left set, it would give plain rooms to
    // whatever test runs next.
    ~PhotoRoom() { GameScene::roomFactory = nullptr; }

    void takePhoto() {
        stage.tap(kOpen);
        stage.advance(1.1);
        stage.tap(kPhoto);
        stage.frames(1);
    }
    PrintScreen* frame() const { return dynamic_cast<PrintScreen*>(stage.scene()->getChildByName("printScreen")); }
    Vec2 centre(Node* n) const {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    int count(const std::string& method) const {
        int n = 0;
        for (const auto& m : host->methods()) n += m == method;
        return n;
    }
    // The capture's pixel at a window point (rows top first in the image).
    Color4B captured(Vec2 at) const {
        return PrintScreenManager::getInstance()->_renderTexture->getFramebuffer().colorAt(static_cast<int>(at.x),
                                                                                          static_cast<int>(at.y));
    }

    // Declared first so that it is constructed before the other members and destroyed after them.
    test::Stage stage;
    RecordingHost* host = nullptr;
    std::string folder, path;
    LayerColor* panel = nullptr;
};

}  // namespace

// Compares the capture with the live room at the same points. Both reference pixels must be read
// before the photo is taken, while the room is still drawn without the frame over it.
TEST(Photo, TheFrameShowsTheRoomWithoutItsPanelsAndMenuButWithTheWatermark) {
    PhotoRoom room;
    // With the bar hidden, the pixel at the open button's place shows the room behind it, which is
    // what the photo should hold there. The bar has to come back before takePhoto(), which taps
    // it.
    GameScene::setMenuButtonVisiable(false);
    Color4B underMenu = room.stage.render().colorAt(53, 971);
    GameScene::setMenuButtonVisiable(true);
    Color4B underMark = room.stage.render().colorAt(547, 103);
    room.takePhoto();
    ASSERT_NE(room.frame(), nullptr);
    EXPECT_FALSE(GameScene::gameScene->menuLayer->isVisible());
    EXPECT_FALSE(room.panel->isVisible());
    EXPECT_NE(room.captured(Vec2(400, 700)), kPanelRed);
    EXPECT_EQ(room.captured(kOpen), underMenu) << "the menu bar is in the photo";
    EXPECT_NE(room.captured(Vec2(547, 103)), underMark) << "no watermark where it belongs";
    EXPECT_EQ(room.captured(Vec2(547, 103)).a, 255);
}

TEST(Photo, TheFrameIsLaidOutByTheWindowsScales) {
    // Across the window, positions follow the width scale (the frame is stretched to the window);
    // up it, the height scale; the buttons keep round at the small scale. On 4:3 the width scale
    // is not the small one, so a photo placed by the small scale would hang off the frame.
    for (Size window : {Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        PrintScreenManager::getInstance()->_renderTexture = nullptr;  // made once per run, at its window's size
        PhotoRoom room(window);
        GameScene::gameScene->getParent()->addChild(PrintScreen::create(), 100);
        room.stage.frames(1);
        PrintScreen* f = room.frame();
        ASSERT_NE(f, nullptr);
        float sx = window.width / 768, sy = window.height / 1024, s = std::min(sx, sy);
        struct Row { Node* node; float x, y, scale; };
        for (const Row& r : {Row{f->_closeButton, 709, 964.5f, s}, Row{f->_shareButton, 164.5f, 76, s},
                             Row{f->_emailButton, 402.5f, 75, s}, Row{f->_albumButton, 609.5f, 76.5f, s},
                             Row{f->_photo, 379, 526.5f, 0.8f}}) {
            ASSERT_NE(r.node, nullptr);
            EXPECT_NEAR(r.node->getPositionX(), r.x * sx, 0.05);
            EXPECT_NEAR(r.node->getPositionY(), r.y * sy, 0.05);
            EXPECT_FLOAT_EQ(r.node->getScaleX(), r.scale);
        }
        EXPECT_EQ(f->_photo->getContentSize(), window);
        // The photo lies inside the frame's picture.
        Node* frame = nullptr;
        for (Node* child : f->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getTexture() &&
                                                              sprite->getTexture()->getPath() == "jiepingkuang.png")
                frame = sprite;
        ASSERT_NE(frame, nullptr);
        Rect box = frame->getBoundingBox();
        float halfW = window.width * 0.8f / 2, halfH = window.height * 0.8f / 2;
        EXPECT_GE(f->_photo->getPositionX() - halfW, box.getMinX());
        EXPECT_LE(f->_photo->getPositionX() + halfW, box.getMaxX());
        EXPECT_GE(f->_photo->getPositionY() - halfH, box.getMinY());
        EXPECT_LE(f->_photo->getPositionY() + halfH, box.getMaxY());
    }
}

TEST(Photo, EachButtonAsksTheHostForItsOwnActionAfterTheFileIsWritten) {
    struct Case { const char* button; const char* method; };
    for (const Case& c : {Case{"album", "savePrintScreen"}, Case{"share", "sharePrintScreen"},
                          Case{"email", "sendEmailPrintScreen"}}) {
        SCOPED_TRACE(c.button);
        PhotoRoom room;
        room.takePhoto();
        PrintScreen* f = room.frame();
        ASSERT_NE(f, nullptr);
        Node* button = std::string(c.button) == "album" ? f->_albumButton
                       : std::string(c.button) == "share" ? f->_shareButton : f->_emailButton;
        room.host->clearCalls();
        room.stage.tap(room.centre(button));
        EXPECT_TRUE(fs::exists(room.path));
        EXPECT_EQ(room.count(c.method), 0) << "asked before the hand-over delay";
        room.stage.advance(0.25);
        EXPECT_EQ(room.count(c.method), 1);
        for (const char* other : {"savePrintScreen", "sharePrintScreen", "sendEmailPrintScreen"}) {
            if (std::string(other) == c.method) continue;
            EXPECT_EQ(room.count(other), 0) << other;
        }
    }
}

TEST(Photo, TwoActionsOnOneCaptureWriteOnceAndEachAsksForItsOwn) {
    PhotoRoom room;
    room.takePhoto();
    room.host->clearCalls();
    room.stage.tap(room.centre(room.frame()->_albumButton));
    room.stage.frames(2);
    room.stage.tap(room.centre(room.frame()->_shareButton));  // within the first one's delay
    room.stage.advance(0.3);
    EXPECT_EQ(room.host->methods(),
              (std::vector<std::string>{"getSDPictures", "savePrintScreen", "sharePrintScreen"}));
    RefPtr<Image> written = Image::create();
    ASSERT_TRUE(written->initWithImageFile(room.path));
    EXPECT_EQ(written->getWidth(), 768);
    EXPECT_EQ(written->getHeight(), 1024);
    EXPECT_GT(fs::file_size(room.path), 1000u);
}

// The paths the host may give, accepted ones beside refused ones: an accepted path is written and
// the host asked; a refused one writes nothing, asks nothing and says why.
TEST(Photo, TheFrameWritesOnlyToAPathItMayWrite) {
    std::string folder = test::scratchFolder("photo-paths");
    fs::create_directories(folder + "/sub");
    fs::create_symlink(folder + "/elsewhere.png", folder + "/link.png");
    std::ofstream(folder + "/old.png") << "an earlier photo";
    struct Row { std::string path; bool accepted; };
    const Row rows[] = {
        {folder + "/new.png", true},
        {folder + "/new.jpg", true},
        {folder + "/old.png", true},  // an existing photo at the same path is written over
        {"photo.png", false},
        {folder + "/missing/photo.png", false},
        {folder + "/photo.gif", false},
        {folder + "/sub/../photo.png", false},
        {folder + "/link.png", false},
        {folder + "/sub", false},
        {"", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        std::string why;
        EXPECT_EQ(PrintScreenManager::isWritablePhotoPath(r.path, &why), r.accepted);
        EXPECT_EQ(why.empty(), r.accepted) << why;
        PhotoRoom room;
        room.host->answerString("getSDPictures", r.path);
        room.takePhoto();
        room.host->clearCalls();
        room.stage.tap(room.centre(room.frame()->_albumButton));
        room.stage.advance(0.3);
        EXPECT_EQ(room.count("savePrintScreen"), r.accepted ? 1 : 0);
        EXPECT_EQ(PrintScreenManager::getInstance()->_saved, r.accepted);
        if (r.accepted) {
            RefPtr<Image> written = Image::create();
            EXPECT_TRUE(written->initWithImageFile(r.path)) << "not the capture";
        }
        EXPECT_FALSE(fs::exists(folder + "/elsewhere.png"));
        EXPECT_FALSE(fs::exists(folder + "/photo.png"));
    }
    PhotoRoom room;
    room.host->forget("getSDPictures");  // a host without the method
    room.takePhoto();
    room.stage.tap(room.centre(room.frame()->_albumButton));
    room.stage.advance(0.3);
    EXPECT_EQ(room.count("savePrintScreen"), 0);
}

// A write that fails half way (the file size limit standing in for a full disk) leaves nothing
// under the name nor beside it, claims nothing and asks nothing; the next press writes it whole.
// An older file at the name is replaced whole, never written through.
TEST(Photo, AFailedWriteLeavesNoHalfPhotoAndTheNextPressWritesItWhole) {
    for (const char* ext : {".png", ".jpg"}) {
        SCOPED_TRACE(ext);
        PhotoRoom room;
        std::string folder = test::scratchFolder(std::string("photo-fail") + (ext + 1));
        std::string path = folder + "/photo" + ext;
        std::ofstream(path) << "an older photo";
        room.host->answerString("getSDPictures", path);
        room.takePhoto();
        room.host->clearCalls();

        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        small.rlim_cur = 512;
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        room.stage.tap(room.centre(room.frame()->_albumButton));
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, oldHandler);
        room.stage.advance(0.3);
        EXPECT_EQ(room.count("savePrintScreen"), 0);
        EXPECT_FALSE(PrintScreenManager::getInstance()->_saved);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{std::string("photo") + ext});
        EXPECT_EQ(fs::file_size(path), std::string("an older photo").size());

        room.stage.tap(room.centre(room.frame()->_albumButton));
        room.stage.advance(0.3);
        EXPECT_EQ(room.count("savePrintScreen"), 1);
        RefPtr<Image> written = Image::create();
        ASSERT_TRUE(written->initWithImageFile(path));
        EXPECT_EQ(written->getWidth(), 768);
        EXPECT_EQ(written->getHeight(), 1024);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::others_read);
    }
}

TEST(Photo, ClosingBringsBackThePanelsItHidAndThenTheMenu) {
    PhotoRoom room;
    Node* hiddenBefore = Node::create();
    hiddenBefore->setVisible(false);
    GameScene::gameScene->addChild(hiddenBefore);
    GameMain::gameMainInstance->uiNodes[1] = hiddenBefore;
    room.takePhoto();
    room.stage.tap(room.centre(room.frame()->_closeButton));
    room.stage.advance(0.2);
    EXPECT_NE(room.frame(), nullptr) << "closed before its button's bounce ended";
    EXPECT_FALSE(GameScene::gameScene->menuLayer->isVisible());
    room.stage.advance(0.3);
    EXPECT_EQ(room.frame(), nullptr);
    EXPECT_TRUE(GameScene::gameScene->menuLayer->isVisible());
    EXPECT_TRUE(room.panel->isVisible());
    EXPECT_FALSE(hiddenBefore->isVisible());
}

TEST(Photo, ASecondPhotoIsAFreshCaptureAndANewFile) {
    PhotoRoom room;
    room.takePhoto();
    room.stage.tap(room.centre(room.frame()->_albumButton));
    room.stage.advance(0.3);
    room.stage.tap(room.centre(room.frame()->_closeButton));
    room.stage.advance(0.5);
    ASSERT_EQ(room.frame(), nullptr);
    // Nothing is drawn where the panel was: the reused texture must not keep the old picture.
    for (int tag : {1110, 1112}) GameScene::gameScene->removeChildByTag(tag);
    room.panel->removeFromParent();
    GameMain::gameMainInstance = nullptr;
    fs::remove(room.path);
    room.host->clearCalls();
    room.takePhoto();
    ASSERT_NE(room.frame(), nullptr);
    EXPECT_EQ(room.captured(Vec2(400, 700)).a, 0);
    room.stage.tap(room.centre(room.frame()->_shareButton));
    room.stage.advance(0.3);
    EXPECT_TRUE(fs::exists(room.path));
    EXPECT_EQ(room.count("sharePrintScreen"), 1);
}

TEST(Photo, TheFrameTakesEveryTouchAndTheBackKeyClosesItOnTheWayOut) {
    PhotoRoom room;
    room.takePhoto();
    room.stage.tap(kOpen);  // under the frame: the hidden menu must not unfold
    EXPECT_FALSE(GameScene::gameScene->menuLayer->isColumnOpen());
    room.stage.back();
    // One frame is enough, unlike the close button with its bounce. It is also short of the room
    // switch that the same key press starts, so the panel can still be checked.
    room.stage.frames(1);
    EXPECT_EQ(room.frame(), nullptr);
    EXPECT_TRUE(room.panel->isVisible());
}
