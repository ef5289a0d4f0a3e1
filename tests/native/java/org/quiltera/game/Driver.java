package org.quiltera.game;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Plays the game through libquiltera as a host activity would: start on the pack at 768 x 1024,
 * the title, the intro, the street, a room and back, the banner callback, many fingers at once,
 * and the makeup room's way out through the interstitial, closed from a second Java thread.
 *   java org.quiltera.game.Driver LIBRARY PACK [ads|noads|child]
 * With "noads" it plays on a copy of the pack whose deployment says "ads": false and checks that
 * no ad call reaches the host and the makeup room still lets the child out. With "child" the
 * deployment also gates the photo's share ("parentalGate") and keeps progress ("keepProgress")
 * in a data folder given to start: the share reaches the host only past the gate, and what the
 * makeup table made is written there.
 * Exits 0 when every check held; prints each failed check.
 */
public final class Driver {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) QuilteraNative.frame();
    }

    private static void seconds(double s) { frames((int) Math.round(s * 60)); }

    private static void tap(float x, float y) {
        QuilteraNative.touchBegan(0, x, y);
        frames(1);
        QuilteraNative.touchEnded(0, x, y);
        frames(1);
    }

    private static String dump() { return QuilteraNative.dump(); }

    /** The hub's room, or -1 outside the hub. */
    private static int house() {
        Matcher scene = Pattern.compile("\"scene\":\\{([^}]*)\\}").matcher(dump());
        if (!scene.find()) return -1;
        Matcher m = Pattern.compile("\"houseIndex\":(-?\\d+)").matcher(scene.group(1));
        return m.find() ? Integer.parseInt(m.group(1)) : -1;
    }

    private static String sceneKind() {
        Matcher m = Pattern.compile("\"scene\":\\{[^}]*\"kind\":\"([a-z]+)\"").matcher(dump());
        return m.find() ? m.group(1) : "";
    }

    /** The world point of the first node whose name or tag matches, from the dump. */
    private static float[] world(String key) {
        String d = dump();
        int at = d.indexOf(key);
        if (at < 0) return null;
        Matcher m = Pattern.compile("\"world\":\\[(-?[0-9.e+-]+),(-?[0-9.e+-]+)\\]").matcher(d);
        if (!m.find(at)) return null;
        return new float[] {Float.parseFloat(m.group(1)), Float.parseFloat(m.group(2))};
    }

    /** Drags the street until the place with this tag is on the screen, then taps it. */
    private static boolean tapPlace(int tag) {
        for (int i = 0; i < 20; i++) {
            float[] p = world("\"tag\":" + tag + ",");
            if (p == null) return false;
            if (p[0] > 60 && p[0] < 708) {
                tap(p[0], p[1]);
                return true;
            }
            float dx = p[0] > 384 ? -300 : 300;
            QuilteraNative.touchBegan(0, 384, 600);
            for (int k = 1; k <= 10; k++) {
                frames(1);
                QuilteraNative.touchMoved(0, 384 + dx * k / 10, 600);
            }
            QuilteraNative.touchEnded(0, 384 + dx, 600);
            seconds(1.5);
        }
        return false;
    }

    private static Path noAdsPack(Path pack, String extra) throws IOException {
        Path copy = Files.createTempDirectory("quiltera-noads");
        try (DirectoryStream<Path> files = Files.newDirectoryStream(pack)) {
            for (Path f : files) {
                if (f.getFileName().toString().equals("deployment.json")) continue;
                Files.createSymbolicLink(copy.resolve(f.getFileName()), f.toAbsolutePath());
            }
        }
        String settings = new String(Files.readAllBytes(pack.resolve("deployment.json")), "UTF-8").trim();
        settings = settings.substring(0, settings.lastIndexOf('}')) + ", \"ads\": false" + extra + "}";
        Files.write(copy.resolve("deployment.json"), settings.getBytes("UTF-8"));
        return copy;
    }

    private static int adCalls() {
        int n = 0;
        for (String m : new String[] {"showAdmobJNI", "hideAdmobJNI", "showChartBoostJNI", "showAdmobInterstitialAdJNI"})
            n += AppActivity.count(m);
        return n;
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: Driver LIBRARY PACK [ads|noads|child]");
            System.exit(2);
        }
        String mode = args.length < 3 ? "ads" : args[2];
        boolean ads = mode.equals("ads");
        boolean child = mode.equals("child");
        Path pack = Paths.get(args[1]);
        if (!ads) pack = noAdsPack(pack, child ? ", \"parentalGate\": true, \"keepProgress\": true" : "");
        String data = child ? Files.createTempDirectory("quiltera-data").toString() : null;
        if (child) AppActivity.picturePath = Files.createTempDirectory("quiltera-pictures").resolve("photo.png").toString();
        System.load(Paths.get(args[0]).toAbsolutePath().toString());

        check(!QuilteraNative.dump().contains("\"scene\""), "nothing runs before start");
        check(QuilteraNative.start(768, 1024, pack.toString(), data), "the game starts");
        check(!QuilteraNative.start(768, 1024, pack.toString(), data), "a second start is refused");
        seconds(1.7);
        check(sceneKind().equals("title"), "the splash gives way to the title");
        seconds(2.0);  // the title takes no start while it comes in

        float[] start = world("\"name\":\"button_2_start\"");
        check(start != null, "the title has its start button");
        if (start != null) tap(start[0], start[1]);
        seconds(3.0);
        check(house() == 0, "the start button opens the intro");
        seconds(45);
        check(house() == 5, "the intro ends on the street");

        // Fingers from a host: a second finger, lifts out of order, a cancel mid-drag, a
        // thousand fingers at once. The game follows the first and is left with nothing held.
        QuilteraNative.touchBegan(1, 384, 500);
        QuilteraNative.touchBegan(2, 100, 100);
        QuilteraNative.touchEnded(2, 100, 100);
        QuilteraNative.touchMoved(1, 300, 500);
        frames(2);
        QuilteraNative.touchCancelled(1, 300, 500);
        for (int id = 10; id < 1010; id++) QuilteraNative.touchBegan(id, id % 768, id % 1024);
        frames(2);
        for (int id = 1009; id >= 10; id--) QuilteraNative.touchEnded(id, id % 768, id % 1024);
        QuilteraNative.touchEnded(77777, 5, 5);
        seconds(1.0);
        check(house() == 5, "stray fingers chose no place");

        check(tapPlace(170), "the first place is on the street");
        seconds(1.0);
        check(house() == 6, "the first place opens the DIY workshop");
        if (child) photoBehindTheGate(971);
        QuilteraNative.backKey();
        seconds(1.0);
        check(house() == 5, "the back key returns to the street");

        // A host with ads reports its banner; the menu bar then sits 120 points lower.
        float menuY = 971;
        if (ads) {
            ADBannerManager.callback();
            frames(2);
            check(dump().contains("\"menuOffY\":-120"), "the banner's callback moves the menu bar down");
            menuY -= 120;
        }

        QuilteraNative.pause();
        seconds(0.5);
        QuilteraNative.resume();
        frames(1);

        check(tapPlace(172), "the makeup table is on the street");
        seconds(1.0);
        check(house() == 1, "the third place opens the makeup table");
        // The greeting, then "next" twice: the farewell, then the way out through the ad.
        boolean asked = false;
        for (int i = 0; i < 40 && house() == 1 && !(asked = AppActivity.count("showAdmobInterstitialAdJNI") > 0); i++) {
            seconds(2.0);
            tap(384, 600);
            seconds(1.0);
            tap(710, menuY);
        }
        if (ads) {
            check(asked, "the makeup table's way out asks for the interstitial");
            seconds(2.0);
            check(house() == 1, "the table waits while the interstitial is up");
            Thread closer = new Thread(ADInterstialManager::cacheAdClosed, "ad-closer");
            closer.start();
            closer.join();
            seconds(1.0);
            check(house() == 5, "the interstitial closed on another thread: the street again");
            check(AppActivity.count("showAdmobJNI") > 0, "banners were asked for");
        } else {
            seconds(1.0);
            check(house() == 5, "without ads the makeup table lets the child out at once");
            check(adCalls() == 0, "no ad call reached the host, calls: " + AppActivity.calls());
        }
        check(dump().contains("\"GameOther\""), "the dump holds the stored state");
        if (child) {
            Path folder = Paths.get(data);
            check(Files.exists(folder.resolve("progress.json")), "the progress is kept in the folder start was given");
            boolean face = false;
            try (DirectoryStream<Path> files = Files.newDirectoryStream(folder, "face-*.png")) {
                for (Path f : files) face = true;
            }
            check(face, "the face made at the makeup table is kept as a picture");
        }
        System.out.println(failures == 0 ? "all checks held" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    /** The photo frame's share: nothing reaches the host until the gate's words are keyed in. */
    private static void photoBehindTheGate(float menuY) {
        seconds(15.0);  // the menu waits for the room's greeting
        tap(53, menuY);
        seconds(1.2);
        tap(53, menuY - 288);
        seconds(0.6);
        check(dump().contains("\"name\":\"printScreen\""), "the menu's photo button opens the frame");
        tap(164, 76);
        seconds(0.5);
        check(AppActivity.count("sharePrintScreen") == 0, "share waits for the gate");
        String d = dump();
        check(d.contains("\"name\":\"parentalGate\""), "the gate is open");
        Matcher words = Pattern.compile("\"name\":\"gateWord\\d\"[^}]*?\"picture\":\"gate_word_(\\d)\\.png\"").matcher(d);
        StringBuilder answer = new StringBuilder();
        while (words.find()) answer.append(words.group(1));
        check(answer.length() == 3, "the gate shows three words, " + answer);
        for (char digit : answer.toString().toCharArray()) {
            float[] key = world("\"name\":\"gateKey" + digit + "\"");
            if (key != null) tap(key[0], key[1]);
            frames(2);
        }
        seconds(0.5);
        check(AppActivity.count("sharePrintScreen") == 1, "the words keyed in: the photo is shared once");
        tap(709, 964);
        seconds(0.8);
        check(!dump().contains("\"name\":\"printScreen\""), "the frame closes");
    }

    private Driver() {}
}
