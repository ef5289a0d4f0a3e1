// The photo frame and the capture record behind it.
#include "rooms/PrintScreen.h"

#include <filesystem>

#include "action/Actions.h"
#include "base/Log.h"
#include "core/Director.h"
#include "host/Host.h"
#include "mediators/GameSoundManager.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/ParentalGate.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {
constexpr float kHandOverDelay = 0.2f;  // the host is asked once the written frame is on disk

void callHost(const char* method) { Host::callStaticVoid(ADManager::hostClass, method); }

bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

// ---- the capture record ------------------------------------------------------------------

PrintScreenManager* PrintScreenManager::getInstance() {
    static PrintScreenManager instance;
    return &instance;
}

RenderTexture* PrintScreenManager::printScreen() {
    saved = false;
    GameScene* hub = GameScene::gameScene;
    if (!hub) return nullptr;
    if (!renderTexture) {
        Size win = Director::getInstance()->getWinSize();
        renderTexture = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height), true);
        if (!renderTexture) return nullptr;
    }
    // Cleared first: the texture is reused, and a room need not cover every pixel.
    renderTexture->beginWithClear(Color4B(0, 0, 0, 0));
    float s = GameOther::getWindowSmallScale();
    Sprite* mark = Sprite::create("shuiyin_hand.png");
    mark->setPosition(547 * s, 103 * s);
    mark->setScale(s);
    hub->addChild(mark, 10);
    hub->visit();
    renderTexture->end();
    mark->removeFromParent();
    return renderTexture.get();
}

void PrintScreenManager::savePrintScreen() {
    action = 1;
    beginSavePrintScreen();
}

void PrintScreenManager::sharePrintScreen() {
    action = 2;
    beginSavePrintScreen();
}

void PrintScreenManager::sendEmailPrintScreen() {
    action = 3;
    beginSavePrintScreen();
}

bool PrintScreenManager::isWritablePhotoPath(const std::string& path, std::string* why) {
    namespace fs = std::filesystem;
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    fs::path p(path);
    if (path.empty()) return refuse("no path");
    if (!p.is_absolute()) return refuse("not an absolute path");
    for (const auto& part : p)
        if (part == "..") return refuse("the path climbs out of its folder");
    if (!endsWith(path, ".png") && !endsWith(path, ".jpg")) return refuse("only .png and .jpg are written");
    std::error_code error;
    fs::file_status target = fs::symlink_status(p, error);
    if (fs::is_symlink(target)) return refuse("the file is a link");
    if (fs::exists(target) && !fs::is_regular_file(target)) return refuse("not a plain file");
    if (!fs::is_directory(p.parent_path(), error)) return refuse("its folder does not exist");
    return true;
}

void PrintScreenManager::beginSavePrintScreen() {
    if (!renderTexture) return;
    if (!saved) {
        std::optional<std::string> path = Host::callStaticString(ADManager::hostClass, "getSDPictures");
        std::string why;
        if (!path) {
            log("PrintScreen: the host gave no picture path; nothing written");
            return;
        }
        if (!isWritablePhotoPath(*path, &why)) {
            log("PrintScreen: not writing \"%s\": %s", path->c_str(), why.c_str());
            return;
        }
        if (!renderTexture->saveToFile(*path)) {
            log("PrintScreen: could not write \"%s\"", path->c_str());
            return;
        }
        saved = true;
    }
    // The action is bound now: a second button pressed within the delay asks for its own.
    int pressed = action;
    if (Scene* scene = Director::getInstance()->getRunningScene())
        scene->runAction(Sequence::create(DelayTime::create(kHandOverDelay),
                                          CallFunc::create([this, pressed] { savePrintScreening(pressed); })));
}

void PrintScreenManager::savePrintScreening(int what) {
    switch (what) {
        case 1: callHost("savePrintScreen"); break;
        case 2: callHost("sharePrintScreen"); break;
        case 3: callHost("sendEmailPrintScreen"); break;
        default: break;
    }
}

// ---- the frame ---------------------------------------------------------------------------

bool PrintScreen::init() {
    GameMediator::init();
    setName("printScreen");
    return true;
}

void PrintScreen::onEnter() {
    ADManager::hideBanner();
    if (!built) onRun();  // one capture per frame, however often it enters the stage
    built = true;
    GameMediator::onEnter();
}

void PrintScreen::onExit() {
    ADManager::showBanner();
    ADManager::showCBInterstial();
    GameMediator::onExit();
}

void PrintScreen::hidePanels() {
    if (!GameMain::gameMainInstance) return;
    auto& panels = GameMain::gameMainInstance->uiNodes;
    for (size_t i = 0; i < panels.size(); ++i) {
        if (panels[i] && panels[i]->isVisible()) {
            hiddenPanels[i] = panels[i];
            panels[i]->setVisible(false);
        }
    }
}

void PrintScreen::onRun() {
    Size win = Director::getInstance()->getWinSize();
    float s = GameOther::getWindowSmallScale();
    float sx = GameOther::getWindwoWidthScale(), sy = GameOther::getWindwoHeightScale();

    hidePanels();
    photo = PrintScreenManager::getInstance()->printScreen();

    auto* shade = LayerColor::create(Color4B(0, 0, 0, 255), win.width, win.height);
    shade->setName("noclick");
    shade->setOpacity(0);
    shade->runAction(FadeTo::create(0.5f, 122));
    addChild(shade);

    Sprite* frame = Sprite::create("jiepingkuang.png");
    frame->setPosition(386 * sx, 491.5f * sy);
    frame->setScale(sx, sy);
    addChild(frame);
    // Across the window everything is placed by the width scale, as the stretched frame is: by
    // the small scale the photo and buttons would hang off a 4:3 frame's left half.
    Sprite* area = Sprite::create("quyu_jiepingkuang.png");
    area->setPosition(379 * sx, 526.5f * sy);
    area->setScale(sx, sy);
    addChild(area);
    if (photo) {
        photo->removeFromParent();  // the one texture may still hang in an earlier frame
        photo->setAnchorPoint(Vec2(0.5f, 0.5f));
        photo->setPosition(379 * sx, 526.5f * sy);
        photo->setScale(0.8f);
        addChild(photo);
    }
    auto button = [this, s, sx](const char* file, float x, float y) {
        Sprite* b = Sprite::create(file);
        b->setPosition(x * sx, y);
        b->setScale(s);
        addChild(b);
        return b;
    };
    closeButton = button("guanbi.png", 709, 964.5f * sy);
    shareButton = button("fenxiang_jiepingkuang.png", 164.5f, 76 * sy);
    emailButton = button("youjian_jiepingkuang.png", 402.5f, 75 * sy);
    albumButton = button("xiangce_jiepingkuang.png", 609.5f, 76.5f * sy);
}

bool PrintScreen::onTouchBegan(Touch* touch, Event*) {
    Vec2 at = touch->getLocation();
    PrintScreenManager* manager = PrintScreenManager::getInstance();
    if (GameOther::getIsClickNode(closeButton, at)) {
        if (closeButton->getNumberOfRunningActions() == 0) {
            float s = GameOther::getWindowSmallScale();
            closeButton->setScale(s * 0.9f);
            closeButton->runAction(Sequence::create(ScaleTo::create(0.4f, s), CallFunc::create([this] { close(); })));
        }
    } else if (GameOther::getIsClickNode(emailButton, at)) {
        guarded([manager] { manager->sendEmailPrintScreen(); });
    } else if (GameOther::getIsClickNode(albumButton, at)) {
        manager->savePrintScreen();  // the album stays on the device: no gate
    } else if (GameOther::getIsClickNode(shareButton, at)) {
        guarded([manager] { manager->sharePrintScreen(); });
    }
    return true;  // the frame takes every touch while it is open
}

// What hands the photo to other apps waits for a grown-up when the deployment asks for it.
void PrintScreen::guarded(std::function<void()> toHost) {
    if (GameData::getInstance()->getParentalGate())
        ParentalGate::open(this, std::move(toHost));
    else
        toHost();
}

void PrintScreen::close() {
    for (auto& panel : hiddenPanels) {
        if (panel) panel->setVisible(true);
        panel = nullptr;
    }
    if (photo) photo->removeFromParent();
    photo = nullptr;
    RefPtr<PrintScreen> keep(this);  // removed from its parent here; the bar comes back after
    removeFromParent();
    GameScene::setMenuButtonVisiable(true);
}
