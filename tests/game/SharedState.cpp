// Linked into the game's test programs: after every test the game's process-wide state (the
// hub's statics, the rooms' shared flags, the stored choices) is put back as the program
// started, so a test program passes whole as well as one test per process.
#include <gtest/gtest.h>

#include "rooms/PrintScreen.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/SelectScene.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

namespace {

struct Shared {
    int houseIndex;
    float menuOffY;
    bool isrefresh, isNoStart, isSound;
    decltype(GameOther::macheItems) macheItems;
    decltype(GameOther::macheIndexVector) macheIndexVector;
    bool spaToufa, spaMianmo, spaYandai, spaHaitou, spaQueban, isFormSpa, isPlay, isMenuTouch;
    decltype(GameOther::spaFengci) spaFengci, spaFengci2;
    decltype(GameOther::spaZamei) spaZamei;
    decltype(GameOther::mianmos) mianmos;
    decltype(GameOther::duihua) duihua;
    float jiejingPosx;

    static Shared now() {
        return {GameScene::_houseIndex, GameScene::menuOffY, GameScene::isrefresh, StartScene::_isNoStart,
                StartScene::isSound, GameOther::macheItems, GameOther::macheIndexVector, GameOther::spaToufa,
                GameOther::spaMianmo, GameOther::spaYandai, GameOther::spaHaitou, GameOther::spaQueban,
                GameOther::isFormSpa, GameOther::isPlay, GameOther::isMenuTouch, GameOther::spaFengci,
                GameOther::spaFengci2, GameOther::spaZamei, GameOther::mianmos, GameOther::duihua,
                GameOther::jiejingPosx};
    }
    void restore() const {
        GameScene::_houseIndex = houseIndex;
        GameScene::menuOffY = menuOffY;
        GameScene::isrefresh = isrefresh;
        GameScene::gameScene = nullptr;
        StartScene::_isNoStart = isNoStart;
        StartScene::isSound = isSound;
        GameOther::macheItems = macheItems;
        GameOther::macheIndexVector = macheIndexVector;
        GameOther::spaToufa = spaToufa, GameOther::spaMianmo = spaMianmo, GameOther::spaYandai = spaYandai;
        GameOther::spaHaitou = spaHaitou, GameOther::spaQueban = spaQueban;
        GameOther::isFormSpa = isFormSpa, GameOther::isPlay = isPlay, GameOther::isMenuTouch = isMenuTouch;
        GameOther::spaFengci = spaFengci, GameOther::spaFengci2 = spaFengci2, GameOther::spaZamei = spaZamei;
        GameOther::mianmos = mianmos, GameOther::duihua = duihua, GameOther::jiejingPosx = jiejingPosx;
        GameOther::listTouchingNode = nullptr;
        // Pointers into scenes that went with the test's director.
        for (qe::Sprite** s : {&MenuLayer::XMenuSprite, &MenuLayer::_XMenuSprite, &MenuLayer::homeMenuSprite,
                               &MenuLayer::soundMenuSprite, &MenuLayer::refreshMenuSprite, &MenuLayer::photoMenuSprite,
                               &MenuLayer::rightMenuSprite})
            *s = nullptr;
        SelectScene::selectSceneInstance = nullptr;
        ADManager::interstitialPending = false;
        GameData::destroyInstance();
        // The photo's capture texture is made at the window size of its first use.
        PrintScreenManager* photo = PrintScreenManager::getInstance();
        photo->_renderTexture = nullptr;
        photo->_saved = false;
        photo->_action = 0;
    }
};

class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    Shared start_{};
    void OnTestProgramStart(const ::testing::UnitTest&) override { start_ = Shared::now(); }
    void OnTestEnd(const ::testing::TestInfo&) override { start_.restore(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return true;
}();

}  // namespace
