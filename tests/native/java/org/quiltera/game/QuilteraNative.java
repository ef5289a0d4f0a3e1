package org.quiltera.game;

/**
 * The game's entry points, as a drawing surface calls them. Points are window points with the
 * origin at the bottom left; touches carry the host's finger id. Call them all from one thread.
 */
public final class QuilteraNative {
    /**
     * Starts the game on a surface of width x height points with the asset folder given, and the
     * folder the game may keep its files in (null for none; used when the deployment keeps progress).
     */
    public static native boolean start(int width, int height, String assets, String data);
    /** Runs one frame (1/60 s of game time) and draws it. */
    public static native void frame();
    public static native void touchBegan(int id, float x, float y);
    public static native void touchMoved(int id, float x, float y);
    public static native void touchEnded(int id, float x, float y);
    public static native void touchCancelled(int id, float x, float y);
    public static native void backKey();
    public static native void pause();
    public static native void resume();
    /** The game's state as JSON: scene, node tree, audio, host calls, log, stored state. */
    public static native String dump();

    private QuilteraNative() {}
}
