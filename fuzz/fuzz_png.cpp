// Fuzzes PNG decoding through the image module: bad bytes give an empty image, never a crash.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/Log.h"
#include "image/Image.h"
#include "Mutation.h"

namespace {

// A PNG as its chunks, so a mutation keeps the lengths and checksums right: libpng refuses a
// critical chunk whose CRC is wrong, and the codec is not instrumented, so the fuzzer could
// never learn to fix one. Pixel data is mutated inflated and compressed again.
struct Chunk {
    std::string type, data;
};
const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}
void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>(v >> shift);
}

bool split(const std::string& file, std::vector<Chunk>& chunks) {
    if (file.compare(0, 8, kSignature) != 0) return false;
    for (size_t at = 8; at + 8 <= file.size();) {
        size_t length = std::min<size_t>(be32(file, at), file.size() - at - 8);
        chunks.push_back({file.substr(at + 4, 4), file.substr(at + 8, length)});
        at += 12 + length;
    }
    return true;
}

std::string join(const std::vector<Chunk>& chunks) {
    std::string out = kSignature;
    for (const Chunk& c : chunks) {
        put32(out, static_cast<uint32_t>(c.data.size()));
        std::string body = c.type + c.data;
        out += body;
        put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    }
    return out;
}

std::string deflated(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::string inflated(const std::string& packed, size_t limit) {
    std::string out(limit, '\0');
    uLongf size = limit;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Rows of random filter bytes and pixels for the header's size, when that is small.
std::string pixelsFor(const Chunk& header, qe_fuzz::Random& r) {
    if (header.data.size() < 13) return {};
    uint64_t w = be32(header.data, 0), h = be32(header.data, 4);
    int depth = uint8_t(header.data[8]), type = uint8_t(header.data[9]);
    int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    uint64_t row = (w * channels * depth + 7) / 8;
    if (w == 0 || h == 0 || (row + 1) * h > 1 << 16) return {};
    std::string raw;
    for (uint64_t y = 0; y < h; ++y) {
        raw += static_cast<char>(r.below(5));
        for (uint64_t x = 0; x < row; ++x) raw += static_cast<char>(r.below(256));
    }
    return raw;
}

Chunk header(qe_fuzz::Random& r) {
    static const int combos[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                    {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    const int* c = combos[r.below(15)];
    std::string data;
    put32(data, 1 + static_cast<uint32_t>(r.below(8)));
    put32(data, 1 + static_cast<uint32_t>(r.below(8)));
    data += static_cast<char>(c[1]);
    data += static_cast<char>(c[0]);
    data += std::string(2, '\0');
    data += static_cast<char>(r.below(2));
    return {"IHDR", data};
}

std::string fresh(qe_fuzz::Random& r) {
    std::vector<Chunk> chunks{header(r)};
    if (uint8_t(chunks[0].data[9]) == 3 || r.oneIn(4)) {
        std::string palette;
        for (size_t i = 0, n = 3 * (1 + r.below(256)); i < n; ++i) palette += static_cast<char>(r.below(256));
        chunks.push_back({"PLTE", palette});
    }
    chunks.push_back({"IDAT", deflated(pixelsFor(chunks[0], r))});
    chunks.push_back({"IEND", ""});
    return join(chunks);
}

std::string mutateChunks(std::vector<Chunk>& chunks, qe_fuzz::Random& r) {
    static const char* const kTypes[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "cHRM", "sRGB",
                                         "iCCP", "sBIT", "bKGD", "pHYs", "tEXt", "zTXt", "iTXt", "hIST"};
    static const uint32_t kSides[] = {0, 1, 2, 3, 8, 16, 255, 2048, 8192, 8193, 2897, 2896, 1u << 20, 0x7fffffff, 0x80000000u};
    if (chunks.empty()) chunks.push_back(header(r));
    Chunk& c = chunks[r.below(chunks.size())];
    switch (r.below(7)) {
        case 0:
            if (c.type == "IDAT") {
                std::string raw = inflated(c.data, 1 << 17);
                if (!raw.empty()) {
                    c.data = deflated(qe_fuzz::mutateBytes(raw, raw.size() + 64));
                    break;
                }
            }
            c.data = qe_fuzz::mutateBytes(c.data.empty() ? std::string(1, '\0') : c.data, c.data.size() + 64);
            break;
        case 1:
            if (c.data.size() >= 13 && c.type == "IHDR") {
                size_t field = r.below(5);
                if (field < 2) {
                    std::string side;
                    put32(side, kSides[r.below(sizeof kSides / sizeof kSides[0])]);
                    c.data.replace(field * 4, 4, side);
                } else {
                    c.data[6 + field] = static_cast<char>(r.below(r.oneIn(4) ? 256 : 17));
                }
            } else {
                c.type = kTypes[r.below(16)];
            }
            break;
        case 2: {
            Chunk extra{kTypes[r.below(16)], qe_fuzz::mutateBytes(std::string(1, '\0'), 64)};
            if (extra.type == "IDAT") extra.data = deflated(pixelsFor(chunks[0], r));
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(r.below(chunks.size() + 1)), extra);
            break;
        }
        case 3:
            chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(r.below(chunks.size())));
            break;
        case 4: {
            Chunk copy = c;
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(r.below(chunks.size() + 1)), copy);
            break;
        }
        case 5:
            if (c.type == "IDAT") c.data = deflated(pixelsFor(chunks[0], r));
            else c.data = qe_fuzz::mutateBytes(c.data.empty() ? std::string(1, '\0') : c.data, c.data.size() + 64);
            break;
        default: {
            // An IDAT split in two, or two joined: libpng reads the stream across chunks.
            size_t i = r.below(chunks.size());
            if (i + 1 < chunks.size() && chunks[i].type == "IDAT" && chunks[i + 1].type == "IDAT") {
                chunks[i].data += chunks[i + 1].data;
                chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(i + 1));
            } else if (chunks[i].type == "IDAT" && chunks[i].data.size() > 1) {
                size_t cut = 1 + r.below(chunks[i].data.size() - 1);
                Chunk tail{"IDAT", chunks[i].data.substr(cut)};
                chunks[i].data.resize(cut);
                chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(i + 1), tail);
            }
            break;
        }
    }
    return join(chunks);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    qe_fuzz::Random r(seed);
    std::string file(reinterpret_cast<const char*>(data), size), out;
    std::vector<Chunk> chunks;
    if (r.oneIn(8)) return LLVMFuzzerMutate(data, size, maxSize);  // checksums and lengths wrong too
    if (!split(file, chunks) || r.oneIn(32)) out = fresh(r);
    else out = mutateChunks(chunks, r);
    size_t written = qe_fuzz::emit(out, data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    qe::Image image;
    bool ok = image.initWithEncodedData(data, size, "fuzz.png");
    // A decoded picture holds exactly its pixels; a refused one holds none.
    size_t expected = ok ? static_cast<size_t>(image.getWidth()) * image.getHeight() * 4 : 0;
    if (image.getDataLen() != expected || (ok && image.empty())) std::abort();
    qe::Log::clear();
    return 0;
}
