// The asset pack builder: SVG drawings through librsvg and cairo, flat manifest shapes, WAV tones,
// copied text sources. A state file in the pack (".pictures") keeps each picture's source
// signature, so a run redraws only what changed.
#include "Pack.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image/Image.h"
#include "image/Texture.h"

namespace fs = std::filesystem;

namespace quiltera::assets {
namespace {

// Bump when the drawing code changes, so every picture is redrawn once.
constexpr const char* kDrawVersion = "2";
constexpr const char* kStateFile = ".pictures";
// Bounds manifest pictures and SVGs alike. The largest picture takes 8192 x 8192 x 4 = 268435456
// bytes.
constexpr int kMaxSide = 8192;

struct Rgb {
    uint8_t r, g, b;
};

// Unsigned arithmetic wraps by definition, so the result is the same on each run and machine.
// Hashes end up in the state file, so changing a constant here redraws each picture once.
uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Sixteen digits and the closing zero fill the 17 characters; 255 gives "00000000000000ff".
std::string hex(uint64_t v) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// An empty file counts as read and gives "": copying no characters sets a failure flag on bytes
// only, which is not tested.
bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

// A name from a manifest or the state file is a path inside the output folder: relative, and
// no "." or ".." part, so it cannot land beside the folder (or remove a file there).
bool staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : fs::path(name))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

// A colour of its own for every name: a hue from the name's hash.
Rgb colourFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    float hue = (h % 360) / 60.0f, s = 0.55f, v = 0.92f;
    // HSV to RGB with fixed saturation and brightness. For h % 360 = 90, hue is 1.5, c 0.506, x
    // 0.253 and m 0.414; case 1 then gives red 0.667, green 0.92, blue 0.414, or 170, 234, 105 in
    // bytes.
    float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    // hue stays below 6, so the default case is the sector from 5 to 6.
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

bool parseHex(const std::string& s, Rgb& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    unsigned v = 0;
    if (sscanf(s.c_str() + 1, "%06x", &v) != 1) return false;
    // The casts keep the low byte: FF8000 shifted by 16 gives 255, by 8 gives 128, and unshifted
    // 0.
    out = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

// The text must be a number from end to end and within the limits. out is written only on success,
// so a caller's default survives a failure.
bool parseInt(const std::string& s, int low, int high, int& out) {
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    if (!end || end == s.c_str() || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

struct Picture {
    int width = 0, height = 0;
    // Four bytes a pixel without row padding: pixel (x, y) starts at (y * width + x) * 4.
    std::vector<uint8_t> rgba;  // straight alpha, rows top first
};

// A flat shape filling the picture: "rect", "round" (rounded corners), "circle" (an ellipse),
// "frame" (a border only) or "blank" (transparent).
Picture drawShape(int w, int h, const std::string& kind, Rgb fill, int alpha) {
    // The buffer starts as zeros, which is fully transparent, so pixels that the loop skips need
    // no writing.
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    if (kind == "blank") return p;
    Rgb edge{static_cast<uint8_t>(fill.r * 0.6), static_cast<uint8_t>(fill.g * 0.6), static_cast<uint8_t>(fill.b * 0.6)};
    // A 24th of the shorter side, held between 1 and 6: a side of 100 gives 4, and 200 gives 8,
    // cut to 6.
    int border = std::clamp(std::min(w, h) / 24, 1, 6);
    float rx = w / 2.0f, ry = h / 2.0f, corner = std::min(w, h) * 0.2f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances are measured from the middle of the pixel, which keeps the shape
            // symmetric.
            float fx = x + 0.5f, fy = y + 0.5f;
            bool inside = true, onEdge = x < border || y < border || x >= w - border || y >= h - border;
            if (kind == "circle") {
                inside = ((fx - rx) * (fx - rx)) / (rx * rx) + ((fy - ry) * (fy - ry)) / (ry * ry) <= 1;
                // The edge lies outside a second ellipse, smaller by the border. The floor of 0.5
                // prevents a division by zero in tiny pictures: at width 2, rx and border are both
                // 1.
                float ix = std::max(rx - border, 0.5f), iy = std::max(ry - border, 0.5f);
                onEdge = ((fx - rx) * (fx - rx)) / (ix * ix) + ((fy - ry) * (fy - ry)) / (iy * iy) > 1;
            } else if (kind == "round") {
                // The nearest point of an inner rectangle, inset by the corner radius, decides. In
                // a 100 x 100 picture the radius is 20; the first pixel's centre (0.5, 0.5) clamps
                // to (20, 20), about 27.6 away, so it stays transparent.
                float cx = std::clamp(fx, corner, w - corner), cy = std::clamp(fy, corner, h - corner);
                float d = std::hypot(fx - cx, fy - cy);
                inside = d <= corner;
                onEdge = onEdge || d > corner - border;
            }
            // A frame keeps only its border, so the middle stays transparent.
            if (!inside || (kind == "frame" && !onEdge)) continue;
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            Rgb c = onEdge ? edge : fill;
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            px[3] = static_cast<uint8_t>(alpha);
        }
    return p;
}

// Renders an SVG at its own width x height (CSS pixels, one per design point).
bool drawSvg(const fs::path& file, Picture& out, std::string& error) {
    // librsvg fills this in on failure, and the message must be copied before the error is freed.
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &gerror);
    if (!handle) {
        error = gerror ? gerror->message : "cannot be read";
        if (gerror) g_error_free(gerror);
        return false;
    }
    double dw = 0, dh = 0;
    bool sized = rsvg_handle_get_intrinsic_size_in_pixels(handle, &dw, &dh);
    int w = static_cast<int>(std::lround(dw)), h = static_cast<int>(std::lround(dh));
    // Sizes are checked before the surface is made. The handle is released on this way out as well
    // as on the normal one.
    if (!sized || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        g_object_unref(handle);
        error = sized ? "has a width or height out of range" : "has no width and height in absolute units";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // The viewport is the rounded size, so the drawing is scaled to fill whole pixels: a width of
    // 99.6 is drawn 100 wide.
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        error = gerror ? gerror->message : "cannot be drawn";
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    out = {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride, which may be larger than width times 4. Cairo stores
        // premultiplied colour in 32-bit words of the machine's byte order, while Picture holds
        // straight alpha, so each pixel is converted.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint8_t argb[4];
            qe::unpremultiply(row[x], argb);
            std::copy(argb, argb + 4, &out.rgba[(static_cast<size_t>(y) * w + x) * 4]);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

// 16-bit mono PCM at 22050 Hz: a tone with a short fade at both ends.
bool writeTone(const fs::path& path, double seconds, double frequency) {
    const int rate = 22050;
    // At least one sample is written, however short the tone. Half a second gives 11025 samples.
    int samples = std::max(1, static_cast<int>(seconds * rate));
    std::ofstream out(path, std::ios::binary);
    // These copy the number in the machine's own byte order; WAV fields are little-endian, so this
    // relies on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data header, then two for each sample.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // In order: chunk length, PCM, one channel, sample rate, bytes a second, bytes a sample, bits
    // a sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // A 50th of a second (441 samples), or a quarter of a shorter tone. Below four samples it is
    // 0, which the envelope tests for so as not to divide by it.
    int fade = std::min(samples / 4, rate / 50);
    for (int i = 0; i < samples; ++i) {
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
        if (entry.is_regular_file() && name.rfind(stem, 0) == 0 && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting makes the result repeatable, including
    // which of two duplicate lines comes first.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> rows;
    for (const fs::path& path : files) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // Only a # in the first column makes a comment, so a colour such as #FF8000 further
            // along is kept as a word.
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::vector<std::string> row;
            for (std::string w; words >> w;) row.push_back(w);
            // Lines of blanks are dropped here, so callers can read row[0] without a check.
            if (!row.empty()) rows.push_back(row);
        }
    }
    return rows;
}

// A picture to make: its signature (what it is drawn from) and how to draw it.
struct Job {
    // Has to cover whatever affects the drawing, since an equal signature means that the picture
    // is not drawn again.
    std::string signature;
    std::function<bool(Picture&, std::string&)> draw;
};

// A missing file gives an empty map, so a first run draws everything. Lines split at the first
// tab, which lets a signature contain spaces.
std::map<std::string, std::string> readState(const fs::path& file) {
    std::map<std::string, std::string> state;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos) state[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return state;
}

// Manifest lines: NAME WIDTH HEIGHT [SHAPE] [#RRGGBB] [ALPHA].
void addManifestJobs(const fs::path& source, std::map<std::string, Job>& jobs, PackReport& report) {
    for (const auto& row : readManifest(source, "pictures")) {
        int w = 0, h = 0, alpha = 255;
        std::string kind = row.size() > 3 ? row[3] : "round";
        Rgb colour = colourFor(row[0]);
        bool ok = row.size() >= 3 && parseInt(row[1], 1, kMaxSide, w) && parseInt(row[2], 1, kMaxSide, h) &&
                  (kind == "round" || kind == "rect" || kind == "circle" || kind == "frame" || kind == "blank") &&
                  (row.size() <= 4 || parseHex(row[4], colour)) && (row.size() <= 5 || parseInt(row[5], 0, 255, alpha));
        if (!staysInside(row[0])) {
            fprintf(stderr, "make_assets: pictures manifest: %s leaves the output folder; not drawn\n", row[0].c_str());
            ++report.failures;
            continue;
        }
        if (!ok) {
            fprintf(stderr, "make_assets: pictures manifest: bad line for %s\n", row[0].c_str());
            ++report.failures;
            continue;
        }
        if (jobs.count(row[0])) {
            fprintf(stderr, "make_assets: pictures manifest: %s is listed twice\n", row[0].c_str());
            ++report.failures;
            continue;
        }
        std::string line;
        for (const auto& word : row) line += word + ' ';
        jobs[row[0]] = {std::string("shape ") + kDrawVersion + ' ' + hex(fnv1a(line)),
                        [=](Picture& p, std::string&) {
                            p = drawShape(w, h, kind, colour, alpha);
                            return true;
                        }};
    }
}

// src/**/NAME.svg: each becomes NAME.png, replacing a manifest line of that name.
void addSvgJobs(const fs::path& source, std::map<std::string, Job>& jobs, PackReport& report) {
    fs::path texts = source / "src";
    if (!fs::exists(texts)) return;
    std::map<std::string, fs::path> seen;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(texts))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string name = file.stem().string() + ".png";
        // Only SVGs are compared with each other. As the paths are sorted, the first one is kept
        // and the later one counted as a failure.
        if (auto [it, fresh] = seen.emplace(name, file); !fresh) {
            fprintf(stderr, "make_assets: %s and %s draw the same picture\n", it->second.c_str(), file.c_str());
            ++report.failures;
            continue;
        }
        std::string bytes;
        if (!readFile(file, bytes)) {
            fprintf(stderr, "make_assets: cannot read %s\n", file.c_str());
            ++report.failures;
            continue;
        }
        // The relative path is part of the signature, so moving an SVG to another folder redraws
        // it even with the same content.
        jobs[name] = {std::string("svg ") + kDrawVersion + ' ' + hex(fnv1a(bytes)) + ' ' +
                          fs::relative(file, source).string(),
                      [file](Picture& p, std::string& error) { return drawSvg(file, p, error); }};
    }
}

void buildPictures(const fs::path& source, const fs::path& output, PackReport& report) {
    std::map<std::string, Job> jobs;
    addManifestJobs(source, jobs, report);
    addSvgJobs(source, jobs, report);
    std::map<std::string, std::string> before = readState(output / kStateFile), after;
    for (auto& [name, job] : jobs) {
        fs::path target = output / name;
        auto old = before.find(name);
        if (old != before.end() && old->second == job.signature && fs::exists(target)) {
            after[name] = job.signature;
            ++report.kept;
            continue;
        }
        Picture picture;
        std::string error;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (!job.draw(picture, error)) {
            fprintf(stderr, "make_assets: %s: %s\n", name.c_str(), error.c_str());
            ++report.failures;
        } else if (!qe::writePng(target.string(), picture.width, picture.height, picture.rgba.data())) {
            fprintf(stderr, "make_assets: cannot write %s\n", target.c_str());
            ++report.failures;
        } else {
            after[name] = job.signature;
            ++report.drawn;
        }
    }
    for (const auto& [name, signature] : before)
        if (!jobs.count(name)) {
            if (!staysInside(name)) {
                fprintf(stderr, "make_assets: %s: %s leaves the output folder; not removed\n", kStateFile, name.c_str());
                continue;
            }
            std::error_code ec;
            if (fs::remove(output / name, ec)) ++report.removed;
        }
    std::ofstream state(output / kStateFile);
    for (const auto& [name, signature] : after) state << name << '\t' << signature << '\n';
    if (!state) {
        fprintf(stderr, "make_assets: cannot write %s\n", (output / kStateFile).c_str());
        ++report.failures;
    }
}

// sounds*.txt: NAME SECONDS [HZ]. The content is WAV whatever the extension; players sniff it.
void buildSounds(const fs::path& source, const fs::path& output, PackReport& report) {
    for (const auto& row : readManifest(source, "sounds")) {
        char* end = nullptr;
        double seconds = row.size() > 1 ? strtod(row[1].c_str(), &end) : 0.3;
        double hz = row.size() > 2 ? strtod(row[2].c_str(), &end) : 330 + (colourFor(row[0]).r % 8) * 55;
        if (!(seconds > 0 && seconds < 600) || !(hz > 0 && hz < 20000)) {
            fprintf(stderr, "make_assets: sounds manifest: bad line for %s\n", row[0].c_str());
            ++report.failures;
            continue;
        }
        if (!staysInside(row[0])) {
            fprintf(stderr, "make_assets: sounds manifest: %s leaves the output folder; not written\n", row[0].c_str());
            ++report.failures;
            continue;
        }
        fs::path target = output / row[0];
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (!writeTone(target, seconds, hz)) {
            fprintf(stderr, "make_assets: cannot write %s\n", target.c_str());
            ++report.failures;
            continue;
        }
        ++report.sounds;
    }
}

// Text sources are copied as they are, into the pack's top folder: the game names assets
// without folders, and the folders under src/ only group them by area.
void copyTexts(const fs::path& source, const fs::path& output, PackReport& report) {
    fs::path texts = source / "src";
    if (!fs::exists(texts)) return;
    std::map<std::string, fs::path> seen;
    for (const auto& entry : fs::recursive_directory_iterator(texts)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".svg") continue;
        std::string name = entry.path().filename().string();
        // Files from different folders land side by side, so equal names would overwrite each
        // other. The first one met is kept, and listing order is not fixed.
        if (auto [it, fresh] = seen.emplace(name, entry.path()); !fresh) {
            fprintf(stderr, "make_assets: %s and %s have the same name\n", it->second.c_str(), entry.path().c_str());
            ++report.failures;
            continue;
        }
        std::error_code ec;
        // Texts have no signature: each run copies them again over the old ones.
        fs::copy_file(entry.path(), output / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fprintf(stderr, "make_assets: cannot copy %s: %s\n", entry.path().c_str(), ec.message().c_str());
            ++report.failures;
            continue;
        }
        ++report.texts;
    }
}

}  // namespace

// Unusable folders end the build at once; later errors are counted in the report while the rest
// goes on. Pictures come first because that step deletes outdated files: a sound or text that
// takes over such a name is written afterwards and survives.
PackReport buildPack(const fs::path& source, const fs::path& output) {
    PackReport report;
    std::error_code ec;
    fs::create_directories(output, ec);
    if (ec || !fs::is_directory(source)) {
        fprintf(stderr, "make_assets: cannot use %s -> %s\n", source.c_str(), output.c_str());
        ++report.failures;
        return report;
    }
    buildPictures(source, output, report);
    buildSounds(source, output, report);
    copyTexts(source, output, report);
    return report;
}

}  // namespace quiltera::assets
