// GameData: the player's choices for the whole process (item indices, carriage parts) and the
// captured face; plus the deployment settings of the ad and analytics services.
#pragma once
#include <cstdint>
#include <string>

#include "scene/RenderTexture.h"

class GameData {
public:
    static GameData* getInstance();
    // Drops the instance: the next getInstance() starts afresh and reads the settings again.
    static void destroyInstance();

    virtual qe::RenderTexture* getMakeUpRender() { return MakeUpRender; }
    // GameData owns the captured face. The caller retains `render` before storing it; the setter
    // releases the texture it held, even when `render` is that same texture (so storing it again
    // needs the caller's retain again). Null clears it.
    virtual void setMakeUpRender(qe::RenderTexture* render);
    virtual int getHairIndex() { return HairIndex; }
    virtual void setHairIndex(int v) { HairIndex = v; }
    virtual int getHatIndex() { return HatIndex; }
    virtual void setHatIndex(int v) { HatIndex = v; }
    virtual int getNecklaceIndex() { return NecklaceIndex; }
    virtual void setNecklaceIndex(int v) { NecklaceIndex = v; }
    virtual int getEarringIndex() { return EarringIndex; }
    virtual void setEarringIndex(int v) { EarringIndex = v; }
    virtual int getDressIndex() { return DressIndex; }
    virtual void setDressIndex(int v) { DressIndex = v; }
    virtual int getShangyiIndex() { return ShangyiIndex; }
    virtual void setShangyiIndex(int v) { ShangyiIndex = v; }
    virtual int getKuziIndex() { return KuziIndex; }
    virtual void setKuziIndex(int v) { KuziIndex = v; }
    virtual int getZhuangshiIndex() { return ZhuangshiIndex; }
    virtual void setZhuangshiIndex(int v) { ZhuangshiIndex = v; }
    virtual int getXiegengIndex() { return XiegengIndex; }
    virtual void setXiegengIndex(int v) { XiegengIndex = v; }
    virtual int getChuanglianIndex() { return ChuanglianIndex; }
    virtual void setChuanglianIndex(int v) { ChuanglianIndex = v; }
    virtual int getCheshenIndex() { return CheshenIndex; }
    virtual void setCheshenIndex(int v) { CheshenIndex = v; }
    virtual int getChedingIndex() { return ChedingIndex; }
    virtual void setChedingIndex(int v) { ChedingIndex = v; }
    virtual int getChediIndex() { return ChediIndex; }
    virtual void setChediIndex(int v) { ChediIndex = v; }
    virtual int getChelunIndex() { return ChelunIndex; }
    virtual void setChelunIndex(int v) { ChelunIndex = v; }

#define QT_SETTING(name)                                  \
    virtual const std::string& get##name() { return name; } \
    virtual void set##name(const std::string& v) { name = v; }
    QT_SETTING(adcolonyid)
    QT_SETTING(adcolonyzone)
    QT_SETTING(rewardvideoid)
    QT_SETTING(bannerid)
    QT_SETTING(amobid)
    QT_SETTING(appname)
    QT_SETTING(apppicname)
    QT_SETTING(appurl)
    QT_SETTING(cbid)
    QT_SETTING(cbsig)
    QT_SETTING(mobilecoreid)
    QT_SETTING(UACode)
#undef QT_SETTING

    void initDressupData();
    void initMakeupData();
    void initMacheData();
    void initMaskData();

    // The deployment's "ads" setting: false for a child-directed deployment, in which no ad call
    // reaches the host. On unless the settings say false.
    virtual bool getAds() { return ads; }
    virtual void setAds(bool v) { ads = v; }
    // "parentalGate": the photo frame's share and e-mail go to the host only past a grown-up's gate.
    virtual bool getParentalGate() { return parentalGate; }
    virtual void setParentalGate(bool v) { parentalGate = v; }
    // "keepProgress": what the player made is kept across runs of the process (state/Progress.h).
    virtual bool getKeepProgress() { return keepProgress; }
    virtual void setKeepProgress(bool v) { keepProgress = v; }
    // Counts the faces stored, so a new capture is told from the one before (its address may be reused).
    uint64_t getMakeUpRenderVersion() const { return makeUpRenderVersion; }

    // Where the deployment settings are read from, relative to the asset folder.
    static constexpr const char* kSettingsFile = "deployment.json";

private:
    GameData();
    virtual ~GameData() = default;
    void readSettings();

    qe::RenderTexture* MakeUpRender = nullptr;
    int HairIndex = 0, HatIndex = 0, NecklaceIndex = 0, EarringIndex = 0, DressIndex = 0, ShangyiIndex = 0,
        KuziIndex = 0, ZhuangshiIndex = 0, XiegengIndex = 0;
    int ChuanglianIndex = 0, CheshenIndex = 0, ChedingIndex = 0, ChediIndex = 0, ChelunIndex = 0;
    bool ads = true;
    bool parentalGate = false, keepProgress = false;
    uint64_t makeUpRenderVersion = 0;
    std::string adcolonyid, adcolonyzone, rewardvideoid, bannerid, amobid, appname, apppicname, appurl, cbid, cbsig,
        mobilecoreid, UACode;
};
