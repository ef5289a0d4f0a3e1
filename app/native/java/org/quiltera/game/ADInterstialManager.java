package org.quiltera.game;

/** The interstitial's manager: tells the game the interstitial closed or could not be shown. */
public final class ADInterstialManager {
    public static native void cacheAdClosed();
    public static native void initAdFail();

    private ADInterstialManager() {}
}
