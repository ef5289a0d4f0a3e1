// Fuzzes JPEG decoding, alone and through the image module: bad bytes give no picture, never a crash.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/Log.h"
#include "image/Image.h"
#include "Mutation.h"

namespace {

// A JPEG as its marker segments, so a mutation keeps their lengths right, and fresh pictures
// made by libjpeg itself from fuzzer-chosen settings (size, colours, sampling, progressive or
// arithmetic coding, restarts): the codec is not instrumented, so without a start of valid
// tables the fuzzer would never see a picture decode.
struct Segment {
    uint8_t marker;
    std::string payload, tail;  // tail: the entropy-coded data after a scan's header
};

bool standalone(uint8_t m) { return m == 0x01 || m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7); }

bool split(const std::string& file, std::vector<Segment>& out, std::string& rest) {
    if (file.size() < 4 || uint8_t(file[0]) != 0xFF || uint8_t(file[1]) != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= file.size() && uint8_t(file[at]) == 0xFF) {
        uint8_t m = uint8_t(file[at + 1]);
        if (standalone(m)) {
            out.push_back({m, {}, {}});
            at += 2;
            if (m == 0xD9) break;
            continue;
        }
        size_t length = uint8_t(file[at + 2]) << 8 | uint8_t(file[at + 3]);
        if (length < 2 || at + 2 + length > file.size()) break;
        Segment s{m, file.substr(at + 4, length - 2), {}};
        at += 2 + length;
        if (m == 0xDA) {
            size_t end = at;
            while (end + 1 < file.size() &&
                   !(uint8_t(file[end]) == 0xFF && file[end + 1] != 0 && !(uint8_t(file[end + 1]) >= 0xD0 && uint8_t(file[end + 1]) <= 0xD7)))
                ++end;
            if (end + 1 >= file.size()) end = file.size();
            s.tail = file.substr(at, end - at);
            at = end;
        }
        out.push_back(s);
    }
    rest = file.substr(std::min(at, file.size()));
    return true;
}

std::string join(const std::vector<Segment>& segments, const std::string& rest) {
    std::string out("\xFF\xD8", 2);
    for (const Segment& s : segments) {
        out += '\xFF';
        out += static_cast<char>(s.marker);
        if (standalone(s.marker)) continue;
        size_t length = std::min<size_t>(s.payload.size() + 2, 0xFFFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(length);
        out += s.payload.substr(0, length - 2);
        out += s.tail;
    }
    return out + rest;
}

struct Quiet {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

std::string fresh(qe_fuzz::Random& r) {
    jpeg_compress_struct info;
    Quiet error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<Quiet*>(c->err)->jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(1 + r.below(r.oneIn(4) ? 300 : 24));
    info.image_height = static_cast<JDIMENSION>(1 + r.below(24));
    static const J_COLOR_SPACE kSpaces[] = {JCS_GRAYSCALE, JCS_RGB, JCS_CMYK};
    static const int kComponents[] = {1, 3, 4};
    size_t space = r.below(3);
    info.in_color_space = kSpaces[space];
    info.input_components = kComponents[space];
    jpeg_set_defaults(&info);
    if (space == 1 && r.oneIn(3)) jpeg_set_colorspace(&info, JCS_RGB);  // stored as RGB, not YCbCr
    jpeg_set_quality(&info, static_cast<int>(1 + r.below(100)), TRUE);
    if (info.num_components > 1) {
        info.comp_info[0].h_samp_factor = static_cast<int>(1 + r.below(2));
        info.comp_info[0].v_samp_factor = static_cast<int>(1 + r.below(2));
    }
    info.optimize_coding = r.oneIn(2);
    info.arith_code = r.oneIn(4);
    if (r.oneIn(3)) info.restart_in_rows = static_cast<int>(1 + r.below(3));
    info.write_JFIF_header = !r.oneIn(4);
    if (r.oneIn(3)) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(info.image_width * static_cast<size_t>(info.input_components));
    while (info.next_scanline < info.image_height) {
        for (JSAMPLE& v : row) v = static_cast<JSAMPLE>(r.below(256));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    free(buffer);
    return out;
}

std::string mutateSegments(std::vector<Segment>& segments, std::string& rest, qe_fuzz::Random& r) {
    static const uint8_t kMarkers[] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC9, 0xCC, 0xDA, 0xDB, 0xDD, 0xE0, 0xE1, 0xEE, 0xFE, 0xD9, 0xD0};
    static const uint16_t kSides[] = {0, 1, 2, 8, 16, 255, 2896, 2897, 8192, 8193, 65535};
    if (segments.empty()) segments.push_back({0xDB, std::string(65, '\x01'), {}});
    Segment& s = segments[r.below(segments.size())];
    switch (r.below(6)) {
        case 0:
            s.payload = qe_fuzz::mutateBytes(s.payload.empty() ? std::string(1, '\0') : s.payload, s.payload.size() + 32);
            break;
        case 1:
            if (!s.tail.empty()) s.tail = qe_fuzz::mutateBytes(s.tail, s.tail.size() + 32);
            else rest = qe_fuzz::mutateBytes(rest.empty() ? std::string(1, '\0') : rest, rest.size() + 32);
            break;
        case 2: {
            // A frame header's size or component count.
            for (Segment& f : segments)
                if (f.marker >= 0xC0 && f.marker <= 0xCF && f.marker != 0xC4 && f.marker != 0xCC && f.payload.size() >= 6) {
                    size_t field = r.below(3);
                    uint16_t v = kSides[r.below(sizeof kSides / sizeof kSides[0])];
                    if (field == 2) f.payload[5] = static_cast<char>(r.below(6));
                    else {
                        f.payload[1 + 2 * field] = static_cast<char>(v >> 8);
                        f.payload[2 + 2 * field] = static_cast<char>(v);
                    }
                    break;
                }
            break;
        }
        case 3:
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(r.below(segments.size())));
            break;
        case 4: {
            Segment copy = s;
            if (r.oneIn(2)) copy.marker = kMarkers[r.below(sizeof kMarkers)];
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(r.below(segments.size() + 1)), copy);
            break;
        }
        default:
            s.marker = kMarkers[r.below(sizeof kMarkers)];
            break;
    }
    return join(segments, rest);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    qe_fuzz::Random r(seed);
    std::string file(reinterpret_cast<const char*>(data), size), out, rest;
    std::vector<Segment> segments;
    if (r.oneIn(8)) return LLVMFuzzerMutate(data, size, maxSize);
    if (!split(file, segments, rest) || r.oneIn(16)) out = fresh(r);
    else out = mutateSegments(segments, rest, r);
    size_t written = qe_fuzz::emit(out, data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (qe::decodeJpeg(data, size, width, height, rgba) &&
        (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4))
        std::abort();
    qe::Image image;
    bool ok = image.initWithEncodedData(data, size, "fuzz.jpg");
    size_t expected = ok ? static_cast<size_t>(image.getWidth()) * image.getHeight() * 4 : 0;
    if (image.getDataLen() != expected) std::abort();
    qe::Log::clear();
    return 0;
}
