// Drawing a resampled picture plainly over a target, skipping what it leaves clear. Pictures of a
// room are often mostly transparent (a backdrop's sky, a house's surroundings); pixman's OVER
// reads every pixel of both pictures, so a large one costs its whole area in memory traffic. A
// picture's blocks of kSpanBlock pixels are sorted once into clear, opaque and mixed: clear
// blocks are not read, opaque ones are copied, only mixed ones blended (with pixman's rounding,
// so the pixels are the ones pixman gives).
#pragma once
#include <cstdint>
#include <vector>

namespace qe {

constexpr int kSpanBlock = 16;
enum SpanBlock : uint8_t { kBlockClear = 0, kBlockOpaque = 1, kBlockMixed = 2 };

// The blocks of each row of a w x h picture (premultiplied a8r8g8b8, rows packed): row r's
// block b covers pixels [b * kSpanBlock, (b + 1) * kSpanBlock) of it.
std::vector<uint8_t> sortBlocks(const uint32_t* pixels, int w, int h);

// Picture pixels (sx, sy)-(sx + w, sy + h) OVER target pixels from (tx, ty): `blocks` as
// sortBlocks made them for the picture of width `pw`.
void drawOverBySpans(uint32_t* target, int targetStride, const uint32_t* picture, int pw,
                     const std::vector<uint8_t>& blocks, int sx, int sy, int tx, int ty, int w, int h);

}  // namespace qe
