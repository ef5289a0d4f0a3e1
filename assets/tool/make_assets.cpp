// Builds the placeholder asset pack: pictures (flat shapes in distinct colours with their file
// name written on them) and sounds (short WAV tones) from the manifests, plus a copy of the text
// sources (layouts, skeletons, atlases, particle files).
//   make_assets SOURCE_DIR OUTPUT_DIR FONT_FILE
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image/Image.h"

namespace fs = std::filesystem;

namespace {

// Turns the manifests of a source folder into labelled PNG pictures and WAV tones, then copies the
// files under src/ by bare file name. main runs these three passes in that order, and readManifest
// hands the first two their rows as lists of words. A picture row passes through one Canvas:
// shape, then label, then an optional alpha scale, then the PNG writer. A single FreeType face is
// opened before the passes and shared by the label calls, which change its pixel size. A counted
// failure does not stop the run but makes the exit code 1.
struct Rgb {
    uint8_t r, g, b;
};

// A colour of its own for every name: a hue from the name's hash, bright enough to read on.
Rgb colourFor(const std::string& name) {
    // FNV-1a over the bytes of the name, relying on unsigned wrap-around. The same name gives the
    // same colour on every run.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Hue is held in sixths of the colour circle, from 0 to just under 6. With h % 360 = 210 it is
    // 3.5, so c = 0.506, x = 0.253 and m = 0.414, and case 3 gives 105, 170, 234. Adding m keeps
    // each channel between 105 and 234.
    float hue = (h % 360) / 60.0f, s = 0.55f, v = 0.92f;
    float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = c; g = x; break;
        case 1: r = x; g = c; break;
        case 2: g = c; b = x; break;
        case 3: g = x; b = c; break;
        case 4: r = x; b = c; break;
        default: r = c; b = x; break;
    }
    return {static_cast<uint8_t>((r + m) * 255), static_cast<uint8_t>((g + m) * 255), static_cast<uint8_t>((b + m) * 255)};
}

// Writes out only on success, so a caller can put a default in it first; main passes the hashed
// colour and keeps it when this returns false.
bool parseHex(const std::string& s, Rgb& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    unsigned v = 0;
    if (sscanf(s.c_str() + 1, "%06x", &v) != 1) return false;
    // The casts keep the low byte of each shift: #ff8000 gives 255, 128, 0.
    out = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

class Canvas {
public:
    // Four bytes per pixel, RGBA, starting fully transparent. The cast makes the product a size_t
    // rather than an int.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0) {}
    // Source-over blending with alpha stored apart from colour. Pixels outside the canvas are
    // ignored, so label may draw glyphs that overhang it.
    void blend(int x, int y, Rgb c, uint8_t a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a == 0) return;
        uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        unsigned da = p[3], outA = a + da * (255 - a) / 255;
        if (outA == 0) return;
        // Weights both colours by their alpha and divides by the resulting alpha, since the stored
        // colour is not premultiplied. Ink 20 at alpha 128 over an opaque 200 gives (2560 + 25400)
        // / 255 = 109.
        auto mix = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>((s * a + d * da * (255 - a) / 255) / outA); };
        p[0] = mix(c.r, p[0]);
        p[1] = mix(c.g, p[1]);
        p[2] = mix(c.b, p[2]);
        p[3] = static_cast<uint8_t>(outA);
    }
    // The shape fills the picture: "rect", "round" (rounded corners), "circle" (an ellipse), "frame" (a border only).
    void shape(const std::string& kind, Rgb fill) {
        if (kind == "blank") return;  // a clear canvas: paint layers start from nothing
        Rgb edge{static_cast<uint8_t>(fill.r * 0.6), static_cast<uint8_t>(fill.g * 0.6), static_cast<uint8_t>(fill.b * 0.6)};
        // One pixel for each 24 of the shorter side, held to 1..6: a 120x60 picture gets 2, a
        // 200x200 one gets 6.
        int border = std::clamp(std::min(w_, h_) / 24, 1, 6);
        float rx = w_ / 2.0f, ry = h_ / 2.0f, corner = std::min(w_, h_) * 0.2f;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Tests the pixel's centre, which keeps the shape symmetric about the middle of
                // the picture.
                float fx = x + 0.5f, fy = y + 0.5f;
                bool inside = true, onEdge = x < border || y < border || x >= w_ - border || y >= h_ - border;
                if (kind == "circle") {
                    // Ellipse equation scaled by the radii: 1 is the outline, less is inside.
                    float d = ((fx - rx) * (fx - rx)) / (rx * rx) + ((fy - ry) * (fy - ry)) / (ry * ry);
                    inside = d <= 1;
                    // The same test on an ellipse smaller by the border; what lies between the two
                    // is the edge ring.
                    float inner = ((fx - rx) * (fx - rx)) / ((rx - border) * (rx - border)) +
                                  ((fy - ry) * (fy - ry)) / ((ry - border) * (ry - border));
                    onEdge = inner > 1;
                } else if (kind == "round") {
                    // The nearest point of the rectangle inset by the corner radius. On a 100x100
                    // picture the radius is 20, so pixel (0,0) is measured from (20,20), at
                    // distance 27.6, and stays clear.
                    float cx = std::clamp(fx, corner, w_ - corner), cy = std::clamp(fy, corner, h_ - corner);
                    float d = std::hypot(fx - cx, fy - cy);
                    inside = d <= corner;
                    onEdge = onEdge || d > corner - border;
                }
                if (!inside) continue;
                // A frame keeps its middle transparent. A kind that matches none of these tests
                // fills the whole rectangle.
                if (kind == "frame" && !onEdge) continue;
                blend(x, y, onEdge ? edge : fill, 255);
            }
    }
    std::vector<uint8_t>& pixels() { return px_; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

// Writes `text` centred, shrinking the font until it fits the width.
void label(FT_Face face, Canvas& canvas, const std::string& text) {
    // Starts at a fifth of the height within 6..28, so a 60 pixel high picture starts at 12.
    int size = std::clamp(canvas.height() / 5, 6, 28);
    // Also sets the face's pixel size, so the size of the last call is the one the glyphs are
    // rendered at. Advances are in 1/64 pixel, hence the shift.
    auto measure = [&](int px) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        long w = 0;
        for (unsigned char c : text)
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) w += face->glyph->advance.x >> 6;
        return w;
    };
    while (size > 6 && measure(size) > canvas.width() - 4) --size;
    // Needed even after the loop: with a starting size of 6 the loop never measures, and this call
    // is what sets the face's size.
    long width = measure(size);
    if (width > canvas.width()) return;  // too small a picture for any label
    int penX = static_cast<int>((canvas.width() - width) / 2);
    // Puts the baseline below the middle so the letters look centred: height 60 and size 12 give
    // 34.
    int baseline = canvas.height() / 2 + size / 3;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // The rendered glyph holds one coverage byte per pixel, used as alpha. Rows are
                // pitch bytes apart, which can be more than the width.
                uint8_t a = g->bitmap.buffer[row * g->bitmap.pitch + col];
                // bitmap_top counts upwards from the baseline while y runs down, so it is
                // subtracted.
                canvas.blend(penX + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row),
                             {20, 20, 30}, a);
            }
        penX += static_cast<int>(g->advance.x >> 6);
    }
}

// 16-bit mono PCM at 22050 Hz: a tone with a short fade at both ends.
bool writeTone(const fs::path& path, double seconds, double frequency) {
    const int rate = 22050;
    int samples = std::max(1, static_cast<int>(seconds * rate));
    std::ofstream out(path, std::ios::binary);
    // Bytes go out in memory order, which matches the little-endian order of WAV on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: one second has 44100 bytes of data, so 44136 is
    // written.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // Format chunk: 16 bytes long, PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame, bits per sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // At most 441 samples, or 20 ms, and a quarter of a shorter sound. Below four samples it is 0,
    // which the envelope checks before dividing.
    int fade = std::min(samples / 4, rate / 50);
    for (int i = 0; i < samples; ++i) {
        // The smallest of full level, rise and fall. With a fade, the first and last samples are
        // zero, which avoids clicks.
        double envelope = std::min({1.0, fade ? i / double(fade) : 1.0, fade ? (samples - 1 - i) / double(fade) : 1.0});
        auto v = static_cast<int16_t>(std::sin(2 * M_PI * frequency * i / rate) * 6000 * envelope);
        u16(static_cast<uint16_t>(v));
    }
    return static_cast<bool>(out);
}

// Every "<stem>*.txt" manifest of the source folder, in name order: one per area of the game.
std::vector<std::vector<std::string>> readManifest(const fs::path& folder, const std::string& stem) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        if (entry.is_regular_file() && name.rfind(stem, 0) == 0 && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the row order, and with it which of two rows
    // writing the same file comes last.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> rows;
    for (const fs::path& path : files) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        // A line of blanks gives no words and is dropped, so each row has the row[0] that main
        // reads unchecked.
        if (!row.empty()) rows.push_back(row);
    }
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: make_assets SOURCE_DIR OUTPUT_DIR FONT_FILE\n");
        return 2;
    }
    fs::path source = argv[1], output = argv[2];
    fs::create_directories(output);
    FT_Library library;
    FT_Face face;
    // FreeType returns 0 on success, and the face is opened only once the library is ready.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[3], 0, &face)) {
        fprintf(stderr, "make_assets: cannot open the font %s\n", argv[3]);
        return 1;
    }
    int failures = 0, pictures = 0, sounds = 0, copied = 0;

    // pictures*.txt: NAME WIDTH HEIGHT [SHAPE] [#RRGGBB] [ALPHA]
    for (const auto& row : readManifest(source, "pictures")) {
        if (row.size() < 3) {
            fprintf(stderr, "make_assets: pictures.txt: bad line for %s\n", row[0].c_str());
            ++failures;
            continue;
        }
        int w = std::stoi(row[1]), h = std::stoi(row[2]);
        std::string kind = row.size() > 3 ? row[3] : "round";
        Rgb colour = colourFor(row[0]);
        if (row.size() > 4) parseHex(row[4], colour);
        Canvas canvas(std::max(1, w), std::max(1, h));
        canvas.shape(kind, colour);
        // Drawn before the alpha scale below, so the text fades together with the shape.
        if (kind != "blank") label(face, canvas, fs::path(row[0]).stem().string());
        if (row.size() > 5) {
            int alpha = std::stoi(row[5]);
            for (size_t i = 3; i < canvas.pixels().size(); i += 4)
                canvas.pixels()[i] = static_cast<uint8_t>(canvas.pixels()[i] * alpha / 255);
        }
        fs::path target = output / row[0];
        fs::create_directories(target.parent_path());
        if (!qe::writePng(target.string(), canvas.width(), canvas.height(), canvas.pixels().data())) {
            fprintf(stderr, "make_assets: cannot write %s\n", target.c_str());
            ++failures;
        }
        ++pictures;
    }

    // sounds*.txt: NAME SECONDS [HZ]. The content is WAV whatever the extension; players sniff it.
    for (const auto& row : readManifest(source, "sounds")) {
        double seconds = row.size() > 1 ? std::stod(row[1]) : 0.3;
        // Without a pitch, the name's colour picks one of eight steps from 330 to 715 Hz: a red of
        // 105 leaves 1, giving 385.
        double hz = row.size() > 2 ? std::stod(row[2]) : 330 + (colourFor(row[0]).r % 8) * 55;
        fs::path target = output / row[0];
        fs::create_directories(target.parent_path());
        if (!writeTone(target, seconds, hz)) ++failures;
        ++sounds;
    }

    // Text sources are copied as they are, into the pack's top folder: the game names assets
    // without folders, and the folders under src/ only group them by area.
    fs::path texts = source / "src";
    // File name to the first path that had it. Flattening the folders can make names collide; the
    // first copy stays and later ones count as failures.
    std::map<std::string, fs::path> seen;
    if (fs::exists(texts))
        for (const auto& entry : fs::recursive_directory_iterator(texts)) {
            if (!entry.is_regular_file()) continue;
            std::string name = entry.path().filename().string();
            if (auto [it, fresh] = seen.emplace(name, entry.path()); !fresh) {
                fprintf(stderr, "make_assets: %s and %s have the same name\n", it->second.c_str(), entry.path().c_str());
                ++failures;
                continue;
            }
            // Overwriting lets the tool run again into a filled output folder.
            fs::copy_file(entry.path(), output / name, fs::copy_options::overwrite_existing);
            ++copied;
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    printf("make_assets: %d pictures, %d sounds, %d text files into %s\n", pictures, sounds, copied, output.c_str());
    return failures ? 1 : 0;
}
