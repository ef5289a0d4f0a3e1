package org.quiltera.game;

import java.io.File;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import javax.sound.sampled.AudioInputStream;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.Clip;
import javax.sound.sampled.FloatControl;
import javax.sound.sampled.LineEvent;

/**
 * The host's players: the game's music and effects, by full file path (the pack's sounds are
 * WAV data). Plays them with javax.sound.sampled when there is an audio device and the system
 * property quiltera.sound is not "off"; records every call in any case.
 */
public final class QuilteraAudio {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<Integer, Clip> effects = new HashMap<>();
    private static final Map<Clip, Boolean> loops = new HashMap<>();
    private static final boolean playing = !"off".equals(System.getProperty("quiltera.sound")) && deviceThere();
    private static Clip music;
    private static int nextId = 1;
    private static float musicVolume = 1, effectsVolume = 1;

    private static boolean deviceThere() {
        try {
            Clip probe = AudioSystem.getClip();
            probe.close();
            return true;
        } catch (Exception | LinkageError e) {
            return false;
        }
    }

    /** Whether sounds are played (or only recorded). */
    public static boolean plays() { return playing; }

    private static synchronized void record(String call) { calls.add(call); }

    public static synchronized List<String> calls() { return new ArrayList<>(calls); }

    /** How many recorded calls start with this text ("playEffect", "stopMusic"). */
    public static synchronized int count(String start) {
        int n = 0;
        for (String c : calls) if (c.startsWith(start)) n++;
        return n;
    }

    private static Clip open(String path) {
        try (AudioInputStream in = AudioSystem.getAudioInputStream(new File(path))) {
            Clip clip = AudioSystem.getClip();
            clip.open(in);
            return clip;
        } catch (Exception e) {
            System.err.println("audio: cannot play " + path + ": " + e.getMessage());
            return null;
        }
    }

    private static void gain(Clip clip, float volume) {
        if (clip == null || !clip.isControlSupported(FloatControl.Type.MASTER_GAIN)) return;
        FloatControl c = (FloatControl) clip.getControl(FloatControl.Type.MASTER_GAIN);
        float db = (float) (20 * Math.log10(Math.max(volume, 1e-4)));
        c.setValue(Math.max(c.getMinimum(), Math.min(c.getMaximum(), db)));
    }

    private static void start(Clip clip, boolean loop) {
        loops.put(clip, loop);
        if (loop) clip.loop(Clip.LOOP_CONTINUOUSLY);
        else clip.start();
    }

    /** Goes on from where it stopped, looping again if it looped. */
    private static void restart(Clip clip) {
        if (clip.isRunning()) return;
        if (Boolean.TRUE.equals(loops.get(clip))) clip.loop(Clip.LOOP_CONTINUOUSLY);
        else clip.start();
    }

    private static void close(Clip clip) {
        if (clip == null) return;
        loops.remove(clip);
        clip.close();
    }

    public static void preloadMusic(String path) { record("preloadMusic " + path); }

    public static synchronized void playMusic(String path, boolean loop) {
        record("playMusic " + path + " " + loop);
        if (!playing) return;
        close(music);
        music = open(path);
        if (music == null) return;
        gain(music, musicVolume);
        start(music, loop);
    }

    public static synchronized void stopMusic() {
        record("stopMusic");
        close(music);
        music = null;
    }

    public static synchronized void pauseMusic() {
        record("pauseMusic");
        if (music != null) music.stop();
    }

    public static synchronized void resumeMusic() {
        record("resumeMusic");
        if (music != null) restart(music);
    }

    public static synchronized void setMusicVolume(float volume) {
        record("setMusicVolume " + volume);
        musicVolume = volume;
        gain(music, volume);
    }

    public static void preloadEffect(String path) { record("preloadEffect " + path); }
    public static void unloadEffect(String path) { record("unloadEffect " + path); }

    /** The effect's id, 0 when it could not be started. */
    public static synchronized int playEffect(String path, boolean loop, float pitch, float pan, float gain) {
        record("playEffect " + path + " " + loop);
        int id = nextId++;
        if (!playing) return id;
        Clip clip = open(path);
        if (clip == null) return 0;
        gain(clip, effectsVolume * gain);
        if (!loop)
            clip.addLineListener(e -> {
                if (e.getType() == LineEvent.Type.STOP && clip.getFramePosition() >= clip.getFrameLength()) finished(id);
            });
        effects.put(id, clip);
        start(clip, loop);
        return id;
    }

    private static synchronized void finished(int id) {
        close(effects.remove(id));
    }

    public static synchronized void stopEffect(int id) {
        record("stopEffect " + id);
        finished(id);
    }

    public static synchronized void pauseEffect(int id) {
        record("pauseEffect " + id);
        Clip clip = effects.get(id);
        if (clip != null) clip.stop();
    }

    public static synchronized void resumeEffect(int id) {
        record("resumeEffect " + id);
        Clip clip = effects.get(id);
        if (clip != null) restart(clip);
    }

    public static synchronized void stopAllEffects() {
        record("stopAllEffects");
        for (Clip clip : effects.values()) close(clip);
        effects.clear();
    }

    public static synchronized void pauseAllEffects() {
        record("pauseAllEffects");
        for (Clip clip : effects.values()) clip.stop();
    }

    public static synchronized void resumeAllEffects() {
        record("resumeAllEffects");
        for (Clip clip : effects.values()) restart(clip);
    }

    public static synchronized void setEffectsVolume(float volume) {
        record("setEffectsVolume " + volume);
        effectsVolume = volume;
        for (Clip clip : effects.values()) gain(clip, volume);
    }

    private QuilteraAudio() {}
}
