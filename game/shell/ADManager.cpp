#include "shell/ADManager.h"

#include "core/Director.h"
#include "host/Host.h"
#include "shell/GameScene.h"

using namespace qe;

std::string ADManager::hostClass = "org/quiltera/game/AppActivity";

namespace {
void call(const char* method) { Host::callStaticVoid(ADManager::hostClass, method); }
}  // namespace

void ADManager::showBanner() { call("showAdmobJNI"); }
void ADManager::hideBanner() { call("hideAdmobJNI"); }
void ADManager::showCBInterstial() { call("showChartBoostJNI"); }
void ADManager::showAmobInterstial() { call("showAdmobInterstitialAdJNI"); }
void ADManager::showAlert() { call("showMessage"); }

void ADManager::bannerCallBack() {
    GameScene::menuOffY = Director::getInstance()->getWinSize().height * -120.0f / 1024.0f;
    if (GameScene::gameScene) GameScene::gameScene->applyMenuOffset();
}

void ADManager::cacheAdClosed() {
    if (GameScene::gameScene && GameScene::_houseIndex == houseMakeUp)
        GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
}

void ADManager::initAdFail() { cacheAdClosed(); }

void ADManager::registerCallbacks() {
    Host::setCallback(Host::kBannerShown, bannerCallBack);
    Host::setCallback(Host::kInterstitialClosed, cacheAdClosed);
    Host::setCallback(Host::kInterstitialFailed, initAdFail);
}
