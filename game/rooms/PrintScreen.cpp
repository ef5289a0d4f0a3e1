// The photo frame and the capture record behind it.
#include "rooms/PrintScreen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "action/Actions.h"
#include "base/Log.h"
#include "core/Director.h"
#include "image/Texture.h"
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

const char* const kFramePicture = "jiepingkuang.png";
const char* const kAreaPicture = "quyu_jiepingkuang.png";
const char* const kMarkPicture = "shuiyin_hand.png";
const char* const kClosePicture = "guanbi.png";
const char* const kSharePicture = "fenxiang_jiepingkuang.png";
const char* const kEmailPicture = "youjian_jiepingkuang.png";
const char* const kAlbumPicture = "xiangce_jiepingkuang.png";

// Sends the method's name alone: no path goes along and no result comes back.
void callHost(const char* method) { Host::callStaticVoid(ADManager::hostClass, method); }

// The text must be longer than the tail, so a bare ".png" fails; the same test keeps the unsigned
// subtraction from wrapping. For "a.png" the compare starts at 5 - 4 = 1. Case counts: "a.PNG"
// does not match.
bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

// ---- the capture record ------------------------------------------------------------------

PrintScreenManager* PrintScreenManager::getInstance() {
    // Built at the first call and kept until the program ends, so the texture, the saved flag and
    // the last action outlive the frame that used them.
    static PrintScreenManager instance;
    return &instance;
}

RenderTexture* PrintScreenManager::printScreen() {
    _saved = false;
    GameScene* hub = GameScene::gameScene;
    if (!hub) return nullptr;
    if (!_renderTexture) {
        Size win = Director::getInstance()->getWinSize();
        _renderTexture = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height), true);
        if (!_renderTexture) return nullptr;
    }
    // Cleared first: the texture is reused, and a room need not cover every pixel.
    _renderTexture->beginWithClear(Color4B(0, 0, 0, 0));
    float s = GameOther::getWindowSmallScale();
    Sprite* mark = Sprite::create(kMarkPicture);
    mark->setPosition(547 * s, 103 * s);
    mark->setScale(s);
    hub->addChild(mark, 10);
    hub->visit();
    _renderTexture->end();
    mark->removeFromParent();
    return _renderTexture.get();
}

void PrintScreenManager::savePrintScreen() {
    _action = 1;
    beginSavePrintScreen();
}

void PrintScreenManager::sharePrintScreen() {
    _action = 2;
    beginSavePrintScreen();
}

void PrintScreenManager::sendEmailPrintScreen() {
    _action = 3;
    beginSavePrintScreen();
}

bool PrintScreenManager::isWritablePhotoPath(const std::string& path, std::string* why) {
    namespace fs = std::filesystem;
    // Returns false itself, so a failed check is a single return; the reason is dropped when the
    // caller passes a null why.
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
    // Looks at the entry itself without following a link, which is what lets the next test see
    // one. A name that does not exist yet passes both tests; an existing plain file passes too and
    // will be written over.
    fs::file_status target = fs::symlink_status(p, error);
    if (fs::is_symlink(target)) return refuse("the file is a link");
    if (fs::exists(target) && !fs::is_regular_file(target)) return refuse("not a plain file");
    // The error argument makes a failed lookup answer false instead of throwing.
    if (!fs::is_directory(p.parent_path(), error)) return refuse("its folder does not exist");
    return true;
}

// The picture goes to a fresh name of our own beside the target (created exclusively, so never
// through a link) and is renamed into place once whole: a write that fails half way leaves no
// half photo, and the final name is never opened (a link put there is replaced, not followed).
bool PrintScreenManager::writePhoto(const RenderTexture& texture, const std::string& path, std::string* why) {
    namespace fs = std::filesystem;
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    fs::path target(path);
    std::string ext = target.extension().string();
    std::string pattern = (target.parent_path() / ("." + target.stem().string() + "-XXXXXX" + ext)).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemps(name.data(), static_cast<int>(ext.size()), O_CLOEXEC);
    if (fd < 0) return fail(std::string("no file could be made beside it (") + std::strerror(errno) + ")");
    fchmod(fd, 0644);  // the album's, not only ours as a temporary file would be
    close(fd);
    std::string temp(name.data());
    if (!texture.saveToFile(temp)) {
        unlink(temp.c_str());
        return fail("the picture could not be encoded or stored");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string reason = std::strerror(errno);
        unlink(temp.c_str());
        return fail("it could not be put in place (" + reason + ")");
    }
    return true;
}

void PrintScreenManager::beginSavePrintScreen() {
    if (!_renderTexture) return;
    if (!_saved) {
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
        if (!writePhoto(*_renderTexture, *path, &why)) {
            log("PrintScreen: could not write \"%s\": %s", path->c_str(), why.c_str());
            return;
        }
        _saved = true;
    }
    // The action is bound now: a second button pressed within the delay asks for its own.
    int pressed = _action;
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

void PrintScreen::prefetchPictures() {
    TextureCache::instance().prefetch({kMarkPicture, kFramePicture, kAreaPicture, kClosePicture, kSharePicture,
                                       kEmailPicture, kAlbumPicture},
                                      true);
}

bool PrintScreen::init() {
    GameMediator::init();
    setName("printScreen");
    return true;
}

void PrintScreen::onEnter() {
    ADManager::hideBanner();
    if (!_built) onRun();  // one capture per frame, however often it enters the stage
    _built = true;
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
            _hiddenPanels[i] = panels[i];
            panels[i]->setVisible(false);
        }
    }
}

void PrintScreen::onRun() {
    Size win = Director::getInstance()->getWinSize();
    float s = GameOther::getWindowSmallScale();
    float sx = GameOther::getWindwoWidthScale(), sy = GameOther::getWindwoHeightScale();

    hidePanels();
    _photo = PrintScreenManager::getInstance()->printScreen();

    auto* shade = LayerColor::create(Color4B(0, 0, 0, 255), win.width, win.height);
    shade->setName("noclick");
    shade->setOpacity(0);
    shade->runAction(FadeTo::create(0.5f, 122));
    addChild(shade);

    Sprite* frame = Sprite::create(kFramePicture);
    frame->setPosition(386 * sx, 491.5f * sy);
    frame->setScale(sx, sy);
    addChild(frame);
    // Across the window everything is placed by the width scale, as the stretched frame is: by
    // the small scale the photo and buttons would hang off a 4:3 frame's left half.
    Sprite* area = Sprite::create(kAreaPicture);
    area->setPosition(379 * sx, 526.5f * sy);
    area->setScale(sx, sy);
    addChild(area);
    if (_photo) {
        _photo->removeFromParent();  // the one texture may still hang in an earlier frame
        _photo->setAnchorPoint(Vec2(0.5f, 0.5f));
        _photo->setPosition(379 * sx, 526.5f * sy);
        _photo->setScale(0.8f);
        addChild(_photo);
    }
    auto button = [this, s, sx](const char* file, float x, float y) {
        Sprite* b = Sprite::create(file);
        b->setPosition(x * sx, y);
        b->setScale(s);
        addChild(b);
        return b;
    };
    _closeButton = button(kClosePicture, 709, 964.5f * sy);
    _shareButton = button(kSharePicture, 164.5f, 76 * sy);
    _emailButton = button(kEmailPicture, 402.5f, 75 * sy);
    _albumButton = button(kAlbumPicture, 609.5f, 76.5f * sy);
}

bool PrintScreen::onTouchBegan(Touch* touch, Event*) {
    Vec2 at = touch->getLocation();
    PrintScreenManager* manager = PrintScreenManager::getInstance();
    if (GameOther::getIsClickNode(_closeButton, at)) {
        if (_closeButton->getNumberOfRunningActions() == 0) {
            float s = GameOther::getWindowSmallScale();
            _closeButton->setScale(s * 0.9f);
            _closeButton->runAction(Sequence::create(ScaleTo::create(0.4f, s), CallFunc::create([this] { close(); })));
        }
    } else if (GameOther::getIsClickNode(_emailButton, at)) {
        guarded([manager] { manager->sendEmailPrintScreen(); });
    } else if (GameOther::getIsClickNode(_albumButton, at)) {
        manager->savePrintScreen();  // the album stays on the device: no gate
    } else if (GameOther::getIsClickNode(_shareButton, at)) {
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
    for (auto& panel : _hiddenPanels) {
        if (panel) panel->setVisible(true);
        panel = nullptr;
    }
    if (_photo) _photo->removeFromParent();
    _photo = nullptr;
    RefPtr<PrintScreen> keep(this);  // removed from its parent here; the bar comes back after
    removeFromParent();
    GameScene::setMenuButtonVisiable(true);
}
