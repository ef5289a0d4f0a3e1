#include "shell/LogoMediator.h"

#include <algorithm>

#include "core/Director.h"
#include "scene/Sprite.h"
#include "shell/ADManager.h"
#include "shell/StartScene.h"

using namespace qe;

Scene* LogoMediator::createScene() {
    Scene* scene = Scene::create();
    if (LogoMediator* logo = create()) scene->addChild(logo);
    return scene;
}

bool LogoMediator::init() {
    Layer::init();
    onRun();
    return true;
}

void LogoMediator::onRun() {
    ADManager::hideBanner();
    Size win = Director::getInstance()->getWinSize();
    Sprite* logo = Sprite::create("Default.png");
    logo->setPosition(win.width / 2, win.height / 2);
    logo->setScale(std::max(win.width / 640.0f, win.height / 960.0f));  // the splash's own 640 x 960 reference
    addChild(logo);
    scheduleOnce([this](float) { endCallBack(); }, 1.5f, "endCallBack");
    StartScene::prefetchPictures();  // decoded while the logo shows
}

void LogoMediator::endCallBack() { Director::getInstance()->replaceScene(StartScene::createScene(false)); }
