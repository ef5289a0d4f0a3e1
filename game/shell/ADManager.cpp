#include "shell/ADManager.h"

#include "base/Log.h"
#include "core/Director.h"
#include "host/Host.h"
#include "shell/GameScene.h"
#include "state/GameData.h"

using namespace qe;

std::string ADManager::hostClass = "org/quiltera/game/AppActivity";

namespace {
void call(const char* method) { Host::callStaticVoid(ADManager::hostClass, method); }
// A deployment without ads asks the host for none.
void callAd(const char* method) {
    if (GameData::getInstance()->getAds()) call(method);
}
}  // namespace

void ADManager::showBanner() { callAd("showAdmobJNI"); }
void ADManager::hideBanner() { callAd("hideAdmobJNI"); }
void ADManager::showCBInterstial() { callAd("showChartBoostJNI"); }
bool ADManager::interstitialPending = false;

void ADManager::showAmobInterstial() {
    // Without ads nothing is shown, so it has closed at once: whoever waits for it goes on.
    if (!GameData::getInstance()->getAds()) {
        cacheAdClosed();
        return;
    }
    // One ad at a time: a second press while the host loads or shows one would show two.
    if (interstitialPending) {
        log("ADManager: an interstitial is already on its way");
        return;
    }
    interstitialPending = true;
    // A host without the method shows nothing and will never report back.
    if (!Host::callStaticVoid(hostClass, "showAdmobInterstitialAdJNI")) interstitialPending = false;
}
void ADManager::showAlert() { call("showMessage"); }

void ADManager::bannerCallBack() {
    // Negative and in proportion to the window: a height of 2048 gives -240. It is stored even
    // while no scene exists.
    GameScene::menuOffY = Director::getInstance()->getWinSize().height * -120.0f / 1024.0f;
    if (GameScene::gameScene) GameScene::gameScene->applyMenuOffset();
}

void ADManager::cacheAdClosed() {
    interstitialPending = false;
    if (GameScene::gameScene && GameScene::_houseIndex == houseMakeUp)
        GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
}

void ADManager::initAdFail() { cacheAdClosed(); }

void ADManager::registerCallbacks() {
    Host::setCallback(Host::kBannerShown, bannerCallBack);
    Host::setCallback(Host::kInterstitialClosed, cacheAdClosed);
    Host::setCallback(Host::kInterstitialFailed, initAdFail);
}
