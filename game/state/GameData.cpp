#include "state/GameData.h"

#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "state/Progress.h"
#include "utils/GameOther.h"

namespace {
GameData* instance = nullptr;  // lives for the process unless dropped
}

GameData* GameData::getInstance() {
    // The pointer is set only after the constructor returns, so nothing the constructor reaches
    // may call getInstance().
    if (!instance) instance = new GameData();
    return instance;
}

void GameData::destroyInstance() {
    if (!instance) return;
    Progress::stop();  // it reads this instance every frame
    instance->setMakeUpRender(nullptr);
    delete instance;
    instance = nullptr;
}

GameData::GameData() {
    readSettings();
    initDressupData();
    initMakeupData();
    initMacheData();
}

void GameData::readSettings() {
    auto text = qe::FileUtils::readText(kSettingsFile);
    if (!text) {
        qe::log("GameData: no deployment settings (\"%s\" cannot be read); the ad and analytics ids stay empty",
                kSettingsFile);
        return;
    }
    nlohmann::json settings = nlohmann::json::parse(*text, nullptr, false);
    if (!settings.is_object()) {
        qe::log("GameData: \"%s\" is not a JSON object; the ad and analytics ids stay empty", kSettingsFile);
        return;
    }
    std::pair<const char*, std::string*> fields[] = {
        {"adcolonyid", &adcolonyid}, {"adcolonyzone", &adcolonyzone}, {"rewardvideoid", &rewardvideoid},
        {"bannerid", &bannerid},     {"amobid", &amobid},             {"appname", &appname},
        {"apppicname", &apppicname}, {"appurl", &appurl},             {"cbid", &cbid},
        {"cbsig", &cbsig},           {"mobilecoreid", &mobilecoreid}, {"UACode", &UACode},
    };
    if (settings.empty())
        qe::log("GameData: \"%s\" holds no settings; the ad and analytics ids stay empty", kSettingsFile);
    for (auto& [key, field] : fields) {
        auto it = settings.find(key);
        if (it == settings.end()) continue;
        if (it->is_string())
            *field = it->get<std::string>();
        else
            qe::log("GameData: \"%s\" in \"%s\" is not text; it stays empty", key, kSettingsFile);
    }
    if (auto it = settings.find("ads"); it != settings.end()) {
        if (it->is_boolean())
            ads = it->get<bool>();
        else
            qe::log("GameData: \"ads\" in \"%s\" is not true or false; ads stay on", kSettingsFile);
    }
    if (!ads) qe::log("GameData: a deployment without ads: no ad call reaches the host");
    // The two switches of a child-directed deployment: off unless the settings say true.
    std::pair<const char*, bool*> switches[] = {{"parentalGate", &parentalGate}, {"keepProgress", &keepProgress}};
    for (auto& [key, field] : switches) {
        auto it = settings.find(key);
        if (it == settings.end()) continue;
        if (it->is_boolean())
            *field = it->get<bool>();
        else
            qe::log("GameData: \"%s\" in \"%s\" is not true or false; it stays off", key, kSettingsFile);
    }
    if (parentalGate) qe::log("GameData: sharing and e-mail wait for a grown-up's gate");
}

// One rule, with no exception for the texture already held: the caller retained what it stores,
// so the reference held until now is given back even when it is the same texture.
void GameData::setMakeUpRender(qe::RenderTexture* render) {
    qe::RenderTexture* previous = MakeUpRender;
    MakeUpRender = render;
    if (render != previous || render) ++makeUpRenderVersion;
    if (previous) previous->release();
}

void GameData::initDressupData() {
    HairIndex = HatIndex = NecklaceIndex = EarringIndex = DressIndex = ShangyiIndex = KuziIndex = ZhuangshiIndex =
        XiegengIndex = 0;
}

void GameData::initMakeupData() {
    // These four are shared with initDressupData, so resetting the makeup also drops those
    // dress-up choices.
    HairIndex = EarringIndex = NecklaceIndex = XiegengIndex = 0;
    setMakeUpRender(nullptr);
}

// 0 stands for the first skin, pifu1, which SelectScene::initMache leaves as it is.
void GameData::initMacheData() { ChuanglianIndex = CheshenIndex = ChedingIndex = ChediIndex = ChelunIndex = 0; }

void GameData::initMaskData() {
    GameOther::spaToufa = GameOther::spaMianmo = GameOther::spaYandai = GameOther::spaHaitou = GameOther::spaQueban =
        false;
    GameOther::spaFengci.fill(false);
    GameOther::spaFengci2.fill(false);
    GameOther::spaZamei.fill(false);
}
