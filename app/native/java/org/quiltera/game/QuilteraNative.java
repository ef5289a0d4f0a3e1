package org.quiltera.game;

import java.nio.ByteBuffer;

/**
 * The game's entry points. Points are window points with the origin at the bottom left; touches
 * carry the host's finger id. Every method may be called from any thread: input, the back key,
 * pause, resume and resize are queued and take effect before the next frame, in the order they
 * came; frame, picture and dump run one at a time. Called from inside one of the host's methods
 * that the game called (a re-entrant call), frame, picture, dump and start are refused.
 */
public final class QuilteraNative {
    /** Starts the game on a surface of width x height points with the asset folder given, and the
     *  folder the game may keep its files in (null for none; used when the deployment keeps
     *  progress, and it must exist); false (and a log line) for a missing or unreadable asset
     *  folder, a bad size or a second start. A data folder that cannot be used is logged and the
     *  game plays in memory. */
    public static native boolean start(int width, int height, String assets, String data);
    /** Runs one frame of 1/60 s of game time (tests, scripted play). */
    public static native void frame();
    /** Runs the seconds that passed since the last frame: whole 1/60 s steps, the rest carried
     *  over; a gap of more than 0.25 s counts as 0.25 s. Draws nothing. */
    public static native void frame(double seconds);
    /** Draws the current frame into a direct buffer of at least width x height x 4 bytes: per
     *  pixel R, G, B, A (alpha premultiplied), rows top first, as an ARGB_8888 Bitmap holds
     *  them. Redraws only when something changed. False when the buffer is too small or not
     *  direct, or before start. */
    public static native boolean picture(ByteBuffer pixels);
    /** The surface has a new size: the game's window follows, the room is built anew for it. */
    public static native void resize(int width, int height);
    /** Draws the frame with OpenGL ES 2 into the framebuffer bound in this thread's current GL
     *  context (GLSurfaceView.Renderer.onDrawFrame), over width x height pixels, every call.
     *  False with no current context, before start, or in a library built without the GPU. */
    public static native boolean drawGl(int width, int height);
    /** A new GL context (onSurfaceCreated): what the old one held is made anew on the next drawGl. */
    public static native void glContextCreated();
    public static native void touchBegan(int id, float x, float y);
    public static native void touchMoved(int id, float x, float y);
    public static native void touchEnded(int id, float x, float y);
    public static native void touchCancelled(int id, float x, float y);
    public static native void backKey();
    /** Takes effect before it returns (waiting for a frame under way): no frame may follow. */
    public static native void pause();
    public static native void resume();
    /** The game's state as JSON: scene, node tree, audio, host calls, log, stored state. */
    public static native String dump();

    private QuilteraNative() {}
}
