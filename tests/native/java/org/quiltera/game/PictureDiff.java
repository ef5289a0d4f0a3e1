package org.quiltera.game;

import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

/**
 * Compares two pictures of the same size pixel by pixel (RGB; both are opaque):
 *   java org.quiltera.game.PictureDiff A.png B.png [MAX_CHANNEL_DIFFERENCE]
 * Exits 0 when no channel of any pixel differs by more than the maximum (default 0).
 */
public final class PictureDiff {
    public static void main(String[] args) throws Exception {
        BufferedImage a = ImageIO.read(new File(args[0])), b = ImageIO.read(new File(args[1]));
        int allowed = args.length > 2 ? Integer.parseInt(args[2]) : 0;
        if (a == null || b == null) {
            System.out.println("unreadable picture");
            System.exit(1);
        }
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
            System.out.println("sizes differ: " + a.getWidth() + "x" + a.getHeight() + " and " + b.getWidth() + "x" + b.getHeight());
            System.exit(1);
        }
        long differing = 0;
        int worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < a.getHeight(); y++)
            for (int x = 0; x < a.getWidth(); x++) {
                int p = a.getRGB(x, y), q = b.getRGB(x, y), d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d = Math.max(d, Math.abs(((p >> shift) & 0xFF) - ((q >> shift) & 0xFF)));
                if (d > allowed) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
                worst = Math.max(worst, d);
            }
        System.out.println(differing + " pixels differ by more than " + allowed + " (largest difference " + worst
                + (differing > 0 ? ", first at " + firstX + "," + firstY : "") + ")");
        System.exit(differing == 0 ? 0 : 1);
    }

    private PictureDiff() {}
}
