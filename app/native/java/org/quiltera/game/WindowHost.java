package org.quiltera.game;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.Transparency;
import java.awt.color.ColorSpace;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.awt.image.BufferedImage;
import java.awt.image.ComponentColorModel;
import java.awt.image.DataBuffer;
import java.awt.image.DataBufferByte;
import java.awt.image.Raster;
import java.awt.image.WritableRaster;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Paths;
import javax.imageio.ImageIO;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;

/**
 * A desktop host in plain JDK: a window showing the game's frames from its pixel buffer, the
 * mouse as the finger, Escape as the back key, minimising as pause; sounds through QuilteraAudio
 * (javax.sound). The game runs on its own thread in real time; input comes from the AWT thread.
 *   java org.quiltera.game.WindowHost LIBRARY PACK [--size WxH] [--data DIR] [--frames N --capture FILE]
 * --data names the folder a deployment that keeps progress keeps it in (it must exist; none without).
 * With --frames it runs N fixed 1/60 s frames, shows the picture, writes what the window shows
 * to FILE (PNG) and exits.
 */
public final class WindowHost {
    private final JFrame window = new JFrame("Quiltera");
    private final View view = new View();
    private volatile int wantWidth, wantHeight;  // the panel's size, set on the AWT thread
    private volatile boolean running = true;
    private int gameWidth, gameHeight;  // the game's surface, on the game's thread

    /** The picture the panel shows: the library's R, G, B, A premultiplied bytes, as they are. */
    private static final class Picture {
        final int width, height;
        final ByteBuffer pixels;
        final byte[] bytes;
        final BufferedImage image;

        Picture(int width, int height) {
            this.width = width;
            this.height = height;
            pixels = ByteBuffer.allocateDirect(width * height * 4);
            bytes = new byte[width * height * 4];
            ComponentColorModel model = new ComponentColorModel(ColorSpace.getInstance(ColorSpace.CS_sRGB), true,
                    true, Transparency.TRANSLUCENT, DataBuffer.TYPE_BYTE);
            WritableRaster raster = Raster.createInterleavedRaster(new DataBufferByte(bytes, bytes.length), width,
                    height, width * 4, 4, new int[] {0, 1, 2, 3}, null);
            image = new BufferedImage(model, raster, true, null);
        }

        /** Draws the game's current frame into this picture; false when the library refused. */
        synchronized boolean take() {
            if (!QuilteraNative.picture(pixels)) return false;
            pixels.get(0, bytes);
            return true;
        }
    }

    private final class View extends JPanel {
        volatile Picture shown;

        @Override
        protected void paintComponent(Graphics g) {
            Picture p = shown;
            if (p == null) {
                g.setColor(Color.BLACK);
                g.fillRect(0, 0, getWidth(), getHeight());
                return;
            }
            synchronized (p) {
                g.drawImage(p.image, 0, 0, null);
            }
        }
    }

    private WindowHost(int width, int height) {
        wantWidth = gameWidth = width;
        wantHeight = gameHeight = height;
        view.setPreferredSize(new Dimension(width, height));
        view.setBackground(Color.BLACK);
        MouseAdapter finger = new MouseAdapter() {
            // Window points have y down; the game's have y up from the bottom.
            private float y(MouseEvent e) { return view.getHeight() - e.getY(); }

            @Override public void mousePressed(MouseEvent e) { QuilteraNative.touchBegan(0, e.getX(), y(e)); }
            @Override public void mouseDragged(MouseEvent e) { QuilteraNative.touchMoved(0, e.getX(), y(e)); }
            @Override public void mouseReleased(MouseEvent e) { QuilteraNative.touchEnded(0, e.getX(), y(e)); }
        };
        view.addMouseListener(finger);
        view.addMouseMotionListener(finger);
        view.addComponentListener(new ComponentAdapter() {
            @Override
            public void componentResized(ComponentEvent e) {
                if (view.getWidth() > 0 && view.getHeight() > 0) {
                    wantWidth = view.getWidth();
                    wantHeight = view.getHeight();
                }
            }
        });
        window.addKeyListener(new KeyAdapter() {
            @Override
            public void keyReleased(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_ESCAPE) QuilteraNative.backKey();
            }
        });
        window.addWindowListener(new WindowAdapter() {
            @Override public void windowIconified(WindowEvent e) { QuilteraNative.pause(); }
            @Override public void windowDeiconified(WindowEvent e) { QuilteraNative.resume(); }
            @Override public void windowClosing(WindowEvent e) { running = false; }
        });
        window.setDefaultCloseOperation(JFrame.DISPOSE_ON_CLOSE);
        window.setContentPane(view);
        window.pack();
        window.setLocation(0, 0);
    }

    /** Takes the picture (following the panel's size) and has the panel show it. */
    private Picture show(Picture p) {
        int w = wantWidth, h = wantHeight;
        if (w != gameWidth || h != gameHeight) {
            QuilteraNative.resize(w, h);
            QuilteraNative.frame(0);  // applies the new size before the picture
            gameWidth = w;
            gameHeight = h;
        }
        if (p == null || p.width != w || p.height != h) p = new Picture(w, h);
        if (p.take()) {
            view.shown = p;
            view.repaint();
        }
        return p;
    }

    /** Real time: the seconds since the last frame, about 60 frames a second. */
    private void play() throws InterruptedException {
        Picture p = null;
        long last = System.nanoTime();
        while (running) {
            long now = System.nanoTime();
            QuilteraNative.frame((now - last) / 1e9);
            last = now;
            p = show(p);
            long spent = System.nanoTime() - now;
            Thread.sleep(Math.max(1, (16_666_667 - spent) / 1_000_000));
        }
        System.exit(0);
    }

    /** Fixed steps, then what the window shows, as a screen grab of the panel. */
    private void capture(int frames, File out) throws Exception {
        for (int i = 0; i < frames; i++) QuilteraNative.frame();
        show(null);
        SwingUtilities.invokeAndWait(() -> view.paintImmediately(0, 0, view.getWidth(), view.getHeight()));
        Toolkit.getDefaultToolkit().sync();
        Thread.sleep(300);
        Point at = view.getLocationOnScreen();
        BufferedImage grab = new Robot().createScreenCapture(new Rectangle(at.x, at.y, view.getWidth(), view.getHeight()));
        if (!ImageIO.write(grab, "png", out)) throw new IllegalStateException("no PNG writer");
        System.out.println("window: " + out);
        System.exit(0);
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: WindowHost LIBRARY PACK [--size WxH] [--data DIR] [--frames N --capture FILE]");
            System.exit(2);
        }
        int width = 768, height = 1024, frames = -1;
        File capture = null;
        String data = null;
        for (int i = 2; i + 1 < args.length; i += 2) {
            switch (args[i]) {
                case "--size": {
                    String[] wh = args[i + 1].split("x");
                    width = Integer.parseInt(wh[0]);
                    height = Integer.parseInt(wh[1]);
                    break;
                }
                case "--data": data = args[i + 1]; break;
                case "--frames": frames = Integer.parseInt(args[i + 1]); break;
                case "--capture": capture = new File(args[i + 1]); break;
                default:
                    System.err.println("unknown option " + args[i]);
                    System.exit(2);
            }
        }
        System.load(Paths.get(args[0]).toAbsolutePath().toString());
        AppActivity.picturePath = new File(System.getProperty("java.io.tmpdir"), "quiltera-photo.png").getPath();
        AppActivity.listener = method -> System.out.println("host: " + method);
        if (!QuilteraNative.start(width, height, args[1], data)) {
            System.err.println("the game did not start (see the lines above)");
            System.exit(1);
        }
        WindowHost host = new WindowHost(width, height);
        SwingUtilities.invokeAndWait(() -> host.window.setVisible(true));
        if (capture != null) host.capture(Math.max(frames, 0), capture);
        else host.play();
    }
}
