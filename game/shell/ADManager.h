// ADManager: the game's calls to the host for ads and the exit message, and the host's calls back.
#pragma once
#include <string>

class ADManager {
public:
    // Each looks up a static "()V" method on the host activity class; a missing one is skipped.
    static void showBanner();
    static void hideBanner();
    static void showCBInterstial();
    static void showAmobInterstial();
    static void showAlert();

    // From the host: a banner was shown; the interstitial closed; the interstitial failed.
    static void bannerCallBack();
    static void cacheAdClosed();
    static void initAdFail();
    // Binds the three host callbacks to the host bridge's named callbacks.
    static void registerCallbacks();

    // An interstitial was asked for and the host has not yet said it closed or failed.
    static bool interstitialPending;

    // The host activity class the calls go to (a deployment setting).
    static std::string hostClass;
};
