package org.quiltera.game;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Plays the game through libquiltera as a host activity would: start on the pack (through a
 * folder whose name has a character past U+FFFF) at 768 x 1024, the picture, a host method
 * calling back in, the title, the intro in real time at 120 Hz, the street, a room and back, the
 * banner callback, many fingers at once, the makeup room's way out through the interstitial,
 * closed from a second Java thread, the sounds handed to QuilteraAudio, and last several Java
 * threads hammering the library while frames run.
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

    /** A folder named with a tulip (past U+FFFF) linking to the pack's files; without ads, its
     *  deployment says "ads": false and adds the settings in `extra`. */
    private static Path linkedPack(Path pack, boolean ads, String extra) throws IOException {
        Path copy = Files.createTempDirectory("quiltera").resolve("pack-\uD83C\uDF37");
        Files.createDirectory(copy);
        try (DirectoryStream<Path> files = Files.newDirectoryStream(pack)) {
            for (Path f : files) {
                if (!ads && f.getFileName().toString().equals("deployment.json")) continue;
                Files.createSymbolicLink(copy.resolve(f.getFileName()), f.toAbsolutePath());
            }
        }
        if (ads) return copy;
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


    private static double gameTime() {
        Matcher m = Pattern.compile("\"time\":([0-9.e+-]+)").matcher(dump());
        return m.find() ? Double.parseDouble(m.group(1)) : -1;
    }

    /** The frame's pixels into buffers the host owns: a direct one of the right size only. */
    private static void picture() {
        ByteBuffer pixels = ByteBuffer.allocateDirect(768 * 1024 * 4);
        check(QuilteraNative.picture(pixels), "the picture goes into a direct buffer");
        int opaque = 0;
        java.util.Set<Integer> colours = new java.util.HashSet<>();
        for (int i = 0; i < 768 * 1024; i += 97) {
            if ((pixels.get(i * 4 + 3) & 0xFF) == 255) opaque++;
            colours.add(pixels.getInt(i * 4));
        }
        check(opaque == (768 * 1024 + 96) / 97, "the title covers the picture, every pixel opaque");
        check(colours.size() > 10, "the picture shows the title, not one colour");
        check(!QuilteraNative.picture(ByteBuffer.allocate(768 * 1024 * 4)), "a heap buffer is refused");
        check(!QuilteraNative.picture(ByteBuffer.allocateDirect(768 * 1024 * 4 - 4)), "a short buffer is refused");
        check(!QuilteraNative.picture(null), "no buffer is refused");
    }

    /** The host's message method calls the library back from inside the game: each call is
     *  refused with a log line, and the game goes on. */
    private static void reentrancy() {
        List<String> answers = new ArrayList<>();
        AppActivity.listener = method -> {
            if (!method.equals("showMessage")) return;
            QuilteraNative.frame();
            QuilteraNative.frame(1.0);
            answers.add("start " + QuilteraNative.start(768, 1024, "/", null));
            answers.add("picture " + QuilteraNative.picture(ByteBuffer.allocateDirect(768 * 1024 * 4)));
            answers.add("dump " + QuilteraNative.dump());
            QuilteraNative.touchBegan(0, 1, 1);
            QuilteraNative.touchEnded(0, 1, 1);
        };
        QuilteraNative.backKey();
        frames(2);
        AppActivity.listener = null;
        check(answers.equals(List.of("start false", "picture false", "dump {}")), "calls back are refused: " + answers);
        String d = dump();
        check(d.contains("frame called from inside the game") && d.contains("dump called from inside the game"),
              "each refusal is logged");
        frames(2);
        check(sceneKind().equals("title"), "the title goes on after its host calls back");
    }

    /** The sounds reached QuilteraAudio as full paths in the emoji folder, whole. */
    private static void sounds(Path pack) {
        List<String> played = new ArrayList<>();
        for (String c : QuilteraAudio.calls())
            if (c.startsWith("playMusic ") || c.startsWith("playEffect ")) played.add(c);
        check(QuilteraAudio.count("playMusic ") > 0 && QuilteraAudio.count("playEffect ") > 0,
              "music and effects were handed to the host's players");
        boolean whole = !played.isEmpty();
        for (String c : played) whole &= c.contains(" " + pack.toString() + "/");
        check(whole, "every sound's path names the emoji folder whole, e.g. " + (played.isEmpty() ? "" : played.get(0)));
        check(QuilteraAudio.count("pauseMusic") > 0 && QuilteraAudio.count("resumeMusic") > 0,
              "the pause paused the host's music and the return resumed it");
        check(QuilteraAudio.count("stopAllEffects") > 0, "room changes stopped the effects");
    }

    /** Java threads send fingers, the back key, pause and resume, callbacks and dumps while this
     *  thread runs frames and pictures; the library neither crashes nor answers a torn dump. */
    private static void hammer() throws InterruptedException {
        AtomicBoolean done = new AtomicBoolean(false);
        AtomicInteger dumps = new AtomicInteger(), torn = new AtomicInteger();
        List<Thread> threads = new ArrayList<>();
        for (int k = 0; k < 2; k++) {
            final int seed = k;
            threads.add(new Thread(() -> {
                Random r = new Random(seed);
                while (!done.get()) {
                    int id = r.nextInt(3);
                    float x = r.nextFloat() * 768, y = r.nextFloat() * 1024;
                    QuilteraNative.touchBegan(id, x, y);
                    for (int m = 0; m < 4; m++) QuilteraNative.touchMoved(id, x + m * 25, y);
                    if (r.nextInt(4) == 0) QuilteraNative.touchCancelled(id, x, y);
                    else QuilteraNative.touchEnded(id, x + 100, y);
                    Thread.yield();
                }
            }, "fingers-" + k));
        }
        threads.add(new Thread(() -> {
            Random r = new Random(9);
            while (!done.get()) {
                switch (r.nextInt(6)) {
                    case 0: QuilteraNative.pause(); break;
                    case 1: QuilteraNative.resume(); break;
                    case 2: QuilteraNative.backKey(); break;
                    case 3: ADBannerManager.callback(); break;
                    case 4: ADInterstialManager.cacheAdClosed(); break;
                    default: ADInterstialManager.initAdFail(); break;
                }
                Thread.yield();
            }
            QuilteraNative.resume();
        }, "lifecycle"));
        threads.add(new Thread(() -> {
            while (!done.get()) {
                String d = QuilteraNative.dump();
                if (!d.startsWith("{\"audio\"") || !d.endsWith("}") || !d.contains("\"tree\"")) torn.incrementAndGet();
                dumps.incrementAndGet();
            }
        }, "dumps"));
        for (Thread t : threads) t.start();
        ByteBuffer pixels = ByteBuffer.allocateDirect(768 * 1024 * 4);
        for (int i = 0; i < 900; i++) {
            QuilteraNative.frame(1.0 / 60);
            if (i % 15 == 0) QuilteraNative.picture(pixels);
        }
        done.set(true);
        for (Thread t : threads) t.join();
        frames(2);
        check(dumps.get() > 0 && torn.get() == 0, dumps.get() + " dumps from another thread while frames ran, none torn");
        check(!sceneKind().isEmpty(), "the game plays on after the hammering");
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: Driver LIBRARY PACK [ads|noads|child]");
            System.exit(2);
        }
        String mode = args.length < 3 ? "ads" : args[2];
        boolean ads = mode.equals("ads");
        boolean child = mode.equals("child");
        Path pack = linkedPack(Paths.get(args[1]), ads, child ? ", \"parentalGate\": true, \"keepProgress\": true" : "");
        // The data folder's name crosses JNI as the pack's does: a tulip in it.
        String data = null;
        if (child) data = Files.createDirectory(Files.createTempDirectory("quiltera-data").resolve("data-\uD83C\uDF37")).toString();
        if (child) AppActivity.picturePath = Files.createTempDirectory("quiltera-pictures").resolve("photo.png").toString();
        System.load(Paths.get(args[0]).toAbsolutePath().toString());

        check(!QuilteraNative.dump().contains("\"scene\""), "nothing runs before start");
        check(!QuilteraNative.start(768, 1024, pack.resolveSibling("gone-\uD83C\uDF37").toString(), data),
              "a missing asset folder is refused");
        check(QuilteraNative.start(768, 1024, pack.toString(), data), "the game starts from a folder named with an emoji");
        check(!QuilteraNative.start(768, 1024, pack.toString(), data), "a second start is refused");
        check(dump().contains("gone-\uD83C\uDF37\\\" is missing"), "the refusal is logged, the name whole");
        seconds(1.7);
        check(sceneKind().equals("title"), "the splash gives way to the title");
        picture();
        reentrancy();
        seconds(2.0);  // the title takes no start while it comes in

        float[] start = world("\"name\":\"button_2_start\"");
        check(start != null, "the title has its start button");
        if (start != null) tap(start[0], start[1]);
        seconds(3.0);
        check(house() == 0, "the start button opens the intro");
        // A 120 Hz display's frames: the intro takes its 45 s of wall time all the same.
        double before = gameTime();
        for (int i = 0; i < 45 * 120; i++) QuilteraNative.frame(1.0 / 120);
        check(Math.abs(gameTime() - before - 45) < 1e-3, "45 s at 120 Hz run 45 s of game time");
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
        sounds(pack);
        hammer();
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
