// A stand-in host activity class for the JNI back-end test.
public class HostProbe {
    private static int pings = 0;

    public static void ping() { pings++; }
    public static String pingCount() { return Integer.toString(pings); }
    public static String picturePath() { return "/sdcard/Pictures/Quiltera/photo-\u00e9-\uD83C\uDF37.png"; }
    public static String noAnswer() { return null; }
    public static void fails() { throw new IllegalStateException("host failure"); }

    // Bound by the native side; the host calls it when an ad closes.
    private static native void adClosed();
    public static void closeAd() { adClosed(); }
    // The host's ad networks call back on their own threads.
    public static void closeAdFromAnotherThread() throws InterruptedException {
        Thread t = new Thread(HostProbe::adClosed);
        t.start();
        t.join();
    }
}
