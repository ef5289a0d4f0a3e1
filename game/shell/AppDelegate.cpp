#include "shell/AppDelegate.h"

#include "core/Director.h"
#include "mediators/GameSoundManager.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/LogoMediator.h"
#include "state/Progress.h"

using namespace qe;

void AppDelegate::initGLContextAttrs() { GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("Quiltera"));
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    ADManager::registerCallbacks();
    Progress::start();  // what a child made before, when the deployment keeps it
    director->runWithScene(startRoom >= 0 ? GameScene::createScene(startRoom, false) : LogoMediator::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Progress::saveIfChanged();  // the system may end the app from the background without a word
    Director::getInstance()->stopAnimation();
    GameSoundManager::getInstance()->DidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    GameSoundManager::getInstance()->WillEnterForeground();
}
