package org.quiltera.game;

/** The banner's manager: tells the game a banner is shown. */
public final class ADBannerManager {
    public static native void callback();

    private ADBannerManager() {}
}
