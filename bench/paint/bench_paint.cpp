// The paint tick on a 1024 x 1024 canvas: the row-span form against the per-pixel reference and
// against memcpy of the same bytes, measured side by side in one run.
//
// Counters of the fast form, all from one run:
//   vs_memcpy          memcpy's time for the bytes the tick must move, over the tick's time. Copy
//                      reads the source and writes the canvas once for each distinct painted pixel
//                      (8 bytes a pixel, however many stamps cover it); clear and cover read both
//                      images and write the canvas for every stamp covering a pixel (12 bytes a
//                      pixel and stamp), since each stamp changes the result again.
//   vs_memcpy_covered  copy only: the same with 8 bytes for every stamp covering a pixel, the bytes
//                      the per-pixel reference reads and writes.
//   vs_reference       the per-pixel reference's time over the tick's time.
// The memcpy runs over one contiguous block that stays in cache between calls; the tick's rows
// lie a canvas row (4 KiB) apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "PaintReference.h"
#include "paint/DrawImageManager.h"

using namespace qe;

namespace {

constexpr int kSide = 1024;
constexpr int kRadius = 30;

struct Release {
    void operator()(Ref* ref) const { ref->release(); }
};
using Owned = std::unique_ptr<Image, Release>;

Owned randomImage(std::mt19937& rng) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kSide) * kSide * 4);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    Owned image(new Image());
    image->initWithRawData(kSide, kSide, std::move(bytes));
    return image;
}

// One tick's worth of stamps in one mode, with everything the three forms need.
struct Scenario {
    DRAWTYPE mode;
    bool lines;
    Owned canvas, source;
    RefPtr<DrawImageManager> manager;
    std::vector<Vec2> points;
    std::vector<DrawRect> batch;  // what the manager queues, for the reference
    size_t bytesMoved = 0;        // read + written by one tick (see vs_memcpy)
    size_t bytesCovered = 0;      // copy: 8 bytes for every stamp covering a pixel

    Scenario(DRAWTYPE m, bool strips, bool scattered = false) : mode(m), lines(strips) {
        std::mt19937 rng(12345);
        canvas = randomImage(rng);
        source = randomImage(rng);
        manager = DrawImageManager::create();
        AutoreleasePool::instance().drain();
        manager->setInitImage(canvas.get());
        manager->setDrawImage(source.get());
        manager->setDrawType(mode);
        manager->setRadius(kRadius);
        manager->setIsAuto(lines);
        const int count = mode == DRAWTYPE_COVER ? 50 : 100;
        std::uniform_real_distribution<float> at(kRadius, kSide - kRadius);
        if (lines) {
            // A swipe: its point stamps and 98 strips between them make 100 stamps.
            points = {Vec2(200, 300), Vec2(298, 340)};
        } else if (scattered) {
            for (int i = 0; i < count; ++i) points.emplace_back(at(rng), at(rng));
        } else {
            // A fast swipe without line filling: dabs 8 pixels apart along a gently turning path.
            std::uniform_real_distribution<float> turn(-0.15f, 0.15f);
            Vec2 p(150, 200);
            float heading = 0.6f;
            for (int i = 0; i < count; ++i) {
                points.push_back(p);
                heading += turn(rng);
                p = p + Vec2(std::cos(heading), std::sin(heading)) * 8.0f;
            }
        }
        queue();
        batch = manager->getStampQueue();
        manager->drawTick(0);
        // Copy reads the source and writes the canvas once per painted pixel however many
        // stamps cover it; clear and cover read both and write the canvas on every stamp.
        bytesMoved = mode == DRAWTYPE_COPY ? countPixels(true) * 4 * 2 : countPixels(false) * 4 * 3;
        bytesCovered = countPixels(false) * 4 * 2;
    }

    void queue() {
        if (lines) {
            manager->onBeganTouch(points[0]);
            manager->onMovedTouch(points[1], true);
        } else {
            for (const Vec2& p : points) manager->decodePointVector(p);
        }
    }
    void fastTick() {
        queue();
        manager->drawTick(0.05f);
    }
    void referenceTick() { paintref::applyBatch(mode, batch, kRadius, canvas.get(), source.get(), nullptr); }

    size_t countPixels(bool distinct) const {
        std::vector<bool> seen(static_cast<size_t>(kSide + 1) * (kSide + 1));
        size_t n = 0;
        for (const DrawRect& s : batch)
            for (int x = s.left; x <= s.right; ++x)
                for (int y = s.bottom; y <= s.top; ++y) {
                    if (x < 0 || x >= kSide || y < 1 || y > kSide) continue;
                    const int dx = x - s.centerX, dy = y - s.centerY;
                    if (s.isPoint && dx * dx + dy * dy >= kRadius * kRadius) continue;
                    const size_t at = static_cast<size_t>(y) * (kSide + 1) + x;
                    if (distinct && seen[at]) continue;
                    seen[at] = true;
                    ++n;
                }
        return n;
    }
};

// memcpy of as many bytes read and written as one tick moves.
struct Copier {
    std::vector<uint8_t> from, to;
    explicit Copier(size_t bytesMoved) : from(bytesMoved / 2, 7), to(bytesMoved / 2) {}
    void run() {
        memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
};

double secondsPerCall(const std::function<void()>& fn, double atLeast = 0.1) {
    using Clock = std::chrono::steady_clock;
    fn();
    for (long calls = 1;; calls *= 2) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) fn();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed >= atLeast) return elapsed / static_cast<double>(calls);
    }
}

void report(benchmark::State& state, const Scenario& s) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.batch.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytesMoved));
}

void fastForm(benchmark::State& state, DRAWTYPE mode, bool lines, bool scattered) {
    Scenario s(mode, lines, scattered);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) s.fastTick();
    const double fast = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    Copier copier(s.bytesMoved);
    const double copy = secondsPerCall([&] { copier.run(); });
    const double reference = secondsPerCall([&] { s.referenceTick(); });
    report(state, s);
    state.counters["vs_memcpy"] = copy / fast;  // equal bytes, so the byte-rate ratio is the time ratio
    if (mode == DRAWTYPE_COPY) {
        Copier covered(s.bytesCovered);
        state.counters["vs_memcpy_covered"] = secondsPerCall([&] { covered.run(); }) / fast;
    }
    state.counters["vs_reference"] = reference / fast;
}

void referenceForm(benchmark::State& state, DRAWTYPE mode, bool lines, bool scattered) {
    Scenario s(mode, lines, scattered);
    for (auto _ : state) s.referenceTick();
    report(state, s);
}

void memcpyForm(benchmark::State& state, DRAWTYPE mode, bool lines, bool scattered) {
    Scenario s(mode, lines, scattered);
    Copier copier(s.bytesMoved);
    for (auto _ : state) copier.run();
    report(state, s);
}

}  // namespace

BENCHMARK_CAPTURE(fastForm, copy_points, DRAWTYPE_COPY, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(referenceForm, copy_points, DRAWTYPE_COPY, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpyForm, copy_points, DRAWTYPE_COPY, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastForm, clear_points, DRAWTYPE_CLEAR, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(referenceForm, clear_points, DRAWTYPE_CLEAR, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpyForm, clear_points, DRAWTYPE_CLEAR, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastForm, cover_points, DRAWTYPE_COVER, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(referenceForm, cover_points, DRAWTYPE_COVER, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpyForm, cover_points, DRAWTYPE_COVER, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastForm, copy_line_strips, DRAWTYPE_COPY, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(referenceForm, copy_line_strips, DRAWTYPE_COPY, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpyForm, copy_line_strips, DRAWTYPE_COPY, true, false)->Unit(benchmark::kMicrosecond);

// Dabs strewn over the whole canvas: every row of every stamp on a page of its own.
BENCHMARK_CAPTURE(fastForm, copy_scattered, DRAWTYPE_COPY, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(referenceForm, copy_scattered, DRAWTYPE_COPY, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpyForm, copy_scattered, DRAWTYPE_COPY, false, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
