package org.quiltera.game;

import java.util.ArrayList;
import java.util.List;

/** The host activity as the game sees it: the ad and photo methods, each call recorded. */
public final class AppActivity {
    private static final List<String> calls = new ArrayList<>();
    /** Where getSDPictures says the next photo goes. */
    public static volatile String picturePath = "";

    /** Told of every call after it is recorded, on the game's thread (a host's own reaction). */
    public static volatile java.util.function.Consumer<String> listener;

    private static void record(String method) {
        synchronized (AppActivity.class) {
            calls.add(method);
        }
        java.util.function.Consumer<String> l = listener;
        if (l != null) l.accept(method);
    }

    public static synchronized List<String> calls() { return new ArrayList<>(calls); }

    public static synchronized int count(String method) {
        int n = 0;
        for (String c : calls) if (c.equals(method)) n++;
        return n;
    }

    public static void showAdmobJNI() { record("showAdmobJNI"); }
    public static void hideAdmobJNI() { record("hideAdmobJNI"); }
    public static void showChartBoostJNI() { record("showChartBoostJNI"); }
    public static void showAdmobInterstitialAdJNI() { record("showAdmobInterstitialAdJNI"); }
    public static void showMessage() { record("showMessage"); }

    public static String getSDPictures() {
        record("getSDPictures");
        return picturePath;
    }
    public static void savePrintScreen() { record("savePrintScreen"); }
    public static void sharePrintScreen() { record("sharePrintScreen"); }
    public static void sendEmailPrintScreen() { record("sendEmailPrintScreen"); }

    private AppActivity() {}
}
