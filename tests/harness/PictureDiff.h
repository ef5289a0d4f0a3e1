// How far two frames of the same size are apart, channel by channel (straight-alpha RGBA).
#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <ostream>
#include <vector>

#include "render/Framebuffer.h"

namespace qe::test {

struct PictureDiff {
    double mean = 0;       // mean absolute channel difference, 0-255
    int largest = 0;       // largest channel difference
    double overShare = 0;  // share of pixels with a channel more than the threshold apart
    bool sameSize = true;
};

// Two straight-alpha RGBA pictures of the same size.
inline PictureDiff comparePictures(const std::vector<uint8_t>& pa, const std::vector<uint8_t>& pb, int threshold) {
    PictureDiff d;
    if (pa.size() != pb.size()) {
        d.sameSize = false;
        return d;
    }
    double sum = 0;
    size_t over = 0;
    for (size_t i = 0; i < pa.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int diff = std::abs(int(pa[i + c]) - int(pb[i + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        d.largest = std::max(d.largest, worst);
        if (worst > threshold) ++over;
    }
    const size_t pixels = pa.size() / 4;
    d.mean = pixels ? sum / double(pa.size()) : 0;
    d.overShare = pixels ? double(over) / double(pixels) : 0;
    return d;
}

inline PictureDiff comparePictures(const Framebuffer& a, const Framebuffer& b, int threshold) {
    if (a.width() != b.width() || a.height() != b.height()) return PictureDiff{0, 0, 0, false};
    return comparePictures(a.toRGBA(), b.toRGBA(), threshold);
}

inline std::ostream& operator<<(std::ostream& out, const PictureDiff& d) {
    if (!d.sameSize) return out << "(sizes differ)";
    return out << "mean " << d.mean << ", largest " << d.largest << ", share over threshold " << d.overShare;
}

}  // namespace qe::test
